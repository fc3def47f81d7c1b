#pragma once

#include "CVLRequestResponse.h"
#include "VLRequestTypes.h"

// Answer to the external report file name request (type 493): status, cookie and error text; this system knows no further fields.
class CVLRequestFetchExternalReportFileNameResp : public CVLRequestResponse
{
public:
    static constexpr unsigned short kRequestType = kReqType_FetchExternalReportFileName;

    CVLRequestFetchExternalReportFileNameResp();
    ~CVLRequestFetchExternalReportFileNameResp() override;
};
