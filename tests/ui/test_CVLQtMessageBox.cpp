/*
 * Drives the message-box functions under Qt's offscreen platform. Each test queues answers through
 * CMVQtModalHook, directly or through AnswerBox, and then calls a box function; the call blocks in
 * its modal loop until the queued action has inspected the window and pressed a button or rejected
 * it. A queued action must therefore come before the call it answers. The fixture clears the
 * hook's queue and its unexpected-window count before each test. After each test it checks that
 * every action was used and that no unplanned window appeared.
 */
#include "CMVChangeCursor.h"
#include "CMVQtModalHook.h"
#include "CQtModalDialogBlocker.h"
#include "CVLQtMessageBox.h"
#include "CVLString.h"
#include "CVLStringList.h"
#include "MVMessageBox.h"
#include "MVQtWidgetUtils.h"
#include "MessageBoxRecorder.h"
#include "../PlainTextLabels.h"
#include "TestStrings.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {
using SB = QMessageBox::StandardButton;

// The hook's queue and counter are process-wide, so they are reset before each test and checked
// and cleared after it; otherwise an action left over from one test could answer the next test's
// box.
class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMVQtModalHook::ClearActions();
        CMVQtModalHook::ResetUnexpectedCount();
    }
    void TearDown() override
    {
        // A pending action means a box the test expected never appeared.
        EXPECT_EQ(CMVQtModalHook::GetPendingActionCount(), 0);
        // Counts windows that appeared with no queued action; main() makes the hook dismiss those
        // instead of letting the run hang.
        EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);
        CMVQtModalHook::ClearActions();
    }
};

// One row per wrapper call: the button passed as the requested default, and everything the shown
// box must have.
struct BoxCase
{
    const char* name;
    // run takes the requested default so one lambda can serve rows asking different buttons; the
    // two unsaved-changes lambdas ignore it.
    std::function<SB(SB def)> run;
    // This may be a button the box does not offer; expectedDefault is then the button the wrapper
    // falls back to, e.g. InfoOkCancelAskYes asks Yes and expects Cancel, InfoYesNoAbortAskOk asks
    // Ok and expects Abort.
    SB asked;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    SB expectedDefault;
    SB expectedEscape;  // NoButton: none set, Qt chooses
};

// Compared against standardButtons(), which holds every standard button the box shows, so an extra
// or missing button fails.
const QMessageBox::StandardButtons kOkCancel = QMessageBox::Ok | QMessageBox::Cancel;
const QMessageBox::StandardButtons kYesNo = QMessageBox::Yes | QMessageBox::No;
const QMessageBox::StandardButtons kYesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
// Shared body text for rows and tests that do not check the text itself.
const CVLString kText("Body text");

