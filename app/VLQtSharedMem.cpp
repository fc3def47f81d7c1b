#include "VLQtSharedMem.h"

#include "CVLUserIpcFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

const QString CVLQtSharedMem::m_gDateTimeFormatStr = QStringLiteral("MMddyyyyhhmmsszzz");

namespace {
int g_LockTimeoutMs = 3000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CVLQtSharedMem", text);
}

const char* const kLockFailed = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Could not lock the shared memory segment.");
const char* const kInvalidData = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Invalid data encountered in the shared memory.");
const char* const kInitLockFailed = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Could not lock the memory to initialize it.");
const char* const kAttachFailed = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Attaching failed.");
const char* const kNotPrivate =
    QT_TRANSLATE_NOOP("CVLQtSharedMem", "The shared memory segment is not private to this user.");
const char* const kFolderNotPrivate =
    QT_TRANSLATE_NOOP("CVLQtSharedMem", "The folder for the shared memory segment is not private to this user.");

// semctl's fourth argument, which the C library leaves to the caller to declare.
union SemArgument
{
    int val;
    struct semid_ds* buf;
    unsigned short* array;
};

// Qt's name for a key file: its prefix, the key's ASCII letters, the SHA-1 of the key in hex.
QString KeyFileName(const QString& folder, const char* prefix, const QString& key)
{
    QString name = folder + QLatin1Char('/') + QLatin1String(prefix);
    for (const QChar c : key)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            name += c;
    name += QLatin1String(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    return name;
}

// The System V key Qt derives from a key file; the file is made first when `create` is set
// (it lies in the user's private folder, so nobody else can have made it).
key_t KeyOfFile(const QString& file, bool create)
{
    const QByteArray name = QFile::encodeName(file);
    if (create) {
        const int fd = ::open(name.constData(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    return ::ftok(name.constData(), 'Q');
}

// Owned and created by this user, no access for group or others.
bool IsPrivate(const struct ipc_perm& permissions)
{
    return permissions.uid == ::getuid() && permissions.cuid == ::getuid() && (permissions.mode & 077) == 0;
}

enum class ObjectState
{
    Missing,
    Private,
    Foreign,
    Failed
};

ObjectState SegmentState(key_t key, int* attachCount)
{
    if (key == key_t(-1))
        return ObjectState::Failed;
    const int id = ::shmget(key, 0, 0);
    if (id < 0)
        return errno == ENOENT ? ObjectState::Missing : errno == EACCES ? ObjectState::Foreign : ObjectState::Failed;
    struct shmid_ds info;
    if (::shmctl(id, IPC_STAT, &info) != 0)
        return errno == EACCES ? ObjectState::Foreign : ObjectState::Failed;
    if (attachCount != nullptr)
        *attachCount = int(info.shm_nattch);
    return IsPrivate(info.shm_perm) ? ObjectState::Private : ObjectState::Foreign;
}

// The lock under `key`, made (private, free) when there is none yet; Qt opens an existing one
// as it is, so a lock made here is the one every Qt program of the user then uses.
ObjectState OpenLock(key_t key, int& id)
{
    id = -1;
    if (key == key_t(-1))
        return ObjectState::Failed;
    id = ::semget(key, 0, 0);
    if (id < 0 && errno == ENOENT) {
        id = ::semget(key, 1, 0600 | IPC_CREAT | IPC_EXCL);
        if (id >= 0) {
            SemArgument free;
            free.val = 1;
            if (::semctl(id, 0, SETVAL, free) != 0)
                return ObjectState::Failed;
            return ObjectState::Private;
        }
        if (errno == EEXIST)
            id = ::semget(key, 0, 0);
    }
    if (id < 0)
        return errno == EACCES ? ObjectState::Foreign : ObjectState::Failed;
    struct semid_ds info;
    SemArgument stat;
    stat.buf = &info;
    if (::semctl(id, 0, IPC_STAT, stat) != 0)
        return errno == EACCES ? ObjectState::Foreign : ObjectState::Failed;
    return IsPrivate(info.sem_perm) && info.sem_nsems >= 1 ? ObjectState::Private : ObjectState::Foreign;
}

// Points Qt's temporary folder, where it places and looks up key files, at the key folder
// while Qt computes key file names (setKey for the segment, create and attach for the lock).
// The redirector has one thread, so nothing else reads the variable meanwhile. macOS keeps
// its own per-user temporary folder.
class ScopedTempFolder
{
public:
    explicit ScopedTempFolder(const QString& folder)
    {
#if !defined(Q_OS_MACOS)
        m_bSet = !folder.isEmpty();
        if (!m_bSet)
            return;  // no private folder: nothing will be created or attached anyway
        const char* old = std::getenv("TMPDIR");
        m_bHadOld = old != nullptr;
        if (m_bHadOld)
            m_Old = old;
        ::setenv("TMPDIR", QFile::encodeName(folder).constData(), 1);
#else
        Q_UNUSED(folder);
#endif
    }
    ~ScopedTempFolder()
    {
#if !defined(Q_OS_MACOS)
        if (!m_bSet)
            return;
        if (m_bHadOld)
            ::setenv("TMPDIR", m_Old.constData(), 1);
        else
            ::unsetenv("TMPDIR");
#endif
    }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

#if !defined(Q_OS_MACOS)
private:
    bool m_bSet = false;
    bool m_bHadOld = false;
    QByteArray m_Old;
#endif
};

// Both valid and the remembered stamp not earlier: nobody has written since.
bool IsUnchanged(const QDateTime& kept, const QDateTime& parsed)
{
    return kept.isValid() && parsed.isValid() && !(kept < parsed);
}
}  // namespace

// Holds the segment's lock for one read or write.
class CVLSegmentLock
{
public:
    // `failure` is the error text when the lock cannot be had.
    explicit CVLSegmentLock(CVLQtSharedMem& owner, const char* failure = kLockFailed)
        : m_Owner(owner),
          m_bLocked(owner.AcquireLock(failure))
    {
    }
    ~CVLSegmentLock()
    {
        if (m_bLocked)
            m_Owner.ReleaseLock();
    }
    CVLSegmentLock(const CVLSegmentLock&) = delete;
    CVLSegmentLock& operator=(const CVLSegmentLock&) = delete;
    bool IsLocked() const { return m_bLocked; }

private:
    CVLQtSharedMem& m_Owner;
    bool m_bLocked;
};

CVLQtSharedMem::CVLQtSharedMem()
    : m_pSegment(new QSharedMemory),
      m_bKeepAttached(false),
      m_bCreated(false),
      m_bLastErrWasLock(false),
      m_LockId(-1)
{
}

CVLQtSharedMem::~CVLQtSharedMem()
{
    if (m_pSegment->isAttached() && !DetachBounded())
        (void)m_pSegment.release();  // the system detaches when the process ends
}

void CVLQtSharedMem::SetLockTimeoutMs(int milliseconds)
{
    g_LockTimeoutMs = milliseconds > 0 ? milliseconds : 0;
}

int CVLQtSharedMem::GetLockTimeoutMs()
{
    return g_LockTimeoutMs;
}

void CVLQtSharedMem::SetKey(const QString& key)
{
    if (m_pSegment->isAttached())
        DetachBounded();
    CVLUserIpcFolder::Locate(m_KeyFolder, m_KeyFolderProblem);
    ScopedTempFolder folder(m_KeyFolder);
    m_pSegment->setKey(key);
}

QString CVLQtSharedMem::GetSegmentKeyFile() const
{
    return KeyFileName(m_KeyFolder, "qipc_sharedmemory_", GetKey());
}

QString CVLQtSharedMem::GetLockKeyFile() const
{
    return KeyFileName(m_KeyFolder, "qipc_systemsem_", GetKey());
}

void CVLQtSharedMem::SetLastError(const QString& text, bool withoutSystemText)
{
    m_LastError = text;
    m_bLastErrWasLock = false;
    if (withoutSystemText)
        return;
    const QString systemText = m_pSegment->errorString();
    if (systemText.isEmpty())
        return;
    if (!m_LastError.isEmpty())
        m_LastError += QLatin1Char(' ');
    m_LastError += QStringLiteral("[%1]").arg(systemText);
}

void CVLQtSharedMem::SetLockError(int systemError, const char* text)
{
    const QString reason = systemError == EAGAIN ? QStringLiteral("not free within %1 ms").arg(GetLockTimeoutMs())
                                                 : QString::fromLocal8Bit(std::strerror(systemError));
    SetLastError(Tr(text) + QStringLiteral(" [%1]").arg(reason), true);
    m_bLastErrWasLock = true;
}

void CVLQtSharedMem::SetNotPrivateError()
{
    if (m_KeyFolder.isEmpty())
        SetLastError(Tr(kFolderNotPrivate) + QStringLiteral(" [%1]").arg(m_KeyFolderProblem), true);
    else
        SetLastError(Tr(kNotPrivate), true);
}

bool CVLQtSharedMem::GetWasLastErrLockTimeoutErr() const
{
    return m_bLastErrWasLock || m_pSegment->error() == QSharedMemory::LockError;
}

void CVLQtSharedMem::HandleStandardException(const QString& function)
{
    SetLastError(Tr(QT_TRANSLATE_NOOP("CVLQtSharedMem", "An unexpected error occurred in %0()."))
                     .replace(QLatin1String("%0"), function),
                 true);
}

QDateTime CVLQtSharedMem::StampString(QString& text) const
{
    // The C locale: other locales write other digits (Arabic-Indic, Devanagari...), and the
    // stamp is 17 ASCII bytes for every reader.
    const QDateTime now = QDateTime::currentDateTime();
    text.prepend(QLocale::c().toString(now, m_gDateTimeFormatStr));
    return now;
}

bool CVLQtSharedMem::CheckObjectsArePrivate()
{
    if (m_KeyFolder.isEmpty()) {
        SetNotPrivateError();
        return false;
    }
    int id = -1;
    const ObjectState lock = OpenLock(KeyOfFile(GetLockKeyFile(), true), id);
    const int lockError = errno;
    const ObjectState segment = SegmentState(KeyOfFile(GetSegmentKeyFile(), true), nullptr);
    if (lock == ObjectState::Foreign || segment == ObjectState::Foreign) {
        SetNotPrivateError();
        return false;
    }
    if (lock != ObjectState::Private) {
        SetLockError(lockError, kLockFailed);
        return false;
    }
    return true;
}

bool CVLQtSharedMem::AcquireLock(const char* failure)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int id = -1;
        const ObjectState state = OpenLock(KeyOfFile(GetLockKeyFile(), true), id);
        if (state == ObjectState::Foreign) {
            SetNotPrivateError();
            return false;
        }
        if (state != ObjectState::Private) {
            SetLockError(errno, failure);
            return false;
        }
        const qint64 left = qint64(GetLockTimeoutMs()) - clock.elapsed();
        if (left <= 0) {
            SetLockError(EAGAIN, failure);
            return false;
        }
        // What QSystemSemaphore::acquire does, with a time limit: 1 is free, SEM_UNDO gives the
        // lock back should the process die holding it.
        struct sembuf take;
        take.sem_num = 0;
        take.sem_op = -1;
        take.sem_flg = SEM_UNDO;
#if defined(Q_OS_LINUX)
        struct timespec wait;
        wait.tv_sec = time_t(left / 1000);
        wait.tv_nsec = long(left % 1000) * 1000000L;
        const int result = ::semtimedop(id, &take, 1, &wait);
#else
        take.sem_flg |= IPC_NOWAIT;
        int result = ::semop(id, &take, 1);
        if (result != 0 && errno == EAGAIN) {
            ::usleep(1000);
            continue;
        }
#endif
        if (result == 0) {
            m_LockId = id;
            return true;
        }
        // Interrupted, or the lock was removed by the program that made it (Qt removes its
        // own when it lets go of the key): look it up again.
        if (errno == EINTR || errno == EIDRM || errno == EINVAL)
            continue;
        SetLockError(errno, failure);
        return false;
    }
}

void CVLQtSharedMem::ReleaseLock()
{
    if (m_LockId < 0)
        return;
    struct sembuf give;
    give.sem_num = 0;
    give.sem_op = 1;
    give.sem_flg = SEM_UNDO;
    ::semop(m_LockId, &give, 1);
    m_LockId = -1;
}

bool CVLQtSharedMem::ProbeLock()
{
    if (!AcquireLock(kLockFailed))
        return false;
    ReleaseLock();
    return true;
}

bool CVLQtSharedMem::CreateInKeyFolder(int size)
{
    bool created = false;
    {
        ScopedTempFolder folder(m_KeyFolder);
        created = m_pSegment->create(size, QSharedMemory::ReadWrite);
    }
    if (!created)
        return false;
    m_bCreated = true;
    m_bKeepAttached = true;
    return true;
}

bool CVLQtSharedMem::AttachInKeyFolder()
{
    ScopedTempFolder folder(m_KeyFolder);
    return m_pSegment->attach(QSharedMemory::ReadWrite);
}

bool CVLQtSharedMem::CreateIfNeeded(unsigned size)
{
    try {
        if (size == 0) {
            SetLastError(
                Tr(QT_TRANSLATE_NOOP("CVLQtSharedMem", "The size of the shared memory segment must be non-zero.")),
                true);
            return false;
        }
        if (m_pSegment->isAttached()) {
            m_bKeepAttached = true;
            return true;
        }
        // Create and attach take the lock inside Qt without a time limit: only once it is known
        // to be the user's own and free.
        if (!CheckObjectsArePrivate() || !ProbeLock())
            return false;
        const bool exists = SegmentState(KeyOfFile(GetSegmentKeyFile(), false), nullptr) != ObjectState::Missing;
        if (!exists && CreateInKeyFolder(int(size + kStampLength))) {
            // Somebody else may have made the objects under the same keys in the meantime.
            if (!CheckObjectsArePrivate()) {
                DetachBounded();
                return false;
            }
            CVLSegmentLock lock(*this, kInitLockFailed);
            if (!lock.IsLocked())
                return false;
            std::memset(m_pSegment->data(), 0, size_t(m_pSegment->size()));
            return true;
        }
        if (exists || m_pSegment->error() == QSharedMemory::AlreadyExists) {
            if (AttachInKeyFolder()) {
                if (!CheckObjectsArePrivate()) {
                    DetachBounded();
                    return false;
                }
                m_bKeepAttached = true;
                return true;
            }
        }
        SetLastError(Tr(QT_TRANSLATE_NOOP("CVLQtSharedMem", "Creating the memory failed.")), false);
        return false;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::CreateIfNeeded"));
        return false;
    }
}

bool CVLQtSharedMem::AttachIfNeeded(bool reportError)
{
    if (m_pSegment->isAttached())
        return true;
    if (m_KeyFolder.isEmpty()) {
        SetNotPrivateError();
        return false;
    }
    // A segment that does not exist is not looked for through Qt, which would make a lock for it.
    const ObjectState segment = SegmentState(KeyOfFile(GetSegmentKeyFile(), false), nullptr);
    if (segment != ObjectState::Private && segment != ObjectState::Foreign) {
        if (reportError) {
            const int error = errno;
            SetLastError(Tr(kAttachFailed) + QStringLiteral(" [%1]").arg(QString::fromLocal8Bit(std::strerror(error))),
                         true);
        }
        return false;
    }
    // Refusals are reported whatever the caller asked.
    if (!CheckObjectsArePrivate() || !ProbeLock())
        return false;
    if (AttachInKeyFolder()) {
        if (CheckObjectsArePrivate())
            return true;
        DetachBounded();
        return false;
    }
    if (reportError)
        SetLastError(Tr(kAttachFailed), false);
    return false;
}

bool CVLQtSharedMem::DetachBounded()
{
    if (!m_pSegment->isAttached())
        return true;
    // Qt's detach takes the lock without a time limit.
    if (!ProbeLock())
        return false;
    m_bCreated = false;
    return m_pSegment->detach();
}

void CVLQtSharedMem::DetachUnlessKept()
{
    if (!m_bKeepAttached)
        DetachBounded();
}

int CVLQtSharedMem::GetAttachCount() const
{
    if (!m_pSegment->isAttached() || m_KeyFolder.isEmpty())
        return -1;
    int count = -1;
    if (SegmentState(KeyOfFile(GetSegmentKeyFile(), false), &count) != ObjectState::Private)
        return -1;
    return count;
}

bool CVLQtSharedMem::ReadSegmentText(QByteArray& text) const
{
    const char* data = static_cast<const char*>(m_pSegment->constData());
    const int size = m_pSegment->size();
    if (data == nullptr || size <= 0)
        return false;
    const void* nul = std::memchr(data, 0, size_t(size));
    if (nul == nullptr)
        return false;
    text = QByteArray(data, int(static_cast<const char*>(nul) - data));
    return true;
}

bool CVLQtSharedMem::StoreSegmentText(const QByteArray& bytes)
{
    const qint64 size = m_pSegment->size();
    if (m_pSegment->data() == nullptr || qint64(bytes.size()) + 1 > size)
        return false;
    char* data = static_cast<char*>(m_pSegment->data());
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    // Nothing of a former, longer text (a link, a password in it) may stay behind this one.
    std::memset(data + bytes.size(), 0, size_t(size - bytes.size()));
    return true;
}

void CVLQtSharedMem::ClearBehindText()
{
    char* data = static_cast<char*>(m_pSegment->data());
    const int size = m_pSegment->size();
    if (data == nullptr || size <= 0)
        return;
    char* nul = static_cast<char*>(std::memchr(data, 0, size_t(size)));
    if (nul != nullptr)
        std::memset(nul, 0, size_t(data + size - nul));
}

bool CVLQtSharedMem::WriteMem(const QString& text)
{
    try {
        if (!AttachIfNeeded(true))
            return false;
        bool result = false;
        {
            CVLSegmentLock lock(*this);
            if (lock.IsLocked()) {
                QString stamped = text;
                m_LastStamp = StampString(stamped);
                result = StoreSegmentText(stamped.toUtf8());
                if (!result)
                    SetLastError(Tr(QT_TRANSLATE_NOOP("CVLQtSharedMem",
                                                      "Write request was greater than the size of the shared memory.")),
                                 false);
            }
        }
        DetachUnlessKept();
        return result;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::WriteMem"));
        return false;
    }
}

bool CVLQtSharedMem::TakeSegmentStamp(QString& text, bool& unchanged, bool peek)
{
    QByteArray bytes;
    if (!ReadSegmentText(bytes) || bytes.size() < kStampLength) {
        SetLastError(Tr(kInvalidData), false);
        return false;
    }
    text = QString::fromUtf8(bytes);
    const QDateTime parsed = QLocale::c().toDateTime(text.left(kStampLength), m_gDateTimeFormatStr);
    unchanged = IsUnchanged(m_LastStamp, parsed);
    if (!peek)
        m_LastStamp = parsed;
    return true;
}

bool CVLQtSharedMem::WriteMemIfNotChanged(bool& changed, QString* current)
{
    try {
        if (!AttachIfNeeded(true))
            return false;
        bool result = false;
        {
            CVLSegmentLock lock(*this);
            QString segmentText;
            bool unchanged = false;
            if (lock.IsLocked() && TakeSegmentStamp(segmentText, unchanged)) {
                if (unchanged) {
                    QString fresh;
                    m_LastStamp = StampString(fresh);
                    result = StoreSegmentText(fresh.toUtf8());
                } else {
                    changed = true;
                    result = true;
                    if (current != nullptr) {
                        if (segmentText.size() < kStampLength) {
                            SetLastError(Tr(kInvalidData), false);
                            result = false;
                        } else
                            *current = segmentText.mid(kStampLength);
                    }
                    // The other party's text stays; what a longer text of ours left behind it
                    // goes. A failed check changes nothing.
                    if (result)
                        ClearBehindText();
                }
            }
        }
        DetachUnlessKept();
        return result;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::WriteMemIfNotChanged"));
        return false;
    }
}

bool CVLQtSharedMem::ReadMemIfChanged(QString& text, bool& changed)
{
    try {
        text = QLatin1String("");
        changed = false;
        if (!AttachIfNeeded(false))
            return false;
        bool result = false;
        {
            CVLSegmentLock lock(*this);
            bool unchanged = false;
            if (lock.IsLocked() && TakeSegmentStamp(text, unchanged)) {
                if (unchanged)
                    text = QString();
                else {
                    changed = true;
                    text.remove(0, kStampLength);
                }
                result = true;
            }
        }
        DetachUnlessKept();
        return result;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::ReadMemIfChanged"));
        return false;
    }
}

bool CVLQtSharedMem::PeekChanged(bool& changed)
{
    try {
        changed = false;
        if (!AttachIfNeeded(true))
            return false;
        bool result = false;
        {
            CVLSegmentLock lock(*this);
            QString text;
            bool unchanged = false;
            if (lock.IsLocked() && TakeSegmentStamp(text, unchanged, true)) {
                changed = !unchanged;
                result = true;
            }
        }
        DetachUnlessKept();
        return result;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::PeekChanged"));
        return false;
    }
}

bool CVLQtSharedMem::Close()
{
    try {
        if (!m_pSegment->isAttached())
            return false;
        return DetachBounded();
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::Close"));
        return false;
    }
}
