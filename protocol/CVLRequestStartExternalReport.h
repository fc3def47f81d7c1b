#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// External report start (type 492); this system knows none of its fields.
class CVLRequestStartExternalReport : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_StartExternalReport;

    CVLRequestStartExternalReport();
    ~CVLRequestStartExternalReport() override;
};
