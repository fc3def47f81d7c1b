#include "CVLNameLookup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

struct CVLNameLookup::Shared
{
    struct Answer
    {
        bool done = false;
        int code = 0;
        int systemError = 0;
        std::vector<Address> addresses;
    };

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        if (wakeRead >= 0)
            ::close(wakeRead);
        if (wakeWrite >= 0)
            ::close(wakeWrite);
    }

    std::mutex mutex;
    Answer answers[3];
    // When the whole-name question's thread began asking (it may start late on a busy machine).
    bool wholeNameBegun = false;
    CVLNameLookup::Clock::time_point wholeNameBegunAt;
    // Written to once per answer; both ends live as long as any thread still asks, so a
    // late answer never writes into a descriptor number that has been reused.
    int wakeRead = -1;
    int wakeWrite = -1;
};

namespace {

bool SameAddress(const CVLNameLookup::Address& a, const CVLNameLookup::Address& b)
{
    return a.length == b.length && std::memcmp(&a.storage, &b.storage, a.length) == 0;
}

void Wake(CVLNameLookup::Shared& shared)
{
    if (shared.wakeWrite >= 0) {
        const char byte = 1;
        // A full pipe already says that there is news.
        (void)!::write(shared.wakeWrite, &byte, 1);
    }
}

void AskResolver(const std::shared_ptr<CVLNameLookup::Shared>& shared, const std::string& host,
                 const std::string& service, int family, int numericFlag, int question)
{
    CVLNameLookup::Shared::Answer answer;
    answer.done = true;
    if (question == 0 && numericFlag == 0) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->wholeNameBegun = true;
            shared->wholeNameBegunAt = CVLNameLookup::Clock::now();
        }
        Wake(*shared);
    }
    try {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = numericFlag;
        addrinfo* found = nullptr;
        answer.code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        answer.systemError = errno;
        for (const addrinfo* ai = answer.code == 0 ? found : nullptr; ai; ai = ai->ai_next) {
            if ((ai->ai_family != AF_INET && ai->ai_family != AF_INET6) || ai->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            CVLNameLookup::Address a{};
            std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
            a.length = static_cast<socklen_t>(ai->ai_addrlen);
            a.family = ai->ai_family;
            answer.addresses.push_back(a);
        }
        if (found)
            ::freeaddrinfo(found);
    } catch (const std::bad_alloc&) {
        // On a thread of its own nobody could catch it: the question fails instead.
        answer.code = EAI_MEMORY;
        answer.addresses.clear();
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        std::swap(shared->answers[question], answer);
    }
    Wake(*shared);
}

bool MakeWakePipe(CVLNameLookup::Shared& shared)
{
    int ends[2];
#ifdef __linux__
    // In one step, so that a program started meanwhile by another thread does not inherit it.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
#else
    if (::pipe(ends) != 0)
        return false;
    for (int fd : ends) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    }
#endif
    shared.wakeRead = ends[0];
    shared.wakeWrite = ends[1];
    return true;
}

}  // namespace

CVLNameLookup::CVLNameLookup()
    : m_pShared(std::make_shared<Shared>())
{
}

CVLNameLookup::~CVLNameLookup() = default;

void CVLNameLookup::Start(const char* host, unsigned port)
{
    m_Host = host ? host : "";
    char service[16];
    snprintf(service, sizeof service, "%u", port);
    m_Service = service;

    // A numeric address needs no resolver: answered here, at once.
    AskResolver(m_pShared, m_Host, m_Service, AF_UNSPEC, AI_NUMERICHOST, kWholeName);
    m_Asked[kWholeName] = true;
    if (m_pShared->answers[kWholeName].code == 0)
        return;
    m_pShared->answers[kWholeName] = Shared::Answer();

    if (!MakeWakePipe(*m_pShared) || !Ask(kWholeName, AF_UNSPEC)) {
        // Nothing to be told with, or no thread: ask as a blocking caller does.
        AskResolver(m_pShared, m_Host, m_Service, AF_UNSPEC, 0, kWholeName);
    }
}

