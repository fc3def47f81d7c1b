#include "VLQtSharedMem.h"

#include "CVLQtIpcKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

const QString CVLQtSharedMem::m_gDateTimeFormatStr = QStringLiteral("MMddyyyyhhmmsszzz");

namespace {
int g_LockTimeoutMs = 3000;
void (*g_BeforeCreateHook)() = nullptr;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CVLQtSharedMem", text);
}

const char* const kLockFailed = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Could not lock the shared memory segment.");
const char* const kInvalidData = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Invalid data encountered in the shared memory.");
const char* const kAttachFailed = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Attaching failed.");
const char* const kCreateFailed = QT_TRANSLATE_NOOP("CVLQtSharedMem", "Creating the memory failed.");
const char* const kTooLarge =
    QT_TRANSLATE_NOOP("CVLQtSharedMem", "Write request was greater than the size of the shared memory.");
const char* const kNoTempFolder =
    QT_TRANSLATE_NOOP("CVLQtSharedMem", "There is no temporary folder for the key files of the shared memory "
                                        "(TMPDIR names no existing folder).");
const char* const kNotPrivate =
    QT_TRANSLATE_NOOP("CVLQtSharedMem", "The shared memory segment is not private to this user.");

// Owned and made by this user, no access for group or others.
bool IsPrivate(const struct ipc_perm& permissions)
{
    return permissions.uid == ::getuid() && permissions.cuid == ::getuid() && (permissions.mode & 077) == 0;
}

// Both valid and the remembered stamp not earlier: nobody has written since.
bool IsUnchanged(const QDateTime& kept, const QDateTime& parsed)
{
    return kept.isValid() && parsed.isValid() && !(kept < parsed);
}

// The position in `text` after its first `count` characters (a surrogate pair is one); -1 when
// it has fewer. A stamp is 17 characters, however many bytes or UTF-16 units they take.
int IndexAfterCharacters(const QString& text, int count)
{
    int index = 0;
    for (; count > 0; --count) {
        if (index >= text.size())
            return -1;
        const bool pair =
            text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate();
        index += pair ? 2 : 1;
    }
    return index;
}

// Ends the access BeginAccess opened, also when an exception leaves the operation.
template <class Owner>
class AccessEnd
{
public:
    explicit AccessEnd(Owner& owner, void (Owner::*end)() noexcept)
        : m_Owner(owner),
          m_End(end)
    {
    }
    ~AccessEnd() { (m_Owner.*m_End)(); }
    AccessEnd(const AccessEnd&) = delete;
    AccessEnd& operator=(const AccessEnd&) = delete;

private:
    Owner& m_Owner;
    void (Owner::*m_End)() noexcept;
};
}  // namespace

CVLQtSharedMem::CVLQtSharedMem()
    : m_bKeepAttached(false),
      m_bCreated(false),
      m_bLastErrWasLock(false),
      m_LockWaitSpentMs(0),
      m_SegmentId(-1),
      m_pData(nullptr),
      m_Size(0)
{
}

CVLQtSharedMem::~CVLQtSharedMem()
{
    if (IsAttached())
        Close();
}

void CVLQtSharedMem::SetLockTimeoutMs(int milliseconds)
{
    g_LockTimeoutMs = milliseconds > 0 ? milliseconds : 0;
}

int CVLQtSharedMem::GetLockTimeoutMs()
{
    return g_LockTimeoutMs;
}

void CVLQtSharedMem::SetBeforeCreateHook(void (*hook)())
{
    g_BeforeCreateHook = hook;
}

void CVLQtSharedMem::SetKey(const QString& key)
{
    if (IsAttached())
        Close();
    m_Key = key;
    m_SegmentKeyFile = CVLQtIpcKey::FileName(CVLQtIpcKey::kSegmentPrefix, key);
    m_KeyFolder = QFileInfo(m_SegmentKeyFile).path();
    m_Lock.SetKeyFile(CVLQtIpcKey::FileName(CVLQtIpcKey::kLockPrefix, key));
}

void CVLQtSharedMem::SetLastError(const QString& text, bool withoutSystemText)
{
    m_LastError = text;
    m_bLastErrWasLock = false;
    if (withoutSystemText || m_SystemText.isEmpty())
        return;
    if (!m_LastError.isEmpty())
        m_LastError += QLatin1Char(' ');
    m_LastError += QStringLiteral("[%1]").arg(m_SystemText);
}

void CVLQtSharedMem::SetSystemText(const char* call, int error)
{
    m_SystemText = QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(error)));
}

void CVLQtSharedMem::SetLockError(int systemError)
{
    const QString reason = systemError == EAGAIN ? QStringLiteral("not free within %1 ms").arg(GetLockTimeoutMs())
                                                 : QString::fromLocal8Bit(std::strerror(systemError));
    SetLastError(Tr(kLockFailed) + QStringLiteral(" [%1]").arg(reason), true);
    m_bLastErrWasLock = true;
}

