#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Authentication start (type 700); this system knows none of its fields.
class CVLRequestBeginAuthentication : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_BeginAuthentication;

    CVLRequestBeginAuthentication();
    ~CVLRequestBeginAuthentication() override;
};
