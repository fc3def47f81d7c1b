/*
 * Builds the generic response for the published-data type.
 */
#include "CVLRequestGetPublishedDataResp.h"

CVLRequestGetPublishedDataResp::CVLRequestGetPublishedDataResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestGetPublishedDataResp::~CVLRequestGetPublishedDataResp() = default;
