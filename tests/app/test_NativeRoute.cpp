// The native route with real processes: the program as the desktop starts it, the stand-in
// client (running with this project's class or as a plain Qt program, silent, killed, or
// started by the program), another program of the user holding the lock, objects under the
// user's keys that are not the user's alone, and a locale that writes other digits. Whenever
// the link cannot be handed over safely or in time, the client is started with it at once.

#include "AppTestSupport.h"
#include "ProgramRun.h"
#include "SharedMemTestSupport.h"

#include "CVLHandoffLock.h"
#include "CVLURLRedirectorApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSharedMemory>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <signal.h>
#include <sys/stat.h>

namespace {
const QString kProgram = QStringLiteral(VL_BINARY_DIR "/app/vlurlredirector");
const QString kClientStub = QStringLiteral(VL_BINARY_DIR "/tools/vlclient-stub");
const QString kNotPrivate = QStringLiteral("The shared memory segment is not private to this user.");
const QString kNotHandedOver = QStringLiteral("vlurlredirector: the link was not handed to a running client (");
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
        m_Probe.SetKey(qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance())->GetSharedMemKey());
        // Killed programs of earlier runs may have left objects and key files; each case starts
        // from none.
        m_Keys = FreshKeys(m_Probe);
        // The redirectors' lock of this case's own: programs of other cases never queue with it.
        m_Runtime = QString::fromStdString(Home()) + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(m_Runtime));
        ASSERT_TRUE(
            QFile::setPermissions(m_Runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        m_PidFile = QString::fromStdString(Home()) + QStringLiteral("/client-pids");
    }

    void TearDown() override
    {
        for (auto& process : m_Helpers) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
        StopStartedClients();
        RemoveAll(m_Probe);
        RedirectorHomeTest::TearDown();
    }

    QProcessEnvironment Environment(const QString& locale = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VLCLIENT_STUB_RECORD"), m_Record);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_Runtime);
        // Every stand-in client, also one a program starts, says who it is, so that it can be
        // stopped at the end.
        env.insert(
            QStringLiteral("VLCLIENT_STUB_OPTIONS"),
            (m_StartedClientOptions + QStringList{QStringLiteral("--pid-file"), m_PidFile}).join(QLatin1Char(' ')));
        if (!locale.isEmpty()) {
            env.insert(QStringLiteral("LC_ALL"), locale);
            env.insert(QStringLiteral("LANG"), locale);
        }
        for (auto it = m_EnvironmentChanges.cbegin(); it != m_EnvironmentChanges.cend(); ++it)
            env.insert(it.key(), it.value());
        return env;
    }

    // Stops the stand-in clients of this case that still run, those started by a program too.
    void StopStartedClients()
    {
        QFile list(m_PidFile);
        if (!list.open(QIODevice::ReadOnly))
            return;
        const QString stub = QFileInfo(kClientStub).canonicalFilePath();
        for (const QByteArray& line : list.readAll().split('\n')) {
            const pid_t pid = pid_t(line.trimmed().toLong());
            // Only while the number is still one of the stand-in's processes.
            if (pid <= 0 || QFileInfo(QStringLiteral("/proc/%1/exe").arg(long(pid))).canonicalFilePath() != stub)
                continue;
            ::kill(pid, SIGTERM);
            QElapsedTimer t;
            t.start();
            while (::kill(pid, 0) == 0 && t.elapsed() < 5000 &&
                   QFileInfo(QStringLiteral("/proc/%1/exe").arg(long(pid))).canonicalFilePath() == stub)
                QThread::msleep(5);
        }
        list.close();
        QFile::remove(m_PidFile);
    }

    void UseClient(int timeoutMs, const QString& clientPath = QString())
    {
        WriteSettings("openpref:1\nclientloc:" + (clientPath.isEmpty() ? m_Client : clientPath).toStdString() +
                      "\ndefaultclienttimeout:" + std::to_string(timeoutMs) + "\n");
    }

    // A link to the client stand-in under another name (the path the user configured).
    QString ClientAt(const QString& relative)
    {
        const QString path = QString::fromStdString(Home()) + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(QFile::link(kClientStub, path));
        return path;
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

    // With a long client timeout, the program starts the client long before it would end, and
    // shows nothing: the link does open. `withinMs` bounds the time to the client's start;
    // the program's standard error is returned.
    QString ExpectClientStartedAtOnce(const QString& clientPath = QString(), int withinMs = kLongTimeoutMs * 3 / 10)
    {
        UseClient(kLongTimeoutMs, clientPath);
        QFile::remove(m_Record);
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(kProgram, {m_Link});
        // The client's command line is exactly the quoted path, "-link" and the link: the
        // stand-in takes nothing else, and records the link only when it is one argument.
        const bool started = WaitForRecord(QStringLiteral("arg ") + m_Sent, kRunMs);
        const qint64 ms = t.elapsed();
        const bool finished = p.waitForFinished(kRunMs);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(started) << Record().toStdString() << err.toStdString();
        EXPECT_LT(ms, withinMs) << "waited for a client that cannot be there";
        EXPECT_TRUE(finished) << "a box is waiting: " << err.toStdString();
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(Record(), QStringLiteral("arg ") + m_Sent + QLatin1Char('\n'));
        return err;
    }

    // The link of the `n`th program of a group, and as the client receives it.
    static QString GroupLink(int n)
    {
        return QStringLiteral("vlstudio://buildsrv:4900//My Project/dfct?recordID=%1").arg(100 + n);
    }
    static QString GroupSent(int n) { return QString(GroupLink(n)).replace(QLatin1Char(' '), QStringLiteral("%20")); }

    // Whether program `pid` holds or waits for the redirectors' lock now (the system's list of
    // file locks says so).
    bool AtHandoffLock(qint64 pid) const
    {
        const QStringList files = QDir(m_Runtime).entryList({QStringLiteral("vlurlredirector-handoff-*.lock")});
        if (files.isEmpty())
            return false;
        struct stat info;
        if (::stat(QFile::encodeName(m_Runtime + QLatin1Char('/') + files.first()).constData(), &info) != 0)
            return false;
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        const QByteArray inode = ':' + QByteArray::number(qulonglong(info.st_ino));
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // "1: FLOCK ADVISORY WRITE PID MAJ:MIN:INODE 0 EOF", with "->" after "1:" for a waiter.
            const int at = fields.indexOf("FLOCK");
            if (at >= 0 && at + 4 < fields.size() && fields[at + 3].toLongLong() == pid &&
                fields[at + 4].endsWith(inode))
                return true;
        }
        return false;
    }

    // Starts `count` programs, each with its own link, `gapMs` apart; with a gap, each after the
    // one before has reached the redirectors' lock (or ended), as a program started that much
    // later does on any but the most loaded machine. Waits until all have ended; false when one
    // did not end by itself.
    bool RunGroup(int count, int gapMs)
    {
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int n = 0; n < count; ++n) {
            if (n > 0 && gapMs > 0) {
                QProcess& before = *programs.back();
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < kRunMs && (t.elapsed() < gapMs || (before.state() == QProcess::Running &&
                                                                        !AtHandoffLock(before.processId()))))
                    QThread::msleep(2);
            }
            programs.push_back(std::make_unique<QProcess>());
            programs.back()->setProcessEnvironment(Environment());
            programs.back()->start(kProgram, {GroupLink(n)});
        }
        bool ended = true;
        for (auto& program : programs) {
            if (!program->waitForFinished(kRunMs * 2)) {
                ended = false;
                program->kill();
                program->waitForFinished(5000);
            }
            const QByteArray err = program->readAllStandardError();
            EXPECT_FALSE(err.contains("vlurlredirector:")) << err.toStdString();
        }
        return ended;
    }

    // The record's lines of one kind ("shm" or "arg"), links only, in the order they came.
    QStringList RecordLines(const QString& kind) const
    {
        QStringList lines;
        for (const QString& line : Record().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(kind + QLatin1Char(' ')))
                lines << line.mid(kind.size() + 1);
        return lines;
    }

    const QString m_Link = QStringLiteral("vlstudio://buildsrv:4900//My Project/dfct?recordID=3");
    const QString m_Sent = QStringLiteral("vlstudio://buildsrv:4900//My%20Project/dfct?recordID=3");
    QString m_Record;
    QString m_Client;
    QString m_Runtime;
    QString m_PidFile;
    // Options of a stand-in client that a program starts with "-link" (it then keeps serving).
    QStringList m_StartedClientOptions;
    QMap<QString, QString> m_EnvironmentChanges;
    CVLQtSharedMem m_Probe;
    IpcKeys m_Keys;
    std::vector<std::unique_ptr<QProcess>> m_Helpers;
};
}  // namespace

