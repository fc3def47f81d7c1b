/*
 * Serializes the answer to the web-address request: the generic response details first, then the
 * address text and the project id.
 */
#include "CVLRequestGetCGIURLResp.h"

#include "CVLReqBuffer.h"

CVLRequestGetCGIURLResp::CVLRequestGetCGIURLResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestGetCGIURLResp::~CVLRequestGetCGIURLResp() = default;

void CVLRequestGetCGIURLResp::ClearRequestDetails()
{
    // The base clear resets status and error text before this class resets its own two fields.
    CVLRequestResponse::ClearRequestDetails();
    m_CGIURL.FreeString();
    m_ProjectId = 0;
}

bool CVLRequestGetCGIURLResp::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    // A failed base write stops here, before the address and id are appended.
    if (!CVLRequestResponse::GetRequestDetailsIntoBuffer(buffer))
        return false;
    buffer += m_CGIURL;
    buffer += m_ProjectId;
    return true;
}

bool CVLRequestGetCGIURLResp::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    // The base read must run first because status, cookie and error text precede the address in
    // the buffer.
    CVLRequestResponse::GetRequestDetailsFromBuffer(buffer);
    buffer.GetDetail(m_CGIURL);
    buffer.GetDetail(m_ProjectId);
    return true;
}
