#include "SharedMemTestSupport.h"

#include "CVLUserIpcFolder.h"
#include "VLQtSharedMem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kInvalidData = QStringLiteral("Invalid data encountered in the shared memory.");

// Each test gets a key of its own, so tests can run in parallel processes.
class SharedMemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Key = QStringLiteral("vltest_%1_%2").arg(::getpid()).arg(QString::fromUtf8(info->name()));
        m_Writer.SetKey(m_Key);
        m_Other.SetKey(m_Key);
        ASSERT_FALSE(m_Writer.GetKeyFolder().isEmpty());
    }

    void TearDown() override
    {
        CVLQtSharedMem::SetLockTimeoutMs(3000);
        // Detached first: a detach looks for the lock through its key file, and would make it anew.
        m_Writer.Close();
        m_Other.Close();
        QFile::remove(m_Writer.GetSegmentKeyFile());
        QFile::remove(m_Writer.GetLockKeyFile());
    }

    // The segment as a plain Qt program of the user sees it.
    QByteArray SegmentBytes()
    {
        TempDirAt folder(m_Writer.GetKeyFolder());
        QSharedMemory view(m_Key);
        EXPECT_TRUE(view.attach(QSharedMemory::ReadOnly));
        view.lock();
        QByteArray bytes(static_cast<const char*>(view.constData()), view.size());
        view.unlock();
        return bytes;
    }

    // A plain Qt program of the user answers in place, over the text and no further, with a
    // stamp later than the writer's; when `expected` is given, it first finds that payload
    // under the writer's stamp.
    void AnswerInPlace(const QByteArray& expected)
    {
        TempDirAt folder(m_Writer.GetKeyFolder());
        QSharedMemory client(m_Key);
        ASSERT_TRUE(client.attach()) << client.errorString().toStdString();
        ASSERT_TRUE(client.lock());
        const QByteArray text(static_cast<const char*>(client.constData()));
        const QDateTime stamp =
            QLocale::c().toDateTime(QString::fromLatin1(text.left(17)), CVLQtSharedMem::m_gDateTimeFormatStr);
        EXPECT_EQ(stamp, m_Writer.GetLastStamp());
        if (!expected.isNull()) {
            EXPECT_EQ(text.mid(17), expected);
        }
        const QByteArray answer =
            QLocale::c().toString(stamp.addMSecs(5), CVLQtSharedMem::m_gDateTimeFormatStr).toLatin1() + "taken";
        std::memcpy(client.data(), answer.constData(), size_t(answer.size()) + 1);
        client.unlock();
    }

    // The writer's check sees the answer.
    void ExpectTaken()
    {
        bool changed = false;
        QString current;
        ASSERT_TRUE(m_Writer.WriteMemIfNotChanged(changed, &current));
        EXPECT_TRUE(changed);
        EXPECT_EQ(current, QStringLiteral("taken"));
    }

    QString m_Key;
    CVLQtSharedMem m_Writer;
    CVLQtSharedMem m_Other;
};
}  // namespace

TEST_F(SharedMemTest, FreshSegmentIsZeroFilledAndReadsAsInvalidData)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    const QByteArray bytes = SegmentBytes();
    EXPECT_EQ(bytes.size(), 4113);
    EXPECT_EQ(bytes.count('\0'), 4113);

    QString text;
    bool changed = false;
    EXPECT_FALSE(m_Other.ReadMemIfChanged(text, changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(m_Other.GetLastError().startsWith(kInvalidData));
    EXPECT_FALSE(m_Writer.WriteMemIfNotChanged(changed, &text));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(m_Writer.GetLastError().startsWith(kInvalidData));
}

TEST_F(SharedMemTest, UnchangedCheckLeavesOnlyAFreshStamp)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("vlstudio://jane:secret@srv:80//P/dfct?recordID=1")));
    bool changed = false;
    QString current;
    ASSERT_TRUE(m_Writer.WriteMemIfNotChanged(changed, &current));
    EXPECT_FALSE(changed);
    const QByteArray bytes = SegmentBytes();
    const QByteArray text(bytes.constData());
    ASSERT_EQ(text.size(), 17);
    for (char c : text)
        EXPECT_TRUE(c >= '0' && c <= '9');
    // Nothing of the link, password included, stays behind the stamp.
    EXPECT_EQ(bytes.mid(17).count('\0'), bytes.size() - 17);
}

