/*
 * Builds the generic response for the keep-alive type.
 */
#include "CVLRequestHandshakeResp.h"

CVLRequestHandshakeResp::CVLRequestHandshakeResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestHandshakeResp::~CVLRequestHandshakeResp() = default;
