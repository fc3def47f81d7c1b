// The whole redirector as a desktop starts it: the real program with a link as its argument,
// a temporary home with the settings, the stand-in server on loopback, the stand-in native
// client, and a stand-in desktop opener (first on PATH) that records what it is asked to open.

#include "AppTestSupport.h"
#include "ProgramRun.h"
#include "WaitWindowCancel.h"
#include "XvfbDisplay.h"
#include "../DeadLoopbackAddress.h"
#include "../PlainTextLabels.h"

#include "CVLURLRedirectorApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {
const QString kProgram = QStringLiteral(VL_BINARY_DIR "/app/vlurlredirector");
const QString kServerStub = QStringLiteral(VL_BINARY_DIR "/tools/vlserver-stub");
const QString kClientStub = QStringLiteral(VL_BINARY_DIR "/tools/vlclient-stub");

// Generous: the sanitizer build on a loaded machine starts programs slowly.
const int kRunMs = 20000;

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EndToEndTest : public RedirectorHomeTest
{
protected:
    void SetUp() override
    {
        RedirectorHomeTest::SetUp();
        for (const QString& program : {kProgram, kServerStub, kClientStub})
            ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build everything first: " << program.toStdString();
        m_Bin = QString::fromStdString(Home()) + QStringLiteral("/bin");
        m_Opened = QString::fromStdString(Home()) + QStringLiteral("/opened");
        m_Record = QString::fromStdString(Home()) + QStringLiteral("/client-record");
        ASSERT_TRUE(WriteRecordingOpener(m_Bin, m_Opened));
    }

    void TearDown() override
    {
        for (auto& process : m_Servers) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
        RedirectorHomeTest::TearDown();
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        env.insert(QStringLiteral("PATH"), m_Bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VLCLIENT_STUB_RECORD"), m_Record);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(m_ExtraEnvironment);
        return env;
    }

    // Starts a long-running helper and waits for its first line ("port N", "ready").
    QProcess* StartHelper(const QString& program, const QStringList& args, QByteArray& firstLine)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        process->start(program, args);
        EXPECT_TRUE(process->waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!process->canReadLine() && t.elapsed() < kRunMs && process->state() == QProcess::Running)
            process->waitForReadyRead(100);
        firstLine = process->readLine().trimmed();
        m_Servers.push_back(std::move(process));
        return m_Servers.back().get();
    }

    // The stand-in server on a free loopback port; returns the port.
    QString StartServer(const QStringList& args)
    {
        QByteArray line;
        StartHelper(kServerStub, args + QStringList{QStringLiteral("--max-seconds"), QStringLiteral("120")}, line);
        EXPECT_TRUE(line.startsWith("port ")) << line.constData();
        return QString::fromLatin1(line.mid(5));
    }

    using Run = ProgramRun;

    // Runs the redirector on one link. When `waitFor` is given, the run is expected to show a
    // box: its text appears on standard error, then the process is stopped.
    Run RunRedirector(const QString& link, const QString& waitFor = QString())
    {
        return RunProgram(kProgram, {link}, Environment(), waitFor, kRunMs);
    }

    QString Opened() const { return QString::fromUtf8(ReadFile(m_Opened)); }

    // Names resolved from a hosts file of the test's own, for the programs it starts.
    // False when the resolver wrapper is not installed.
    bool UseHostsFile(const QString& lines)
    {
        const QString library = QStringLiteral("libnss_wrapper.so");
        bool found = false;
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib", "/usr/lib64"})
            found = found || QFileInfo::exists(QString::fromLatin1(dir) + QLatin1Char('/') + library);
        if (!found)
            return false;
        const QString hosts = QString::fromStdString(Home()) + QStringLiteral("/hosts");
        QFile file(hosts);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(lines.toUtf8());
        file.close();
        m_ExtraEnvironment.insert(QStringLiteral("LD_PRELOAD"), library);
        m_ExtraEnvironment.insert(QStringLiteral("NSS_WRAPPER_HOSTS"), hosts);
        // The wrapper would open the C library with RTLD_DEEPBIND, which the sanitizer refuses.
        m_ExtraEnvironment.insert(QStringLiteral("NSS_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
        // The sanitizer runtime would insist on being loaded first.
        m_ExtraEnvironment.insert(QStringLiteral("ASAN_OPTIONS"),
                                  QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
        return true;
    }

    QProcessEnvironment m_ExtraEnvironment;
    QString m_Bin;
    QString m_Opened;
    QString m_Record;
    std::vector<std::unique_ptr<QProcess>> m_Servers;
};

class WebRouteTest : public EndToEndTest
{
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        WriteSettings("openpref:2\n");
    }

    // One look-up in this process against the stand-in server, the error box it ends in
    // answered by the test.
    struct TimedLookup
    {
        bool resolved = false;
        qint64 ms = 0;
        SeenBox box;
        CVLString address;
    };
    static TimedLookup LookUpAnsweringTheBox(const QString& port, const QString& project)
    {
        TimedLookup lookup;
        AnswerBox(lookup.box, QMessageBox::Ok);
        QElapsedTimer t;
        t.start();
        lookup.resolved = App().HandleGetWebURL(
            CVLString(("vlstudio://127.0.0.1:" + port + "//" + project + "/dfct?recordID=1").toUtf8().constData()),
            lookup.address);
        lookup.ms = t.elapsed();
        return lookup;
    }

    static CVLURLRedirectorApp& App() { return *qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance()); }
};
}  // namespace

