#include "CVLQtServerWait.h"

#include "CMVQtModalHook.h"
#include "CVLQtMessageBox.h"
#include "MVQtWidgetUtils.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char* const kWindowName = "CVLQtServerWait";
const char* const kBusyBarName = "CVLQtServerWait_busyBar";

// The bar moves without measuring anything: a reader should hear "busy", not a percentage.
class BusyBarAccessible : public QAccessibleWidget
{
public:
    explicit BusyBarAccessible(QWidget* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = true;
        return s;
    }
};

// The window tells of something the user did not ask for and has only to wait for, as an alert
// does: readers speak an alert's text when it appears, wherever their focus is.
QAccessibleInterface* WaitWindowAccessible(const QString& /*className*/, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    QWidget* widget = static_cast<QWidget*>(object);
    if (object->objectName() == QLatin1String(kWindowName) && qobject_cast<QDialog*>(object))
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    if (object->objectName() == QLatin1String(kBusyBarName) && qobject_cast<QProgressBar*>(object))
        return new BusyBarAccessible(widget);
    return nullptr;
}

void InstallAccessibleFactory()
{
    static bool s_Installed = false;
    if (!s_Installed) {
        QAccessible::installFactory(WaitWindowAccessible);
        s_Installed = true;
    }
}

// Room for what a title bar drawn by the program itself (Wayland's client-side decorations) puts
// beside the title: the title is centred on the whole bar, so the widest side of buttons is
// needed on both sides. Its font is at least 14 pixels, often bold.
int TitleBarWidth(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    const QFontInfo shown(font);
    if (shown.pixelSize() < CVLQtServerWait::kTitleFontMinPixels)
        font.setPixelSize(CVLQtServerWait::kTitleFontMinPixels);
    const int title = QFontMetrics(font).horizontalAdvance(window.windowTitle());
    return title + 2 * CVLQtServerWait::kTitleBarButtonsWidth;
}
}  // namespace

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
    InstallAccessibleFactory();
    const QString text = QCoreApplication::translate("CVLQtServerWait", "Contacting %1…").arg(m_ServerName);
    QDialog* window = new QDialog(CVLQtMessageBox::GetRealParentWidget(QApplication::activeWindow()),
                                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    window->setWindowTitle(CVLQtMessageBox::GetMBTitle());
    window->setWindowModality(Qt::ApplicationModal);
    window->setObjectName(QLatin1String(kWindowName));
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
    progress->setObjectName(QLatin1String(kBusyBarName));
    progress->setAccessibleName(text);
    layout->addWidget(progress);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, window);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    // Cancel, Escape and closing the window all end as a rejection.
    QObject::connect(window, &QDialog::rejected, window, [this]() { m_Cancelled = true; });
    // Wide enough that no title bar cuts the title short, whether the desktop draws it or the
    // program does, whatever the language of the text.
    const QSize hint = window->sizeHint();
    window->setFixedSize(std::max({hint.width(), TitleBarWidth(*window), kMinWidth}), hint.height());
    m_pWindow = window;
    CMVQtModalHook::LogMessageText(text);
    window->show();
    window->raise();
    MVQtActivateWindow(window);
    QAccessibleEvent shown(window, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}
