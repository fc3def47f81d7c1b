#include "MVLaunchServices.h"

#include "CVLOutsideText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
const char* const kURLPrefixes[] = {"http://", "https://", "ftp://",  "file://",     "telnet://",
                                    "news:",   "nntp://",  "escm://", "vlstudio://", "mailto:"};

// How long the opener may take to report failure; an opener still running after this
// has handed the target on (some stay until the browser window closes).
const int kOpenerVerdictMs = 3000;

bool IsURL(const CVLString& target)
{
    for (const char* prefix : kURLPrefixes)
        if (target.BeginsWith(CVLString(prefix), true))
            return true;
    return false;
}

// How a run of the opener ended. A start error and an exit status are kept apart: the same
// number means different things in each (13 is "permission denied" or an opener's own code).
struct OpenerOutcome
{
    int startError = 0;  // errno when it could not be started
    int exitStatus = 0;  // its exit status when it ended within the verdict time, -1 for a signal

    bool Failed() const { return startError != 0 || exitStatus != 0; }
    int Code() const { return startError != 0 ? startError : exitStatus; }
};

// Runs the opener with the given arguments. No failure when it started and did not report
// failure within the verdict time.
OpenerOutcome RunOpener(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ::signal(SIGCHLD, SIG_DFL);
    // A spawn instead of fork and exec: the opener is on its way without this process's
    // memory being copied first, and a program that cannot be run is reported by the call.
    posix_spawnattr_t attributes;
    OpenerOutcome outcome;
    outcome.startError = ::posix_spawnattr_init(&attributes);
    if (outcome.startError != 0)
        return outcome;
#ifdef POSIX_SPAWN_SETSID
    // The opener and the browser it starts outlive this process.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif
    pid_t child = 0;
    outcome.startError = ::posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (outcome.startError != 0)
        return outcome;
    for (int waited = 0; waited < kOpenerVerdictMs; waited += 10) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return outcome;
        }
        if (done < 0)
            return outcome;
        ::poll(nullptr, 0, 10);
    }
    return outcome;
}

QString StatusText(const OpenerOutcome& outcome)
{
    // 127: the shell's "command not found", from an opener that is a script.
    if (outcome.startError == ENOENT || outcome.exitStatus == 127)
        return QStringLiteral("The desktop opener \"%1\" could not be started.")
            .arg(QString::fromUtf8(MVGetDesktopOpener()));
    if (outcome.startError != 0)
        return QString::fromUtf8(std::strerror(outcome.startError));
    if (outcome.exitStatus < 0)
        return QStringLiteral("The desktop opener was ended by a signal.");
    return QStringLiteral("The desktop opener reported failure (status %1).").arg(outcome.exitStatus);
}

MVSystemLogSink g_LogSink = nullptr;

// Every line goes out harmless: targets and names come from links, servers and settings.
void WriteLine(int priority, const QString& text)
{
    const QByteArray line = CVLOutsideText::MakeHarmless(text, CVLOutsideText::shownInLine).toUtf8();
    if (g_LogSink != nullptr)
        g_LogSink(priority, line.constData());
    else
        ::syslog(priority, "%s", line.constData());
}

QString FromUTF8(const CVLString& text)
{
    return QString::fromUtf8(text.GetBufferPtr(), static_cast<int>(text.GetLength()));
}

// What failed: opening a target with whatever the desktop associates with it, or running a
// named application (with documents).
enum failedLaunch
{
    failedBrowserLaunch,
    failedApplicationLaunch
};

bool ReportFailure(const OpenerOutcome& outcome, failedLaunch kind, const CVLString& target,
                   const CVLString* application, CVLString* message)
{
    const int status = outcome.Code();
    const QString text = StatusText(outcome);
    if (message != nullptr)
        *message = CVLString(text);
    const QString prefix = kind == failedBrowserLaunch ? QStringLiteral("Molvar browser error encountered")
                                                       : QStringLiteral("Molvar error encountered");
    QString line = QStringLiteral("%1: err = %2 (%3) while trying to invoke \"%4\"")
                       .arg(prefix, QString::number(status), text, FromUTF8(target));
    if (application != nullptr)
        line += QStringLiteral(" using \"%1\"").arg(FromUTF8(*application));
    WriteLine(LOG_ERR, line);
    return false;
}
}  // namespace

void MVSetSystemLogSink(MVSystemLogSink sink)
{
    g_LogSink = sink;
}

