// Connecting to a name with several addresses: the addresses race, so a dead first address
// costs the attempt delay and not the connect timeout, a refused one costs nothing, the two
// families take turns past dead addresses of either, and when all fail the first address's
// failure is reported. The name comes from a hosts file of the test's own: the cases run in a
// child of this program whose resolver reads that file (libnss-wrapper), so the machine's
// resolver files stay untouched; the child that needs more IPv6 addresses than the loopback has
// runs in a network namespace of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>
#include <vector>

#include "CVLNameLookup.h"
#include "CVLSocket.h"
#include "LoopbackTestSupport.h"
#include "PrivateNetwork.h"
#include "../DeadLoopbackAddress.h"
#include "TestStrings.h"

namespace {

const char* const kChildMark = "VL_CONNECT_RACE_CHILD";

bool WrapperInstalled()
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib", "/usr/lib64"}) {
        if (access((std::string(dir) + "/libnss_wrapper.so").c_str(), R_OK) == 0)
            return true;
    }
    return false;
}

constexpr int kNoNetworkOfItsOwn = 77;

// Runs this test again in a child whose names come from the hosts file, in a network namespace
// of its own when ownNetwork is set; the child's exit status.
int RunInChild(const std::string& hostsFile, bool ownNetwork)
{
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (ownNetwork && (unshare(CLONE_NEWNET) != 0 || !PrivateNetwork::detail::LoopbackUp()))
            _exit(kNoNetworkOfItsOwn);
        setenv("LD_PRELOAD", "libnss_wrapper.so", 1);
        setenv("NSS_WRAPPER_HOSTS", hostsFile.c_str(), 1);
        setenv(kChildMark, "1", 1);
        // The sanitizer runtime would insist on being loaded first.
        setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
        execl("/proc/self/exe", "connect-race-child", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// In the parent: runs the current test in a child with a hosts file of its own (see above),
// and fails, passes or skips with it.
void RunThisTestInChild(bool ownNetwork = false)
{
    if (!WrapperInstalled())
        GTEST_SKIP() << "libnss-wrapper is not installed";
    if (ownNetwork && geteuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace of its own (CI runs as root)";
    char path[] = "/tmp/vl-connect-race-hostsXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const int status = RunInChild(path, ownNetwork);
    unlink(path);
    if (status == kNoNetworkOfItsOwn)
        GTEST_SKIP() << "no network namespace of its own here (unshare refused)";
    EXPECT_EQ(status, 0) << "the cases failed in the child (its output is above)";
}

long long ConnectMs(CVLSocket& socket, const char* name, unsigned port, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = socket.ConnectToServer(name, port);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(SocketConnectRace, DeadOrRefusedFirstAddressAndAllFailing)
{
    if (!std::getenv(kChildMark)) {
        RunThisTestInChild();
        return;
    }

    // Child: each name has an IPv6 first address and the IPv4 address of the listener.
    unsigned port = 0;
    int live = ListenOnLoopback(port);
    ASSERT_GE(live, 0);
    DeadLoopbackAddress dead;
    if (!dead.Open(port))
        GTEST_SKIP() << "no IPv6 loopback (or its port is taken) here";
    unsigned refusedPort = 0;
    int spare = ListenOnLoopback(refusedPort);
    ASSERT_GE(spare, 0);
    close(spare);  // nothing listens on either address of this port now
    std::ofstream(std::getenv("NSS_WRAPPER_HOSTS")) << "::1 race.test\n127.0.0.1 race.test\n";

    {
        SCOPED_TRACE("dead first address: the second starts after the attempt delay");
        CVLSocket socket;
        bool ok = false;
        const long long ms = ConnectMs(socket, "race.test", port, ok);
        ASSERT_TRUE(ok) << socket.GetErrorText().GetBufferPtr();
        CVLString peer;
        EXPECT_TRUE(socket.GetPeerSocketIPStr(peer));
        EXPECT_STREQ(peer.GetBufferPtr(), "127.0.0.1");
        EXPECT_GE(ms, static_cast<long long>(CVLSocket::kConnectAttemptDelayMs) - 10);
        EXPECT_LT(ms, 2000);
        EXPECT_FALSE(socket.HasError());
    }
    {
        SCOPED_TRACE("refused first address: the second starts at once");
        unsigned onlyV4 = 0;
        int v4 = ListenOnLoopback(onlyV4);
        ASSERT_GE(v4, 0);
        CVLSocket socket;
        bool ok = false;
        const long long ms = ConnectMs(socket, "race.test", onlyV4, ok);
        EXPECT_TRUE(ok) << socket.GetErrorText().GetBufferPtr();
        EXPECT_LT(ms, static_cast<long long>(CVLSocket::kConnectAttemptDelayMs));
        EXPECT_FALSE(socket.HasError());
        close(v4);
    }
    {
        SCOPED_TRACE("every address refuses: the first address's failure, at once");
        CVLSocket socket;
        bool ok = true;
        const long long ms = ConnectMs(socket, "race.test", refusedPort, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(StdStr(socket.GetErrorText()), std::string("Connect(): ") + strerror(ECONNREFUSED));
        EXPECT_LT(ms, static_cast<long long>(CVLSocket::kConnectAttemptDelayMs));
        EXPECT_FALSE(socket.IsConnected());
    }
    close(live);
    {
        SCOPED_TRACE("dead first, second refused: the dead one's timeout is reported");
        CVLSocket socket;
        socket.SetConnectTimeoutMs(600);
        bool ok = true;
        const long long ms = ConnectMs(socket, "race.test", port, ok);
        EXPECT_FALSE(ok);
        EXPECT_STREQ(socket.GetErrorText().GetBufferPtr(), "Connect(): Timeout.");
        EXPECT_GE(ms, 550);
        EXPECT_LT(ms, 2000);
    }
}

TEST(SocketConnectRace, FamiliesTakeTurnsPastTwoDeadAddressesOfEach)
{
    if (!std::getenv(kChildMark)) {
        RunThisTestInChild(true);
        return;
    }

    // Child, in a network of its own whose loopback gets two more IPv6 addresses. Live: [::1]
    // and 127.0.0.1, one listener each; every other address is dead.
    const char* const deadV6a = "fd00:7e57::2";
    const char* const deadV6b = "fd00:7e57::3";
    const char* const deadV4a = "127.0.0.2";
    const char* const deadV4b = "127.0.0.3";
    ASSERT_TRUE(PrivateNetwork::AddLoopbackAddress(deadV6a));
    ASSERT_TRUE(PrivateNetwork::AddLoopbackAddress(deadV6b));
    DualListener live;
    ASSERT_TRUE(live.Open());
    DeadLoopbackAddress dead;
    for (const char* address : {deadV6a, deadV6b, deadV4a, deadV4b})
        ASSERT_TRUE(dead.OpenAt(address, live.port)) << address;

    struct Case
    {
        const char* name;
        std::vector<const char*> addresses;  // in the resolver's order
        const char* peer;                    // the address that wins
        long long minMs;                     // after this many attempt delays at least
    };
    const long long delay = CVLSocket::kConnectAttemptDelayMs;
    // clang-format off
    const Case cases[] = {
        // IPv6, IPv4, IPv6, IPv4, then the first family's live address.
        {"IPv6 first, two dead of each",     {deadV6a, deadV6b, "::1", deadV4a, deadV4b, "127.0.0.1"}, "::1",       4 * delay},
        {"IPv4 first, two dead of each",     {deadV4a, deadV4b, "127.0.0.1", deadV6a, deadV6b, "::1"}, "127.0.0.1", 4 * delay},
        // The other family's live address is second in turn, before the first family's.
        {"IPv6 first, two dead, IPv4 live",  {deadV6a, deadV6b, "::1", "127.0.0.1"},                   "127.0.0.1", delay},
        {"IPv4 first, two dead, IPv6 live",  {deadV4a, deadV4b, "127.0.0.1", "::1"},                   "::1",       delay},
    };
    // clang-format on
    // One name per case: the resolver wrapper reads its file once.
    {
        std::ofstream hosts(std::getenv("NSS_WRAPPER_HOSTS"), std::ios::trunc);
        for (size_t i = 0; i < std::size(cases); ++i) {
            for (const char* address : cases[i].addresses)
                hosts << address << " turns" << i << ".test\n";
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        CVLSocket socket;
        bool ok = false;
        const long long ms = ConnectMs(socket, ("turns" + std::to_string(i) + ".test").c_str(), live.port, ok);
        ASSERT_TRUE(ok) << socket.GetErrorText().GetBufferPtr();
        CVLString peer;
        EXPECT_TRUE(socket.GetPeerSocketIPStr(peer));
        EXPECT_EQ(StdStr(peer), c.peer);
        // Only the attempt delays pace the race: a dead address neither fails nor connects.
        EXPECT_GE(ms, c.minMs - 10);
        EXPECT_LT(ms, c.minMs + 3000);
    }
}

TEST(SocketConnectRace, NameWithIPv4AddressesOnlyConnectsAsSoonAsItsAddress)
{
    if (!std::getenv(kChildMark)) {
        RunThisTestInChild();
        return;
    }
    // Child. The resolver's answer for the whole name says that it has no IPv6 address: nothing
    // is left to wait for, so its IPv4 address goes at once, not after the resolution delay.
    unsigned port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    std::ofstream(std::getenv("NSS_WRAPPER_HOSTS")) << "127.0.0.1 v4only.test\n";
    std::string seen;
    EXPECT_TRUE(NameConnectsAsSoonAsItsAddress("v4only.test", "127.0.0.1", listener, port,
                                               CVLNameLookup::kResolutionDelayMs / 2, CVLNameLookup::kResolutionDelayMs,
                                               seen))
        << seen;
    close(listener);
}
