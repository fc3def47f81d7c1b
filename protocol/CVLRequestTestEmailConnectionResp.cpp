/*
 * Builds the answer to the e-mail connection test, using only the base response's fields.
 */
#include "CVLRequestTestEmailConnectionResp.h"

CVLRequestTestEmailConnectionResp::CVLRequestTestEmailConnectionResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestTestEmailConnectionResp::~CVLRequestTestEmailConnectionResp() = default;
