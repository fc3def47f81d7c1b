/*
 * Runs the backend conversation over one owned CVLSocket. Initialize must create the socket before
 * Connect, or the exchanges fail with backendErrorNoSocket. Connect opens the socket and records
 * the endpoint. The two-way SendRequest gates the request, sends it through the send-only overload
 * and then receives through ReceiveRequest, which applies each clean response to the shared state.
 * Every exchange saves m_Busy and puts it back, so nested calls leave it as they found it.
 * MaintainConnection reads m_Busy so that it never sends a keep-alive in the middle of an
 * exchange. Socket failures reach the detail text through TakeSocketError, and the caller sets the
 * code.
 */
#include "CVLBackendServer.h"

#include <ctime>

#include "CMVCrypt_Base.h"
#include "CVLRequestResponse.h"
#include "CVLRequestDisconnect.h"
#include "CVLRequestHandshake.h"
#include "CVLSocket.h"

namespace {

// 8 MiB (8 × 1024 × 1024), used for both the send and the receive buffer.
const int kConnectionBufferBytes = 8388608;
// A keep-alive goes out only after more than this many idle seconds. With last activity at 100, a
// call at 111 sends one and a call at 110 does not.
const time_t kKeepAliveIdleSeconds = 10;
const unsigned kKeepAliveTimeoutSeconds = 5;

}  // namespace

CVLBackendServer::CVLBackendServer() = default;

// A connected backend sends the disconnect request before its socket is deleted.
CVLBackendServer::~CVLBackendServer()
{
    if (IsConnected())
        Disconnect();
    delete m_pSocket;
}

bool CVLBackendServer::Initialize(bool flag)
{
    (void)flag;
    delete m_pSocket;
    m_pSocket = nullptr;
    m_pSocket = new CVLSocket();
    m_pSocket->SetMaxBodyLength(kMaxResponseFrameBytes);
    // Nothing in this method sets an error, so the result reflects whatever error is already
    // recorded.
    return m_ErrorCode == 0;
}

void CVLBackendServer::SetTotalTimeLimitMs(unsigned ms)
{
    // The limit and the hook belong to the current socket only. A socket made later by Initialize
    // or adopted through ReplaceSocket starts without them.
    if (m_pSocket)
        m_pSocket->SetTotalTimeLimitMs(ms);
}

void CVLBackendServer::SetWaitHook(IVLSocketWaitHook* hook)
{
    if (m_pSocket)
        m_pSocket->SetWaitHook(hook);
}

void CVLBackendServer::ReplaceSocket(CVLSocket* socket)
{
    // Without this check, adopting the current socket would delete it.
    if (socket == m_pSocket)
        return;
    delete m_pSocket;
    m_pSocket = socket;
}

bool CVLBackendServer::IsConnected() const
{
    return m_pSocket && m_pSocket->IsConnected();
}

void CVLBackendServer::TakeSocketError()
{
    // Only the detail and the transport flag are set here. The caller chooses the code.
    if (!m_pSocket || !m_pSocket->HasError())
        return;
    m_DetailText = m_pSocket->GetErrorText();
    m_TransportError = true;
    m_pSocket->ClearErrorBit();
}

bool CVLBackendServer::Connect(const CVLString& host, unsigned port, const CVLString& connectInfo)
{
    ClearError();
    if (!m_pSocket) {
        m_ErrorCode = backendErrorNoSocket;
        return false;
    }
    if (IsConnected()) {
        // Only the host is compared. When the host is the same, a different port still returns
        // true and keeps the existing link.
        if (m_Host == host)
            return true;
        Disconnect();
        // The disconnect request sent by Disconnect can leave an error that would make this
        // Connect report failure.
        ClearError();
    }
    if (m_pSocket->ConnectToServer(host, port)) {
        m_pSocket->SetReceiveBufferSize(kConnectionBufferBytes);
        m_pSocket->SetSendBufferSize(kConnectionBufferBytes);
        m_pSocket->SetBlockingMode(false);
        m_Host = host;
        m_Port = port;
        m_ConnectInfo = connectInfo;
    } else {
        m_ErrorCode = backendErrorConnect;
        TakeSocketError();
    }
    return m_ErrorCode == 0;
}

bool CVLBackendServer::SendRequest(CVLRequest* request, IVLSocketProgress* progress)
{
    ClearError();
    const bool wasBusy = m_Busy;
    m_Busy = true;
    if (!request) {
        m_ErrorCode = backendErrorNullRequest;
    } else {
        // Connect requests keep their own cookie. Every other request carries the session cookie.
        if (!CVLRequest::IsConnectRequest(request->GetRequestType()))
            request->SetSessionCookie(m_SessionCookie);
        if (!request->ValidateRequest()) {
            m_ErrorCode = backendErrorInvalidRequest;
        } else if (!m_pSocket) {
            m_ErrorCode = backendErrorNoSocket;
        } else {
            m_pSocket->SendRequest(*request, progress);
            if (m_pSocket->HasError()) {
                TakeSocketError();
                m_ErrorCode = backendErrorSend;
            }
        }
    }
    m_Busy = wasBusy;
    return m_ErrorCode == 0;
}

