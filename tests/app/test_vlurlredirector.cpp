// Runs the built program the way the desktop does: the link, if any, as its only argument.

#include "AppTestSupport.h"

#include "CVLCommandLineOptions.h"
#include "CVLHyperlink.h"
#include "CVLURLRedirectorApp.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
const QString kProgram = QStringLiteral(VL_BINARY_DIR "/app/vlurlredirector");

class ProgramTest : public RedirectorHomeTest
{
protected:
    // Builds the child's environment from the system one, points HOME at the test's own home and
    // picks the offscreen platform so no display is needed. A failed start is only a non-fatal
    // expectation, so the process object is returned either way.
    std::unique_ptr<QProcess> Start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In sanitizer builds, Qt's platform objects outliving main() must not change the status.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        // The colon is added only when a value already exists, so an empty value becomes just
        // "detect_leaks=0" and "halt_on_error=1" becomes "halt_on_error=1:detect_leaks=0".
        if (!asan.isEmpty())
            asan += QLatin1Char(':');
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral("detect_leaks=0"));
        p->setProcessEnvironment(env);
        p->start(kProgram, args);
        EXPECT_TRUE(p->waitForStarted(5000)) << kProgram.toStdString();
        return p;
    }

    // Waits until the program's standard error contains `wanted` (true), or gives up.
    static bool WaitForStdErr(QProcess& p, const QByteArray& wanted, QByteArray& seen, int ms = 5000)
    {
        // Output builds up in `seen` across polls, so a wanted text split over two reads is still
        // found.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            seen += p.readAllStandardError();
            if (seen.contains(wanted))
                return true;
            // Once the program has exited no more output can come, so waiting out the rest of the
            // time would only slow a failing test.
            if (p.state() == QProcess::NotRunning)
                break;
            p.waitForReadyRead(100);
        }
        // One last read picks up what the program wrote just before it exited or before time ran
        // out.
        seen += p.readAllStandardError();
        return seen.contains(wanted);
    }

    // The box waits for a person; the test has seen what it needs.
    static void Stop(QProcess& p)
    {
        // Killing is needed because the program would otherwise keep waiting. The wait then reaps
        // the process so none outlives the test.
        p.kill();
        p.waitForFinished(5000);
    }

    void SetUp() override
    {
        RedirectorHomeTest::SetUp();
        // A failed assertion in SetUp skips the test body, so a missing binary gives one clear
        // message instead of start failures.
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << "build the vlurlredirector target first";
    }
};
}  // namespace

// Both programs start together, so one timer measures both: the refused link must answer well
// inside the five seconds, while the bare start must take about five.
TEST_F(ProgramTest, QuitsByItselfWithoutALink)
{
    // Nothing at all: after the five seconds, status 0 and nothing shown. A link the toolkit's
    // URL class refuses is no longer "nothing": it gets the link check's answer at once.
    const QString invalidUrl = QStringLiteral("vlstudio://[bad");
    // This guards the premise: if the toolkit accepted this string, the test would no longer cover
    // a link the URL class refuses.
    ASSERT_FALSE(QUrl(invalidUrl).isValid());
    QElapsedTimer t;
    t.start();
    auto nothing = Start({});
    auto invalid = Start({invalidUrl});
    QByteArray seen;
    EXPECT_TRUE(WaitForStdErr(*invalid, "The server name syntax is incorrect.", seen, 4000)) << seen.constData();
    EXPECT_LT(t.elapsed(), 4500) << "the refused link waited for the quit time";
    Stop(*invalid);
    ASSERT_TRUE(nothing->waitForFinished(10000));
    const qint64 elapsed = t.elapsed();
    // Between 4.5 and 9 seconds leaves slack around the five-second quit time for slow or loaded
    // machines.
    EXPECT_GE(elapsed, 4500);
    EXPECT_LT(elapsed, 9000);
    EXPECT_EQ(nothing->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nothing->exitCode(), 0);
    // Only Qt's own start-up notes, no box text.
    const QByteArray err = nothing->readAllStandardError();
    EXPECT_FALSE(err.contains("Corvane")) << err.constData();
}

