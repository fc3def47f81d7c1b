#pragma once

// Tests of name look-ups need a resolver they control, without touching the machine's. The
// current test runs again in a child that has a network namespace of its own (its own loopback,
// so its name server on 127.0.0.1:53 meets nobody else's) and a mount namespace of its own, in
// which /etc/resolv.conf names that server and /etc/hosts and /etc/nsswitch.conf are the test's
// (bind mounts of files in a temporary folder, seen by this child and what it starts only).
// Needs root (CI runs as root); elsewhere the test is skipped with a message.
//
//   TEST(X, Y) {
//       if (!PrivateNetwork::InChild()) { PrivateNetwork::RunThisTestInChild(); return; }
//       ... the cases, in the child ...
//   }

#include "../ChildWithinBound.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace PrivateNetwork {

constexpr const char* kChildMark = "VL_PRIVATE_NETWORK_DIR";
// The resolver's own limit for a question nobody answers, as the child's resolv.conf sets it.
constexpr int kResolverTimeoutSeconds = 2;
constexpr int kChildLimitSeconds = 120;
constexpr int kUnavailable = 77;

inline bool InChild()
{
    return std::getenv(kChildMark) != nullptr;
}

// In the child: path shows text from now on (for this process and what it starts).
inline bool ReplaceFile(const char* path, const std::string& text)
{
    const char* dir = std::getenv(kChildMark);
    if (!dir)
        return false;
    const std::string copy = std::string(dir) + "/" + std::filesystem::path(path).filename().string();
    ::umount2(path, MNT_DETACH);  // an earlier replacement, if any
    std::ofstream(copy, std::ios::trunc) << text;
    return ::mount(copy.c_str(), path, nullptr, MS_BIND, nullptr) == 0;
}

inline std::string ResolverConfiguration(int timeoutSeconds = kResolverTimeoutSeconds)
{
    return "nameserver 127.0.0.1\noptions timeout:" + std::to_string(timeoutSeconds) + " attempts:1\n";
}

// In a child with a network of its own: gives the loopback one more IPv6 address (numeric), so
// that a test can have several, each with listeners of its own.
inline bool AddLoopbackAddress(const char* address)
{
    // The kernel's in6_ifreq; its header does not mix with the C library's.
    struct
    {
        in6_addr addr;
        uint32_t prefixLength;
        int index;
    } request{};
    if (::inet_pton(AF_INET6, address, &request.addr) != 1)
        return false;
    request.prefixLength = 128;
    request.index = static_cast<int>(::if_nametoindex("lo"));
    const int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    if (fd < 0 || request.index == 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const bool added = ::ioctl(fd, SIOCSIFADDR, &request) == 0;
    ::close(fd);
    if (!added)
        return false;
    // The kernel makes it usable a moment later, from a queue of its own (later on a busy
    // machine): until a socket can be bound to it.
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = request.addr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
        const bool usable = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (probe >= 0)
            ::close(probe);
        if (usable)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

namespace detail {

inline bool LoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

// Runs in the forked child before it becomes the test again.
[[noreturn]] inline void EnterAndExec(const std::string& dir, const std::string& filter)
{
    ::setpgid(0, 0);
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !LoopbackUp())
        ::_exit(kUnavailable);
    ::setenv(kChildMark, dir.c_str(), 1);
    const bool files = ReplaceFile("/etc/resolv.conf", ResolverConfiguration()) &&
                       ReplaceFile("/etc/hosts", "127.0.0.1 localhost\n::1 localhost\n") &&
                       ReplaceFile("/etc/nsswitch.conf", "passwd: files\ngroup: files\nshadow: files\n"
                                                         "hosts: files dns\nnetworks: files\nprotocols: files\n"
                                                         "services: files\n");
    if (!files)
        ::_exit(kUnavailable);
    ::execl("/proc/self/exe", "private-network-child", filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(kUnavailable);
}

}  // namespace detail

// In the parent: runs the current test in the child and fails, passes or skips with it.
inline void RunThisTestInChild()
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a network and mount namespace of its own (CI runs as root)";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    char dir[] = "/tmp/vl-private-network.XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        detail::EnterAndExec(dir, filter);
    int status = 0;
    if (!WaitForChildWithin(pid, kChildLimitSeconds, status))
        ADD_FAILURE() << "the child did not end within " << kChildLimitSeconds << " s";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kUnavailable)
        GTEST_SKIP() << "no network or mount namespace of its own here (unshare refused)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cases failed in the child (output above)";
}

}  // namespace PrivateNetwork
