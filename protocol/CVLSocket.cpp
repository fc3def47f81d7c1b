/*
 * Wraps a POSIX TCP descriptor for both client and server use. Sends, receives and connects run
 * non-blocking and wait with poll in slices until a deadline, so KeepWaiting is asked throughout
 * and the system's own timeouts never apply. ConnectToServer races each address the resolver
 * yields while the look-up is still running. StartNextAttempt opens one attempt, and WaitForRace
 * polls the pending attempts and the resolver's wake descriptor. CheckAttempts sorts the pending
 * attempts into a winner, failures and timeouts, and EndRace adopts the winner or records why
 * there is none. Close and the destructor release the descriptor, and Detach hands it over without
 * closing it.
 */
#include "CVLSocket.h"

#include "CVLNameLookup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0  // macOS: SO_NOSIGPIPE on the socket does the same
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, clamped at 0 once it has passed, so callers can treat 0 as
// out of time.
long long MsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : left;
}

// Applied to each descriptor made by CreateForFamily or taken by Accept. Where the platform has
// SO_NOSIGPIPE, a write to a closed peer does not raise SIGPIPE. SO_REUSEADDR lets a listener
// rebind a port that is still in TIME_WAIT.
void SetCommonOptions(int fd)
{
    int one = 1;
#ifdef SO_NOSIGPIPE
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

}  // namespace

CVLSocket::CVLSocket() = default;

int CVLSocket::PollUntil(pollfd* fds, unsigned count, Clock::time_point deadline)
{
    // In slices, so that a signal or a clock jump never stretches the wait and the wait hook
    // is asked often enough.
    const long long sliceMs = m_pWaitHook ? kWaitHookIntervalMs : 1000;
    for (;;) {
        // KeepWaiting is asked before every slice, and a false answer gives up with -1 at once,
        // however far away the deadline is.
        if (!KeepWaiting())
            return -1;
        long long left = MsUntil(deadline);
        // Example: with 2500 ms left and a 1000 ms slice, poll runs for 1000, then 1000, then 500
        // ms. The remainder is taken from the clock each time.
        int slice = static_cast<int>(left > sliceMs ? sliceMs : left);
        int rc = ::poll(fds, count, slice);
        if (rc > 0)
            return rc;
        // A poll failure other than a signal marks every descriptor as ready with POLLERR. Callers
        // then treat them as ready and meet the real error on their next operation on the
        // descriptor.
        if (rc < 0 && errno != EINTR) {
            for (unsigned i = 0; i < count; ++i)
                fds[i].revents = POLLERR;
            return static_cast<int>(count);
        }
        // Timeout is reported only after a poll with 0 ms left, so a deadline that has already
        // passed still gets one non-blocking check.
        if (left == 0)
            return 0;
    }
}

short CVLSocket::PollUntil(short events, Clock::time_point deadline)
{
    pollfd p{m_Socket, events, 0};
    int rc = PollUntil(&p, 1, deadline);
    // Returns revents when the descriptor became ready, otherwise the 0 or -1 of the wait, so
    // callers go by the sign.
    return rc > 0 ? p.revents : static_cast<short>(rc);
}

CVLSocket::~CVLSocket()
{
    Close();
}

bool CVLSocket::CreateForFamily(int family)
{
    // The creating bit marks which family is being made while socket() runs. Both creating bits
    // are cleared on return, whether socket() succeeds or fails.
    m_Flags |= (family == AF_INET6) ? kFlagCreatingIPv6 : kFlagCreatingIPv4;
    int fd = ::socket(family, SOCK_STREAM, 0);
    if (fd < 0) {
        SetError(socketErrorOS, "socket() :");
        m_Flags &= ~(kFlagCreatingIPv4 | kFlagCreatingIPv6);
        return false;
    }
    SetCommonOptions(fd);
    // IPV6_V6ONLY keeps an IPv6 socket from also taking IPv4-mapped traffic, so each family needs
    // its own socket.
    if (family == AF_INET6) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    }
    m_Socket = fd;
    m_Flags &= ~(kFlagCreatingIPv4 | kFlagCreatingIPv6);
    SetLastActivity(socketActionCreated);
    return true;
}

