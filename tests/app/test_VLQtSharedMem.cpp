#include "SharedMemTestSupport.h"

#include "VLQtSharedMem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QSharedMemory>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kInvalidData = QStringLiteral("Invalid data encountered in the shared memory.");
const QString kNotPrivate = QStringLiteral("The shared memory segment is not private to this user.");

// Each test gets a key of its own, so tests can run in parallel processes, and starts from
// fresh key files with nothing under their keys.
class SharedMemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Key = QStringLiteral("vltest_%1_%2").arg(::getpid()).arg(QString::fromUtf8(info->name()));
        m_Writer.SetKey(m_Key);
        m_Other.SetKey(m_Key);
        m_Keys = FreshKeys(m_Writer);
    }

    void TearDown() override
    {
        CVLQtSharedMem::SetLockTimeoutMs(3000);
        m_Writer.Close();
        m_Other.Close();
        RemoveAll(m_Writer);
    }

    // Puts `bytes` and a NUL at the start of the segment, as another program of the user may.
    void PutBytes(const QByteArray& bytes)
    {
        QSharedMemory view(m_Key);
        ASSERT_TRUE(view.attach()) << view.errorString().toStdString();
        ASSERT_TRUE(view.lock());
        std::memcpy(view.data(), bytes.constData(), size_t(bytes.size()) + 1);
        view.unlock();
    }

    // The segment as a plain Qt program of the user sees it.
    QByteArray SegmentBytes()
    {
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
    IpcKeys m_Keys;
    CVLQtSharedMem m_Writer;
    CVLQtSharedMem m_Other;
};
}  // namespace

TEST_F(SharedMemTest, FreshSegmentIsZeroFilledAndReadsAsInvalidData)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096)) << m_Writer.GetLastError().toStdString();
    EXPECT_TRUE(m_Writer.CreatedSegment());
    EXPECT_EQ(m_Writer.GetAttachCount(), 1);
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

// A peer that waited on the lock while the link was written answers in the link's own
// millisecond: its stamp equals ours, and only its text tells that the link was taken.
TEST_F(SharedMemTest, AnswerStampedInTheLinksMillisecondIsSeenAsChange)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("the link")));
    const QByteArray stamp = SegmentBytes().left(17);
    PutBytes(stamp + "taken");
    bool changed = false;
    ASSERT_TRUE(m_Writer.PeekChanged(changed));
    EXPECT_TRUE(changed) << "the wait would run out and a second client start";
    QString current;
    ASSERT_TRUE(m_Writer.WriteMemIfNotChanged(changed, &current));
    EXPECT_TRUE(changed);
    EXPECT_EQ(current, QStringLiteral("taken"));
    EXPECT_EQ(QByteArray(SegmentBytes().constData()), stamp + "taken") << "the peer's answer stays";

    // Our own text, untouched, is still no change, however often it is looked at.
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("the next link")));
    changed = false;
    ASSERT_TRUE(m_Writer.PeekChanged(changed));
    EXPECT_FALSE(changed);
    ASSERT_TRUE(m_Writer.WriteMemIfNotChanged(changed, nullptr));
    EXPECT_FALSE(changed);
    ASSERT_TRUE(m_Writer.WriteMemIfNotChanged(changed, nullptr));
    EXPECT_FALSE(changed);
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

// A write that falls into the millisecond of the text it replaces (the client's answer to the
// link before, read by the client as seen) is stamped later all the same: a reader that saw the
// text before never takes the new one for no change.
TEST_F(SharedMemTest, WriteIsStampedLaterThanTheTextItReplaces)
{
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    for (int round = 0; round < 200; ++round) {
        const QString first = QStringLiteral("first %1").arg(round);
        const QString second = QStringLiteral("second %1").arg(round);
        ASSERT_TRUE(m_Writer.WriteMem(first));
        QString text;
        bool changed = false;
        ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed));
        EXPECT_EQ(text, first);
        ASSERT_TRUE(m_Writer.WriteMem(second));
        ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed));
        ASSERT_TRUE(changed) << "round " << round << ": the second write was missed";
        EXPECT_EQ(text, second);
    }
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

