/*
 * Tests the redirector application's link handling, run in the live application instance reached
 * through App(). DispatchTest builds on RedirectorHomeTest: it reloads the preferences from the
 * fresh home at the start and clears the link at the end. Every modal window is answered by an
 * action queued with CMVQtModalHook or AnswerBox before the link is handled, so a test queues
 * first and handles second. The cases cover the special version, debug and config links, parser
 * errors, the web route, the native route through a per-user shared memory segment, and starting
 * the configured client. AppSegmentSession detaches the application from that segment when a test
 * ends.
 */
#include "AppTestSupport.h"
#include "SharedMemTestSupport.h"

#include "CVLHyperlink.h"
#include "CVLQtConfigDlg.h"
#include "CVLURLRedirectorApp.h"
#include "VLProductNames.h"
#include "VLQtSharedMem.h"
#include "../PlainTextLabels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSharedMemory>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {
const QString kAppTitle = QStringLiteral("Corvane ALM URL Redirector");

CVLURLRedirectorApp& App()
{
    // The cast is null when the running instance is not a CVLURLRedirectorApp, and the result is
    // dereferenced without a check.
    return *qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance());
}

QString Version()
{
    QString v;
    CVLURLRedirectorApp::GetVersionStr(v);
    return v;
}

class DispatchTest : public RedirectorHomeTest
{
protected:
    void SetUp() override
    {
        RedirectorHomeTest::SetUp();
        // Without this the application would keep the preferences a previous test loaded, not
        // those of this test's empty home.
        App().ReloadPrefs();
    }
    void TearDown() override
    {
        // The link is cleared so the next test starts with none left over.
        App().SetLink(CVLString());
        RedirectorHomeTest::TearDown();
    }

    // Sets the link and dispatches it.
    void Handle(const char* link)
    {
        App().SetLink(CVLString(link));
        App().HandleHLink();
    }

    // Expects the next window to be the preferences dialog; `drive` answers it.
    static void ExpectConfigDialog(bool& seen, std::function<void(CVLQtConfigDlg&)> drive)
    {
        // seen is captured by reference and must outlive the dialog; this holds because the dialog
        // opens within Handle, before the test returns. The ASSERT_NE only leaves the lambda, so
        // drive is not called on a window of the wrong type.
        CMVQtModalHook::EnqueueAction([&seen, drive](QWidget* w) {
            CVLQtConfigDlg* dlg = qobject_cast<CVLQtConfigDlg*>(w);
            ASSERT_NE(dlg, nullptr) << "expected the preferences dialog, got " << w->metaObject()->className();
            seen = true;
            drive(*dlg);
        });
    }

    static void Cancel(CVLQtConfigDlg& dlg) { dlg.GetForm().buttonBox->button(QDialogButtonBox::Cancel)->click(); }
};

// The per-user segment for one test: whatever the application is still attached to (a check
// called on its own keeps it, as a run does until it quits) is let go again. (Other test processes keep their key files in
// folders of their own, so they never meet this one.)
class AppSegmentSession
{
public:
    AppSegmentSession() = default;
    // Copying is deleted so that the detach happens once for each session.
    ~AppSegmentSession() { App().CloseSharedMem(); }
    AppSegmentSession(const AppSegmentSession&) = delete;
    AppSegmentSession& operator=(const AppSegmentSession&) = delete;
};
}  // namespace

TEST(RedirectorAppTest, NamesVersionAndKey)
{
    EXPECT_STREQ(App().GetAppName(), "Corvane ALM URL Redirector");
#if defined(Q_OS_LINUX) && defined(__x86_64__)
    EXPECT_EQ(Version(), QStringLiteral("2026.2.0 Build 05 (Linux/x86-64)\n") + QString::fromUtf8(g_cszCopyright));
#endif
    EXPECT_TRUE(Version().startsWith(QStringLiteral("2026.2.0 Build 05 (")));
    // The key ends with the real user ID, so each user gets a separate segment.
    EXPECT_EQ(App().GetSharedMemKey(), QStringLiteral("wowkgsskuxdqemj_657378_%1").arg(getuid()));
}

