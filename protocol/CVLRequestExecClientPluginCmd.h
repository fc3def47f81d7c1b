#pragma once

#include "CVLRequestNoDetails.h"
#include "VLRequestTypes.h"

// Client plug-in command (type 494); this system knows none of its fields.
class CVLRequestExecClientPluginCmd : public CVLRequestNoDetails
{
public:
    static constexpr unsigned short kRequestType = kReqType_ExecClientPluginCmd;

    CVLRequestExecClientPluginCmd();
    ~CVLRequestExecClientPluginCmd() override;
};
