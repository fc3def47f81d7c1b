#pragma once

// Shared by the transport tests: frames built independently of the socket (see WireFrames.h),
// and listeners on the loopback for the test to play the peer.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "CVLReqBuffer.h"
#include "CVLRequest.h"
#include "CVLSocket.h"
#include "CVLSocketInd.h"
#include "WireFrames.h"

using Bytes = std::vector<unsigned char>;

using vltest::FrameOf;

// A listening socket on 127.0.0.1 and a free port (the caller closes it); -1 on failure.
inline int ListenOnLoopback(unsigned& port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Listeners on 127.0.0.1 and [::1], same port; connections wait in the backlog.
struct DualListener
{
    bool Open()
    {
        v4 = ListenOnLoopback(port);
        v6 = ::socket(AF_INET6, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(v6, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(static_cast<unsigned short>(port));
        return v4 >= 0 && v6 >= 0 && ::bind(v6, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
               ::listen(v6, 16) == 0;
    }
    ~DualListener()
    {
        ::close(v4);
        ::close(v6);
    }
    unsigned port = 0;
    int v4 = -1;
    int v6 = -1;
};

// Connecting to `name` timed against connecting to `numeric`, its address, beside it: pairs of
// connections to listener's port (taken off its backlog after each) until the name came within
// maxExtraMs of the numeric address and under maxMs in all, or `pairs` pairs passed without
// that. A wait the name always pays shows in every pair; the load of a busy machine, which
// slows both of a pair alike and only some of the pairs, does not. `seen` lists the times.
inline bool NameConnectsAsSoonAsItsAddress(const char* name, const char* numeric, int listener, unsigned port,
                                           long long maxExtraMs, long long maxMs, std::string& seen, int pairs = 20)
{
    const auto connectMs = [&](const char* host) {
        CVLSocket socket;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = socket.ConnectToServer(host, port);
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (ok)
            ::close(::accept(listener, nullptr, nullptr));
        return ok ? ms : -1;
    };
    for (int i = 0; i < pairs; ++i) {
        const long long numericMs = connectMs(numeric);
        const long long nameMs = connectMs(name);
        seen += std::to_string(nameMs) + " ms against " + std::to_string(numericMs) + " ms; ";
        if (numericMs < 0 || nameMs < 0)
            return false;
        if (nameMs - numericMs < maxExtraMs && nameMs < maxMs)
            return true;
    }
    return false;
}
