// The backend connection: its error codes and texts, the logon gate, the logged-on rules and
// the polite disconnect, against a peer socket the test plays the server with.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CApplicationSpecifics.h"
#include "CVLBackendServer.h"
#include "CVLRequestDisconnect.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetPublishedData.h"
#include "CVLRequestHandshake.h"
#include "CVLRequestResponse.h"
#include "CVLRequestUndefined.h"
#include "CVLSocket.h"
#include "LoopbackTestSupport.h"
#include "VLErrorMsgHelper.h"
#include "TestStrings.h"

namespace {

// Returns the catalogue text for a code, with application-specific codes replaced, as a
// std::string. ErrorMessagesByCode builds its expected texts from it, so the table does not copy
// catalogue wording that could change.
std::string Catalogue(unsigned char code)
{
    CVLString text;
    VLErrorMsgHelper::GetDefaultErrorMessage(code, text);
    ReplaceAppSpecificCodesInCVLString(text);
    return StdStr(text);
}

// Reads the backend's current error text. SetUp also prints it as the failure message when Connect
// fails, which shows why the connection was refused.
std::string ErrorMsg(CVLBackend& backend)
{
    CVLString text;
    backend.GetErrorMsg(text);
    return StdStr(text);
}

// A backend connected over 127.0.0.1 to a socket the test answers with.
class BackendTest : public ::testing::Test
{
protected:
    // The listener is opened first so that m_Port is known before Connect. Initialize must come
    // before Connect; ConnectWithoutInitializeHasNoSocket shows that skipping it gives error 262.
    void SetUp() override
    {
        m_Listener = ListenOnLoopback(m_Port);
        ASSERT_GE(m_Listener, 0);
        ASSERT_TRUE(backend.Initialize(true));
        ASSERT_TRUE(backend.Connect("127.0.0.1", m_Port, CVLString())) << ErrorMsg(backend);
        // Every backend receive gives up after 300 ms. Tests where the server never answers, such
        // as SilenceIsAReceiveFailureWithTheTransportText, therefore end quickly.
        backend.GetSocket()->SetReceiveTimeoutOverrideMs(300);
        // Takes the backend's connection off the backlog. The accepted end becomes `server`,
        // through which the test reads what the backend sent and writes its answers.
        int fd = accept(m_Listener, nullptr, nullptr);
        ASSERT_GE(fd, 0);
        server.Attach(fd);
        server.SetBlockingMode(false);
        server.SetReceiveTimeoutOverrideMs(300);
    }

    // Only the listener needs closing here. `backend` and `server` are members, so they go away
    // with the fixture.
    void TearDown() override { close(m_Listener); }

    // Pretends the connect exchange happened (unencrypted), so any type may follow.
    void OpenSequence()
    {
        // Both ends are marked, so neither expects the connect exchange.
        // RequestsNotAllowedBeforeLogonAreNotSent leaves this unset and sees nothing on the wire.
        backend.GetSocket()->SetFlags(backend.GetSocket()->GetFlags() | CVLSocketInd::kFlagConnectSeen);
        server.SetFlags(server.GetFlags() | CVLSocketInd::kFlagConnectSeen);
    }

    // The next request the server side receives (null after the short deadline).
    std::unique_ptr<CVLRequest> ServerReceives()
    {
        // `raw` stays null when nothing arrives in time. The unique_ptr gives each test ownership
        // of what was received.
        CVLRequest* raw = nullptr;
        server.ReceiveRequest(raw, 1, false, nullptr);
        return std::unique_ptr<CVLRequest>(raw);
    }

    bool ServerSeesNothing()
    {
        // Waits up to 100 ms for the server end to become readable. A close by the backend also
        // makes it readable, so true means neither bytes nor a close arrived.
        pollfd p{server.GetDescriptor(), POLLIN, 0};
        return poll(&p, 1, 100) == 0;
    }

    CVLBackendServer backend;
    CVLSocket server;
    int m_Listener = -1;
    unsigned m_Port = 0;
};

}  // namespace

TEST(Backend, ConnectWithoutInitializeHasNoSocket)
{
    // This backend is never initialized, so Connect has no socket to use. The test expects code
    // 262.
    CVLBackendServer backend;
    EXPECT_FALSE(backend.Connect("127.0.0.1", 1, CVLString()));
    EXPECT_EQ(backend.GetError(), 262u);
    EXPECT_EQ(ErrorMsg(backend), "Socket does not exist.");
    // Disconnecting what never connected sends nothing and succeeds... once the error is gone.
    backend.ClearError();
    // Nothing was ever connected, so there is nothing to send and Disconnect returns true.
    EXPECT_TRUE(backend.Disconnect());
}

