// The desktop variant of the application: the open-URL event that carries the link must stop
// the quit timer, or every window the link opens would close when the timer runs out.

#include "CMVQtModalHook.h"
#include "CVLHyperlink.h"
#include "CVLQtConfigDlg.h"
#include "TestStrings.h"
#include "CVLURLRedirectorApp_Mac.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Quit timeout for these tests. It is short, so a run that nothing holds open ends quickly. The
// later waits are multiples of it: 3 × 200 = 600 ms for the dialog check.
const int kShortQuitMs = 200;

// Reaches the running application as the desktop variant. The cast gives null for any other
// application class, and the dereference relies on the test main having started this one.
CVLURLRedirectorApp_Mac& App()
{
    return *qobject_cast<CVLURLRedirectorApp_Mac*>(QCoreApplication::instance());
}

// Runs the main event loop, with a guard far beyond any wait of these tests; `status` (when
// given) receives what the loop ended with.
qint64 RunEventLoopMs(int* status = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 99 marks a stop forced by the guard. The EXPECT_NE below can then tell it apart
    // from the application's own quit, which ends with 0 or 1 in these tests.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    const int result = QCoreApplication::exec();
    EXPECT_NE(result, 99) << "the application never quit";
    if (status)
        *status = result;
    // The elapsed time covers the whole run of exec. The quit-time test uses it to check that the
    // application did not quit before the timeout.
    return clock.elapsed();
}
}  // namespace

TEST(AppShellEvents, OpenUrlEventKeepsTheDialogOpenPastTheQuitTime)
{
    // Setting the timeout starts the quit timer, as the assertion on the next line requires before
    // any event is sent.
    App().SetQuitTimeoutMS(kShortQuitMs);
    ASSERT_TRUE(App().IsQuitTimerActive());

    bool dialogSeen = false;
    bool openAfterQuitTime = false;
    // The hook hands each queued action the next modal window shown. This one expects the
    // preferences dialog, then checks it at 600 ms, well after the 200 ms timer would have fired
    // had the open event not stopped it.
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        // A QPointer turns null if the dialog is destroyed, so the delayed check can tell a dialog
        // already gone from one still open.
        QPointer<CVLQtConfigDlg> dlg = qobject_cast<CVLQtConfigDlg*>(w);
        ASSERT_FALSE(dlg.isNull()) << "expected the preferences dialog, got " << w->metaObject()->className();
        dialogSeen = true;
        // The flag is captured by reference. That holds because RunEventLoopMs does not return
        // until the dialog is cancelled and the application quits, so the test body outlives the
        // timer.
        QTimer::singleShot(3 * kShortQuitMs, [&openAfterQuitTime, dlg] {
            if (dlg.isNull())
                return;
            openAfterQuitTime = dlg->isVisible();
            dlg->GetForm().buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
    });

    // sendEvent delivers synchronously, so the stopped timer and the stored link can be checked at
    // once, before the event loop shows the dialog.
    QFileOpenEvent open(QUrl(QStringLiteral("vlstudio://config")));
    QCoreApplication::sendEvent(&App(), &open);
    EXPECT_FALSE(App().IsQuitTimerActive());
    EXPECT_STREQ(App().GetLink().GetBufferPtr(), "vlstudio://config");

    RunEventLoopMs();  // the handling quits once the dialog is closed
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(openAfterQuitTime) << "the dialog closed when the quit time ran out";
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}

