// The native route with real processes: the program as the desktop starts it, the stand-in
// client (running, silent, killed, or started by the program), another program of the user
// holding the lock, another local user with objects under the user's keys, and a locale that
// writes other digits.

#include "AppTestSupport.h"
#include "ProgramRun.h"
#include "SharedMemTestSupport.h"

#include "CVLURLRedirectorApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSharedMemory>
#include <QThread>

#include <memory>
#include <signal.h>

namespace {
const QString kProgram = QStringLiteral(VL_BINARY_DIR "/app/vlurlredirector");
const QString kClientStub = QStringLiteral(VL_BINARY_DIR "/tools/vlclient-stub");
const QString kNotPrivate = QStringLiteral("The shared memory segment is not private to this user.");
// Generous: the sanitizer build on a loaded machine starts programs slowly.
const int kRunMs = 20000;
// Client timeout of the runs that should not wait for it: any wait shows.
const int kLongTimeoutMs = 10000;

class NativeHandoffTest : public RedirectorHomeTest
{
protected:
    void SetUp() override
    {
        RedirectorHomeTest::SetUp();
        for (const QString& program : {kProgram, kClientStub})
            ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build everything first: " << program.toStdString();
        m_Record = QString::fromStdString(Home()) + QStringLiteral("/client-record");
        m_Client = QString::fromStdString(Home()) + QStringLiteral("/client");
        ASSERT_TRUE(QFile::link(kClientStub, m_Client));
        CVLQtSharedMem probe;
        probe.SetKey(qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance())->GetSharedMemKey());
        ASSERT_FALSE(probe.GetKeyFolder().isEmpty());
        m_KeyFolder = probe.GetKeyFolder();
        m_Keys = KeysOf(probe);
        // Killed programs of earlier runs may have left a segment; each case starts from none.
        RemoveObjects(m_Keys);
    }

    void TearDown() override
    {
        for (auto& process : m_Helpers) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
        RemoveObjects(m_Keys);
        RedirectorHomeTest::TearDown();
    }

    QProcessEnvironment Environment(const QString& locale = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VLCLIENT_STUB_RECORD"), m_Record);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // Where a program of the session would put temporary files; the segment is not there.
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        if (!locale.isEmpty()) {
            env.insert(QStringLiteral("LC_ALL"), locale);
            env.insert(QStringLiteral("LANG"), locale);
        }
        return env;
    }

    void UseClient(int timeoutMs)
    {
        WriteSettings("openpref:1\nclientloc:" + m_Client.toStdString() +
                      "\ndefaultclienttimeout:" + std::to_string(timeoutMs) + "\n");
    }

    // The stand-in client serving the segment; null when it did not say "ready".
    QProcess* StartClient(const QStringList& args)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        process->start(kClientStub, args + QStringList{QStringLiteral("--max-seconds"), QStringLiteral("60")});
        process->waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        while (!process->canReadLine() && t.elapsed() < kRunMs && process->state() == QProcess::Running)
            process->waitForReadyRead(50);
        const bool ready = process->readLine().trimmed() == "ready";
        m_Helpers.push_back(std::move(process));
        return ready ? m_Helpers.back().get() : nullptr;
    }

    ProgramRun RunRedirector(const QString& link, const QString& box = QString(), const QString& locale = QString())
    {
        return RunProgram(kProgram, {link}, Environment(locale), box, kRunMs);
    }

    QString Record() const
    {
        QFile f(m_Record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Waits until the record holds `line`; false when it did not come within the time.
    bool WaitForRecord(const QString& line, int ms) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (Record().contains(line))
                return true;
            QThread::msleep(5);
        }
        return false;
    }

    // With a long client timeout, the program starts the client long before it would end.
    void ExpectClientStartedAtOnce()
    {
        UseClient(kLongTimeoutMs);
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(kProgram, {m_Link});
        // The client's command line is exactly the quoted path, "-link" and the link: the
        // stand-in takes nothing else, and records the link only when it is one argument.
        ASSERT_TRUE(WaitForRecord(QStringLiteral("arg ") + m_Sent, kRunMs)) << Record().toStdString();
        EXPECT_LT(t.elapsed(), kLongTimeoutMs * 3 / 10) << "waited for a client that cannot be there";
        EXPECT_TRUE(p.waitForFinished(kRunMs));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(Record(), QStringLiteral("arg ") + m_Sent + QLatin1Char('\n'));
    }

    const QString m_Link = QStringLiteral("vlstudio://buildsrv:4900//My Project/dfct?recordID=3");
    const QString m_Sent = QStringLiteral("vlstudio://buildsrv:4900//My%20Project/dfct?recordID=3");
    PerUserSegmentLock m_SegmentLock;
    QString m_Record;
    QString m_Client;
    QString m_KeyFolder;
    IpcKeys m_Keys;
    std::vector<std::unique_ptr<QProcess>> m_Helpers;
};
}  // namespace

