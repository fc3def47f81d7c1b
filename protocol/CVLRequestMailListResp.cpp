/*
 * Builds the generic response for the mail list type.
 */
#include "CVLRequestMailListResp.h"

CVLRequestMailListResp::CVLRequestMailListResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestMailListResp::~CVLRequestMailListResp() = default;
