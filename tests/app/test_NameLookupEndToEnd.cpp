// The web route while the resolver misbehaves, in the real program with a stand-in browser: one
// family's answer opens the browser without waiting for the other's, a slow resolver shows the
// wait window and then the browser, a name from the hosts file asks no name server, a silent one
// ends in the resolver's own text when it gives up, and the wait window's Cancel ends the run
// during the look-up at once. Each test runs in a network and mount namespace of its own with a
// name server of the test's own (PrivateNetwork.h).

#include "AppTestSupport.h"
#include "ProgramRun.h"
#include "WaitWindowCancel.h"
#include "XvfbDisplay.h"
#include "../protocol/LoopbackNameServer.h"
#include "../protocol/PrivateNetwork.h"
#include "../protocol/test_ServerStubProcess.h"

#include "CVLURLRedirectorApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <string>

namespace {

using Answer = LoopbackNameServer::Answer;

const QString kProgram = QStringLiteral(VL_BINARY_DIR "/app/vlurlredirector");
// Generous: the sanitizer build on a loaded machine starts programs slowly.
const int kRunMs = 20000;

class NameLookupEndToEndTest : public RedirectorHomeTest
{
protected:
    // In the child: the name server, the stand-in server on both loopback addresses, and a
    // stand-in browser opener (first on PATH) that records what it is asked to open.
    void Prepare()
    {
        std::string why;
        ASSERT_TRUE(m_Dns.Start(why)) << why;
        ASSERT_TRUE(m_Server.Start({"--project", "P=https://alm.example/web,5", "--max-seconds", "120"}, &why)) << why;
        const QString bin = QString::fromStdString(Home()) + QStringLiteral("/bin");
        m_Opened = QString::fromStdString(Home()) + QStringLiteral("/opened");
        ASSERT_TRUE(WriteRecordingOpener(bin, m_Opened));
        m_Env = QProcessEnvironment::systemEnvironment();
        m_Env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        m_Env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + m_Env.value(QStringLiteral("PATH")));
        m_Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_Env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        WriteSettings("openpref:2\n");
    }

    QString Link(const char* host) const
    {
        return QStringLiteral("vlstudio://%1:%2//P/dfct?recordID=7")
            .arg(QString::fromLatin1(host))
            .arg(m_Server.Port());
    }

    QString Opened() const
    {
        QFile f(m_Opened);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    LoopbackNameServer m_Dns;
    StubProcess m_Server;
    QString m_Opened;
    QProcessEnvironment m_Env;
};

const QString kBrowser = QStringLiteral("https://alm.example/web/5/issues/7/\n");

}  // namespace