TEST_F(NativeHandoffTest, WithoutARunningClientTheClientStartsAtOnce)
{
    ExpectClientStartedAtOnce();
    EXPECT_EQ(AttachCount(m_Keys.segment), -1) << "the segment outlived the only program attached to it";
}

TEST_F(NativeHandoffTest, RunningClientTakesTheLinkAndTheRunEndsSoonAfter)
{
    ASSERT_NE(StartClient({QStringLiteral("--poll-ms"), QStringLiteral("5")}), nullptr);
    UseClient(kLongTimeoutMs);
    const ProgramRun run = RunRedirector(m_Link);
    EXPECT_TRUE(run.finished) << run.stdErr.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.ms, kLongTimeoutMs * 3 / 10) << "the acknowledgement did not end the wait";
    QThread::msleep(200);  // a second client, were one started, would record an "arg" line
    EXPECT_EQ(Record(), QStringLiteral("shm ") + m_Sent + QLatin1Char('\n'));
}

TEST_F(NativeHandoffTest, AttachedProgramThatNeverAnswersGetsTheWholeTimeout)
{
    ASSERT_NE(StartClient({QStringLiteral("--no-ack"), QStringLiteral("--poll-ms"), QStringLiteral("5")}), nullptr);
    const int timeoutMs = 1500;
    UseClient(timeoutMs);
    const ProgramRun run = RunRedirector(m_Link);
    EXPECT_TRUE(run.finished) << run.stdErr.toStdString();
    EXPECT_GE(run.ms, timeoutMs);
    ASSERT_TRUE(WaitForRecord(QStringLiteral("arg ") + m_Sent, kRunMs)) << Record().toStdString();
    EXPECT_EQ(Record(), QStringLiteral("shm %1\narg %1\n").arg(m_Sent));
}

TEST_F(NativeHandoffTest, SegmentLeftByAKilledClientCountsAsNoClient)
{
    QProcess* client = StartClient({});
    ASSERT_NE(client, nullptr);
    ::kill(pid_t(client->processId()), SIGKILL);
    client->waitForFinished(5000);
    ASSERT_EQ(AttachCount(m_Keys.segment), 0) << "the killed client left no segment";
    ExpectClientStartedAtOnce();
}

