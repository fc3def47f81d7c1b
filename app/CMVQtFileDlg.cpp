#include "CMVQtFileDlg.h"

#include "CMVQtModalHook.h"
#include "CVLFile.h"
#include "MVQtWidgetUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QWidget>

namespace {
// Between the chooser's file model and its views: while on, a file is listed only when the user
// may run it; folders always are, so the user can still go anywhere. (The model's own permission
// filters hide files that have a permission rather than those lacking one.)
class ExecutablesOnlyProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetOn(bool on)
    {
        if (on != m_On) {
            m_On = on;
            invalidateFilter();
        }
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (!m_On)
            return true;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr)
            return true;
        const QFileInfo info(files->filePath(files->index(row, 0, parent)));
        return info.isDir() || info.isExecutable();
    }

private:
    bool m_On = false;
};
}  // namespace

CMVQtFileDlg::CMVQtFileDlg(QWidget* parent)
    : QObject(parent)
{
}

CMVQtFileDlg::~CMVQtFileDlg() = default;

bool CMVQtFileDlg::getOpenFileName(const QString& startPath, const QString& filter, const QString& caption,
                                   CVLString* selectedFilter, bool native)
{
    QWidget* parentWidget = qobject_cast<QWidget*>(parent());
    // Built here rather than through QFileDialog's static function so that it goes to the screen
    // the way every other modal window does (and tests can answer it).
    QFileDialog dialog(parentWidget, caption, startPath, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const bool executables = !m_ExecutablesFilter.isEmpty();
    if (!native || executables)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (executables) {
        auto* proxy = new ExecutablesOnlyProxy(&dialog);
        dialog.setProxyModel(proxy);
        auto applyFilter = [proxy, this](const QString& nameFilter) {
            proxy->SetOn(nameFilter == m_ExecutablesFilter);
        };
        applyFilter(dialog.selectedNameFilter());
        connect(&dialog, &QFileDialog::filterSelected, proxy, applyFilter);
    }

    // Where the user comes back to, and what had the focus there.
    QPointer<QWidget> returnWindow(parentWidget ? parentWidget->window() : nullptr);
    QPointer<QWidget> returnFocus(returnWindow ? returnWindow->focusWidget() : nullptr);

    bool result = false;
    if (CMVQtModalHook::ExecModal(dialog) == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        const QString chosen = files.isEmpty() ? QString() : files.first();
        // A dangling link does not count as the file.
        if (!chosen.isEmpty() && CVLFile::DoesFileExist(CVLString(chosen), true)) {
            m_FileName = QDir::toNativeSeparators(chosen);
            if (selectedFilter)
                *selectedFilter = dialog.selectedNameFilter();
            result = true;
        }
    }
    QCoreApplication::processEvents();
    // The events just processed include the windowing system's answer to the chooser closing,
    // and that can leave no window of the program active at all (X11 without a window manager
    // puts the focus on the root window): keys would then act unseen in a dialog that shows no
    // focus and that a screen reader no longer follows. The window is given back explicitly.
    if (returnWindow && returnWindow->isVisible()) {
        if (returnFocus && returnFocus->window() == returnWindow && returnFocus->isVisible() &&
            returnFocus->isEnabled())
            returnFocus->setFocus(Qt::OtherFocusReason);
        MVQtActivateWindow(returnWindow);
    }
    return result;
}
