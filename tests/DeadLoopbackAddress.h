#pragma once

// A loopback address where connection requests are never answered: a listener whose backlog
// is full drops every further request without a word, as a path that drops packets does.
// Used to give a test name a dead first address without any traffic leaving the machine.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

class DeadLoopbackAddress
{
public:
    DeadLoopbackAddress() = default;
    DeadLoopbackAddress(const DeadLoopbackAddress&) = delete;
    DeadLoopbackAddress& operator=(const DeadLoopbackAddress&) = delete;

    // Takes [::1]:port; false when there is no IPv6 loopback or the port is taken there.
    bool Open(unsigned port)
    {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(static_cast<unsigned short>(port));
        m_Listener = ::socket(AF_INET6, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_Listener, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_Listener, 0) != 0)
            return false;
        // Fill the backlog until a connection request stays unanswered.
        for (int i = 0; i < 16; ++i) {
            int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_Fillers.push_back(fd);
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0)
                return true;
        }
        return false;
    }

    ~DeadLoopbackAddress()
    {
        for (int fd : m_Fillers)
            ::close(fd);
        if (m_Listener >= 0)
            ::close(m_Listener);
    }

private:
    int m_Listener = -1;
    std::vector<int> m_Fillers;
};
