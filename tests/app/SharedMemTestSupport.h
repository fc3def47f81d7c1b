#pragma once

// Shared by the tests of the shared-memory handoff: raw System V access to a segment and its
// lock under the keys Qt derives, and another local user.

#include "VLQtSharedMem.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The System V keys Qt derives from the key files of `mem`; the files are made when missing.
struct IpcKeys
{
    key_t segment = -1;
    key_t lock = -1;
};

inline key_t KeyOfKeyFile(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return ::ftok(name.constData(), 'Q');
}

inline IpcKeys KeysOf(const CVLQtSharedMem& mem)
{
    IpcKeys keys;
    keys.segment = KeyOfKeyFile(mem.GetSegmentKeyFile());
    keys.lock = KeyOfKeyFile(mem.GetLockKeyFile());
    return keys;
}

// Removes what earlier, killed processes left under the keys.
inline void RemoveObjects(const IpcKeys& keys)
{
    const int segment = ::shmget(keys.segment, 0, 0);
    if (segment >= 0)
        ::shmctl(segment, IPC_RMID, nullptr);
    const int lock = ::semget(keys.lock, 0, 0);
    if (lock >= 0)
        ::semctl(lock, 0, IPC_RMID);
}

// Key files made anew for `mem` and nothing under their keys: a key file left by a killed run
// may belong to somebody else, and a new file can reuse the number of a removed one, and with
// it the System V key of a segment somebody left behind.
inline IpcKeys FreshKeys(const CVLQtSharedMem& mem)
{
    RemoveObjects(KeysOf(mem));
    ::unlink(QFile::encodeName(mem.GetSegmentKeyFile()).constData());
    ::unlink(QFile::encodeName(mem.GetLockKeyFile()).constData());
    const IpcKeys keys = KeysOf(mem);
    RemoveObjects(keys);
    return keys;
}

// Removes the objects and the key files of `mem`.
inline void RemoveAll(const CVLQtSharedMem& mem)
{
    RemoveObjects(KeysOf(mem));
    ::unlink(QFile::encodeName(mem.GetSegmentKeyFile()).constData());
    ::unlink(QFile::encodeName(mem.GetLockKeyFile()).constData());
}

// A segment and a lock of the user's own under `keys`, made with the given modes (0: not made);
// the segment holds `text`. False when they could not be made.
inline bool MakeOwnObjects(const IpcKeys& keys, int segmentMode, int lockMode, const char* text)
{
    if (segmentMode != 0) {
        const int id = ::shmget(keys.segment, 4113, IPC_CREAT | IPC_EXCL | segmentMode);
        if (id < 0)
            return false;
        void* at = ::shmat(id, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1))
            return false;
        std::strncpy(static_cast<char*>(at), text, 4112);
        ::shmdt(at);
    }
    if (lockMode != 0) {
        const int id = ::semget(keys.lock, 1, IPC_CREAT | IPC_EXCL | lockMode);
        if (id < 0)
            return false;
        union
        {
            int val;
            struct semid_ds* buf;
        } free;
        free.val = 1;
        if (::semctl(id, 0, SETVAL, free) != 0)
            return false;
    }
    return true;
}

// Attachments of the segment under `key`; -1 when there is none.
inline int AttachCount(key_t key)
{
    const int id = ::shmget(key, 0, 0);
    struct shmid_ds info;
    if (id < 0 || ::shmctl(id, IPC_STAT, &info) != 0)
        return -1;
    return int(info.shm_nattch);
}

