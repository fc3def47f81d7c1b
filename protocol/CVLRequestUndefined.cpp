/*
 * A request of the undefined type that has no details. Clearing does nothing, and validating,
 * writing and reading all succeed without touching the buffer.
 */
#include "CVLRequestUndefined.h"

#include "VLRequestTypes.h"

CVLRequestUndefined::CVLRequestUndefined()
    : CVLRequest(kReqType_Undefined)
{
}

CVLRequestUndefined::~CVLRequestUndefined() = default;

void CVLRequestUndefined::ClearRequestDetails() {}

bool CVLRequestUndefined::ValidateRequestDetails() const
{
    return true;
}

bool CVLRequestUndefined::GetRequestDetailsIntoBuffer(CVLReqBuffer&) const
{
    return true;
}

bool CVLRequestUndefined::GetRequestDetailsFromBuffer(CVLReqBuffer&)
{
    return true;
}
