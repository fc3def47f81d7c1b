// Whole conversations with the stand-in server over loopback: the connect exchange with key
// agreement, encrypted web-address exchanges, the disconnect, and the server's misbehaviours.

#include <gtest/gtest.h>

#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CApplicationSpecifics.h"
#include "VLErrorMsgHelper.h"
#include "test_ServerStubProcess.h"
#include "test_ServerStubSession.h"

namespace {

// The project argument pair that most stub runs get: it maps the project name "abc" to the web
// address and project id that the tests expect back (the address before the comma and 42 after
// it).
const char* kProjectArg = "--project";
const char* kProjectValue = "abc=https://alm.example.com/cgi-bin/ttcgi.exe,42";

// Builds the backend's default text for an error code, with application-specific codes replaced,
// so expected messages follow the catalogue instead of repeating its wording here.
std::string CatalogueText(unsigned char code)
{
    CVLString text;
    VLErrorMsgHelper::GetDefaultErrorMessage(code, text);
    ReplaceAppSpecificCodesInCVLString(text);
    return StdStr(text);
}

// Counts only interim answers that carry the status-response flag; the interim test expects four
// of them over one connect exchange and one look-up.
class CountingProgress : public IVLSocketProgress
{
public:
    void InterimResponse(CVLRequest& interim) override
    {
        if (interim.IsStatusResponse())
            ++count;
    }
    int count = 0;
};

// One session mode: its name becomes the test-name suffix and the printed parameter, and its extra
// arguments go after the project pair.
struct StubCase
{
    const char* name;
    std::vector<std::string> extraArgs;
};

// GoogleTest picks up this overload to print a parameter, so failure output shows the mode name
// instead of raw bytes.
void PrintTo(const StubCase& c, std::ostream* os)
{
    *os << c.name;
}

class StubSessionTest : public ::testing::TestWithParam<StubCase>
{
};

// clang-format off
const StubCase kSessionModes[] = {
    {"plain", {}},
    {"wrapped", {"--wrap"}},
    {"delayed", {"--delay-ms", "20"}},
};
// clang-format on

}  // namespace

// Runs the whole conversation in each mode: start the stub, connect, make the connect exchange
// that switches on encryption, look up twice, disconnect, and expect the stub to exit with status
// 0.
TEST_P(StubSessionTest, ConnectEncryptLookUpDisconnect)
{
    StubProcess stub;
    std::vector<std::string> args{kProjectArg, kProjectValue};
    // The mode's options go after the project pair, so the "plain" mode runs with the project pair
    // alone.
    args.insert(args.end(), GetParam().extraArgs.begin(), GetParam().extraArgs.end());
    std::string error;
    ASSERT_TRUE(stub.Start(args, &error)) << error;

    CVLBackendServer backend;
    ASSERT_TRUE(backend.Initialize(true));
    ASSERT_TRUE(backend.Connect("127.0.0.1", stub.Port(), CVLString()));
    ASSERT_TRUE(SendConnect(backend)) << Failed(backend).message;
    // The connect answer sets the connect-seen flag on the socket, while the connect exchange
    // alone leaves the backend not logged on.
    EXPECT_TRUE(backend.GetSocket()->GetFlags() & CVLSocketInd::kFlagConnectSeen);
    EXPECT_FALSE(backend.IsLoggedOn());

    // Two look-ups on the same encrypted connection (the second proves both sides kept in step).
    for (int i = 0; i < 2; ++i) {
        LookupResult r = LookUp(backend, "abc");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.url, "https://alm.example.com/cgi-bin/ttcgi.exe");
        EXPECT_EQ(r.projectId, 42u);
    }
    EXPECT_TRUE(backend.Disconnect());
    EXPECT_FALSE(backend.IsConnected());
    // Stop returns the stub's exit status, and 0 is expected once the client has disconnected
    // cleanly.
    EXPECT_EQ(stub.Stop(), 0);
}

// The naming lambda makes the instances
// Modes/StubSessionTest.ConnectEncryptLookUpDisconnect/plain, /wrapped and /delayed.
INSTANTIATE_TEST_SUITE_P(Modes, StubSessionTest, ::testing::ValuesIn(kSessionModes),
                         [](const ::testing::TestParamInfo<StubCase>& p) { return std::string(p.param.name); });

