#pragma once

// The stand-in client written the way any Qt program of the suite would be, with nothing of
// this project: QSharedMemory and QSystemSemaphore with the documented key, in Qt's own
// temporary folder. What the redirector makes must meet it there.

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace PlainQt {

inline QString Key()
{
    return QStringLiteral("wowkgsskuxdqemj_657378_%1").arg(::getuid());
}

const char* const kStampFormat = "MMddyyyyhhmmsszzz";

// Serves the segment until `stop` says so: attaches to it or makes it, takes the current
// content as seen, then reports each newer link through `take` and answers it in place with a
// newer stamp of its own (unless `acknowledge` is false; `acknowledged` runs after an answer).
inline int Serve(const std::atomic<bool>& stop, qint64 maxMs, int pollMs, bool acknowledge,
                 const std::function<void(const QString&)>& take, const std::function<void()>& acknowledged)
{
    QSharedMemory segment(Key());
    if (!segment.attach() && !segment.create(4096 + 17)) {
        std::fprintf(stderr, "vlclient-stub: %s\n", segment.errorString().toUtf8().constData());
        return 1;
    }
    QDateTime seen;
    auto poll = [&](bool report) {
        if (!segment.lock())
            return;
        const char* data = static_cast<const char*>(segment.constData());
        const int size = segment.size();
        const char* nul = static_cast<const char*>(std::memchr(data, 0, size_t(size)));
        const QByteArray text = nul ? QByteArray(data, int(nul - data)) : QByteArray();
        const QDateTime stamp =
            QLocale::c().toDateTime(QString::fromLatin1(text.left(17)), QLatin1String(kStampFormat));
        bool answered = false;
        if (text.size() >= 17 && stamp.isValid() && (!seen.isValid() || seen < stamp)) {
            seen = stamp;
            if (report && text.size() > 17) {
                take(QString::fromUtf8(text.mid(17)));
                // Answered at once, as a plain client does: often in the link's own millisecond.
                const QDateTime now = QDateTime::currentDateTime();
                const QByteArray answer = QLocale::c().toString(now, QLatin1String(kStampFormat)).toLatin1() + "taken";
                if (acknowledge && answer.size() < size) {
                    std::memcpy(segment.data(), answer.constData(), size_t(answer.size()) + 1);
                    seen = now;
                    answered = true;
                }
            }
        }
        segment.unlock();
        if (answered)
            acknowledged();
    };
    poll(false);
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (!stop && (maxMs == 0 || clock.elapsed() < maxMs)) {
        poll(true);
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return 0;
}

// Holds the segment's lock the way a Qt program that hangs would, until `stop` or `maxMs`:
// without a break when `withoutBreak`, else giving it back after `holdMs` and taking it again at
// once, over and over.
inline int HoldLock(const std::atomic<bool>& stop, qint64 maxMs, bool withoutBreak, int holdMs = 0)
{
    // The lock QSharedMemory uses for the key is the system semaphore under the same key.
    QSystemSemaphore lock(Key(), 1, QSystemSemaphore::Open);
    if (!lock.acquire()) {
        std::fprintf(stderr, "vlclient-stub: %s\n", lock.errorString().toUtf8().constData());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (!stop && (maxMs == 0 || clock.elapsed() < maxMs)) {
        if (withoutBreak) {
            QThread::msleep(5);
            continue;
        }
        if (holdMs > 0)
            QThread::msleep(static_cast<unsigned long>(holdMs));
        lock.release();
        lock.acquire();
    }
    lock.release();
    return 0;
}
}  // namespace PlainQt
