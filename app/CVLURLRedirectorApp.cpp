#include "CVLURLRedirectorApp.h"

#include "CMVProcess.h"
#include "CMVQtModalHook.h"
#include "CVLHyperlink.h"
#include "CVLOutsideText.h"
#include "CVLQtSetPluginLibraryPath.h"
#include "CVLQtConfigDlg.h"
#include "CVLQtMessageBox.h"
#include "CVLQtServerWait.h"
#include "CVLWebAddressResolver.h"
#include "MVLaunchServices.h"
#include "VLFileSystem.h"
#include "VLProductNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <syslog.h>
#include <unistd.h>

const char* const g_VLURLRedirectorSharedMemKey = "wowkgsskuxdqemj_657378";

namespace {
const char* const kAppName = "Corvane ALM URL Redirector";
const char* const kVersion = "2026.2.0 Build 05";

// The platform named in the version text.
const char* PlatformName()
{
#if defined(Q_OS_MACOS)
    return "Mac OS X/Intel 64";
#elif defined(Q_OS_LINUX) && defined(__x86_64__)
    return "Linux/x86-64";
#elif defined(Q_OS_LINUX) && defined(__aarch64__)
    return "Linux/ARM 64";
#elif defined(Q_OS_LINUX)
    return "Linux";
#else
    return "Unix";
#endif
}

const unsigned kSharedMemSize = 4096;
// How often the stamp is looked at while a client may be taking the link.
const qint64 kClientPollMs = 5;
// How long a client that has just attached is given to take the segment's content as seen
// before a link is written: a link written before that look would pass for an old one.
const unsigned kClientSettleMs = 200;

// An outside text (path, link, environment value) as a window may show it.
QString Outside(const QString& text)
{
    return CVLOutsideText::MakeHarmless(text, CVLOutsideText::shownInWindow);
}

QString Outside(const CVLString& text)
{
    return Outside(text.ToQString());
}

// Shows a box the way QMessageBox::information does, through the modal hook.
void ShowInformation(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    CMVQtModalHook::ExecMessageBox(box, text);
}
}  // namespace

CVLURLRedirectorApp::CVLURLRedirectorApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The message boxes of the ui layer take their title from here.
    setProperty("vlAppName", QString::fromUtf8(GetAppName()));
    m_SharedMem.SetKey(QStringLiteral("%1_%2")
                           .arg(QString::fromLatin1(g_VLURLRedirectorSharedMemKey))
                           .arg(static_cast<qulonglong>(getuid())));
    m_Prefs.InitFromReg();
}

CVLURLRedirectorApp::~CVLURLRedirectorApp()
{
    m_SharedMem.Close();
}

const char* CVLURLRedirectorApp::GetAppName() const
{
    return kAppName;
}

bool CVLURLRedirectorApp::BrowserIndHLinkMatch(const QString& text) const
{
    const QByteArray wanted = text.toUtf8();
    const QByteArray link(m_Link.GetBufferPtr(), static_cast<int>(m_Link.GetLength()));
    return link == wanted || link == wanted + '/';
}

void CVLURLRedirectorApp::GetVersionStr(QString& out)
{
    out =
        QStringLiteral("%1 (%2)\n%3")
            .arg(QString::fromLatin1(kVersion), QString::fromLatin1(PlatformName()), QString::fromUtf8(g_cszCopyright));
}

void CVLURLRedirectorApp::ExtractArgumentsFromCommandLine(int& argc, char** argv)
{
    if (argc > 1 && argv && argv[1])
        m_Link = argv[1];
}

void CVLURLRedirectorApp::DisplayVersionInfo()
{
    QString text;
    GetVersionStr(text);
    ShowInformation(QString::fromUtf8(GetAppName()), text);
}

