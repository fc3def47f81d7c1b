#pragma once

// The main function of the application test programs: the tests run inside an application
// object of the given class, with a temporary home folder.

#include "CMVQtModalHook.h"
#include "CVLApplicationSpecifics.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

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

    CVLApplicationSpecifics specifics;
    Application app(argc, argv);
    // A box or dialog that a test did not expect is closed at once instead of hanging the run.
    CMVQtModalHook::SetDismissUnexpected(true);
    // Nor can a window whose answer failed half-way.
    CMVQtModalHook::SetActionTimeLimitMs(10000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