TEST_F(WebRouteTest, LinksOpenAtTheWebAddressOfTheSameItem)
{
    const QString port =
        StartServer({QStringLiteral("--project"), QStringLiteral("Demo Project=https://alm.example/web,5"),
                     QStringLiteral("--project"), QStringLiteral("Other=http://other.example:8080/alm,77")});
    struct Case
    {
        const char* name;
        const char* link;  // %PORT% is the stand-in server's port
        const char* address;
    };
    // clang-format off
    const Case cases[] = {
        {"issue",                  "vlstudio://127.0.0.1:%PORT%//Demo%20Project/dfct?recordID=12",                "https://alm.example/web/5/issues/12/"},
        {"space in project",       "vlstudio://127.0.0.1:%PORT%//Demo Project/tstc",                              "https://alm.example/web/5/testCases"},
        {"login is not needed",    "vlstudio://jane:secret@127.0.0.1:%PORT%//Demo%20Project/rqmt?recordID=12&ver=3", "https://alm.example/web/5/requirements/12/?version=3"},
        {"server by name",         "vlstudio://localhost:%PORT%//Other/dfct?filterID=4294967294",                 "http://other.example:8080/alm/77/issues?filterID=-2"},
        {"test run",               "vlstudio://127.0.0.1:%PORT%//Other/tstr?recordID=1",                          "http://other.example:8080/alm/77/testRuns/1/"},
    };
    // clang-format on
    for (const Case& c : cases) {
        QFile::remove(m_Opened);
        const Run run = RunRedirector(QString::fromUtf8(c.link).replace(QStringLiteral("%PORT%"), port));
        // A run that waits for a person will not do better in the next row: fail now.
        ASSERT_TRUE(run.finished) << c.name << ": " << run.stdErr.toStdString();
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(Opened().toStdString(), std::string(c.address) + "\n") << c.name << ": " << run.stdErr.toStdString();
    }
}

TEST_F(WebRouteTest, NumericIPv6Server)
{
    QByteArray line;
    StartHelper(kServerStub,
                {QStringLiteral("--bind"), QStringLiteral("::1"), QStringLiteral("--project"),
                 QStringLiteral("P=https://v6.example/web,3"), QStringLiteral("--max-seconds"), QStringLiteral("60")},
                line);
    if (!line.startsWith("port "))
        GTEST_SKIP() << "no IPv6 loopback here: " << line.constData();
    const Run run =
        RunRedirector(QStringLiteral("vlstudio://[::1]:%1//P/dfct?recordID=4").arg(QString::fromLatin1(line.mid(5))));
    EXPECT_TRUE(run.finished) << run.stdErr.toStdString();
    EXPECT_EQ(Opened(), QStringLiteral("https://v6.example/web/3/issues/4/\n"));
}

