/*
 * A response that also reports progress as a current count and a total count. Every constructor
 * sets the status-response flag on top of what the base response sets. Clearing resets both counts
 * to zero. The counts are written after the base response's details and read back in the same
 * order, so the two directions must stay in step.
 */
#include "CVLRequestStatusResponse.h"

#include "CVLReqBuffer.h"

CVLRequestStatusResponse::CVLRequestStatusResponse()
{
    m_Flags |= kFlagStatusResponse;
}

CVLRequestStatusResponse::CVLRequestStatusResponse(unsigned short requestType)
    : CVLRequestResponse(requestType)
{
    m_Flags |= kFlagStatusResponse;
}

CVLRequestStatusResponse::CVLRequestStatusResponse(const CVLRequest& request)
    : CVLRequestResponse(request)
{
    m_Flags |= kFlagStatusResponse;
}

CVLRequestStatusResponse::~CVLRequestStatusResponse() = default;

void CVLRequestStatusResponse::ClearRequestDetails()
{
    CVLRequestResponse::ClearRequestDetails();
    m_CurrentCount = 0;
    m_TotalCount = 0;
}

bool CVLRequestStatusResponse::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    if (!CVLRequestResponse::GetRequestDetailsIntoBuffer(buffer))
        return false;
    buffer += m_CurrentCount;
    buffer += m_TotalCount;
    return true;
}

bool CVLRequestStatusResponse::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    // The base read's result is not checked: the counts are read after it either way, and this
    // returns true.
    CVLRequestResponse::GetRequestDetailsFromBuffer(buffer);
    buffer.GetDetail(m_CurrentCount);
    buffer.GetDetail(m_TotalCount);
    return true;
}
