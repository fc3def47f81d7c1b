#pragma once

// A file system of the test's own, without touching the machine's: body runs in a forked child
// that has a mount namespace of its own, in which a file system of the given type and options
// (a small tmpfs for a full disk, a ramfs for one that cannot reserve space) is mounted over
// folder, an existing folder that the parent sees empty before and after. Needs root (CI runs as
// root); elsewhere, or where the kernel refuses the namespace or the mount, the test is skipped
// with a message. body uses the ordinary EXPECT macros; the child reports through its exit
// status. Call it last in a test: a skip only returns from here.
//
//   PrivateFileSystem::Run(folder, "tmpfs", "size=65536", [&]() {
//       ... PrivateFileSystem::Fill(folder + "/filler") ...
//   });

#include "../ChildWithinBound.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PrivateFileSystem {

constexpr int kChildLimitSeconds = 60;
constexpr int kUnavailable = 77;

// Writes a new file at path until the disk is full; true when it stopped for that reason.
inline bool Fill(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, 'f');
    ssize_t written = 0;
    do
        written = ::write(fd, block.data(), block.size());
    while (written > 0);
    const int reason = errno;
    ::close(fd);
    return written < 0 && reason == ENOSPC;
}

inline void Run(const std::string& folder, const char* type, const std::string& options,
                const std::function<void()>& body)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace and a " << type << " of its own (CI runs as root)";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(type, folder.c_str(), type, MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            ::_exit(kUnavailable);
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (!WaitForChildWithin(pid, kChildLimitSeconds, status)) {
        ADD_FAILURE() << "the child did not end within " << kChildLimitSeconds << " s";
        return;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kUnavailable)
        GTEST_SKIP() << "no mount namespace or " << type << " of its own here (unshare or mount refused)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the checks failed in the child (output above)";
}

}  // namespace PrivateFileSystem
