#include "CMVQtModalHook.h"

#include "CVLOutsideText.h"

#include <QDialog>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <deque>

namespace {
std::deque<CMVQtModalHook::Action>& Actions()
{
    static std::deque<CMVQtModalHook::Action> s_Actions;
    return s_Actions;
}

bool g_bDismissUnexpected = false;
int g_nUnexpected = 0;
int g_ActionTimeLimitMs = 0;

// Closes a window the way Escape would; a message box without an escape button gets its
// default (or first) button, a dialog that refuses to close is closed as rejected.
void Dismiss(QDialog* modal)
{
    if (QMessageBox* box = qobject_cast<QMessageBox*>(modal)) {
        QAbstractButton* button = box->escapeButton();
        if (!button)
            button = box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button) {
            button->click();
            return;
        }
    }
    QPointer<QDialog> target(modal);
    modal->reject();
    if (target && target->isVisible())
        target->done(QDialog::Rejected);
}

// The texts of boxes and dialogs come from links, servers, settings files and the system, and
// Qt would take any of them that looks like markup for rich text: a live link in a box could
// open any address through the desktop. Every label is plain text and opens nothing.
void ShowTextsPlain(QDialog& modal)
{
    if (QMessageBox* box = qobject_cast<QMessageBox*>(&modal))
        box->setTextFormat(Qt::PlainText);
    for (QLabel* label : modal.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(label->textInteractionFlags() &
                                       ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
    }
}

void ArmFor(QDialog& modal)
{
    ShowTextsPlain(modal);
    QPointer<QDialog> target(&modal);
    if (!Actions().empty()) {
        CMVQtModalHook::Action action = std::move(Actions().front());
        Actions().pop_front();
        // Fires from inside the window's own event loop, once exec() has shown it.
        QTimer::singleShot(0, &modal, [target, action]() {
            if (target)
                action(target.data());
        });
        // An action that failed half-way must not leave the window waiting for a person.
        if (g_ActionTimeLimitMs > 0)
            QTimer::singleShot(g_ActionTimeLimitMs, &modal, [target]() {
                if (!target || !target->isVisible())
                    return;
                ++g_nUnexpected;
                Dismiss(target.data());
            });
    } else if (g_bDismissUnexpected) {
        QTimer::singleShot(0, &modal, [target]() {
            if (!target)
                return;
            ++g_nUnexpected;
            Dismiss(target.data());
        });
    }
}
}  // namespace

void CMVQtModalHook::EnqueueAction(Action action)
{
    Actions().push_back(std::move(action));
}

void CMVQtModalHook::ClearActions()
{
    Actions().clear();
}

int CMVQtModalHook::GetPendingActionCount()
{
    return static_cast<int>(Actions().size());
}

void CMVQtModalHook::SetDismissUnexpected(bool dismiss)
{
    g_bDismissUnexpected = dismiss;
}

int CMVQtModalHook::GetUnexpectedCount()
{
    return g_nUnexpected;
}

void CMVQtModalHook::SetActionTimeLimitMs(int ms)
{
    g_ActionTimeLimitMs = ms;
}

void CMVQtModalHook::ResetUnexpectedCount()
{
    g_nUnexpected = 0;
}

void CMVQtModalHook::PrepareModal(QDialog& modal)
{
    ArmFor(modal);
}

int CMVQtModalHook::ExecModal(QDialog& modal)
{
    ArmFor(modal);
    return modal.exec();
}

int CMVQtModalHook::ExecMessageBox(QDialog& box, const QString& text)
{
    LogMessageText(text);
    return ExecModal(box);
}

QString CMVQtModalHook::MessageLine(const QString& text)
{
    // The box's own line breaks become blanks; whatever else could act on the terminal (an
    // escape sequence in a server's text, a bidirectional override in a link) is written
    // visibly.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return CVLOutsideText::MakeHarmless(line, CVLOutsideText::shownInLine);
}

void CMVQtModalHook::LogMessageText(const QString& text)
{
    const QByteArray bytes = MessageLine(text).toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}
