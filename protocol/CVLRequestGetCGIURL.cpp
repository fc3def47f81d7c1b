/*
 * Writes and reads the two texts of the web-address request, project name first, then the second
 * text.
 */
#include "CVLRequestGetCGIURL.h"

#include "CVLReqBuffer.h"

CVLRequestGetCGIURL::CVLRequestGetCGIURL()
    : CVLRequestPubDataGeneric(kRequestType)
{
}

CVLRequestGetCGIURL::~CVLRequestGetCGIURL() = default;

void CVLRequestGetCGIURL::ClearRequestDetails()
{
    m_ProjectName.FreeString();
    m_SecondText.FreeString();
}

bool CVLRequestGetCGIURL::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    buffer += m_ProjectName;
    buffer += m_SecondText;
    return true;
}

bool CVLRequestGetCGIURL::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    // Reads in the same order the writer above puts the texts, so the name is never taken for the
    // second text.
    buffer.GetDetail(m_ProjectName);
    buffer.GetDetail(m_SecondText);
    return true;
}
