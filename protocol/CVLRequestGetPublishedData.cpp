/*
 * Builds the published-data request with its fixed type.
 */
#include "CVLRequestGetPublishedData.h"

CVLRequestGetPublishedData::CVLRequestGetPublishedData()
    : CVLRequestPubDataGeneric(kRequestType)
{
}

CVLRequestGetPublishedData::~CVLRequestGetPublishedData() = default;