TEST(RedirectorAppTest, SpecialLinkMatching)
{
    struct Row
    {
        const char* link;
        bool matches;
    };
    // clang-format off
    const Row rows[] = {
        {"vlstudio://config",        true},
        {"vlstudio://config/",       true},
        {"vlstudio://config//",      false},
        {"vlstudio://config?x=1",    false},
        {"vlstudio://configure",     false},
        {"VLSTUDIO://config",        false},
        {"vlstudio://confi",         false},
        {"",                         false},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.link);
        App().SetLink(CVLString(r.link));
        EXPECT_EQ(App().BrowserIndHLinkMatch(QStringLiteral("vlstudio://config")), r.matches);
    }
    App().SetLink(CVLString());
}

TEST(RedirectorAppTest, LinkFromCommandLine)
{
    char prog[] = "vlurlredirector";
    char link[] = "vlstudio://print_version";
    char* argv[] = {prog, link, nullptr};
    // With argc 1 the link is left unchanged, and with argc 2 argv[1] becomes the link.
    int argc = 1;
    App().SetLink(CVLString("before"));
    App().ExtractArgumentsFromCommandLine(argc, argv);
    EXPECT_EQ(StdStr(App().GetLink()), "before");
    argc = 2;
    App().ExtractArgumentsFromCommandLine(argc, argv);
    EXPECT_EQ(StdStr(App().GetLink()), "vlstudio://print_version");
    App().SetLink(CVLString());
}

TEST_F(DispatchTest, VersionLinkWithAndWithoutSlash)
{
    for (const char* link : {"vlstudio://print_version", "vlstudio://print_version/"}) {
        SCOPED_TRACE(link);
        SeenBox box;
        AnswerBox(box, QMessageBox::Ok);
        Handle(link);
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.title, kAppTitle);
        EXPECT_EQ(box.text, Version());
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_EQ(box.defaultButton, QMessageBox::Ok);
    }
}

TEST_F(DispatchTest, DebugLinkShowsDiagnostics)
{
    struct Row
    {
        const char* name;
        const char* user;  // null: unset
        const char* expectedUserLine;
    };
    // clang-format off
    const Row rows[] = {
        {"user set",   "someone", "\nUser: someone\n"},
        {"user empty", "",        "\nUser: \n"},
        {"user unset", nullptr,   nullptr},
    };
    // clang-format on
    const char* oldUser = std::getenv("USER");
    // The value is copied, because the text that getenv points to may change with the next setenv
    // or unsetenv.
    const std::string savedUser = oldUser ? oldUser : "";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A USER that is set but empty still shows its line; an unset USER leaves out the whole
        // line.
        if (r.user)
            ::setenv("USER", r.user, 1);
        else
            ::unsetenv("USER");
        SeenBox box;
        AnswerBox(box, QMessageBox::Ok);
        Handle("vlstudio://print_debug/");
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.title, kAppTitle);
        // The box begins with the version, then the current path, the application path and the
        // settings file under the test's home.
        const QString expectedStart = Version() + QStringLiteral("\n\nCurrent path: ") + QDir::currentPath() +
                                      QStringLiteral("\nApp path: ") + QCoreApplication::applicationFilePath() +
                                      QStringLiteral("\nSettings location: ") + QString::fromStdString(Home()) +
                                      QStringLiteral("/.molvar/vlurlredirector.conf");
        EXPECT_TRUE(box.text.startsWith(expectedStart)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("\nMem key name: ") + App().GetSharedMemKey() + QLatin1Char('\n')))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("\nLink: vlstudio://print_debug/"))) << box.text.toStdString();
        if (r.expectedUserLine)
            EXPECT_TRUE(box.text.contains(QString::fromUtf8(r.expectedUserLine))) << box.text.toStdString();
        else
            EXPECT_FALSE(box.text.contains(QStringLiteral("User:")));
    }
    // The environment is restored so later tests see the USER they started with.
    if (oldUser)
        ::setenv("USER", savedUser.c_str(), 1);
    else
        ::unsetenv("USER");
}