bool CVLSocket::Create(unsigned port, int socketType)
{
    if (socketType != 0 && socketType != SOCK_STREAM)
        return false;
    // The IPv6 creating bit, if set before the call, chooses the IPv6 any-address. Bind then
    // creates a socket of that family when there is none.
    bool v6 = (m_Flags & kFlagCreatingIPv6) != 0;
    return Bind(v6 ? "::" : "0.0.0.0", port);
}

bool CVLSocket::Bind(const CVLString& address, unsigned port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Only numeric hosts and ports are accepted, so no name look-up can block here.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE | AI_NUMERICSERV;
    char service[16];
    snprintf(service, sizeof service, "%u", port);
    addrinfo* res = nullptr;
    int rc = ::getaddrinfo(address.GetBufferPtr(), service, &hints, &res);
    // gai_strerror supplies the text because getaddrinfo reports through its return code, not
    // errno. Only the first resolved address is used.
    if (rc != 0 || !res) {
        CVLString text("Bind(): ");
        text += ::gai_strerror(rc);
        SetErrorWithText(socketErrorOS, text);
        return false;
    }
    bool ok = false;
    // A socket that already exists is bound as it is; otherwise one is created for the resolved
    // address's family.
    if (m_Socket < 0)
        ok = CreateForFamily(res->ai_family);
    else
        ok = true;
    if (ok && ::bind(m_Socket, res->ai_addr, res->ai_addrlen) != 0) {
        SetError(socketErrorOS, "bind() :");
        ok = false;
    }
    ::freeaddrinfo(res);
    return ok;
}

bool CVLSocket::Listen()
{
    if (m_Socket < 0) {
        SetError(socketErrorClosed, "Listen(): ");
        return false;
    }
    if (::listen(m_Socket, 128) != 0) {
        SetError(socketErrorOS, "listen() :");
        return false;
    }
    return true;
}

bool CVLSocket::Accept(CVLSocketInd& other)
{
    // The target must be a CVLSocket with no descriptor of its own. A different CVLSocketInd type,
    // or a target that already holds a descriptor, is refused without recording an error.
    CVLSocket* target = dynamic_cast<CVLSocket*>(&other);
    if (m_Socket < 0 || !target || target->m_Socket >= 0)
        return false;
    int fd;
    do {
        fd = ::accept(m_Socket, nullptr, nullptr);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // When a non-blocking listener has no connection waiting, false is returned without
        // recording an error.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            SetError(socketErrorOS, "accept() :");
        return false;
    }
    SetCommonOptions(fd);
    target->Attach(fd);
    return true;
}

void CVLSocket::Attach(int descriptor)
{
    // Close runs first, so any descriptor held before is released and the error code is reset. The
    // adopted descriptor counts as connected.
    Close();
    m_Socket = descriptor;
    m_Flags |= kFlagConnected;
    SetLastActivity(socketActionCreated);
}

int CVLSocket::Detach()
{
    int fd = m_Socket;
    m_Socket = -1;
    // The encrypted and connected flags go with the descriptor. The caller becomes responsible for
    // closing the descriptor that is returned.
    m_Flags &= ~(kFlagEncrypted | kFlagConnected);
    return fd;
}

void CVLSocket::Shutdown()
{
    if (m_Socket >= 0)
        ::shutdown(m_Socket, SHUT_RDWR);
}

bool CVLSocket::ConnectAddress(const void* address, unsigned addressLength)
{
    const sockaddr* sa = static_cast<const sockaddr*>(address);
    // The original file flags are restored after the attempt, whatever its outcome, so the socket
    // keeps the mode it had.
    int oldFlags = ::fcntl(m_Socket, F_GETFL, 0);
    // The wait is ours (bounded by the connect timeout), not the system's.
    ::fcntl(m_Socket, F_SETFL, oldFlags | O_NONBLOCK);
    int rc;
    do {
        rc = ::connect(m_Socket, sa, addressLength);
    } while (rc != 0 && errno == EINTR);
    bool ok = (rc == 0);
    // EINPROGRESS is the usual non-blocking answer. The outcome is then read through SO_ERROR once
    // poll reports the socket writable.
    if (!ok && (errno == EINPROGRESS || errno == EALREADY)) {
        short ev = PollUntil(POLLOUT, DeadlineAfterMs(m_ConnectTimeoutMs));
        // Both a timeout and a given-up wait set errno to ETIMEDOUT before the end of the wait is
        // recorded.
        if (ev <= 0) {
            errno = ETIMEDOUT;
            SetWaitEndError("Connect(): ");
        } else {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err == 0 || err == EISCONN) {
                ok = true;
            } else {
                errno = err;
                SetError(socketErrorOS, "Connect(): ");
            }
        }
    } else if (!ok) {
        SetError(socketErrorOS, "Connect(): ");
    }
    ::fcntl(m_Socket, F_SETFL, oldFlags);
    return ok;
}

