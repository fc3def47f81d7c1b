#include "CMVQtModalHook.h"
#include "CVLApplicationSpecifics.h"
#include "CVLURLRedirectorApp_Mac.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Qt's offscreen platform keeps its screen objects until the process ends; those are not
// leaks of this code.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Gui.so\nleak:libQt5Core.so\nleak:libQt5Widgets.so\nleak:libqoffscreen.so\n";
}

// These tests run inside the desktop variant of the application, quit timer included; every
// test runs in a process of its own, so each starts with a freshly started timer.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);

    CVLApplicationSpecifics specifics;
    CVLURLRedirectorApp_Mac app(argc, argv);
    CMVQtModalHook::SetDismissUnexpected(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