// clang-format off
const BoxCase kBoxCases[] = {
    {"InfoOkCancelAskOk", [](SB d) { return CVLQtMessageBox::VLInformationBoxOkCancel(nullptr, kText, d); }, QMessageBox::Ok, QMessageBox::Information, kOkCancel, QMessageBox::Ok, QMessageBox::NoButton},
    {"InfoOkCancelAskYes", [](SB d) { return CVLQtMessageBox::VLInformationBoxOkCancel(nullptr, kText, d); }, QMessageBox::Yes, QMessageBox::Information, kOkCancel, QMessageBox::Cancel, QMessageBox::NoButton},
    {"InfoYesNoCancelAskNo", [](SB d) { return CVLQtMessageBox::VLInformationBoxYesNoCancel(nullptr, kText, d); }, QMessageBox::No, QMessageBox::Information, kYesNoCancel, QMessageBox::No, QMessageBox::NoButton},
    {"InfoYesNoAbortAskOk", [](SB d) { return CVLQtMessageBox::VLInformationBoxYesNoAbort(nullptr, kText, d); }, QMessageBox::Ok, QMessageBox::Information, kYesNo | QMessageBox::Abort, QMessageBox::Abort, QMessageBox::Abort},
    {"InfoYesNoAskCancel", [](SB d) { return CVLQtMessageBox::VLInformationBoxYesNo(nullptr, kText, d); }, QMessageBox::Cancel, QMessageBox::Information, kYesNo, QMessageBox::No, QMessageBox::No},
    {"QuestionOkCancelAskOk", [](SB d) { return CVLQtMessageBox::VLQuestionBoxOkCancel(nullptr, kText, d); }, QMessageBox::Ok, QMessageBox::Question, kOkCancel, QMessageBox::Ok, QMessageBox::NoButton},
    {"QuestionSaveCancelAskSave", [](SB d) { return CVLQtMessageBox::VLQuestionBoxSaveCancel(nullptr, kText, CVLString("Own title"), d); }, QMessageBox::Save, QMessageBox::Question, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save, QMessageBox::NoButton},
    {"QuestionYesNoCancelAskYes", [](SB d) { return CVLQtMessageBox::VLQuestionBoxYesNoCancel(nullptr, kText, d); }, QMessageBox::Yes, QMessageBox::Question, kYesNoCancel, QMessageBox::Yes, QMessageBox::NoButton},
    {"QuestionYesNoCancelAskOk", [](SB d) { return CVLQtMessageBox::VLQuestionBoxYesNoCancel(nullptr, kText, d); }, QMessageBox::Ok, QMessageBox::Question, kYesNoCancel, QMessageBox::Cancel, QMessageBox::NoButton},
    {"QuestionYesNoAskYes", [](SB d) { return CVLQtMessageBox::VLQuestionBoxYesNo(nullptr, kText, d); }, QMessageBox::Yes, QMessageBox::Question, kYesNo, QMessageBox::Yes, QMessageBox::No},
    {"CriticalOkCancelAskCancel", [](SB d) { return CVLQtMessageBox::VLCriticalBoxOkCancel(nullptr, kText, d); }, QMessageBox::Cancel, QMessageBox::Critical, kOkCancel, QMessageBox::Cancel, QMessageBox::NoButton},
    {"CriticalYesNoAskNo", [](SB d) { return CVLQtMessageBox::VLCriticalBoxYesNo(nullptr, kText, d); }, QMessageBox::No, QMessageBox::Critical, kYesNo, QMessageBox::No, QMessageBox::No},
    {"CriticalYesNoCancelAskYes", [](SB d) { return CVLQtMessageBox::VLCriticalBoxYesNoCancel(nullptr, kText, d); }, QMessageBox::Yes, QMessageBox::Critical, kYesNoCancel, QMessageBox::Yes, QMessageBox::NoButton},
    {"WarningOkCancelAskOk", [](SB d) { return CVLQtMessageBox::VLWarningBoxOkCancel(nullptr, kText, d); }, QMessageBox::Ok, QMessageBox::Warning, kOkCancel, QMessageBox::Ok, QMessageBox::NoButton},
    {"WarningYesNoCancelAskNo", [](SB d) { return CVLQtMessageBox::VLWarningBoxYesNoCancel(nullptr, kText, d); }, QMessageBox::No, QMessageBox::Warning, kYesNoCancel, QMessageBox::No, QMessageBox::NoButton},
    {"WarningYesNoAskNoButton", [](SB d) { return CVLQtMessageBox::VLWarningBoxYesNo(nullptr, kText, d); }, QMessageBox::NoButton, QMessageBox::Warning, kYesNo, QMessageBox::No, QMessageBox::No},
    {"OwnTextsQuestionYesNo", [](SB d) { return CVLQtMessageBox::VLQuestionBoxYesNo(nullptr, QStringLiteral("Body text"), QStringLiteral("Keep"), QStringLiteral("Drop"), d); }, QMessageBox::Yes, QMessageBox::Question, kYesNo, QMessageBox::Yes, QMessageBox::No},
    {"OwnTextsQuestionYesNoCancel", [](SB d) { return CVLQtMessageBox::VLQuestionBoxYesNoCancel(nullptr, QStringLiteral("Body text"), QStringLiteral("Keep"), QStringLiteral("Drop"), d); }, QMessageBox::Save, QMessageBox::Question, kYesNoCancel, QMessageBox::Cancel, QMessageBox::Cancel},
    {"OwnTextsWarningYesNo", [](SB d) { return CVLQtMessageBox::VLWarningBoxYesNo(nullptr, QStringLiteral("Body text"), QStringLiteral("Keep"), QStringLiteral("Drop"), d); }, QMessageBox::Cancel, QMessageBox::Warning, kYesNo, QMessageBox::No, QMessageBox::No},
    {"OwnTextsWarningYesNoCancel", [](SB d) { return CVLQtMessageBox::VLWarningBoxYesNoCancel(nullptr, QStringLiteral("Body text"), QStringLiteral("Keep"), QStringLiteral("Drop"), QStringLiteral("Back"), d); }, QMessageBox::No, QMessageBox::Warning, kYesNoCancel, QMessageBox::No, QMessageBox::Cancel},
    {"OwnTextsYesYesAllNoCancel", [](SB d) { return CVLQtMessageBox::VLWarningBoxYesYesAllNoCancel(nullptr, QStringLiteral("Body text"), QStringLiteral("Keep"), QStringLiteral("Keep all"), QStringLiteral("Drop"), QStringLiteral("Back"), d); }, QMessageBox::YesToAll, QMessageBox::Warning, kYesNoCancel | QMessageBox::YesToAll, QMessageBox::YesToAll, QMessageBox::Cancel},
    {"ChangesSaveDontSaveCancel", [](SB) { return CVLQtMessageBox::VLWarningChangesHaveBeenMadeSaveDontSaveCancel(nullptr); }, QMessageBox::NoButton, QMessageBox::Warning, kYesNoCancel, QMessageBox::Cancel, QMessageBox::Cancel},
    {"ChangesSaveCancel", [](SB) { return CVLQtMessageBox::VLWarningChangesHaveBeenMadeSaveCancel(nullptr); }, QMessageBox::NoButton, QMessageBox::Warning, kYesNo, QMessageBox::No, QMessageBox::No},
};
// clang-format on
}  // namespace

