#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Ends the session (type 2). No details: its buffer is the header and the session cookie.
class CVLRequestDisconnect : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_Disconnect;

    CVLRequestDisconnect();
    ~CVLRequestDisconnect() override;
};
