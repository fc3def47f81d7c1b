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
    if (e && e->type() == QEvent::FileOpen)
        ReceiveLink(CVLString(OpenEventLinkText(*static_cast<QFileOpenEvent*>(e))));
    return QApplication::event(e);
}

void CVLURLRedirectorApp_Mac::ReceiveLink(const CVLString& link)
{
    m_PendingLinks.append(link);
    m_pQuitTimer->stop();
    // A link being handled keeps its place: this one waits its turn.
    if (!m_bHandling)
        m_Link = link;
    if (!m_bHandling && !m_bScheduled) {
        m_bScheduled = true;
        // Runs from the event loop once this event has been delivered.
        QTimer::singleShot(0, this, &CVLURLRedirectorApp_Mac::slotHandleHLinkAndQuit);
    }
}

QString CVLURLRedirectorApp_Mac::OpenEventLinkText(const QFileOpenEvent& event)
{
    const QUrl url = event.url();
    if (url.isValid())
        return url.toString(QUrl::None);
    // The toolkit's error reads: reason; source was "TEXT"; scheme = "...", host = "...", ...
    // TEXT may hold '"' and '";' itself: its end is where the text read again gives the same
    // error.
    const QString error = url.errorString();
    const QString marker = QStringLiteral("; source was \"");
    const int start = error.indexOf(marker);
    if (start < 0)
        return url.toString(QUrl::None);
    const int from = start + marker.size();
    for (int end = error.indexOf(QLatin1String("\";"), from); end >= 0;
         end = error.indexOf(QLatin1String("\";"), end + 1)) {
        const QString text = error.mid(from, end - from);
        if (QUrl(text).errorString() == error)
            return text;
    }
    return error.mid(from);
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
        m_Link = m_PendingLinks.takeFirst();
        allHandedOn = HandleHLink() && allHandedOn;
    }
    m_bHandling = false;
    exit(allHandedOn ? 0 : 1);
}
