#pragma once

// A virtual X display of the test's own, and the programs a test runs on it, for the tests of
// real windows. Two things of these machines are handled here, so that no test meets them:
//
// - The X server refuses about one connection in 75. A program whose connection was refused
//   ends with "cannot open a display" (the redirector) or "Can't open display" (xdotool) on
//   standard error; every run here is then started again, up to kTries times. Now and then
//   (one call in a few hundred on a busy machine) xdotool does not end at all: a call that
//   has not ended within its bound is stopped and started again as well (none of them waits
//   for anything).
// - No window manager runs, so nothing may wait for a focus change (`xdotool ... --sync`
//   waits for ever when the new window reuses the previous one's id). A key is pressed by
//   giving the program's visible window the input focus and pressing the key in the same
//   xdotool call (the server takes both in order), and pressed again every kPressAgainMs
//   until the program ends or the run's bound passes.
//
//   if (!XvfbDisplay::Available())
//       GTEST_SKIP() << "Xvfb and xdotool are needed";
//   XvfbDisplay display;
//   ASSERT_TRUE(display.Start());
//   display.AddTo(env);  // DISPLAY and QT_QPA_PLATFORM=xcb
//   const XRun run = display.Run(program, {link}, env, XKey{"Contacting", "Escape"}, 20000);
//   EXPECT_TRUE(run.finished);
//
// The display ends with the object. Everything waits within a bound.

#include "ProgramRun.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A key to press in the program's window once `shownText` is on its standard error (at once
// when empty: a dialog writes nothing there). An empty key presses nothing.
struct XKey
{
    QString shownText;
    QString key;
};

// ProgramRun of the last try, and what happened on the display; times in ms from its start,
// -1 when it did not happen.
struct XRun : ProgramRun
{
    bool normalExit = false;  // ended by itself, not by a signal
    qint64 shownMs = -1;      // the shown text came
    qint64 pressedMs = -1;    // the key was last pressed
    int tries = 0;            // runs started (more than one: a refused connection)
};

// True when an X client's standard error says that the display refused it.
inline bool RefusedByTheDisplay(const QString& stdErr)
{
    return stdErr.contains(QStringLiteral("cannot open a display")) ||
           stdErr.contains(QStringLiteral("Can't open display"));
}

class XvfbDisplay
{
public:
    static constexpr int kTries = 5;
    static constexpr int kPressAgainMs = 1000;