bool CVLBackendServer::SendRequest(CVLRequest* request, CVLRequestResponse*& response, IVLSocketProgress* progress)
{
    return SendRequest(request, response, m_DefaultTimeoutSeconds, progress);
}

bool CVLBackendServer::SendRequest(CVLRequest* request, CVLRequestResponse*& response, unsigned timeoutSeconds,
                                   IVLSocketProgress* progress)
{
    response = nullptr;
    const bool wasBusy = m_Busy;
    m_Busy = true;
    // A request the gate holds back is never sent, the response stays null, and the result
    // reflects the error left by the previous operation.
    if (request && !IsLoggedOn() && !IsAllowedBeforeLogon(request->GetRequestType())) {
        m_Busy = wasBusy;
        return m_ErrorCode == 0;
    }
    const bool fileTransfer = request && request->IsFileTransfer();
    // Progress is reported during sending only for file transfers. The receive half always gets
    // it.
    if (SendRequest(request, fileTransfer ? progress : nullptr))
        ReceiveRequest(request, response, timeoutSeconds, progress);
    m_Busy = wasBusy;
    return m_ErrorCode == 0;
}

bool CVLBackendServer::ReceiveRequest(CVLRequest* request, CVLRequestResponse*& response, IVLSocketProgress* progress)
{
    return ReceiveRequest(request, response, m_DefaultTimeoutSeconds, progress);
}

bool CVLBackendServer::ReceiveRequest(CVLRequest* request, CVLRequestResponse*& response, unsigned timeoutSeconds,
                                      IVLSocketProgress* progress)
{
    (void)request;  // the answer is not matched against the request
    response = nullptr;
    const bool wasBusy = m_Busy;
    m_Busy = true;
    if (!m_pSocket) {
        m_ErrorCode = backendErrorNoSocket;
        m_Busy = wasBusy;
        return false;
    }
    CVLRequest* received = nullptr;
    m_pSocket->ReceiveRequest(received, timeoutSeconds, true, progress);
    // When nothing arrives the code is backendErrorReceive. When a frame arrives that is not a
    // response, it is deleted and the code is backendErrorNotAResponse.
    if (!received) {
        TakeSocketError();
        m_ErrorCode = backendErrorReceive;
    } else if (!received->IsResponse() || !dynamic_cast<CVLRequestResponse*>(received)) {
        delete received;
        TakeSocketError();
        m_ErrorCode = backendErrorNotAResponse;
    } else {
        // The response is handed to the caller even if a later step fails. ApplyResponse runs only
        // when the socket reports no error.
        response = static_cast<CVLRequestResponse*>(received);
        if (m_pSocket->HasError()) {
            // The frame arrived but something after it failed (for example its file).
            TakeSocketError();
            m_ErrorCode = backendErrorReceive;
        } else {
            ApplyResponse(*response);
        }
    }
    m_Busy = wasBusy;
    return m_ErrorCode == 0;
}

bool CVLBackendServer::Disconnect()
{
    if (IsConnected()) {
        // The request is sent without waiting for an answer. The result therefore comes from that
        // send only, because the send-only path clears the error first.
        CVLRequestDisconnect disconnect;
        disconnect.ValidateRequest();
        SendRequest(&disconnect, nullptr);
    }
    if (m_pSocket)
        m_pSocket->Close();
    m_Host = "";
    m_ConnectInfo = "";
    // Resets the port to the same value the header starts it with.
    m_Port = 0xFFFFFFFFu;
    return m_ErrorCode == 0;
}

bool CVLBackendServer::MaintainConnection()
{
    if (!IsConnected()) {
        m_ErrorCode = backendErrorNotConnected;
        return false;
    }
    // A handshake may be sent before logon, so the gate in SendRequest lets it through. The answer
    // is discarded.
    if (!m_Busy && !m_pSocket->IsBusy() && time(nullptr) - m_pSocket->GetLastActivityTime() > kKeepAliveIdleSeconds) {
        CVLRequestHandshake handshake;
        handshake.SetRequestId(CVLRequest::GenerateRequestId());
        CVLRequestResponse* answer = nullptr;
        SendRequest(&handshake, answer, kKeepAliveTimeoutSeconds, nullptr);
        delete answer;
    }
    return m_ErrorCode == 0;
}

bool CVLBackendServer::CheckReconnectResponse(CVLRequestResponse* response)
{
    (void)response;
    return false;
}

bool CVLBackendServer::ChooseEncryptionKey(bool keep, bool use, const CVLBuffer& key)
{
    // keep returns true without touching the socket. Otherwise the key is set only when the socket
    // is encrypted and use is true.
    if (keep)
        return true;
    if (!m_pSocket)
        return false;
    if (m_pSocket->IsEncrypted() && use)
        m_pSocket->SetEncryptionKey(key);
    return true;
}

void CVLBackendServer::CopyEncryptionKeysFrom(const CVLBackendServer& other)
{
    if (m_pSocket && other.m_pSocket)
        m_pSocket->CopyEncryptionKeysFrom(*other.m_pSocket);
}

const CVLBuffer* CVLBackendServer::GetEncryptionKey() const
{
    // Null also when the socket has no crypt object.
    if (!m_pSocket || !m_pSocket->GetCrypt())
        return nullptr;
    return &m_pSocket->GetCrypt()->GetKeyConst();
}
