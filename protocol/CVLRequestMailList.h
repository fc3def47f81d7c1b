#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Mail list request (type 91); this system knows none of its fields.
class CVLRequestMailList : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_MailList;

    CVLRequestMailList();
    ~CVLRequestMailList() override;
};
