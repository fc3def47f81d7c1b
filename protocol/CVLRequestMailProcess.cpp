/*
 * Builds the mail processing request with its fixed type.
 */
#include "CVLRequestMailProcess.h"

CVLRequestMailProcess::CVLRequestMailProcess()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestMailProcess::~CVLRequestMailProcess() = default;
