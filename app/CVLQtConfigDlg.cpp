#include "CVLQtConfigDlg.h"

#include "CMVQtFileDlg.h"
#include "CVLQtMessageBox.h"
#include "CVLRUserPrefs.h"
#include "VLProductNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const char* const kClientNameCode = "%VLNCN%";
const int kMaxClientPathLength = 1024;

QString ClientName()
{
    return QString::fromUtf8(g_cszNativeClientNameVLPro);
}
}  // namespace

CVLQtConfigDlg::CVLQtConfigDlg(QWidget* parent, bool allowChoice)
    : CVLQtDlg(parent, nullptr, mgDefaultWindowCreationFlags),
      m_bAllowChoice(allowChoice)
{
    m_Form.setupUi(this);
    ThisDlgHasNoOkCancelBtnsToSwapOnMac();
    setWindowTitle(QStringLiteral("Corvane ALM URL Redirector"));
    InitControls();
    UpdateControlAvailability();
    // The unit belongs to the value for a reader too, who hears the spin box without the
    // label beside it.
    m_Form.m_spnTimeout->setAccessibleDescription(m_Form.m_lblSeconds->text());
    UpdateRouteTabStop();
    // The dialog opens on the route the user chose, so that its first words say which it is.
    QRadioButton* checked = m_Form.m_pWebRadio->isChecked() ? m_Form.m_pWebRadio : m_Form.m_pNativeRadio;
    if (checked->isChecked() && checked->isEnabled())
        checked->setFocus(Qt::OtherFocusReason);
    connect(m_Form.m_pBrowseClientBtn, &QPushButton::clicked, this, &CVLQtConfigDlg::slotBrowseClient);
    connect(m_Form.m_pBrowseWebBtn, &QPushButton::clicked, this, &CVLQtConfigDlg::slotBrowseWebBrowser);
    connect(m_Form.m_pNativeRadio, &QRadioButton::toggled, this, &CVLQtConfigDlg::slotRadioToggled);
}

CVLQtConfigDlg::~CVLQtConfigDlg() = default;

void CVLQtConfigDlg::InitControls()
{
    CVLRUserPrefs prefs;
    prefs.InitFromReg();

    if (prefs.GetLinkOpenPref() == CVLRUserPrefs::kLinkOpenPref_WebBrowser)
        m_Form.m_pWebRadio->setChecked(true);
    else if (prefs.GetLinkOpenPref() == CVLRUserPrefs::kLinkOpenPref_NativeClient)
        m_Form.m_pNativeRadio->setChecked(true);

    if (!m_bAllowChoice) {
        m_Form.m_pNativeRadio->setEnabled(false);
        m_Form.m_pWebRadio->setEnabled(false);
    }

    m_Form.m_pClientPathEdit->setText(prefs.GetClientPath().ToQString());
    m_Form.m_pClientPathEdit->setMaxLength(kMaxClientPathLength);
    m_Form.m_pBrowseWebFrame->hide();
    // Whole seconds, truncated; the spin box keeps the value within its 1..99 range.
    m_Form.m_spnTimeout->setValue(prefs.GetClientTimeout() / 1000);

    QString text = m_Form.m_pNativeRadio->text();
    text.replace(QLatin1String(kClientNameCode), ClientName(), Qt::CaseSensitive);
    m_Form.m_pNativeRadio->setText(text);
}

void CVLQtConfigDlg::UpdateControlAvailability()
{
    const bool native = m_Form.m_pNativeRadio->isChecked();
    m_Form.m_pClientPathEdit->setEnabled(native);
    m_Form.m_pBrowseClientBtn->setEnabled(native);
    const bool web = m_Form.m_pWebRadio->isChecked();
    m_Form.m_pBrowserPathEdit->setEnabled(web);
    m_Form.m_pBrowseWebBtn->setEnabled(web);
}

void CVLQtConfigDlg::UpdateRouteTabStop()
{
    // The two choices are one Tab stop, the checked one, as in every radio group a reader
    // knows; the arrow keys move between them. With neither checked, both stay reachable.
    const bool anyChecked = m_Form.m_pNativeRadio->isChecked() || m_Form.m_pWebRadio->isChecked();
    for (QRadioButton* radio : {m_Form.m_pNativeRadio, m_Form.m_pWebRadio})
        radio->setFocusPolicy(radio->isChecked() || !anyChecked ? Qt::StrongFocus : Qt::ClickFocus);
}

