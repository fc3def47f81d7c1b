/*
 * Builds the declared message boxes mostly through one routine, RunBox. RunBox makes control and
 * bidirectional characters of the text visible, parents the box to the active window when the
 * caller passes a parent, sets the default, escape and optional button texts, and keeps the box on
 * screen. It then runs the box through CMVQtModalHook, which logs the text and lets tests answer
 * it. The public functions differ in icon, button set and which defaults PickDefault allows.
 * ScreenFit, an event filter owned by the box, cuts an oversized box to its screen's available
 * area. VLWarningBoxDeleteCancel builds its own box with custom buttons instead.
 */
#include "CVLQtMessageBox.h"

#include "CMVQtModalHook.h"
#include "CVLOutsideText.h"
#include "CVLString.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVariant>

#include <utility>
#include <vector>

// Shared by all callers; while above zero, RunSingle returns without showing anything, so Ok-only
// boxes are skipped while boxes that ask a question still appear.
int CVLQtMessageBox::m_blockCount = 0;

namespace {
using Button = QMessageBox::StandardButton;
using ButtonTexts = std::vector<std::pair<Button, QString>>;

// Looks the text up in the CVLQtMessageBox context at run time; the QT_TRANSLATE_NOOP calls below
// only mark their literals for extraction.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CVLQtMessageBox", text);
}

// The requested default when it is one of `allowed`, else the fallback.
Button PickDefault(Button requested, std::initializer_list<Button> allowed, Button fallback)
{
    // Example: YesNo asked for Cancel checks {Yes}, finds no match and returns the fallback No; a
    // NoButton request also falls back, so every box built through PickDefault ends up with a
    // default button.
    for (Button b : allowed)
        if (b == requested)
            return b;
    return fallback;
}

// Watches one box: whenever it is shown or sized (QMessageBox sizes itself to its text when it
// is shown), a size beyond the screen's available area is cut to it. The box's text label
// then takes what room is left, so the buttons keep theirs.
class ScreenFit : public QObject
{
public:
    // The QObject parent is the box, so the filter is deleted together with the box.
    explicit ScreenFit(QDialog& box)
        : QObject(&box),
          m_Box(box)
    {
        box.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == &m_Box && (e->type() == QEvent::Show || e->type() == QEvent::Resize))
            Fit();
        // Returns false so the box still handles every event, including the Show and Resize this
        // filter reacts to.
        return false;
    }

private:
    void Fit()
    {
        // Fit itself resizes and moves the box, which sends Resize events back through the filter;
        // the flag stops that re-entry.
        if (m_bFitting)
            return;
        // The box's screen, else the primary one; with neither there is nothing to measure against
        // and the box stays as it is.
        QScreen* screen = m_Box.screen();
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        const QRect room = screen->availableGeometry();
        // The window's frame (where the platform draws one) counts too.
        const QSize frame = (m_Box.frameGeometry().size() - m_Box.size()).expandedTo(QSize(0, 0));
        // Example: an available area of 1920x1040 and a frame of 2x32 leave 1918x1008 for the box;
        // the 1x1 floor keeps the size positive on a tiny screen.
        const QSize roomForBox = (room.size() - frame).expandedTo(QSize(1, 1));
        // The layout's minimum can exceed the current size, so the larger of the two is what the
        // box needs.
        const QSize size = m_Box.size().expandedTo(m_Box.minimumSize());
        // A box that fits both ways is left alone; no size, policy or position is touched.
        if (size.width() <= roomForBox.width() && size.height() <= roomForBox.height())
            return;
        m_bFitting = true;
        // Qt's message box names its text label qt_msgbox_label; with no minimum and an ignored
        // size policy the layout may shrink the label below its text, so the cut comes out of the
        // text.
        if (QLabel* label = m_Box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            label->setMinimumSize(0, 0);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        }
        // Continuing the example, an 800x1500 box becomes 800x1008: each dimension is cut only
        // where it overflows.
        const QSize fitted = size.boundedTo(roomForBox);
        m_Box.setMinimumSize(0, 0);
        m_Box.setFixedSize(fitted);
        // The outline includes the frame, so the whole window is checked; an outline sticking out
        // of the area is centred in it, one already inside keeps its place.
        QRect outline(m_Box.pos(), fitted + frame);
        if (!room.contains(outline)) {
            outline.moveCenter(room.center());
            m_Box.move(outline.topLeft());
        }
        m_bFitting = false;
    }

    QDialog& m_Box;
    bool m_bFitting = false;
};

