/*
 * Builds and parses the wire frame shared by every request and response. It also keeps the flag
 * word, hands out request ids, looks up protocol versions by client type and picks the object for
 * a received frame. Outgoing, ConvertRequestToBuffer writes the header fields, then the cookie,
 * then the subclass details through GetRequestDetailsIntoBuffer. The result is either given to the
 * caller or kept in m_pCachedBuffer. Incoming, ConstructRequestFromBuffer picks a class from the
 * header's type and response bit, and ConvertBufferToRequest reads in the same order the writer
 * used.
 */
#include "CVLRequest.h"

#include "CComputeDetailSizeReqBuffer.h"
#include "CVLReqBuffer.h"
#include "CVLRequestBuiltInTable.h"
#include "CVLRequestFactoryManager.h"
#include "CVLRequestResponse.h"
#include "CVLRequestStatusResponse.h"
#include "CVLRequestUndefined.h"
#include "CVLString.h"
#include "VLProductNames.h"
#include "VLRequestTypes.h"

#include <atomic>

CVLRequest::CVLRequest() = default;

CVLRequest::CVLRequest(unsigned short requestType)
    : m_RequestType(requestType)
{
}

CVLRequest::~CVLRequest() = default;

void CVLRequest::GetErrorText(CVLString&) const {}

const CVLString* CVLRequest::GetErrorTextPtr() const
{
    return nullptr;
}

bool CVLRequest::IsFileTransferResponse() const
{
    return false;
}

void CVLRequest::GetAddlInfoForReqLogger(CVLString& text) const
{
    text.FreeString();
}

bool CVLRequest::ConvertRequestToBuffer(CVLReqBuffer*& out, bool precompute)
{
    // out is cleared first so every false return leaves it null, and a partly built buffer is
    // freed by the unique_ptr; a cached buffer is given away as is, whatever precompute says.
    out = nullptr;
    if (m_pCachedBuffer) {
        out = m_pCachedBuffer.release();
        return true;
    }
    std::unique_ptr<CVLReqBuffer> buffer(new CVLReqBuffer());
    buffer->ClearBuffer();
    // The text writers decide on UTF-8 from the header, so the flags go in before any detail.
    buffer->SetHeaderRequestId(m_RequestId);
    buffer->SetHeaderRequestType(m_RequestType);
    buffer->SetHeaderRequestFlags(m_Flags);
    buffer->SetPosition(CVLReqBuffer::kHeaderSize);
    // The dry run calls GetRequestDetailsIntoBuffer a second time on a counting buffer, so a
    // subclass writer must produce the same bytes on both calls; the counter always carries the
    // UTF-8 bit, whatever m_Flags holds.
    if (precompute) {
        CComputeDetailSizeReqBuffer counter;
        counter.SetHeaderRequestFlags(m_Flags | kFlagUTF8);
        counter += m_SessionCookie;
        if (!GetRequestDetailsIntoBuffer(counter))
            return false;
        buffer->GrowTo(counter.GetComputedSizeForNoReallocs(), true);
    }
    *buffer += m_SessionCookie;
    if (!GetRequestDetailsIntoBuffer(*buffer))
        return false;
    out = buffer.release();
    return true;
}

bool CVLRequest::ConvertRequestToBufferIfNeeded()
{
    if (m_pCachedBuffer)
        return true;
    CVLReqBuffer* built = nullptr;
    if (!ConvertRequestToBuffer(built, true))
        return false;
    m_pCachedBuffer.reset(built);
    return true;
}

bool CVLRequest::ConvertRequestToBuffer()
{
    // Dropping the cache first makes changed fields show up; a pointer taken from GetRequestBuffer
    // before this call is gone afterwards.
    m_pCachedBuffer.reset();
    return ConvertRequestToBufferIfNeeded();
}

unsigned CVLRequest::GetRequestBufferDataLength() const
{
    // Also 0 after ConvertRequestToBuffer(out, ...) has handed the cache away.
    return m_pCachedBuffer ? m_pCachedBuffer->GetLength() : 0;
}

bool CVLRequest::ConvertBufferToRequest(CVLReqBuffer& buffer)
{
    m_RequestId = buffer.GetHeaderRequestId();
    m_RequestType = buffer.GetHeaderRequestType();
    m_Flags = buffer.GetHeaderRequestFlags();
    // Reading restarts at the header size, so an earlier read position does not matter; the result
    // reflects only the details, not the cookie.
    buffer.SetPosition(CVLReqBuffer::kHeaderSize);
    buffer.GetDetail(m_SessionCookie);
    return GetRequestDetailsFromBuffer(buffer);
}

void CVLRequest::ClearRequest()
{
    // Example: flags 0x423 (response, validated, group, UTF-8) become 0x401, so the validated and
    // group bits are lost.
    m_Flags &= kFlagsKeptByClear;
    m_RequestId = 0;
    m_SessionCookie = kNoSessionCookie;
    ClearRequestDetails();
}

