/*
 * Builds the generic response for the single sign-on target type.
 */
#include "CVLRequestGetTargetForSSOResp.h"

CVLRequestGetTargetForSSOResp::CVLRequestGetTargetForSSOResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestGetTargetForSSOResp::~CVLRequestGetTargetForSSOResp() = default;