void CVLQtSharedMem::SetNotPrivateError()
{
    SetLastError(Tr(kNotPrivate), true);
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

int CVLQtSharedMem::LockWaitMs() const
{
    // A holder that gives the lock back just before each bound runs out would otherwise hold a
    // run back one bound per step: the run's waits add up to one bound.
    return int(qMax<qint64>(0, qint64(GetLockTimeoutMs()) - m_LockWaitSpentMs));
}

bool CVLQtSharedMem::AcquireLock(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const CVLSystemVLock::eOutcome outcome = m_Lock.Acquire(timeoutMs);
    m_LockWaitSpentMs += clock.elapsed();
    switch (outcome) {
    case CVLSystemVLock::kTaken:
        return true;
    case CVLSystemVLock::kNotPrivate:
        SetNotPrivateError();
        return false;
    case CVLSystemVLock::kBusy:
        SetLockError(EAGAIN);
        return false;
    case CVLSystemVLock::kFailed:
        break;
    }
    SetLockError(m_Lock.GetSystemError());
    return false;
}

int CVLQtSharedMem::FindSegment(bool createKeyFile, int& id)
{
    id = -1;
    key_t key = key_t(-1);
    const CVLQtIpcKey::eState file = CVLQtIpcKey::KeyOf(m_SegmentKeyFile, createKeyFile, key);
    if (file != CVLQtIpcKey::kPrivate) {
        if (file == CVLQtIpcKey::kMissing)
            // The name only: the folder comes from the environment and is not shown.
            m_SystemText = QStringLiteral("%1: no such key file").arg(QFileInfo(m_SegmentKeyFile).fileName());
        else if (file == CVLQtIpcKey::kFailed)
            SetSystemText("key file", errno);
        return file;
    }
    id = ::shmget(key, 0, 0);
    if (id < 0) {
        const int error = errno;
        SetSystemText("shmget", error);
        return error == ENOENT ? CVLQtIpcKey::kMissing : error == EACCES ? CVLQtIpcKey::kForeign : CVLQtIpcKey::kFailed;
    }
    struct shmid_ds info;
    if (::shmctl(id, IPC_STAT, &info) != 0) {
        const int error = errno;
        SetSystemText("shmctl", error);
        return error == EACCES ? CVLQtIpcKey::kForeign : CVLQtIpcKey::kFailed;
    }
    return IsPrivate(info.shm_perm) ? CVLQtIpcKey::kPrivate : CVLQtIpcKey::kForeign;
}

bool CVLQtSharedMem::MapSegment(int id)
{
    void* at = ::shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        SetSystemText("shmat", errno);
        return false;
    }
    struct shmid_ds info;
    if (::shmctl(id, IPC_STAT, &info) != 0) {
        SetSystemText("shmctl", errno);
        ::shmdt(at);
        return false;
    }
    m_SegmentId = id;
    m_pData = static_cast<char*>(at);
    m_Size = qint64(info.shm_segsz);
    return true;
}

bool CVLQtSharedMem::AttachLocked(bool reportError)
{
    int id = -1;
    const int state = FindSegment(false, id);
    if (state == CVLQtIpcKey::kForeign) {
        SetNotPrivateError();
        return false;
    }
    if (state == CVLQtIpcKey::kPrivate && MapSegment(id))
        return true;
    if (reportError)
        SetLastError(Tr(kAttachFailed), false);
    return false;
}

void CVLQtSharedMem::Detach(bool mayRemove)
{
    if (!IsAttached())
        return;
    ::shmdt(m_pData);
    m_pData = nullptr;
    m_Size = 0;
    m_bCreated = false;
    struct shmid_ds info;
    if (mayRemove && ::shmctl(m_SegmentId, IPC_STAT, &info) == 0 && info.shm_nattch == 0) {
        // As the Qt program that made them does: the last one out removes the segment, the lock
        // and their key files, so that nothing stays behind once nobody uses them.
        ::shmctl(m_SegmentId, IPC_RMID, nullptr);
        ::unlink(QFile::encodeName(m_SegmentKeyFile).constData());
        m_Lock.RemoveHeld();
    } else if (mayRemove && m_Lock.HeldOneItMade()) {
        // The lock goes with the one who made it, as with Qt: a Qt peer that still uses it makes
        // it anew, and then removes it itself when it lets go.
        m_Lock.RemoveHeld();
    }
    m_SegmentId = -1;
}