bool CVLRequest::ValidateRequest()
{
    // Cleared up front so a failed validation never leaves an earlier success showing.
    SetFlag(kFlagValidated, false);
    if (m_RequestType == kReqType_Undefined)
        return false;
    if (!ValidateRequestDetails())
        return false;
    SetFlag(kFlagValidated, true);
    return true;
}

bool CVLRequest::IsConnectRequest(unsigned short requestType)
{
    return requestType == kReqType_Connect || requestType == kReqType_ExtensibleConnect;
}

unsigned CVLRequest::GenerateRequestId()
{
    // fetch_add returns the value before the increment, so the first call gives 1 and the next 2;
    // concurrent callers get distinct values until the counter wraps past the unsigned maximum to
    // 0.
    static std::atomic<unsigned> s_NextId{1};
    return s_NextId.fetch_add(1);
}

unsigned short CVLRequest::GetCurrentProtocolVersionForClientType(unsigned short clientType)
{
    // Several client numbers share one version: 12 and 63 both give clientAddIn (26142), while a
    // number with no case, such as 5, gives 0.
    switch (clientType) {
    case 1:
        return CVLREQUEST_PROTOCOL_VERSION_clientPC;
    case 2:
        return CVLREQUEST_PROTOCOL_VERSION_clientMac;
    case 3:
    case 48:
    case 57:
    case 62:
        return CVLREQUEST_PROTOCOL_VERSION_clientCGI;
    case 4:
        return CVLREQUEST_PROTOCOL_VERSION_clientAdminTool;
    case 10:
        return CVLREQUEST_PROTOCOL_VERSION_clientVLServer;
    case 11:
        return CVLREQUEST_PROTOCOL_VERSION_clientCGIAdminTool;
    case 12:
    case 49:
    case 51:
    case 52:
    case 53:
    case 55:
    case 63:
        return CVLREQUEST_PROTOCOL_VERSION_clientAddIn;
    case 13:
    case 61:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMGUI;
    case 14:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMCLI;
    case 15:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMSCCI;
    case 16:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMServer;
    case 17:
        return CVLREQUEST_PROTOCOL_VERSION_clientSOAP;
    case 18:
        return CVLREQUEST_PROTOCOL_VERSION_clientAPI;
    case 25:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMWebDAVCGI;
    case 26:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMOFFICEADDINS;
    case 33:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMProxyServer;
    case 34:
        return CVLREQUEST_PROTOCOL_VERSION_clientCGIPubData;
    case 35:
        return CVLREQUEST_PROTOCOL_VERSION_clientURLRedirector;
    case 36:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMAPI;
    case 54:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMCmis;
    case 64:
        return CVLREQUEST_PROTOCOL_VERSION_clientExtProCGI;
    case 65:
        return CVLREQUEST_PROTOCOL_VERSION_clientSCMWebAPI;
    case 66:
    case 67:
        return CVLREQUEST_PROTOCOL_VERSION_clientRESTAPI;
    default:
        return 0;
    }
}

unsigned short CVLRequest::GetCurrentCompatibleProtocolVersionForClientType(unsigned short clientType)
{
    return GetCurrentProtocolVersionForClientType(clientType);
}

// The body calls the global function with ::, since an unqualified name inside the class would
// find this member and recurse forever.
void CVLRequest::GetClientTypeString(unsigned short clientType, CVLString& text)
{
    ::GetClientTypeString(clientType, text);
}

CVLRequest* CVLRequest::ConstructRequestFromBuffer(CVLReqBuffer& buffer)
{
    // Both the used length and the buffer length must cover the header before any header field is
    // read; otherwise the result is null.
    if (buffer.GetLength() < CVLReqBuffer::kHeaderSize || buffer.GetBufferLength() < CVLReqBuffer::kHeaderSize)
        return nullptr;
    const unsigned flags = buffer.GetHeaderRequestFlags();
    const unsigned short type = buffer.GetHeaderRequestType();
    const bool isResponse = (flags & kFlagResponse) != 0;

    // Built-in classes are tried before the factory manager, so a factory entry cannot replace a
    // built-in type.
    std::unique_ptr<CVLRequest> object(CVLRequestBuiltInTable::CreateBuiltInObject(type, isResponse));
    if (!object)
        object.reset(CVLRequestFactoryManager::instance().CreateRequestObject(type, isResponse));
    if (!object) {
        if (isResponse) {
            // Example: a response frame of a type neither table knows becomes a
            // CVLRequestStatusResponse when flag 0x4 is set, and a plain CVLRequestResponse when
            // it is not.
            if (flags & kFlagStatusResponse)
                object.reset(new CVLRequestStatusResponse());
            else
                object.reset(new CVLRequestResponse());
        } else {
            // Nobody knows the type: keep only the session cookie.
            std::unique_ptr<CVLRequestUndefined> undefined(new CVLRequestUndefined());
            // This object skips ConvertBufferToRequest, so the header's id, type and flags are not
            // copied into it.
            buffer.SetPosition(CVLReqBuffer::kHeaderSize);
            int cookie = kNoSessionCookie;
            buffer.GetDetail(cookie);
            undefined->SetSessionCookie(cookie);
            return undefined.release();
        }
    }
    object->ConvertBufferToRequest(buffer);
    return object.release();
}