// A program of the user's that knows only QSharedMemory and the key, in Qt's own temporary
// folder, meets the segment: it answers a link written here, and a segment it made is the one
// written to here.
TEST_F(SharedMemTest, PlainQtProgramSharesTheSegment)
{
    QSharedMemory naming(m_Key);
    EXPECT_EQ(m_Writer.GetSegmentKeyFile(), naming.nativeKey());
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096)) << m_Writer.GetLastError().toStdString();
    ASSERT_TRUE(m_Writer.WriteMem(QStringLiteral("the link")));
    // Qt looked for no other key files than the ones made here.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(m_Key.toUtf8(), QCryptographicHash::Sha1).toHex());
    AnswerInPlace(QByteArray("the link"));
    QStringList files = QDir(m_Writer.GetKeyFolder()).entryList({QLatin1Char('*') + hash}, QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{QFileInfo(m_Writer.GetSegmentKeyFile()).fileName(),
                                  QFileInfo(m_Writer.GetLockKeyFile()).fileName()}));
    EXPECT_EQ(AttachCount(m_Keys.segment), 1);
    ExpectTaken();
    EXPECT_TRUE(m_Writer.Close());
    EXPECT_EQ(AttachCount(m_Keys.segment), -1) << "the last one out left the segment behind";
    EXPECT_FALSE(QFile::exists(m_Writer.GetSegmentKeyFile())) << "the last one out left the key file behind";

    // The other way round: the plain program made the segment and its lock.
    RemoveAll(m_Writer);
    QSharedMemory client(m_Key);
    ASSERT_TRUE(client.create(4113)) << client.errorString().toStdString();
    CVLQtSharedMem writer;
    writer.SetKey(m_Key);
    ASSERT_TRUE(writer.CreateIfNeeded(4096)) << writer.GetLastError().toStdString();
    EXPECT_FALSE(writer.CreatedSegment());
    EXPECT_EQ(writer.GetAttachCount(), 2);
    ASSERT_TRUE(writer.WriteMem(QStringLiteral("second link")));
    ASSERT_TRUE(client.lock());
    EXPECT_EQ(QByteArray(static_cast<const char*>(client.constData())).mid(17), QByteArray("second link"));
    client.unlock();
}

// A stamp is 17 characters, not 17 bytes: texts of fewer characters are invalid data however
// many bytes they take, for the reader and for the writer's check alike, and the payload
// starts after the 17th character.
TEST_F(SharedMemTest, StampCheckCountsCharactersNotBytes)
{
    struct Case
    {
        const char* name;
        QString text;
        bool valid;
        QString payload;
    };
    const QString e = QString::fromUtf8("\xC3\xA9");             // é: 2 bytes
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // 𝄞: 4 bytes, a surrogate pair
    // clang-format off
    const Case cases[] = {
        {"nine é (18 bytes)",            e.repeated(9),                                    false, QString()},
        {"nine clefs (36 bytes)",        clef.repeated(9),                                 false, QString()},
        {"sixteen é",                    e.repeated(16),                                   false, QString()},
        {"seventeen é, then a payload",  e.repeated(17) + QStringLiteral("rest"),          true,  QStringLiteral("rest")},
        {"seventeen clefs and one more", clef.repeated(17) + clef,                         true,  clef},
        {"sixteen digits, é, payload",   QStringLiteral("1234567890123456") + e + e,       true,  e},
    };
    // clang-format on
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.text.toUtf8();
        PutBytes(bytes);
        CVLQtSharedMem reader;
        reader.SetKey(m_Key);
        QString text;
        bool changed = false;
        EXPECT_EQ(reader.ReadMemIfChanged(text, changed), c.valid) << reader.GetLastError().toStdString();
        EXPECT_EQ(changed, c.valid);
        EXPECT_EQ(text, c.valid ? c.payload : QString());
        if (!c.valid) {
            EXPECT_TRUE(reader.GetLastError().startsWith(kInvalidData)) << reader.GetLastError().toStdString();
        }

        // The writer's check, with and without the other party's text wanted.
        for (QString* current : {static_cast<QString*>(nullptr), &text}) {
            text.clear();
            changed = false;
            EXPECT_EQ(m_Writer.WriteMemIfNotChanged(changed, current), c.valid)
                << m_Writer.GetLastError().toStdString();
            EXPECT_EQ(changed, c.valid);
            if (c.valid && current != nullptr) {
                EXPECT_EQ(*current, c.payload);
            }
            if (!c.valid) {
                EXPECT_TRUE(m_Writer.GetLastError().startsWith(kInvalidData));
            }
            EXPECT_EQ(QByteArray(SegmentBytes().constData()), bytes) << "the check changed the segment";
        }
    }
}

