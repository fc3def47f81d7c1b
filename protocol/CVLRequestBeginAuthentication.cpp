/*
 * Gives the begin-authentication request its type and no details of its own.
 */
#include "CVLRequestBeginAuthentication.h"

CVLRequestBeginAuthentication::CVLRequestBeginAuthentication()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestBeginAuthentication::~CVLRequestBeginAuthentication() = default;