TEST_F(SharedMemTest, NoFormerTextLingersBehindANewOne)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("vlstudio://jane:secret@srv:80//P/dfct?recordID=1")));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("short")));
    QByteArray bytes = SegmentBytes();
    EXPECT_EQ(QByteArray(bytes.constData()).mid(17), QByteArray("short"));
    EXPECT_EQ(bytes.mid(23).count('\0'), bytes.size() - 23);

    // A client that writes its answer in place, over the link and no further: after the check
    // its answer stays and the rest of the link is gone.
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("vlstudio://jane:secret@srv:80//P/dfct?recordID=2")));
    AnswerInPlace(QByteArray());
    ExpectTaken();
    bytes = SegmentBytes();
    EXPECT_FALSE(bytes.contains("secret"));
    EXPECT_EQ(bytes.mid(23).count('\0'), bytes.size() - 23);
}

TEST_F(SharedMemTest, AnotherWriterIsSeenAsChangeWithItsText)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("the link")));
    QThread::msleep(3);  // the acknowledgement must carry a later stamp
    ASSERT_TRUE(m_Other.WriteMem(QStringLiteral("taken: the link")));
    bool changed = false;
    QString current;
    ASSERT_TRUE(m_Writer.WriteMemIfNotChanged(changed, &current));
    EXPECT_TRUE(changed);
    EXPECT_EQ(current, QStringLiteral("taken: the link"));
}

TEST_F(SharedMemTest, ReaderSeesEachWriteOnce)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("first")));
    QString text;
    bool changed = false;
    ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(text, QStringLiteral("first"));
    ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(text.isNull());
}

TEST_F(SharedMemTest, WriteInTheSameMillisecondIsNotAChange)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    // Retry until the second write lands in the millisecond the reader last saw.
    for (int attempt = 0; attempt < 200; ++attempt) {
        ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("a")));
        QString text;
        bool changed = false;
        ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed));
        ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("b")));
        if (m_Writer.GetLastStamp() != m_Other.GetLastStamp())
            continue;
        ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed));
        EXPECT_FALSE(changed);
        return;
    }
    GTEST_SKIP() << "no two writes fell into one millisecond";
}

TEST_F(SharedMemTest, PayloadLimitIsSegmentSizeLessStampAndNul)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    EXPECT_TRUE(m_Writer.WriteMem(QString(4095, QLatin1Char('x'))));
    const QByteArray before = SegmentBytes();
    EXPECT_FALSE(m_Writer.WriteMem(QString(4096, QLatin1Char('y'))));
    EXPECT_TRUE(m_Writer.GetLastError().startsWith(
        QStringLiteral("Write request was greater than the size of the shared memory.")));
    EXPECT_EQ(SegmentBytes().mid(17), before.mid(17)) << "a refused write must not touch the segment";
}

TEST_F(SharedMemTest, UnterminatedSegmentIsInvalidDataNotAnOverread)
{
    TempDirAt folder(m_Writer.GetKeyFolder());
    QSharedMemory foreign(m_Key);
    ASSERT_TRUE(foreign.create(64));
    foreign.lock();
    std::memset(foreign.data(), '1', 64);
    foreign.unlock();

    QString text;
    bool changed = false;
    EXPECT_FALSE(m_Other.ReadMemIfChanged(text, changed));
    EXPECT_TRUE(m_Other.GetLastError().startsWith(kInvalidData));
    EXPECT_FALSE(m_Other.IsAttached()) << "an object that did not create the segment detaches again";
}

TEST_F(SharedMemTest, ErrorTexts)
{
    EXPECT_FALSE(m_Writer.CreateIfNeeded(0));
    EXPECT_EQ(m_Writer.GetLastError(), QStringLiteral("The size of the shared memory segment must be non-zero."));

    CVLQtSharedMem lonely;
    lonely.SetKey(m_Key + QStringLiteral("_missing"));
    EXPECT_FALSE(lonely.WriteMem(QStringLiteral("x")));
    EXPECT_TRUE(lonely.GetLastError().startsWith(QStringLiteral("Attaching failed. [")));
    QString text;
    bool changed = false;
    EXPECT_FALSE(lonely.ReadMemIfChanged(text, changed));

    lonely.SetLastError(QStringLiteral("Plain."), true);
    EXPECT_EQ(lonely.GetLastError(), QStringLiteral("Plain."));
}

TEST_F(SharedMemTest, SecondCreatorAttachesAndKeepsContent)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("kept")));
    ASSERT_TRUE(m_Other.CreateIfNeeded(100));
    QString text;
    bool changed = false;
    ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_TRUE(m_Other.Close());
    EXPECT_FALSE(m_Other.Close());
}

TEST_F(SharedMemTest, PlainQtProgramWithTmpdirAtTheKeyFolderSharesTheSegment)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("the link")));
    // Qt named its key files as the class expects (it made no others) and keyed the segment
    // through them.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(m_Key.toUtf8(), QCryptographicHash::Sha1).toHex());
    QStringList files = QDir(m_Writer.GetKeyFolder()).entryList({QLatin1Char('*') + hash}, QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{QFileInfo(m_Writer.GetSegmentKeyFile()).fileName(),
                                  QFileInfo(m_Writer.GetLockKeyFile()).fileName()}));
    EXPECT_EQ(AttachCount(KeysOf(m_Writer).segment), 1);
    AnswerInPlace(QByteArray("the link"));
    ExpectTaken();
}