bool CVLNameLookup::Ask(Question question, int family)
{
    try {
        std::thread(AskResolver, m_pShared, m_Host, m_Service, family, 0, static_cast<int>(question)).detach();
    } catch (const std::system_error&) {
        return false;
    }
    m_Asked[question] = true;
    return true;
}

void CVLNameLookup::Hand(const Address& address, std::vector<Address>& ready)
{
    for (const Address& known : m_Known) {
        if (SameAddress(known, address))
            return;
    }
    m_Known.push_back(address);
    if (address.family == AF_INET && !m_IPv6Answered) {
        if (m_Held.empty())
            m_HeldSince = Clock::now();
        m_Held.push_back(address);
        return;
    }
    ready.push_back(address);
}

void CVLNameLookup::Take(Question question, std::vector<Address>& ready)
{
    Shared::Answer answer;
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        if (!m_pShared->answers[question].done)
            return;
        std::swap(answer, m_pShared->answers[question]);
    }
    m_Taken[question] = true;
    m_Codes[question] = answer.code;
    if (answer.code == EAI_SYSTEM)
        m_SystemError = answer.systemError;
    // The whole-name answer holds whatever IPv6 has to say, as an IPv6 answer does.
    if (question != kIPv4)
        m_IPv6Answered = true;
    for (const Address& a : answer.addresses)
        Hand(a, ready);
}

void CVLNameLookup::Collect(std::vector<Address>& ready)
{
    if (m_Abandoned)
        return;
    if (m_pShared->wakeRead >= 0) {
        char sink[16];
        while (::read(m_pShared->wakeRead, sink, sizeof sink) > 0) {
        }
    }
    for (int q = kWholeName; q < kQuestions; ++q) {
        if (m_Asked[q] && !m_Taken[q])
            Take(static_cast<Question>(q), ready);
    }
    const auto now = Clock::now();
    if (!m_Held.empty() && (m_IPv6Answered || now >= m_HeldSince + std::chrono::milliseconds(kResolutionDelayMs))) {
        ready.insert(ready.end(), m_Held.begin(), m_Held.end());
        m_Held.clear();
    }
    if (!m_SeparateAsked && !m_Taken[kWholeName] && now >= SeparateQuestionsDue()) {
        m_SeparateAsked = true;
        // Either may fail to start; the whole-name question still answers for it.
        Ask(kIPv6, AF_INET6);
        Ask(kIPv4, AF_INET);
    }
}

CVLNameLookup::Clock::time_point CVLNameLookup::SeparateQuestionsDue() const
{
    // Counted from when the whole-name question was really asked: a thread that starts late
    // must not make a name from the hosts file look slow.
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    if (!m_pShared->wholeNameBegun)
        return Clock::time_point::max();
    return m_pShared->wholeNameBegunAt + std::chrono::milliseconds(kSeparateQuestionsAfterMs);
}

bool CVLNameLookup::IsFinished() const
{
    if (m_Abandoned)
        return true;
    for (int q = kWholeName; q < kQuestions; ++q) {
        if (m_Asked[q] && !m_Taken[q])
            return false;
    }
    return m_Held.empty();
}

void CVLNameLookup::Abandon()
{
    m_Abandoned = true;
    m_Held.clear();
}

int CVLNameLookup::GetWakeDescriptor() const
{
    return IsFinished() ? -1 : m_pShared->wakeRead;
}

CVLNameLookup::Clock::time_point CVLNameLookup::GetNextDue() const
{
    auto due = Clock::time_point::max();
    if (m_Abandoned)
        return due;
    if (!m_Held.empty())
        due = m_HeldSince + std::chrono::milliseconds(kResolutionDelayMs);
    if (!m_SeparateAsked && m_Asked[kWholeName] && !m_Taken[kWholeName]) {
        const auto separate = SeparateQuestionsDue();
        due = separate < due ? separate : due;
    }
    return due;
}

int CVLNameLookup::GetErrorCode() const
{
    for (int q : {kWholeName, kIPv4, kIPv6}) {
        if (m_Taken[q] && m_Codes[q] != 0)
            return m_Codes[q];
    }
    return 0;
}
