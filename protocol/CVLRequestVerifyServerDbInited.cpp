/*
 * Builds the server database check request, which carries no detail fields.
 */
#include "CVLRequestVerifyServerDbInited.h"

CVLRequestVerifyServerDbInited::CVLRequestVerifyServerDbInited()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestVerifyServerDbInited::~CVLRequestVerifyServerDbInited() = default;