TEST_F(SharedMemTest, KeyFolderIsTheUsersWhateverTheEnvironmentSays)
{
    QString reason;
    EXPECT_TRUE(CVLUserIpcFolder::IsPrivateDirectory(m_Writer.GetKeyFolder(), true, reason)) << reason.toStdString();
    // Neither the home folder nor the temporary folder of the session moves it.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("HOME", "/tmp");
    qputenv("TMPDIR", "/var/tmp");
    CVLQtSharedMem elsewhere;
    elsewhere.SetKey(m_Key);
    qputenv("HOME", oldHome);
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    EXPECT_EQ(elsewhere.GetKeyFolder(), m_Writer.GetKeyFolder());
    EXPECT_EQ(elsewhere.GetSegmentKeyFile(), m_Writer.GetSegmentKeyFile());

    const QString runtime = QStringLiteral("/run/user/%1").arg(::getuid());
    if (m_Writer.GetKeyFolder() != runtime) {
        const struct passwd* user = ::getpwuid(::getuid());
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(m_Writer.GetKeyFolder(), QFile::decodeName(user->pw_dir) + QStringLiteral("/.molvar/ipc"));
        // Left open by some tool: closed again.
        const QByteArray folder = QFile::encodeName(m_Writer.GetKeyFolder());
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
        CVLQtSharedMem again;
        again.SetKey(m_Key);
        struct stat info;
        ASSERT_EQ(::stat(folder.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

TEST(UserIpcFolderTest, OnlyARealDirectoryOfTheUserClosedToOthersIsPrivate)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString root = base.path();
    struct Case
    {
        const char* name;
        std::function<QString()> make;
        bool noLink;
        bool isPrivate;
    };
    auto dir = [&](const char* name, mode_t mode) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        ::mkdir(QFile::encodeName(path).constData(), mode);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    };
    const Case cases[] = {
        {"0700", [&] { return dir("closed", 0700); }, true, true},
        {"0750", [&] { return dir("group", 0750); }, true, false},
        {"0701", [&] { return dir("others", 0701); }, true, false},
        {"a file",
         [&] {
             QFile f(root + QStringLiteral("/file"));
             f.open(QIODevice::WriteOnly);
             return f.fileName();
         },
         true, false},
        {"missing", [&] { return root + QStringLiteral("/missing"); }, true, false},
        {"link to a 0700 folder",
         [&] {
             QFile::link(dir("target", 0700), root + QStringLiteral("/link"));
             return root + QStringLiteral("/link");
         },
         true, false},
        {"link, links allowed", [&] { return root + QStringLiteral("/link"); }, false, true},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_EQ(CVLUserIpcFolder::IsPrivateDirectory(c.make(), c.noLink, reason), c.isPrivate) << c.name;
        EXPECT_EQ(reason.isEmpty(), c.isPrivate) << c.name << ": " << reason.toStdString();
    }
    if (::geteuid() == 0) {
        const QString foreign = dir("foreign", 0700);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), OtherUser::kID, OtherUser::kID), 0);
        QString reason;
        EXPECT_FALSE(CVLUserIpcFolder::IsPrivateDirectory(foreign, true, reason));
        EXPECT_TRUE(reason.contains(QStringLiteral("owned by user 65534"))) << reason.toStdString();
    }
}

TEST_F(SharedMemTest, LockHeldByAnotherProgramOfTheUserEndsInALockErrorNotAHang)
{
    CVLQtSharedMem::SetLockTimeoutMs(300);
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("the link")));
    auto attached = std::make_unique<CVLQtSharedMem>();
    attached->SetKey(m_Key);
    ASSERT_TRUE(attached->CreateIfNeeded(4096));

    HeldLock held(KeysOf(m_Writer).lock);
    ASSERT_TRUE(held.IsHeld());
    struct Case
    {
        const char* name;
        CVLQtSharedMem& object;
        std::function<bool(CVLQtSharedMem&)> call;
    };
    QString text;
    bool changed = false;
    const Case cases[] = {
        {"attach through CreateIfNeeded", m_Other, [](CVLQtSharedMem& m) { return m.CreateIfNeeded(4096); }},
        {"attach through ReadMemIfChanged", m_Other,
         [&](CVLQtSharedMem& m) { return m.ReadMemIfChanged(text, changed); }},
        {"WriteMem", m_Writer, [](CVLQtSharedMem& m) { return m.WriteMem(QStringLiteral("x")); }},
        {"WriteMemIfNotChanged", m_Writer, [&](CVLQtSharedMem& m) { return m.WriteMemIfNotChanged(changed, &text); }},
        {"PeekChanged", m_Writer, [&](CVLQtSharedMem& m) { return m.PeekChanged(changed); }},
        {"Close", *attached, [](CVLQtSharedMem& m) { return m.Close(); }},
    };
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(c.call(c.object)) << c.name;
        EXPECT_LT(clock.elapsed(), 2000) << c.name;
        EXPECT_TRUE(c.object.GetLastError().startsWith(QStringLiteral("Could not lock the shared memory segment. [")))
            << c.name << ": " << c.object.GetLastError().toStdString();
        EXPECT_TRUE(c.object.GetWasLastErrLockTimeoutErr()) << c.name;
    }
    EXPECT_TRUE(attached->IsAttached()) << "a detach that cannot lock leaves the segment attached";
    // Destroying an attached object does not wait for the lock either.
    QElapsedTimer clock;
    clock.start();
    attached.reset();
    EXPECT_LT(clock.elapsed(), 2000);

    held.Release();
    EXPECT_TRUE(m_Writer.WriteMem(QStringLiteral("after"))) << m_Writer.GetLastError().toStdString();
    ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed)) << m_Other.GetLastError().toStdString();
    EXPECT_EQ(text, QStringLiteral("after"));
}

