/*
 * Tests the dialog base class through ProbeDlg, a subclass whose overridden hooks only count their
 * calls. Each exec() runs an action queued on CMVQtModalHook from inside the dialog's modal loop,
 * so a test drives the shown dialog and then checks the counters after exec() returns. The static
 * application icon and icon file are shared by every dialog, so each test that sets them resets
 * them at its end.
 */
#include "CMVQtModalHook.h"
#include "CMVQtDlg.h"
#include "TestStrings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// Counts the hooks the base class calls.
class ProbeDlg : public CMVQtDlg
{
public:
    explicit ProbeDlg(bool initOk)
        : CMVQtDlg(nullptr, ""),
          m_bInitOk(initOk)
    {
        setWindowTitle(QStringLiteral("Probe dialog title"));
        QVBoxLayout* layout = new QVBoxLayout(this);
        QPushButton* help = new QPushButton(QStringLiteral("Help"), this);
        help->setObjectName(QStringLiteral("m_Help"));
        layout->addWidget(help);
    }
    void slotHelpFile() override { ++m_nHelp; }
    bool OnInitDialog() override
    {
        ++m_nInit;
        return m_bInitOk;
    }
    void SaveWindowState() override { ++m_nSaved; }

    // OnInitDialog returns this, so false makes exec() end before showing.
    bool m_bInitOk;
    int m_nInit = 0;
    int m_nHelp = 0;
    int m_nSaved = 0;
};
}  // namespace

TEST(DialogBaseTest, FailedInitialisationNeverShows)
{
    ProbeDlg dlg(false);
    EXPECT_EQ(dlg.exec(), 0);
    EXPECT_FALSE(dlg.WasShown());
    EXPECT_EQ(dlg.m_nInit, 1);
}

TEST(DialogBaseTest, FirstShowEscapeHelpAndDone)
{
    CMVQtModalHook::ClearActions();
    ProbeDlg dlg(true);
    EXPECT_TRUE(dlg.isSizeGripEnabled());
    // Queued before exec(); it runs once the dialog is shown, and Escape at its end ends the loop.
    CMVQtModalHook::EnqueueAction([&dlg](QWidget*) {
        EXPECT_TRUE(dlg.WasShown());
        // No object name: the window title names the saved state, blanks as "_".
        EXPECT_EQ(StdStr(dlg.GetStateName()), "Probe_dialog_title");
        EXPECT_EQ(dlg.height(), dlg.minimumSizeHint().height());
        // F1 and the button click each reach slotHelpFile, which is why m_nHelp is 2 afterwards.
        QTest::keyClick(&dlg, Qt::Key_F1);
        dlg.findChild<QPushButton*>(QStringLiteral("m_Help"))->click();
        dlg.SetIgnoreEscape(true);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible());
        dlg.SetIgnoreEscape(false);
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(dlg.m_nHelp, 2);
    // One closing saves the window state once.
    EXPECT_EQ(dlg.m_nSaved, 1);
    EXPECT_EQ(CMVQtModalHook::GetPendingActionCount(), 0);

    // Later runs skip the initialisation.
    CMVQtModalHook::EnqueueAction([&dlg](QWidget*) { dlg.accept(); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nInit, 1);
}

TEST(DialogBaseTest, DialogsTakeTheApplicationIcon)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    CMVQtDlg::mgAppIcon = QIcon(pixmap);
    ProbeDlg dlg(true);
    EXPECT_FALSE(dlg.windowIcon().isNull());
    // Rendered for 22 x 22; a smaller picture is not blown up.
    EXPECT_FALSE(CMVQtDlg::GetAppIconAsPixmap().isNull());
    EXPECT_LE(CMVQtDlg::GetAppIconAsPixmap().width(), 22);
    CMVQtDlg::mgAppIcon = QIcon();
}

// The picture is read when the first window needs it, not at start; a missing file leaves
// windows without an icon instead of failing them.
TEST(DialogBaseTest, ApplicationIconIsReadWhenFirstNeeded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("icon.png"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    ASSERT_TRUE(pixmap.save(file, "PNG"));

    // Cleared first so the dialog must load the icon from mgAppIconFile itself.
    CMVQtDlg::mgAppIcon = QIcon();
    CMVQtDlg::mgAppIconFile = file;
    EXPECT_TRUE(CMVQtDlg::mgAppIcon.isNull());
    {
        ProbeDlg dlg(true);
        EXPECT_FALSE(dlg.windowIcon().isNull());
        EXPECT_FALSE(CMVQtDlg::mgAppIcon.isNull());
    }

    CMVQtDlg::mgAppIcon = QIcon();
    CMVQtDlg::mgAppIconFile = dir.filePath(QStringLiteral("missing.png"));
    {
        ProbeDlg dlg(true);
        // A missing file may leave a null icon or one with no sizes; either passes.
        EXPECT_TRUE(dlg.windowIcon().isNull() || dlg.windowIcon().availableSizes().isEmpty());
    }
    CMVQtDlg::mgAppIcon = QIcon();
    CMVQtDlg::mgAppIconFile.clear();
}
