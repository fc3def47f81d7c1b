#pragma once

#include "CVLURLRedirectorApp.h"

#include "CVLString.h"

#include <QList>
#include <QString>

class QFileOpenEvent;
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

    // A FileOpen event hands its link text to ReceiveLink, whether the toolkit's URL class
    // accepts it or not: the link's own check decides, and a refused link gets its box. Every
    // event then goes on to QApplication.
    bool event(QEvent* e) override;

    // Queues a link exactly as it was received (the command line's bytes, an event's text) and
    // stops the quit timer; when no link is being handled it also becomes the stored link and
    // the handling is scheduled. Nothing received is dropped: an empty text is refused by the
    // link's check like any other.
    void ReceiveLink(const CVLString& link);

    // The link text an open-URL event carries. The toolkit keeps no text for a URL it refuses
    // but names the whole source in its error: that text is taken, so the link's own check
    // sees what the desktop sent.
    static QString OpenEventLinkText(const QFileOpenEvent& event);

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
    QList<CVLString> m_PendingLinks;
    bool m_bHandling = false;
    bool m_bScheduled = false;
};
