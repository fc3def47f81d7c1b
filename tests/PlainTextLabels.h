#pragma once

// Shared by the tests of boxes and dialogs: text from outside must never become a live link.

#include <QLabel>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Expects every label of window to show plain text that opens nothing (no rich-text guess, no
// link the mouse or keyboard can reach, no hand-off to the desktop), and one of them to show
// markup as it was written (unless markup is empty).
inline void ExpectPlainLabels(QWidget* window, const QString& markup)
{
    bool literal = false;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const std::string text = label->text().toStdString();
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << text;
        EXPECT_FALSE(label->openExternalLinks()) << text;
        EXPECT_FALSE(label->textInteractionFlags() & (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard))
            << text;
        literal = literal || label->text().contains(markup);
    }
    EXPECT_TRUE(literal || markup.isEmpty()) << "no label shows " << markup.toStdString();
}