TEST(Backend, UnresolvableHostNamesTheResolverFailure)
{
    // A name with a blank is refused by the resolver itself: no query leaves the machine.
    CVLBackendServer backend;
    ASSERT_TRUE(backend.Initialize(true));
    EXPECT_FALSE(backend.Connect("unresolvable host.invalid", 80, CVLString()));
    // Code 265 counts as a transport error. Its text joins the catalogue wording with the
    // resolver's own gai_strerror text for EAI_NONAME.
    EXPECT_EQ(backend.GetError(), 265u);
    EXPECT_TRUE(backend.IsTransportError());
    EXPECT_EQ(ErrorMsg(backend), std::string("Could not connect to host. ") + gai_strerror(EAI_NONAME));
    EXPECT_FALSE(backend.IsConnected());
    // After a failed connect the port reads as all ones, that is, unsigned -1.
    EXPECT_EQ(backend.GetPort(), 0xFFFFFFFFu);
}

TEST(Backend, ErrorMessagesByCode)
{
    // Each row sets a code and a detail through ForceSetLastError and expects a text. Codes 21 and
    // 3 let a detail replace the catalogue text. Code 18 adds the detail on a new line, and code 1
    // adds it after a space. The transport codes from 256 up add the detail after a space, and 260
    // and 261 reuse catalogue entries 4 and 5.
    struct Row
    {
        unsigned code;
        const char* detail;
        std::string message;
    };
    // clang-format off
    const Row rows[] = {
        {21,  "Exactly this.",      "Exactly this."},
        {21,  "",                   Catalogue(21)},
        {18,  "The details.",       Catalogue(18) + "\nThe details."},
        {3,   "Bad password.",      "Bad password."},
        {3,   "",                   Catalogue(3)},
        {1,   "No such project.",   Catalogue(1) + " No such project."},
        {256, "Send(): Broken pipe", "An error occurred sending the request to the server. Send(): Broken pipe"},
        {257, "",                   "The request is invalid."},
        {258, "",                   "A null request was sent."},
        {259, "Receive(): Timeout.", "The request to the server returned a failure. Receive(): Timeout."},
        {260, "",                   Catalogue(4)},
        {261, "",                   Catalogue(5)},
        {263, "",                   "Socket DLL's could not be initialized."},
        {264, "",                   "Could not create a socket."},
        {266, "",                   "Not currently connected to host."},
        // A detail that the text already holds is not repeated.
        {265, "connect to host",    "Could not connect to host."},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // A fresh backend for each row, so no error or detail carries over from the row before.
        CVLBackendServer backend;
        backend.ForceSetLastError(row.code, CVLString(row.detail));
        EXPECT_EQ(ErrorMsg(backend), row.message);
    }
    CVLBackendServer dropped;
    dropped.ForceSetLastError(17, CVLString());
    // For code 17, reading the message is what sets the logged-off notice. It is false before
    // GetErrorMsg and true after.
    EXPECT_FALSE(dropped.GetLoggedOffNotice());
    EXPECT_EQ(ErrorMsg(dropped), Catalogue(17));
    EXPECT_TRUE(dropped.GetLoggedOffNotice());
}

TEST_F(BackendTest, RequestsNotAllowedBeforeLogonAreNotSent)
{
    // No OpenSequence here. The published-data request is expected to be held back by the logon
    // gate.
    CVLRequestGetPublishedData published;
    CVLRequestResponse stale;
    CVLRequestResponse* response = &stale;  // the call must reset it
    // The call reports success and nulls the response pointer, although nothing is sent.
    EXPECT_TRUE(backend.SendRequest(&published, response, nullptr));
    EXPECT_EQ(response, nullptr);
    EXPECT_TRUE(ServerSeesNothing());
}

TEST_F(BackendTest, SendingHalfRefusesNullAndInvalidRequests)
{
    // A null request gives the text of code 258 and an undefined one that of code 257. Neither is
    // written, as the final check shows.
    EXPECT_FALSE(backend.SendRequest(nullptr, nullptr));
    EXPECT_EQ(ErrorMsg(backend), "A null request was sent.");
    CVLRequestUndefined undefined;
    EXPECT_FALSE(backend.SendRequest(&undefined, nullptr));
    EXPECT_EQ(ErrorMsg(backend), "The request is invalid.");
    EXPECT_TRUE(ServerSeesNothing());
}

TEST_F(BackendTest, EveryRequestCarriesTheSessionCookie)
{
    OpenSequence();
    CVLRequestGetCGIURL request;
    // The server sees -1, not 1234. The cookie set on the request is expected to be replaced by
    // the backend's own value when it is sent.
    request.SetSessionCookie(1234);
    request.SetProjectName("abc");
    ASSERT_TRUE(backend.SendRequest(&request, nullptr));
    std::unique_ptr<CVLRequest> received = ServerReceives();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->GetSessionCookie(), -1);
}

