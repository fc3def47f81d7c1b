// Widget utilities that depend on the windowing system the program runs on.

#include "MVQtWidgetUtils.h"

#include <QString>

#include <gtest/gtest.h>

TEST(WidgetUtilsTest, ActivationIsAskedOnlyWhereTheWindowingSystemTakesRequests)
{
    // On Wayland the compositor alone decides which window is active, and Qt answers a request
    // with a line on standard error ("Wayland does not support QWindow::requestActivate()"),
    // whichever of its plug-in's names the program runs under.
    struct Row
    {
        const char* platform;
        bool allowed;
    };
    const Row rows[] = {
        {"xcb", true},      {"offscreen", true},    {"cocoa", true},
        {"wayland", false}, {"wayland-egl", false}, {"wayland-xcomposite-glx", false},
        {"Wayland", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MVQtPlatformAllowsActivation(QString::fromLatin1(r.platform)), r.allowed) << r.platform;
}
