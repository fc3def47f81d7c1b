/*
 * Base for requests that announce a file. It writes two texts, the file length, a second value and
 * two flags, and reads them back in the same order. The constructor marks every such request with
 * the file-transfer flag.
 */
#include "CVLRequestFileTransfer.h"

#include "CVLReqBuffer.h"

CVLRequestFileTransfer::CVLRequestFileTransfer(unsigned short requestType)
    : CVLRequest(requestType)
{
    // ORed in after the base constructor so flags set there are kept, and the receiver knows file
    // content follows the buffer.
    m_Flags |= kFlagFileTransfer;
}

CVLRequestFileTransfer::~CVLRequestFileTransfer() = default;

void CVLRequestFileTransfer::ClearRequestDetails()
{
    m_FirstText.FreeString();
    m_SecondText.FreeString();
    m_FileLength = 0;
    m_SecondValue = 0;
    m_FirstFlag = false;
    m_SecondFlag = false;
}

bool CVLRequestFileTransfer::ValidateRequestDetails() const
{
    return true;
}

bool CVLRequestFileTransfer::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    buffer += m_FirstText;
    buffer += m_SecondText;
    buffer += m_FileLength;
    buffer += m_SecondValue;
    buffer += m_FirstFlag;
    buffer += m_SecondFlag;
    return true;
}

bool CVLRequestFileTransfer::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    // Read order must mirror the write order field for field; swapping two fields would misread
    // every field after them.
    buffer.GetDetail(m_FirstText);
    buffer.GetDetail(m_SecondText);
    buffer.GetDetail(m_FileLength);
    buffer.GetDetail(m_SecondValue);
    buffer.GetDetail(m_FirstFlag);
    buffer.GetDetail(m_SecondFlag);
    return true;
}