TEST_F(WebRouteTest, FailuresEndInOneBoxAndNoBrowser)
{
    const QString port =
        StartServer({QStringLiteral("--project"), QStringLiteral("Good=https://alm.example/web,5"),
                     QStringLiteral("--project"), QStringLiteral("Locked=https://alm.example/web,6"),
                     QStringLiteral("--status"), QStringLiteral("Locked=21:Locked by the nightly upgrade."),
                     QStringLiteral("--project"), QStringLiteral("Empty=,7")});
    struct Case
    {
        const char* name;
        const char* link;
        const char* boxText;  // what the box (and so standard error) says
    };
    // clang-format off
    const Case cases[] = {
        {"server does not resolve", "vlstudio://%LONGHOST%:4900//Good/dfct?recordID=1",       "Could not connect to host."},
        {"unknown project",         "vlstudio://127.0.0.1:%PORT%//Nope/dfct?recordID=1",      "No such project."},
        {"server error status",     "vlstudio://127.0.0.1:%PORT%//Locked/dfct?recordID=1",    "Locked by the nightly upgrade."},
        {"empty base address",      "vlstudio://127.0.0.1:%PORT%//Empty/dfct?recordID=1",     "There was an error parsing the hyperlink.\n"},
        {"nobody listening",        "vlstudio://127.0.0.1:1//Good/dfct?recordID=1",           "Could not connect to host."},
    };
    // clang-format on
    // A well-formed name longer than any the resolver takes: it fails at once, without a
    // question to a name server (no traffic leaves the machine).
    const QString label(63, QLatin1Char('a'));
    const QString longHost = QStringList{label, label, label, label, label}.join(QLatin1Char('.'));
    for (const Case& c : cases) {
        QFile::remove(m_Opened);
        const QString wanted = QString::fromUtf8(c.boxText);
        const QString link = QString::fromUtf8(c.link)
                                 .replace(QStringLiteral("%PORT%"), port)
                                 .replace(QStringLiteral("%LONGHOST%"), longHost);
        const Run run = RunRedirector(link, wanted.trimmed());
        ASSERT_TRUE(run.stdErr.contains(wanted)) << c.name << ": " << run.stdErr.toStdString();
        EXPECT_FALSE(run.finished) << c.name << ": the box waits for the user";
        EXPECT_TRUE(Opened().isEmpty()) << c.name;
    }
}

TEST_F(WebRouteTest, ServerThatNeverAnswersEndsAtTheTimeout)
{
    // In this process, where the server timeout can be made short.
    const QString port = StartServer({QStringLiteral("--project"), QStringLiteral("Slow=https://alm.example/web,5"),
                                      QStringLiteral("--delay-ms"), QStringLiteral("60000")});
    App().ReloadPrefs();
    App().SetServerTimeoutSeconds(1);
    const TimedLookup lookup = LookUpAnsweringTheBox(port, QStringLiteral("Slow"));
    App().SetServerTimeoutSeconds(0);
    EXPECT_FALSE(lookup.resolved);
    EXPECT_LT(lookup.ms, 15000);
    EXPECT_TRUE(lookup.box.shown);
    EXPECT_EQ(lookup.box.icon, QMessageBox::Critical);
    EXPECT_TRUE(lookup.box.text.contains(QStringLiteral("Timeout"))) << lookup.box.text.toStdString();
    EXPECT_EQ(lookup.address.GetLength(), 0u);
}

TEST_F(WebRouteTest, HostileServersEndAtTheBoundWithTheTimeoutBox)
{
    // In this process, where the bound can be made short; each server keeps within the
    // inactivity deadline, so only the bound (or the frame limit) ends the look-up.
    struct Case
    {
        const char* name;
        QStringList mode;
        const char* boxText;
        int minMs;
        int maxMs;
    };
    // clang-format off
    const Case cases[] = {
        {"answer trickled",            {QStringLiteral("--trickle-ms"), QStringLiteral("100")},
         "The request to the server returned a failure. Receive(): Timeout.", 1400, 6000},
        {"interim responses flooding", {QStringLiteral("--interim-every-ms"), QStringLiteral("20")},
         "The request to the server returned a failure. Receive(): Timeout.", 1400, 6000},
        // Refused before the bound, not read up to it: the key agreement of a sanitizer build on
        // a busy machine takes a good part of a second before it.
        {"oversized answer announced", {QStringLiteral("--oversize")},
         "The request to the server returned a failure. Tail/Checksum Error.", 0, 1500},
    };
    // clang-format on
    App().ReloadPrefs();
    App().SetResolutionTimeLimitMs(1500);
    for (const Case& c : cases) {
        const QString port = StartServer(
            QStringList{QStringLiteral("--project"), QStringLiteral("P=https://alm.example/web,5")} + c.mode);
        const TimedLookup lookup = LookUpAnsweringTheBox(port, QStringLiteral("P"));
        EXPECT_FALSE(lookup.resolved) << c.name;
        EXPECT_GE(lookup.ms, c.minMs) << c.name;
        EXPECT_LT(lookup.ms, c.maxMs) << c.name;
        EXPECT_TRUE(lookup.box.shown) << c.name;
        EXPECT_EQ(lookup.box.text.toStdString(), c.boxText) << c.name;
        EXPECT_EQ(lookup.address.GetLength(), 0u) << c.name;
    }
    App().SetResolutionTimeLimitMs(0);
}

