// Connecting to a name while the resolver misbehaves: the look-up runs off the waiting thread,
// so the wait hook is asked throughout and can end it; one family's answer is used without
// waiting for the other's (RFC 8305: IPv6 at once, IPv4 after 50 ms more); addresses that come
// later join the race; a name from the hosts file asks no name server; and when the resolver
// gives up, its own text comes when it gives up. The resolver is a name server of the test's own
// on 127.0.0.1:53 in a network namespace of its own (PrivateNetwork.h).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CVLNameLookup.h"
#include "CVLSocket.h"
#include "LoopbackNameServer.h"
#include "LoopbackTestSupport.h"
#include "PrivateNetwork.h"
#include "TestStrings.h"

namespace {

using Clock = std::chrono::steady_clock;
using Answer = LoopbackNameServer::Answer;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Gives the wait up after a while, counting how often it was asked.
struct GiveUpAfter : IVLSocketWaitHook
{
    explicit GiveUpAfter(int ms)
        : until(Clock::now() + std::chrono::milliseconds(ms))
    {
    }
    bool ContinueWaiting() override
    {
        ++calls;
        return Clock::now() < until;
    }
    Clock::time_point until;
    int calls = 0;
};

}  // namespace

TEST(NameLookup, ResolverThatAnswersLateOrNeverDoesNotHoldTheConnectionBack)
{
    if (!PrivateNetwork::InChild()) {
        PrivateNetwork::RunThisTestInChild();
        return;
    }
    LoopbackNameServer dns;
    std::string why;
    ASSERT_TRUE(dns.Start(why)) << why;
    DualListener server;
    ASSERT_TRUE(server.Open());
    const int giveUpMs = PrivateNetwork::kResolverTimeoutSeconds * 1000;
    // What a quick case must not wait for is the resolver giving up on a family (giveUpMs); less
    // than that is a busy machine's doing. The 50 ms resolution delay has a test of its own.
    const long long quickMs = giveUpMs / 2;

    struct Case
    {
        const char* name;
        Answer a;
        Answer aaaa;
        const char* host;
        const char* hosts;  // the hosts file's extra line, or null
        const char* peer;   // connected to this address, or null
        const char* error;  // else failed with this text
        long long minMs;
        long long maxMs;
        int questions;  // to the name server; -1: not counted
    };
    // clang-format off
    const Case cases[] = {
        // First, while no earlier look-up can still be asking.
        {"name from the hosts file, resolver silent", Answer::Never(), Answer::Never(), "listed.test", "127.0.0.1 listed.test", "127.0.0.1", nullptr, 0, quickMs, 0},
        {"numeric address",          Answer::Never(), Answer::Never(), "::1", nullptr,               "::1",       nullptr, 0, quickMs, 0},
        {"both answer at once",      Answer::Now("127.0.0.1"), Answer::Now("::1"), "alm.test", nullptr, "::1",   nullptr, 0, quickMs, -1},
        {"no IPv6 address for the name", Answer::Now("127.0.0.1"), Answer::None(), "alm.test", nullptr, "127.0.0.1", nullptr, 0, quickMs, -1},
        {"A at once, AAAA never",    Answer::Now("127.0.0.1"), Answer::Never(), "alm.test", nullptr, "127.0.0.1", nullptr, 40, quickMs, -1},
        {"AAAA at once, A never",    Answer::Never(), Answer::Now("::1"), "alm.test", nullptr,       "::1",       nullptr, 0, quickMs, -1},
        {"both after 800 ms",        Answer::After(800, "127.0.0.1"), Answer::After(800, "::1"), "alm.test", nullptr, "::1", nullptr, 750, 1800, -1},
        {"refused A first, AAAA joins the race later", Answer::Now("127.0.0.2"), Answer::After(700, "::1"), "alm.test", nullptr, "::1", nullptr, 650, 1800, -1},
        {"no such name",             Answer::Now("127.0.0.1"), Answer::Now("::1"), "nx.alm.test", nullptr, nullptr, "Name or service not known", 0, 1000, -1},
        {"resolver silent until it gives up", Answer::Never(), Answer::Never(), "alm.test", nullptr, nullptr,
         "Temporary failure in name resolution", giveUpMs - 100, giveUpMs + 1500, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PrivateNetwork::ReplaceFile("/etc/hosts", std::string("127.0.0.1 localhost\n::1 localhost\n") +
                                                                  (c.hosts ? c.hosts : "") + "\n"));
        dns.Set(c.a, c.aaaa);
        dns.ResetCount();
        CVLSocket socket;
        const auto start = Clock::now();
        const bool ok = socket.ConnectToServer(c.host, server.port);
        const long long ms = MsSince(start);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
        if (c.peer) {
            ASSERT_TRUE(ok) << socket.GetErrorText().GetBufferPtr();
            CVLString peer;
            EXPECT_TRUE(socket.GetPeerSocketIPStr(peer));
            EXPECT_EQ(StdStr(peer), c.peer);
            EXPECT_FALSE(socket.HasError());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(socket.IsConnected());
            EXPECT_EQ(StdStr(socket.GetErrorText()), c.error);
        }
        if (c.questions >= 0) {
            EXPECT_EQ(dns.Questions(), c.questions);
        }
    }
}