void CVLURLRedirectorApp::DisplayDebugInfo()
{
    QString text;
    GetVersionStr(text);
    text += QStringLiteral("\n\nCurrent path: ") + Outside(QDir::currentPath());
    text += QStringLiteral("\nApp path: ") + Outside(QCoreApplication::applicationFilePath());
    text += QStringLiteral("\nSettings location: ") + Outside(SettingsFilePath());
    if (const char* user = std::getenv("USER"))
        text += QStringLiteral("\nUser: ") + Outside(QString::fromLocal8Bit(user));
    text += QStringLiteral("\nMem key name: ") + m_SharedMem.GetKey();
    QString route;
    switch (m_Prefs.GetLinkOpenPref()) {
    case CVLRUserPrefs::kLinkOpenPref_NativeClient:
        route = tr("native client");
        break;
    case CVLRUserPrefs::kLinkOpenPref_WebBrowser:
        route = tr("web browser");
        break;
    default:
        route = tr("not chosen");
        break;
    }
    text += QLatin1Char('\n') + tr("Open links in: %1").arg(route);
    text += QLatin1Char('\n') + tr("Client path: %1").arg(Outside(m_Prefs.GetClientPath()));
    text += QLatin1Char('\n') + tr("Client timeout: %1 ms").arg(m_Prefs.GetClientTimeout());
    text += QStringLiteral("\nLink: ") + Outside(m_Link);
    ShowInformation(QString::fromUtf8(GetAppName()), text);
}

QString CVLURLRedirectorApp::SettingsFilePath() const
{
    CVLString location;
    m_Prefs.GetPrefsLocStr(location);
    // Where the settings store puts it: under HOME, as given.
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return location.ToQString();
    QString folder = QString::fromLocal8Bit(home);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + location.ToQString();
}

void CVLURLRedirectorApp::DisplayErrorToUser(const QString& text) const
{
    QString shown = text;
    if (shown.isEmpty())
        shown = tr("An unexpected error occurred.");
    CVLQtMessageBox::VLCriticalBoxOk(QApplication::activeWindow(), CVLString(shown));
}

bool CVLURLRedirectorApp::DisplayConfiguration(bool allowChoice)
{
    CVLQtConfigDlg dlg(QApplication::activeWindow(), allowChoice);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (accepted)
        m_Prefs.InitFromReg();
    return accepted;
}

bool CVLURLRedirectorApp::HandleHLink()
{
    // 1-3. The special links are answered here and never validated.
    if (BrowserIndHLinkMatch(QStringLiteral("vlstudio://config"))) {
        CVLQtConfigDlg dlg(QApplication::activeWindow(), true);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        m_Prefs.InitFromReg();
        return true;
    }
    if (BrowserIndHLinkMatch(QStringLiteral("vlstudio://print_version"))) {
        DisplayVersionInfo();
        return true;
    }
    if (BrowserIndHLinkMatch(QStringLiteral("vlstudio://print_debug"))) {
        DisplayDebugInfo();
        return true;
    }

    // Modal windows below run nested event loops in which a further open-URL event can arrive;
    // this run hands on only the link it validated.
    CVLString link = m_Link;

    // 4. Validation sees the link as received, spaces included.
    CVLString message;
    if (!CVLHyperlink::isValidHyperlink(link, message)) {
        DisplayErrorToUser(Outside(message));
        return false;
    }

    // 5. Unusable preferences: the user chooses first; a cancel ends the run silently.
    if (!m_Prefs.IsValid(nullptr)) {
        CVLQtConfigDlg dlg(QApplication::activeWindow(), true);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        m_Prefs.InitFromReg();
    }

    // 6. Keep the link in one piece wherever it is handed on as text.
    link.ReplaceCharSequence(" ", "%20");
    m_Link = link;

    if (m_Prefs.GetLinkOpenPref() == CVLRUserPrefs::kLinkOpenPref_NativeClient) {
        // 7. Offer the link to a running client, give it up to the timeout to answer (no time
        // when none can be there), then check; the check hands on only this run's link. A
        // handoff that cannot be made must not cost the user's click: the client is started.
        return HandOverToClient(link);
    }

    // 8. Web browser: the server tells the web client's address for the link.
    CVLString address;
    return HandleGetWebURL(link, address) && OpenBrowserToAddress(address);
}

