#include "CVLSystemVLock.h"

#include "CVLQtIpcKey.h"

#include <QElapsedTimer>

#include <QFile>

#include <cerrno>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <time.h>
#include <unistd.h>

namespace {
// semctl's fourth argument, which the C library leaves to the caller to declare.
union SemArgument
{
    int val;
    struct semid_ds* buf;
    unsigned short* array;
};

bool IsPrivate(const struct ipc_perm& permissions)
{
    return permissions.uid == ::getuid() && permissions.cuid == ::getuid() && (permissions.mode & 077) == 0;
}

// One try at taking the semaphore, waiting up to `waitMs` where the system can bound a wait.
int TakeOnce(int id, qint64 waitMs)
{
    struct sembuf take;
    take.sem_num = 0;
    take.sem_op = -1;
    take.sem_flg = SEM_UNDO;
#if defined(__linux__)
    struct timespec wait;
    wait.tv_sec = time_t(waitMs / 1000);
    wait.tv_nsec = long(waitMs % 1000) * 1000000L;
    return ::semtimedop(id, &take, 1, &wait);
#else
    // No timed wait on this system: try, and let the caller try again after a short pause.
    (void)waitMs;
    take.sem_flg |= IPC_NOWAIT;
    return ::semop(id, &take, 1);
#endif
}
}  // namespace

CVLSystemVLock::~CVLSystemVLock()
{
    Release();
}

void CVLSystemVLock::SetKeyFile(const QString& file)
{
    Release();
    m_KeyFile = file;
}

CVLSystemVLock::eOutcome CVLSystemVLock::Open(int& id)
{
    id = -1;
    key_t key = key_t(-1);
    const CVLQtIpcKey::eState file = CVLQtIpcKey::KeyOf(m_KeyFile, true, key);
    if (file == CVLQtIpcKey::kForeign)
        return kNotPrivate;
    if (file != CVLQtIpcKey::kPrivate) {
        m_Error = file == CVLQtIpcKey::kMissing ? ENOENT : errno;
        return kFailed;
    }
    // Made here when missing, as Qt does: free, and this user's alone.
    id = ::semget(key, 1, 0600 | IPC_CREAT | IPC_EXCL);
    if (id >= 0) {
        SemArgument free;
        free.val = 1;
        if (::semctl(id, 0, SETVAL, free) == 0) {
            m_MadeId = id;
            return kTaken;
        }
        m_Error = errno;
        ::semctl(id, 0, IPC_RMID);
        id = -1;
        return kFailed;
    }
    if (errno == EEXIST)
        id = ::semget(key, 0, 0);
    if (id < 0) {
        m_Error = errno;
        return errno == EACCES ? kNotPrivate : kFailed;
    }
    struct semid_ds info;
    SemArgument stat;
    stat.buf = &info;
    if (::semctl(id, 0, IPC_STAT, stat) != 0) {
        m_Error = errno;
        return errno == EACCES ? kNotPrivate : kFailed;
    }
    if (!IsPrivate(info.sem_perm) || info.sem_nsems < 1)
        return kNotPrivate;
    return kTaken;
}

CVLSystemVLock::eOutcome CVLSystemVLock::Acquire(int timeoutMs)
{
    m_Error = 0;
    if (IsHeld()) {
        m_Error = EDEADLK;
        return kFailed;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int id = -1;
        const eOutcome opened = Open(id);
        if (opened != kTaken)
            return opened;
        const qint64 left = qMax<qint64>(0, qint64(timeoutMs) - clock.elapsed());
        if (TakeOnce(id, left) == 0) {
            m_Id = id;
            return kTaken;
        }
        const int error = errno;
        // Interrupted, or removed by the program that made it (Qt removes its own when it lets
        // go of the key): look it up again while there is time.
        const bool again = error == EINTR || error == EIDRM || error == EINVAL;
#if !defined(__linux__)
        if (error == EAGAIN && left > 0) {
            ::usleep(1000);
            continue;
        }
#endif
        if (again && left > 0)
            continue;
        m_Error = again ? EAGAIN : error;
        return m_Error == EAGAIN ? kBusy : kFailed;
    }
}

void CVLSystemVLock::Release() noexcept
{
    if (!IsHeld())
        return;
    struct sembuf give;
    give.sem_num = 0;
    give.sem_op = 1;
    give.sem_flg = SEM_UNDO;
    // Fails only when somebody removed the semaphore meanwhile: then there is nothing to give.
    (void)::semop(m_Id, &give, 1);
    m_Id = -1;
}

void CVLSystemVLock::RemoveHeld() noexcept
{
    if (!IsHeld())
        return;
    // The file first: whoever looks the lock up after this makes a new file and a new semaphore.
    try {
        ::unlink(QFile::encodeName(m_KeyFile).constData());
    } catch (...) {
        // Only the name's conversion can fail; the file then stays, as a Qt program's would.
    }
    (void)::semctl(m_Id, 0, IPC_RMID);
    m_Id = -1;
    m_MadeId = -1;
}