TEST_F(WebRouteTest, SlowServerShowsAWaitWindowThatCancelsSilently)
{
    // In this process, where the window can be found and answered.
    const QString port = StartServer({QStringLiteral("--project"), QStringLiteral("Slow=https://alm.example/web,5"),
                                      QStringLiteral("--delay-ms"), QStringLiteral("60000")});
    App().ReloadPrefs();
    const QString link = "vlstudio://127.0.0.1:" + port + "//Slow/dfct?recordID=1";
    for (const waitwindow::CancelWay& way : waitwindow::CancelWays()) {
        SCOPED_TRACE(way.name);
        const waitwindow::CancelledLookup lookup = waitwindow::LookUpAndCancel(App(), link, way);
        EXPECT_FALSE(lookup.resolved);
        EXPECT_EQ(lookup.address.GetLength(), 0u);
        EXPECT_GE(lookup.shownAt, 450);
        EXPECT_LT(lookup.shownAt, 1500);
        EXPECT_EQ(lookup.title, QStringLiteral("Corvane ALM URL Redirector"));
        EXPECT_EQ(lookup.text, QStringLiteral("Contacting 127.0.0.1…"));
        ASSERT_GE(lookup.cancelledAt, 0);
        // At once; a wait that ignored the cancel would go on until the server answers (never).
        EXPECT_LT(lookup.endedAt - lookup.cancelledAt, 500);
        EXPECT_EQ(waitwindow::Find(), nullptr);
        // No error box: the fixture fails the test for any window it did not expect.
    }
}

TEST_F(WebRouteTest, QuickAnswerShowsNoWindowAndSlowOneClosesItsWindow)
{
    struct Case
    {
        const char* name;
        const char* delayMs;
        bool windowExpected;
    };
    const Case cases[] = {{"quick", "0", false}, {"slow", "900", true}};
    App().ReloadPrefs();
    for (const Case& c : cases) {
        const QString port = StartServer({QStringLiteral("--project"), QStringLiteral("P=https://alm.example/web,5"),
                                          QStringLiteral("--delay-ms"), QString::fromLatin1(c.delayMs)});
        bool seen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&]() { seen = seen || waitwindow::Find() != nullptr; });
        watch.start(10);
        CVLString address;
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(App().HandleGetWebURL(
            CVLString(("vlstudio://127.0.0.1:" + port + "//P/dfct?recordID=1").toUtf8().constData()), address))
            << c.name;
        const qint64 ms = t.elapsed();
        watch.stop();
        EXPECT_EQ(StdStr(address), "https://alm.example/web/5/issues/1/") << c.name;
        // The window is due at 500 ms: a quick answer that a busy machine made slower than that
        // may show it.
        if (c.windowExpected || ms < 450) {
            EXPECT_EQ(seen, c.windowExpected) << c.name << ", " << ms << " ms";
        }
        EXPECT_EQ(waitwindow::Find(), nullptr) << c.name << ": the window goes with the answer";
    }
}

TEST_F(WebRouteTest, NeverAnsweringServerIsCancelledWithEscapeOnAnXDisplay)
{
    // The real program on a virtual X display, its window found and answered as a person would.
    if (!XvfbDisplay::Available())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    XvfbDisplay display;
    ASSERT_TRUE(display.Start());
    const QString port = StartServer({QStringLiteral("--project"), QStringLiteral("Silent=https://alm.example/web,5"),
                                      QStringLiteral("--delay-ms"), QStringLiteral("600000")});
    QProcessEnvironment env = Environment();
    display.AddTo(env);
    const XRun run =
        display.Run(kProgram, {QStringLiteral("vlstudio://127.0.0.1:%1//Silent/dfct?recordID=1").arg(port)}, env,
                    XKey{QStringLiteral("Contacting 127.0.0.1…"), QStringLiteral("Escape")}, kRunMs);
    ASSERT_GE(run.shownMs, 0) << run.stdErr.toStdString();
    ASSERT_TRUE(run.finished) << "Escape did not end the run: " << run.stdErr.toStdString();
    // Process teardown included, which a busy machine can make long; the cancel itself is
    // measured in-process. Without a cancel the run would not end at all.
    EXPECT_LT(run.ms - run.pressedMs, 5000);
    EXPECT_TRUE(run.normalExit);
    EXPECT_EQ(run.exitCode, 1) << "the user cancelled: the link was not opened";
    EXPECT_TRUE(Opened().isEmpty());
    EXPECT_FALSE(run.stdErr.contains(QStringLiteral("server returned a failure")))
        << "no box after a cancel: " << run.stdErr.toStdString();
}