TEST(AppShellEvents, WithoutAnOpenUrlEventTheApplicationQuitsAtTheQuitTime)
{
    App().SetQuitTimeoutMS(kShortQuitMs);
    int status = -1;
    const qint64 ms = RunEventLoopMs(&status);
    // The 20 ms slack below the timeout allows for timer granularity. The upper bound of 10000 ms
    // stays well under the 20000 ms guard.
    EXPECT_GE(ms, kShortQuitMs - 20);
    EXPECT_LT(ms, 10000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}

// The toolkit's URL class is no judge of a link: what it refuses, the link's own check sees
// as the desktop sent it, and answers.
TEST(AppShellEvents, TheLinkCheckSeesTheTextOfAnOpenUrlEventTheUrlClassRefuses)
{
    struct Case
    {
        const char* link;
        bool linkValid;  // by the link's own check
    };
    // A 64-character host label makes one of the texts the URL class refuses, as the assertion in
    // the loop requires of every case.
    const std::string label(64, 'a');
    const std::string longLabel = "vlstudio://" + label + ".example:4900//P/dfct?recordID=1";
    // The cases are a port above 65535, a port with letters in it, an unclosed bracket, a space in
    // the host and the long label. Only the last two pass the link's own check.
    const Case cases[] = {
        {"vlstudio://buildsrv:99999//P/dfct?recordID=1", false},
        {"vlstudio://buildsrv:49OO//P/dfct?recordID=1", false},
        {"vlstudio://[bad", false},
        {"vlstudio://build srv:4900//P/dfct?recordID=1", true},
        {longLabel.c_str(), true},
    };
    for (const Case& c : cases) {
        const QString link = QString::fromUtf8(c.link);
        SCOPED_TRACE(c.link);
        const QFileOpenEvent event{QUrl(link)};
        // Each case must be one the URL class refuses; otherwise it would not exercise the path
        // where the event text is recovered without a valid URL.
        ASSERT_FALSE(event.url().isValid());
        EXPECT_EQ(CVLURLRedirectorApp_Mac::OpenEventLinkText(event), link);
        CVLString message;
        // The check's message is streamed on failure, so a wrong verdict shows the reason the
        // check gave.
        EXPECT_EQ(CVLHyperlink::isValidHyperlink(CVLString(link), message), c.linkValid) << StdStr(message);
    }
    // Where the toolkit names only a part of the text, that part is refused in its turn: a box,
    // never silence.
    const QFileOpenEvent quoted{QUrl(QStringLiteral("vlstudio://q\"; scheme = \"x:1//P/dfct?name=\";\""))};
    ASSERT_FALSE(quoted.url().isValid());
    const QString quotedText = CVLURLRedirectorApp_Mac::OpenEventLinkText(quoted);
    CVLString message;
    // Whatever part of the text comes back must still fail the link check and leave a non-empty
    // message, so the user gets a box.
    EXPECT_FALSE(CVLHyperlink::isValidHyperlink(CVLString(quotedText), message)) << quotedText.toStdString();
    EXPECT_FALSE(message.IsEmpty());

    const QFileOpenEvent valid{QUrl(QStringLiteral("vlstudio://buildsrv:4900//P/dfct?recordID=1"))};
    EXPECT_EQ(CVLURLRedirectorApp_Mac::OpenEventLinkText(valid),
              QStringLiteral("vlstudio://buildsrv:4900//P/dfct?recordID=1"));
}

TEST(AppShellEvents, AnOpenUrlEventTheUrlClassRefusesGetsItsBoxAndStatusOne)
{
    App().SetQuitTimeoutMS(kShortQuitMs);
    std::string box;
    // The action records the box text and accepts the box, so the handling can finish and the
    // application can quit.
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        box = qobject_cast<QMessageBox*>(w)->text().toStdString();
        qobject_cast<QDialog*>(w)->accept();
    });
    QFileOpenEvent invalid(QUrl(QStringLiteral("vlstudio://buildsrv:99999//P/dfct?recordID=1")));
    ASSERT_FALSE(invalid.url().isValid());
    QCoreApplication::sendEvent(&App(), &invalid);
    // Even an unparsable link counts as received, so the quit timer must stop while its error box
    // is shown.
    EXPECT_FALSE(App().IsQuitTimerActive()) << "a link was received";
    int status = -1;
    RunEventLoopMs(&status);
    EXPECT_EQ(box, "A parsing error occurred when reading the port number.");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}