TEST_F(NativeHandoffTest, StampIsSeventeenAsciiDigitsUnderALocaleWithOtherDigits)
{
    // Qt writes Arabic-Indic digits for this locale; the C library's copy of it is made too, so
    // the program meets the locale as a user of it would.
    const QString locale = QStringLiteral("ar_EG.UTF-8");
    QProcess list;
    list.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    list.waitForFinished(10000);
    if (!list.readAllStandardOutput().contains("ar_EG.utf8"))
        QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("ar_EG"),
                                                        QStringLiteral("-f"), QStringLiteral("UTF-8"), locale});

    // A running client that reads the segment byte for byte.
    CVLQtSharedMem client;
    client.SetKey(qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance())->GetSharedMemKey());
    ASSERT_TRUE(client.CreateIfNeeded(4096)) << client.GetLastError().toStdString();
    UseClient(kLongTimeoutMs);
    QProcess p;
    p.setProcessEnvironment(Environment(locale));
    p.start(kProgram, {m_Link});
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kRunMs && !seen.endsWith(m_Sent.toUtf8())) {
        QThread::msleep(2);
        TempDirAt folder(m_KeyFolder);
        QSharedMemory view(client.GetKey());
        if (view.attach(QSharedMemory::ReadOnly) && view.lock()) {
            seen = QByteArray(static_cast<const char*>(view.constData()));
            view.unlock();
        }
    }
    ASSERT_EQ(seen.mid(17).toStdString(), m_Sent.toStdString());
    for (char c : seen.left(17))
        EXPECT_TRUE(c >= '0' && c <= '9') << seen.left(17).toHex().toStdString();
    QString text;
    bool changed = false;
    ASSERT_TRUE(client.ReadMemIfChanged(text, changed));
    QThread::msleep(2);
    ASSERT_TRUE(client.WriteMem(QStringLiteral("taken")));
    EXPECT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_LT(t.elapsed(), kLongTimeoutMs);
    EXPECT_TRUE(client.Close());

    // Without a client, the program reads its own stamp back as unchanged and starts one.
    const ProgramRun run = RunRedirector(m_Link, QString(), locale);
    EXPECT_TRUE(run.finished) << run.stdErr.toStdString();
    EXPECT_TRUE(WaitForRecord(QStringLiteral("arg ") + m_Sent, kRunMs)) << Record().toStdString();
}

TEST_F(NativeHandoffTest, LockHeldByAnotherProgramOfTheUserEndsInABoxWithinSeconds)
{
    HeldLock held(m_Keys.lock);
    ASSERT_TRUE(held.IsHeld());
    UseClient(1000);
    const QString box = QStringLiteral("Could not lock the shared memory segment.");
    const ProgramRun run = RunRedirector(m_Link, box);
    EXPECT_TRUE(run.stdErr.contains(box)) << run.stdErr.toStdString();
    EXPECT_LT(run.ms, 12000);
    EXPECT_TRUE(Record().isEmpty());
}

TEST_F(NativeHandoffTest, ObjectsOfAnotherUserUnderTheUsersKeysAreRefused)
{
    if (!OtherUser::Available())
        GTEST_SKIP() << "needs root to act as another user";
    const char* marker = "recordID=31337";
    const QString link = QStringLiteral("vlstudio://jane:secret@buildsrv:4900//P/dfct?recordID=31337");
    struct Case
    {
        const char* name;
        HostileSetup setup;
    };
    const Case cases[] = {
        {"segment and lock open to all", HostileUnder(m_Keys, marker, true, true)},
        {"segment open to all", HostileUnder(m_Keys, marker, true, false)},
        {"lock open to all, held", HostileUnder(m_Keys, marker, false, true)},
        {"segment handed to the user by its maker", HostileUnder(m_Keys, marker, true, false, true)},
    };
    UseClient(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_Record);
        RemoveObjects(m_Keys);
        OtherUser other;
        const HostileSetup setup = c.setup;
        ASSERT_TRUE(other.Start([&setup](int up, int down) { return HostileRole(setup, up, down); }));
        ASSERT_EQ(other.Read(10000), 'r');

        // The user's client does not serve such a segment, so it takes no injected link.
        QProcess client;
        client.setProcessEnvironment(Environment());
        client.start(kClientStub, {QStringLiteral("--max-seconds"), QStringLiteral("5")});
        EXPECT_TRUE(client.waitForFinished(kRunMs));
        EXPECT_EQ(client.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(client.readAllStandardError()).contains(kNotPrivate));

        // The program says so at once instead of handing the link over.
        const ProgramRun run = RunRedirector(link, kNotPrivate);
        EXPECT_TRUE(run.stdErr.contains(kNotPrivate)) << run.stdErr.toStdString();
        EXPECT_LT(run.ms, 12000);

        other.Send('q');
        EXPECT_EQ(other.Read(10000), 'N') << "the other user saw the link";
        EXPECT_EQ(other.Wait(), 0);
        EXPECT_TRUE(Record().isEmpty()) << Record().toStdString();
    }
}
