#include "CVLHandoffLock.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {
// Only there to break off a blocking flock: its delivery is all that counts.
void OnAlarm(int) {}

// A folder of the user's own that no one else may write to, not reached through a link.
bool IsPrivateFolder(const QByteArray& path)
{
    // lstat does not follow a final link, so a link to a folder is not S_ISDIR and is refused. A
    // relative path is refused too, as is any group or other write bit (022).
    struct stat info;
    return !path.isEmpty() && path.startsWith('/') && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
}

qint64 MonotonicMs()
{
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds on the monotonic clock; both the note's writer and its reader use this same
    // source.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Whether process `pid` still runs (an ended one that nobody reaped yet does not).
bool IsRunning(pid_t pid)
{
    // kill with signal 0 only tests for the process. It fails with EPERM for another user's
    // process, which also counts as not running.
    if (::kill(pid, 0) != 0)
        return false;  // gone, or another user's process under a reused number
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", long(pid));
    FILE* stat = std::fopen(path, "re");
    // Without a readable /proc entry, the process is taken as running.
    if (stat == nullptr)
        return true;
    char line[512] = {0};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // The state letter follows the last ')', because the command name in parentheses may itself
    // hold spaces or ')'. Example: "1234 (client) Z 1 ..." is a zombie, so not running.
    const char* end = read ? std::strrchr(line, ')') : nullptr;
    return end == nullptr || end[1] != ' ' || (end[2] != 'Z' && end[2] != 'X');
}
}  // namespace

CVLHandoffLock::~CVLHandoffLock()
{
    Release();
}

// XDG_RUNTIME_DIR comes first. Otherwise a folder under HOME is created with mode 0700, and an
// existing one (EEXIST) is accepted only if it passes the same privacy check.
QString CVLHandoffLock::DefaultFolder(QString& reason)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) {
        const QByteArray folder = home + "/.molvar";
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
            reason = QStringLiteral("~/.molvar cannot be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return QString();
        }
        if (IsPrivateFolder(folder))
            return QFile::decodeName(folder);
    }
    reason = QStringLiteral("neither $XDG_RUNTIME_DIR nor ~/.molvar is a folder that only this user may write to");
    return QString();
}