TEST(NameLookup, NameWithoutIPv6AddressesConnectsAsSoonAsItsAddress)
{
    if (!PrivateNetwork::InChild()) {
        PrivateNetwork::RunThisTestInChild();
        return;
    }
    // The whole-name answer tells that the name has no IPv6 address (the name server has no
    // AAAA record, or the hosts file no IPv6 line): its IPv4 addresses go at once, not after
    // the resolution delay, on every connection.
    LoopbackNameServer dns;
    std::string why;
    ASSERT_TRUE(dns.Start(why)) << why;
    dns.Set(Answer::Now("127.0.0.1"), Answer::None());
    ASSERT_TRUE(
        PrivateNetwork::ReplaceFile("/etc/hosts", "127.0.0.1 localhost\n::1 localhost\n127.0.0.1 listed.test\n"));
    DualListener server;
    ASSERT_TRUE(server.Open());
    for (const char* name : {"alm.test", "listed.test"}) {
        SCOPED_TRACE(name);
        std::string seen;
        EXPECT_TRUE(NameConnectsAsSoonAsItsAddress(name, "127.0.0.1", server.v4, server.port,
                                                   CVLNameLookup::kResolutionDelayMs / 2,
                                                   CVLNameLookup::kResolutionDelayMs, seen))
            << seen;
    }
}

TEST(NameLookup, SilentResolverWaitEndsWithTheHookOrTheBound)
{
    if (!PrivateNetwork::InChild()) {
        PrivateNetwork::RunThisTestInChild();
        return;
    }
    LoopbackNameServer dns;
    std::string why;
    ASSERT_TRUE(dns.Start(why)) << why;
    dns.Set(Answer::Never(), Answer::Never());
    ASSERT_GT(PrivateNetwork::kResolverTimeoutSeconds * 1000, 1500) << "the resolver must outlast the cases";
    struct Case
    {
        const char* name;
        int giveUpMs;      // 0: no hook
        unsigned limitMs;  // 0: no bound
        const char* error;
        long long minMs;
        long long maxMs;
    };
    // clang-format off
    const Case cases[] = {
        // Upper bounds below the resolver's giving up, which a wait that missed them would reach.
        {"the wait is given up",   300, 0,   "Connect(): Unknown CVLSocket Error.", 290, 1500},
        {"the bound is reached",   0,   700, "Connect(): Timeout.",                 690, 1500},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVLSocket socket;
        GiveUpAfter hook(c.giveUpMs);
        if (c.giveUpMs)
            socket.SetWaitHook(&hook);
        if (c.limitMs)
            socket.SetTotalTimeLimitMs(c.limitMs);
        const auto start = Clock::now();
        EXPECT_FALSE(socket.ConnectToServer("silent.test", 4900));
        const long long ms = MsSince(start);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
        EXPECT_EQ(StdStr(socket.GetErrorText()), c.error);
        EXPECT_EQ(socket.WasWaitGivenUp(), c.giveUpMs != 0);
        if (c.giveUpMs) {
            // Asked at its usual pace while the resolver was silent, so a window can show.
            EXPECT_GE(hook.calls, c.giveUpMs / static_cast<int>(CVLSocketInd::kWaitHookIntervalMs) / 2);
        }
    }
}

TEST(NameLookup, AbandonedLookupLeavesNothingToWaitFor)
{
    if (!PrivateNetwork::InChild()) {
        PrivateNetwork::RunThisTestInChild();
        return;
    }
    LoopbackNameServer dns;
    std::string why;
    ASSERT_TRUE(dns.Start(why)) << why;
    dns.Set(Answer::Never(), Answer::Never());
    ASSERT_TRUE(PrivateNetwork::ReplaceFile("/etc/resolv.conf", PrivateNetwork::ResolverConfiguration(1)));
    // Destroyed while its questions are out: nothing waits for them, and their answers, when
    // the resolver gives up, go to state that is still theirs.
    for (int i = 0; i < 3; ++i) {
        auto lookup = std::make_unique<CVLNameLookup>();
        lookup->Start("abandoned.test", 1);
        // Until every question is out (its thread may start late on a busy machine).
        std::vector<CVLNameLookup::Address> ready;
        const auto asking = Clock::now();
        while (!lookup->AskedSeparately() && MsSince(asking) < 900) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lookup->Collect(ready);
        }
        EXPECT_TRUE(ready.empty());
        EXPECT_TRUE(lookup->AskedSeparately());
        EXPECT_FALSE(lookup->IsFinished());
        // Waiting for its questions would take until the resolver gives up (1 s).
        const auto destroying = Clock::now();
        lookup.reset();
        EXPECT_LT(MsSince(destroying), 500);
    }
    // Let the resolver give up on them while this process still runs (a sanitizer build sees
    // their late writes).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}
