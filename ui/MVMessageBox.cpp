/*
 * Builds and runs the program's modal message boxes: a notice with one OK button, a question with
 * up to three labelled buttons, and a Yes/No question over a list of items. Each text from outside
 * passes through Shown before it is displayed. Each box gets its size from its title and content,
 * is kept within the screen, shows an arrow cursor, and runs through
 * CMVQtModalHook::ExecMessageBox, which also receives the shown text. MVMessageBoxYesNo and
 * MVMessageBoxYesNoCancel map their answers onto MVAskBox's button indexes 0, 1 and 2 and back.
 */
#include "MVMessageBox.h"

#include "CMVChangeCursor.h"
#include "CMVQtModalHook.h"
#include "CVLOutsideText.h"
#include "CVLQtMessageBox.h"
#include "CVLStringList.h"
#include "MVQtWidgetUtils.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {
// A null pointer and an empty string both count as no text, so either one leaves that button out.
bool HasText(const char* text)
{
    return text && *text;
}

// What a box of this family shows of a text: anything that could act on the screen made
// visible (the callers cut outside parts to a window's measure).
QString Shown(const CVLString& text)
{
    return CVLOutsideText::MakeHarmless(text.ToQString(), CVLOutsideText::shownInWindow, false);
}

int TitleWidth(const QWidget& w, const QString& title)
{
    return QFontMetrics(w.font()).boundingRect(title).width();
}
}  // namespace