TEST(AppShellEvents, ALinkArrivingWhileOneIsHandledIsHandledAfterIt)
{
    App().SetQuitTimeoutMS(kShortQuitMs);

    std::vector<std::string> windows;
    std::string linkDuringDialog;
    // Runs while the preferences dialog is modal and sends a second link from inside it. This
    // exercises the queue of pending links.
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        windows.push_back(w->metaObject()->className());
        QPointer<CVLQtConfigDlg> dlg = qobject_cast<CVLQtConfigDlg*>(w);
        if (dlg.isNull()) {
            ADD_FAILURE() << "expected the preferences dialog first";
            return;
        }
        // A second link while the first one's dialog is open: it waits its turn and never
        // replaces the link being handled.
        QFileOpenEvent second(QUrl(QStringLiteral("vlstudio://print_version")));
        QCoreApplication::sendEvent(&App(), &second);
        linkDuringDialog = App().GetLink().GetBufferPtr();
        // The second link waits in the queue: the pending count is exactly one while the first
        // link is still being handled.
        EXPECT_EQ(App().GetPendingLinkCount(), 1);
        // The cancel click is deferred to the next round of the event loop rather than made inside
        // the hook's callback. With dlg as context object, the call is dropped if the dialog is
        // gone by then.
        QTimer::singleShot(0, dlg, [dlg] { dlg->GetForm().buttonBox->button(QDialogButtonBox::Cancel)->click(); });
    });
    std::string secondBox;
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        windows.push_back(w->metaObject()->className());
        secondBox = qobject_cast<QMessageBox*>(w)->text().toStdString();
        qobject_cast<QDialog*>(w)->accept();
    });

    QFileOpenEvent first(QUrl(QStringLiteral("vlstudio://config")));
    QCoreApplication::sendEvent(&App(), &first);
    int status = -1;
    RunEventLoopMs(&status);

    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], "CVLQtConfigDlg");
    EXPECT_EQ(windows[1], "QMessageBox");
    // rfind with start 0 matches only at position 0, so this is a prefix check on the version box
    // text.
    EXPECT_EQ(secondBox.rfind("2026.2.0 Build 05 (", 0), 0u) << secondBox;
    EXPECT_EQ(linkDuringDialog, "vlstudio://config");
    // Once both links are handled, the queue is empty.
    EXPECT_EQ(App().GetPendingLinkCount(), 0);
    // The preferences were cancelled: one link of the run was not handed on.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}

TEST(AppShellEvents, LinksArrivingTogetherAreHandledInOrderAndTheRunEndsWithZero)
{
    App().SetQuitTimeoutMS(kShortQuitMs);
    std::vector<std::string> texts;
    // Two actions are queued, one for each box. Both links are sent before the loop runs, so they
    // must be handled one after the other in the order sent.
    for (int i = 0; i < 2; ++i)
        CMVQtModalHook::EnqueueAction([&](QWidget* w) {
            texts.push_back(qobject_cast<QMessageBox*>(w)->text().toStdString());
            qobject_cast<QDialog*>(w)->accept();
        });
    QFileOpenEvent version(QUrl(QStringLiteral("vlstudio://print_version")));
    QFileOpenEvent debug(QUrl(QStringLiteral("vlstudio://print_debug")));
    QCoreApplication::sendEvent(&App(), &version);
    QCoreApplication::sendEvent(&App(), &debug);
    int status = -1;
    RunEventLoopMs(&status);
    ASSERT_EQ(texts.size(), 2u);
    // The debug box carries "Mem key name:", so the first box lacking it shows the version link
    // was handled first.
    EXPECT_EQ(texts[0].find("Mem key name:"), std::string::npos) << "the version box comes first";
    EXPECT_NE(texts[1].find("\nLink: vlstudio://print_debug"), std::string::npos) << texts[1];
    // Both links were handled and handed on, so the run ends with status 0, unlike the cancelled
    // run above.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
}
