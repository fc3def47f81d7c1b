/*
 * Keeps the backend's common bookkeeping: one error (a code, a detail text and a transport flag),
 * the logged-on flag and how errors are worded. Subclasses record failures in m_ErrorCode and
 * m_DetailText and pass each received response through ApplyResponse, which updates the error and
 * the flag. GetErrorMsg later words the code, from the fixed backend table or from
 * VLErrorMsgHelper's catalogue, and joins the detail to it.
 */
#include "CVLBackend.h"

#include <QCoreApplication>

#include "CApplicationSpecifics.h"
#include "CVLRequestResponse.h"
#include "VLErrorMsgHelper.h"
#include "VLRequestTypes.h"

namespace {

// The context must match the one given to QT_TRANSLATE_NOOP below, or the marked texts are
// extracted but never found at run time.
CVLString Translated(const char* text)
{
    return CVLString(QCoreApplication::translate("CVLBackend", text));
}

}  // namespace

CVLBackend::CVLBackend() = default;

CVLBackend::~CVLBackend() = default;

bool CVLBackend::IsLoggedOn() const
{
    // The flag alone can stay true after the connection drops, so the connection is checked as
    // well.
    return IsConnected() && m_LoggedOn;
}

void CVLBackend::ClearError()
{
    m_ErrorCode = 0;
    m_DetailText = "";
    m_TransportError = false;
}

void CVLBackend::ForceSetLastError(unsigned code, const CVLString& text)
{
    // Clearing first also resets the transport flag, so a forced error never reads as a transport
    // failure.
    ClearError();
    m_ErrorCode = code;
    m_DetailText = text;
}

bool CVLBackend::IsAllowedBeforeLogon(unsigned type)
{
    // CVLBackendServer::SendRequest sends no other type while IsLoggedOn is false.
    switch (type) {
    case kReqType_Connect:
    case kReqType_Handshake:
    case kReqType_Suite4:
    case kReqType_AdminLogon:
    case kReqType_VerifyServerDbInited:
    case kReqType_Suite356:
    case kReqType_Suite386:
    case kReqType_GetTargetForSSO:
    case kReqType_GetCGIURL:
    case kReqType_Suite489:
    case kReqType_Suite490:
    case kReqType_Suite498:
    case kReqType_BeginAuthentication:
    case kReqType_NegotiateRSAKey:
    case kReqType_ExtensibleConnect:
    case kReqType_GetNonce:
    case kReqType_Suite753:
    case kReqType_Suite828:
    case kReqType_Suite836:
    case kReqType_Suite837:
    case kReqType_Suite2051:
    case kReqType_Suite2105:
    case kReqType_Suite2118:
    case kReqType_Suite2119:
    case kReqType_Suite2226:
    case kReqType_Suite2257:
    case kReqType_Suite2284:
    case kReqType_Suite2286:
        return true;
    default:
        return false;
    }
}

bool CVLBackend::GetBackendErrorText(unsigned code, CVLString& text)
{
    switch (code) {
    case backendErrorSend:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "An error occurred sending the request to the server."));
        return true;
    case backendErrorInvalidRequest:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "The request is invalid."));
        return true;
    case backendErrorNullRequest:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "A null request was sent."));
        return true;
    case backendErrorReceive:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "The request to the server returned a failure."));
        return true;
    case backendErrorNoSocket:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "Socket does not exist."));
        return true;
    case backendErrorSocketInit:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "Socket DLL's could not be initialized."));
        return true;
    case backendErrorCreateSocket:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "Could not create a socket."));
        return true;
    case backendErrorConnect:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "Could not connect to host."));
        return true;
    case backendErrorNotConnected:
        text = Translated(QT_TRANSLATE_NOOP("CVLBackend", "Not currently connected to host."));
        return true;
    default:
        return false;
    }
}

void CVLBackend::GetErrorMsg(CVLString& text)
{
    const unsigned code = m_ErrorCode;
    const bool hasDetail = !m_DetailText.IsEmpty();
    // Only the low byte reaches the catalogue. For example, backendErrorCatalogue 260 is looked up
    // as 4 and backendErrorNotAResponse 261 as 5, because GetBackendErrorText has no text for
    // either of them.
    const unsigned char catalogueCode = static_cast<unsigned char>(code & 0xFF);
    switch (code) {
    case 3:
    case 4:
    // With a detail, the catalogue wording is skipped and the text the caller passed in (empty)
    // takes the detail alone below.
    case 247:
        if (!hasDetail)
            VLErrorMsgHelper::GetDefaultErrorMessage(catalogueCode, text);
        break;
    case 17:
        VLErrorMsgHelper::GetDefaultErrorMessage(catalogueCode, text);
        // ApplyResponse clears the logged-on flag for this same status. ClearError does not reset
        // the notice.
        m_LoggedOffNotice = true;
        break;
    case 21:
    case 23:
    case 86:
    case 107:
    case 158:
        if (hasDetail)
            text = "";
        else
            VLErrorMsgHelper::GetDefaultErrorMessage(catalogueCode, text);
        break;
    default:
        if (!GetBackendErrorText(code, text))
            VLErrorMsgHelper::GetDefaultErrorMessage(catalogueCode, text);
        break;
    }
    ReplaceAppSpecificCodesInCVLString(text);
    // The detail is added only if the wording does not already contain it. Code 18 puts it on a
    // line of its own and every other code puts it after a space; an empty wording takes it with
    // no separator.
    if (hasDetail && text.Find(m_DetailText) < 0) {
        if (!text.IsEmpty())
            text += (code == 18) ? "\n" : " ";
        text += m_DetailText;
    }
}

void CVLBackend::ApplyResponse(CVLRequestResponse& response)
{
    if (response.IsErrorResponse()) {
        response.GetErrorText(m_DetailText);
        // An error response must never read as success, even when its status is 0.
        m_ErrorCode = response.GetStatus() != 0 ? response.GetStatus() : static_cast<unsigned>(backendErrorReceive);
        // Statuses 17 and 148 change the logged-on flag even on an error response. Any other error
        // status leaves the flag unchanged.
        if (response.GetStatus() == 17)
            m_LoggedOn = false;
        else if (response.GetStatus() == 148)
            m_LoggedOn = true;
        return;
    }
    // A successful response sets the flag according to the request type it answers.
    switch (response.GetRequestType()) {
    case kReqType_Suite4:
    case kReqType_AdminLogon:
    case kReqType_Suite2051:
    case kReqType_Suite2118:
    case kReqType_Suite2226:
    case kReqType_Suite2257:
        m_LoggedOn = true;
        break;
    case kReqType_Suite5:
        m_LoggedOn = false;
        break;
    case kReqType_Suite356:
        // CVLBackendServer's CheckReconnectResponse always returns false, so in that class
        // Suite356 never sets the flag.
        if (CheckReconnectResponse(&response))
            m_LoggedOn = true;
        break;
    default:
        break;
    }
}