CVLHandoffLock::eOutcome CVLHandoffLock::Acquire(const QString& segmentKeyFile, int timeoutMs, const QString& folder)
{
    // Releasing first keeps a repeated call from leaking the earlier descriptor and its lock.
    Release();
    m_Reason.clear();
    m_File.clear();
    QString where = folder.isEmpty() ? DefaultFolder(m_Reason) : folder;
    if (where.isEmpty())
        return kUnavailable;
    // A folder passed in by the caller gets the same privacy check as the default one.
    if (!IsPrivateFolder(QFile::encodeName(where))) {
        m_Reason = QStringLiteral("the folder of the redirectors' lock may be written by others");
        return kUnavailable;
    }
    // One lock per segment: programs with another TMPDIR use another segment.
    const QByteArray hash = QCryptographicHash::hash(segmentKeyFile.toUtf8(), QCryptographicHash::Sha1).toHex();
    m_File = where + QStringLiteral("/vlurlredirector-handoff-%1.lock").arg(QString::fromLatin1(hash.left(16)));
    const QByteArray name = QFile::encodeName(m_File);
    // O_NOFOLLOW refuses a link at the name. O_CLOEXEC keeps the descriptor, and with it the
    // flock, out of programs started while the lock is held.
    m_Fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info;
    // fstat checks the file actually opened rather than the name, so a file swapped in between
    // cannot pass.
    if (m_Fd < 0 || ::fstat(m_Fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 022) != 0) {
        m_Reason = m_Fd < 0
                       ? QStringLiteral("the redirectors' lock: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))
                       : QStringLiteral("the redirectors' lock is not a file of this user's alone");
        Release();
        return kUnavailable;
    }
    if (LockWithin(timeoutMs))
        return kTaken;
    // An empty reason means the wait merely ran out (kBusy); a recorded reason means a system call
    // failed (kUnavailable).
    if (m_Reason.isEmpty()) {
        ::close(m_Fd);
        m_Fd = -1;
        return kBusy;
    }
    Release();
    return kUnavailable;
}

bool CVLHandoffLock::LockWithin(int timeoutMs)
{
    // A non-blocking try comes first. EWOULDBLOCK means another process holds the lock, and a
    // timeout of zero or less stops there.
    if (::flock(m_Fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK) {
        m_Reason = QStringLiteral("flock: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (timeoutMs <= 0)
        return false;
#if defined(__linux__)
    // The signal goes to this thread alone: another thread of the process would take it, and
    // the flock here would go on waiting. It comes at the deadline and every 10 ms after it, in
    // case the first one came before the flock began to wait.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    // sa_flags stays zero, so SA_RESTART is not set, and the signal makes the blocking flock fail
    // with EINTR instead of resuming.
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    struct sigaction previous;
    // The previous SIGALRM disposition is kept and put back after the wait, whatever the outcome.
    if (::sigaction(SIGALRM, &action, &previous) != 0) {
        m_Reason = QStringLiteral("sigaction: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct sigevent event;
    std::memset(&event, 0, sizeof event);
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = pid_t(::syscall(SYS_gettid));
    timer_t timer;
    bool taken = false;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
        struct itimerspec when;
        // Example: timeoutMs 2500 gives a first expiry at 2 s plus 500000000 ns, then one every 10
        // ms.
        when.it_value.tv_sec = timeoutMs / 1000;
        when.it_value.tv_nsec = long(timeoutMs % 1000) * 1000000L;
        when.it_interval.tv_sec = 0;
        when.it_interval.tv_nsec = 10 * 1000000L;
        QElapsedTimer clock;
        clock.start();
        if (::timer_settime(timer, 0, &when, nullptr) == 0) {
            for (;;) {
                if (::flock(m_Fd, LOCK_EX) == 0) {
                    taken = true;
                    break;
                }
                if (errno != EINTR) {
                    m_Reason = QStringLiteral("flock: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
                    break;
                }
                // On EINTR before the deadline, the loop waits again, so an early signal does not
                // cut the wait short.
                if (clock.elapsed() >= timeoutMs)
                    break;
            }
        } else
            m_Reason = QStringLiteral("timer_settime: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::timer_delete(timer);
    } else
        m_Reason = QStringLiteral("timer_create: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    ::sigaction(SIGALRM, &previous, nullptr);
    return taken;
#else
    // No timer for one thread here: try again every few milliseconds (no queue order then).
    QElapsedTimer clock;
    clock.start();
    // Polls with a non-blocking flock after each 2 ms sleep until timeoutMs has passed.
    while (clock.elapsed() < timeoutMs) {
        ::usleep(2000);
        if (::flock(m_Fd, LOCK_EX | LOCK_NB) == 0)
            return true;
    }
    return false;
#endif
}

void CVLHandoffLock::Release() noexcept
{
    if (m_Fd < 0)
        return;
    // Closing gives the lock back.
    ::close(m_Fd);
    m_Fd = -1;
}

void CVLHandoffLock::NoteClientStarted(pid_t pid)
{
    if (!IsHeld())
        return;
    char note[64];
    // The note reads like "client 4242 123456789\n"; truncating first removes any longer, older
    // note.
    const int length = std::snprintf(note, sizeof note, "client %ld %lld\n", long(pid), (long long)MonotonicMs());
    if (::ftruncate(m_Fd, 0) != 0 || ::pwrite(m_Fd, note, size_t(length), 0) != length)
        std::perror("vlurlredirector: the redirectors' lock");
}

qint64 CVLHandoffLock::ClientComingMs(int withinMs) const
{
    if (!IsHeld() || withinMs <= 0)
        return 0;
    char note[64] = {0};
    // Reads at most 63 bytes into a zeroed buffer, so sscanf always sees a terminated string.
    if (::pread(m_Fd, note, sizeof note - 1, 0) <= 0)
        return 0;
    long pid = 0;
    long long started = 0;
    if (std::sscanf(note, "client %ld %lld", &pid, &started) != 2 || pid < 0)
        return 0;
    // Example: a note written 1000 ms ago with withinMs 3000 returns 2000 when the client still
    // runs. A negative age, or one of withinMs or more, returns 0.
    const qint64 age = MonotonicMs() - started;
    if (age < 0 || age >= withinMs)
        return 0;
    // A pid of 0 skips the running check, so only the time window decides.
    if (pid > 0 && !IsRunning(pid_t(pid)))
        return 0;
    return withinMs - age;
}
