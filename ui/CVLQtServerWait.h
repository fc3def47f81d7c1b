#pragma once

#include "CVLSocketInd.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;

// Watches one conversation with a server from the GUI thread, as the wait hook of its
// connection. For the first half second it does nothing at all, so a quick answer shows no
// window; after that it shows a window "Contacting NAME…" (plain text: the name comes from the
// link) with a busy bar and a Cancel button, titled and parented like the message boxes, and
// lets the GUI thread's events run while the connection waits. Cancel, Escape or closing the
// window give the conversation up. The window closes on Finish and with this object. Readers
// hear it as an alert with its text when it appears, and its bar as busy.
class CVLQtServerWait : public IVLSocketWaitHook
{
public:
    static constexpr int kShowAfterMs = 500;
    // The window is never narrower than this, nor than its title (bold, at least
    // kTitleFontMinPixels high) centred between two sides of title-bar buttons.
    static constexpr int kMinWidth = 320;
    static constexpr int kTitleBarButtonsWidth = 100;
    static constexpr int kTitleFontMinPixels = 14;

    explicit CVLQtServerWait(const QString& serverName, int showAfterMs = kShowAfterMs);
    ~CVLQtServerWait() override;
    CVLQtServerWait(const CVLQtServerWait&) = delete;
    CVLQtServerWait& operator=(const CVLQtServerWait&) = delete;

    // False once the user cancelled.
    bool ContinueWaiting() override;
    bool WasCancelled() const { return m_Cancelled; }
    // The answer is in (or the conversation failed): the window goes and no other comes.
    void Finish();
    // The window while it shows, else null.
    QDialog* GetWindow() const { return m_pWindow.data(); }

private:
    void Show();

    QString m_ServerName;
    int m_ShowAfterMs;
    QElapsedTimer m_Clock;
    QPointer<QDialog> m_pWindow;  // owned (deleted by Finish), or by its parent
    bool m_Cancelled = false;
    bool m_Finished = false;
};
