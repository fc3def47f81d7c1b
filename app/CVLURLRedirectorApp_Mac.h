#pragma once

#include "CVLURLRedirectorApp.h"

#include <QStringList>

class QTimer;

// The application as the desktop starts it: it waits up to five seconds for the open-URL
// event that carries a link, handles the link and quits. Links that arrive while one is being
// handled (from the nested event loops of its windows and waits) are kept and handled after
// it, one at a time, in the order they came; the application quits after the last.
class CVLURLRedirectorApp_Mac : public CVLURLRedirectorApp
{
    Q_OBJECT

public:
    static const int kQuitTimeoutMS = 5000;

    // Starts the quit timer: without a valid open-URL event the application quits after 5000 ms.
    CVLURLRedirectorApp_Mac(int& argc, char** argv);
    ~CVLURLRedirectorApp_Mac() override;

    // A FileOpen event with a valid URL queues the link and stops the quit timer; when no link
    // is being handled it also becomes the stored link and the handling is scheduled. Every
    // event then goes on to QApplication.
    bool event(QEvent* e) override;

    bool IsQuitTimerActive() const;
    // Lets tests wait less than kQuitTimeoutMS; a running quit timer starts again with the new time.
    void SetQuitTimeoutMS(int ms);
    // Links received and not yet handled.
    int GetPendingLinkCount() const { return m_PendingLinks.size(); }

public slots:
    // Handles every queued link, then ends the event loop: status 0 when each was handed on,
    // 1 when one was not.
    void slotHandleHLinkAndQuit();

private:
    QTimer* m_pQuitTimer;
    QStringList m_PendingLinks;
    bool m_bHandling = false;
    bool m_bScheduled = false;
};