void CVLQtConfigDlg::slotRadioToggled()
{
    UpdateControlAvailability();
    UpdateRouteTabStop();
}

void CVLQtConfigDlg::CopyControlsToPrefs(CVLRUserPrefs& prefs) const
{
    if (m_Form.m_pWebRadio->isChecked())
        prefs.SetLinkOpenPref(CVLRUserPrefs::kLinkOpenPref_WebBrowser);
    else if (m_Form.m_pNativeRadio->isChecked())
        prefs.SetLinkOpenPref(CVLRUserPrefs::kLinkOpenPref_NativeClient);
    else
        prefs.SetLinkOpenPref(CVLRUserPrefs::kLinkOpenPref_NotChosen);
    prefs.SetClientPath(CVLString(m_Form.m_pClientPathEdit->text()));
    prefs.SetClientTimeout(m_Form.m_spnTimeout->value() * 1000);
}

void CVLQtConfigDlg::slotBrowseClient()
{
    CMVQtFileDlg chooser(this);
#if defined(Q_OS_MACOS)
    // The client is an application bundle: propose its name in the folder of the current choice,
    // or beside the redirector's own bundle.
    QString defaultName = QStringLiteral("%VLNCN%.app");
    defaultName.replace(QLatin1String(kClientNameCode), ClientName(), Qt::CaseSensitive);
    const QString filter = tr("Executables (*.app);;All Files (*)");

    QString start = m_Form.m_pClientPathEdit->text();
    if (start.isEmpty() || !QFileInfo::exists(start))
        start = QCoreApplication::applicationDirPath();
    if (!start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    start += defaultName;
#else
    // The client is a program file of any name: list what can be run, from where a client is
    // most likely to be.
    const QString programs = tr("Programs (*)");
    const QString filter = programs + QStringLiteral(";;") + tr("All Files (*)");
    chooser.SetExecutablesFilter(programs);
    const QString start = ClientChooserStartPath(m_Form.m_pClientPathEdit->text());
#endif

    if (chooser.getOpenFileName(start, filter, QString(), nullptr, true))
        m_Form.m_pClientPathEdit->setText(chooser.GetFileName().ToQString());
}

QString CVLQtConfigDlg::ClientChooserStartPath(const QString& clientPath)
{
    if (!clientPath.isEmpty()) {
        const QFileInfo current(clientPath);
        if (current.exists())
            return current.absoluteFilePath();
        // A client that was moved or removed: its old folder is still the best guess.
        if (current.isAbsolute() && current.absoluteDir().exists())
            return current.absolutePath();
    }
    CVLString installed;
    if (CVLRUserPrefs::GetSystemClientFolder(installed) && QFileInfo(installed.ToQString()).isDir())
        return QFileInfo(installed.ToQString()).absoluteFilePath();
    return QDir::homePath();
}

void CVLQtConfigDlg::slotBrowseWebBrowser()
{
    QString start = m_Form.m_pClientPathEdit->text();
    if (start.isEmpty() || !QFileInfo::exists(start))
        start = QDir::currentPath();

    CMVQtFileDlg chooser(this);
    if (chooser.getOpenFileName(start, QString(), QString(), nullptr, true))
        m_Form.m_pBrowserPathEdit->setText(chooser.GetFileName().ToQString());
}

void CVLQtConfigDlg::accept()
{
    CVLRUserPrefs prefs;
    CopyControlsToPrefs(prefs);
    CVLString message;
    if (prefs.IsValid(&message) && prefs.FlushToReg(&message)) {
        CVLQtDlg::accept();
        return;
    }
    CVLQtMessageBox::VLCriticalBoxOk(this, message);
}

void CVLQtConfigDlg::reject()
{
    CVLRUserPrefs stored;
    stored.InitFromReg();
    CVLRUserPrefs edited;
    CopyControlsToPrefs(edited);
    if (CVLRUserPrefs::IsEqualTo(stored, edited)) {
        QDialog::reject();
        return;
    }
    const CVLQtMessageBox::Button answer = CVLQtMessageBox::VLQuestionBoxYesNoCancel(
        this, CVLString(tr("Changes have been made.\nDo you want to save the changes?")), QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        accept();
    else if (answer == QMessageBox::No)
        QDialog::reject();
}
