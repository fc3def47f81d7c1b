/*
 * Builds the keep-alive request with its fixed type, no details.
 */
#include "CVLRequestHandshake.h"

CVLRequestHandshake::CVLRequestHandshake()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestHandshake::~CVLRequestHandshake() = default;