bool CVLQtSharedMem::BeginAccess(bool reportAttachError)
{
    if (!IsAttached()) {
        // Looked for before the lock, so that a poll with nobody there makes no lock.
        int id = -1;
        const int state = FindSegment(false, id);
        if (state == CVLQtIpcKey::kForeign) {
            SetNotPrivateError();
            return false;
        }
        if (state != CVLQtIpcKey::kPrivate) {
            if (reportAttachError)
                SetLastError(Tr(kAttachFailed), false);
            return false;
        }
    }
    if (!AcquireLock(LockWaitMs()))
        return false;
    if (!IsAttached() && !AttachLocked(reportAttachError)) {
        m_Lock.Release();
        return false;
    }
    return true;
}

void CVLQtSharedMem::EndAccess() noexcept
{
    try {
        if (!m_bKeepAttached)
            Detach(true);
    } catch (...) {
        // Only the key file's name can fail to be made; the segment stays for whoever comes next.
    }
    m_Lock.Release();
}

bool CVLQtSharedMem::CreateIfNeeded(unsigned size)
{
    try {
        m_SystemText.clear();
        if (size == 0) {
            SetLastError(
                Tr(QT_TRANSLATE_NOOP("CVLQtSharedMem", "The size of the shared memory segment must be non-zero.")),
                true);
            return false;
        }
        if (IsAttached()) {
            m_bKeepAttached = true;
            return true;
        }
        if (size > unsigned(INT_MAX) - kStampLength) {
            m_SystemText = QStringLiteral("%1 bytes are too many").arg(size);
            SetLastError(Tr(kCreateFailed), false);
            return false;
        }
        if (m_SegmentKeyFile.isEmpty() || m_Lock.GetKeyFile().isEmpty()) {
            // Nothing is made outside a temporary folder.
            SetLastError(Tr(kNoTempFolder), true);
            return false;
        }
        // Made and attached under the lock, as Qt does, so that no detach removes it meanwhile.
        if (!AcquireLock(LockWaitMs()))
            return false;
        AccessEnd<CVLSystemVLock> release(m_Lock, &CVLSystemVLock::Release);
        int id = -1;
        int found = FindSegment(true, id);
        bool created = false;
        if (found == CVLQtIpcKey::kMissing) {
            if (g_BeforeCreateHook != nullptr)
                g_BeforeCreateHook();
            key_t key = key_t(-1);
            if (CVLQtIpcKey::KeyOf(m_SegmentKeyFile, true, key) == CVLQtIpcKey::kPrivate) {
                id = ::shmget(key, size_t(size) + kStampLength, 0600 | IPC_CREAT | IPC_EXCL);
                created = id >= 0;
                if (!created) {
                    const int error = errno;
                    SetSystemText("shmget", error);
                    // Somebody made it since the look-up (a program that does not take the lock
                    // to make it): attach to it, after the same checks.
                    if (error == EEXIST)
                        found = FindSegment(false, id);
                }
            }
        }
        if (found == CVLQtIpcKey::kForeign) {
            SetNotPrivateError();
            return false;
        }
        if (found == CVLQtIpcKey::kPrivate || created) {
            if (MapSegment(id)) {
                if (created)
                    std::memset(m_pData, 0, size_t(m_Size));
                m_bCreated = created;
                m_bKeepAttached = true;
                return true;
            }
            if (created)
                ::shmctl(id, IPC_RMID, nullptr);
        }
        SetLastError(Tr(kCreateFailed), false);
        return false;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::CreateIfNeeded"));
        return false;
    }
}

int CVLQtSharedMem::GetAttachCount() const
{
    struct shmid_ds info;
    if (!IsAttached() || ::shmctl(m_SegmentId, IPC_STAT, &info) != 0)
        return -1;
    return int(info.shm_nattch);
}

bool CVLQtSharedMem::ReadSegmentText(QByteArray& text) const
{
    if (m_pData == nullptr || m_Size <= 0)
        return false;
    const void* nul = std::memchr(m_pData, 0, size_t(m_Size));
    if (nul == nullptr)
        return false;
    text = QByteArray(m_pData, int(static_cast<const char*>(nul) - m_pData));
    return true;
}

bool CVLQtSharedMem::StoreSegmentText(const QByteArray& bytes)
{
    if (m_pData == nullptr || qint64(bytes.size()) + 1 > m_Size)
        return false;
    std::memcpy(m_pData, bytes.constData(), size_t(bytes.size()));
    // Nothing of a former, longer text (a link, a password in it) may stay behind this one.
    std::memset(m_pData + bytes.size(), 0, size_t(m_Size - bytes.size()));
    return true;
}

void CVLQtSharedMem::ClearBehindText()
{
    if (m_pData == nullptr || m_Size <= 0)
        return;
    char* nul = static_cast<char*>(std::memchr(m_pData, 0, size_t(m_Size)));
    if (nul != nullptr)
        std::memset(nul, 0, size_t(m_pData + m_Size - nul));
}

