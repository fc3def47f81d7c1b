#include "MessageBoxRecorder.h"

#include "CMVQtModalHook.h"

#include <QAbstractButton>
#include <QPushButton>

#include <gtest/gtest.h>

void AnswerBox(SeenBox& seen, QMessageBox::StandardButton click)
{
    CMVQtModalHook::EnqueueAction([&seen, click](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr) << "expected a message box, got " << w->metaObject()->className();
        seen.shown = true;
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        seen.escapeButton = box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::NoButton;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.accessibleName = box->accessibleName();
        seen.parent = box->parentWidget();
        for (QAbstractButton* b : box->buttons())
            seen.texts[box->standardButton(b)] = b->text();
        QAbstractButton* answer = box->button(click);
        ASSERT_NE(answer, nullptr) << "the box has no such button";
        answer->click();
    });
}
