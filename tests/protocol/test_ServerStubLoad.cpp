// Many concurrent conversations against one stand-in server: every exchange must succeed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "test_ServerStubProcess.h"
#include "test_ServerStubSession.h"

namespace {

// The result of one load run: how many steps failed, the text of the first failure for the
// assertion message, and the wall-clock seconds of the whole run.
struct LoadFigures
{
    int failures = 0;
    std::string firstFailure;
    double seconds = 0;
};

// Starts one thread per session, each with its own backend doing connect, connect exchange,
// lookupsPerSession look-ups and disconnect, then joins every thread before collecting the
// figures.
LoadFigures RunLoad(unsigned port, int sessions, int lookupsPerSession)
{
    std::atomic<int> failures{0};
    std::mutex mutex;
    std::string firstFailure;
    // The counter is atomic, so the mutex only guards the text; the first failure is kept and
    // later ones are only counted.
    auto note = [&](const std::string& text) {
        ++failures;
        std::lock_guard<std::mutex> lock(mutex);
        if (firstFailure.empty())
            firstFailure = text;
    };
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(sessions);
    for (int s = 0; s < sessions; ++s) {
        // s is captured by value because the loop variable changes. Everything else is captured by
        // reference, which holds because every thread is joined before RunLoad returns.
        threads.emplace_back([&, s] {
            CVLBackendServer backend;
            if (!backend.Initialize(true) || !backend.Connect("127.0.0.1", port, CVLString())) {
                note("connect: " + Failed(backend).message);
                return;
            }
            if (!SendConnect(backend)) {
                note("key exchange: " + Failed(backend).message);
                return;
            }
            // Odd sessions ask for "abc" and expect id 42, even ones ask for "def" and expect 7,
            // matching the stub's two --project options, so an answer meant for another session
            // would show up as a wrong id.
            const char* project = (s % 2) ? "abc" : "def";
            const unsigned id = (s % 2) ? 42 : 7;
            for (int i = 0; i < lookupsPerSession; ++i) {
                LookupResult r = LookUp(backend, project);
                if (!r.ok || r.projectId != id)
                    note("look-up: " + r.message);
            }
            if (!backend.Disconnect())
                note("disconnect: " + Failed(backend).message);
        });
    }
    for (auto& t : threads)
        t.join();
    LoadFigures f;
    f.failures = failures;
    f.firstFailure = firstFailure;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return f;
}

}  // namespace

TEST(ServerStubLoad, TwoHundredConcurrentSessionsOfTwentyLookUps)
{
    StubProcess stub;
    std::string error;
    ASSERT_TRUE(
        stub.Start({"--project", "abc=https://a.example/cgi,42", "--project", "def=http://d.example/w,7"}, &error))
        << error;
    // 200 sessions of 20 look-ups each make 4000 encrypted look-ups; the run time is recorded as a
    // test property for the report and is not asserted.
    LoadFigures f = RunLoad(stub.Port(), 200, 20);
    EXPECT_EQ(f.failures, 0) << f.firstFailure;
    RecordProperty("seconds", std::to_string(f.seconds));
    EXPECT_EQ(stub.Stop(), 0);
}
