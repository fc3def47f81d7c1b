#pragma once

// A loopback address where connection requests are never answered: a listener whose backlog
// is full drops every further request without a word, as a path that drops packets does.
// Used to give a test name dead addresses without any traffic leaving the machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

class DeadLoopbackAddress
{
public:
    DeadLoopbackAddress() = default;
    DeadLoopbackAddress(const DeadLoopbackAddress&) = delete;
    DeadLoopbackAddress& operator=(const DeadLoopbackAddress&) = delete;

    // Takes [::1]:port; false when there is no IPv6 loopback or the port is taken there.
    bool Open(unsigned port) { return OpenAt("::1", port); }

    // Takes address:port, address a numeric loopback address of either family (127.0.0.0/8
    // holds as many IPv4 ones as a test needs); false when it cannot be had. One object holds
    // every address it was given until it goes.
    bool OpenAt(const char* address, unsigned port)
    {
        sockaddr_storage storage{};
        socklen_t length = 0;
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(static_cast<unsigned short>(port));
            length = sizeof *v4;
        } else if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(static_cast<unsigned short>(port));
            length = sizeof *v6;
        } else {
            return false;
        }
        const auto* a = reinterpret_cast<const sockaddr*>(&storage);
        const int listener = ::socket(storage.ss_family, SOCK_STREAM, 0);
        if (listener < 0)
            return false;
        m_Fds.push_back(listener);
        int one = 1;
        if (storage.ss_family == AF_INET6)
            ::setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        if (::bind(listener, a, length) != 0 || ::listen(listener, 0) != 0)
            return false;
        // Fill the backlog until a connection request stays unanswered.
        for (int i = 0; i < 16; ++i) {
            const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                return false;
            m_Fds.push_back(fd);
            ::connect(fd, a, length);
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0)
                return true;
        }
        return false;
    }

    ~DeadLoopbackAddress()
    {
        for (int fd : m_Fds)
            ::close(fd);
    }

private:
    std::vector<int> m_Fds;  // the listeners and the connections that fill their backlogs
};