// Each row queues a click on the expected default, runs the wrapper, and compares the recorded
// icon, button set, default and escape button.
TEST_F(MessageBoxTest, ButtonsDefaultsAndEscapePerBox)
{
    for (const BoxCase& c : kBoxCases) {
        // Adds the row name to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        SeenBox seen;
        // Click the expected default: the box must return exactly that button (the two
        // unsaved-changes boxes map their No button to Cancel, checked separately).
        AnswerBox(seen, c.expectedDefault);
        // Returns only after the queued action has clicked, so seen is complete here.
        const SB result = c.run(c.asked);
        // ASSERT ends the test at the first row whose box never appeared; TearDown then reports
        // the unused action.
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.expectedDefault);
        EXPECT_EQ(seen.escapeButton, c.expectedEscape);
        // Only ChangesSaveCancel is skipped: the other unsaved-changes row has Cancel as its
        // default, and clicking it returns Cancel.
        if (std::string(c.name) != "ChangesSaveCancel") {
            EXPECT_EQ(result, c.expectedDefault);
        }
    }
}

// The overload with custom labels shows the text with its line break, uses the same text as the
// accessible name, has no title, and puts each label on the role it replaces; a passed title is
// used as given.
TEST_F(MessageBoxTest, TextTitleAccessibleNameAndOwnButtonTexts)
{
    SeenBox seen;
    AnswerBox(seen, QMessageBox::No);
    EXPECT_EQ(CVLQtMessageBox::VLWarningBoxYesNoCancel(nullptr, QStringLiteral("Line one\nline two"),
                                                       QStringLiteral("Keep"), QStringLiteral("Drop"),
                                                       QStringLiteral("Back"), QMessageBox::Yes),
              QMessageBox::No);
    EXPECT_EQ(seen.text, QStringLiteral("Line one\nline two"));
    EXPECT_EQ(seen.accessibleName, seen.text);
    // Not the redirector application: no title.
    EXPECT_EQ(seen.title, QString());
    // texts is keyed by standard button, so each custom label is found by its role: Keep on Yes,
    // Drop on No, Back on Cancel.
    EXPECT_EQ(seen.texts[QMessageBox::Yes], QStringLiteral("Keep"));
    EXPECT_EQ(seen.texts[QMessageBox::No], QStringLiteral("Drop"));
    EXPECT_EQ(seen.texts[QMessageBox::Cancel], QStringLiteral("Back"));

    SeenBox own;
    AnswerBox(own, QMessageBox::Cancel);
    // The result is not checked; only the captured title matters.
    CVLQtMessageBox::VLQuestionBoxSaveCancel(nullptr, kText, CVLString("Own title"), QMessageBox::Save);
    EXPECT_EQ(own.title, QStringLiteral("Own title"));
}

// The two-button unsaved-changes box labels Yes and No as Save and Cancel; its No button returns
// Cancel and Yes returns Yes. The three-button box labels No as Don't Save and returns No for it.
TEST_F(MessageBoxTest, UnsavedChangesBoxes)
{
    SeenBox seen;
    AnswerBox(seen, QMessageBox::No);
    EXPECT_EQ(CVLQtMessageBox::VLWarningChangesHaveBeenMadeSaveCancel(nullptr), QMessageBox::Cancel);
    EXPECT_EQ(seen.text, QStringLiteral("Changes have been made. Do you want to save the changes?"));
    EXPECT_EQ(seen.texts[QMessageBox::Yes], QStringLiteral("Save"));
    EXPECT_EQ(seen.texts[QMessageBox::No], QStringLiteral("Cancel"));

    // seen is reused for the second box; its fields are overwritten and none are checked again.
    AnswerBox(seen, QMessageBox::Yes);
    EXPECT_EQ(CVLQtMessageBox::VLWarningChangesHaveBeenMadeSaveCancel(nullptr), QMessageBox::Yes);

    SeenBox three;
    AnswerBox(three, QMessageBox::No);
    EXPECT_EQ(CVLQtMessageBox::VLWarningChangesHaveBeenMadeSaveDontSaveCancel(nullptr), QMessageBox::No);
    EXPECT_EQ(three.texts[QMessageBox::No], QStringLiteral("Don't Save"));
}