// Builds, runs and destroys one box; NoButton as default or escape leaves Qt's own choice.
// The callers cut each outside part of a text to a window's measure where they compose it;
// what could still act on the screen (a control or bidirectional character from any source)
// is made visible here, for every box.
Button RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& rawText,
              QMessageBox::StandardButtons buttons, Button def, Button escape, const ButtonTexts& texts = {})
{
    // Cleaned once here, so the window, the accessible name and the logged line all receive the
    // same text.
    const QString text = CVLOutsideText::MakeHarmless(rawText, CVLOutsideText::shownInWindow, false);
    // The box lives on this stack frame and is destroyed as soon as exec returns;
    // GetRealParentWidget may leave it without a parent.
    QMessageBox box(icon, title, text, buttons, CVLQtMessageBox::GetRealParentWidget(parent),
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // NoButton leaves default or escape to QMessageBox's own rules, as RunSingle does for both.
    if (def != QMessageBox::NoButton)
        box.setDefaultButton(def);
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    // A text for a button the box lacks is skipped, since button() returns null for it.
    for (const auto& t : texts)
        if (QAbstractButton* b = box.button(t.first))
            b->setText(t.second);
    box.setAccessibleName(text);
    // Installed before exec, so the filter already sees the first Show event.
    CVLQtMessageBox::KeepWithinScreen(box);
    // Logs the text to standard error and lets a queued test action or the unexpected-window
    // dismissal answer the box.
    const int result = CMVQtModalHook::ExecMessageBox(box, text);
    // For standard buttons QMessageBox::exec returns the clicked StandardButton value, which is
    // why the int can be cast back.
    return static_cast<Button>(result);
}

bool IsBlocked()
{
    return CVLQtMessageBox::GetBlockCount() > 0;
}

void RunSingle(QWidget* parent, QMessageBox::Icon icon, const CVLString& text)
{
    // The only place the block count is consulted; boxes with a choice are shown regardless.
    if (IsBlocked())
        return;
    RunBox(parent, icon, CVLQtMessageBox::GetMBTitle(), text.ToQString(), QMessageBox::Ok, QMessageBox::NoButton,
           QMessageBox::NoButton);
}

Button OkCancel(QWidget* parent, QMessageBox::Icon icon, const CVLString& text, Button def)
{
    // Ok becomes default only when asked for; any other request, NoButton included, makes Cancel
    // the default, and Escape is left to Qt.
    return RunBox(parent, icon, CVLQtMessageBox::GetMBTitle(), text.ToQString(), QMessageBox::Ok | QMessageBox::Cancel,
                  PickDefault(def, {QMessageBox::Ok}, QMessageBox::Cancel), QMessageBox::NoButton);
}

Button YesNoCancel(QWidget* parent, QMessageBox::Icon icon, const CVLString& text, Button def)
{
    // Yes or No may be requested as default; anything else defaults to Cancel.
    return RunBox(parent, icon, CVLQtMessageBox::GetMBTitle(), text.ToQString(),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  PickDefault(def, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Cancel), QMessageBox::NoButton);
}

Button YesNo(QWidget* parent, QMessageBox::Icon icon, const QString& text, Button def, const ButtonTexts& texts = {})
{
    // No is both the fallback default and the escape button, so Escape answers No; `texts`
    // relabels Yes and No for the own-text variants.
    return RunBox(parent, icon, CVLQtMessageBox::GetMBTitle(), text, QMessageBox::Yes | QMessageBox::No,
                  PickDefault(def, {QMessageBox::Yes}, QMessageBox::No), QMessageBox::No, texts);
}
}  // namespace

// --- information -------------------------------------------------------------------------

