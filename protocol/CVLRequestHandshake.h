#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Keep-alive of an idle connection (type 3). No details.
class CVLRequestHandshake : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_Handshake;

    CVLRequestHandshake();
    ~CVLRequestHandshake() override;
};
