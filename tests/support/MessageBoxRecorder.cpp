/*
 * Queues a one-shot CMVQtModalHook action for the next modal window. If that window is a
 * QMessageBox, the action copies what it shows into the caller's SeenBox and clicks the requested
 * standard button. Any other window, or a box without that button, records a non-fatal gtest
 * failure and is rejected, so the modal loop still returns.
 */
#include "MessageBoxRecorder.h"

#include "CMVQtModalHook.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

void AnswerBox(SeenBox& seen, QMessageBox::StandardButton click)
{
    CMVQtModalHook::EnqueueAction([&seen, click](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) {
            ADD_FAILURE() << "expected a message box, got " << w->metaObject()->className();
            // Closed at once: the test fails now rather than at a time limit.
            if (QDialog* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            return;
        }
        seen.shown = true;
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        // Default and escape buttons are mapped back to their standard-button roles; a box without
        // one records NoButton.
        seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        seen.escapeButton = box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::NoButton;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.accessibleName = box->accessibleName();
        seen.parent = box->parentWidget();
        for (QAbstractButton* b : box->buttons())
            seen.texts[box->standardButton(b)] = b->text();
        // button() gives null when the box does not offer that standard button.
        QAbstractButton* answer = box->button(click);
        if (answer == nullptr) {
            ADD_FAILURE() << "the box has no such button";
            box->reject();
            return;
        }
        answer->click();
    });
}
