// The backend against servers that misbehave on purpose: every conversation ends within its
// total bound whatever the server trickles or repeats, and a frame too large for any answer
// is refused before a byte of it is read. The server end is a thread of the test.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "CVLBackendServer.h"
#include "CVLReqBuffer.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetCGIURLResp.h"
#include "CVLRequestResponse.h"
#include "CVLRequestStatusResponse.h"
#include "CVLSocket.h"
#include "LoopbackTestSupport.h"
#include "TestStrings.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A backend connected over 127.0.0.1 to a server end that a thread of the test plays.
class HostileServerTest : public ::testing::Test
{
public:  // the server behaviours of a case table reach these too
    void SetUp() override
    {
        unsigned port = 0;
        m_Listener = ListenOnLoopback(port);
        ASSERT_GE(m_Listener, 0);
        ASSERT_TRUE(backend.Initialize(true));
        ASSERT_TRUE(backend.Connect("127.0.0.1", port, CVLString()));
        m_Server = accept(m_Listener, nullptr, nullptr);
        ASSERT_GE(m_Server, 0);
        // The connect exchange is not what these tests are about.
        CVLSocket* socket = backend.GetSocket();
        socket->SetFlags(socket->GetFlags() | CVLSocketInd::kFlagConnectSeen);
    }

    void TearDown() override
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        close(m_Server);
        close(m_Listener);
    }

    // Runs the server's behaviour, once the request has come, until the test ends or the
    // client goes away. (Sending earlier would be flushed by the client's own send.)
    void Serve(std::function<void()> behaviour)
    {
        m_Thread = std::thread([this, behaviour] {
            pollfd p{m_Server, POLLIN, 0};
            while (!m_Stop && poll(&p, 1, 10) == 0) {
            }
            unsigned char sink[4096];
            recv(m_Server, sink, sizeof sink, MSG_DONTWAIT);
            behaviour();
        });
    }

    bool Write(const unsigned char* data, size_t n)
    {
        return send(m_Server, data, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
    }

    void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // "Still working", again and again, until the test ends or the client goes away.
    void SendInterimsEvery(int ms)
    {
        CVLRequestStatusResponse interim(461);
        interim.SetFlags(interim.GetFlags() | CVLRequest::kFlagStatusResponse);
        const Bytes frame = FrameOf(interim);
        while (!m_Stop && Write(frame.data(), frame.size())) {
            if (ms)
                Pause(ms);
        }
    }

    // The web-address exchange as the redirector makes it; returns the backend's text.
    std::string Exchange(long long& elapsedMs, bool& ok)
    {
        CVLRequestGetCGIURL request;
        request.SetProjectName("P");
        CVLRequestResponse* response = nullptr;
        const auto start = Clock::now();
        ok = backend.SendRequest(&request, response, nullptr);
        elapsedMs = MsSince(start);
        delete response;
        CVLString text;
        backend.GetErrorMsg(text);
        return StdStr(text);
    }

    CVLBackendServer backend;
    int m_Listener = -1;
    int m_Server = -1;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

}  // namespace