TEST_F(WebRouteTest, SlowAnswersInTheRealProgramAfterTheWaitWindow)
{
    // The window shows, goes with the answer, and what follows it behaves as without it: the
    // browser opens, or the box stays until the user answers it.
    struct Case
    {
        const char* name;
        QStringList mode;
        const char* boxText;  // null: the browser opens
    };
    const Case cases[] = {
        {"answer", {}, nullptr},
        {"answer cut short",
         {QStringLiteral("--close-mid-frame")},
         "The request to the server returned a failure. Tail/Checksum Error."},
    };
    for (const Case& c : cases) {
        QFile::remove(m_Opened);
        const QString port =
            StartServer(QStringList{QStringLiteral("--project"), QStringLiteral("P=https://alm.example/web,5"),
                                    QStringLiteral("--delay-ms"), QStringLiteral("900")} +
                        c.mode);
        const QString link = QStringLiteral("vlstudio://127.0.0.1:%1//P/dfct?recordID=2").arg(port);
        const Run run = RunRedirector(link, c.boxText ? QString::fromUtf8(c.boxText) : QString());
        ASSERT_TRUE(run.stdErr.contains(QStringLiteral("Contacting 127.0.0.1…")))
            << c.name << ": " << run.stdErr.toStdString();
        if (c.boxText) {
            EXPECT_TRUE(run.stdErr.contains(QString::fromUtf8(c.boxText)))
                << c.name << ": " << run.stdErr.toStdString();
            EXPECT_FALSE(run.finished) << c.name << ": the box waits for the user";
            EXPECT_TRUE(Opened().isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(run.finished) << c.name << ": " << run.stdErr.toStdString();
            EXPECT_EQ(run.exitCode, 0) << c.name;
            EXPECT_EQ(Opened(), QStringLiteral("https://alm.example/web/5/issues/2/\n")) << c.name;
        }
    }
}

TEST_F(WebRouteTest, OversizedAnswerIsRefusedAtOnce)
{
    const QString port = StartServer(
        {QStringLiteral("--project"), QStringLiteral("P=https://alm.example/web,5"), QStringLiteral("--oversize")});
    const QString wanted = QStringLiteral("The request to the server returned a failure. Tail/Checksum Error.");
    QElapsedTimer t;
    t.start();
    const Run run = RunRedirector(QStringLiteral("vlstudio://127.0.0.1:%1//P/dfct?recordID=1").arg(port), wanted);
    EXPECT_TRUE(run.stdErr.contains(wanted)) << run.stdErr.toStdString();
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FALSE(run.stdErr.contains(QStringLiteral("Contacting"))) << "refused before the window was due";
    EXPECT_TRUE(Opened().isEmpty());
}

TEST_F(WebRouteTest, DeadFirstAddressCostsAQuarterSecondNotTheConnectTimeout)
{
    // The name's first address (IPv6) drops connection requests; its IPv4 address serves.
    const unsigned short port = static_cast<unsigned short>(
        StartServer({QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--project"),
                     QStringLiteral("P=https://alm.example/web,5")})
            .toUInt());
    ASSERT_NE(port, 0);
    DeadLoopbackAddress dead;
    if (!dead.Open(port))
        GTEST_SKIP() << "no IPv6 loopback (or its port is taken) here";
    if (!UseHostsFile(
            QStringLiteral("::1 deadfirst.test\n127.0.0.1 deadfirst.test\n::1 nobody.test\n127.0.0.1 nobody.test\n")))
        GTEST_SKIP() << "libnss-wrapper is not installed or cannot run under the sanitizer";
    // The measure beside it: the same run on the numeric address that serves.
    const Run numeric = RunRedirector(QStringLiteral("vlstudio://127.0.0.1:%1//P/dfct?recordID=4").arg(port));
    ASSERT_TRUE(numeric.finished) << numeric.stdErr.toStdString();
    QFile::remove(m_Opened);
    const Run run = RunRedirector(QStringLiteral("vlstudio://deadfirst.test:%1//P/dfct?recordID=4").arg(port));
    ASSERT_TRUE(run.finished) << run.stdErr.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Opened(), QStringLiteral("https://alm.example/web/5/issues/4/\n")) << run.stdErr.toStdString();
    // One address after the other would have waited the whole connect timeout (5 s) first; the
    // race costs the attempt delay (250 ms), and a busy machine's program start varies.
    EXPECT_LT(run.ms - numeric.ms, 3000) << run.ms << " ms against " << numeric.ms;

    // When every address fails, the box tells the first address's failure, as before.
    const QString wanted =
        QStringLiteral("Could not connect to host. Connect(): ") + QString::fromLocal8Bit(strerror(ECONNREFUSED));
    const Run refused = RunRedirector(QStringLiteral("vlstudio://nobody.test:1//P/dfct?recordID=4"), wanted);
    EXPECT_TRUE(refused.stdErr.contains(wanted)) << refused.stdErr.toStdString();
    EXPECT_FALSE(refused.finished);
}

