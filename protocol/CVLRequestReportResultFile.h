#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Report result file request (type 196); this system knows none of its fields.
class CVLRequestReportResultFile : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_ReportResultFile;

    CVLRequestReportResultFile();
    ~CVLRequestReportResultFile() override;
};