void CVLQtMessageBox::VLInformationBoxOk(QWidget* parent, const CVLString& text)
{
    RunSingle(parent, QMessageBox::Information, text);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLInformationBoxOkCancel(QWidget* parent, const CVLString& text, Button def)
{
    return OkCancel(parent, QMessageBox::Information, text, def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLInformationBoxYesNoCancel(QWidget* parent, const CVLString& text, Button def)
{
    return YesNoCancel(parent, QMessageBox::Information, text, def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLInformationBoxYesNoAbort(QWidget* parent, const CVLString& text, Button def)
{
    // Abort is the fallback default and the escape button; a request for Ok, say, defaults to
    // Abort.
    return RunBox(parent, QMessageBox::Information, GetMBTitle(), text.ToQString(),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort,
                  PickDefault(def, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Abort), QMessageBox::Abort);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLInformationBoxYesNo(QWidget* parent, const CVLString& text, Button def)
{
    return YesNo(parent, QMessageBox::Information, text.ToQString(), def);
}

// --- question ----------------------------------------------------------------------------

void CVLQtMessageBox::VLQuestionBoxOk(QWidget* parent, const CVLString& text)
{
    RunSingle(parent, QMessageBox::Question, text);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLQuestionBoxOkCancel(QWidget* parent, const CVLString& text, Button def)
{
    return OkCancel(parent, QMessageBox::Question, text, def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLQuestionBoxSaveCancel(QWidget* parent, const CVLString& text,
                                                                 const CVLString& title, Button def)
{
    // Takes the caller's title instead of GetMBTitle; only Save may be requested as default,
    // otherwise Cancel.
    return RunBox(parent, QMessageBox::Question, title.ToQString(), text.ToQString(),
                  QMessageBox::Save | QMessageBox::Cancel, PickDefault(def, {QMessageBox::Save}, QMessageBox::Cancel),
                  QMessageBox::NoButton);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLQuestionBoxYesNoCancel(QWidget* parent, const CVLString& text, Button def)
{
    return YesNoCancel(parent, QMessageBox::Question, text, def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLQuestionBoxYesNo(QWidget* parent, const CVLString& text, Button def)
{
    return YesNo(parent, QMessageBox::Question, text.ToQString(), def);
}

// --- critical ----------------------------------------------------------------------------

void CVLQtMessageBox::VLCriticalBoxOk(QWidget* parent, const CVLString& text)
{
    RunSingle(parent, QMessageBox::Critical, text);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLCriticalBoxOkCancel(QWidget* parent, const CVLString& text, Button def)
{
    return OkCancel(parent, QMessageBox::Critical, text, def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLCriticalBoxYesNo(QWidget* parent, const CVLString& text, Button def)
{
    return YesNo(parent, QMessageBox::Critical, text.ToQString(), def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLCriticalBoxYesNoCancel(QWidget* parent, const CVLString& text, Button def)
{
    return YesNoCancel(parent, QMessageBox::Critical, text, def);
}

// --- warning -----------------------------------------------------------------------------

void CVLQtMessageBox::VLWarningBoxOk(QWidget* parent, const CVLString& text)
{
    RunSingle(parent, QMessageBox::Warning, text);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningBoxOkCancel(QWidget* parent, const CVLString& text, Button def)
{
    return OkCancel(parent, QMessageBox::Warning, text, def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningBoxYesNoCancel(QWidget* parent, const CVLString& text, Button def)
{
    return YesNoCancel(parent, QMessageBox::Warning, text, def);
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningBoxYesNo(QWidget* parent, const CVLString& text, Button def)
{
    return YesNo(parent, QMessageBox::Warning, text.ToQString(), def);
}

// --- own button texts --------------------------------------------------------------------

CVLQtMessageBox::Button CVLQtMessageBox::VLQuestionBoxYesNo(QWidget* parent, const QString& text,
                                                            const QString& yesText, const QString& noText, Button def)
{
    // Only the labels change, so the result is still Yes or No.
    return YesNo(parent, QMessageBox::Question, text, def, {{QMessageBox::Yes, yesText}, {QMessageBox::No, noText}});
}

CVLQtMessageBox::Button CVLQtMessageBox::VLQuestionBoxYesNoCancel(QWidget* parent, const QString& text,
                                                                  const QString& yesText, const QString& noText,
                                                                  Button def)
{
    // Unlike the CVLString YesNoCancel boxes, Escape is set to Cancel here.
    return RunBox(parent, QMessageBox::Question, GetMBTitle(), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  PickDefault(def, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Cancel), QMessageBox::Cancel,
                  {{QMessageBox::Yes, yesText}, {QMessageBox::No, noText}});
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningBoxYesNo(QWidget* parent, const QString& text, const QString& yesText,
                                                           const QString& noText, Button def)
{
    return YesNo(parent, QMessageBox::Warning, text, def, {{QMessageBox::Yes, yesText}, {QMessageBox::No, noText}});
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningBoxYesNoCancel(QWidget* parent, const QString& text,
                                                                 const QString& yesText, const QString& noText,
                                                                 const QString& cancelText, Button def)
{
    // Cancel is relabelled too and remains fallback default and escape.
    return RunBox(parent, QMessageBox::Warning, GetMBTitle(), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  PickDefault(def, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Cancel), QMessageBox::Cancel,
                  {{QMessageBox::Yes, yesText}, {QMessageBox::No, noText}, {QMessageBox::Cancel, cancelText}});
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningBoxYesYesAllNoCancel(QWidget* parent, const QString& text,
                                                                       const QString& yesText,
                                                                       const QString& yesAllText, const QString& noText,
                                                                       const QString& cancelText, Button def)
{
    // Example: def YesToAll makes that button default, def Cancel or NoButton falls back to
    // Cancel; Escape answers Cancel.
    return RunBox(parent, QMessageBox::Warning, GetMBTitle(), text,
                  QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel,
                  PickDefault(def, {QMessageBox::Yes, QMessageBox::YesToAll, QMessageBox::No}, QMessageBox::Cancel),
                  QMessageBox::Cancel,
                  {{QMessageBox::Yes, yesText},
                   {QMessageBox::YesToAll, yesAllText},
                   {QMessageBox::No, noText},
                   {QMessageBox::Cancel, cancelText}});
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningBoxDeleteCancel(QWidget* parent, const CVLString& text, Button def)
{
    // Its buttons are custom rather than standard, so exec's return value does not name them and
    // the answer is read from clickedButton.
    const QString qtext = text.ToQString();
    QMessageBox box(QMessageBox::Warning, GetMBTitle(), qtext, QMessageBox::NoButton, GetRealParentWidget(parent),
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // YesRole and NoRole only place the buttons; the roles never reach the caller.
    QPushButton* deleteButton = box.addButton(Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Delete")), QMessageBox::YesRole);
    QPushButton* cancelButton = box.addButton(Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Cancel")), QMessageBox::NoRole);
    // Delete is default only for a Yes request; every other request, NoButton included, defaults
    // to Cancel.
    box.setDefaultButton(def == QMessageBox::Yes ? deleteButton : cancelButton);
    box.setEscapeButton(cancelButton);
    box.setAccessibleName(qtext);
    CMVQtModalHook::ExecMessageBox(box, qtext);
    // Anything but a click on Delete, including Escape (which clicks Cancel) or a close with no
    // click recorded, gives No.
    return box.clickedButton() == deleteButton ? QMessageBox::Yes : QMessageBox::No;
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningChangesHaveBeenMadeSaveDontSaveCancel(QWidget* parent)
{
    // Yes, No and Cancel keep their meaning under the labels Save, Don't Save and Cancel; Cancel
    // is default and escape, so Enter or Escape alone neither saves nor discards.
    return RunBox(parent, QMessageBox::Warning, GetMBTitle(),
                  Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Changes have been made. Do you want to save the changes?")),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Cancel,
                  {{QMessageBox::Yes, Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Save"))},
                   {QMessageBox::No, Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Don't Save"))},
                   {QMessageBox::Cancel, Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Cancel"))}});
}

CVLQtMessageBox::Button CVLQtMessageBox::VLWarningChangesHaveBeenMadeSaveCancel(QWidget* parent)
{
    // No carries the label Cancel and is default and escape.
    const Button result =
        RunBox(parent, QMessageBox::Warning, GetMBTitle(),
               Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Changes have been made. Do you want to save the changes?")),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No,
               {{QMessageBox::Yes, Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Save"))},
                {QMessageBox::No, Tr(QT_TRANSLATE_NOOP("CVLQtMessageBox", "Cancel"))}});
    // So a click on the Cancel-labelled button, or Escape, comes back as Cancel; Save comes back
    // as Yes.
    return result == QMessageBox::No ? QMessageBox::Cancel : result;
}

// --- shared rules ------------------------------------------------------------------------

QString CVLQtMessageBox::GetMBTitle()
{
    // The redirector application registers its name on itself; the ui layer cannot see its class.
    QCoreApplication* app = QCoreApplication::instance();
    // inherits() compares class names through the meta-object, so no header of that class is
    // needed; without a vlAppName property the variant is invalid and the title empty.
    if (app && app->inherits("CVLURLRedirectorApp"))
        return app->property("vlAppName").toString();
    return QString();
}

QWidget* CVLQtMessageBox::GetRealParentWidget(QWidget* parent)
{
    // The passed widget only decides whether the box gets a parent; the parent used is looked up
    // afresh.
    if (!parent)
        return nullptr;
    QWidget* real = QApplication::activeWindow();
    // With neither an active window nor an active modal widget the result is null and the box
    // becomes a top-level window.
    if (!real)
        real = QApplication::activeModalWidget();
    return real;
}

void CVLQtMessageBox::KeepWithinScreen(QDialog& box)
{
    // The ScreenFit constructor makes it a child of the box and installs it as event filter, so it
    // lives and dies with the box.
    new ScreenFit(box);  // owned by the box
}

QIcon CVLQtMessageBox::GetDefaultWindowIcon()
{
    return QIcon();
}

int CVLQtMessageBox::IncrementBlockCount()
{
    // Neither function clamps the count; only a value above zero blocks, as IsBlocked checks.
    return ++m_blockCount;
}

int CVLQtMessageBox::DecrementBlockCount()
{
    return --m_blockCount;
}
