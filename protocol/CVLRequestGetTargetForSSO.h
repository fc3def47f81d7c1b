#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Single sign-on target request (type 392); this system knows none of its fields.
class CVLRequestGetTargetForSSO : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_GetTargetForSSO;

    CVLRequestGetTargetForSSO();
    ~CVLRequestGetTargetForSSO() override;
};
