/*
 * Carries a request group: a sub-request count, a boolean and a byte list, written and read in
 * that order.
 */
#include "CVLRequestBundledRequest.h"

#include "CVLReqBuffer.h"

CVLRequestBundledRequest::CVLRequestBundledRequest(unsigned short requestType)
    : CVLRequest(requestType)
{
    // ClearRequest keeps only bits 0x1, 0x10 and 0x400, so it drops this group bit (0x20), and a
    // cleared object no longer reports IsRequestGroup.
    m_Flags |= kFlagRequestGroup;
}

CVLRequestBundledRequest::~CVLRequestBundledRequest() = default;

void CVLRequestBundledRequest::ClearRequestDetails()
{
    m_SubRequestCount = 0;
    // Back to true, the same as the member's initial value.
    m_GroupFlag = true;
    m_ByteList.FreeBuffer();
}

bool CVLRequestBundledRequest::ValidateRequestDetails() const
{
    return true;
}

bool CVLRequestBundledRequest::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    buffer += m_SubRequestCount;
    buffer += m_GroupFlag;
    return buffer.AddNestedBlock(m_ByteList);
}

bool CVLRequestBundledRequest::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    buffer.GetDetail(m_SubRequestCount);
    buffer.GetDetail(m_GroupFlag);
    buffer.GetDetailWithLen(m_ByteList);
    return true;
}
