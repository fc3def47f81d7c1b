// Connecting to a name with several addresses: the addresses race, so a dead first address
// costs the attempt delay and not the connect timeout, a refused one costs nothing, and when
// all fail the first address's failure is reported. The name comes from a hosts file of the
// test's own: the cases run in a child of this program whose resolver reads that file
// (libnss-wrapper), so the machine's resolver files stay untouched.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CVLSocket.h"
#include "LoopbackTestSupport.h"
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

// Runs this test again in a child whose names come from the hosts file; true when it passed.
bool RunInChild(const std::string& hostsFile)
{
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    pid_t pid = fork();
    if (pid == 0) {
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
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
        if (!WrapperInstalled())
            GTEST_SKIP() << "libnss-wrapper is not installed";
        char path[] = "/tmp/vl-connect-race-hostsXXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        EXPECT_TRUE(RunInChild(path)) << "the cases failed in the child (its output is above)";
        unlink(path);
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
