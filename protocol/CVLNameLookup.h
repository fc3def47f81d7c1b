#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

// Looks a host name up through the system's resolver (hosts file, nsswitch, resolver
// configuration) without making the caller wait for it, and hands the addresses on as RFC 8305
// section 3 would have a connection use them.
//
// The question for the whole name (both families, one getaddrinfo, as a blocking caller would
// ask it) goes out at once. When it has not been answered within kSeparateQuestionsAfterMs of
// its thread beginning to ask, IPv6 and IPv4 are asked separately as well, so that a resolver
// that never answers one family cannot hold back the other's answer. IPv6 addresses are handed on as soon as they come; IPv4
// addresses once the IPv6 question has been answered or kResolutionDelayMs after they came.
// A numeric host is answered at once, without a question.
//
// The questions run on detached threads that share their answers with this object; destroying
// it before they end abandons them (nobody waits for them, they end when the resolver does).
// When no thread can be started, the whole-name question is asked by the calling thread.
class CVLNameLookup
{
public:
    // One address, in the form connect() takes.
    struct Address
    {
        sockaddr_storage storage;
        socklen_t length;
        int family;  // AF_INET6 or AF_INET
    };
    using Clock = std::chrono::steady_clock;

    // How long the whole-name question has to itself once asked: a name from the hosts file is
    // answered within it, so such a name never makes the separate questions reach a name server.
    static constexpr unsigned kSeparateQuestionsAfterMs = 20;
    // RFC 8305's resolution delay: how long IPv4 addresses wait for the IPv6 answer.
    static constexpr unsigned kResolutionDelayMs = 50;

    CVLNameLookup();
    ~CVLNameLookup();
    CVLNameLookup(const CVLNameLookup&) = delete;
    CVLNameLookup& operator=(const CVLNameLookup&) = delete;

    // Asks for host and port (the port as a decimal service). Call once.
    void Start(const char* host, unsigned port);
    // Takes the answers that came in, asks the separate questions when they are due, and
    // appends the addresses now ready for connecting (each address once) to ready.
    void Collect(std::vector<Address>& ready);
    // Every question is answered and every address handed on: nothing more will come.
    bool IsFinished() const;
    // Stops listening for answers; the questions still out are abandoned. IsFinished is true.
    void Abandon();
    // Readable when an answer has come in; -1 when there is nothing to wait for.
    int GetWakeDescriptor() const;
    // When Collect has work to do whatever the descriptor says (time_point::max() when never).
    Clock::time_point GetNextDue() const;
    // The resolver's failure when no address was found: the getaddrinfo code (0 when none) and,
    // for EAI_SYSTEM, the errno that came with it. The whole-name question's answer when it
    // has one (the same text a blocking caller would get).
    int GetErrorCode() const;
    int GetSystemError() const { return m_SystemError; }
    // Whether the separate family questions were asked.
    bool AskedSeparately() const { return m_SeparateAsked; }

    struct Shared;  // the answers, shared with the threads that ask

private:
    enum Question
    {
        kWholeName = 0,
        kIPv6 = 1,
        kIPv4 = 2,
        kQuestions = 3
    };

    bool Ask(Question question, int family);
    Clock::time_point SeparateQuestionsDue() const;
    void Take(Question question, std::vector<Address>& ready);
    void Hand(const Address& address, std::vector<Address>& ready);

    std::shared_ptr<Shared> m_pShared;
    std::string m_Host;
    std::string m_Service;
    bool m_Asked[kQuestions] = {false, false, false};
    bool m_Taken[kQuestions] = {false, false, false};
    int m_Codes[kQuestions] = {0, 0, 0};
    int m_SystemError = 0;
    bool m_SeparateAsked = false;
    bool m_IPv6Answered = false;
    bool m_Abandoned = false;
    Clock::time_point m_HeldSince;
    std::vector<Address> m_Held;   // IPv4 addresses waiting for the IPv6 answer
    std::vector<Address> m_Known;  // every address handed on or held, to hand each on once
};