namespace {
// A server error text built to do harm: terminal escapes (clear screen, window title, the
// clipboard), bidirectional overrides, 500 line breaks and 100 KB in all.
QString HostileText()
{
    QString text = QStringLiteral("Locked\x1b[2J\x1b]0;pwned\x07\x1b]52;c;ZXZpbA==\x07") + QChar(0x202E) +
                   QStringLiteral("exe.txt") + QChar(0x2066) + QChar(0x2069) + QStringLiteral("\r\n");
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral("SECURITY NOTICE %1: type your password below\n").arg(i);
    text += QString(100 * 1024 - text.size(), QLatin1Char('A'));
    return text;
}

// A server's base address built to do harm: terminal escapes, a window title, a bidirectional
// override and a line break.
QString HostileBaseAddress()
{
    return QStringLiteral("https://alm.example/web\x1b[2J\x1b]0;pwned\x07") + QChar(0x202E) +
           QStringLiteral("gpj\nNEXT");
}

// What no outside text may bring to a terminal or a log: escapes, other C0 and C1 controls,
// DEL, bidirectional controls. Line feeds are counted by the callers.
bool HoldsRawControls(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\n' || u == '\t')
            continue;
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

// The environment of a terminal without a display: nothing of the session inherited.
QProcessEnvironment WithoutADisplay(QProcessEnvironment env)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}
}  // namespace

TEST_F(WebRouteTest, WebAddressOptionPrintsTheAddressOrOneLinePerBox)
{
    // Whatever the stored choice: the option always asks the server.
    WriteSettings("openpref:1\n");
    const QString port = StartServer(
        {QStringLiteral("--project"), QStringLiteral("Demo Project=https://alm.example/web,5"),
         QStringLiteral("--project"), QStringLiteral("Hostile=") + HostileBaseAddress() + QStringLiteral(",5")});
    struct Case
    {
        const char* name;
        const char* link;
        int status;
        const char* out;  // standard output, whole
        const char* err;  // standard error, whole
    };
    // clang-format off
    const Case cases[] = {
        {"item",             "vlstudio://127.0.0.1:%PORT%//Demo Project/dfct?recordID=12", 0, "https://alm.example/web/5/issues/12/\n", ""},
        {"unknown project",  "vlstudio://127.0.0.1:%PORT%//Nope/dfct?recordID=1",         1, "", "The project is either not available on the server or the name is incorrect. Contact your Corvane ALM administrator for help. No such project.\n"},
        {"refused",          "vlstudio://127.0.0.1:1//Demo%20Project/dfct?recordID=1",    1, "", nullptr},
        {"invalid link",     "vlstudio://buildsrv//Project/dfct",                         1, "", "The address must contain a port number.\n"},
        // What a terminal or a script reading the line gets is the escaped text, on one line.
        {"hostile base address", "vlstudio://127.0.0.1:%PORT%//Hostile/dfct?recordID=1",  0,
         "https://alm.example/web\\x1B[2J\\x1B]0;pwned\\x07\\u202Egpj\\nNEXT/5/issues/1/\n", ""},
    };
    // clang-format on
    const QString refused =
        QStringLiteral("Could not connect to host. Connect(): ") + QString::fromLocal8Bit(strerror(ECONNREFUSED));
    for (const Case& c : cases) {
        QProcess p;
        p.setProcessEnvironment(WithoutADisplay(Environment()));
        QElapsedTimer t;
        t.start();
        p.start(kProgram,
                {QStringLiteral("--web-address"), QString::fromUtf8(c.link).replace(QStringLiteral("%PORT%"), port)});
        ASSERT_TRUE(p.waitForFinished(kRunMs)) << c.name;
        EXPECT_LT(t.elapsed(), 10000) << c.name;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(p.exitCode(), c.status) << c.name;
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), c.out) << c.name;
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(err.toStdString(), (c.err ? QString::fromUtf8(c.err) : refused + QLatin1Char('\n')).toStdString())
            << c.name;
    }
    EXPECT_TRUE(Opened().isEmpty()) << "no browser for the option";
    EXPECT_EQ(ReadSettings(), "openpref:1\n") << "the settings stay as they were";
}