TEST_F(DispatchTest, DebugLinkShowsTheRouteTheClientAndItsTimeout)
{
    const std::string client = Home() + "/client";
    // A file name may hold what a terminal or a label would act on.
    const std::string hostile = client + "\x1b]0;x\x07\u202e";
    std::ofstream(client) << "";
    std::ofstream(hostile) << "";
    struct Row
    {
        const char* name;
        std::string settings;
        const char* lines;  // between the key and the link; %CLIENT% is the client path
    };
    // clang-format off
    const Row rows[] = {
        {"web browser",   "openpref:2\n",
                          "Open links in: web browser\nClient path: \nClient timeout: 2000 ms"},
        {"native client", "openpref:1\nclientloc:" + client + "\ndefaultclienttimeout:1500\n",
                          "Open links in: native client\nClient path: %CLIENT%\nClient timeout: 1500 ms"},
        {"hostile path",  "openpref:1\nclientloc:" + hostile + "\ndefaultclienttimeout:300\n",
                          "Open links in: native client\nClient path: %CLIENT%\\x1B]0;x\\x07\\u202E\nClient timeout: 300 ms"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WriteSettings(r.settings);
        App().ReloadPrefs();
        SeenBox box;
        AnswerBox(box, QMessageBox::Ok);
        Handle("vlstudio://print_debug");
        const QString lines =
            QString::fromUtf8(r.lines).replace(QStringLiteral("%CLIENT%"), QString::fromStdString(client));
        EXPECT_TRUE(box.text.endsWith(QLatin1Char('\n') + lines + QStringLiteral("\nLink: vlstudio://print_debug")))
            << box.text.toStdString();
    }
}

TEST_F(DispatchTest, ConfigLinkOpensTheDialogWithChoice)
{
    for (const char* link : {"vlstudio://config", "vlstudio://config/"}) {
        SCOPED_TRACE(link);
        bool seen = false;
        ExpectConfigDialog(seen, [](CVLQtConfigDlg& dlg) {
            EXPECT_TRUE(dlg.GetForm().m_pNativeRadio->isEnabled());
            EXPECT_TRUE(dlg.GetForm().m_pWebRadio->isEnabled());
            dlg.GetForm().m_pWebRadio->click();
            dlg.GetForm().buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        Handle(link);
        EXPECT_TRUE(seen);
        // Accepted: the application's preferences were reloaded from the saved file.
        EXPECT_EQ(App().GetPrefs().GetLinkOpenPref(), 2);
        // The file and preferences are reset so the second loop pass again starts with nothing
        // chosen.
        WriteSettings("");
        App().ReloadPrefs();
    }
}

namespace {
const char* const kServerSyntaxMessage =
    "The server name syntax is incorrect. The following syntax is required: "
    "vlstudio://[username:password@]server:port//project/item[?parameter&parameter...]";
}  // namespace

TEST_F(DispatchTest, SpecialTextFollowedByMoreIsAnOrdinaryLink)
{
    struct Row
    {
        const char* link;
        const char* boxText;
    };
    // clang-format off
    const Row rows[] = {
        {"vlstudio://config?x=1",         kServerSyntaxMessage},
        {"vlstudio://print_version/more", "The address must contain a port number."},
        {"vlstudio://print_debug//",      "The address must contain a port number."},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.link);
        SeenBox box;
        AnswerBox(box, QMessageBox::Ok);
        Handle(r.link);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.text.toStdString(), r.boxText);
    }
}

TEST_F(DispatchTest, InvalidLinkShowsTheParserMessageAndStops)
{
    const char* link = "vlstudio://no server here";
    SeenBox box;
    AnswerBox(box, QMessageBox::Ok);
    App().SetLink(CVLString(link));
    // HandleHLink returns false when only an error box was shown.
    EXPECT_FALSE(App().HandleHLink()) << "an error box is no link handed on";
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, kAppTitle);
    EXPECT_EQ(box.text.toStdString(), kServerSyntaxMessage);
    EXPECT_EQ(StdStr(App().GetLink()), link);  // never reached the space replacement
}

TEST_F(DispatchTest, EmptyErrorTextIsWorded)
{
    SeenBox box;
    AnswerBox(box, QMessageBox::Ok);
    // An empty error text is replaced by a fixed wording, so the box never shows empty.
    App().DisplayErrorToUser(QString());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text, QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
}

