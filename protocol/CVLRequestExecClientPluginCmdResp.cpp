/*
 * Builds the generic response for the client plug-in command type.
 */
#include "CVLRequestExecClientPluginCmdResp.h"

CVLRequestExecClientPluginCmdResp::CVLRequestExecClientPluginCmdResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestExecClientPluginCmdResp::~CVLRequestExecClientPluginCmdResp() = default;
