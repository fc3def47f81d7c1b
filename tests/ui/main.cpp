#include "CMVQtModalHook.h"

#include <QApplication>

#include <gtest/gtest.h>

// Qt's offscreen platform keeps its screen objects until the process ends; those are not
// leaks of this code, and a leak report would fail the test listing of sanitizer builds.
// The sanitizer runtime looks this name up; it has to be the reserved one.
extern "C" const char* __lsan_default_suppressions()  // NOLINT(bugprone-reserved-identifier)
{
    return "leak:libQt5Gui.so\nleak:libQt5Core.so\nleak:libQt5Widgets.so\nleak:libqoffscreen.so\n";
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A box that a test did not expect is closed at once instead of hanging the run.
    CMVQtModalHook::SetDismissUnexpected(true);
    // Nor can a window whose answer failed half-way.
    CMVQtModalHook::SetActionTimeLimitMs(10000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