TEST(ServerStub, ServerErrorsAreWordedByTheBackend)
{
    StubProcess stub;
    std::string error;
    // Each --status value has the form name=code:text, which gives a project the server answers
    // with that error code and that text.
    ASSERT_TRUE(stub.Start({kProjectArg, kProjectValue, "--status", "locked=21:Project is locked.", "--status",
                            "multi=18:Only one at a time."},
                           &error))
        << error;

    struct Row
    {
        const char* project;
        unsigned code;
        std::string message;
    };
    // clang-format off
    const Row rows[] = {
        {"nothere", 1,  CatalogueText(1) + " No such project."},
        {"locked",  21, "Project is locked."},
        {"multi",   18, CatalogueText(18) + "\nOnly one at a time."},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.project);
        // Each row opens a fresh connection and makes its own connect exchange, so one refused
        // look-up cannot affect the next row.
        LookupResult r = ResolveOnce("127.0.0.1", stub.Port(), row.project);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, row.code);
        EXPECT_EQ(r.message, row.message);
    }
    EXPECT_EQ(stub.Stop(), 0);
}

TEST(ServerStub, InterimResponsesReachTheProgressCallback)
{
    StubProcess stub;
    std::string error;
    ASSERT_TRUE(stub.Start({kProjectArg, kProjectValue, "--interim", "2"}, &error)) << error;
    CountingProgress progress;
    // A receive time of 0 keeps the socket's default deadline, and the progress object is passed
    // to both the connect exchange and the look-up.
    LookupResult r = ResolveOnce("127.0.0.1", stub.Port(), "abc", 0, &progress);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.projectId, 42u);
    EXPECT_EQ(progress.count, 4);  // two before the connect answer, two before the look-up answer
}

// Both kinds of damage end in transport error 259 with the same tail/checksum text; the 2000 ms
// receive deadline bounds the wait if the stub closes partway through a frame.
TEST(ServerStub, DamagedAnswersFailWithTheTransportText)
{
    struct Row
    {
        const char* option;
        const char* message;
    };
    // clang-format off
    const Row rows[] = {
        {"--close-mid-frame", "The request to the server returned a failure. Tail/Checksum Error."},
        {"--corrupt-tail",    "The request to the server returned a failure. Tail/Checksum Error."},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // A new stub per row, because each option damages every answer that stub sends.
        StubProcess stub;
        std::string error;
        ASSERT_TRUE(stub.Start({kProjectArg, kProjectValue, row.option}, &error)) << error;
        LookupResult r = ResolveOnce("127.0.0.1", stub.Port(), "abc", 2000);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, 259u);
        EXPECT_EQ(r.message, row.message);
    }
}

TEST(ServerStub, SlowServerHitsTheReceiveDeadline)
{
    StubProcess stub;
    std::string error;
    // The stub waits 3000 ms before it answers while the client allows 200 ms, so an elapsed time
    // under 2500 ms shows that the client stopped at its own deadline.
    ASSERT_TRUE(stub.Start({kProjectArg, kProjectValue, "--delay-ms", "3000"}, &error)) << error;
    auto start = std::chrono::steady_clock::now();
    LookupResult r = ResolveOnce("127.0.0.1", stub.Port(), "abc", 200);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 259u);
    EXPECT_EQ(r.message, "The request to the server returned a failure. Receive(): Timeout.");
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
}

TEST(ServerStub, AnswersOverIPv6Loopback)
{
    // Checks for IPv6 loopback first: an IPv6 socket bound to ::1 on port 0 either succeeds or the
    // test is skipped, and the probe is closed either way.
    int probe = socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0)
        GTEST_SKIP() << "no IPv6 on this machine";
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bool bound = bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(probe);
    if (!bound)
        GTEST_SKIP() << "no IPv6 loopback on this machine";

    StubProcess stub;
    std::string error;
    // --bind ::1 makes the stub listen on the IPv6 loopback, and the client then connects to the
    // literal address ::1.
    ASSERT_TRUE(stub.Start({"--bind", "::1", kProjectArg, kProjectValue}, &error)) << error;
    LookupResult r = ResolveOnce("::1", stub.Port(), "abc");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.projectId, 42u);
}

TEST(ServerStub, CommandLineAndLifetime)
{
    // A bad option is refused with status 2.
    StubProcess bad;
    // A status code that is not a number makes Start fail; Wait then collects the exit status 2
    // within 5000 ms.
    EXPECT_FALSE(bad.Start({"--status", "x=notanumber:t"}));
    EXPECT_EQ(bad.Wait(5000), 2);

    // --max-seconds ends the server by itself, with status 0.
    StubProcess timed;
    std::string error;
    // With --max-seconds 1 and no projects, the stub exits by itself after about a second, well
    // inside the 5000 ms wait.
    ASSERT_TRUE(timed.Start({"--max-seconds", "1"}, &error)) << error;
    EXPECT_EQ(timed.Wait(5000), 0);
}
