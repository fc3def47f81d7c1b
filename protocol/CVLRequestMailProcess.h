#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Mail processing request (type 92); this system knows none of its fields.
class CVLRequestMailProcess : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_MailProcess;

    CVLRequestMailProcess();
    ~CVLRequestMailProcess() override;
};
