/*
 * Supplies the behaviour shared by the suite's dialogs on top of QDialog. The first time a dialog
 * is shown, setVisible runs PreFirstTimeShow, which fixes button sizes, derives the state name,
 * restores the saved state or shrinks the height to fit, and connects a help button named m_Help.
 * exec runs OnInitDialog once before each modal run goes through CMVQtModalHook, and done saves
 * the state before closing. The application icon is loaded lazily from mgAppIconFile and shared by
 * every dialog.
 */
#include "CMVQtDlg.h"

#include "CMVQtModalHook.h"
#include "MVQtWidgetUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

QIcon CMVQtDlg::mgAppIcon;
QString CMVQtDlg::mgAppIconFile;
const Qt::WindowFlags CMVQtDlg::mgDefaultWindowCreationFlags =
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

namespace {
// Room left for the desktop's own decorations when a dialog is grown to fit the screen.
const int kScreenMargin = 39;

const int kAppIconSizes[] = {16, 32, 48, 64, 128};

QIcon LoadAppIcon(const QString& file)
{
    QIcon icon;
    const QString drawing = file + QStringLiteral(".svg");
    if (QImageReader::supportedImageFormats().contains("svg") && QFileInfo::exists(drawing))
        icon.addFile(drawing);
    for (int size : kAppIconSizes) {
        const QString sized = file + QLatin1Char('-') + QString::number(size);
        if (QFileInfo::exists(sized))
            icon.addFile(sized, QSize(size, size));
    }
    // The base file is added last and without a size, so Qt can use it at any size the other files
    // do not cover.
    icon.addFile(file);
    return icon;
}

QSize AvailableSize(const QWidget& w)
{
    QScreen* screen = w.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, the maximum widget size is returned, so the qMin clamps below leave the
    // request unchanged.
    return screen ? screen->availableSize() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
}  // namespace

CMVQtDlg::CMVQtDlg(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_bIgnoreEscape(false),
      m_bFirstShown(false),
      m_bAdjustSize(true),
      m_bInitialized(false),
      m_bRememberState(true)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setSizeGripEnabled(true);
    SetupDlgIcon();
}

CMVQtDlg::~CMVQtDlg() = default;

void CMVQtDlg::SetupDlgIcon()
{
    if (!m_DlgIcon.isNull())
        setWindowIcon(m_DlgIcon);
    else if (!AppIcon().isNull())
        setWindowIcon(AppIcon());
}

void CMVQtDlg::SetHelpFileButton(QAbstractButton& button)
{
    connect(&button, &QAbstractButton::clicked, this, &CMVQtDlg::slotHelpFile);
}

void CMVQtDlg::AdjustToPreferredSize()
{
    resize(width(), minimumSizeHint().height());
}

void CMVQtDlg::AdjustHeight(int height)
{
    const QSize avail = AvailableSize(*this);
    // Stays kScreenMargin short of the screen, e.g. a request of 1200 on a 1080-pixel available
    // height gives 1041.
    resize(width(), qMin(height, avail.height() - kScreenMargin));
}

void CMVQtDlg::AdjustWidthAndHeight(int width, int height)
{
    const QSize avail = AvailableSize(*this);
    resize(qMin(width, avail.width() - kScreenMargin), qMin(height, avail.height() - kScreenMargin));
}

void CMVQtDlg::SaveWindowState() {}

bool CMVQtDlg::RestoreWindowState()
{
    return false;
}

void CMVQtDlg::slotHelpFile() {}

bool CMVQtDlg::OnInitDialog()
{
    return true;
}

void CMVQtDlg::PreFirstTimeShow()
{
    FixButtonSizesForUnix(this);
    if (m_bRememberState) {
        QString name = objectName();
        if (name.isEmpty())
            name = windowTitle();
        // Blanks become underscores, e.g. a title "Save As" gives "Save_As" when the dialog has no
        // object name.
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        m_StateName = name;
        // The dialog shrinks to its preferred height only when no saved state was restored.
        if (!RestoreWindowState() && m_bAdjustSize)
            AdjustToPreferredSize();
    }
    if (QPushButton* help = findChild<QPushButton*>(QStringLiteral("m_Help")))
        SetHelpFileButton(*help);
}

void CMVQtDlg::setVisible(bool visible)
{
    if (visible && !m_bFirstShown) {
        PreFirstTimeShow();
        m_bFirstShown = true;
    }
    QDialog::setVisible(visible);
}

int CMVQtDlg::exec()
{
    if (!m_bInitialized) {
        // Set before OnInitDialog runs, so a failed initialisation is not retried: a second exec
        // skips it and shows the dialog.
        m_bInitialized = true;
        if (!OnInitDialog())
            return 0;
    }
    CMVQtModalHook::PrepareModal(*this);
    return QDialog::exec();
}

void CMVQtDlg::done(int result)
{
    if (m_bRememberState)
        SaveWindowState();
    QDialog::done(result);
}

void CMVQtDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_bIgnoreEscape) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        event->accept();
        slotHelpFile();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMVQtDlg::closeEvent(QCloseEvent* event)
{
    const int earlier = result();
    // -1 serves as a marker: if reject() leaves it unchanged, the dialog did not close, so the
    // earlier result is put back and the close event is refused.
    setResult(-1);
    reject();
    if (result() == -1) {
        // reject() kept the dialog open (the user cancelled its question).
        setResult(earlier);
        event->ignore();
        return;
    }
    event->accept();
}

void CMVQtDlg::SetMinimumWidth()
{
    // The width of the title in the dialog's font plus 160 pixels.
    setMinimumWidth(QFontMetrics(font()).horizontalAdvance(windowTitle()) + 160);
}

const QIcon& CMVQtDlg::AppIcon()
{
    if (mgAppIcon.isNull() && !mgAppIconFile.isEmpty())
        mgAppIcon = LoadAppIcon(mgAppIconFile);
    return mgAppIcon;
}

void CMVQtDlg::EnableHighDpiBeforeApplication()
{
    MVQt_EnableHighDPI();
}

const QPixmap& CMVQtDlg::GetAppIconAsPixmap()
{
    static QPixmap s_Pixmap;
    // Cached in a static only once an icon exists, so a call made before the icon is available
    // does not keep the pixmap null.
    if (s_Pixmap.isNull() && !AppIcon().isNull())
        s_Pixmap = AppIcon().pixmap(22, 22);
    return s_Pixmap;
}

void CMVQtDlg::SwapOkCancelButtonsOnMac(QWidget* okButton, QWidget* cancelButton)
{
    SwapQtOkCancelButtonsOnMac(okButton, cancelButton);
}