bool CVLSocket::Connect(const void* address, unsigned addressLength)
{
    // Needs a descriptor made beforehand. A failure clears the connected and encrypted flags.
    if (m_Socket < 0 || !address)
        return false;
    if (ConnectAddress(address, addressLength)) {
        m_Flags |= kFlagConnected;
        return true;
    }
    m_Flags &= ~(kFlagEncrypted | kFlagConnected);
    return false;
}

int CVLSocket::StartConnecting(const void* address, unsigned addressLength, int family, bool& connected)
{
    connected = false;
    if (!CreateForFamily(family))
        return -1;
    // The descriptor is taken out of m_Socket so that the race can hold several descriptors at
    // once. m_Socket stays -1 until EndRace adopts a winner.
    int fd = m_Socket;
    m_Socket = -1;
    // Bound to port 0 on the any-address, as the connection's local end; should that fail,
    // connect() picks the local end itself.
    if (family == AF_INET) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        (void)::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    } else {
        sockaddr_in6 local{};
        local.sin6_family = AF_INET6;
        local.sin6_addr = in6addr_any;
        (void)::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    int rc;
    do {
        rc = ::connect(fd, static_cast<const sockaddr*>(address), addressLength);
    } while (rc != 0 && errno == EINTR);
    // rc 0 means the connect completed at once. EINPROGRESS or EALREADY leaves a pending attempt
    // for the race to poll.
    if (rc == 0) {
        connected = true;
    } else if (errno != EINPROGRESS && errno != EALREADY) {
        // errno is saved across close, so the caller can still report why the connect failed.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

namespace {

// One address being tried.
struct ConnectAttempt
{
    int fd;
    size_t index;  // in the order the addresses were tried
    // When this attempt times out: the connect timeout counted from the attempt's own start.
    Clock::time_point deadline;
};

// Why an address failed: the code and text the socket would record for it.
struct ConnectFailure
{
    socketErrors code = socketErrorNone;
    CVLString text;
};

}  // namespace

// The addresses of one ConnectToServer and how far their race has come.
struct CVLSocket::ConnectRace
{
    // Addresses not tried yet, per family ([0] IPv6, [1] IPv4), each in the resolver's order.
    std::deque<CVLNameLookup::Address> waiting[2];
    int firstFamily = 0;  // of the first address the resolver gave: it starts
    int lastFamily = 0;   // of the address tried last: the other family goes next
    // Attempts whose connect is still pending, in the order they started.
    std::vector<ConnectAttempt> running;
    std::vector<ConnectFailure> failures;  // in the order the addresses were tried
    // When the next waiting address may start. It begins as now, so the first address starts at
    // once.
    Clock::time_point nextStart = Clock::now();
    Clock::time_point lookupDeadline;
    // The descriptor that connected, or -1 while there is none.
    int winner = -1;
    // Set when the wait was given up. EndRace then records the end of the wait instead of any
    // address's failure.
    bool givenUp = false;
    // Set when the resolver was abandoned at lookupDeadline.
    bool lookupOutOfTime = false;

    // Index into waiting: 0 for IPv6, 1 for any other family.
    static int Slot(int family) { return family == AF_INET6 ? 0 : 1; }
    bool HasWaiting() const { return !waiting[0].empty() || !waiting[1].empty(); }

    // The first address ever added fixes firstFamily. Each address goes to the back of its
    // family's queue.
    void Add(const std::vector<CVLNameLookup::Address>& addresses)
    {
        for (const CVLNameLookup::Address& a : addresses) {
            if (!firstFamily)
                firstFamily = a.family;
            waiting[Slot(a.family)].push_back(a);
        }
    }

    // RFC 8305 order: the first address the resolver gave, then the families take turns.
    CVLNameLookup::Address TakeNext()
    {
        // Must be called only while HasWaiting is true. Example: if the first family is IPv6, the
        // order is v6, v4, v6 and so on; once one queue is empty, the other family is taken every
        // time.
        int family = lastFamily ? (lastFamily == AF_INET6 ? AF_INET : AF_INET6) : firstFamily;
        if (waiting[Slot(family)].empty())
            family = family == AF_INET6 ? AF_INET : AF_INET6;
        CVLNameLookup::Address next = waiting[Slot(family)].front();
        waiting[Slot(family)].pop_front();
        lastFamily = family;
        return next;
    }
};

void CVLSocket::NoteConnectFailure(ConnectRace& race, size_t index, socketErrors code, const char* prefix)
{
    // index is the slot reserved when the attempt started, so failures stay in start order even
    // when they arrive out of order.
    ConnectFailure& f = race.failures[index];
    f.code = code;
    CVLString text;
    // The slot gets the prefix followed by the text for the code.
    GetSocketErrorTextForCode(code, text);
    f.text = prefix;
    f.text += text;
}

void CVLSocket::StartNextAttempt(ConnectRace& race)
{
    const CVLNameLookup::Address address = race.TakeNext();
    // One failure slot is reserved for every attempt, whether or not it later fails, so slot
    // indexes follow the start order.
    const size_t index = race.failures.size();
    race.failures.emplace_back();
    bool connected = false;
    // Comparing the error state before and after the start tells a failure of socket() apart from
    // a failure of connect(). CreateForFamily records the first. StartConnecting reports the
    // second only through errno.
    const bool hadError = HasError();
    const int fd = StartConnecting(&address.storage, address.length, address.family, connected);
    if (fd < 0) {
        if (!hadError && HasError()) {
            // socket() itself failed: its text as CreateForFamily recorded it.
            race.failures[index].code = m_ErrorCode;
            race.failures[index].text = m_ErrorText;
            // The error is cleared so the socket carries no error while the other addresses race
            // on.
            ClearError();
        } else {
            NoteConnectFailure(race, index, socketErrorOS, "Connect(): ");
        }
        race.nextStart = Clock::now();  // a failure at once moves on at once
    } else if (connected) {
        race.winner = fd;
    } else {
        race.running.push_back(ConnectAttempt{fd, index, DeadlineAfterMs(m_ConnectTimeoutMs)});
        // Example: an attempt that starts at t=0 and is still pending lets the next address start
        // at 250 ms, unless it connects or fails first.
        race.nextStart = Clock::now() + std::chrono::milliseconds(kConnectAttemptDelayMs);
    }
}

bool CVLSocket::WaitForRace(ConnectRace& race, CVLNameLookup& lookup)
{
    // The wait ends at the earliest of these: the lookup deadline while the resolver runs, each
    // attempt's deadline, the next start when addresses are waiting, and the resolver's next due
    // time.
    auto waitUntil = lookup.IsFinished() ? Clock::time_point::max() : race.lookupDeadline;
    for (const ConnectAttempt& a : race.running)
        waitUntil = std::min(waitUntil, a.deadline);
    if (race.HasWaiting())
        waitUntil = std::min(waitUntil, race.nextStart);
    waitUntil = std::min(waitUntil, lookup.GetNextDue());
    std::vector<pollfd> fds;
    // Attempt descriptors come first, in the order of running, so CheckAttempts can pair fds[i]
    // with running[i]. The resolver's wake descriptor, if there is one, comes last.
    for (const ConnectAttempt& a : race.running)
        fds.push_back(pollfd{a.fd, POLLOUT, 0});
    const int wake = lookup.GetWakeDescriptor();
    if (wake >= 0)
        fds.push_back(pollfd{wake, POLLIN, 0});
    // Only a given-up wait stops the race. A timeout returns to the loop, which can then start,
    // expire or collect.
    if (PollUntil(fds.data(), static_cast<unsigned>(fds.size()), waitUntil) < 0) {
        race.givenUp = true;
        return false;
    }
    CheckAttempts(race, fds);
    if (!lookup.IsFinished() && Clock::now() >= race.lookupDeadline) {
        // Out of time for the resolver: the addresses already known race on alone.
        lookup.Abandon();
        race.lookupOutOfTime = true;
    }
    return true;
}

void CVLSocket::CheckAttempts(ConnectRace& race, const std::vector<pollfd>& fds)
{
    std::vector<ConnectAttempt> still;
    for (size_t i = 0; i < race.running.size(); ++i) {
        const ConnectAttempt& a = race.running[i];
        // Once there is a winner, the remaining attempts are kept as they are, so EndRace can
        // close them.
        if (race.winner < 0 && fds[i].revents) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(a.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            // EISCONN counts as success, the same as in ConnectAddress.
            if (err == 0 || err == EISCONN) {
                race.winner = a.fd;
                continue;
            }
            errno = err;
            NoteConnectFailure(race, a.index, socketErrorOS, "Connect(): ");
            ::close(a.fd);
            // A failure lets the next waiting address start immediately.
            race.nextStart = Clock::now();
            continue;
        }
        // An expired attempt leaves nextStart as it is. The main loop still starts the next
        // address at once if nothing else is running.
        if (race.winner < 0 && Clock::now() >= a.deadline) {
            NoteConnectFailure(race, a.index, socketErrorTimeout, "Connect(): ");
            ::close(a.fd);
            continue;
        }
        still.push_back(a);
    }
    // The winner is not kept in running, so EndRace never closes it.
    race.running.swap(still);
}

bool CVLSocket::EndRace(ConnectRace& race, const CVLNameLookup& lookup)
{
    for (const ConnectAttempt& a : race.running) {
        if (a.fd != race.winner)
            ::close(a.fd);
    }
    race.running.clear();
    if (race.winner >= 0) {
        // The wait was ours; the connection goes on in the mode a new socket has.
        ::fcntl(race.winner, F_SETFL, ::fcntl(race.winner, F_GETFL, 0) & ~O_NONBLOCK);
        m_Socket = race.winner;
        m_Flags |= kFlagConnected;
        // An earlier address that failed must not leave its error behind.
        ClearError();
        SetLastActivity(socketActionCreated);
        return true;
    }
    m_Flags &= ~(kFlagEncrypted | kFlagConnected);
    // The recorded error is chosen in this order: a given-up wait, then the first address's
    // failure, then the resolver running out of time, then the resolver's own error.
    if (race.givenUp) {
        SetWaitEndError("Connect(): ");
    } else if (!race.failures.empty()) {
        // As if the addresses had been tried one after the other: the first one's failure.
        SetErrorWithText(race.failures.front().code, race.failures.front().text);
    } else if (race.lookupOutOfTime) {
        SetError(socketErrorTimeout, "Connect(): ");
    } else if (lookup.GetErrorCode() == EAI_SYSTEM) {
        // EAI_SYSTEM means the resolver failed inside a system call, so its saved errno supplies
        // the text.
        errno = lookup.GetSystemError();
        SetError(socketErrorOS);
    } else {
        // The resolver's own wording: errno says nothing about a failed look-up.
        SetErrorWithText(socketErrorOS, CVLString(::gai_strerror(lookup.GetErrorCode())));
    }
    return false;
}

bool CVLSocket::ConnectToServer(const CVLString& host, unsigned port)
{
    // A socket that already holds a descriptor is taken as connected without any look-up.
    if (m_Socket >= 0) {
        m_Flags |= kFlagConnected;
        return true;
    }
    // The addresses race as they come from the resolver: each gets the connect timeout from
    // its own start; the next starts when the previous has not connected within
    // kConnectAttemptDelayMs, or at once when it failed or nothing else is running. The first
    // to connect wins and the others are closed.
    CVLNameLookup lookup;
    lookup.Start(host.GetBufferPtr(), port);
    ConnectRace race;
    race.lookupDeadline = DeadlineAfterMs(kLookupTimeoutMs);
    std::vector<CVLNameLookup::Address> ready;
    for (;;) {
        ready.clear();
        // Addresses the resolver has produced since the last pass join the waiting queues on every
        // pass, so attempts can start before the look-up finishes.
        lookup.Collect(ready);
        race.Add(ready);
        if (race.winner >= 0)
            break;
        // An address starts when nothing is running or its delay has passed. After each start the
        // loop runs again without waiting.
        if (race.HasWaiting() && (race.running.empty() || Clock::now() >= race.nextStart)) {
            StartNextAttempt(race);
            continue;
        }
        if (race.running.empty() && !race.HasWaiting() && lookup.IsFinished())
            break;  // every address failed, or there was none
        if (!WaitForRace(race, lookup))
            break;
    }
    return EndRace(race, lookup);
}

void CVLSocket::Close()
{
    // shutdown before close ends the connection for any other thread still waiting on this
    // descriptor.
    if (m_Socket >= 0) {
        ::shutdown(m_Socket, SHUT_RDWR);
        ::close(m_Socket);
    }
    m_Socket = -1;
    // Closing also resets the error code.
    m_ErrorCode = socketErrorNone;
    m_Flags &= ~(kFlagEncrypted | kFlagConnected);
}

int CVLSocket::Send(const void* data, unsigned count, int flags)
{
    if (m_Socket < 0) {
        SetError(socketErrorClosed, "Send(): ");
        return -1;
    }
    SetLastActivity(socketActionSend);
    const char* p = static_cast<const char*>(data);
    unsigned sent = 0;
    // The send timeout restarts after every chunk that goes out, so it bounds a stall rather than
    // the whole transfer.
    auto deadline = DeadlineAfterMs(m_SendTimeoutMs);
    while (sent < count) {
        // MSG_DONTWAIT makes each call non-blocking whatever the descriptor's mode; PollUntil does
        // the waiting.
        ssize_t n = ::send(m_Socket, p + sent, count - sent, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<unsigned>(n);
            deadline = DeadlineAfterMs(m_SendTimeoutMs);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            SetError(socketErrorOS, "Send(): ");
            return -1;
        }
        // When a stall passes the deadline or the wait is given up, the bytes already sent are
        // returned, which may be fewer than count.
        if (MsUntil(deadline) == 0 || PollUntil(POLLOUT, deadline) < 0) {
            SetWaitEndError("Send(): ");
            return static_cast<int>(sent);
        }
    }
    SetLastActivity(socketActionSend);
    return static_cast<int>(sent);
}

int CVLSocket::Receive(void* data, unsigned count, int flags, unsigned timeoutSeconds)
{
    return ReceiveMs(data, count, flags, ReceiveDeadlineMs(timeoutSeconds));
}

int CVLSocket::ReceiveMs(void* data, unsigned count, int flags, unsigned timeoutMs)
{
    // With no descriptor, 0 bytes are returned and no error is recorded.
    if (m_Socket < 0)
        return 0;
    SetLastActivity(socketActionReceive);
    char* p = static_cast<char*>(data);
    unsigned got = 0;
    // As in Send, the deadline restarts with every chunk received.
    auto deadline = DeadlineAfterMs(timeoutMs);
    while (got < count) {
        ssize_t n = ::recv(m_Socket, p + got, count - got, flags | MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<unsigned>(n);
            deadline = DeadlineAfterMs(timeoutMs);
            SetLastActivity(socketActionReceive);
            continue;
        }
        if (n == 0)
            break;  // orderly close by the peer
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            SetError(socketErrorOS, "Receive(): ");
            return -1;
        }
        // On timeout the partial count is returned. So 0 can mean a timeout, a peer that had
        // already closed, or no descriptor; only an OS error gives -1.
        if (MsUntil(deadline) == 0 || PollUntil(POLLIN, deadline) < 0) {
            SetWaitEndError("Receive(): ");
            break;
        }
    }
    return static_cast<int>(got);
}

int CVLSocket::ReceiveRawWithNoWait(void* data, unsigned count, int flags)
{
    if (m_Socket < 0)
        return 0;
    ssize_t n;
    do {
        n = ::recv(m_Socket, data, count, flags | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // When nothing is available, 0 is returned, the same value a peer's orderly close gives.
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        SetError(socketErrorOS, "Receive(): ");
        return -1;
    }
    return static_cast<int>(n);
}

int CVLSocket::PeekAvailable(void* data, unsigned count)
{
    if (m_Socket < 0)
        return -1;
    ssize_t n;
    do {
        // MSG_PEEK leaves the bytes queued for the next receive.
        n = ::recv(m_Socket, data, count, MSG_PEEK | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return -1;  // closed
    // 0 means the connection is open but nothing is queued yet. -1 covers a closed connection, an
    // error and a missing descriptor.
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return static_cast<int>(n);
}

bool CVLSocket::WaitReadable(unsigned timeoutMs)
{
    if (m_Socket < 0)
        return false;
    // Any nonzero revents counts as readable, so an error or hang-up event also gives true.
    return PollUntil(POLLIN, DeadlineAfterMs(timeoutMs)) > 0;
}

bool CVLSocket::SetBlockingMode(bool blocking)
{
    if (m_Socket < 0)
        return false;
    int fl = ::fcntl(m_Socket, F_GETFL, 0);
    if (fl < 0)
        return false;
    fl = blocking ? (fl & ~O_NONBLOCK) : (fl | O_NONBLOCK);
    return ::fcntl(m_Socket, F_SETFL, fl) == 0;
}

int CVLSocket::CheckPendingReadData()
{
    if (m_Socket < 0)
        return 0;
    int n = 0;
    // A failed ioctl reads as 0 bytes pending.
    if (::ioctl(m_Socket, FIONREAD, &n) != 0)
        return 0;
    return n;
}

int CVLSocket::FlushPendingReadData()
{
    // Only the bytes queued at the start are discarded, in chunks of at most the scratch size.
    // Data that arrives meanwhile stays queued.
    int pending = CheckPendingReadData();
    int flushed = 0;
    char scratch[4096];
    while (flushed < pending) {
        unsigned want = static_cast<unsigned>(pending - flushed);
        if (want > sizeof scratch)
            want = sizeof scratch;
        ssize_t n = ::recv(m_Socket, scratch, want, MSG_DONTWAIT);
        if (n <= 0)
            break;
        flushed += static_cast<int>(n);
    }
    return flushed;
}

bool CVLSocket::SetSendBufferSize(int bytes)
{
    if (m_Socket < 0)
        return false;
    if (::setsockopt(m_Socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) != 0)
        return false;
    int back = 0;
    socklen_t len = sizeof back;
    ::getsockopt(m_Socket, SOL_SOCKET, SO_SNDBUF, &back, &len);
    // True only when the size read back equals the size asked for. The system may store an
    // adjusted value, and then this reports false.
    return back == bytes;
}

bool CVLSocket::SetReceiveBufferSize(int bytes)
{
    if (m_Socket < 0)
        return false;
    if (::setsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0)
        return false;
    int back = 0;
    socklen_t len = sizeof back;
    ::getsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, &back, &len);
    // As with the send buffer, true only when the size read back matches the request.
    return back == bytes;
}

namespace {

bool NameOf(int fd, bool peer, bool numeric, CVLString& text)
{
    // text is emptied first, so every failure leaves it empty.
    text = "";
    if (fd < 0)
        return false;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    if (rc != 0)
        return false;
    char host[1025];
    // With NI_NUMERICHOST the address is only formatted. Without it, getnameinfo may do a reverse
    // look-up, which can block.
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof host, nullptr, 0,
                      numeric ? NI_NUMERICHOST : 0) != 0)
        return false;
    text = host;
    return true;
}

}  // namespace

bool CVLSocket::GetPeerSocketIPStr(CVLString& text)
{
    return NameOf(m_Socket, true, true, text);
}

bool CVLSocket::GetPeerSocketHostNameStr(CVLString& text)
{
    return NameOf(m_Socket, true, false, text);
}

bool CVLSocket::GetSocketIPStr(CVLString& text)
{
    return NameOf(m_Socket, false, true, text);
}

bool CVLSocket::GetSocketHostNameStr(CVLString& text)
{
    return NameOf(m_Socket, false, false, text);
}

unsigned CVLSocket::GetSocketPortNumber()
{
    if (m_Socket < 0)
        return 0;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return 0;
    // The port is stored in network byte order in both families. Any other family gives 0, as do a
    // missing descriptor and a failed getsockname.
    if (ss.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}
