// The links a desktop hands over, through the real program: each gets an answer at once, on an
// X display (Xvfb), on a Wayland display (weston's headless backend) and in the terminal.

#include "AppTestSupport.h"
#include "ProgramRun.h"
#include "XvfbDisplay.h"

#include "CVLDisplayCheck.h"
#include "CVLHyperlink.h"
#include "CVLURLRedirectorApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>
#include <string>

namespace {
const QString kProgram = QStringLiteral(VL_BINARY_DIR "/app/vlurlredirector");
const QByteArray kNoDisplay = "cannot open a display";

// A program of the test's own (weston) that lives as long as the object.
class Helper
{
public:
    ~Helper()
    {
        if (m_Process.state() != QProcess::NotRunning) {
            m_Process.kill();
            m_Process.waitForFinished(5000);
        }
    }
    QProcess& Process() { return m_Process; }

private:
    QProcess m_Process;
};

class LinkReceptionTest : public RedirectorHomeTest
{
protected:
    void SetUp() override
    {
        RedirectorHomeTest::SetUp();
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << "build the vlurlredirector target first";
        ASSERT_TRUE(m_Ipc.isValid());
    }

    // Nothing of the session inherited: the display is the test's own.
    QProcessEnvironment BaseEnvironment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("TMPDIR"), m_Ipc.path());
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    // Runs the program with the link until it ends or `limitMs` pass, with no X display to
    // answer a box: `boxText`, a box with this text is expected (its text reaches standard
    // error), and the program is stopped once the text is seen.
    static ProgramRun Run(const QString& link, const QProcessEnvironment& env, const QString& boxText,
                          int limitMs = 15000)
    {
        return RunProgram(kProgram, {link}, env, boxText, limitMs);
    }

    std::string Recorded(const QString& name) const
    {
        QFile f(QString::fromStdString(Home()) + QLatin1Char('/') + name);
        for (int i = 0; i < 100; ++i) {
            if (f.open(QIODevice::ReadOnly))
                return f.readAll().toStdString();
            QThread::msleep(20);
        }
        return std::string();
    }

    // The native route with a client stand-in that records its arguments and whether it was
    // given QT_QPA_PLATFORM; no client takes the link from the segment within 100 ms.
    void ChooseRecordingClient()
    {
        const QString home = QString::fromStdString(Home());
        const QString client = home + QStringLiteral("/client.sh");
        QFile script(client);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + home.toUtf8() +
                     "/client-args'\necho \"QT_QPA_PLATFORM=${QT_QPA_PLATFORM-unset}\" > '" + home.toUtf8() +
                     "/client-env'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        WriteSettings("openpref:1\nclientloc:" + client.toStdString() + "\ndefaultclienttimeout:100\n");
    }

    QTemporaryDir m_Ipc;
};
}  // namespace

// The links of the toolkit's URL class refuses: each gets the link check's answer at once, a
// box and status 1 when refused, the client when accepted; none waits five seconds for nothing.
TEST_F(LinkReceptionTest, EveryLinkGetsAnAnswerOnAnXDisplay)
{
    if (!XvfbDisplay::Available())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    XvfbDisplay display;
    ASSERT_TRUE(display.Start()) << "Xvfb gave no display number";
    // The display alone, as a desktop hands it over: the program picks the platform itself.
    QProcessEnvironment env = BaseEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    ChooseRecordingClient();
    const QString portError = QStringLiteral("A parsing error occurred when reading the port number.");
    const QString label(64, QLatin1Char('a'));
    struct Case
    {
        const char* name;
        QString link;
        QString box;         // empty: no box, the client is started
        std::string handed;  // the link the client is given
    };
    const Case cases[] = {
        {"port 99999", QStringLiteral("vlstudio://127.0.0.1:99999//P/dfct?recordID=1"), portError, ""},
        {"letters in the port", QStringLiteral("vlstudio://127.0.0.1:49OO//P/dfct?recordID=1"), portError, ""},
        {"no closing bracket", QStringLiteral("vlstudio://[bad"),
         QStringLiteral("The server name syntax is incorrect."), ""},
        {"blank in the host", QStringLiteral("vlstudio://build srv:4900//P/dfct?recordID=1"), QString(),
         "vlstudio://build%20srv:4900//P/dfct?recordID=1"},
        {"64-character label", QStringLiteral("vlstudio://%1.example:4900//P/dfct?recordID=1").arg(label), QString(),
         "vlstudio://" + label.toStdString() + ".example:4900//P/dfct?recordID=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(QUrl(c.link).isValid()) << "the toolkit's URL class accepts it: no case for this test";
        QFile::remove(QString::fromStdString(Home()) + QStringLiteral("/client-args"));
        // A box is answered with Return, as a person would.
        const XRun run = display.Run(kProgram, {c.link}, env,
                                     XKey{c.box, c.box.isEmpty() ? QString() : QStringLiteral("Return")}, 15000);
        ASSERT_TRUE(run.finished) << run.stdErr.toStdString();
        if (!c.box.isEmpty()) {
            EXPECT_TRUE(run.stdErr.contains(c.box)) << run.stdErr.toStdString();
            EXPECT_EQ(run.exitCode, 1) << "a refused link: not handed on";
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Home()) + QStringLiteral("/client-args")));
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
            EXPECT_EQ(Recorded(QStringLiteral("client-args")), "-link\n" + c.handed + "\n");
        }
        // An answer at once, not after the five seconds of waiting for a link.
        EXPECT_LT(run.shownMs >= 0 ? run.shownMs : run.ms, 4500) << run.stdErr.toStdString();
    }
}

