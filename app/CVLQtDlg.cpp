/*
 * Base for the redirector's dialogs: after an accepted run it brings the parent window forward
 * again, unless that window is already the active one.
 */
#include "CVLQtDlg.h"

#include "MVQtWidgetUtils.h"

#include <QApplication>

CVLQtDlg::CVLQtDlg(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CMVQtDlg(parent, name, flags)
{
}

CVLQtDlg::~CVLQtDlg() = default;

void CVLQtDlg::HandleLookupObjectChanged(unsigned /*lookupType*/, unsigned /*objectID*/) {}

void CVLQtDlg::accept()
{
    QDialog::accept();
    QWidget* parent = parentWidget();
    if (parent && parent != QApplication::activeWindow())
        MVQtActivateWindow(parent);
}