// Another local user who knows the keys: objects under the keys of the user's own key files
// are refused before anything is written, read or waited on; files and objects where Qt would
// look by default change nothing. Either way the link never reaches that user and no injected
// link reaches the user's reader.
TEST_F(SharedMemTest, ObjectsOfAnotherLocalUserNeverMeetTheUsersLinks)
{
    if (!OtherUser::Available())
        GTEST_SKIP() << "needs root to act as another user";
    CVLQtSharedMem::SetLockTimeoutMs(1000);
    const IpcKeys keys = KeysOf(m_Writer);
    const char* marker = "recordID=31337";
    const QString link = QStringLiteral("vlstudio://jane:secret@srv:80//P/dfct?recordID=31337");
    // Qt's default place for the key files: the shared temporary folder.
    const QByteArray defaultSegmentFile =
        ("/tmp/qipc_sharedmemory_vltest" + QCryptographicHash::hash(m_Key.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QByteArray defaultLockFile =
        "/tmp/qipc_systemsem_vltest" + QCryptographicHash::hash(m_Key.toUtf8(), QCryptographicHash::Sha1).toHex();

    struct Case
    {
        const char* name;
        HostileSetup setup;
        bool refused;
    };
    HostileSetup lockOnly = HostileUnder(keys, marker, false, true);
    lockOnly.mode = 0600;  // not even readable by the user: still not to be waited on
    HostileSetup atDefault;
    atDefault.marker = marker;
    atDefault.segmentFile = defaultSegmentFile.constData();
    atDefault.lockFile = defaultLockFile.constData();
    const Case cases[] = {
        {"under the user's keys, open to all", HostileUnder(keys, marker, true, true), true},
        {"segment handed to the user by its maker", HostileUnder(keys, marker, true, false, true), true},
        {"closed lock under the user's key, held", lockOnly, true},
        {"key files and objects at Qt's default place", atDefault, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveObjects(keys);
        OtherUser other;
        const HostileSetup setup = c.setup;
        ASSERT_TRUE(other.Start([&setup](int up, int down) { return HostileRole(setup, up, down); }));
        ASSERT_EQ(other.Read(10000), 'r');
        {
            CVLQtSharedMem writer, reader;
            writer.SetKey(m_Key);
            reader.SetKey(m_Key);
            QElapsedTimer clock;
            clock.start();
            const bool created = writer.CreateIfNeeded(4096);
            const std::string createError = writer.GetLastError().toStdString();
            EXPECT_EQ(created, !c.refused) << createError;
            EXPECT_LT(clock.elapsed(), 900) << "waited on a lock that is not the user's";
            const bool written = writer.WriteMem(link);
            QString text;
            bool changed = false;
            const bool read = reader.ReadMemIfChanged(text, changed);
            if (c.refused) {
                EXPECT_EQ(createError, "The shared memory segment is not private to this user.");
                EXPECT_FALSE(written);
                EXPECT_FALSE(read);
                EXPECT_FALSE(changed);
            } else {
                EXPECT_TRUE(written) << writer.GetLastError().toStdString();
                EXPECT_TRUE(read) << reader.GetLastError().toStdString();
                EXPECT_EQ(text, link);
            }
            EXPECT_FALSE(text.contains(QStringLiteral("injected"))) << text.toStdString();
            QThread::msleep(20);  // the other user's watch goes on meanwhile
        }
        other.Send('q');
        EXPECT_EQ(other.Read(10000), 'N') << "the other user saw the link";
        EXPECT_EQ(other.Wait(), 0);
    }
    RemoveObjects(keys);
}