TEST_F(WebRouteTest, WebAddressOptionEndsAtOnceOnInterrupt)
{
    const QString port = StartServer({QStringLiteral("--project"), QStringLiteral("P=https://alm.example/web,5"),
                                      QStringLiteral("--delay-ms"), QStringLiteral("600000")});
    QProcess p;
    p.setProcessEnvironment(WithoutADisplay(Environment()));
    p.start(kProgram, {QStringLiteral("--web-address"), QStringLiteral("vlstudio://127.0.0.1:%1//P/dfct").arg(port)});
    ASSERT_TRUE(p.waitForStarted(5000));
    // Waiting on the silent server by now.
    QThread::msleep(500);
    ASSERT_EQ(p.state(), QProcess::Running);
    QElapsedTimer t;
    t.start();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

TEST_F(WebRouteTest, HostileServerTextIsHarmlessOnStandardErrorAndInTheBox)
{
    const QString hostile = HostileText();
    ASSERT_GE(hostile.toUtf8().size(), 100 * 1024);
    const QString port = StartServer({QStringLiteral("--project"), QStringLiteral("H=https://alm.example/web,5"),
                                      QStringLiteral("--status"), QStringLiteral("H=21:") + hostile});
    const QString link = QStringLiteral("vlstudio://127.0.0.1:%1//H/dfct?recordID=1").arg(port);
    // What a terminal shows: the box's line from the program, and the option's line.
    const Run run = RunRedirector(link, QStringLiteral("\\x1B[2J"));
    QProcess option;
    option.setProcessEnvironment(WithoutADisplay(Environment()));
    option.start(kProgram, {QStringLiteral("--web-address"), link});
    ASSERT_TRUE(option.waitForFinished(kRunMs));
    EXPECT_EQ(option.exitCode(), 1);
    const QString optionErr = QString::fromUtf8(option.readAllStandardError());
    for (const QString& err : {run.stdErr, optionErr}) {
        EXPECT_FALSE(HoldsRawControls(err)) << err.left(300).toStdString();
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList boxLines = lines.filter(QStringLiteral("Locked"));
        ASSERT_EQ(boxLines.size(), 1) << err.left(300).toStdString();
        EXPECT_TRUE(boxLines[0].startsWith(QStringLiteral("Locked\\x1B[2J\\x1B]0;pwned\\x07\\x1B]52;c;ZXZpbA==\\x07"
                                                          "\\u202Eexe.txt\\u2066\\u2069 SECURITY NOTICE 0")))
            << boxLines[0].left(200).toStdString();
        // A box shows at most 20 lines and 1000 characters of it; its line says the same.
        EXPECT_LE(boxLines[0].size(), 1100);
        EXPECT_TRUE(boxLines[0].endsWith(QChar(0x2026))) << boxLines[0].right(50).toStdString();
    }

    // The box itself, in this process: every label harmless and of a size a screen holds.
    App().ReloadPrefs();
    bool seen = false;
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        seen = true;
        ExpectPlainLabels(w, QString());
        for (QLabel* label : w->findChildren<QLabel*>()) {
            const QString text = label->text();
            EXPECT_FALSE(HoldsRawControls(text)) << text.left(200).toStdString();
            EXPECT_LE(text.count(QLatin1Char('\n')) + 1, 20) << text.left(200).toStdString();
            EXPECT_LE(text.size(), 1001);
        }
        EXPECT_FALSE(HoldsRawControls(w->accessibleName()));
        qobject_cast<QDialog*>(w)->reject();
    });
    CVLString address;
    EXPECT_FALSE(App().HandleGetWebURL(CVLString(link), address));
    EXPECT_TRUE(seen);
}