bool CVLQtSharedMem::TakeSegmentStamp(QString& text, bool& unchanged, bool peek)
{
    QByteArray bytes;
    if (ReadSegmentText(bytes)) {
        text = QString::fromUtf8(bytes);
        const int stampEnd = IndexAfterCharacters(text, kStampLength);
        if (stampEnd >= 0) {
            const QDateTime parsed = QLocale::c().toDateTime(text.left(stampEnd), m_gDateTimeFormatStr);
            unchanged = IsUnchanged(m_LastStamp, parsed);
            if (unchanged && !m_LastWritten.isEmpty() && bytes != m_LastWritten)
                unchanged = false;
            if (!peek) {
                m_LastStamp = parsed;
                if (!unchanged)
                    m_LastWritten.clear();
            }
            return true;
        }
    }
    SetLastError(Tr(kInvalidData), false);
    return false;
}

bool CVLQtSharedMem::WriteStamped(const QString& text)
{
    // The stamp now in the segment: ours must be later, or a reader that saw that one (the
    // client's answer to the link before ours, made in this very millisecond) misses ours.
    QDateTime replaced;
    QByteArray old;
    if (ReadSegmentText(old) && old.size() >= kStampLength)
        replaced = QLocale::c().toDateTime(QString::fromLatin1(old.left(kStampLength)), m_gDateTimeFormatStr);
    QString stamped = text;
    // The stamp counts as ours even when the text does not fit.
    m_LastStamp = StampString(stamped);
    // A stamp from the future (a clock set back) is not waited out: only the same millisecond.
    for (int tries = 0; tries < 20 && replaced.isValid() && m_LastStamp == replaced; ++tries) {
        QThread::msleep(1);
        stamped = text;
        m_LastStamp = StampString(stamped);
    }
    const QByteArray bytes = stamped.toUtf8();
    if (StoreSegmentText(bytes)) {
        m_LastWritten = bytes;
        return true;
    }
    m_LastWritten.clear();
    SetLastError(Tr(kTooLarge), false);
    return false;
}

bool CVLQtSharedMem::WriteMem(const QString& text)
{
    try {
        m_SystemText.clear();
        if (!BeginAccess(true))
            return false;
        AccessEnd<CVLQtSharedMem> end(*this, &CVLQtSharedMem::EndAccess);
        return WriteStamped(text);
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::WriteMem"));
        return false;
    }
}

bool CVLQtSharedMem::WriteMemIfNotChanged(bool& changed, QString* current)
{
    try {
        m_SystemText.clear();
        if (!BeginAccess(true))
            return false;
        AccessEnd<CVLQtSharedMem> end(*this, &CVLQtSharedMem::EndAccess);
        QString segmentText;
        bool unchanged = false;
        if (!TakeSegmentStamp(segmentText, unchanged))
            return false;
        if (unchanged)
            return WriteStamped(QString());
        changed = true;
        if (current != nullptr)
            *current = segmentText.mid(IndexAfterCharacters(segmentText, kStampLength));
        // The other party's text stays; what a longer text of ours left behind it goes.
        ClearBehindText();
        return true;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::WriteMemIfNotChanged"));
        return false;
    }
}

bool CVLQtSharedMem::ReadMemIfChanged(QString& text, bool& changed)
{
    try {
        m_SystemText.clear();
        text = QLatin1String("");
        changed = false;
        if (!BeginAccess(false))
            return false;
        AccessEnd<CVLQtSharedMem> end(*this, &CVLQtSharedMem::EndAccess);
        bool unchanged = false;
        if (!TakeSegmentStamp(text, unchanged)) {
            text = QLatin1String("");
            return false;
        }
        if (unchanged)
            text = QString();
        else {
            changed = true;
            text.remove(0, IndexAfterCharacters(text, kStampLength));
        }
        return true;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::ReadMemIfChanged"));
        return false;
    }
}

bool CVLQtSharedMem::PeekChanged(bool& changed)
{
    try {
        m_SystemText.clear();
        changed = false;
        if (!BeginAccess(true))
            return false;
        AccessEnd<CVLQtSharedMem> end(*this, &CVLQtSharedMem::EndAccess);
        QString text;
        bool unchanged = false;
        if (!TakeSegmentStamp(text, unchanged, true))
            return false;
        changed = !unchanged;
        return true;
    } catch (...) {
        HandleStandardException(QStringLiteral("CVLQtSharedMem::PeekChanged"));
        return false;
    }
}

bool CVLQtSharedMem::Close()
{
    try {
        m_SystemText.clear();
        if (!IsAttached())
            return false;
        if (!AcquireLock(LockWaitMs())) {
            Detach(false);
            return false;
        }
        Detach(true);
        m_Lock.Release();
        return true;
    } catch (...) {
        m_Lock.Release();
        HandleStandardException(QStringLiteral("CVLQtSharedMem::Close"));
        return false;
    }
}
