#pragma once

// The main function of the application test programs: the tests run inside an application
// object of the given class, with a temporary home folder.

#include "CMVQtModalHook.h"
#include "CVLApplicationSpecifics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

// Qt's offscreen platform keeps its screen objects until the process ends; those are not
// leaks of this code, and a leak report would fail the test listing of sanitizer builds.
// Include this header from one file of a test program only.
// The sanitizer runtime looks this name up; it has to be the reserved one.
extern "C" const char* __lsan_default_suppressions()  // NOLINT(bugprone-reserved-identifier)
{
    return "leak:libQt5Gui.so\nleak:libQt5Core.so\nleak:libQt5Widgets.so\nleak:libqoffscreen.so\n";
}

template <class Application>
int RunApplicationTests(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never read or write the real user's settings, not even while the application starts.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    // Qt derives the per-user segment's keys from files in its temporary folder; a folder of
    // this run's own keeps test programs that ctest runs side by side off each other's segment.
    // Sticky and open to all like /tmp, where another user's key files have to be possible. In
    // memory where the system has such a folder: its files take fresh inode numbers, and the keys
    // Qt makes of them (from the inode's low bits) then do not meet the objects of programs that
    // run beside this one, as the reused inode numbers of a disk can.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir ipc(base + QStringLiteral("/vltest-ipc-XXXXXX"));
    if (!ipc.isValid() || ::chmod(QFile::encodeName(ipc.path()).constData(), 01777) != 0)
        return 1;
    ::setenv("TMPDIR", QFile::encodeName(ipc.path()).constData(), 1);

    CVLApplicationSpecifics specifics;
    Application app(argc, argv);
    // A box or dialog that a test did not expect is closed at once instead of hanging the run.
    CMVQtModalHook::SetDismissUnexpected(true);
    // Nor can a window whose answer failed half-way.
    CMVQtModalHook::SetActionTimeLimitMs(10000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
