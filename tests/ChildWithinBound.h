#pragma once

// Waiting for a forked test child that runs in a process group of its own: the wait has a bound,
// and past it the whole group is killed and reaped, so a stuck child never holds the suite.

#include <chrono>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// True when the child ended within `seconds`; `status` is what waitpid gave for it (also for a
// child killed at the bound).
inline bool WaitForChildWithin(pid_t pid, int seconds, int& status)
{
    status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
