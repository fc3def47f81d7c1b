#pragma once

// The wait window of a web-address look-up in this process, and the ways a user gives it up:
// one run of HandleGetWebURL that cancels the window once it has shown for a while.

#include "CVLString.h"
#include "CVLURLRedirectorApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace waitwindow {

// The wait window while it shows (at most one exists), else null.
inline QDialog* Find()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (d && d->isVisible() && d->accessibleName().startsWith(QStringLiteral("Contacting ")))
            return d;
    }
    return nullptr;
}

struct CancelWay
{
    const char* name;
    std::function<void(QDialog*)> cancel;
};

// The button, Escape and closing the window.
inline const std::vector<CancelWay>& CancelWays()
{
    static const std::vector<CancelWay> ways = {
        {"Cancel button",
         [](QDialog* w) {
             auto* buttons = w->findChild<QDialogButtonBox*>();
             ASSERT_NE(buttons, nullptr);
             buttons->button(QDialogButtonBox::Cancel)->click();
         }},
        {"Escape",
         [](QDialog* w) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(w, &press);
         }},
        {"window closed", [](QDialog* w) { w->close(); }},
    };
    return ways;
}

// What one cancelled look-up showed; times in ms from its start, -1 when it did not happen.
struct CancelledLookup
{
    bool resolved = false;
    CVLString address;
    qint64 shownAt = -1;
    qint64 cancelledAt = -1;
    qint64 endedAt = -1;
    QString title;
    QString text;
};

// Runs the look-up of `link`; once the window has shown for 200 ms it is given up `way`. The
// watch runs from the events the waiting look-up lets through.
inline CancelledLookup LookUpAndCancel(CVLURLRedirectorApp& app, const QString& link, const CancelWay& way)
{
    CancelledLookup result;
    QElapsedTimer t;
    t.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&]() {
        QDialog* w = Find();
        if (!w || result.cancelledAt >= 0)
            return;
        if (result.shownAt < 0)
            result.shownAt = t.elapsed();
        if (t.elapsed() - result.shownAt < 200)
            return;  // it stays while nothing answers
        result.title = w->windowTitle();
        result.text = w->accessibleName();
        result.cancelledAt = t.elapsed();
        way.cancel(w);
    });
    watch.start(10);
    result.resolved = app.HandleGetWebURL(CVLString(link.toUtf8().constData()), result.address);
    result.endedAt = t.elapsed();
    watch.stop();
    return result;
}

}  // namespace waitwindow
