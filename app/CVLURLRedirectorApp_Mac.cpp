#include "CVLURLRedirectorApp_Mac.h"

#include <QFileOpenEvent>
#include <QTimer>
#include <QUrl>

CVLURLRedirectorApp_Mac::CVLURLRedirectorApp_Mac(int& argc, char** argv)
    : CVLURLRedirectorApp(argc, argv),
      m_pQuitTimer(new QTimer(this))
{
    m_pQuitTimer->setInterval(kQuitTimeoutMS);
    m_pQuitTimer->setSingleShot(true);
    connect(m_pQuitTimer, &QTimer::timeout, this, &QCoreApplication::quit);
    m_pQuitTimer->start();
}

CVLURLRedirectorApp_Mac::~CVLURLRedirectorApp_Mac() = default;

bool CVLURLRedirectorApp_Mac::event(QEvent* e)
{
    if (e && e->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent*>(e)->url();
        if (url.isValid()) {
            const QString link = url.toString(QUrl::None);
            m_PendingLinks.append(link);
            m_pQuitTimer->stop();
            // A link being handled keeps its place: this one waits its turn.
            if (!m_bHandling)
                m_Link = CVLString(link);
            if (!m_bHandling && !m_bScheduled) {
                m_bScheduled = true;
                // Runs from the event loop once this event has been delivered.
                QTimer::singleShot(0, this, &CVLURLRedirectorApp_Mac::slotHandleHLinkAndQuit);
            }
        }
    }
    return QApplication::event(e);
}

bool CVLURLRedirectorApp_Mac::IsQuitTimerActive() const
{
    return m_pQuitTimer->isActive();
}

void CVLURLRedirectorApp_Mac::SetQuitTimeoutMS(int ms)
{
    m_pQuitTimer->setInterval(ms);
}

void CVLURLRedirectorApp_Mac::slotHandleHLinkAndQuit()
{
    m_bScheduled = false;
    if (m_bHandling)
        return;  // the run in progress takes the queued links and quits when it ends
    m_bHandling = true;
    bool allHandedOn = true;
    while (!m_PendingLinks.isEmpty()) {
        m_Link = CVLString(m_PendingLinks.takeFirst());
        allHandedOn = HandleHLink() && allHandedOn;
    }
    m_bHandling = false;
    exit(allHandedOn ? 0 : 1);
}