// Takes the lock under `key` the way Qt's lock() does (made free first when missing) and
// holds it until destroyed: a program of the user that hangs while holding it.
class HeldLock
{
public:
    explicit HeldLock(key_t key)
    {
        m_Id = ::semget(key, 1, 0600 | IPC_CREAT | IPC_EXCL);
        if (m_Id >= 0) {
            union
            {
                int val;
                struct semid_ds* buf;
            } free;
            free.val = 1;
            ::semctl(m_Id, 0, SETVAL, free);
        } else
            m_Id = ::semget(key, 0, 0);
        if (m_Id < 0)
            return;
        struct sembuf take;
        take.sem_num = 0;
        take.sem_op = -1;
        take.sem_flg = SEM_UNDO | IPC_NOWAIT;
        m_bHeld = ::semop(m_Id, &take, 1) == 0;
    }
    ~HeldLock() { Release(); }
    void Release()
    {
        if (!m_bHeld)
            return;
        struct sembuf give;
        give.sem_num = 0;
        give.sem_op = 1;
        give.sem_flg = SEM_UNDO;
        ::semop(m_Id, &give, 1);
        m_bHeld = false;
    }
    bool IsHeld() const { return m_bHeld; }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_Id = -1;
    bool m_bHeld = false;
};

// Another local user (ID 65534) in a child process, for suites that run as root. What it does
// is given as a plain function that uses system calls only (the child of a threaded process
// must not allocate); it talks to the test through two pipes, one byte at a time.
class OtherUser
{
public:
    static const uid_t kID = 65534;
    static bool Available() { return ::geteuid() == 0; }

    // `role(toTest, fromTest)` runs in the child as the other user; its return is the exit status.
    template <class Role>
    bool Start(Role role)
    {
        int up[2], down[2];
        if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0)
            return false;
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kID) != 0 || ::setuid(kID) != 0 || ::getuid() != kID)
                ::_exit(99);
            ::_exit(role(up[1], down[0]));
        }
        ::close(up[1]);
        ::close(down[0]);
        m_FromChild = up[0];
        m_ToChild = down[1];
        return m_Pid > 0;
    }

    // The next byte from the child; 0 when none came within the time.
    char Read(int timeoutMs)
    {
        struct pollfd p = {m_FromChild, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, timeoutMs) == 1 && ::read(m_FromChild, &c, 1) == 1)
            return c;
        return 0;
    }

    void Send(char c)
    {
        if (::write(m_ToChild, &c, 1) != 1)
            std::perror("OtherUser::Send");
    }

    // Waits for the child; its exit status, or -1.
    int Wait()
    {
        if (m_Pid <= 0)
            return -1;
        int status = 0;
        const pid_t pid = m_Pid;
        m_Pid = -1;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    ~OtherUser()
    {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            Wait();
        }
        if (m_FromChild >= 0)
            ::close(m_FromChild);
        if (m_ToChild >= 0)
            ::close(m_ToChild);
    }

    // Helpers for roles: system calls only.
    static void Put(int fd, char c)
    {
        if (::write(fd, &c, 1) != 1)
            ::_exit(98);
    }
    // True when a byte arrived within the time (it is stored in `c`).
    static bool Get(int fd, char& c, int timeoutMs)
    {
        struct pollfd p = {fd, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 1 && ::read(fd, &c, 1) == 1;
    }

private:
    pid_t m_Pid = -1;
    int m_FromChild = -1;
    int m_ToChild = -1;
};

// What a hostile local user does with the objects it makes under the user's keys.
struct HostileSetup
{
    key_t segment = -1;  // -1: no segment
    key_t lock = -1;     // -1: no lock
    int mode = 0666;
    bool giveSegmentToVictim = false;  // hand the segment's ownership to the victim, stay its creator
    uid_t victim = 0;
    const char* marker = nullptr;  // what must never show in the segment
    // When set: key files this user makes (mode 0666) and takes the keys from, in place of
    // `segment` and `lock` (for example at Qt's default place, the shared /tmp).
    const char* segmentFile = nullptr;
    const char* lockFile = nullptr;
    // Only the key files: no object under them (the owner check of the files alone must hold).
    bool keyFilesOnly = false;
};

// Objects under the user's keys: the segment, the lock or both, open to all; with
// `handedOver` the segment only, closed, and handed to the user by its maker.
inline HostileSetup HostileUnder(const IpcKeys& keys, const char* marker, bool segment, bool lock,
                                 bool handedOver = false)
{
    HostileSetup setup;
    setup.segment = segment ? keys.segment : -1;
    setup.lock = lock ? keys.lock : -1;
    setup.marker = marker;
    setup.giveSegmentToVictim = handedOver;
    setup.victim = ::getuid();
    return setup;
}