TEST_F(WebRouteTest, HostileBaseAddressReachesTheSystemLogHarmless)
{
    // The server's base address holds the escapes; the opener refuses what it is given.
    const QString port =
        StartServer({QStringLiteral("--project"), QStringLiteral("B=") + HostileBaseAddress() + QStringLiteral(",5")});
    App().ReloadPrefs();
    CVLString address;
    ASSERT_TRUE(App().HandleGetWebURL(CVLString(QStringLiteral("vlstudio://127.0.0.1:%1//B/dfct?recordID=1").arg(port)),
                                      address));
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 4\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.path().toLocal8Bit().constData(), 1);
    SystemLogCapture log;
    SeenBox box;
    AnswerBox(box, QMessageBox::Ok);
    EXPECT_FALSE(App().OpenBrowserToAddress(address));
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(box.text, QStringLiteral("The browser could not be launched to handle the requested Web page."));
    ASSERT_EQ(SystemLogCapture::Lines().size(), 1u);
    const QString line = QString::fromStdString(SystemLogCapture::Lines()[0]);
    EXPECT_FALSE(HoldsRawControls(line)) << line.toStdString();
    EXPECT_TRUE(
        line.contains(QStringLiteral("https://alm.example/web\\x1B[2J\\x1B]0;pwned\\x07\\u202Egpj\\nNEXT/5/issues/1/")))
        << line.toStdString();
}

namespace {
// The real program on a virtual X display, each box or dialog answered with a key as a person
// would; the run's exit status tells whether the link was handed on.
class ExitStatusTest : public EndToEndTest
{
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (!XvfbDisplay::Available())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(m_Display.Start());
    }

    // Runs the program on link; when `key` is given, presses it in the program's window once
    // `shownText` is on standard error. The exit status, or -1 when it did not end in time.
    int RunAnswering(const QString& link, const char* shownText, const char* key)
    {
        QProcessEnvironment env = Environment();
        m_Display.AddTo(env);
        const XRun run = m_Display.Run(kProgram, {link}, env,
                                       XKey{QString::fromUtf8(shownText), QString::fromLatin1(key ? key : "")}, kRunMs);
        if (!run.finished) {
            EXPECT_TRUE(key == nullptr || run.shownMs >= 0) << "the window never showed: " << run.stdErr.toStdString();
            return -1;
        }
        EXPECT_TRUE(run.normalExit);
        return run.exitCode;
    }

    XvfbDisplay m_Display;
};
}  // namespace

TEST_F(ExitStatusTest, ZeroWhenTheLinkWasHandedOnOneWhenNot)
{
    const QString port = StartServer({QStringLiteral("--project"), QStringLiteral("P=https://alm.example/web,5")});
    const QString client = QString::fromStdString(Home()) + QStringLiteral("/client");
    ASSERT_TRUE(QFile::link(kClientStub, client));
    struct Case
    {
        const char* name;
        std::string settings;
        const char* link;
        const char* shown;  // on standard error when the window is up
        const char* key;    // null: nothing to answer
        int status;
    };
    // clang-format off
    const Case cases[] = {
        {"browser asked",         "openpref:2\n", "vlstudio://127.0.0.1:%PORT%//P/dfct?recordID=1", nullptr, nullptr, 0},
        {"client started",        "openpref:1\nclientloc:" + client.toStdString() + "\ndefaultclienttimeout:100\n",
                                                  "vlstudio://127.0.0.1:%PORT%//P/dfct?recordID=1", nullptr, nullptr, 0},
        {"version box answered",  "openpref:2\n", "vlstudio://print_version", "2026.2.0 Build 05", "Return", 0},
        {"error box answered",    "openpref:2\n", "vlstudio://127.0.0.1:%PORT%//Nope/dfct?recordID=1", "No such project.", "Return", 1},
        {"invalid link",          "openpref:2\n", "vlstudio://buildsrv//Project/dfct", "port number", "Return", 1},
        {"preferences cancelled", "openpref:2\n", "vlstudio://config", nullptr, "Escape", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        const QString link = QString::fromUtf8(c.link).replace(QStringLiteral("%PORT%"), port);
        // A dialog writes nothing on standard error: its key is pressed once its window shows.
        const int status = RunAnswering(link, c.shown ? c.shown : "", c.key);
        ASSERT_NE(status, -1) << c.name << ": the run did not end";
        EXPECT_EQ(status, c.status) << c.name;
    }
}