    XvfbDisplay() = default;
    ~XvfbDisplay()
    {
        if (m_Server.state() != QProcess::NotRunning) {
            m_Server.terminate();
            if (!m_Server.waitForFinished(5000)) {
                m_Server.kill();
                m_Server.waitForFinished(5000);
            }
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Xvfb and xdotool are installed.
    static bool Available() { return !Xvfb().isEmpty() && !Xdotool().isEmpty(); }

    // Starts the server on a free display number (it says which once it listens); false when it
    // did not start within limitMs. `screen` is the screen's width x height x depth;
    // `serverArgs` go to Xvfb besides (e.g. {"-dpi", "192"}).
    bool Start(int limitMs = 20000, const QString& screen = QStringLiteral("640x480x24"),
               const QStringList& serverArgs = {})
    {
        // Unread, its notes could fill the pipe and stop it.
        m_Server.setStandardErrorFile(QProcess::nullDevice());
        m_Server.start(Xvfb(), QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                                   serverArgs + QStringList{QStringLiteral("-screen"), QStringLiteral("0"), screen});
        if (!m_Server.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!m_Server.canReadLine() && t.elapsed() < limitMs && m_Server.state() == QProcess::Running)
            m_Server.waitForReadyRead(100);
        const QByteArray number = m_Server.readLine().trimmed();
        if (number.isEmpty())
            return false;
        m_Name = QLatin1Char(':') + QString::fromLatin1(number);
        return true;
    }

    QString Name() const { return m_Name; }

    // Programs started with env use this display through Qt's X platform.
    void AddTo(QProcessEnvironment& env) const
    {
        env.insert(QStringLiteral("DISPLAY"), m_Name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    // Runs xdotool on this display until it ends (each try within limitMs); its exit code and
    // its standard output, -1 when no try got through.
    int RunXdotool(const QStringList& args, QByteArray* out = nullptr, int limitMs = 5000) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        AddTo(env);
        for (int i = 0; i < kTries; ++i) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(Xdotool(), args);
            if (!p.waitForStarted(5000))
                return -1;
            if (!p.waitForFinished(limitMs)) {
                p.kill();
                p.waitForFinished(5000);
                continue;
            }
            if (RefusedByTheDisplay(QString::fromUtf8(p.readAllStandardError())))
                continue;
            if (out != nullptr)
                *out = p.readAllStandardOutput();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        }
        return -1;
    }

    // The visible windows xdotool's search finds with `criteria` (its options, e.g. {"--name",
    // "^Title$"} or {"--pid", "42"}), in stacking order: the last is on top. Empty when there
    // are none or the display was not reached.
    QStringList VisibleWindows(const QStringList& criteria) const
    {
        QByteArray ids;
        if (RunXdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria, &ids) != 0)
            return {};
        QStringList windows;
        for (const QByteArray& id : ids.trimmed().split('\n')) {
            if (!id.isEmpty())
                windows << QString::fromLatin1(id);
        }
        return windows;
    }

    // Runs `program` (env as AddTo leaves it) until it ends or limitMs pass, pressing `press`
    // in its window as said above; a run the display refused starts again. A run that has not
    // ended is stopped.
    XRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env, const XKey& press,
             int limitMs) const
    {
        XRun run;
        for (int tries = 1; tries <= kTries; ++tries) {
            run = RunOnce(program, args, env, press, limitMs, tries);
            if (!run.finished || !RefusedByTheDisplay(run.stdErr))
                break;
        }
        return run;
    }

private:
    static QString Xvfb() { return QStandardPaths::findExecutable(QStringLiteral("Xvfb")); }
    static QString Xdotool() { return QStandardPaths::findExecutable(QStringLiteral("xdotool")); }

    // Gives the program's top visible window the focus and presses the key there; false when
    // it has no visible window yet.
    bool Press(qint64 pid, const QString& key) const
    {
        const QStringList windows = VisibleWindows({QStringLiteral("--pid"), QString::number(pid)});
        if (windows.isEmpty())
            return false;
        // The last is the one on top (the modal one).
        return RunXdotool({QStringLiteral("windowfocus"), windows.last(), QStringLiteral("key"), key}) == 0;
    }

    XRun RunOnce(const QString& program, const QStringList& args, const QProcessEnvironment& env, const XKey& press,
                 int limitMs, int tries) const
    {
        XRun run;
        run.tries = tries;
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!p.waitForStarted(5000))
            return run;
        QByteArray err;
        qint64 nextPress = 0;
        while (t.elapsed() < limitMs) {
            if (p.waitForFinished(20)) {
                run.finished = true;
                break;
            }
            err += p.readAllStandardError();
            if (press.key.isEmpty())
                continue;
            if (run.shownMs < 0 && (press.shownText.isEmpty() || QString::fromUtf8(err).contains(press.shownText)))
                run.shownMs = t.elapsed();
            if (run.shownMs < 0 || t.elapsed() < nextPress)
                continue;
            const qint64 at = t.elapsed();
            if (Press(p.processId(), press.key)) {
                run.pressedMs = at;
                nextPress = t.elapsed() + kPressAgainMs;
            } else {
                nextPress = t.elapsed() + 50;  // its window is not up yet
            }
        }
        run.ms = t.elapsed();
        if (run.finished) {
            run.normalExit = p.exitStatus() == QProcess::NormalExit;
            run.exitCode = p.exitCode();
        } else {
            p.kill();
            p.waitForFinished(5000);
        }
        err += p.readAllStandardError();
        run.stdErr = QString::fromUtf8(err);
        return run;
    }

    QProcess m_Server;
    QString m_Name;
};