// A key file made by the hostile role; its System V key, or -1.
inline key_t HostileKeyFile(const char* file)
{
    const int fd = ::open(file, O_CREAT | O_EXCL | O_RDWR, 0666);
    if (fd < 0)
        return -1;
    ::fchmod(fd, 0666);
    ::close(fd);
    return ::ftok(file, 'Q');
}

// The hostile role: makes the objects, injects a link under a far-future stamp, holds the lock,
// reports 'r' (or 'e' when it could not make them), then watches for the marker and answers
// anything new with a newer stamp until the test sends a byte; then it removes its objects and
// reports 'S' (saw the marker) or 'N'.
inline int HostileRole(HostileSetup setup, int toTest, int fromTest)
{
    if (setup.segmentFile != nullptr)
        setup.segment = HostileKeyFile(setup.segmentFile);
    if (setup.lockFile != nullptr)
        setup.lock = HostileKeyFile(setup.lockFile);
    if ((setup.segmentFile != nullptr && setup.segment == -1) || (setup.lockFile != nullptr && setup.lock == -1)) {
        OtherUser::Put(toTest, 'e');
        return 5;
    }
    if (setup.keyFilesOnly) {
        setup.segment = -1;
        setup.lock = -1;
    }
    static const char kInjected[] = "12312099235959999vlstudio://injected.example:1//Stolen/dfct?recordID=666";
    int segment = -1;
    char* data = nullptr;
    const size_t size = 4113;
    if (setup.segment != -1) {
        segment = ::shmget(setup.segment, size, IPC_CREAT | IPC_EXCL | setup.mode);
        if (segment < 0) {
            OtherUser::Put(toTest, 'e');
            return 1;
        }
        void* at = ::shmat(segment, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1))
            return 2;
        data = static_cast<char*>(at);
        std::memcpy(data, kInjected, sizeof kInjected);
        if (setup.giveSegmentToVictim) {
            struct shmid_ds info;
            ::shmctl(segment, IPC_STAT, &info);
            info.shm_perm.uid = setup.victim;
            info.shm_perm.gid = 0;
            info.shm_perm.mode = 0600;
            if (::shmctl(segment, IPC_SET, &info) != 0) {
                OtherUser::Put(toTest, 'e');
                return 3;
            }
        }
    }
    int lock = -1;
    if (setup.lock != -1) {
        lock = ::semget(setup.lock, 1, IPC_CREAT | IPC_EXCL | setup.mode);
        if (lock < 0) {
            if (segment >= 0)
                ::shmctl(segment, IPC_RMID, nullptr);
            OtherUser::Put(toTest, 'e');
            return 4;
        }
        // Left at 0: taken, and never given back.
    }
    OtherUser::Put(toTest, 'r');
    bool saw = false;
    char c = 0;
    const size_t markerLength = setup.marker ? std::strlen(setup.marker) : 0;
    while (!OtherUser::Get(fromTest, c, 2)) {
        if (data == nullptr || markerLength == 0)
            continue;
        if (::memmem(data, size, setup.marker, markerLength) != nullptr)
            saw = true;
        // Acknowledge whatever is there with a still newer stamp.
        if (std::memcmp(data, kInjected, 17) != 0)
            std::memcpy(data, "12312099235959999taken", 23);
    }
    if (segment >= 0)
        ::shmctl(segment, IPC_RMID, nullptr);
    if (lock >= 0)
        ::semctl(lock, 0, IPC_RMID);
    if (setup.segmentFile != nullptr)
        ::unlink(setup.segmentFile);
    if (setup.lockFile != nullptr)
        ::unlink(setup.lockFile);
    OtherUser::Put(toTest, saw ? 'S' : 'N');
    return 0;
}