TEST_F(NativeHandoffTest, WithoutARunningClientTheClientIsStartedAtOnceWithTheLink)
{
    struct Case
    {
        const char* name;
        QString clientPath;
    };
    const QString bundle = QString::fromStdString(Home()) + QStringLiteral("/Apps/Corvane ALM Client.app");
    ClientAt(QStringLiteral("Apps/Corvane ALM Client.app/Contents/MacOS/vlclient"));
    QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<?xml version=\"1.0\"?>\n<plist><dict><key>CFBundleExecutable</key><string>vlclient</string>"
                "</dict></plist>\n");
    plist.close();
    const Case cases[] = {
        {"plain executable", m_Client},
        {"path with spaces", ClientAt(QStringLiteral("My Programs/Corvane Client"))},
        {"application bundle", bundle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString err = ExpectClientStartedAtOnce(c.clientPath);
        EXPECT_FALSE(err.contains(kNotHandedOver)) << err.toStdString();
        EXPECT_EQ(AttachCount(m_Keys.segment), -1) << "the segment outlived the only program attached to it";
    }
}

// A running client takes the link, whether it uses this project's class or only QSharedMemory
// in Qt's own way, and no second client starts.
TEST_F(NativeHandoffTest, RunningClientTakesTheLinkAndTheRunEndsSoonAfter)
{
    struct Case
    {
        const char* name;
        QStringList args;
    };
    const Case cases[] = {
        {"client with the project's class", {}},
        {"plain Qt client", {QStringLiteral("--plain-qt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_Record);
        QProcess* client = StartClient(c.args + QStringList{QStringLiteral("--poll-ms"), QStringLiteral("5")});
        ASSERT_NE(client, nullptr);
        UseClient(kLongTimeoutMs);
        const ProgramRun run = RunRedirector(m_Link);
        EXPECT_TRUE(run.finished) << run.stdErr.toStdString();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_LT(run.ms, kLongTimeoutMs * 3 / 10) << "the acknowledgement did not end the wait";
        EXPECT_FALSE(run.stdErr.contains(kNotHandedOver)) << run.stdErr.toStdString();
        QThread::msleep(200);  // a second client, were one started, would record an "arg" line
        EXPECT_EQ(Record(), QStringLiteral("shm ") + m_Sent + QLatin1Char('\n'));
        client->terminate();
        EXPECT_TRUE(client->waitForFinished(5000));
    }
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
    client.SetKey(m_Probe.GetKey());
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

TEST_F(NativeHandoffTest, ClientThatCannotBeStartedIsReported)
{
    // It exists (so the preferences are complete) but cannot be executed.
    const QString client = QString::fromStdString(Home()) + QStringLiteral("/not-a-program");
    QFile file(client);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    UseClient(100, client);
    const QString expected = QStringLiteral("Could not start the native client at: %1 "
                                            "Could not start process: Could not find executable: %1")
                                 .arg(client);
    const ProgramRun run = RunRedirector(m_Link, expected);
    EXPECT_TRUE(run.stdErr.contains(expected)) << run.stdErr.toStdString();
    EXPECT_FALSE(run.finished);
}

// A program of the user's that hangs holding the lock, for ever or letting go and taking it
// again at once: no wait for it lasts longer than the bound (3 s), and the client is started
// with the link then, without a box.
TEST_F(NativeHandoffTest, LockHeldByAnotherProgramOfTheUserEndsInTheClientStartedWithinTheBound)
{
    struct Case
    {
        const char* name;
        const char* hold;
    };
    const Case cases[] = {
        {"held for ever", "forever"},
        {"let go and taken again at once", "again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess* holder = StartClient({QStringLiteral("--hold-lock"), QLatin1String(c.hold)});
        ASSERT_NE(holder, nullptr);
        // Three seconds for the lock, and time for two slow program starts on a loaded machine.
        const QString err = ExpectClientStartedAtOnce(QString(), 3000 + kLongTimeoutMs * 3 / 10);
        if (std::strcmp(c.hold, "forever") == 0) {
            EXPECT_TRUE(err.contains(kNotHandedOver + QStringLiteral("Could not lock the shared memory segment. [not "
                                                                     "free within 3000 ms]); starting the client")))
                << err.toStdString();
        }
        holder->terminate();
        EXPECT_TRUE(holder->waitForFinished(5000));
        m_Keys = FreshKeys(m_Probe);
    }
}

// The user's own objects under the keys that are open to group or others, or a segment too
// small for the link: the link is not handed over, and the client is started with it at once.
TEST_F(NativeHandoffTest, HandoffThatCannotBeDoneSafelyStartsTheClientAtOnce)
{
    struct Case
    {
        const char* name;
        int segmentMode;
        int lockMode;
        int segmentSize;  // made by a plain Qt program when not 0
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {"own segment open to others", 0604, 0,    0,  "The shared memory segment is not private to this user."},
        {"own lock open to group",     0600, 0660, 0,  "The shared memory segment is not private to this user."},
        {"segment too small",          0,    0,    40, "Write request was greater than the size of the shared memory."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Keys = FreshKeys(m_Probe);
        ASSERT_TRUE(MakeOwnObjects(m_Keys, c.segmentMode, c.lockMode, "12312099235959999planted"));
        std::unique_ptr<QSharedMemory> small;
        if (c.segmentSize != 0) {
            small = std::make_unique<QSharedMemory>(m_Probe.GetKey());
            ASSERT_TRUE(small->create(c.segmentSize)) << small->errorString().toStdString();
        }
        const QString err = ExpectClientStartedAtOnce();
        EXPECT_TRUE(err.contains(kNotHandedOver + QLatin1String(c.reason))) << err.toStdString();
        EXPECT_EQ(err.count(kNotHandedOver), 1) << err.toStdString();
    }
}

// Another local user's objects, or key files, under the user's keys: the link never reaches
// them, the user's client does not serve such a segment (so it takes no injected link), and
// the client is started with the link at once.
TEST_F(NativeHandoffTest, ObjectsOfAnotherUserUnderTheUsersKeysEndInTheClientStarted)
{
    if (!OtherUser::Available())
        GTEST_SKIP() << "needs root to act as another user";
    const char* marker = "recordID=3";
    const QByteArray segmentFile = QFile::encodeName(m_Probe.GetSegmentKeyFile());
    const QByteArray lockFile = QFile::encodeName(m_Probe.GetLockKeyFile());
    struct Case
    {
        const char* name;
        std::function<HostileSetup(const IpcKeys&)> setup;
    };
    const Case cases[] = {
        {"segment and lock open to all", [&](const IpcKeys& k) { return HostileUnder(k, marker, true, true); }},
        {"segment open to all", [&](const IpcKeys& k) { return HostileUnder(k, marker, true, false); }},
        {"lock open to all, held", [&](const IpcKeys& k) { return HostileUnder(k, marker, false, true); }},
        {"segment handed to the user by its maker",
         [&](const IpcKeys& k) { return HostileUnder(k, marker, true, false, true); }},
        {"key files and objects of the other user where Qt puts them",
         [&](const IpcKeys&) {
             HostileSetup setup;
             setup.marker = marker;
             setup.segmentFile = segmentFile.constData();
             setup.lockFile = lockFile.constData();
             return setup;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Keys = FreshKeys(m_Probe);
        const HostileSetup setup = c.setup(m_Keys);
        if (setup.segmentFile != nullptr)
            RemoveAll(m_Probe);  // the other user is first to make them
        OtherUser other;
        ASSERT_TRUE(other.Start([&setup](int up, int down) { return HostileRole(setup, up, down); }));
        ASSERT_EQ(other.Read(10000), 'r');

        QProcess client;
        client.setProcessEnvironment(Environment());
        client.start(kClientStub, {QStringLiteral("--max-seconds"), QStringLiteral("5")});
        EXPECT_TRUE(client.waitForFinished(kRunMs));
        EXPECT_EQ(client.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(client.readAllStandardError()).contains(kNotPrivate));

        const QString err = ExpectClientStartedAtOnce();
        EXPECT_TRUE(err.contains(kNotHandedOver + kNotPrivate)) << err.toStdString();

        other.Send('q');
        EXPECT_EQ(other.Read(10000), 'N') << "the other user saw the link";
        EXPECT_EQ(other.Wait(), 0);
    }
}

// Programs started together or a little apart, as a double-click, a tool that opens several
// items or a script that loops over a link opener starts them, with a plain Qt client that
// polls often or seldom: every link reaches the running client, none starts a second one, and
// programs started apart deliver in the order they were started.
TEST_F(NativeHandoffTest, LinksOpenedTogetherAllReachTheRunningClient)
{
    struct Case
    {
        int programs;
        int gapMs;
        int pollMs;
    };
    const Case cases[] = {
        {2, 0, 50}, {3, 0, 50}, {5, 0, 50}, {3, 150, 50}, {2, 0, 500}, {3, 0, 500}, {5, 0, 500}, {3, 150, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.programs << " programs " << c.gapMs << " ms apart, client polling every "
                                        << c.pollMs << " ms");
        QFile::remove(m_Record);
        QProcess* client =
            StartClient({QStringLiteral("--plain-qt"), QStringLiteral("--poll-ms"), QString::number(c.pollMs)});
        ASSERT_NE(client, nullptr);
        UseClient(kLongTimeoutMs);
        EXPECT_TRUE(RunGroup(c.programs, c.gapMs));
        QStringList expected;
        for (int n = 0; n < c.programs; ++n)
            expected << GroupSent(n);
        QStringList delivered = RecordLines(QStringLiteral("shm"));
        EXPECT_TRUE(RecordLines(QStringLiteral("arg")).isEmpty())
            << "a second client started: " << Record().toStdString();
        if (c.gapMs == 0)
            std::sort(delivered.begin(), delivered.end());
        EXPECT_EQ(delivered, expected) << Record().toStdString();
        client->terminate();
        EXPECT_TRUE(client->waitForFinished(5000));
    }
}

// No client running and two programs at once: the first starts the client with its link; the
// second counts that client as coming, waits for it to attach and hands its link over through
// the segment. One client, both links.
TEST_F(NativeHandoffTest, TwoAtOnceWithoutAClientStartOneClientThatGetsBothLinks)
{
    struct Case
    {
        const char* name;
        QStringList options;
    };
    const Case cases[] = {
        {"plain Qt client", {QStringLiteral("--plain-qt"), QStringLiteral("--poll-ms"), QStringLiteral("50")}},
        {"plain Qt client that attaches 300 ms after its start",
         {QStringLiteral("--plain-qt"), QStringLiteral("--poll-ms"), QStringLiteral("50"),
          QStringLiteral("--attach-delay-ms"), QStringLiteral("300")}},
        {"client with the project's class that attaches 300 ms after its start",
         {QStringLiteral("--attach-delay-ms"), QStringLiteral("300")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_Record);
        m_StartedClientOptions = c.options + QStringList{QStringLiteral("--max-seconds"), QStringLiteral("60")};
        const int timeoutMs = 3000;
        UseClient(timeoutMs);
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(RunGroup(2, 0));
        const qint64 ms = t.elapsed();
        const QStringList started = RecordLines(QStringLiteral("arg"));
        const QStringList handed = RecordLines(QStringLiteral("shm"));
        QStringList both = started + handed;
        std::sort(both.begin(), both.end());
        EXPECT_EQ(both, (QStringList{GroupSent(0), GroupSent(1)})) << Record().toStdString();
        // A second client only after the first was given the whole client timeout (a client that
        // a loaded machine keeps from looking at the segment in time after it attached).
        if (started.size() != 1) {
            EXPECT_GE(ms, timeoutMs) << "a second client started at once: " << Record().toStdString();
            std::printf("note: the second link went to a second client after the timeout\n");
        } else {
            EXPECT_LT(ms, timeoutMs) << "the second program waited out the client timeout";
        }
        StopStartedClients();
        // The client was the last to leave: nothing stays, though a program made the lock.
        EXPECT_FALSE(QFile::exists(m_Probe.GetSegmentKeyFile()));
        EXPECT_FALSE(QFile::exists(m_Probe.GetLockKeyFile()));
        m_Keys = FreshKeys(m_Probe);
    }
}

// Runs without a client leave nothing behind: no key file in the temporary folder, no segment
// and no lock under the keys, whether the key files were there before or not.
TEST_F(NativeHandoffTest, RunsWithoutAClientLeaveNoKeyFileAndNoObject)
{
    RemoveAll(m_Probe);
    for (int run = 0; run < 2; ++run)
        ExpectClientStartedAtOnce();
    const QStringList left = QDir(m_Probe.GetKeyFolder()).entryList({QStringLiteral("qipc_*")});
    EXPECT_FALSE(left.contains(QFileInfo(m_Probe.GetSegmentKeyFile()).fileName())) << left.join(' ').toStdString();
    EXPECT_FALSE(left.contains(QFileInfo(m_Probe.GetLockKeyFile()).fileName())) << left.join(' ').toStdString();

    // Key files made beforehand: their keys are known, and nothing may stay under them.
    m_Keys = FreshKeys(m_Probe);
    ExpectClientStartedAtOnce();
    EXPECT_LT(::shmget(m_Keys.segment, 0, 0), 0) << "a segment stayed";
    EXPECT_LT(::semget(m_Keys.lock, 0, 0), 0) << "the lock's semaphore stayed";
    EXPECT_FALSE(QFile::exists(m_Probe.GetSegmentKeyFile()));
    EXPECT_FALSE(QFile::exists(m_Probe.GetLockKeyFile()));
}

// TMPDIR names a folder that does not exist: Qt's temporary path is then empty. Nothing is
// made outside a temporary folder (the root folder above all), the reason names TMPDIR, and
// the client is started with the link at once.
TEST_F(NativeHandoffTest, MissingTemporaryFolderIsItsOwnReasonAndTheClientStarts)
{
    const QString missing = QString::fromStdString(Home()) + QStringLiteral("/no-such-folder");
    m_EnvironmentChanges.insert(QStringLiteral("TMPDIR"), missing);
    const QString segmentFile = QFileInfo(m_Probe.GetSegmentKeyFile()).fileName();
    const QString lockFile = QFileInfo(m_Probe.GetLockKeyFile()).fileName();
    const bool before = QFile::exists(QLatin1Char('/') + segmentFile) || QFile::exists(QLatin1Char('/') + lockFile);
    const QString err = ExpectClientStartedAtOnce();
    EXPECT_TRUE(err.contains(kNotHandedOver)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("TMPDIR"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Permission denied"))) << err.toStdString();
    if (!before) {
        EXPECT_FALSE(QFile::exists(QLatin1Char('/') + segmentFile)) << "a key file was made in the root folder";
        EXPECT_FALSE(QFile::exists(QLatin1Char('/') + lockFile)) << "a key file was made in the root folder";
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A program of the user's that gives the lock back every 2.9 s, just inside the bound of one
// wait: all of a run's waits together stay within one bound, and the client is started then.
TEST_F(NativeHandoffTest, LockGivenBackJustInsideTheBoundHoldsARunBackOneBoundInAll)
{
    // Beside the case: the same run with nobody holding the lock.
    QElapsedTimer t;
    t.start();
    ExpectClientStartedAtOnce();
    const qint64 baseline = t.elapsed();
    m_Keys = FreshKeys(m_Probe);

    QProcess* holder = StartClient(
        {QStringLiteral("--hold-lock"), QStringLiteral("again"), QStringLiteral("--hold-ms"), QStringLiteral("2900")});
    ASSERT_NE(holder, nullptr);
    // One bound of 3 s, the run itself, and room for a loaded machine; three waits of 2.9 s
    // each would take 8.7 s.
    const QString err = ExpectClientStartedAtOnce(QString(), int(3000 + baseline + 2500));
    // Where the run starts in the holder's cycle decides whether the budget runs out (the line
    // below) or every wait fits into it, when the run goes the ordinary way: the link written, no
    // client taking it, the client started after the timeout, no line. Either way within the bound.
    EXPECT_TRUE(err.isEmpty() ||
                err.contains(kNotHandedOver + QStringLiteral("Could not lock the shared memory segment.")))
        << err.toStdString();
}

// A client is attached, and the look at the segment during the wait fails (the segment holds
// what no party writes): the wait ends at once and the client is started, instead of the run
// waiting out the client timeout.
TEST_F(NativeHandoffTest, FailingLookAtTheSegmentDuringTheWaitEndsTheWait)
{
    CVLQtSharedMem client;
    client.SetKey(m_Probe.GetKey());
    ASSERT_TRUE(client.CreateIfNeeded(4096)) << client.GetLastError().toStdString();
    UseClient(kLongTimeoutMs);
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(kProgram, {m_Link});
    // As soon as the link is there, the segment's text becomes shorter than a stamp.
    QElapsedTimer t;
    t.start();
    bool spoilt = false;
    while (!spoilt && t.elapsed() < kRunMs) {
        QThread::msleep(1);
        QSharedMemory view(client.GetKey());
        if (view.attach() && view.lock()) {
            if (QByteArray(static_cast<const char*>(view.constData())).endsWith(m_Sent.toUtf8())) {
                std::memcpy(view.data(), "x", 2);
                spoilt = true;
            }
            view.unlock();
        }
    }
    ASSERT_TRUE(spoilt) << "the link never came";
    t.restart();
    EXPECT_TRUE(WaitForRecord(QStringLiteral("arg ") + m_Sent, kRunMs)) << Record().toStdString();
    EXPECT_LT(t.elapsed(), kLongTimeoutMs * 3 / 10) << "the failed look did not end the wait";
    EXPECT_TRUE(p.waitForFinished(kRunMs));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(kNotHandedOver + QStringLiteral("Invalid data encountered in the shared memory.")))
        << err.toStdString();
    EXPECT_TRUE(client.Close());
}

// Another run of the redirector keeps the handoff (here: the test holds its lock) past the
// bound, the client timeout and the lock's 3 s: the run goes on, says so in one line, and the
// link opens.
TEST_F(NativeHandoffTest, HandoffKeptByAnotherRunPastTheBoundIsSaidAndTheLinkOpens)
{
    CVLHandoffLock other;
    ASSERT_EQ(other.Acquire(m_Probe.GetSegmentKeyFile(), 0, m_Runtime), CVLHandoffLock::kTaken)
        << other.GetReason().toStdString();
    const int timeoutMs = 500;
    UseClient(timeoutMs);
    const ProgramRun run = RunRedirector(m_Link);
    EXPECT_TRUE(run.finished) << run.stdErr.toStdString();
    EXPECT_GE(run.ms, timeoutMs + 3000);
    EXPECT_LT(run.ms, timeoutMs + 3000 + kLongTimeoutMs) << run.stdErr.toStdString();
    EXPECT_EQ(run.stdErr.count(QStringLiteral("vlurlredirector: another run of the redirector kept the link "
                                              "handoff for more than 3500 ms; going on without waiting for it")),
              1)
        << run.stdErr.toStdString();
    EXPECT_TRUE(WaitForRecord(QStringLiteral("arg ") + m_Sent, kRunMs)) << Record().toStdString();
}