// Markup from outside (a link's parameter key, a server's error text, the environment shown in
// the diagnostics box) appears as written in a box that opens nothing; the dialog's labels are
// plain text too.
TEST_F(DispatchTest, MarkupFromOutsideIsShownAsPlainText)
{
    const QString markup =
        QStringLiteral("<a href=\"smb://attacker.example/share\"><h1>Click here to continue</h1></a>");
    // The markup is percent-encoded into a parameter key, so the parser's error message holds it
    // as written.
    const std::string link = "vlstudio://127.0.0.1:1//P/dfct?" + QUrl::toPercentEncoding(markup).toStdString() + "=1";
    CVLString message;
    ASSERT_FALSE(CVLHyperlink::isValidHyperlink(CVLString(link.c_str()), message));
    ASSERT_TRUE(message.ToQString().contains(markup)) << StdStr(message);

    const char* oldUser = std::getenv("USER");
    const std::string savedUser = oldUser ? oldUser : "";
    ::setenv("USER", markup.toUtf8().constData(), 1);
    // Four ways that text from outside reaches a window: a rejected link, a server error, the
    // debug box through USER, and the preferences dialog.
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"link", [&] { Handle(link.c_str()); }},
        {"server error", [&] { App().DisplayErrorToUser(markup); }},
        {"diagnostics", [&] { Handle("vlstudio://print_debug/"); }},
        {"dialog", [&] { Handle("vlstudio://config"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        bool seen = false;
        const bool dialog = std::string(row.first) == "dialog";
        CMVQtModalHook::EnqueueAction([&](QWidget* w) {
            seen = true;
            // For the dialog no particular text is expected; only that its labels are plain text.
            ExpectPlainLabels(w, dialog ? QString() : markup);
            // Each window is rejected, so its handler ends without further steps.
            qobject_cast<QDialog*>(w)->reject();
        });
        row.second();
        EXPECT_TRUE(seen);
    }
    if (oldUser)
        ::setenv("USER", savedUser.c_str(), 1);
    else
        ::unsetenv("USER");
}

TEST_F(DispatchTest, IncompletePreferencesAskFirstAndCancelEndsSilently)
{
    // Fresh home: native client without a client path is not usable.
    const char* link = "vlstudio://127.0.0.1:1//My Project/dfct?recordID=1";
    CVLString message;
    ASSERT_TRUE(CVLHyperlink::isValidHyperlink(CVLString(link), message)) << StdStr(message);
    bool seen = false;
    // Cancelling ends the handling with no further window. The link is unchanged, because it never
    // reached the percent encoding.
    ExpectConfigDialog(seen, [](CVLQtConfigDlg& dlg) { Cancel(dlg); });
    Handle(link);
    EXPECT_TRUE(seen);
    EXPECT_EQ(StdStr(App().GetLink()), link);
}

TEST_F(DispatchTest, WebRouteSeesSpacesAsPercentTwenty)
{
    // The preferences dialog opens first (nothing chosen yet); choosing the browser goes on.
    // A further link arriving while the dialog is open does not replace the validated one.
    bool seen = false;
    ExpectConfigDialog(seen, [](CVLQtConfigDlg& dlg) {
        App().SetLink(CVLString("vlstudio://not validated"));
        dlg.GetForm().m_pWebRadio->click();
        dlg.GetForm().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    // Nothing listens on port 1: the web route ends in one error box.
    SeenBox box;
    AnswerBox(box, QMessageBox::Ok);
    Handle("vlstudio://127.0.0.1:1//My Project/dfct?recordID=1");
    EXPECT_TRUE(seen);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    // The link holds the validated text with its space encoded, not the text set while the dialog
    // was open.
    EXPECT_EQ(StdStr(App().GetLink()), "vlstudio://127.0.0.1:1//My%20Project/dfct?recordID=1");
}

TEST_F(DispatchTest, NativeRouteOffersTheLinkThroughSharedMemory)
{
    // A client path that exists and a short client timeout; a stand-in "running client" keeps
    // the segment attached, as a running client does, and on another thread takes the link and
    // acknowledges it with a newer stamp.
    AppSegmentSession segment;
    WriteSettings("openpref:1\nclientloc:" + Home() + "\ndefaultclienttimeout:1500\n");
    App().ReloadPrefs();
    const QString expected = QStringLiteral("vlstudio://127.0.0.1:1//My%20Project/dfct?recordID=1");
    CVLQtSharedMem reader;
    reader.SetKey(App().GetSharedMemKey());
    // The reader creates a 4096-byte segment if none exists and stays attached, so the application
    // finds a segment to write to.
    ASSERT_TRUE(reader.CreateIfNeeded(4096)) << reader.GetLastError().toStdString();
    std::atomic<bool> taken(false);
    QString received;
    // This thread polls every 5 ms for at most 3 seconds. It answers only the exact encoded link,
    // so a different text never counts as taken.
    std::thread client([&]() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            QString text;
            bool changed = false;
            if (reader.ReadMemIfChanged(text, changed) && changed && text == expected) {
                received = text;
                // An acknowledgement stamped in the link's own millisecond reads as no
                // change; let the clock move on first.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                reader.WriteMem(QStringLiteral("taken"));
                taken = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Handle waits for the acknowledgement, up to the 1500 ms timeout, before the thread is
    // joined.
    Handle("vlstudio://127.0.0.1:1//My Project/dfct?recordID=1");
    client.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(received, expected);
}

namespace {
// A client stand-in at home/name that writes its arguments, one a line, to home/client-args.
QString WriteRecordingClient(const std::string& home, const QString& name = QStringLiteral("client.sh"))
{
    const QString args = QString::fromStdString(home) + QStringLiteral("/client-args");
    const QString client = QString::fromStdString(home) + QLatin1Char('/') + name;
    QFile script(client);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // The script writes each argument on its own line, so splitting or quoting mistakes show as a
    // different line count.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\n");
    script.close();
    // Owner read, write and execute only, so the client can be started.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return client;
}

// What the recording client was started with; empty when it was not started within two seconds.
std::string RecordedClientArgs(const std::string& home)
{
    QFile f(QString::fromStdString(home) + QStringLiteral("/client-args"));
    // Polls 100 times at 20 ms, about two seconds. Text without a final newline is treated as not
    // yet fully written and read again.
    for (int i = 0; i < 100; ++i) {
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            f.close();
            if (text.endsWith('\n'))
                return text.toStdString();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string();
}
}  // namespace

TEST_F(DispatchTest, CheckAfterTheTimeoutOnInvalidDataStartsTheClientAndSaysWhy)
{
    AppSegmentSession segment;
    const QString client = WriteRecordingClient(Home());
    ASSERT_FALSE(client.isEmpty());
    WriteSettings("openpref:1\nclientloc:" + client.toStdString() + "\ndefaultclienttimeout:100\n");
    App().ReloadPrefs();
    // The segment holds what no party wrote: zero bytes, no stamp.
    CVLQtSharedMem other;
    other.SetKey(App().GetSharedMemKey());
    ASSERT_TRUE(other.CreateIfNeeded(4096)) << other.GetLastError().toStdString();
    {
        QSharedMemory view(App().GetSharedMemKey());
        ASSERT_TRUE(view.attach());
        ASSERT_TRUE(view.lock());
        // The segment is zeroed under its lock, so the application reads neither a text nor a
        // stamp.
        std::memset(view.data(), 0, size_t(view.size()));
        view.unlock();
    }
    // No box: the link does open. The fixture fails the test for any window.
    SystemLogCapture log;
    StdErrCapture err;
    // Called directly, as when the timeout has run out. Invalid segment data still starts the
    // client, and the reason is written once to standard error and once to the system log.
    EXPECT_TRUE(App().slotHLinkPostTimeout(CVLString("vlstudio://127.0.0.1:1//P/dfct?recordID=1")));
    const std::string written = err.Text();
    EXPECT_EQ(RecordedClientArgs(Home()), "-link\nvlstudio://127.0.0.1:1//P/dfct?recordID=1\n");
    const std::string line = "vlurlredirector: the link was not handed to a running client (Invalid data "
                             "encountered in the shared memory.); starting the client";
    EXPECT_EQ(written, line + "\n");
    ASSERT_EQ(SystemLogCapture::Lines().size(), 1u);
    EXPECT_EQ(SystemLogCapture::Lines()[0], line);
}

TEST_F(DispatchTest, LinkArrivingWhileTheDialogAfterTheTimeoutIsOpenDoesNotReplaceTheValidatedOne)
{
    AppSegmentSession segment;
    // The configured client disappears during the client timeout, so the dialog after it asks
    // for one; meanwhile a further link arrives.
    const std::string vanishing = Home() + "/old-client";
    std::ofstream(vanishing) << "";
    const QString client = WriteRecordingClient(Home());
    ASSERT_FALSE(client.isEmpty());
    // defaultclienttimeout 2000 gives the remover thread time to see the link and delete the
    // client before the timeout ends.
    WriteSettings("openpref:1\nclientloc:" + vanishing + "\ndefaultclienttimeout:2000\n");
    App().ReloadPrefs();
    // Attached but never answering, so the run waits out the timeout.
    CVLQtSharedMem silent;
    silent.SetKey(App().GetSharedMemKey());
    ASSERT_TRUE(silent.CreateIfNeeded(4096)) << silent.GetLastError().toStdString();
    // The client file is deleted once the link shows up in the segment, so the check after the
    // timeout finds no client and opens the dialog.
    std::thread remover([&]() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        QString text;
        bool changed = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (silent.ReadMemIfChanged(text, changed) && changed && text.contains(QStringLiteral("recordID=1"))) {
                ::unlink(vanishing.c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    bool seen = false;
    ExpectConfigDialog(seen, [&](CVLQtConfigDlg& dlg) {
        App().SetLink(CVLString("vlstudio://127.0.0.1:1//Not Validated/dfct?recordID=9"));
        // A new, working client path is entered while a different link has been set. The client
        // must still receive the validated link.
        dlg.GetForm().m_pClientPathEdit->setText(client);
        dlg.GetForm().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    Handle("vlstudio://127.0.0.1:1//My Project/dfct?recordID=1");
    remover.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(RecordedClientArgs(Home()), "-link\nvlstudio://127.0.0.1:1//My%20Project/dfct?recordID=1\n");
}

TEST_F(DispatchTest, ClientGetsExactlyMinusLinkAndTheLinkWhateverItsPathHolds)
{
    AppSegmentSession segment;
    // clang-format off
    const QString names[] = {
        QStringLiteral("client \"quoted\" part"),
        QStringLiteral("\"client\""),
        QStringLiteral("client\" -evil \"x"),
    };
    // clang-format on
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The old arguments file is removed, so each name's result comes from that name's client
        // alone.
        QFile::remove(QString::fromStdString(Home()) + QStringLiteral("/client-args"));
        const QString client = WriteRecordingClient(Home(), name);
        ASSERT_FALSE(client.isEmpty());
        WriteSettings("openpref:1\nclientloc:" + client.toStdString() + "\ndefaultclienttimeout:100\n");
        App().ReloadPrefs();
        ASSERT_EQ(App().GetPrefs().GetClientPath().ToQString(), client);
        App().SetLink(CVLString("vlstudio://127.0.0.1:1//My Project/dfct?recordID=1"));
        EXPECT_TRUE(App().HandleHLink());
        EXPECT_EQ(RecordedClientArgs(Home()), "-link\nvlstudio://127.0.0.1:1//My%20Project/dfct?recordID=1\n");
        // The application detaches between names, so each pass attaches to the segment afresh.
        App().CloseSharedMem();
    }
}

TEST_F(DispatchTest, ClientThatCannotBeStartedIsReportedWithItsPathAsWritten)
{
    AppSegmentSession segment;
    // It exists (so the preferences are complete) but cannot be executed; its name holds the
    // box's own placeholders.
    const std::string client = Home() + "/not a program %1 %0";
    // Mode 0600 lets the file exist while it cannot be run. The %1 and %0 in its name must appear
    // in the box as written, not as replaced placeholders.
    std::ofstream(client) << "text\n";
    ::chmod(client.c_str(), 0600);
    WriteSettings("openpref:1\nclientloc:" + client + "\ndefaultclienttimeout:100\n");
    App().ReloadPrefs();
    SeenBox box;
    AnswerBox(box, QMessageBox::Ok);
    App().SetLink(CVLString("vlstudio://127.0.0.1:1//P/dfct?recordID=1"));
    EXPECT_FALSE(App().HandleHLink());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text.toStdString(), "Could not start the native client at: " + client +
                                          "\nCould not start process: Could not find executable: " + client);
}
