// Frames on a real loopback connection: what the socket writes, and how it treats what a peer
// sends, including broken, cut, oversized, out-of-order and flooding input.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CMVCrypt_Base.h"
#include "CVLReqBuffer.h"
#include "CVLRequestConnect.h"
#include "CVLRequestConnectResp.h"
#include "CVLRequestDisconnect.h"
#include "CVLRequestExtensibleConnect.h"
#include "CVLRequestExtensibleConnectResp.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetCGIURLResp.h"
#include "CVLRequestStatusResponse.h"
#include "CVLSocket.h"
#include "LoopbackTestSupport.h"
#include "TestStrings.h"

namespace {

using vltest::Concat;

// Counts the writes the framing makes.
class CountingSocket : public CVLSocket
{
public:
    // Records each write's byte count in order before passing it to the real Send; tests clear the
    // list between rows and compare it whole.
    int Send(const void* data, unsigned count, int flags) override
    {
        writes.push_back(count);
        return CVLSocket::Send(data, count, flags);
    }
    std::vector<unsigned> writes;
};

// A bare response of the given type and request id, serialised into a complete frame by FrameOf.
Bytes ResponseFrame(unsigned short type, unsigned id = 0)
{
    CVLRequestResponse response(type);
    response.SetRequestId(id);
    return FrameOf(response);
}

// CPU time of the calling thread only, so the peer and flood threads do not count; used to show
// that a failing receive waits instead of spinning.
double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A client socket connected over 127.0.0.1 to a raw descriptor the test drives.
class SocketFrameTest : public ::testing::Test
{
protected:
    // Listens on a free loopback port, connects the client and then accepts. Connecting before
    // accept works because the kernel completes the handshake into the listen backlog. The client
    // is non-blocking with a 300 ms receive deadline, so receives that get no usable input end
    // quickly.
    void SetUp() override
    {
        client.reset(new CountingSocket());
        unsigned port = 0;
        m_Listener = ListenOnLoopback(port);
        ASSERT_GE(m_Listener, 0);
        ASSERT_TRUE(client->ConnectToServer("127.0.0.1", port)) << client->GetErrorText().GetBufferPtr();
        m_Peer = accept(m_Listener, nullptr, nullptr);
        ASSERT_GE(m_Peer, 0);
        client->SetBlockingMode(false);
        client->SetReceiveTimeoutOverrideMs(300);
    }

    // Frees the client first, then the peer descriptor if the test still owns it, then the
    // listener. Tests also call TearDown and SetUp in loops to get a new connection per row.
    void TearDown() override
    {
        client.reset();
        if (m_Peer >= 0)
            close(m_Peer);
        close(m_Listener);
    }