// The delete box is answered by label, not by role: Delete must return Yes and Cancel must return
// No, with Delete the default and Cancel the escape button on both runs.
TEST_F(MessageBoxTest, DeleteCancelMapsToYesAndNo)
{
    for (bool clickDelete : {true, false}) {
        QString defaultText;
        QString escapeText;
        // clickDelete is copied because the lambda runs later inside the box's modal loop; the two
        // strings are captured by reference and outlive the call.
        CMVQtModalHook::EnqueueAction([&, clickDelete](QWidget* w) {
            QMessageBox* box = qobject_cast<QMessageBox*>(w);
            // A failed ASSERT here only leaves the lambda; the box is then left to the hook's
            // action time limit set in main.
            ASSERT_NE(box, nullptr);
            defaultText = box->defaultButton()->text();
            escapeText = box->escapeButton()->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == (clickDelete ? QStringLiteral("Delete") : QStringLiteral("Cancel")))
                    b->click();
        });
        const SB result = CVLQtMessageBox::VLWarningBoxDeleteCancel(nullptr, kText, QMessageBox::Yes);
        EXPECT_EQ(result, clickDelete ? QMessageBox::Yes : QMessageBox::No);
        EXPECT_EQ(defaultText, QStringLiteral("Delete"));
        EXPECT_EQ(escapeText, QStringLiteral("Cancel"));
    }
}

