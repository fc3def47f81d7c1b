// A stand-in for the suite's native client, for tests and the demo. It takes links the way
// the real client does: from the per-user shared-memory segment (acknowledging each with a
// newer stamp) and from "-link LINK" on its command line. Every link it takes is appended
// to the record file as one line: "shm LINK" or "arg LINK".
//
// vlclient-stub [--plain-qt | --hold-lock forever|again [--hold-ms N]] [--record FILE] [--times FILE]
//               [--max-seconds N] [--poll-ms N] [--attach-delay-ms N] [--pid-file FILE] [--no-ack]
//               [-link LINK]
//   --plain-qt    serve the segment with QSharedMemory alone, as any Qt program would
//                 (PlainQtClient.h), instead of this project's class
//   --hold-lock   take the segment's lock with QSystemSemaphore, as a Qt program of the user's
//                 that hangs would: "forever" keeps it for the whole run, "again" lets go and
//                 takes it again at once, over and over
//   --record      file to append to (default: $VLCLIENT_STUB_RECORD; the redirector starts
//                 the client with "-link" only, so tests pass the file through the environment)
//   --times       file to append "start NS" (on entry) and "ack NS" (after each acknowledgement)
//                 to, NS being the wall clock in nanoseconds like `date +%s%N` (default:
//                 $VLCLIENT_STUB_TIMES); for timing the handoff from outside
//   --max-seconds how long to serve the segment; 0 = until SIGINT/SIGTERM. Default: 0, or
//                 with -link alone: record and exit at once.
//   --hold-ms     with "again": how long to keep the lock each time before giving it back
//   --attach-delay-ms  wait this long after the start before meeting the segment (a client
//                 that is slow to come up)
//   --pid-file    file to append this process's ID to, one a line (so tests can stop clients
//                 that a redirector started)
//   --no-ack      take links without acknowledging them (a client that is too slow)
// Options in $VLCLIENT_STUB_OPTIONS (separated by spaces) come after those of the command line:
// the redirector starts the client with "-link" only.
// Prints "ready" on standard output once it holds the segment (or the lock). The key files lie
// in Qt's temporary folder, as for the redirector and every other Qt program of the user.

#include "PlainQtClient.h"
#include "VLQtSharedMem.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <unistd.h>

namespace {
std::atomic<bool> g_bStop{false};

void OnSignal(int)
{
    g_bStop = true;
}

bool Record(const QByteArray& file, const char* how, const QString& link)
{
    if (file.isEmpty())
        return true;
    FILE* out = std::fopen(file.constData(), "a");
    if (out == nullptr) {
        std::fprintf(stderr, "vlclient-stub: cannot open %s\n", file.constData());
        return false;
    }
    std::fprintf(out, "%s %s\n", how, link.toUtf8().constData());
    std::fclose(out);
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: vlclient-stub [--plain-qt | --hold-lock forever|again [--hold-ms N]] [--record FILE] "
                         "[--times FILE] [--max-seconds N] [--poll-ms N] [--attach-delay-ms N] [--pid-file FILE] "
                         "[--no-ack] [-link LINK]\n");
    return 2;
}

void RecordTime(const QByteArray& file, const char* what)
{
    if (file.isEmpty())
        return;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (FILE* out = std::fopen(file.constData(), "a")) {
        std::fprintf(out, "%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(out);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    std::vector<QByteArray> args(argv + 1, argv + argc);
    for (const QByteArray& option : qgetenv("VLCLIENT_STUB_OPTIONS").split(' '))
        if (!option.isEmpty())
            args.push_back(option);
    QByteArray timesFile = qgetenv("VLCLIENT_STUB_TIMES");
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--times")
            timesFile = args[i + 1];
    RecordTime(timesFile, "start");
    QCoreApplication app(argc, argv);
    QByteArray recordFile = qgetenv("VLCLIENT_STUB_RECORD");
    int maxSeconds = -1;
    int pollMs = 20;
    bool acknowledge = true;
    QString argLink;
    bool haveArgLink = false;
    bool plainQt = false;
    QByteArray holdLock;
    int holdMs = 0;
    int attachDelayMs = 0;
    QByteArray pidFile;
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
        const QByteArray& arg = args[i];
        const bool hasValue = i + 1 < count;
        if (arg == "--record" && hasValue)
            recordFile = args[++i];
        else if (arg == "--times" && hasValue)
            ++i;
        else if (arg == "--max-seconds" && hasValue)
            maxSeconds = args[++i].toInt();
        else if (arg == "--poll-ms" && hasValue)
            pollMs = std::max(1, args[++i].toInt());
        else if (arg == "--hold-ms" && hasValue)
            holdMs = std::max(0, args[++i].toInt());
        else if (arg == "--attach-delay-ms" && hasValue)
            attachDelayMs = std::max(0, args[++i].toInt());
        else if (arg == "--pid-file" && hasValue)
            pidFile = args[++i];
        else if (arg == "--plain-qt")
            plainQt = true;
        else if (arg == "--hold-lock" && hasValue)
            holdLock = args[++i];
        else if (arg == "--no-ack")
            acknowledge = false;
        else if (arg == "-link" && hasValue) {
            argLink = QString::fromUtf8(args[++i]);
            haveArgLink = true;
        } else
            return Usage();
    }
    if (!pidFile.isEmpty())
        if (FILE* out = std::fopen(pidFile.constData(), "a")) {
            std::fprintf(out, "%ld\n", long(::getpid()));
            std::fclose(out);
        }

    if (haveArgLink) {
        if (!Record(recordFile, "arg", argLink))
            return 1;
        if (maxSeconds < 0)
            return 0;
    }
    if (maxSeconds < 0)
        maxSeconds = 0;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A client that a redirector started keeps that redirector's standard output, which is
    // closed once it has ended: "ready" must not end the client then.
    std::signal(SIGPIPE, SIG_IGN);

    const qint64 maxMs = qint64(maxSeconds) * 1000;
    if (attachDelayMs > 0)
        QThread::msleep(static_cast<unsigned long>(attachDelayMs));
    if (holdLock == "forever" || holdLock == "again")
        return PlainQt::HoldLock(g_bStop, maxMs, holdLock == "forever", holdMs);
    if (!holdLock.isNull())
        return Usage();
    if (plainQt)
        return PlainQt::Serve(
            g_bStop, maxMs, pollMs, acknowledge, [&](const QString& link) { Record(recordFile, "shm", link); },
            [&] { RecordTime(timesFile, "ack"); });

    CVLQtSharedMem segment;
    segment.SetKey(QStringLiteral("wowkgsskuxdqemj_657378_%1").arg(::getuid()));
    if (!segment.CreateIfNeeded(4096)) {
        std::fprintf(stderr, "vlclient-stub: %s\n", segment.GetLastError().toUtf8().constData());
        return 1;
    }
    // Take the current content as seen, so only links written from now on count.
    QString text;
    bool changed = false;
    segment.ReadMemIfChanged(text, changed);
    std::printf("ready\n");
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    while (!g_bStop && (maxSeconds == 0 || clock.elapsed() < qint64(maxSeconds) * 1000)) {
        segment.ResetLockWaits();
        if (segment.ReadMemIfChanged(text, changed) && changed && !text.isEmpty()) {
            Record(recordFile, "shm", text);
            // An acknowledgement stamped in the link's own millisecond reads as no change to
            // the redirector; let the clock move on first.
            QThread::msleep(2);
            if (acknowledge && segment.WriteMem(QStringLiteral("taken")))
                RecordTime(timesFile, "ack");
        }
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return 0;
}