    // A single write must take every byte; a partial write fails the assertion instead of being
    // retried.
    void PeerWrite(const Bytes& bytes)
    {
        ASSERT_EQ(write(m_Peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Setting -1 stops TearDown from closing the descriptor a second time.
    void PeerClose()
    {
        close(m_Peer);
        m_Peer = -1;
    }

    // Polls in 50 ms slices for up to 2 s and stops at count bytes, end of stream, an error or the
    // deadline; it can return fewer bytes, and the comparison then fails.
    Bytes PeerRead(size_t count)
    {
        Bytes got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_Peer, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            unsigned char buf[4096];
            // Never asks for more than is still missing, so bytes beyond count stay in the socket.
            ssize_t n = read(m_Peer, buf, std::min(sizeof buf, count - got.size()));
            if (n <= 0)
                break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

    // A CVLSocket over the peer end (it takes the descriptor).
    std::unique_ptr<CVLSocket> PeerSocket()
    {
        std::unique_ptr<CVLSocket> s(new CVLSocket());
        // After Attach the CVLSocket owns the descriptor, so m_Peer is cleared and TearDown leaves
        // it alone.
        s->Attach(m_Peer);
        m_Peer = -1;
        s->SetBlockingMode(false);
        s->SetReceiveTimeoutOverrideMs(1000);
        return s;
    }

    std::string ClientError() const { return StdStr(client->GetErrorText()); }

    std::unique_ptr<CountingSocket> client;
    int m_Listener = -1;
    // -1 whenever the descriptor is closed or handed to a CVLSocket.
    int m_Peer = -1;
};

}  // namespace

// A disconnect has a 15-byte body, so with the 16-byte head and 12-byte tail (the 28 bytes the
// next test adds) it leaves as one 43-byte write.
TEST_F(SocketFrameTest, DisconnectGoesOutAsOne43ByteWrite)
{
    CVLRequestDisconnect disconnect;
    ASSERT_TRUE(disconnect.ValidateRequest());
    ASSERT_TRUE(client->SendRequest(disconnect, nullptr));
    EXPECT_EQ(client->writes, std::vector<unsigned>{43});

    // clang-format off
    const Bytes expected = {
        'T', 'E', 'S', 'T', 0x0F, 0, 0, 0, 0x05, 0, 0, 0, 'K', 'R', 'A', 'V',
        0x67, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0A, 0x04, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
        't', 'e', 's', 't', 0x05, 0, 0, 0, 'k', 'r', 'a', 'v',
    };
    // clang-format on
    EXPECT_EQ(PeerRead(expected.size()), expected);
}

TEST_F(SocketFrameTest, BodySizeDecidesBetweenOneAndThreeWrites)
{
    // Marks the peer as having seen the connect; without that it would refuse a non-connect
    // request with the sequence error that the bad-input table checks.
    std::unique_ptr<CVLSocket> peer = PeerSocket();
    peer->SetFlags(peer->GetFlags() | CVLSocketInd::kFlagConnectSeen);
    struct Row
    {
        unsigned body;
        std::vector<unsigned> writes;
    };
    // A web-address request has 23 body bytes besides its project name.
    const Row rows[] = {{1999, {1999 + 28}}, {2000, {16, 2000, 12}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        client->writes.clear();
        CVLRequestGetCGIURL request;
        // 1999 - 23 = 1976 name bytes for the first row and 1977 for the second.
        std::string name(row.body - 23, 'p');
        request.SetProjectName(CVLString(name.c_str()));
        ASSERT_TRUE(client->SendRequest(request, nullptr));
        EXPECT_EQ(client->writes, row.writes);

        CVLRequest* raw = nullptr;
        ASSERT_TRUE(peer->ReceiveRequest(raw, 5, false, nullptr)) << peer->GetErrorText().GetBufferPtr();
        std::unique_ptr<CVLRequest> received(raw);
        auto* cgi = dynamic_cast<CVLRequestGetCGIURL*>(received.get());
        ASSERT_NE(cgi, nullptr);
        // The peer must decode the same name length, so both write patterns carry the same frame.
        EXPECT_EQ(cgi->GetProjectName().GetLength(), row.body - 23);
    }
}

// Each row feeds the client one kind of broken input, optionally closes the peer after it, and
// picks resync on or off. Every row must fail with no request, the exact error text, a socket that
// is no longer busy, and bounded wall and CPU time.
TEST_F(SocketFrameTest, BadInputIsRefusedWithItsText)
{
    struct Row
    {
        const char* name;
        std::function<Bytes()> bytes;
        bool closeAfter;
        bool resync;
        const char* error;
    };
    // Takes a copy of a valid frame and applies one change to it.
    auto withTail = [](Bytes frame, std::function<void(Bytes&)> change) {
        change(frame);
        return frame;
    };
    // Only a frame head declaring the given body length, followed by no body.
    auto headOnly = [](uint32_t length) { return vltest::FrameHead(length); };
    auto rawFrame = [](const Bytes& body) { return vltest::Frame(body, 3); };
    // clang-format off
    const Row rows[] = {
        {"compressed payload", [&] { return rawFrame(Bytes{'S', 'Z', 'L', 'I', 'B', 0, 1, 2, 3, 4, 5, 6}); },
             false, true, "Compression/Decompression Error."},
        {"swapped tail magics", [&] { return withTail(ResponseFrame(707), [](Bytes& f) {
             // Swaps the first four and the last four bytes of the 12-byte tail.
             std::swap_ranges(f.end() - 12, f.end() - 8, f.end() - 4); }); }, false, true, "Tail/Checksum Error."},
        {"tail checksum differs", [&] { return withTail(ResponseFrame(707), [](Bytes& f) { f[f.size() - 8] ^= 1; }); },
             false, true, "Tail/Checksum Error."},
        {"body checksum differs", [&] { return withTail(ResponseFrame(707), [](Bytes& f) {
             // Changing a head byte and the matching tail byte together gets past the tail
             // comparison, and the row expects the body check to catch it instead ("Checksum
             // Error." rather than "Tail/Checksum Error.").
             f[8] ^= 2; f[f.size() - 8] ^= 2; }); }, false, true, "Checksum Error."},
        {"not a request buffer", [&] { return withTail(ResponseFrame(707), [](Bytes& f) { f[16] = 0x66; }); },
             false, true, "Unrecognized Buffer Format."},
        {"461 before connect", [] { return ResponseFrame(461); }, false, true,
             "Sequence error. Missing connect request."},
        {"body over the cap", [&] { return headOnly(300u * 1024u * 1024u); }, false, true, "Tail/Checksum Error."},
        {"body below a header", [&] { return headOnly(10); }, false, true, "Tail/Checksum Error."},
        {"nothing at all", [] { return Bytes(); }, false, true, "Receive(): Timeout."},
        {"half a head, then close", [] { Bytes f = ResponseFrame(707); f.resize(8); return f; }, true, true,
             "Socket closed."},
        {"half a body, then close", [] { Bytes f = ResponseFrame(707); f.resize(16 + 10); return f; }, true, true,
             "Tail/Checksum Error."},
        {"half a body, then silence", [] { Bytes f = ResponseFrame(707); f.resize(16 + 10); return f; }, false, true,
             "Receive(): Timeout."},
        {"closed at once", [] { return Bytes(); }, true, true, "Socket closed."},
        {"garbage head, no resync", [] { return Bytes(16, 'x'); }, false, false, "Unrecognized Buffer Format."},
        {"three stray bytes, no resync", [] { return Concat({Bytes{1, 2, 3}, ResponseFrame(707)}); }, false, false,
             "Unrecognized Buffer Format."},
        {"garbage then silence, resync", [] { return Bytes(17, 'x'); }, false, true, "Receive(): Timeout."},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh connection per row, so leftover bytes or a closed peer from one row cannot reach
        // the next.
        TearDown();
        SetUp();
        PeerWrite(row.bytes());
        // Closing after the write lets the client read the bytes and then reach end of stream,
        // which separates the "then close" rows from the "then silence" rows.
        if (row.closeAfter)
            PeerClose();
        CVLRequest* raw = nullptr;
        auto start = std::chrono::steady_clock::now();
        double cpuStart = ThreadCpuSeconds();
        EXPECT_FALSE(client->ReceiveRequest(raw, 120, row.resync, nullptr));
        double cpu = ThreadCpuSeconds() - cpuStart;
        auto elapsed = std::chrono::steady_clock::now() - start;
        std::unique_ptr<CVLRequest> received(raw);
        // On every failure raw must stay null; the unique_ptr only guards against a non-null
        // result.
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(ClientError(), row.error);
        EXPECT_FALSE(client->IsBusy());
        // The waits are bounded by the short deadline and do not burn the processor.
        EXPECT_LT(elapsed, std::chrono::milliseconds(5000));
        // 0.15 s of CPU against a 300 ms receive deadline: a busy-wait loop would use close to the
        // whole deadline.
        EXPECT_LT(cpu, 0.15);
    }
}

TEST_F(SocketFrameTest, ResyncFindsALaterHeadAfterStrayBytes)
{
    // The stray bytes swallow the first frame; the 2-byte scan then meets the second.
    CVLRequestDisconnect first, second;
    first.SetRequestId(1);
    second.SetRequestId(2);
    // Both frames arrive in one write behind three stray bytes.
    PeerWrite(Concat({Bytes{1, 2, 3}, FrameOf(first), FrameOf(second)}));
    CVLRequest* raw = nullptr;
    ASSERT_TRUE(client->ReceiveRequest(raw, 120, true, nullptr)) << ClientError();
    std::unique_ptr<CVLRequest> received(raw);
    // Both frames are disconnects, so type 2 alone proves nothing; id 2 shows that the second
    // frame was the one returned.
    EXPECT_EQ(received->GetRequestType(), 2);
    EXPECT_EQ(received->GetRequestId(), 2u);
}

TEST_F(SocketFrameTest, AGarbageFloodEndsAtTheDeadline)
{
    std::atomic<bool> stop{false};
    // Sends 4 KB blocks of junk for up to 3 s. The 10 ms POLLOUT wait keeps the thread from
    // blocking once the client stops reading, and MSG_NOSIGNAL turns a closed socket into an error
    // that ends the loop instead of a SIGPIPE.
    std::thread flood([&] {
        Bytes junk(4096, 'x');
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!stop && std::chrono::steady_clock::now() < until) {
            pollfd p{m_Peer, POLLOUT, 0};
            if (poll(&p, 1, 10) > 0 && send(m_Peer, junk.data(), junk.size(), MSG_NOSIGNAL) < 0)
                break;
        }
    });
    CVLRequest* raw = nullptr;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client->ReceiveRequest(raw, 120, true, nullptr));
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The flood is stopped only after the receive returns, so the client reads junk the whole
    // time; raw is deleted in case it was set.
    stop = true;
    flood.join();
    delete raw;
    // Normally the scan bound ends it; on a starved machine the flood may pause long enough
    // for the inactivity deadline to come first. Either way the wait is bounded.
    const std::string error = ClientError();
    EXPECT_TRUE(error == "Unrecognized Buffer Format." || error == "Receive(): Timeout.") << error;
    EXPECT_LT(elapsed, std::chrono::milliseconds(5000));
}

// A connect response as the first frame is accepted, and a 461 response with id 7 can then follow;
// sent before any connect, 461 gets the sequence error in the bad-input table.
TEST_F(SocketFrameTest, ConnectResponseOpensTheSequence)
{
    // A connect-type response first is accepted and opens the conversation for the others.
    CVLRequestExtensibleConnectResp connect;
    // Telling the client to ignore the public key keeps the connection unencrypted, so the second
    // frame is read in the clear.
    connect.SetIgnorePublicKey(true);
    PeerWrite(Concat({FrameOf(connect), ResponseFrame(461, 7)}));
    CVLRequest* raw = nullptr;
    ASSERT_TRUE(client->ReceiveRequest(raw, 120, false, nullptr)) << ClientError();
    std::unique_ptr<CVLRequest> first(raw);
    EXPECT_EQ(first->GetRequestType(), 707);
    EXPECT_TRUE(client->GetFlags() & CVLSocketInd::kFlagConnectSeen);
    EXPECT_FALSE(client->IsEncrypted());  // the peer said not to use its key

    ASSERT_TRUE(client->ReceiveRequest(raw, 120, false, nullptr)) << ClientError();
    std::unique_ptr<CVLRequest> second(raw);
    EXPECT_EQ(second->GetRequestType(), 461);
    EXPECT_EQ(second->GetRequestId(), 7u);
}

TEST_F(SocketFrameTest, InterimResponsesGoToTheCallback)
{
    // Records the request id of every interim answer handed to the callback.
    struct Progress : IVLSocketProgress
    {
        void InterimResponse(CVLRequest& interim) override { seen.push_back(interim.GetRequestId()); }
        std::vector<unsigned> seen;
    } progress;
    // Connect-seen is set by hand so the 461 frames are not refused as out of sequence.
    client->SetFlags(client->GetFlags() | CVLSocketInd::kFlagConnectSeen);
    CVLRequestStatusResponse interim(461);
    interim.SetRequestId(5);
    // The status-response flag makes this answer interim: ReceiveRequest passes it to the callback
    // and keeps reading until the final answer with id 6, which it returns.
    interim.SetFlags(interim.GetFlags() | CVLRequest::kFlagStatusResponse);
    PeerWrite(Concat({FrameOf(interim), ResponseFrame(461, 6)}));

    CVLRequestResponse* response = nullptr;
    ASSERT_TRUE(client->ReceiveRequest(response, 120, false, &progress)) << ClientError();
    std::unique_ptr<CVLRequestResponse> owned(response);
    EXPECT_EQ(progress.seen, std::vector<unsigned>{5});
    EXPECT_EQ(response->GetRequestId(), 6u);
}

// Runs both connect variants on a fresh connection each time, with the peer end acting as server
// through PeerSocket. The server derives its own key from the client's public key and answers with
// it; after that, a look-up and its answer each decode correctly in both directions.
TEST_F(SocketFrameTest, KeyExchangeSwitchesBothSidesToEncryption)
{
    // Legacy connect with a wrapped answer, and the 2014 connect with a wrapped answer carrying
    // a new session key: afterwards both ends read each other's encrypted frames.
    for (bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy" : "2014");
        TearDown();
        SetUp();
        std::unique_ptr<CVLSocket> server = PeerSocket();
        std::unique_ptr<CVLRequest> connect;
        if (legacy)
            connect.reset(new CVLRequestConnect());
        else
            connect.reset(new CVLRequestExtensibleConnect());
        ASSERT_TRUE(client->SendRequest(*connect, nullptr));

        CVLRequest* raw = nullptr;
        ASSERT_TRUE(server->ReceiveRequest(raw, 5, false, nullptr)) << server->GetErrorText().GetBufferPtr();
        std::unique_ptr<CVLRequest> received(raw);
        std::unique_ptr<CVLRequestConnectResp_Base> answer;
        if (legacy) {
            auto* request = dynamic_cast<CVLRequestConnect*>(received.get());
            ASSERT_NE(request, nullptr);
            // The legacy variant returns its own key as a number, and 0 counts as failure.
            unsigned own = server->SetupEncryptionWithClientsPublicKey(request->GetPublicKey());
            ASSERT_NE(own, 0u);
            auto* resp = new CVLRequestConnectResp();
            resp->SetPublicKey(own);
            answer.reset(resp);
        } else {
            auto* request = dynamic_cast<CVLRequestExtensibleConnect*>(received.get());
            ASSERT_NE(request, nullptr);
            CVLBuffer own;
            // The 2014 variant fills a buffer with its own key and reports success as a bool; its
            // answer also carries a random session key as an embedded block.
            ASSERT_TRUE(server->SetupEncryptionWithClientsPublicKey(request->GetPublicKey(), own));
            auto* resp = new CVLRequestExtensibleConnectResp();
            resp->SetPublicKey(own);
            CVLBuffer sessionKey;
            CMVCrypt_Base::GenerateRandomKeyBuffer(sessionKey, 256);
            resp->SetEmbeddedBlock(sessionKey);
            answer.reset(resp);
        }
        answer->PrepareFor(*received);
        answer->SetFirstServerText("inner");
        ASSERT_TRUE(server->SendRequest(*answer, nullptr));
        // The server counts as encrypted as soon as its connect answer has been sent.
        EXPECT_TRUE(server->IsEncrypted());

        CVLRequestResponse* reply = nullptr;
        ASSERT_TRUE(client->ReceiveRequest(reply, 5, false, nullptr)) << ClientError();
        std::unique_ptr<CVLRequestResponse> ownedReply(reply);
        // The client switches to encryption on receiving the answer, before the look-up below is
        // sent.
        EXPECT_TRUE(client->IsEncrypted());
        auto* unwrapped = dynamic_cast<CVLRequestConnectResp_Base*>(reply);
        ASSERT_NE(unwrapped, nullptr);
        EXPECT_STREQ(unwrapped->GetFirstServerText().GetBufferPtr(), "inner");  // the real response, not the shell

        CVLRequestGetCGIURL ask;
        ask.SetProjectName("abc");
        ASSERT_TRUE(client->SendRequest(ask, nullptr));
        ASSERT_TRUE(server->ReceiveRequest(raw, 5, false, nullptr)) << server->GetErrorText().GetBufferPtr();
        std::unique_ptr<CVLRequest> asked(raw);
        auto* cgi = dynamic_cast<CVLRequestGetCGIURL*>(raw);
        ASSERT_NE(cgi, nullptr);
        EXPECT_STREQ(cgi->GetProjectName().GetBufferPtr(), "abc");

        CVLRequestGetCGIURLResp tell;
        tell.PrepareFor(*cgi);
        tell.SetCGIURL("https://h/cgi");
        tell.SetProjectId(9);
        // The address answer travels back encrypted, and a project id of 9 confirms that the
        // client decoded it.
        ASSERT_TRUE(server->SendRequest(tell, nullptr));
        ASSERT_TRUE(client->ReceiveRequest(reply, 5, false, nullptr)) << ClientError();
        std::unique_ptr<CVLRequestResponse> told(reply);
        auto* url = dynamic_cast<CVLRequestGetCGIURLResp*>(reply);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(url->GetProjectId(), 9u);
    }
}

// Numeric addresses are rewritten in canonical form (the long IPv6 loopback becomes ::1); a host
// name or an empty string is refused and left unchanged.
TEST(SocketAddress, CanonicalFormAcceptsOnlyNumericAddresses)
{
    struct Row
    {
        const char* in;
        bool ok;
        const char* out;
    };
    // clang-format off
    const Row rows[] = {
        {"0:0:0:0:0:0:0:1", true,  "::1"},
        {"127.0.0.1",       true,  "127.0.0.1"},
        {"localhost",       false, "localhost"},
        {"",                false, ""},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        CVLString text(row.in);
        EXPECT_EQ(CVLSocketInd::GetCanonicalIPAddress(text), row.ok);
        EXPECT_STREQ(text.GetBufferPtr(), row.out);
    }
}

TEST(SocketConnect, RefusedPortFailsWithTheSystemText)
{
    // Find a port nobody listens on: bind, note it, close.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    // getsockname reads back the port the kernel assigned.
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    close(probe);

    CVLSocket s;
    EXPECT_FALSE(s.ConnectToServer("127.0.0.1", ntohs(a.sin_port)));
    EXPECT_FALSE(s.IsConnected());
    // The text is "Connect(): " followed by the system's wording for the refusal.
    EXPECT_STREQ(s.GetErrorText().GetBufferPtr(), "Connect(): Connection refused");
}
