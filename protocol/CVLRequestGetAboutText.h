#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// About-text request (type 121); this system knows none of its fields.
class CVLRequestGetAboutText : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_GetAboutText;

    CVLRequestGetAboutText();
    ~CVLRequestGetAboutText() override;
};