// The user's own segment or lock that some tool left open to group or others would show the
// link to every local user (or let them hold the lock): refused like another user's, at once,
// and the segment is not written.
TEST_F(SharedMemTest, OwnObjectsOpenToGroupOrOthersAreRefused)
{
    struct Case
    {
        const char* name;
        int segmentMode;
        int lockMode;
    };
    const Case cases[] = {
        {"own segment open to others", 0604, 0}, {"own segment open to group", 0660, 0},
        {"own lock open to others", 0600, 0606}, {"own lock open to group", 0600, 0660},
        {"both open to all", 0666, 0666},
    };
    const char* marker = "12312099235959999vlstudio://planted.example:1//P/dfct?recordID=1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Writer.Close();
        m_Keys = FreshKeys(m_Writer);
        ASSERT_TRUE(MakeOwnObjects(m_Keys, c.segmentMode, c.lockMode, marker));
        CVLQtSharedMem writer, reader;
        writer.SetKey(m_Key);
        reader.SetKey(m_Key);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(writer.CreateIfNeeded(4096));
        EXPECT_EQ(writer.GetLastError(), kNotPrivate);
        EXPECT_FALSE(writer.WriteMem(QStringLiteral("vlstudio://srv:1//P/dfct?recordID=2")));
        EXPECT_EQ(writer.GetLastError(), kNotPrivate);
        QString text;
        bool changed = false;
        EXPECT_FALSE(reader.ReadMemIfChanged(text, changed));
        EXPECT_EQ(reader.GetLastError(), kNotPrivate);
        EXPECT_FALSE(changed);
        EXPECT_LT(clock.elapsed(), 1000) << "waited on a lock that is not the user's alone";
        if (c.segmentMode != 0) {
            const int id = ::shmget(m_Keys.segment, 0, 0);
            void* at = ::shmat(id, nullptr, SHM_RDONLY);
            ASSERT_NE(at, reinterpret_cast<void*>(-1));
            EXPECT_STREQ(static_cast<const char*>(at), marker);
            ::shmdt(at);
        }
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
    CVLQtSharedMem closing;
    closing.SetKey(m_Key);
    ASSERT_TRUE(closing.CreateIfNeeded(4096));

    HeldLock held(m_Keys.lock);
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
        {"create or attach through CreateIfNeeded", m_Other, [](CVLQtSharedMem& m) { return m.CreateIfNeeded(4096); }},
        {"attach through ReadMemIfChanged", m_Other,
         [&](CVLQtSharedMem& m) { return m.ReadMemIfChanged(text, changed); }},
        {"WriteMem", m_Writer, [](CVLQtSharedMem& m) { return m.WriteMem(QStringLiteral("x")); }},
        {"WriteMemIfNotChanged", m_Writer, [&](CVLQtSharedMem& m) { return m.WriteMemIfNotChanged(changed, &text); }},
        {"PeekChanged", m_Writer, [&](CVLQtSharedMem& m) { return m.PeekChanged(changed); }},
        {"Close", closing, [](CVLQtSharedMem& m) { return m.Close(); }},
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
    // A holder that kept the lock past the bound is not waited for again by the same object: a
    // run's waits add up to one bound.
    QElapsedTimer again;
    again.start();
    EXPECT_FALSE(m_Writer.WriteMem(QStringLiteral("y")));
    EXPECT_FALSE(m_Writer.PeekChanged(changed));
    EXPECT_LT(again.elapsed(), 200);
    EXPECT_TRUE(m_Writer.GetWasLastErrLockTimeoutErr());
    // Nothing is read or written in a detach: it happens without the lock, and the segment stays
    // for the others.
    EXPECT_FALSE(closing.IsAttached());
    EXPECT_EQ(AttachCount(m_Keys.segment), 2);
    // Destroying an attached object does not wait for the lock either.
    QElapsedTimer clock;
    clock.start();
    attached.reset();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(AttachCount(m_Keys.segment), 1);

    held.Release();
    EXPECT_TRUE(m_Writer.WriteMem(QStringLiteral("after"))) << m_Writer.GetLastError().toStdString();
    ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed)) << m_Other.GetLastError().toStdString();
    EXPECT_EQ(text, QStringLiteral("after"));
}

