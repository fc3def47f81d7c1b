#pragma once

#include "CVLSocketInd.h"

#include <vector>

class CVLNameLookup;
struct pollfd;

// The TCP side of CVLSocketInd: name resolution, IPv4 and IPv6 connections, non-blocking
// sends and receives bounded by deadlines, and the server-side Create/Bind/Listen/Accept.
// The descriptor is closed by Close and by the destructor.
class CVLSocket : public CVLSocketInd
{
public:
    CVLSocket();
    ~CVLSocket() override;

    // Server side: a socket of the family chosen by the creating bits (IPv6 with bit 7,
    // otherwise IPv4), bound to the any-address and port. socketType is SOCK_STREAM or 0.
    bool Create(unsigned port, int socketType) override;
    // Binds an existing or new socket to a numeric address and port (0 takes a free port).
    bool Bind(const CVLString& address, unsigned port);
    bool Connect(const void* address, unsigned addressLength) override;
    // Resolves host off this thread and races its addresses as they come (RFC 8305, see
    // CVLNameLookup): the next address starts after kConnectAttemptDelayMs without a
    // connection, or at once when the previous one failed. The wait hook is asked throughout,
    // the look-up included; the look-up waits at most kLookupTimeoutMs (and never past the
    // conversation's bound). When every address fails, the first one's failure is recorded;
    // when there is none, the resolver's text.
    bool ConnectToServer(const CVLString& host, unsigned port) override;
    static constexpr unsigned kConnectAttemptDelayMs = 250;
    static constexpr unsigned kLookupTimeoutMs = 120000;
    void Close() override;
    int Receive(void* data, unsigned count, int flags, unsigned timeoutSeconds) override;
    // Receive with a deadline in milliseconds (the form every other receive goes through).
    int ReceiveMs(void* data, unsigned count, int flags, unsigned timeoutMs);
    int ReceiveRawWithNoWait(void* data, unsigned count, int flags) override;
    int Send(const void* data, unsigned count, int flags) override;
    // Takes a waiting connection into other (which must have no descriptor); false on error.
    bool Accept(CVLSocketInd& other) override;
    bool GetPeerSocketIPStr(CVLString& text) override;
    bool GetPeerSocketHostNameStr(CVLString& text) override;
    bool GetSocketIPStr(CVLString& text) override;
    bool GetSocketHostNameStr(CVLString& text) override;
    unsigned GetSocketPortNumber() override;
    // Gives up the descriptor without closing it; returns it (-1 when none).
    int Detach() override;
    bool Listen() override;
    bool SetBlockingMode(bool blocking) override;
    int CheckPendingReadData() override;
    int FlushPendingReadData() override;
    bool SetSendBufferSize(int bytes) override;
    bool SetReceiveBufferSize(int bytes) override;

    // -1 when there is no descriptor.
    int GetDescriptor() const { return m_Socket; }
    // Adopts a connected descriptor (tests, accept); the socket then owns it.
    void Attach(int descriptor);
    // Shuts the connection down in both directions without closing the descriptor,
    // which wakes another thread waiting on it.
    void Shutdown();

protected:
    int ReceiveBytesMs(void* data, unsigned count, unsigned timeoutMs) override
    {
        return ReceiveMs(data, count, 0, timeoutMs);
    }
    int PeekAvailable(void* data, unsigned count) override;
    bool WaitReadable(unsigned timeoutMs) override;
    bool CreateForFamily(int family);
    // Waits for events on fds until the deadline, asking the wait hook between slices:
    // the number of ready descriptors, 0 on timeout, -1 when the wait was given up.
    int PollUntil(struct pollfd* fds, unsigned count, std::chrono::steady_clock::time_point deadline);
    // The same for this socket's descriptor: its revents, 0 or -1.
    short PollUntil(short events, std::chrono::steady_clock::time_point deadline);
    bool ConnectAddress(const void* address, unsigned addressLength);
    // A new non-blocking socket of the family whose connect has started (connected tells
    // whether it already completed); -1 with errno when it failed at once.
    int StartConnecting(const void* address, unsigned addressLength, int family, bool& connected);

    // The steps of ConnectToServer, over the state of one race (defined with them).
    struct ConnectRace;
    void StartNextAttempt(ConnectRace& race);
    // Waits for an attempt, an answer or the next step's time; false when the wait was given up.
    bool WaitForRace(ConnectRace& race, CVLNameLookup& lookup);
    void CheckAttempts(ConnectRace& race, const std::vector<struct pollfd>& fds);
    void NoteConnectFailure(ConnectRace& race, size_t index, socketErrors code, const char* prefix);
    // Adopts the winner, or records why there is none.
    bool EndRace(ConnectRace& race, const CVLNameLookup& lookup);

    int m_Socket = -1;
};
