#include "CVLQtServerWait.h"

#include "CMVQtModalHook.h"
#include "CVLQtMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

CVLQtServerWait::CVLQtServerWait(const QString& serverName, int showAfterMs)
    : m_ServerName(serverName),
      m_ShowAfterMs(showAfterMs)
{
    m_Clock.start();
}

CVLQtServerWait::~CVLQtServerWait()
{
    Finish();
}

void CVLQtServerWait::Finish()
{
    m_Finished = true;
    delete m_pWindow.data();
}

bool CVLQtServerWait::ContinueWaiting()
{
    if (m_Cancelled)
        return false;
    if (m_Finished)
        return true;
    if (!m_pWindow) {
        if (m_Clock.elapsed() < m_ShowAfterMs)
            return true;
        Show();
    }
    // The connection asks every few milliseconds: the window answers at that pace.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !m_Cancelled;
}

void CVLQtServerWait::Show()
{
    const QString text = QCoreApplication::translate("CVLQtServerWait", "Contacting %1…").arg(m_ServerName);
    QDialog* window = new QDialog(CVLQtMessageBox::GetRealParentWidget(QApplication::activeWindow()),
                                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    window->setWindowTitle(CVLQtMessageBox::GetMBTitle());
    window->setWindowModality(Qt::ApplicationModal);
    window->setAccessibleName(text);
    auto* layout = new QVBoxLayout(window);
    auto* label = new QLabel(window);
    // The name comes from the link: shown as written, with nothing in it to click.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setText(text);
    layout->addWidget(label);
    // Nothing can say how far the server is: the bar only shows that the program is alive.
    auto* progress = new QProgressBar(window);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    layout->addWidget(progress);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, window);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    // Cancel, Escape and closing the window all end as a rejection.
    QObject::connect(window, &QDialog::rejected, window, [this]() { m_Cancelled = true; });
    // Wide enough that a window manager does not cut the title short (it needs room for its
    // own buttons beside it), whatever the language of the text.
    const QSize hint = window->sizeHint();
    const int titleWidth =
        QFontMetrics(window->font()).horizontalAdvance(window->windowTitle()) + kTitleBarButtonsWidth;
    window->setFixedSize(std::max({hint.width(), titleWidth, kMinWidth}), hint.height());
    m_pWindow = window;
    CMVQtModalHook::LogMessageText(text);
    window->show();
    window->raise();
    window->activateWindow();
}
