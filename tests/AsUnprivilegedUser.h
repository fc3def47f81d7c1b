#pragma once

// Permission checks that mean something when the suite runs as root: root passes every
// permission bit, so the check runs in a forked child that has given root up.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The unprivileged user (and group) the child becomes when the suite runs as root.
constexpr uid_t kUnprivilegedID = 65534;

// Hands tree (a folder and everything in it, links themselves not followed) to the unprivileged
// user when running as root, so that the child owns what the test prepared; otherwise nothing.
inline void GiveToUnprivilegedUser(const std::string& tree)
{
    if (::geteuid() != 0)
        return;
    std::error_code ec;
    EXPECT_EQ(::lchown(tree.c_str(), kUnprivilegedID, kUnprivilegedID), 0) << tree;
    for (auto it = std::filesystem::recursive_directory_iterator(tree, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        EXPECT_EQ(::lchown(it->path().c_str(), kUnprivilegedID, kUnprivilegedID), 0) << it->path();
    EXPECT_FALSE(ec) << ec.message();
}

// Runs body in a forked child, as the unprivileged user when this process is root (after handing
// tree to that user; an empty tree hands over nothing) and as the current user otherwise. body uses the ordinary EXPECT macros; the
// child prints its failures and reports through its exit status, which the parent checks. Keep
// body to plain file and settings work: the child shares nothing else with the parent.
inline void RunWherePermissionsApply(const std::string& tree, const std::function<void()>& body)
{
    const bool root = ::geteuid() == 0;
    if (root && !tree.empty())
        GiveToUnprivilegedUser(tree);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedID) != 0 || ::setuid(kUnprivilegedID) != 0)) {
            std::fprintf(stderr, "could not become user %u\n", static_cast<unsigned>(kUnprivilegedID));
            ::_exit(2);
        }
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check failed in the child (user "
                                      << (root ? kUnprivilegedID : ::geteuid()) << "); its output above says where";
}
