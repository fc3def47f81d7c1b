// The lock that keeps the redirectors of one user apart: one holder at a time, a wait with a
// bound, a folder and file of the user's alone, and the note about the client last started.

#include "CVLHandoffLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString kKeyFile = QStringLiteral("/tmp/qipc_sharedmemory_test");

class HandoffLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_Folder = m_Dir.path() + QStringLiteral("/run");
        ASSERT_EQ(::mkdir(QFile::encodeName(m_Folder).constData(), 0700), 0);
    }

    QTemporaryDir m_Dir;
    QString m_Folder;
};
}  // namespace

// A second holder waits, at most its bound, and gets the lock once the first lets go; a
// holder's end gives it back however it ends.
TEST_F(HandoffLockTest, OneHolderAtATimeAndTheWaitHasABound)
{
    CVLHandoffLock first;
    ASSERT_EQ(first.Acquire(kKeyFile, 0, m_Folder), CVLHandoffLock::kTaken) << first.GetReason().toStdString();
    CVLHandoffLock second;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(second.Acquire(kKeyFile, 300, m_Folder), CVLHandoffLock::kBusy);
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 290);
    EXPECT_LT(waited, 2000) << "the bound did not end the wait";
    EXPECT_FALSE(second.IsHeld());
    // Another segment key file (another TMPDIR) has a lock of its own.
    CVLHandoffLock other;
    EXPECT_EQ(other.Acquire(kKeyFile + QStringLiteral("2"), 0, m_Folder), CVLHandoffLock::kTaken);

    first.Release();
    EXPECT_EQ(second.Acquire(kKeyFile, 300, m_Folder), CVLHandoffLock::kTaken);

    // A holder that dies holding it: the system gives it back. (The child makes system calls
    // only: this process has other threads.)
    const QByteArray file = QFile::encodeName(second.GetFile());
    second.Release();
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.constData(), O_RDWR);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(second.Acquire(kKeyFile, 300, m_Folder), CVLHandoffLock::kTaken);
}

// A folder or file that another could write to, or a file reached through a link, is never used.
TEST_F(HandoffLockTest, FolderAndFileMustBeTheUsersAlone)
{
    CVLHandoffLock lock;
    ASSERT_EQ(lock.Acquire(kKeyFile, 0, m_Folder), CVLHandoffLock::kTaken);
    const QString file = lock.GetFile();
    lock.Release();
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    struct Case
    {
        const char* name;
        std::function<void()> spoil;
    };
    const QByteArray folder = QFile::encodeName(m_Folder);
    const QByteArray name = QFile::encodeName(file);
    const Case cases[] = {
        {"folder writable by the group", [&] { ::chmod(folder.constData(), 0770); }},
        {"folder writable by all", [&] { ::chmod(folder.constData(), 01777); }},
        {"file writable by others",
         [&] {
             ::chmod(folder.constData(), 0700);
             ::chmod(name.constData(), 0666);
         }},
        {"file is a link",
         [&] {
             ::unlink(name.constData());
             ASSERT_EQ(::symlink("/etc/hostname", name.constData()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        EXPECT_EQ(lock.Acquire(kKeyFile, 0, m_Folder), CVLHandoffLock::kUnavailable);
        EXPECT_FALSE(lock.GetReason().isEmpty());
        EXPECT_FALSE(lock.IsHeld());
    }
}

// The note about the client last started: coming while it runs and within the time, not once
// it ended or the time passed.
TEST_F(HandoffLockTest, ClientStartedCountsAsComingWhileItRunsAndWithinTheTime)
{
    CVLHandoffLock lock;
    ASSERT_EQ(lock.Acquire(kKeyFile, 0, m_Folder), CVLHandoffLock::kTaken);
    EXPECT_EQ(lock.ClientComingMs(2000), 0) << "no client was started";

    lock.NoteClientStarted(::getpid());
    lock.Release();
    ASSERT_EQ(lock.Acquire(kKeyFile, 0, m_Folder), CVLHandoffLock::kTaken);
    const qint64 left = lock.ClientComingMs(2000);
    EXPECT_GT(left, 1000);
    EXPECT_LE(left, 2000);
    ::usleep(60 * 1000);
    EXPECT_EQ(lock.ClientComingMs(50), 0) << "its time passed";

    // Ended, and not yet reaped: no longer coming.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::usleep(50 * 1000);
    lock.NoteClientStarted(child);
    EXPECT_EQ(lock.ClientComingMs(2000), 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(lock.ClientComingMs(2000), 0);

    // Unknown process: coming for the whole time.
    lock.NoteClientStarted(0);
    EXPECT_GT(lock.ClientComingMs(2000), 1000);
}
