/*
 * Builds the RSA key negotiation request with its fixed type.
 */
#include "CVLRequestNegotiateRSAKey.h"

CVLRequestNegotiateRSAKey::CVLRequestNegotiateRSAKey()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestNegotiateRSAKey::~CVLRequestNegotiateRSAKey() = default;