// A session with a Wayland display and no X display (a compositor started from a console sets
// no XDG_SESSION_TYPE): the link opens there, and programs the redirector starts see the
// environment it was given.
TEST_F(LinkReceptionTest, AWaylandDisplayAloneIsEnough)
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        GTEST_SKIP() << "weston is needed";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = QStringLiteral("vl-test-wayland");
    QProcessEnvironment env = BaseEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    Helper compositor;
    compositor.Process().setProcessEnvironment(env);
    compositor.Process().start(weston,
                               {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket,
                                QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
    ASSERT_TRUE(compositor.Process().waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(runtime.path() + QLatin1Char('/') + socket) && t.elapsed() < 10000 &&
           compositor.Process().state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(runtime.path() + QLatin1Char('/') + socket))
        << compositor.Process().readAllStandardError().toStdString();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);

    // A box shows: its text on standard error, no display line.
    {
        QString version;
        CVLURLRedirectorApp::GetVersionStr(version);
        const QString firstLine = version.section(QLatin1Char('\n'), 0, 0);
        const ProgramRun run = Run(QStringLiteral("vlstudio://print_version"), env, firstLine, 10000);
        EXPECT_FALSE(run.finished) << "the box waits for the user: " << run.stdErr.toStdString();
        EXPECT_FALSE(run.stdErr.contains(QString::fromLatin1(kNoDisplay))) << run.stdErr.toStdString();
        EXPECT_TRUE(run.stdErr.contains(firstLine)) << run.stdErr.toStdString();
    }
    // A link handed to the client, which does not inherit the platform the redirector chose.
    ChooseRecordingClient();
    const ProgramRun run = Run(QStringLiteral("vlstudio://127.0.0.1:4900//P/dfct?recordID=1"), env, QString());
    ASSERT_TRUE(run.finished) << run.stdErr.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    EXPECT_EQ(Recorded(QStringLiteral("client-args")), "-link\nvlstudio://127.0.0.1:4900//P/dfct?recordID=1\n");
    EXPECT_EQ(Recorded(QStringLiteral("client-env")), "QT_QPA_PLATFORM=unset\n");
}

TEST(DisplayCheckTest, WaylandIsAskedForOnlyWhenItIsTheOnlyDisplay)
{
    struct Case
    {
        const char* platform;
        const char* display;
        const char* wayland;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {nullptr,     nullptr, "wayland-0", "wayland"},
        {nullptr,     ":0",    "wayland-0", ""},
        {nullptr,     ":0",    nullptr,     ""},
        {"xcb",       nullptr, "wayland-0", ""},
        {"offscreen", nullptr, nullptr,     ""},
        {nullptr,     "",      "wayland-0", "wayland"},
        {nullptr,     nullptr, "",          ""},
    };
    // clang-format on
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    const bool had[] = {qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), qEnvironmentVariableIsSet("DISPLAY"),
                        qEnvironmentVariableIsSet("WAYLAND_DISPLAY")};
    const char* const names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    for (const Case& c : cases) {
        const char* values[] = {c.platform, c.display, c.wayland};
        for (int i = 0; i < 3; ++i)
            values[i] ? qputenv(names[i], values[i]) : qunsetenv(names[i]);
        EXPECT_EQ(CVLDisplayCheck::PlatformToAskFor().toStdString(), c.expected)
            << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.wayland ? c.wayland : "-");
        QString reason;
        EXPECT_TRUE(CVLDisplayCheck::DisplayMayBeThere(reason) || std::string(c.expected).empty());

        // The toolkit gets the choice as an argument behind the program's name; the
        // environment stays as it was.
        char program[] = "vlurlredirector";
        char link[] = "vlstudio://print_version";
        char* argv[] = {program, link, nullptr};
        CVLDisplayCheck::PlatformArguments arguments(2, argv);
        std::string joined;
        for (int i = 0; i < arguments.Count(); ++i)
            joined += std::string(arguments.Values()[i]) + " ";
        EXPECT_EQ(joined, std::string(c.expected).empty()
                              ? "vlurlredirector vlstudio://print_version "
                              : "vlurlredirector -platform wayland vlstudio://print_version ");
        EXPECT_EQ(arguments.Values()[arguments.Count()], nullptr);
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.platform));
    }
    for (int i = 0; i < 3; ++i)
        had[i] ? qputenv(names[i], saved[i]) : qunsetenv(names[i]);
}