void MVWriteSystemLogLine(int priority, const CVLString& line)
{
    WriteLine(priority, FromUTF8(line));
}

const char* MVGetDesktopOpener()
{
#ifdef __APPLE__
    return "/usr/bin/open";
#else
    return "xdg-open";
#endif
}

bool MVLaunchAssociatedApplication(const CVLString& target, CVLString* message)
{
    if (target.GetLength() == 0)
        return false;
    if (!IsURL(target)) {
        // Like a path the system cannot resolve: false without any text.
        struct stat info;
        if (::stat(target.GetBufferPtr(), &info) != 0)
            return false;
    }
    const OpenerOutcome outcome = RunOpener({MVGetDesktopOpener(), target.GetBufferPtr()});
    if (!outcome.Failed())
        return true;
    return ReportFailure(outcome, failedBrowserLaunch, target, nullptr, message);
}

bool MVEditWithAssociatedApplication(const CVLString& target, CVLString* message)
{
    return MVLaunchAssociatedApplication(target, message);
}

namespace {
bool LaunchWithDocuments(const CVLString& application, const std::vector<const CVLString*>& documents,
                         CVLString* message)
{
    struct stat info;
    if (::stat(application.GetBufferPtr(), &info) != 0)
        return ReportFailure(OpenerOutcome{ENOENT, 0}, failedApplicationLaunch, application, nullptr, message);
    CVLString executable(application);
    MVResolveBundleExecutable(executable);
    std::vector<std::string> arguments{executable.GetBufferPtr()};
    for (const CVLString* document : documents) {
        if (document->GetLength() == 0)
            continue;
        if (::stat(document->GetBufferPtr(), &info) != 0 && !IsURL(*document))
            return ReportFailure(OpenerOutcome{ENOENT, 0}, failedApplicationLaunch, *document, &application, message);
        arguments.emplace_back(document->GetBufferPtr());
    }
    const OpenerOutcome outcome = RunOpener(arguments);
    return !outcome.Failed() || ReportFailure(outcome, failedApplicationLaunch, application, nullptr, message);
}
}  // namespace

bool MVLaunchApplicationWithDocuments(const CVLString& application, const CVLString& document, CVLString* message)
{
    return LaunchWithDocuments(application, {&document}, message);
}

bool MVLaunchApplicationWithDocuments(const CVLString& application, const CVLString& document1,
                                      const CVLString& document2, CVLString* message)
{
    return LaunchWithDocuments(application, {&document1, &document2}, message);
}

bool MVLaunchApplicationWithDocuments(const CVLString& application, const CVLString& document1,
                                      const CVLString& document2, const CVLString& document3, CVLString* message)
{
    return LaunchWithDocuments(application, {&document1, &document2, &document3}, message);
}

void MVResolveBundleExecutable(CVLString& path)
{
    struct stat info;
    if (!path.EndsWith(CVLString(".app")) || ::stat(path.GetBufferPtr(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    CVLString name;
    if (!MVGetBundleExecutableName(path, name))
        return;
    // As the system's bundle lookup: a bundle whose named executable is not there has none,
    // and the bundle path itself is what a launch then tries (and fails) to run.
    CVLString executable(path);
    executable.Append("/Contents/MacOS/");
    executable.Append(name);
    if (::stat(executable.GetBufferPtr(), &info) != 0)
        return;
    path = executable;
}

bool MVGetBundleExecutableName(const CVLString& bundlePath, CVLString& name)
{
    const QString bundle = QString::fromUtf8(bundlePath.GetBufferPtr());
    QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
    // A property list larger than this is not an application's; don't read it into memory.
    const qint64 kMaxPlistBytes = 1 << 20;
    if (plist.open(QIODevice::ReadOnly) && plist.size() <= kMaxPlistBytes) {
        const QString text = QString::fromUtf8(plist.readAll());
        static const QRegularExpression entry(
            QStringLiteral("<key>\\s*CFBundleExecutable\\s*</key>\\s*<string>\\s*([^<]*?)\\s*</string>"));
        const QRegularExpressionMatch match = entry.match(text);
        if (match.hasMatch() && !match.captured(1).isEmpty() && !match.captured(1).contains(QLatin1Char('/'))) {
            name = CVLString(match.captured(1));
            return true;
        }
    }
    QString base = QFileInfo(bundle).fileName();
    if (base.endsWith(QStringLiteral(".app")))
        base.chop(4);
    if (base.isEmpty())
        return false;
    name = CVLString(base);
    return true;
}