TEST_F(HostileServerTest, TricklingAndRepeatingServersEndAtTheTotalBound)
{
    struct Case
    {
        const char* name;
        std::function<void(HostileServerTest&)> behaviour;
    };
    const Case cases[] = {
        {"answer trickled a byte at a time",
         [](HostileServerTest& t) {
             CVLRequestResponse answer(461);
             const Bytes frame = FrameOf(answer);
             for (size_t i = 0; i < frame.size() && !t.m_Stop; ++i) {
                 if (!t.Write(&frame[i], 1))
                     return;
                 t.Pause(50);
             }
         }},
        {"interim status responses without end", [](HostileServerTest& t) { t.SendInterimsEvery(50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connection per case.
        TearDown();
        m_Stop = false;
        backend.ClearError();
        SetUp();
        // Each byte or frame comes well within the inactivity deadline; only the bound ends it.
        backend.GetSocket()->SetReceiveTimeoutOverrideMs(400);
        backend.SetTotalTimeLimitMs(900);
        Serve([this, &c] { c.behaviour(*this); });
        long long elapsed = 0;
        bool ok = true;
        const std::string text = Exchange(elapsed, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, "The request to the server returned a failure. Receive(): Timeout.");
        EXPECT_GE(elapsed, 800);
        EXPECT_LT(elapsed, 2000);
    }
}

TEST_F(HostileServerTest, EndlessInterimResponsesAreCappedPerRequest)
{
    // Sent as fast as they go: the cap, not a deadline, ends the wait.
    Serve([this] { SendInterimsEvery(0); });
    struct Counter : IVLSocketProgress
    {
        void InterimResponse(CVLRequest&) override { ++seen; }
        unsigned seen = 0;
    } counter;
    backend.GetSocket()->SetReceiveTimeoutOverrideMs(5000);
    CVLRequestGetCGIURL request;
    CVLRequestResponse* response = nullptr;
    const auto start = Clock::now();
    EXPECT_FALSE(backend.SendRequest(&request, response, &counter));
    EXPECT_LT(MsSince(start), 4000);
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(counter.seen, CVLSocketInd::kMaxInterimResponses);
    CVLString text;
    backend.GetErrorMsg(text);
    EXPECT_EQ(StdStr(text), "The request to the server returned a failure. Receive(): Timeout.");
}

namespace {

// The frame of a web-address answer whose body is exactly `body` bytes (its base address fills
// what the other fields leave).
Bytes AnswerFrameOfBodySize(uint32_t body)
{
    CVLRequestGetCGIURLResp answer;
    answer.SetProjectId(5);
    const size_t empty = FrameOf(answer).size() - CVLSocketInd::kHeadSize - CVLSocketInd::kTailSize;
    answer.SetCGIURL(CVLString(std::string(body - empty, 'a').c_str()));
    return FrameOf(answer);
}

}  // namespace

TEST_F(HostileServerTest, AnswerSizeLimitAndFramesBeyondIt)
{
    const uint32_t limit = CVLBackendServer::kMaxResponseFrameBytes;
    // Allowed by the transport in general, far beyond any answer of this connection.
    ASSERT_LT(limit, 200u * 1024u * 1024u);
    struct Case
    {
        const char* name;
        Bytes frame;
        const char* error;  // null: the answer is taken
    };
    // clang-format off
    const Case cases[] = {
        {"200 MiB announced, the body never comes", vltest::FrameHead(200u * 1024u * 1024u),
         "The request to the server returned a failure. Tail/Checksum Error."},
        {"an answer of exactly the limit",          AnswerFrameOfBodySize(limit),     nullptr},
        {"an answer one byte over the limit",       AnswerFrameOfBodySize(limit + 1),
         "The request to the server returned a failure. Tail/Checksum Error."},
    };
    // clang-format on
    ASSERT_EQ(cases[1].frame.size(), limit + CVLSocketInd::kHeadSize + CVLSocketInd::kTailSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connection per case.
        TearDown();
        m_Stop = false;
        backend.ClearError();
        SetUp();
        // Its own copy: the server end may still be writing when the case is over.
        Serve([this, frame = c.frame] { Write(frame.data(), frame.size()); });
        backend.GetSocket()->SetReceiveTimeoutOverrideMs(3000);
        CVLRequestGetCGIURL request;
        CVLRequestResponse* raw = nullptr;
        const auto start = Clock::now();
        const bool ok = backend.SendRequest(&request, raw, nullptr);
        const long long elapsed = MsSince(start);
        std::unique_ptr<CVLRequestResponse> response(raw);
        CVLString text;
        backend.GetErrorMsg(text);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(StdStr(text), c.error);
            // At once: it did not wait for the body the head announced.
            EXPECT_LT(elapsed, 1500);
        } else {
            ASSERT_TRUE(ok) << StdStr(text);
            const auto* answer = dynamic_cast<const CVLRequestGetCGIURLResp*>(response.get());
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->GetProjectId(), 5u);
        }
    }
}

TEST_F(HostileServerTest, WaitHookCanGiveTheConversationUp)
{
    struct GiveUp : IVLSocketWaitHook
    {
        bool ContinueWaiting() override { return Clock::now() < until; }
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(200);
        int calls = 0;
    } hook;
    backend.GetSocket()->SetReceiveTimeoutOverrideMs(5000);
    backend.SetWaitHook(&hook);
    long long elapsed = 0;
    bool ok = true;
    Exchange(elapsed, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(backend.GetSocket()->WasWaitGivenUp());
    // At the hook's word, not at the receive deadline (5 s); the hook is asked every few ms,
    // later on a busy machine.
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 2500);
    // Given up means given up: the next wait ends at once.
    const auto start = Clock::now();
    Exchange(elapsed, ok);
    EXPECT_FALSE(ok);
    EXPECT_LT(MsSince(start), 1000);
}
