#include "CVLUserIpcFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString Reason(const QString& path, const QString& what)
{
    return path + QStringLiteral(": ") + what;
}

QString SystemReason(const QString& path, int error)
{
    return Reason(path, QString::fromLocal8Bit(std::strerror(error)));
}

// mkdir that takes an existing entry as success; what it is gets checked afterwards.
bool MakeDirectory(const QString& path, QString& reason)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST)
        return true;
    reason = SystemReason(path, errno);
    return false;
}

#if !defined(Q_OS_MACOS)
// The user's home folder from the user database: a changed $HOME must not move the folder.
QString HomeFromUserDatabase(QString& reason)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        reason = QStringLiteral("user %1: no home folder in the user database").arg(::getuid());
        return QString();
    }
    return QFile::decodeName(found->pw_dir);
}
#endif
}  // namespace

bool CVLUserIpcFolder::IsPrivateDirectory(const QString& path, bool noLink, QString& reason)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if ((noLink ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info)) != 0) {
        reason = SystemReason(path, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        reason = Reason(path, QStringLiteral("not a directory"));
    else if (info.st_uid != ::getuid())
        reason = Reason(path, QStringLiteral("owned by user %1").arg(info.st_uid));
    else if ((info.st_mode & 077) != 0)
        reason =
            Reason(path, QStringLiteral("mode %1 lets others in").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
    else
        return true;
    return false;
}

bool CVLUserIpcFolder::Locate(QString& folder, QString& reason)
{
    folder.clear();
    reason.clear();
#if defined(Q_OS_MACOS)
    const QString candidate = QDir::tempPath();
    if (!IsPrivateDirectory(candidate, false, reason))
        return false;
    folder = candidate;
    return true;
#else
    // The session folder the system makes for the user, when it is what it should be.
    const QString runtime = QStringLiteral("/run/user/%1").arg(::getuid());
    struct stat info;
    if (::lstat(QFile::encodeName(runtime).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700) {
        folder = runtime;
        return true;
    }

    const QString home = HomeFromUserDatabase(reason);
    if (home.isEmpty())
        return false;
    const QString settings = home + QStringLiteral("/.molvar");
    if (!MakeDirectory(settings, reason))
        return false;
    // Whoever can write here could replace the folder below.
    if (::stat(QFile::encodeName(settings).constData(), &info) != 0) {
        reason = SystemReason(settings, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = Reason(settings, QStringLiteral("not a directory that only the user can write to"));
        return false;
    }

    const QString candidate = settings + QStringLiteral("/ipc");
    if (!MakeDirectory(candidate, reason))
        return false;
    // A folder of the user's own that a tool left open to others is closed, not refused.
    if (::lstat(QFile::encodeName(candidate).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 077) != 0)
        ::chmod(QFile::encodeName(candidate).constData(), 0700);
    if (!IsPrivateDirectory(candidate, true, reason))
        return false;
    folder = candidate;
    return true;
#endif
}
