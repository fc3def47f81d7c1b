/*
 * Gives the begin-authentication response its type; all its details come from CVLRequestResponse.
 */
#include "CVLRequestBeginAuthenticationResp.h"

CVLRequestBeginAuthenticationResp::CVLRequestBeginAuthenticationResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestBeginAuthenticationResp::~CVLRequestBeginAuthenticationResp() = default;
