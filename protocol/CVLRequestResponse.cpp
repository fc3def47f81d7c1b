/*
 * Implements the generic response: its flags mark it as a response, its details start with status,
 * session cookie and error text, and two helpers tie it to a request. PrepareFor copies id, type,
 * cookie and selected flags from a request before sending. IsValidResponseFor checks a received
 * response against the request that was sent.
 */
#include "CVLRequestResponse.h"

#include "CVLReqBuffer.h"

CVLRequestResponse::CVLRequestResponse()
{
    // Assigned after the base constructor, so the response and UTF-8 bits replace whatever flags
    // the base set.
    m_Flags = kDefaultResponseFlags;
}

CVLRequestResponse::CVLRequestResponse(unsigned short requestType)
    : CVLRequest(requestType)
{
    m_Flags = kDefaultResponseFlags;
}

CVLRequestResponse::CVLRequestResponse(const CVLRequest& request)
    : CVLRequest(request.GetRequestType())
{
    m_RequestId = request.GetRequestId();
    // Only the AES-support and UTF-8 bits carry over from the request; every other request bit,
    // compression included, is dropped.
    m_Flags = kFlagResponse | (request.GetFlags() & (kFlagClientSupportsAES | kFlagUTF8));
}

CVLRequestResponse::~CVLRequestResponse() = default;

void CVLRequestResponse::GetErrorText(CVLString& text) const
{
    // Copies into the caller's string; the pointer variant below returns the member itself.
    text = m_ErrorText;
}

const CVLString* CVLRequestResponse::GetErrorTextPtr() const
{
    return &m_ErrorText;
}

void CVLRequestResponse::ClearRequestDetails()
{
    m_Status = 0;
    m_ErrorText.FreeString();
}

bool CVLRequestResponse::ValidateRequestDetails() const
{
    return true;
}

bool CVLRequestResponse::GetRequestDetailsIntoBuffer(CVLReqBuffer& buffer) const
{
    buffer += m_Status;
    buffer += m_SessionCookie;
    return buffer.AddDetail(m_ErrorText);
}

bool CVLRequestResponse::GetRequestDetailsFromBuffer(CVLReqBuffer& buffer)
{
    buffer.GetDetail(m_Status);
    buffer.GetDetail(m_SessionCookie);
    buffer.GetUTF8Detail(m_ErrorText);
    return true;
}

void CVLRequestResponse::PrepareFor(const CVLRequest& request)
{
    m_RequestId = request.GetRequestId();
    m_RequestType = request.GetRequestType();
    m_SessionCookie = request.GetSessionCookie();
    // Compression is only ever turned on here, never off, so a response already marked compressed
    // stays so.
    if (request.IsFlagSet(kFlagCompress))
        SetFlag(kFlagCompress, true);
    // Unlike compression, these two bits follow the request both ways, set or cleared.
    SetFlag(kFlagClientSupportsAES, request.IsFlagSet(kFlagClientSupportsAES));
    SetFlag(kFlagUTF8, request.IsFlagSet(kFlagUTF8));
}

bool CVLRequestResponse::IsValidResponseFor(const CVLRequest& request) const
{
    // A response that also has kFlagError set fails even when type and id match, and one lacking
    // kFlagResponse fails as well.
    return (m_Flags & (kFlagResponse | kFlagError)) == kFlagResponse && m_RequestType == request.GetRequestType() &&
           m_RequestId == request.GetRequestId();
}
