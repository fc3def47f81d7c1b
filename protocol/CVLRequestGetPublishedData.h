#pragma once

#include "CVLRequestPubDataGeneric.h"
#include "VLRequestTypes.h"

// Published-data request (type 455); this system knows none of its fields.
class CVLRequestGetPublishedData : public CVLRequestPubDataGeneric
{
public:
    static constexpr unsigned short kRequestType = kReqType_GetPublishedData;

    CVLRequestGetPublishedData();
    ~CVLRequestGetPublishedData() override;
};