bool CVLURLRedirectorApp::OpenBrowserToAddress(const CVLString& address)
{
    CVLString target = address;
    if (!target.BeginsWith(CVLString("http://"), true) && !target.BeginsWith(CVLString("https://"), true))
        target.Insert("http://", 0);
    const bool launched = MVLaunchAssociatedApplication(target, nullptr);
    if (!launched)
        CVLQtMessageBox::VLCriticalBoxOk(
            QApplication::activeWindow(),
            CVLString(tr("The browser could not be launched to handle the requested Web page.")));
    return launched;
}

void CVLURLRedirectorApp::GetApplicationDirectory(CVLString& out)
{
    QString dir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    const int bundle = dir.indexOf(QLatin1String(".app"));
    if (bundle > 0)
        dir.truncate(bundle);
    CVLString path(dir);
    if (!GetDirectoryFromFullFilePathname(path, out, '/'))
        out = path;
}

bool CVLURLRedirectorApp::HandOverToClient(const CVLString& link)
{
    // Redirectors of this user that run at the same time would each take the other's link, or
    // its bare fresh stamp, for an answer: one at a time, in the order they came.
    TakeHandoffLock();
    m_SharedMem.ResetLockWaits();
    bool handed = false;
    if (!m_SharedMem.CreateIfNeeded(kSharedMemSize)) {
        ReportSkippedHandoff();
        handed = StartClient(link);
    } else {
        WaitForComingClient();
        if (!m_SharedMem.WriteMem(link.ToQString())) {
            ReportSkippedHandoff();
            handed = StartClient(link);
        } else {
            WaitForClientToTakeLink();
            handed = slotHLinkPostTimeout(link);
        }
    }
    LetOtherRunsGo();
    return handed;
}

void CVLURLRedirectorApp::LetOtherRunsGo()
{
    // The segment first: still attached, this run would pass for a client to the next one.
    if (m_SharedMem.IsAttached())
        m_SharedMem.Close();
    m_Handoff.Release();
}

void CVLURLRedirectorApp::TakeHandoffLock()
{
    const int boundMs = m_Prefs.GetClientTimeout() + CVLQtSharedMem::GetLockTimeoutMs();
    switch (m_Handoff.Acquire(m_SharedMem.GetSegmentKeyFile(), boundMs)) {
    case CVLHandoffLock::kTaken:
        return;
    case CVLHandoffLock::kBusy:
        ReportLine(tr("vlurlredirector: another run of the redirector kept the link handoff for more than %1 ms; "
                      "going on without waiting for it")
                       .arg(boundMs));
        return;
    case CVLHandoffLock::kUnavailable:
        break;
    }
    ReportLine(tr("vlurlredirector: runs of the redirector cannot be kept apart (%1); going on")
                   .arg(CVLOutsideText::MakeHarmless(m_Handoff.GetReason(), CVLOutsideText::shownInLine)));
}

void CVLURLRedirectorApp::WaitForComingClient()
{
    if (m_SharedMem.GetAttachCount() != 1)
        return;
    const int timeout = m_Prefs.GetClientTimeout();
    qint64 left = m_Handoff.ClientComingMs(timeout);
    QElapsedTimer clock;
    clock.start();
    while (left > 0) {
        vl_sleepmilliseconds(static_cast<unsigned>(std::min<qint64>(left, kClientPollMs)));
        if (m_SharedMem.GetAttachCount() > 1) {
            vl_sleepmilliseconds(kClientSettleMs);
            return;
        }
        // Until the deadline, or until the client ended without attaching.
        left = std::min(left - clock.restart(), m_Handoff.ClientComingMs(timeout));
    }
}

void CVLURLRedirectorApp::WaitForClientToTakeLink()
{
    // A running client keeps the segment attached for as long as it runs. A segment this run
    // made, with nobody else attached, has no reader: waiting would only delay the client.
    const int attached = m_SharedMem.GetAttachCount();
    if (attached == 1 || (attached < 0 && m_SharedMem.CreatedSegment()))
        return;
    // Somebody may read it: give them the timeout, but stop as soon as a newer stamp shows the
    // link was taken. The GUI thread still processes no events meanwhile.
    const int timeout = m_Prefs.GetClientTimeout();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = qint64(timeout) - clock.elapsed();
        if (left <= 0)
            return;
        vl_sleepmilliseconds(static_cast<unsigned>(std::min<qint64>(left, kClientPollMs)));
        bool changed = false;
        // A failure here is met again, and reported, by the check that follows.
        if (!m_SharedMem.PeekChanged(changed) || changed)
            return;
        // Everybody else let go (a client that quit, or a redirector before this one).
        if (m_SharedMem.GetAttachCount() == 1)
            return;
    }
}

