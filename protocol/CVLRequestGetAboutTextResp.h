#pragma once

#include "CVLRequestResponse.h"
#include "VLRequestTypes.h"

// Answer to the about-text request (type 121): status, cookie and error text; this system knows no further fields.
class CVLRequestGetAboutTextResp : public CVLRequestResponse
{
public:
    static constexpr unsigned short kRequestType = kReqType_GetAboutText;

    CVLRequestGetAboutTextResp();
    ~CVLRequestGetAboutTextResp() override;
};
