#pragma once

// Runs a program of the build the way a desktop would start it, for the end-to-end tests.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct ProgramRun
{
    bool finished = false;  // ended by itself (no box waiting for a person)
    int exitCode = -1;
    qint64 ms = 0;  // from the start to the end, or to the box
    QString stdErr;
};

// Runs `program` until it ends or `limitMs` pass. When `waitFor` is given, the run is expected
// to show a box: its text appears on standard error (one line per box), then the program is
// stopped.
inline ProgramRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                             const QString& waitFor, int limitMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    ProgramRun run;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted(5000));
    QByteArray err;
    while (t.elapsed() < limitMs) {
        if (p.waitForFinished(20)) {
            run.finished = true;
            break;
        }
        err += p.readAllStandardError();
        if (!waitFor.isEmpty() && QString::fromUtf8(err).contains(waitFor))
            break;
    }
    run.ms = t.elapsed();
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    } else
        run.exitCode = p.exitCode();
    err += p.readAllStandardError();
    run.stdErr = QString::fromUtf8(err);
    return run;
}