TEST_F(ProgramTest, VersionLinkReportsTheVersion)
{
    QString version;
    CVLURLRedirectorApp::GetVersionStr(version);
    // The version text may span several lines, but the program prints it as one line. The
    // expectation applies the same newline-to-space change and adds one final newline.
    version.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto p = Start({QStringLiteral("vlstudio://print_version")});
    QByteArray seen;
    EXPECT_TRUE(WaitForStdErr(*p, version.toUtf8() + '\n', seen)) << seen.constData();
    EXPECT_TRUE(version.startsWith(QStringLiteral("2026.2.0 Build 05 (")));
    Stop(*p);
}

TEST_F(ProgramTest, InvalidLinkReportsTheParserMessage)
{
    const QString link = QStringLiteral("vlstudio://buildsrv//Project/dfct");
    CVLString message;
    // The expected message comes from the same link check, applied to the link as the URL class
    // renders it. The test therefore follows that check's wording, and the false result confirms
    // the link really is invalid.
    ASSERT_FALSE(CVLHyperlink::isValidHyperlink(CVLString(QUrl(link).toString(QUrl::None)), message));
    auto p = Start({link});
    QByteArray seen;
    // The message is compared as raw bytes, taken from the buffer pointer and the stored length.
    EXPECT_TRUE(WaitForStdErr(*p, QByteArray(message.GetBufferPtr(), static_cast<int>(message.GetLength())), seen))
        << seen.constData();
    Stop(*p);
}

namespace {
// One command-line option as a terminal user types it: no display and no platform chosen.
struct OptionCase
{
    const char* name;
    QStringList args;
    const char* lang;  // LANG, or null for none
    // This is the exit code expected: 0 for an answered option and 2 for a usage error in the
    // table below.
    int status;
    bool usageOnStdOut;  // the usage text on standard output (else nothing there)
    bool usageOnStdErr;  // the usage text on standard error (else nothing there)
    // The expected first line of whichever stream carries the usage. It is not used when neither
    // usage flag is set, as for --version.
    const char* firstLine;
};

// A usage error (status 2) goes to standard error and an answer to standard output. An option
// after a link is still answered. In the last case, the control bytes in the option must be echoed
// as backslash-x escapes, so they reach the terminal as plain text.
const OptionCase kOptionCases[] = {
    {"help", {QStringLiteral("--help")}, nullptr, 0, true, false, "Usage: vlurlredirector LINK"},
    {"version", {QStringLiteral("--version")}, nullptr, 0, false, false, nullptr},
    {"unknown", {QStringLiteral("-x")}, nullptr, 2, false, true, "vlurlredirector: unknown option: -x"},
    {"prefixOfAnOption",
     {QStringLiteral("--vers")},
     nullptr,
     2,
     false,
     true,
     "vlurlredirector: unknown option: --vers"},
    {"qtPlatformOption",
     {QStringLiteral("-platform"), QStringLiteral("xcb")},
     nullptr,
     2,
     false,
     true,
     "vlurlredirector: unknown option: -platform"},
    {"optionAfterALink",
     {QStringLiteral("vlstudio://print_version"), QStringLiteral("--help")},
     nullptr,
     0,
     true,
     false,
     "Usage: vlurlredirector LINK"},
    {"helpInGerman", {QStringLiteral("--help")}, "de_DE.UTF-8", 0, true, false, "Aufruf: vlurlredirector LINK"},
    {"webAddressWithoutLink",
     {QStringLiteral("--web-address")},
     nullptr,
     2,
     false,
     true,
     "vlurlredirector: option --web-address needs a link"},
    {"webAddressWithTwoLinks",
     {QStringLiteral("--web-address"), QStringLiteral("vlstudio://a:1//P/dfct"),
      QStringLiteral("vlstudio://b:1//P/dfct")},
     nullptr,
     2,
     false,
     true,
     "vlurlredirector: unexpected argument: vlstudio://b:1//P/dfct"},
    {"hostileUnknownOption",
     {QStringLiteral("-\x1b]0;title\x07")},
     nullptr,
     2,
     false,
     true,
     "vlurlredirector: unknown option: -\\x1B]0;title\\x07"},
};

// Lets the test framework name a failing case by its `name` instead of dumping the struct's bytes.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramOptionTest : public RedirectorHomeTest, public ::testing::WithParamInterface<OptionCase>
{
};
}  // namespace

