#include "CVLQtIpcKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const CVLQtIpcKey::kSegmentPrefix = "qipc_sharedmemory_";
const char* const CVLQtIpcKey::kLockPrefix = "qipc_systemsem_";

QString CVLQtIpcKey::FileName(const char* prefix, const QString& key)
{
    // Qt's temporary path is empty when TMPDIR names no existing folder: the name would then
    // lie in the root folder, outside any temporary folder.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        return QString();
    QString name = QLatin1String(prefix);
    for (const QChar c : key)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            name += c;
    name += QLatin1String(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    return folder + QLatin1Char('/') + name;
}

CVLQtIpcKey::eState CVLQtIpcKey::KeyOf(const QString& file, bool create, key_t& key)
{
    key = key_t(-1);
    if (file.isEmpty()) {
        errno = ENOENT;
        return kMissing;
    }
    const QByteArray name = QFile::encodeName(file);
    if (create) {
        // Never through a link: in a shared folder it could lead anywhere.
        const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
        else if (errno != EEXIST)
            return kFailed;
    }
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT ? kMissing : kFailed;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        return kForeign;
    key = ::ftok(name.constData(), 'Q');
    return key == key_t(-1) ? kFailed : kPrivate;
}
