// The real program's preferences dialog on a virtual X display without a window manager, driven
// by key presses as a keyboard user drives it: where the X server puts the focus is what a
// screen reader follows.

#include "AppTestSupport.h"
#include "XvfbDisplay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <functional>
#include <memory>

namespace {
const QString kProgram = QStringLiteral(VL_BINARY_DIR "/app/vlurlredirector");
const QString kTitle = QStringLiteral("Corvane ALM URL Redirector");
const int kWaitMs = 10000;

class ConfigDlgOnX11Test : public RedirectorHomeTest
{
protected:
    void SetUp() override
    {
        RedirectorHomeTest::SetUp();
        if (!XvfbDisplay::Available())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        StartDisplay(96);
    }

    // A display of its own with the given resolution (dots per inch), in place of the last one.
    void StartDisplay(int dpi)
    {
        if (m_Program.state() != QProcess::NotRunning) {
            m_Program.kill();
            m_Program.waitForFinished(5000);
        }
        m_Display = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(
            m_Display->Start(kWaitMs, QStringLiteral("1600x1200x24"), {QStringLiteral("-dpi"), QString::number(dpi)}))
            << "Xvfb named no display";
    }

    void TearDown() override
    {
        if (m_Program.state() != QProcess::NotRunning) {
            m_Program.kill();
            m_Program.waitForFinished(5000);
        }
        m_Display.reset();
        RedirectorHomeTest::TearDown();
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(Home()));
        m_Display->AddTo(env);
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // No session bus: nothing may be started for the test that outlives it.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=%1/no-bus").arg(QString::fromStdString(Home())));
        return env;
    }

    // Runs xdotool on the display (a refused connection is tried again there); what it printed.
    QString Xdotool(const QStringList& args)
    {
        QByteArray out;
        m_Display->RunXdotool(args, &out);
        return QString::fromUtf8(out).trimmed();
    }

    bool WaitFor(const std::function<bool()>& condition, int limitMs = kWaitMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < limitMs) {
            if (condition())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QString FocusedWindow() { return Xdotool({QStringLiteral("getwindowfocus")}); }
    QString WindowName(const QString& window) { return Xdotool({QStringLiteral("getwindowname"), window}); }

    // Starts the program on "vlstudio://config" and returns its dialog's window, once mapped
    // and holding the X focus. A program that could not reach the display (a busy server
    // refuses a connection now and then) is started again.
    QString StartDialog()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_Program.setProcessEnvironment(Environment());
            m_Program.start(kProgram, {QStringLiteral("vlstudio://config")});
            if (!m_Program.waitForStarted(5000))
                return QString();
            QString window;
            WaitFor([&]() {
                window =
                    m_Display->VisibleWindows({QStringLiteral("--name"), QLatin1Char('^') + kTitle + QLatin1Char('$')})
                        .value(0);
                return !window.isEmpty() || m_Program.waitForFinished(0);
            });
            // No window manager gives a new window the focus: the user clicks into it (again
            // while the window is still on its way to the screen).
            if (!window.isEmpty() && WaitFor([&]() {
                    Xdotool({QStringLiteral("windowfocus"), window});
                    return FocusedWindow() == window;
                }))
                return window;
            m_Program.kill();
            m_Program.waitForFinished(5000);
        }
        return QString();
    }

    std::unique_ptr<XvfbDisplay> m_Display;
    QProcess m_Program;
};
}  // namespace

TEST_F(ConfigDlgOnX11Test, DialogHasTheFocusBackAfterTheClientChooser)
{
    const std::string client = Home() + "/alm-client";
    {
        QFile file(QString::fromStdString(client));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    struct Row
    {
        const char* name;
        QStringList keys;  // xdotool arguments that end the chooser
        bool chosen;
    };
    const Row rows[] = {
        {"name typed and Enter",
         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), QString::fromStdString(client)},
         true},
        {"Escape", {QStringLiteral("key"), QStringLiteral("Escape")}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString dialog = StartDialog();
        ASSERT_FALSE(dialog.isEmpty()) << "no dialog: " << m_Program.readAllStandardError().constData();

        // Alt+. is the chooser button's key.
        Xdotool({QStringLiteral("key"), QStringLiteral("alt+period")});
        QString chooser;
        ASSERT_TRUE(WaitFor([&]() {
            chooser = FocusedWindow();
            return !chooser.isEmpty() && chooser != dialog && WindowName(chooser) == QStringLiteral("Open");
        })) << "no chooser took the focus";
        Xdotool(r.keys);
        if (r.chosen)
            Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

        EXPECT_TRUE(WaitFor([&]() { return FocusedWindow() == dialog; }))
            << "the focus is on window " << FocusedWindow().toStdString() << ", not the dialog";

        // Keys act in the dialog: Escape closes it, through the question when the path changed.
        // (A key pressed in the very moment the focus arrives can reach the program before it
        // has heard of the focus; a person presses again.)
        QByteArray err;
        bool closed = false;
        for (int press = 0; press < 3 && !closed; ++press) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            closed = WaitFor(
                [&]() {
                    m_Program.waitForReadyRead(50);
                    err += m_Program.readAllStandardError();
                    return r.chosen ? err.contains("Changes have been made.")
                                    : m_Program.state() == QProcess::NotRunning;
                },
                2000);
        }
        EXPECT_TRUE(closed) << "Escape did not reach the dialog: " << err.constData();
        m_Program.kill();
        m_Program.waitForFinished(5000);
    }
}

TEST_F(ConfigDlgOnX11Test, HighResolutionScreenShowsTheDialogScaledAsAWhole)
{
    // A desktop that says its screen has 192 dots per inch (twice the usual 96) gets the dialog
    // at twice the size in every part, not only with larger text in a cramped layout.
    QSize sizes[2];
    const int dpis[2] = {96, 192};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(dpis[i]);
        StartDisplay(dpis[i]);
        const QString dialog = StartDialog();
        ASSERT_FALSE(dialog.isEmpty()) << "no dialog: " << m_Program.readAllStandardError().constData();
        QString geometry;
        WaitFor([&]() {
            // "Window N\n  Position: X,Y (screen: 0)\n  Geometry: WxH"
            geometry = Xdotool({QStringLiteral("getwindowgeometry"), dialog}).section(QStringLiteral("Geometry: "), 1);
            sizes[i] = QSize(geometry.section(QLatin1Char('x'), 0, 0).toInt(),
                             geometry.section(QLatin1Char('x'), 1, 1).toInt());
            return !sizes[i].isEmpty();
        });
        ASSERT_FALSE(sizes[i].isEmpty()) << "no size for the dialog: " << geometry.toStdString();
    }
    EXPECT_NEAR(sizes[1].width(), 2 * sizes[0].width(), 2) << sizes[0].width() << " at 96 dpi";
    EXPECT_NEAR(sizes[1].height(), 2 * sizes[0].height(), 2) << sizes[0].height() << " at 96 dpi";
}