TEST_P(ProgramOptionTest, AnswersInTheTerminalWithoutADisplay)
{
    const OptionCase& c = GetParam();
    ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << "build the vlurlredirector target first";
    // An empty environment ensures that nothing from the developer's session, such as a display,
    // can make the program behave differently.
    QProcessEnvironment env;  // nothing inherited: no DISPLAY, no QT_QPA_PLATFORM, no XDG_*
    env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    if (c.lang)
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(kProgram, c.args);
    ASSERT_TRUE(p.waitForFinished(10000));
    // Well before the five seconds a started application would wait for a link.
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.status);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());

    // The usage text must be on exactly one stream, with the other stream empty. The parts listed
    // below are checked in every language, since they are names, paths and exit codes rather than
    // prose.
    if (c.usageOnStdOut || c.usageOnStdErr) {
        const QString& usage = c.usageOnStdOut ? out : err;
        EXPECT_TRUE((c.usageOnStdOut ? err : out).isEmpty()) << (c.usageOnStdOut ? err : out).toStdString();
        EXPECT_EQ(usage.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.firstLine)) << usage.toStdString();
        for (const char* part :
             {"vlstudio://config", "vlstudio://print_version", "vlstudio://print_debug",
              "~/.molvar/vlurlredirector.conf", "man vlurlredirector", "--help", "--version", "--web-address LINK",
              "\n  0  ", "\n  1  ", "\n  2  ", "  --   ", "--web-address -- LINK"})
            EXPECT_TRUE(usage.contains(QString::fromLatin1(part))) << part << " missing in:\n" << usage.toStdString();
        // This sentence is English prose, so it is checked only when no LANG is set.
        if (c.lang == nullptr) {
            EXPECT_TRUE(
                usage.contains(QStringLiteral("several links are\nhandled one after the other, in the order given")))
                << usage.toStdString();
        }
    } else {
        // Without usage, the case is --version: standard output holds the program name and only
        // the first line of the version text.
        QString version;
        CVLURLRedirectorApp::GetVersionStr(version);
        EXPECT_EQ(out.toStdString(),
                  "vlurlredirector " + version.section(QLatin1Char('\n'), 0, 0).toStdString() + "\n");
#if defined(Q_OS_LINUX) && defined(__x86_64__)
        // On Linux x86-64 builds, the exact text is pinned as well, so the platform part of the
        // version cannot drift unnoticed.
        EXPECT_EQ(out.toStdString(), "vlurlredirector 2026.2.0 Build 05 (Linux/x86-64)\n");
#endif
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }
    // An answer in the terminal leaves the user's settings alone.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(SettingsFile())));
}

// The case name becomes the test name, so each name must stay a plain identifier with no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Options, ProgramOptionTest, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& param) {
                             return std::string(param.param.name);
                         });

