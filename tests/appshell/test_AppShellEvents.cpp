// The desktop variant of the application: the open-URL event that carries the link must stop
// the quit timer, or every window the link opens would close when the timer runs out.

#include "CMVQtModalHook.h"
#include "CVLQtConfigDlg.h"
#include "CVLURLRedirectorApp_Mac.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

namespace {
const int kShortQuitMs = 200;

CVLURLRedirectorApp_Mac& App()
{
    return *qobject_cast<CVLURLRedirectorApp_Mac*>(QCoreApplication::instance());
}

// Runs the main event loop, with a guard far beyond any wait of these tests.
qint64 RunEventLoopMs()
{
    QElapsedTimer clock;
    clock.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    EXPECT_NE(QCoreApplication::exec(), 99) << "the application never quit";
    return clock.elapsed();
}
}  // namespace

TEST(AppShellEvents, OpenUrlEventKeepsTheDialogOpenPastTheQuitTime)
{
    App().SetQuitTimeoutMS(kShortQuitMs);
    ASSERT_TRUE(App().IsQuitTimerActive());

    bool dialogSeen = false;
    bool openAfterQuitTime = false;
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        QPointer<CVLQtConfigDlg> dlg = qobject_cast<CVLQtConfigDlg*>(w);
        ASSERT_FALSE(dlg.isNull()) << "expected the preferences dialog, got " << w->metaObject()->className();
        dialogSeen = true;
        QTimer::singleShot(3 * kShortQuitMs, [&openAfterQuitTime, dlg] {
            if (dlg.isNull())
                return;
            openAfterQuitTime = dlg->isVisible();
            dlg->GetForm().buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
    });

    QFileOpenEvent open(QUrl(QStringLiteral("vlstudio://config")));
    QCoreApplication::sendEvent(&App(), &open);
    EXPECT_FALSE(App().IsQuitTimerActive());
    EXPECT_STREQ(App().GetLink().GetBufferPtr(), "vlstudio://config");

    RunEventLoopMs();  // the handling quits once the dialog is closed
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(openAfterQuitTime) << "the dialog closed when the quit time ran out";
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}

TEST(AppShellEvents, WithoutAValidOpenUrlEventTheApplicationQuitsAtTheQuitTime)
{
    App().SetQuitTimeoutMS(kShortQuitMs);
    // A URL that does not parse is no link: the timer keeps running.
    QFileOpenEvent invalid(QUrl(QStringLiteral("http://[::1")));
    ASSERT_FALSE(invalid.url().isValid());
    QCoreApplication::sendEvent(&App(), &invalid);
    EXPECT_TRUE(App().IsQuitTimerActive());

    const qint64 ms = RunEventLoopMs();
    EXPECT_GE(ms, kShortQuitMs - 20);
    EXPECT_LT(ms, 10000);
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}

TEST(AppShellEvents, ALinkArrivingWhileOneIsHandledIsNotTaken)
{
    App().SetQuitTimeoutMS(kShortQuitMs);

    int windows = 0;
    std::string linkDuringDialog;
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        ++windows;
        QPointer<CVLQtConfigDlg> dlg = qobject_cast<CVLQtConfigDlg*>(w);
        ASSERT_FALSE(dlg.isNull()) << "expected the preferences dialog, got " << w->metaObject()->className();
        // A second link while the first one's dialog is open: were it taken, it would replace
        // the stored link and its own handling would open the version box after this dialog.
        QFileOpenEvent second(QUrl(QStringLiteral("vlstudio://print_version")));
        QCoreApplication::sendEvent(&App(), &second);
        linkDuringDialog = App().GetLink().GetBufferPtr();
        QTimer::singleShot(0, dlg, [dlg] { dlg->GetForm().buttonBox->button(QDialogButtonBox::Cancel)->click(); });
    });

    QFileOpenEvent first(QUrl(QStringLiteral("vlstudio://config")));
    QCoreApplication::sendEvent(&App(), &first);
    RunEventLoopMs();
    // Whatever the second event had scheduled gets its chance before the test looks.
    QCoreApplication::processEvents();

    EXPECT_EQ(windows, 1);
    EXPECT_EQ(linkDuringDialog, "vlstudio://config");
    EXPECT_STREQ(App().GetLink().GetBufferPtr(), "vlstudio://config");
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}
