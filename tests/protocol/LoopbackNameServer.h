#pragma once

// A name server on 127.0.0.1:53 that answers as the test says, for tests that run in a network
// namespace of their own (PrivateNetwork.h): every A and AAAA question is answered with the
// address set for its family after that family's delay, or never, or with "no such name".
// It counts the questions it gets. Runs on a thread of the test; stopped by the destructor.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackNameServer
{
public:
    // How one family is answered.
    struct Answer
    {
        int delayMs = 0;
        bool silent = false;  // never answered
        std::string address;  // empty: the name has no address of this family

        static Answer Now(const char* address) { return Answer{0, false, address}; }
        static Answer After(int ms, const char* address) { return Answer{ms, false, address}; }
        static Answer Never() { return Answer{0, true, std::string()}; }
        static Answer None() { return Answer{0, false, std::string()}; }
    };

    LoopbackNameServer() = default;
    LoopbackNameServer(const LoopbackNameServer&) = delete;
    LoopbackNameServer& operator=(const LoopbackNameServer&) = delete;
    ~LoopbackNameServer() { Stop(); }

    // False, with the reason, when port 53 cannot be had.
    bool Start(std::string& why)
    {
        m_Fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_Fd < 0 || ::bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            why = std::string("cannot listen on 127.0.0.1:53: ") + std::strerror(errno);
            return false;
        }
        m_Thread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = -1;
    }

    // Names that start with "nx." do not exist; every other name is answered so.
    void Set(const Answer& a, const Answer& aaaa)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_A = a;
        m_AAAA = aaaa;
        m_Pending.clear();
    }

    int Questions() const { return m_Questions; }
    void ResetCount() { m_Questions = 0; }

private:
    using Clock = std::chrono::steady_clock;

    struct Reply
    {
        Clock::time_point due;
        std::vector<unsigned char> bytes;
        sockaddr_in to;
    };

    void Serve()
    {
        while (!m_Stop) {
            int waitMs = 20;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                const auto now = Clock::now();
                for (auto it = m_Pending.begin(); it != m_Pending.end();) {
                    if (it->due <= now) {
                        ::sendto(m_Fd, it->bytes.data(), it->bytes.size(), 0, reinterpret_cast<sockaddr*>(&it->to),
                                 sizeof it->to);
                        it = m_Pending.erase(it);
                    } else {
                        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count();
                        waitMs = std::min<int>(waitMs, static_cast<int>(left) + 1);
                        ++it;
                    }
                }
            }
            pollfd p{m_Fd, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0)
                continue;
            unsigned char query[512];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(m_Fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n > 12)
                Handle(query, static_cast<size_t>(n), from);
        }
    }

    void Handle(const unsigned char* query, size_t n, const sockaddr_in& from)
    {
        // The question: labels up to a zero byte, then its type and class.
        size_t end = 12;
        std::string name;
        while (end < n && query[end] != 0) {
            const size_t label = query[end];
            if (label > 63 || end + 1 + label >= n)
                return;
            name += std::string(reinterpret_cast<const char*>(query + end + 1), label) + ".";
            end += 1 + label;
        }
        if (end + 5 > n)
            return;
        const unsigned type = (query[end + 1] << 8) | query[end + 2];
        end += 5;
        ++m_Questions;

        std::lock_guard<std::mutex> lock(m_Mutex);
        const Answer* answer = type == 1 ? &m_A : type == 28 ? &m_AAAA : nullptr;
        if (answer && answer->silent)
            return;
        const bool noSuchName = name.compare(0, 3, "nx.") == 0;
        unsigned char address[16];
        size_t addressLength = 0;
        if (answer && !noSuchName && !answer->address.empty())
            addressLength = ::inet_pton(type == 1 ? AF_INET : AF_INET6, answer->address.c_str(), address) == 1
                                ? (type == 1 ? 4 : 16)
                                : 0;
        std::vector<unsigned char> reply(query, query + end);
        reply[2] = 0x81;                      // a response, recursion desired
        reply[3] = noSuchName ? 0x83 : 0x80;  // recursion available; no such name
        reply[4] = 0, reply[5] = 1;           // the question
        reply[6] = 0, reply[7] = addressLength ? 1 : 0;
        for (size_t i = 8; i < 12; ++i)
            reply[i] = 0;
        if (addressLength) {
            const unsigned char record[] = {0xC0, 0x0C, 0, static_cast<unsigned char>(type),         0, 1, 0, 0,
                                            0,    60,   0, static_cast<unsigned char>(addressLength)};
            reply.insert(reply.end(), record, record + sizeof record);
            reply.insert(reply.end(), address, address + addressLength);
        }
        const int delayMs = answer ? answer->delayMs : 0;
        m_Pending.push_back(Reply{Clock::now() + std::chrono::milliseconds(delayMs), reply, from});
    }

    int m_Fd = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Questions{0};
    std::mutex m_Mutex;
    Answer m_A = Answer::Now("127.0.0.1");
    Answer m_AAAA = Answer::Now("::1");
    std::vector<Reply> m_Pending;
};