// A holder that gives the lock back and takes it again at once, over and over: every call ends
// within the bound, whether it got its turn or not, and a call that got it did its work.
TEST_F(SharedMemTest, LockLetGoAndRetakenAtOnceNeverHoldsACallPastTheBound)
{
    CVLQtSharedMem::SetLockTimeoutMs(300);
    ASSERT_TRUE(m_Writer.CreateIfNeeded(4096));
    std::atomic<bool> stop(false);
    std::atomic<long> rounds(0);
    HeldLock first(m_Keys.lock);
    ASSERT_TRUE(first.IsHeld());
    first.Release();
    std::thread holder([&] {
        while (!stop) {
            HeldLock held(m_Keys.lock);
            if (held.IsHeld())
                ++rounds;
        }
    });
    QElapsedTimer started;
    started.start();
    while (rounds == 0 && started.elapsed() < 2000)
        QThread::msleep(1);
    ASSERT_GT(rounds.load(), 0) << "the holder never took the lock";
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString link = QStringLiteral("link %1").arg(i);
        const bool written = m_Writer.WriteMem(link);
        EXPECT_LT(clock.elapsed(), 1000);
        if (!written) {
            EXPECT_TRUE(m_Writer.GetWasLastErrLockTimeoutErr()) << m_Writer.GetLastError().toStdString();
            continue;
        }
        // A reader that has seen no stamp yet takes any text as new.
        CVLQtSharedMem reader;
        reader.SetKey(m_Key);
        QString text;
        bool changed = false;
        clock.restart();
        if (reader.ReadMemIfChanged(text, changed)) {
            EXPECT_EQ(text, link);
        }
        EXPECT_LT(clock.elapsed(), 1000);
    }
    stop = true;
    holder.join();
}