TEST_F(NameLookupEndToEndTest, BrowserOpensAsSoonAsOneFamilyAnswers)
{
    if (!PrivateNetwork::InChild()) {
        PrivateNetwork::RunThisTestInChild();
        return;
    }
    Prepare();
    ASSERT_TRUE(
        PrivateNetwork::ReplaceFile("/etc/hosts", "127.0.0.1 localhost\n::1 localhost\n127.0.0.1 listed.test\n"));
    const int giveUpMs = PrivateNetwork::kResolverTimeoutSeconds * 1000;
    // What the run must not wait for is the resolver giving up on a family (giveUpMs); a run
    // that waited for it would take that much longer than the numeric address's run beside it.
    // Anything less is the start of a program on a busy machine, which varies by as much.
    const int quickMs = giveUpMs - 500;
    struct Case
    {
        const char* name;
        Answer a;
        Answer aaaa;
        const char* host;
        const char* boxText;  // null: the browser opens
        int minMs;            // from the program's start: the answer cannot come sooner
        int maxExtraMs;       // over the numeric address's run just before
        bool window;          // the wait window shows
        int questions;        // to the name server; -1: not counted
    };
    // clang-format off
    const Case cases[] = {
        {"name in the hosts file, resolver silent", Answer::Never(), Answer::Never(), "listed.test", nullptr, 0, quickMs, false, 0},
        {"A at once, AAAA never",  Answer::Now("127.0.0.1"), Answer::Never(), "alm.test", nullptr, 0, quickMs, false, -1},
        {"AAAA at once, A never",  Answer::Never(), Answer::Now("::1"), "alm.test", nullptr, 0, quickMs, false, -1},
        // Well before the resolver gives up (answers at its own time would race it), well after
        // the wait window is due.
        {"both after 1 s",         Answer::After(1000, "127.0.0.1"), Answer::After(1000, "::1"), "alm.test", nullptr, 1000 - 50, 1000 + quickMs, true, -1},
        {"resolver silent until it gives up", Answer::Never(), Answer::Never(), "alm.test",
         "Could not connect to host. Temporary failure in name resolution", giveUpMs - 50, giveUpMs + quickMs, true, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Dns.Set(c.a, c.aaaa);
        // The measure, beside the case: the same link with the numeric address.
        QFile::remove(m_Opened);
        m_Dns.ResetCount();
        const ProgramRun numeric = RunProgram(kProgram, {Link("127.0.0.1")}, m_Env, QString(), kRunMs);
        ASSERT_TRUE(numeric.finished) << numeric.stdErr.toStdString();
        EXPECT_EQ(Opened(), kBrowser) << numeric.stdErr.toStdString();
        EXPECT_EQ(m_Dns.Questions(), 0) << "a numeric address asks no name server";

        QFile::remove(m_Opened);
        m_Dns.ResetCount();
        const ProgramRun run =
            RunProgram(kProgram, {Link(c.host)}, m_Env, c.boxText ? QString::fromUtf8(c.boxText) : QString(), kRunMs);
        if (c.boxText) {
            EXPECT_FALSE(run.finished) << "the box waits for the user";
            EXPECT_TRUE(run.stdErr.contains(QString::fromUtf8(c.boxText))) << run.stdErr.toStdString();
            EXPECT_TRUE(Opened().isEmpty());
        } else {
            EXPECT_TRUE(run.finished) << run.stdErr.toStdString();
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(Opened(), kBrowser) << run.stdErr.toStdString();
        }
        EXPECT_GE(run.ms, c.minMs);
        EXPECT_LT(run.ms - numeric.ms, c.maxExtraMs) << run.ms << " ms against " << numeric.ms;
        EXPECT_EQ(run.stdErr.contains(QStringLiteral("Contacting alm.test…")), c.window) << run.stdErr.toStdString();
        if (c.questions >= 0) {
            EXPECT_EQ(m_Dns.Questions(), c.questions);
        }
    }
}

TEST_F(NameLookupEndToEndTest, SilentResolverShowsTheWindowAndCancelEndsTheLookupAtOnce)
{
    if (!PrivateNetwork::InChild()) {
        PrivateNetwork::RunThisTestInChild();
        return;
    }
    Prepare();
    m_Dns.Set(Answer::Never(), Answer::Never());
    auto& app = *qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance());
    app.ReloadPrefs();
    for (const waitwindow::CancelWay& way : waitwindow::CancelWays()) {
        SCOPED_TRACE(way.name);
        const waitwindow::CancelledLookup lookup = waitwindow::LookUpAndCancel(app, Link("alm.test"), way);
        EXPECT_FALSE(lookup.resolved);
        EXPECT_EQ(lookup.address.GetLength(), 0u);
        EXPECT_GE(lookup.shownAt, 450);
        EXPECT_LT(lookup.shownAt, 1500);
        ASSERT_GE(lookup.cancelledAt, 0) << "no window while the resolver was silent";
        // At once; a wait that ignored the cancel would go on until the resolver gives up.
        EXPECT_LT(lookup.endedAt - lookup.cancelledAt, 500);
        EXPECT_LT(lookup.endedAt, PrivateNetwork::kResolverTimeoutSeconds * 1000) << "it waited for the resolver";
        EXPECT_EQ(waitwindow::Find(), nullptr);
        // No error box: the fixture fails the test for any window it did not expect.
    }
}

TEST_F(NameLookupEndToEndTest, SilentResolverIsCancelledWithEscapeOnAnXDisplay)
{
    if (!PrivateNetwork::InChild()) {
        PrivateNetwork::RunThisTestInChild();
        return;
    }
    // The real program on a virtual X display, its window found and answered as a person would.
    if (!XvfbDisplay::Available())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    Prepare();
    // A resolver that stays silent for longer than the test lasts.
    ASSERT_TRUE(PrivateNetwork::ReplaceFile("/etc/resolv.conf", PrivateNetwork::ResolverConfiguration(30)));
    m_Dns.Set(Answer::Never(), Answer::Never());
    XvfbDisplay display;
    ASSERT_TRUE(display.Start());
    display.AddTo(m_Env);

    const XRun run = display.Run(kProgram, {Link("alm.test")}, m_Env,
                                 XKey{QStringLiteral("Contacting alm.test…"), QStringLiteral("Escape")}, kRunMs);
    ASSERT_GE(run.shownMs, 0) << run.stdErr.toStdString();
    // The window is due 500 ms into the look-up (measured in process above); the program's start
    // comes on top, which a sanitizer build on a busy machine makes seconds.
    EXPECT_LT(run.shownMs, 10000);
    ASSERT_TRUE(run.finished) << "Escape did not end the run: " << run.stdErr.toStdString();
    // Process teardown included, which a busy machine can make long; the cancel itself is
    // measured in-process. Without a cancel the run would not end before the resolver's 30 s.
    EXPECT_LT(run.ms - run.pressedMs, 5000);
    EXPECT_TRUE(run.normalExit);
    // A cancelled wait did not hand the link on.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Opened().isEmpty());
    EXPECT_FALSE(run.stdErr.contains(QStringLiteral("Could not connect")))
        << "no box after a cancel: " << run.stdErr.toStdString();
}
