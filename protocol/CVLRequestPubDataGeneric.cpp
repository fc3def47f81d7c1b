/*
 * Passes the given request type to the no-details base unchanged.
 */
#include "CVLRequestPubDataGeneric.h"

CVLRequestPubDataGeneric::CVLRequestPubDataGeneric(unsigned short requestType)
    : CVLRequestNoDetails(requestType)
{
}

CVLRequestPubDataGeneric::~CVLRequestPubDataGeneric() = default;