void MVMessageBox(const CVLString& text, QWidget* parent, QMessageBox::Icon icon, QPixmap* windowIcon,
                  const CVLString& title, bool /*unused*/)
{
    const QString body = Shown(text) + QStringLiteral("  ");
    const QString windowTitle = QStringLiteral(" ") + title.ToQString();
    QMessageBox box(icon, windowTitle, body, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    if (windowIcon)
        box.setWindowIcon(QIcon(*windowIcon));
    box.setSizeGripEnabled(false);
    const QSize hint = box.sizeHint();
    const int titleWidth = TitleWidth(box, windowTitle);
    // The box is at least as wide as the title plus 20, and wider than its hint when the title
    // fits: with a title 100 wide and a hint 250 wide, 120 < 250 gives 325; with a title 300 wide,
    // 320 is not below 250, so it gives 320.
    box.setMinimumWidth(titleWidth + 20 < hint.width() ? hint.width() + 75 : titleWidth + 20);
    // Only the height is fixed, so the width set just above stays a minimum.
    box.setFixedHeight(hint.height());
    box.setAccessibleName(body);
    CVLQtMessageBox::KeepWithinScreen(box);
    CMVChangeCursor cursor(Qt::ArrowCursor);
    // The hook gets the shown text without the two spaces added to the body.
    CMVQtModalHook::ExecMessageBox(box, Shown(text));
}

int MVAskBox(const CVLString& text, QWidget* parent, QMessageBox::Icon icon, const char* button0, const char* button1,
             const char* button2, const CVLString& title, int defaultIndex, int escapeIndex, const QPixmap* windowIcon,
             const QPixmap* iconPixmap)
{
    const QString body = Shown(text) + QStringLiteral("  ");
    QMessageBox box(icon, title.ToQString(), body, QMessageBox::NoButton, parent);

    // The slots fill in order: a button is added only if every slot before it has text, so an
    // empty button0 gives a box with no buttons. Slots 0, 1 and 2 take the Yes, No and Cancel
    // roles whatever their labels say.
    QAbstractButton* buttons[3] = {nullptr, nullptr, nullptr};
    if (HasText(button0)) {
        buttons[0] = box.addButton(QMessageBox::Yes);
        buttons[0]->setText(QString::fromUtf8(button0));
        if (HasText(button1)) {
            buttons[1] = box.addButton(QMessageBox::No);
            buttons[1]->setText(QString::fromUtf8(button1));
            if (HasText(button2)) {
                buttons[2] = box.addButton(QMessageBox::Cancel);
                buttons[2]->setText(QString::fromUtf8(button2));
            }
        }
    }

    QPushButton* defaultButton = nullptr;
    // An index outside 0 to 2, an empty slot, or a button that is not a QPushButton leaves the box
    // with no default set here.
    if (defaultIndex >= 0 && defaultIndex <= 2)
        defaultButton = qobject_cast<QPushButton*>(buttons[defaultIndex]);
    if (defaultButton)
        box.setDefaultButton(defaultButton);

    if (escapeIndex >= 0 && escapeIndex <= 2) {
        QAbstractButton* escape = buttons[escapeIndex];
        // When escapeIndex is 2 and there is no third button, Escape falls back to the second one,
        // so a two-button box with escapeIndex 2 returns 1 on Escape.
        if (!escape && escapeIndex == 2)
            escape = buttons[1];
        if (escape)
            box.setEscapeButton(escape);
    }

    box.setWindowTitle(title.ToQString());
    if (windowIcon)
        box.setWindowIcon(QIcon(*windowIcon));
    if (iconPixmap)
        box.setIconPixmap(*iconPixmap);

    box.setMinimumWidth(TitleWidth(box, title.ToQString()) + 85);
    const QSize hint = box.sizeHint();
    // Setting the minimum and the maximum to the same hint fixes the box's size.
    box.setMinimumSize(hint);
    box.setMaximumSize(hint);
    box.setAccessibleName(body);
    CVLQtMessageBox::KeepWithinScreen(box);

    CMVChangeCursor cursor(Qt::ArrowCursor);
    // A zero-delay timer runs only after ExecMessageBox has started the event loop, so activation
    // and focus reach a box that is already shown. MVQtActivateWindow does nothing on Wayland.
    QTimer::singleShot(0, &box, [&box, defaultButton]() {
        MVQtActivateWindow(&box);
        if (defaultButton)
            defaultButton->setFocus();
    });
    CMVQtModalHook::ExecMessageBox(box, Shown(text));

    // Only slots 0 and 1 are compared. Slot 2, or no clicked button at all, gives 2.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == buttons[0])
        return 0;
    if (clicked && clicked == buttons[1])
        return 1;
    return 2;
}

bool MVMessageBoxYesNo(const CVLString& text, QWidget* parent, bool yesIsDefault, const CVLString& title,
                       QMessageBox::Icon icon)
{
    CMVChangeCursor cursor(Qt::ArrowCursor);
    // Escape index 1 makes Escape answer No, which returns false.
    const int result = MVAskBox(text, parent, icon, QT_TRANSLATE_NOOP("MVMessageBox", "&Yes"),
                                QT_TRANSLATE_NOOP("MVMessageBox", "&No"), nullptr, title, yesIsDefault ? 0 : 1, 1);
    return result == 0;
}

int MVMessageBoxYesNoCancel(const CVLString& text, QWidget* parent, int defaultButton, const CVLString& title)
{
    // defaultButton is compared with QMessageBox's button values: any value other than Cancel or
    // No, Yes included, makes the first button the default.
    int defaultIndex = 0;
    if (defaultButton == QMessageBox::Cancel)
        defaultIndex = 2;
    else if (defaultButton == QMessageBox::No)
        defaultIndex = 1;
    CMVChangeCursor cursor(Qt::ArrowCursor);
    // Escape index 2 makes Escape answer Cancel.
    const int result = MVAskBox(text, parent, QMessageBox::Warning, "Yes", "No", "Cancel", title, defaultIndex, 2);
    if (result == 0)
        return QMessageBox::Yes;
    if (result == 1)
        return QMessageBox::No;
    return QMessageBox::Cancel;
}

bool MVMessageBoxYesNoList(QWidget* parent, const CVLString& text, const CVLStringList& items,
                           const CVLString& secondText, QPixmap& pixmap, bool yesIsDefault, const CVLString& title)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(title.ToQString());
    QGridLayout* grid = new QGridLayout(&dlg);

    QLabel* picture = new QLabel(&dlg);
    picture->setPixmap(pixmap);
    grid->addWidget(picture, 0, 0);
    QLabel* label = new QLabel(Shown(text), &dlg);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 1);

    QListWidget* list = new QListWidget(&dlg);
    // Items are numbered from 1 through GetCount inclusive. An index with no string is skipped.
    for (unsigned i = 1; i <= items.GetCount(); ++i)
        if (const CVLString* item = items.GetStringAt(i))
            list->addItem(Shown(*item));
    // The list is at least as wide as its widest item plus 100.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 100);
    grid->addWidget(list, 1, 0, 1, 2);

    QLabel* second = new QLabel(Shown(secondText), &dlg);
    second->setWordWrap(true);
    grid->addWidget(second, 2, 0, 1, 2);

    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &dlg);
    QPushButton* def = buttons->button(yesIsDefault ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    def->setDefault(true);
    def->setAutoDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 2);

    dlg.setFixedSize(dlg.sizeHint());
    CVLQtMessageBox::KeepWithinScreen(dlg);
    dlg.setAccessibleName(Shown(text));
    CMVChangeCursor cursor(Qt::ArrowCursor);
    // Only Yes accepts the dialog. No, Escape and closing the window all return false.
    return CMVQtModalHook::ExecMessageBox(dlg, Shown(text)) == QDialog::Accepted;
}