TEST(DisplayCheckTest, AMissingWaylandPluginIsNamedByItsPackage)
{
    const QString withoutWayland = QStringLiteral(
        "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
        "application may fix this problem.\n\nAvailable platform plugins are: eglfs, linuxfb, minimal, "
        "offscreen, vnc, xcb.");
    const QString withWayland = QStringLiteral(
        "This application failed to start because no Qt platform plugin could be initialized.\n\nAvailable "
        "platform plugins are: eglfs, wayland-egl, wayland, xcb.");
    const QStringList notes = {QStringLiteral("Failed to create wl_display (No such file or directory)")};
    const QString missing = CVLDisplayCheck::PlatformFailureReason(QStringLiteral("wayland"), withoutWayland,
                                                                   {QStringLiteral("Could not find the plugin")});
    EXPECT_TRUE(missing.contains(QStringLiteral("qtwayland5"))) << missing.toStdString();
    EXPECT_TRUE(CVLDisplayCheck::NoDisplayLine(missing).contains(QStringLiteral("qtwayland5")));
    // The plugin is there but the compositor is not: the toolkit's own note says why.
    EXPECT_EQ(CVLDisplayCheck::PlatformFailureReason(QStringLiteral("wayland"), withWayland, notes), notes.front());
    // Wayland not asked for: no package to name.
    EXPECT_EQ(CVLDisplayCheck::PlatformFailureReason(QString(), withoutWayland, notes), notes.front());
    EXPECT_FALSE(CVLDisplayCheck::PlatformFailureReason(QString(), withoutWayland, {}).isEmpty());
}

// Format characters from a link reach standard error, as the box's text, escaped.
TEST_F(LinkReceptionTest, FormatCharactersReachStandardErrorEscaped)
{
    QProcessEnvironment env = BaseEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString key = QStringLiteral("a") + QChar(0x200E) + QChar(0x202E) + QChar(0x200B) + QChar(0x00AD) +
                        QChar(0xFEFF) + QString::fromUtf8("\xF3\xA0\x80\x81") + QStringLiteral("b");
    const QString link = QStringLiteral("vlstudio://127.0.0.1:4900//P/dfct?") + key + QStringLiteral("=1");
    const QString shown = QStringLiteral("The a\\u200E\\u202E\\u200B\\u00AD\\uFEFF\\uE0001b parameter is invalid.");
    const ProgramRun run = Run(link, env, shown + QLatin1Char('\n'), 10000);
    EXPECT_TRUE(run.stdErr.contains(shown + QLatin1Char('\n'))) << run.stdErr.toStdString();
    for (const QChar c : run.stdErr)
        EXPECT_NE(c.category(), QChar::Other_Format) << "raw U+" << std::hex << c.unicode();
}

// ... and the system log.
TEST_F(LinkReceptionTest, FormatCharactersReachTheSystemLogEscaped)
{
    const QString bin = QString::fromStdString(Home()) + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 4\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit());
    const std::string target = "https://x.example/\xE2\x80\x8F"
                               "a\xC2\xAD"
                               "b\xE2\x81\xA0\xF3\xA0\x81\xBF";
    SystemLogCapture log;
    EXPECT_FALSE(MVLaunchAssociatedApplication(CVLString(target.c_str()), nullptr));
    qputenv("PATH", path);
    ASSERT_EQ(SystemLogCapture::Lines().size(), 1u);
    const std::string& line = SystemLogCapture::Lines()[0];
    EXPECT_NE(line.find("\"https://x.example/\\u200Fa\\u00ADb\\u2060\\uE007F\""), std::string::npos) << line;
}
