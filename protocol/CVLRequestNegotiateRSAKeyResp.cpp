/*
 * Builds the generic response for the RSA key negotiation type.
 */
#include "CVLRequestNegotiateRSAKeyResp.h"

CVLRequestNegotiateRSAKeyResp::CVLRequestNegotiateRSAKeyResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestNegotiateRSAKeyResp::~CVLRequestNegotiateRSAKeyResp() = default;