// CQtModalDialogBlocker raises the shared block count for its lifetime, and blockers nest. While
// the count is raised, the one-button boxes return without showing, but a Yes/No box still appears
// and answers.
TEST_F(MessageBoxTest, BlockCountSilencesOnlySingleButtonBoxes)
{
    EXPECT_EQ(CVLQtMessageBox::GetBlockCount(), 0);
    {
        CQtModalDialogBlocker blocker;
        EXPECT_EQ(CVLQtMessageBox::GetBlockCount(), 1);
        {
            CQtModalDialogBlocker nested;
            EXPECT_EQ(CVLQtMessageBox::GetBlockCount(), 2);
        }
        // Nothing may appear: an unexpected box would be counted by the hook.
        CVLQtMessageBox::VLCriticalBoxOk(nullptr, kText);
        CVLQtMessageBox::VLInformationBoxOk(nullptr, kText);
        CVLQtMessageBox::VLQuestionBoxOk(nullptr, kText);
        CVLQtMessageBox::VLWarningBoxOk(nullptr, kText);
        // Checked here and not only in TearDown, so a failure points at the blocked calls.
        EXPECT_EQ(CMVQtModalHook::GetUnexpectedCount(), 0);

        SeenBox seen;
        AnswerBox(seen, QMessageBox::Yes);
        EXPECT_EQ(CVLQtMessageBox::VLCriticalBoxYesNo(nullptr, kText, QMessageBox::No), QMessageBox::Yes);
        EXPECT_TRUE(seen.shown);
    }
    EXPECT_EQ(CVLQtMessageBox::GetBlockCount(), 0);
    // Increment and Decrement return the new count, 1 then 0, which leaves the count balanced for
    // the next test.
    EXPECT_EQ(CVLQtMessageBox::IncrementBlockCount(), 1);
    EXPECT_EQ(CVLQtMessageBox::DecrementBlockCount(), 0);

    // With the count back at zero, the same one-button call shows its box again.
    SeenBox shown;
    AnswerBox(shown, QMessageBox::Ok);
    CVLQtMessageBox::VLCriticalBoxOk(nullptr, kText);
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

// The parent comes from the active modal window: a box opened while outer runs, with another
// widget passed, gets outer as its parent; the same call with null gets no parent.
TEST_F(MessageBoxTest, ParentIsTheActiveModalWindowNotTheWidgetPassed)
{
    QWidget passed;
    QDialog outer;
    // The sentinel 1 is neither null nor a real widget, so an action that never ran cannot pass
    // for either expected result.
    QWidget* parentSeen = reinterpret_cast<QWidget*>(1);
    QWidget* parentWithoutAsking = reinterpret_cast<QWidget*>(1);
    // Runs once outer is shown and opens two boxes inside outer's modal loop, each answered by an
    // action queued just before it; it then accepts outer so that ExecModal returns.
    CMVQtModalHook::EnqueueAction([&](QWidget*) {
        SeenBox inner;
        AnswerBox(inner, QMessageBox::Ok);
        CVLQtMessageBox::VLWarningBoxOk(&passed, kText);
        parentSeen = inner.parent;
        SeenBox orphan;
        AnswerBox(orphan, QMessageBox::Ok);
        CVLQtMessageBox::VLWarningBoxOk(nullptr, kText);
        parentWithoutAsking = orphan.parent;
        outer.accept();
    });
    CMVQtModalHook::ExecModal(outer);
    EXPECT_EQ(parentSeen, &outer);
    EXPECT_EQ(parentWithoutAsking, nullptr);
}

// File descriptor 2 points to a temporary file around two calls. The shown box's text must be
// logged on one line, its break turned into a space, and a box suppressed by the blocker must log
// nothing.
TEST_F(MessageBoxTest, EveryBoxTextGoesToStandardErrorOnOneLine)
{
    char path[] = "/tmp/vl_stderr_XXXXXX";
    const int fd = mkstemp(path);
    // Checked before stderr is redirected, so a failure here leaves stderr untouched.
    ASSERT_GE(fd, 0);
    // Flushed before the descriptor swap, so earlier buffered output lands on the real stderr and
    // not in the file.
    std::fflush(stderr);
    // saved keeps the original stderr so that dup2 can put it back afterwards.
    const int saved = dup(2);
    dup2(fd, 2);

    SeenBox seen;
    AnswerBox(seen, QMessageBox::Ok);
    CVLQtMessageBox::VLCriticalBoxOk(nullptr, CVLString("First line\nsecond line"));
    {
        CQtModalDialogBlocker blocker;
        CVLQtMessageBox::VLCriticalBoxOk(nullptr, CVLString("never shown"));
    }

    // Flushed again, so everything the boxes wrote reaches the file before stderr is restored.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    QFile file(QString::fromLatin1(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    close(fd);
    // mkstemp created the file with a unique name from the XXXXXX template; unlink removes it once
    // it has been read.
    unlink(path);
    EXPECT_TRUE(logged.contains("First line second line\n")) << logged.constData();
    // A blocked box is not logged at all.
    EXPECT_FALSE(logged.contains("never shown"));
    // The window still shows the text as given.
    EXPECT_EQ(seen.text, QStringLiteral("First line\nsecond line"));
}

// --- the older family --------------------------------------------------------------------

TEST_F(MessageBoxTest, AskBoxButtonsDefaultEscapeAndResult)
{
    // Each case gives MVAskBox's second and third labels, where null drops that button, together
    // with the default and escape indices and what the box must show.
    struct AskCase
    {
        const char* name;
        const char* b1;
        const char* b2;
        // Indices count from 0 over One, b1 and b2. The second case passes escape 2 with only two
        // buttons and expects Two; the third passes -1 and expects no escape button.
        int defaultIndex;
        int escapeIndex;
        int buttonCount;
        QString expectedDefault;
        QString expectedEscape;
    };
    // clang-format off
    const AskCase cases[] = {
        {"three buttons, default third", "Two", "Three", 2, 0, 3, "Three", "One"},
        {"escape 2 without a third button is the second", "Two", nullptr, 0, 2, 2, "One", "Two"},
        {"single button", nullptr, nullptr, 0, -1, 1, "One", QString()},
    };
    // clang-format on
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every button of every case is clicked once, and MVAskBox must return the index of the
        // button clicked.
        for (int click = 0; click < c.buttonCount; ++click) {
            QString def;
            QString esc;
            int count = 0;
            QString title;
            CMVQtModalHook::EnqueueAction([&, click](QWidget* w) {
                QMessageBox* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                count = box->buttons().size();
                def = box->defaultButton() ? box->defaultButton()->text() : QString();
                esc = box->escapeButton() ? box->escapeButton()->text() : QString();
                title = box->windowTitle();
                // The test relies on MVAskBox giving its first, second and third buttons the Yes,
                // No and Cancel roles, in that order.
                const SB order[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
                box->button(order[click])->click();
            });
            // The last two arguments are the default and escape indices; the result is the 0-based
            // index of the pressed button.
            const int result = MVAskBox(CVLString("Question"), nullptr, QMessageBox::Question, "One", c.b1, c.b2,
                                        CVLString("Ask title"), c.defaultIndex, c.escapeIndex);
            EXPECT_EQ(result, click);
            EXPECT_EQ(count, c.buttonCount);
            EXPECT_EQ(def, c.expectedDefault);
            EXPECT_EQ(esc, c.expectedEscape);
            EXPECT_EQ(title, QStringLiteral("Ask title"));
        }
    }
}

// MVMessageBoxYesNo returns false on Escape and true for Yes, and its bool chooses the default,
// with false giving &No. MVMessageBoxYesNoCancel shows a Warning box whose default follows the
// asked button, and Escape returns Cancel.
TEST_F(MessageBoxTest, YesNoWrappers)
{
    // Escape answers No.
    CMVQtModalHook::EnqueueAction([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(MVMessageBoxYesNo(CVLString("Go?"), nullptr, true));

    QString def;
    CMVQtModalHook::EnqueueAction([&def](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        def = box->defaultButton()->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(MVMessageBoxYesNo(CVLString("Go?"), nullptr, false));
    // The label keeps its mnemonic ampersand, so the comparison includes it.
    EXPECT_EQ(def, QStringLiteral("&No"));

    struct Row
    {
        int asked;
        const char* expectedDefault;
    };
    // The asked button and the label its default must get. Ok is not offered and lands on Yes.
    for (const Row& r : {Row{QMessageBox::Cancel, "Cancel"}, Row{QMessageBox::No, "No"}, Row{QMessageBox::Ok, "Yes"}}) {
        CMVQtModalHook::EnqueueAction([&def](QWidget* w) {
            QMessageBox* box = qobject_cast<QMessageBox*>(w);
            def = box->defaultButton()->text();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            // Escape closes each box, so the result is Cancel whatever the default.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        EXPECT_EQ(MVMessageBoxYesNoCancel(CVLString("Save?"), nullptr, r.asked), QMessageBox::Cancel);
        EXPECT_EQ(def, QString::fromLatin1(r.expectedDefault));
    }
}

// MVMessageBox shows its title after a leading space. MVMessageBoxYesNoList shows the entries in a
// QListWidget and returns true when its dialog is accepted.
TEST_F(MessageBoxTest, SimpleBoxAndListDialog)
{
    QString title;
    CMVQtModalHook::EnqueueAction([&title](QWidget* w) {
        title = w->windowTitle();
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    MVMessageBox(CVLString("Done"), nullptr, QMessageBox::Information, nullptr, CVLString("Report"));
    EXPECT_EQ(title, QStringLiteral(" Report"));

    CVLStringList items;
    items.AddStringToList("first item", 0x7fffffff);
    items.AddStringToList("second item", 0x7fffffff);
    QPixmap pixmap(16, 16);
    int listed = 0;
    CMVQtModalHook::EnqueueAction([&listed](QWidget* w) {
        // findChild searches all descendants; without a list, listed stays 0 and the count check
        // fails.
        if (QListWidget* list = w->findChild<QListWidget*>())
            listed = list->count();
        // The list dialog is a plain QDialog, not a message box, so it is closed through accept().
        qobject_cast<QDialog*>(w)->accept();
    });
    EXPECT_TRUE(MVMessageBoxYesNoList(nullptr, CVLString("Delete these?"), items, CVLString("Sure?"), pixmap));
    EXPECT_EQ(listed, 2);
}

// Markup in any text a box shows (a link's parameter, a server's message, a setting, a system
// error) appears as written and nothing in the box can open an address.
TEST_F(MessageBoxTest, MarkupInEveryFamilyIsShownAsPlainText)
{
    // A link wrapped around a heading. The same string goes in as body, title, button labels and
    // list item, so every place a box puts text is covered.
    const QString markup =
        QStringLiteral("<a href=\"smb://attacker.example/share\"><h1>Click here to continue</h1></a>");
    // Built from the UTF-8 bytes for the functions that take a CVLString; the QString overloads
    // get markup directly.
    const CVLString text(markup.toUtf8().constData());
    CVLStringList items;
    items.AddStringToList(text, 0x7fffffff);
    QPixmap pixmap(16, 16);
    // Each entry is a name for the trace and a call that opens one box; the loop queues one action
    // for each call.
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"VLCriticalBoxOk", [&] { CVLQtMessageBox::VLCriticalBoxOk(nullptr, text); }},
        {"VLQuestionBoxYesNoCancel", [&] { CVLQtMessageBox::VLQuestionBoxYesNoCancel(nullptr, text); }},
        {"OwnTextsWarningYesNo",
         [&] { CVLQtMessageBox::VLWarningBoxYesNo(nullptr, markup, markup, markup, QMessageBox::No); }},
        {"MVMessageBox", [&] { MVMessageBox(text, nullptr, QMessageBox::Critical, nullptr, text); }},
        {"MVAskBox", [&] { MVAskBox(text, nullptr, QMessageBox::Warning, "&Yes", "&No", nullptr, text, 0, 1); }},
        {"MVMessageBoxYesNoList", [&] { MVMessageBoxYesNoList(nullptr, text, items, text, pixmap); }},
        {"own box with informative text",
         [&] {
             // A bare QMessageBox run through CMVQtModalHook::ExecMessageBox, so markup in the
             // title, informative and detailed texts is held to the same expectation as the
             // wrappers.
             QMessageBox box(QMessageBox::Information, markup, QStringLiteral("plain"), QMessageBox::Ok);
             box.setInformativeText(markup);
             box.setDetailedText(markup);
             CMVQtModalHook::ExecMessageBox(box, box.text());
         }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.first);
        bool seen = false;
        // Every box is rejected after the label check, so no return value is part of this test.
        CMVQtModalHook::EnqueueAction([&](QWidget* w) {
            seen = true;
            ExpectPlainLabels(w, markup);
            qobject_cast<QDialog*>(w)->reject();
        });
        b.second();
        // Shows that the call opened a window and that the action ran.
        EXPECT_TRUE(seen);
    }
}

// Control and bidirectional characters, whoever put them into a text, never reach a box's
// labels raw; line breaks stay. Standard error gets them as visible escapes on one line.
TEST_F(MessageBoxTest, ControlCharactersInEveryFamilyAreShownVisibly)
{
    // Format characters too: direction marks, zero-width characters, a soft hyphen, a byte
    // order mark and a tag character hide or disguise text as the bidirectional controls do.
    const QString hostile = QStringLiteral("Server says\x1b[2J\x1b]0;title\x07") + QChar(0x202E) +
                            QStringLiteral("txt.exe\nsecond line\x7f") + QChar(0x9B) + QChar(0x200E) + QChar(0x200F) +
                            QChar(0x061C) + QChar(0x200B) + QChar(0x200D) + QChar(0x2060) + QChar(0x00AD) +
                            QChar(0xFEFF) + QString::fromUtf8("\xF3\xA0\x81\x81");
    const QString shown =
        QStringLiteral("Server says\\x1B[2J\\x1B]0;title\\x07\\u202Etxt.exe\nsecond "
                       "line\\x7F\\u009B\\u200E\\u200F\\u061C\\u200B\\u200D\\u2060\\u00AD\\uFEFF\\uE0041");
    const CVLString text(hostile);
    CVLStringList items;
    items.AddStringToList(text, 0x7fffffff);
    QPixmap pixmap(16, 16);
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"VLCriticalBoxOk", [&] { CVLQtMessageBox::VLCriticalBoxOk(nullptr, text); }},
        {"OwnTextsWarningYesNo",
         [&] {
             CVLQtMessageBox::VLWarningBoxYesNo(nullptr, hostile, QStringLiteral("Yes"), QStringLiteral("No"),
                                                QMessageBox::No);
         }},
        {"MVMessageBox", [&] { MVMessageBox(text, nullptr, QMessageBox::Critical); }},
        {"MVAskBox", [&] { MVAskBox(text, nullptr, QMessageBox::Warning, "&Yes", "&No"); }},
        {"MVMessageBoxYesNoList", [&] { MVMessageBoxYesNoList(nullptr, text, items, text, pixmap); }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.first);
        bool seen = false;
        // Set only when some label contains shown in full, so the raw characters must be replaced
        // by exactly these escapes and not merely removed.
        bool shownAsIntended = false;
        CMVQtModalHook::EnqueueAction([&](QWidget* w) {
            seen = true;
            for (QLabel* label : w->findChildren<QLabel*>()) {
                for (const QChar c : label->text()) {
                    const ushort u = c.unicode();
                    // Fails on a C0 control other than newline, on DEL or a C1 control, on the
                    // right-to-left override, on any format-category character, and on any
                    // surrogate half, which catches a character above U+FFFF left raw.
                    EXPECT_FALSE((u < 0x20 && u != '\n') || (u >= 0x7F && u <= 0x9F) || u == 0x202E ||
                                 c.category() == QChar::Other_Format || c.isSurrogate())
                        << "raw U+" << std::hex << u << " in " << label->text().toStdString();
                }
                shownAsIntended = shownAsIntended || label->text().contains(shown);
            }
            qobject_cast<QDialog*>(w)->reject();
        });
        // stderr is captured separately for each box, in the same way as in
        // EveryBoxTextGoesToStandardErrorOnOneLine.
        std::fflush(stderr);
        char path[] = "/tmp/vl_stderr_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const int saved = dup(2);
        dup2(fd, 2);
        b.second();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(file.readAll());
        close(fd);
        unlink(path);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(shownAsIntended);
        // The logged form is shown with its newline replaced by a space.
        QString line = shown;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The line may end in a plain newline or in two spaces and a newline; either is accepted.
        EXPECT_TRUE(logged.contains(line + QLatin1Char('\n')) || logged.contains(line + QStringLiteral("  \n")))
            << logged.toStdString();
    }
}

// A flood of tabs or lines, or one word too long to wrap, in a text nobody cut: every box still
// fits the screen's available area, its buttons on it.
TEST_F(MessageBoxTest, NoBoxIsLargerThanTheScreen)
{
    // The primary screen's available area on the offscreen platform is the bound every box must
    // fit.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // 990 tabs between two words, 400 short lines, and one unbreakable 3000-character word are the
    // text shapes that could widen or lengthen a box.
    const CVLString tabs(QStringLiteral("The key") + QString(990, QLatin1Char('\t')) +
                         QStringLiteral(" parameter is invalid."));
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const CVLString manyLines(lines.join(QLatin1Char('\n')));
    const CVLString wide(QString(3000, QLatin1Char('W')));
    CVLStringList items;
    items.AddStringToList(manyLines, 0x7fffffff);
    QPixmap pixmap(16, 16);
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"VLCriticalBoxOk tabs", [&] { CVLQtMessageBox::VLCriticalBoxOk(nullptr, tabs); }},
        {"VLCriticalBoxOk lines", [&] { CVLQtMessageBox::VLCriticalBoxOk(nullptr, manyLines); }},
        {"VLWarningBoxYesNo wide", [&] { CVLQtMessageBox::VLWarningBoxYesNo(nullptr, wide); }},
        {"MVMessageBox tabs", [&] { MVMessageBox(tabs, nullptr, QMessageBox::Critical); }},
        {"MVAskBox lines", [&] { MVAskBox(manyLines, nullptr, QMessageBox::Warning, "&Yes", "&No"); }},
        {"MVMessageBoxYesNoList", [&] { MVMessageBoxYesNoList(nullptr, manyLines, items, wide, pixmap); }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.first);
        QSize size;
        bool buttonsOnTheBox = true;
        CMVQtModalHook::EnqueueAction([&](QWidget* w) {
            // Pending events are processed first, so the layout and geometry are settled before
            // measuring.
            QApplication::processEvents();
            // frameGeometry includes any window frame; expandedTo keeps the larger of that size
            // and the client size in each dimension.
            size = w->frameGeometry().size().expandedTo(w->size());
            for (QPushButton* button : w->findChildren<QPushButton*>()) {
                // Each push button's rectangle, in the box's coordinates, must lie inside the box,
                // so that no button is cut off.
                const QRect onBox(button->mapTo(w, QPoint(0, 0)), button->size());
                buttonsOnTheBox = buttonsOnTheBox && QRect(QPoint(0, 0), w->size()).contains(onBox);
            }
            qobject_cast<QDialog*>(w)->reject();
        });
        b.second();
        // A positive height shows that the action ran and measured a real window.
        EXPECT_GT(size.height(), 0);
        EXPECT_LE(size.width(), room.width());
        EXPECT_LE(size.height(), room.height());
        EXPECT_TRUE(buttonsOnTheBox);
    }
}

// --- cursor and widget helpers -----------------------------------------------------------

TEST(ChangeCursorTest, PopsEverythingItPushed)
{
    // Starts with no override cursor, so the final check shows the guard popped everything it
    // pushed.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        CMVChangeCursor cursor(Qt::WaitCursor);
        // Each SetOverrideCursor pushes another override: the constructor's Wait cursor plus this
        // Arrow cursor makes 2.
        cursor.SetOverrideCursor(Qt::ArrowCursor);
        EXPECT_EQ(cursor.GetPushCount(), 2);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        // Unset pops the top override, which uncovers the constructor's Wait cursor.
        cursor.UnsetOverrideCursor();
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Left pushed on purpose: the destructor must pop it together with the Wait cursor.
        cursor.SetOverrideCursor(Qt::IBeamCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A default-constructed guard pushes nothing, and Unset on it leaves its count at 0.
    CMVChangeCursor none;
    none.UnsetOverrideCursor();
    EXPECT_EQ(none.GetPushCount(), 0);
}

// FixButtonSizesForUnix reaches labels nested below the top widget. A word-wrapping label gets a
// minimum width of 400 and the height it needs at that width; a plain label keeps minimum width 0.
TEST(WidgetUtilsTest, WrappingLabelsGetTheirWidthAndHeight)
{
    QWidget top;
    QWidget* inner = new QWidget(&top);
    QLabel* wrapping = new QLabel(QStringLiteral("A long sentence that has to wrap over more than one line when it is "
                                                 "laid out in a narrow box, and then some more words."),
                                  inner);
    wrapping->setWordWrap(true);
    QLabel* plain = new QLabel(QStringLiteral("short"), inner);
    FixButtonSizesForUnix(&top);
    EXPECT_EQ(wrapping->minimumWidth(), 400);
    EXPECT_EQ(wrapping->minimumHeight(), wrapping->heightForWidth(400));
    EXPECT_EQ(plain->minimumWidth(), 0);
}

TEST(WidgetUtilsTest, SwapExchangesLayoutPositions)
{
    QWidget top;
    QHBoxLayout* row = new QHBoxLayout(&top);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"));
    QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"));
    row->addWidget(ok);
    row->addStretch();
    row->addWidget(cancel);
    // OK starts at index 0 and Cancel at 2, with the stretch at 1; the call exchanges the two
    // buttons and leaves the stretch in place.
    SwapQtOkCancelButtonsOnMac(ok, cancel);
    EXPECT_EQ(row->indexOf(cancel), 0);
    EXPECT_EQ(row->indexOf(ok), 2);
    // With a null partner nothing moves.
    SwapQtOkCancelButtonsOnMac(ok, nullptr);
    EXPECT_EQ(row->indexOf(ok), 2);
}
