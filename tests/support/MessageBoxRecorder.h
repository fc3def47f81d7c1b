#pragma once

// Answers the next modal window through CMVQtModalHook: it must be a message box; what it
// showed is recorded in a SeenBox and the given button is pressed.

#include <QMap>
#include <QMessageBox>
#include <QString>

class QWidget;

// What a test saw of a message box it answered.
struct SeenBox
{
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    QString title;
    QString text;
    QString accessibleName;
    QWidget* parent = nullptr;
    QMap<QMessageBox::StandardButton, QString> texts;  // the label of each button
};

// Queues the answer; `seen` must outlive the box. A window that is not a message box, or a box
// without that button, fails the test and is closed at once.
void AnswerBox(SeenBox& seen, QMessageBox::StandardButton click);
