#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Cancels the transaction in progress (type 0xEEEE). No details.
class CVLRequestCancelCurrentTransaction : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_CancelCurrentTransaction;

    CVLRequestCancelCurrentTransaction();
    ~CVLRequestCancelCurrentTransaction() override;
};