bool CVLURLRedirectorApp::slotHLinkPostTimeout()
{
    return slotHLinkPostTimeout(m_Link);
}

bool CVLURLRedirectorApp::slotHLinkPostTimeout(const CVLString& link)
{
    bool changed = false;
    QString current;
    if (!m_SharedMem.WriteMemIfNotChanged(changed, &current)) {
        ReportSkippedHandoff();
        return StartClient(link);
    }
    if (changed)
        return true;  // a running client took the link
    return StartClient(link);
}

void CVLURLRedirectorApp::ReportSkippedHandoff() const
{
    const QString reason = CVLOutsideText::MakeHarmless(m_SharedMem.GetLastError(), CVLOutsideText::shownInLine);
    ReportLine(
        tr("vlurlredirector: the link was not handed to a running client (%1); starting the client").arg(reason));
}

void CVLURLRedirectorApp::ReportLine(const QString& line) const
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
    MVWriteSystemLogLine(LOG_WARNING, CVLString(line));
}

bool CVLURLRedirectorApp::StartClient(const CVLString& link)
{
    if (!m_Prefs.HasValidClientPath()) {
        // No other run waits while a person answers a window.
        LetOtherRunsGo();
        // The choice is locked: only the client path can be set here.
        if (!DisplayConfiguration(false))
            return false;
    }

    // The client gets exactly its path, "-link" and the link, whatever either holds.
    const CVLString& clientPath = m_Prefs.GetClientPath();
    CVLStringList arguments;
    arguments.AddStringToList(clientPath);
    arguments.AddStringToList("-link");
    arguments.AddStringToList(link);
    CMVProcess process;
    process.SetArguments(arguments);
    process.AddCurrentProcessEnvToEnvList();
    process.SetApplicationDirectory(CVLString(QCoreApplication::applicationDirPath()));
    if (process.Exec()) {
        // The next redirector of this user counts this client as coming.
        m_Handoff.NoteClientStarted(process.GetChildID());
        return true;
    }
    LetOtherRunsGo();
    // Both places filled in one pass: a "%1" inside the path stays as it is.
    DisplayErrorToUser(tr("Could not start the native client at: %0\n%1")
                           .arg(Outside(clientPath), Outside(process.GetProcessOutput())));
    return false;
}

bool CVLURLRedirectorApp::HandleGetWebURL(const CVLString& link, CVLString& address)
{
    address.Empty(0);
    CVLWebAddressResolver resolver;
    resolver.SetServerTimeoutSeconds(m_ServerTimeoutSeconds);
    resolver.SetTimeLimitMs(m_ResolutionTimeLimitMs);
    QString error;
    if (!resolver.Parse(link, error)) {
        DisplayErrorToUser(error);
        return false;
    }
    // Outlives the conversation, which reports to it until the connection is closed.
    CVLQtServerWait wait(Outside(resolver.GetServer()));
    const bool resolved = resolver.Resolve(address, error, &wait);
    wait.Finish();
    // A cancelled look-up ends silently: the user knows why.
    if (wait.WasCancelled()) {
        address.Empty(0);
        return false;
    }
    if (!resolved)
        DisplayErrorToUser(error);
    return resolved;
}

void CVLURLRedirectorApp::SetPluginLibraryPaths()
{
    CVLString directory;
    if (QCoreApplication::instance() != nullptr)
        GetApplicationDirectory(directory);
    else {
        // Before the application object exists Qt cannot say where the program lies; the
        // executable's own link does.
        const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (!executable.isEmpty())
            GetDirectoryFromFullFilePathname(CVLString(executable), directory, '/');
    }
    CVLQtSetPluginLibraryPath::SetPluginLibraryPath(directory.ToQString());
}
