/*
 * Builds the client plug-in command request with its fixed type.
 */
#include "CVLRequestExecClientPluginCmd.h"

CVLRequestExecClientPluginCmd::CVLRequestExecClientPluginCmd()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestExecClientPluginCmd::~CVLRequestExecClientPluginCmd() = default;
