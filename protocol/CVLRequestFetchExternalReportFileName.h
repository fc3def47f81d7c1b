#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// External report file name request (type 493); this system knows none of its fields.
class CVLRequestFetchExternalReportFileName : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_FetchExternalReportFileName;

    CVLRequestFetchExternalReportFileName();
    ~CVLRequestFetchExternalReportFileName() override;
};
