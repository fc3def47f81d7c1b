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
    // While a link is being handled (nested event loops run in its dialogs and waits) a
    // further link is not taken: one link is handled per run.
    if (e && e->type() == QEvent::FileOpen && !m_bHandling) {
        const QUrl url = static_cast<QFileOpenEvent*>(e)->url();
        if (url.isValid()) {
            m_Link = url.toString(QUrl::None);
            m_pQuitTimer->stop();
            // Runs from the event loop once this event has been delivered.
            QTimer::singleShot(0, this, &CVLURLRedirectorApp_Mac::slotHandleHLinkAndQuit);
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
    if (m_bHandling)
        return;  // the run in progress quits when it ends
    m_bHandling = true;
    HandleHLink();
    m_bHandling = false;
    quit();
}