TEST_F(BackendTest, ResponsesDriveTheLoggedOnState)
{
    OpenSequence();
    // The rows run in order on one connection, so each expected state follows from the row before.
    // For example, after the logoff row, the 148 error answer is expected to leave IsLoggedOn
    // true, while status 17 clears it.
    struct Row
    {
        const char* name;
        unsigned short type;
        unsigned char status;  // non-zero: an error response
        bool loggedOnAfter;
        unsigned code;
    };
    // clang-format off
    const Row rows[] = {
        {"logon answer",          4,   0,   true,  0},
        {"other answer keeps it", 461, 0,   true,  0},
        {"logoff answer",         5,   0,   false, 0},
        {"status 148",            461, 148, true,  148},
        {"status 17",             461, 17,  false, 17},
        {"error bit, status 0",   461, 0,   false, 259},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVLRequestResponse answer(row.type);
        answer.SetStatus(row.status);
        // The last row sets the error flag with status 0. The backend reports that case as 259,
        // the receive failure.
        if (row.status || row.code)
            answer.SetFlags(answer.GetFlags() | CVLRequest::kFlagError);
        answer.SetErrorText(row.code ? "server says no" : "");
        ASSERT_TRUE(server.SendRequest(answer, nullptr));
        CVLRequestResponse* response = nullptr;
        CVLRequestGetCGIURL request;
        // ReceiveRequest returns true only for rows without an expected error. Even then a
        // response is still handed back (checked below), and `owned` frees it on every pass.
        EXPECT_EQ(backend.ReceiveRequest(&request, response, nullptr), row.code == 0);
        std::unique_ptr<CVLRequestResponse> owned(response);
        EXPECT_NE(response, nullptr);
        EXPECT_EQ(backend.GetError(), row.code);
        EXPECT_EQ(backend.IsLoggedOn(), row.loggedOnAfter);
        if (row.code) {
            // The answer's error text becomes the backend's error detail.
            EXPECT_STREQ(backend.GetErrorDetail().GetBufferPtr(), "server says no");
        }
    }
}

TEST_F(BackendTest, AnAnswerThatIsNotAResponseFails)
{
    OpenSequence();
    // A handshake arrives where a response is expected. The backend is expected to return no
    // response and code 261.
    CVLRequestHandshake notAnAnswer;
    ASSERT_TRUE(server.SendRequest(notAnAnswer, nullptr));
    CVLRequestResponse* response = nullptr;
    CVLRequestHandshake request;
    EXPECT_FALSE(backend.ReceiveRequest(&request, response, nullptr));
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(backend.GetError(), 261u);
}

TEST_F(BackendTest, SilenceIsAReceiveFailureWithTheTransportText)
{
    // The server never answers. After the 300 ms receive limit set in SetUp, the call fails with
    // 259, carrying the socket's timeout text, and leaves the backend not busy.
    CVLRequestHandshake request;
    CVLRequestResponse* response = nullptr;
    EXPECT_FALSE(backend.SendRequest(&request, response, nullptr));
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(backend.GetError(), 259u);
    EXPECT_EQ(ErrorMsg(backend), "The request to the server returned a failure. Receive(): Timeout.");
    EXPECT_FALSE(backend.IsBusy());
}

TEST_F(BackendTest, KeepAliveOnlyWhenIdleAndConnected)
{
    // Fresh activity: nothing to do.
    EXPECT_TRUE(backend.MaintainConnection());
    EXPECT_TRUE(ServerSeesNothing());

    EXPECT_TRUE(backend.Disconnect());
    // Once disconnected, maintaining the connection fails with the text of code 266.
    EXPECT_FALSE(backend.MaintainConnection());
    EXPECT_EQ(ErrorMsg(backend), "Not currently connected to host.");
}

TEST_F(BackendTest, DisconnectSendsTheDisconnectRequestAndCloses)
{
    // Disconnect is expected to clear the host and to write a type 2 request with cookie -1 before
    // closing the socket.
    EXPECT_TRUE(backend.Disconnect());
    EXPECT_FALSE(backend.IsConnected());
    EXPECT_TRUE(backend.GetHost().IsEmpty());
    std::unique_ptr<CVLRequest> received = ServerReceives();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->GetRequestType(), 2);
    EXPECT_EQ(received->GetSessionCookie(), -1);
    // Then the connection ends.
    EXPECT_EQ(ServerReceives(), nullptr);
    EXPECT_STREQ(server.GetErrorText().GetBufferPtr(), "Socket closed.");
    // A second disconnect has nothing to send.
    EXPECT_TRUE(backend.Disconnect());
}

TEST_F(BackendTest, DestroyingAConnectedBackendDisconnects)
{
    {
        // A second backend connects to the same listener, and `server` is re-attached to its
        // accepted end. Leaving this scope destroys `other`, and the type 2 request must then
        // arrive on that end.
        CVLBackendServer other;
        ASSERT_TRUE(other.Initialize(true));
        ASSERT_TRUE(other.Connect("127.0.0.1", m_Port, CVLString()));
        int fd = accept(m_Listener, nullptr, nullptr);
        ASSERT_GE(fd, 0);
        server.Attach(fd);
        server.SetBlockingMode(false);
    }
    std::unique_ptr<CVLRequest> received = ServerReceives();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->GetRequestType(), 2);
}

TEST_F(BackendTest, ReconnectingToTheSameHostKeepsTheConnection)
{
    // Connecting again to the same host and port while connected returns true. It writes nothing
    // on the existing connection, so no disconnect was sent there.
    EXPECT_TRUE(backend.Connect("127.0.0.1", m_Port, CVLString("info")));
    EXPECT_TRUE(backend.IsConnected());
    EXPECT_TRUE(ServerSeesNothing());
}