// Another local user who knows the keys (they follow from a plain stat of the key files in the
// shared temporary folder), or who makes the key files first: refused before anything is
// written, read or waited on. The link never reaches that user and no injected link reaches
// the user's reader.
TEST_F(SharedMemTest, ObjectsOfAnotherLocalUserNeverMeetTheUsersLinks)
{
    if (!OtherUser::Available())
        GTEST_SKIP() << "needs root to act as another user";
    CVLQtSharedMem::SetLockTimeoutMs(1000);
    const char* marker = "recordID=31337";
    const QString link = QStringLiteral("vlstudio://jane:secret@srv:80//P/dfct?recordID=31337");
    const QByteArray segmentFile = QFile::encodeName(m_Writer.GetSegmentKeyFile());
    const QByteArray lockFile = QFile::encodeName(m_Writer.GetLockKeyFile());

    struct Case
    {
        const char* name;
        std::function<HostileSetup(const IpcKeys&)> setup;
    };
    const Case cases[] = {
        {"under the user's keys, open to all", [&](const IpcKeys& k) { return HostileUnder(k, marker, true, true); }},
        {"segment handed to the user by its maker",
         [&](const IpcKeys& k) { return HostileUnder(k, marker, true, false, true); }},
        {"closed lock under the user's key, held",
         [&](const IpcKeys& k) {
             HostileSetup setup = HostileUnder(k, marker, false, true);
             setup.mode = 0600;  // not even readable by the user: still not to be waited on
             return setup;
         }},
        {"key files and objects of the other user where Qt puts them",
         [&](const IpcKeys&) {
             HostileSetup setup;
             setup.marker = marker;
             setup.segmentFile = segmentFile.constData();
             setup.lockFile = lockFile.constData();
             return setup;
         }},
        {"only the lock's key file and its lock",
         [&](const IpcKeys&) {
             HostileSetup setup;
             setup.marker = marker;
             setup.lockFile = lockFile.constData();
             return setup;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Writer.Close();
        const IpcKeys keys = FreshKeys(m_Writer);
        const HostileSetup setup = c.setup(keys);
        if (setup.segmentFile != nullptr || setup.lockFile != nullptr)
            RemoveAll(m_Writer);  // the other user is first to make them
        OtherUser other;
        ASSERT_TRUE(other.Start([&setup](int up, int down) { return HostileRole(setup, up, down); }));
        ASSERT_EQ(other.Read(10000), 'r');
        {
            CVLQtSharedMem writer, reader;
            writer.SetKey(m_Key);
            reader.SetKey(m_Key);
            QElapsedTimer clock;
            clock.start();
            EXPECT_FALSE(writer.CreateIfNeeded(4096));
            EXPECT_EQ(writer.GetLastError(), kNotPrivate);
            EXPECT_LT(clock.elapsed(), 900) << "waited on a lock that is not the user's";
            EXPECT_FALSE(writer.WriteMem(link));
            QString text;
            bool changed = false;
            EXPECT_FALSE(reader.ReadMemIfChanged(text, changed));
            EXPECT_FALSE(changed);
            EXPECT_FALSE(text.contains(QStringLiteral("injected"))) << text.toStdString();
            QThread::msleep(20);  // the other user's watch goes on meanwhile
        }
        other.Send('q');
        EXPECT_EQ(other.Read(10000), 'N') << "the other user saw the link";
        EXPECT_EQ(other.Wait(), 0);
    }
}

namespace {
// What the seam below plants: a segment under the keys, made by somebody between the look-up
// that found none and the exclusive create.
IpcKeys g_SeamKeys;
int g_SeamMode = 0600;
void MakeSegmentMeanwhile()
{
    ASSERT_TRUE(MakeOwnObjects(g_SeamKeys, g_SeamMode, 0, "12312099235959999made meanwhile"));
}
}  // namespace

// The exclusive create finds that somebody made the segment since the look-up: it attaches to
// it (content and size as they are), after the same checks as any segment.
TEST_F(SharedMemTest, SegmentMadeBetweenLookUpAndCreateIsAttachedAfterTheChecks)
{
    struct Case
    {
        const char* name;
        int mode;
        bool attached;
    };
    const Case cases[] = {
        {"the user's own", 0600, true},
        {"the user's own, open to others", 0666, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Writer.Close();
        g_SeamKeys = FreshKeys(m_Writer);
        g_SeamMode = c.mode;
        CVLQtSharedMem::SetBeforeCreateHook(&MakeSegmentMeanwhile);
        const bool created = m_Writer.CreateIfNeeded(4096);
        CVLQtSharedMem::SetBeforeCreateHook(nullptr);
        EXPECT_EQ(created, c.attached) << m_Writer.GetLastError().toStdString();
        if (!c.attached) {
            EXPECT_EQ(m_Writer.GetLastError(), kNotPrivate);
            continue;
        }
        EXPECT_FALSE(m_Writer.CreatedSegment());
        EXPECT_EQ(AttachCount(g_SeamKeys.segment), 1);
        QString text;
        bool changed = false;
        ASSERT_TRUE(m_Other.ReadMemIfChanged(text, changed)) << m_Other.GetLastError().toStdString();
        EXPECT_EQ(text, QStringLiteral("made meanwhile"));
    }
    RemoveAll(m_Writer);
}

// Another local user made the key files, and nothing under them: a key file that is not the
// user's own is refused by itself, before any object is made or waited on.
TEST_F(SharedMemTest, KeyFileOfAnotherUserIsRefusedWithNoObjectUnderIt)
{
    if (!OtherUser::Available())
        GTEST_SKIP() << "needs root to act as another user";
    const QByteArray segmentFile = QFile::encodeName(m_Writer.GetSegmentKeyFile());
    const QByteArray lockFile = QFile::encodeName(m_Writer.GetLockKeyFile());
    struct Case
    {
        const char* name;
        const char* segment;
        const char* lock;
    };
    const Case cases[] = {
        {"both key files", segmentFile.constData(), lockFile.constData()},
        {"the segment's key file", segmentFile.constData(), nullptr},
        {"the lock's key file", nullptr, lockFile.constData()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Writer.Close();
        RemoveAll(m_Writer);
        HostileSetup setup;
        setup.segmentFile = c.segment;
        setup.lockFile = c.lock;
        setup.keyFilesOnly = true;
        OtherUser other;
        ASSERT_TRUE(other.Start([&setup](int up, int down) { return HostileRole(setup, up, down); }));
        ASSERT_EQ(other.Read(10000), 'r');
        {
            CVLQtSharedMem writer;
            writer.SetKey(m_Key);
            EXPECT_FALSE(writer.CreateIfNeeded(4096));
            EXPECT_EQ(writer.GetLastError(), kNotPrivate);
            EXPECT_FALSE(writer.IsAttached());
            // Nothing was made under the other user's files.
            struct stat info;
            for (const char* file : {c.segment, c.lock})
                if (file != nullptr && ::stat(file, &info) == 0) {
                    const key_t key = ::ftok(file, 'Q');
                    EXPECT_LT(::shmget(key, 0, 0), 0) << file;
                    EXPECT_LT(::semget(key, 0, 0), 0) << file;
                }
        }
        other.Send('q');
        EXPECT_EQ(other.Read(10000), 'N');
        EXPECT_EQ(other.Wait(), 0);
    }
}
