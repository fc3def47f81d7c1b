/*
 * Builds the single sign-on target request with its fixed type.
 */
#include "CVLRequestGetTargetForSSO.h"

CVLRequestGetTargetForSSO::CVLRequestGetTargetForSSO()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestGetTargetForSSO::~CVLRequestGetTargetForSSO() = default;
