#pragma once

#include "CVLRequestResponse.h"
#include "VLRequestTypes.h"

// Answer to the client plug-in command (type 494): status, cookie and error text; this system knows no further fields.
class CVLRequestExecClientPluginCmdResp : public CVLRequestResponse
{
public:
    static constexpr unsigned short kRequestType = kReqType_ExecClientPluginCmd;

    CVLRequestExecClientPluginCmdResp();
    ~CVLRequestExecClientPluginCmdResp() override;
};
