/*
 * Builds the disconnect request with its fixed type and no details.
 */
#include "CVLRequestDisconnect.h"

CVLRequestDisconnect::CVLRequestDisconnect()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestDisconnect::~CVLRequestDisconnect() = default;