// A link given where no display can be opened: one line that says so, status 1, no abort and
// no core, at once.
TEST_F(ProgramTest, WithoutADisplayOneLineAndStatusOne)
{
    struct Case
    {
        const char* name;
        QStringList args;
        std::vector<std::pair<const char*, const char*>> environment;
        // With a null reason, only a non-empty reason between the fixed head and tail is required.
        const char* reason;  // null: whatever the toolkit says
    };
    // An X display number nobody serves.
    int unused = 4242;
    // The search climbs from 4242 past every display that has a socket file, e.g. to 4243 if X4242
    // exists. The chosen DISPLAY then names a display that no local X server listens on.
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const std::string noServer = ":" + std::to_string(unused);
    // In "after --", --help is taken as a link, so the program needs a display and fails instead
    // of printing usage.
    const Case cases[] = {
        {"nothing set", {QStringLiteral("vlstudio://print_version")}, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"after --",
         {QStringLiteral("--"), QStringLiteral("--help")},
         {},
         "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"X display without a server",
         {QStringLiteral("vlstudio://print_version")},
         {{"DISPLAY", noServer.c_str()}},
         nullptr},
        {"Wayland display without a server",
         {QStringLiteral("vlstudio://print_version")},
         {{"WAYLAND_DISPLAY", "vl-test-nowhere"}},
         nullptr},
        {"platform that cannot start",
         {QStringLiteral("vlstudio://print_version")},
         {{"QT_QPA_PLATFORM", "vl-no-such-platform"}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env;  // nothing of the session inherited
        env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // Pointing the runtime directory at the test home keeps the Wayland case from finding a
        // real socket of the user's session.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(Home()));
        for (const auto& variable : c.environment)
            env.insert(QString::fromLatin1(variable.first), QString::fromLatin1(variable.second));
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(kProgram, c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        // Under three seconds means the failure is reported at once, not after the wait for a
        // link.
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no abort, no core";
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The whole report is exactly one line: one newline, at the end as the tail check
        // confirms.
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        const QString head = QStringLiteral("vlurlredirector: cannot open a display: ");
        const QString tail = QStringLiteral("; the link was not opened\n");
        EXPECT_TRUE(err.startsWith(head)) << err.toStdString();
        EXPECT_TRUE(err.endsWith(tail)) << err.toStdString();
        if (c.reason)
            EXPECT_EQ(err, head + QString::fromLatin1(c.reason) + tail);
        else
            EXPECT_GT(err.size(), head.size() + tail.size()) << "the reason is missing";
    }
}

// Parses arguments directly. `option` names the argument the answer came from: the deciding
// option, the whole "--web-address=..." argument, or the surplus argument in a usage error, like
// "l2".
TEST(CommandLineOptionsTest, ArgumentsTakenApart)
{
    using O = CVLCommandLineOptions;
    struct Case
    {
        const char* name;
        std::vector<const char*> argv;  // after the program
        O::answer what;
        const char* option;
        const char* webLink;
        std::vector<std::string> links;
    };
    // clang-format off
    const Case cases[] = {
        {"one link",                {"vlstudio://a:1//P/dfct"},                       O::answerNone,       nullptr,          nullptr, {"vlstudio://a:1//P/dfct"}},
        {"links keep their order",  {"l1", "l2"},                                     O::answerNone,       nullptr,          nullptr, {"l1", "l2"}},
        {"-- ends the options",     {"--", "--help", "-x"},                           O::answerNone,       nullptr,          nullptr, {"--help", "-x"}},
        {"first option decides",    {"--version", "--help"},                          O::answerVersion,    "--version",      nullptr, {}},
        {"web address",             {"--web-address", "vlstudio://a:1//P/dfct"},      O::answerWebAddress, "--web-address",  "vlstudio://a:1//P/dfct", {}},
        {"web address with =",      {"--web-address=vlstudio://a:1//P/dfct"},         O::answerWebAddress, "--web-address=vlstudio://a:1//P/dfct", "vlstudio://a:1//P/dfct", {}},
        {"web address takes -x",    {"--web-address", "-x"},                          O::answerWebAddress, "--web-address",  "-x",    {}},
        {"web address, --, link",   {"--web-address", "--", "vlstudio://a:1//P/dfct"}, O::answerWebAddress, "--web-address", "vlstudio://a:1//P/dfct", {}},
        {"web address, -- alone",   {"--web-address", "--"},                          O::answerUsageError, "--web-address",  nullptr, {}},
        {"web address, --, two",    {"--web-address", "--", "l1", "l2"},              O::answerUsageError, "l2",             "l1",    {"l2"}},
        {"web address, no link",    {"--web-address"},                                O::answerUsageError, "--web-address",  nullptr, {}},
        {"web address, two links",  {"--web-address", "l1", "l2"},                    O::answerUsageError, "l2",             "l1",    {"l2"}},
        {"a prefix is no option",   {"--web"},                                        O::answerUsageError, "--web",          nullptr, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parse takes a full argc/argv, so the program name is put in front of each case's
        // arguments.
        std::vector<const char*> argv{"vlurlredirector"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        const O::Arguments parsed = O::Parse(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.what, c.what);
        EXPECT_EQ(std::string(parsed.option ? parsed.option : "<none>"), std::string(c.option ? c.option : "<none>"));
        EXPECT_EQ(std::string(parsed.webAddressLink ? parsed.webAddressLink : "<none>"),
                  std::string(c.webLink ? c.webLink : "<none>"));
        // The parsed links are copied into strings, so they compare by content with the expected
        // list.
        EXPECT_EQ(std::vector<std::string>(parsed.links.begin(), parsed.links.end()), c.links);
    }
}
