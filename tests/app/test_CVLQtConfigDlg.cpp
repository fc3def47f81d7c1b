#include "AppTestSupport.h"

#include "CVLQtConfigDlg.h"
#include "CVLRUserPrefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <functional>

namespace {
const QString kClientPathText = QStringLiteral(
    "Choose a valid Corvane ALM Client executable to launch if there is no open client to handle the link.");
const QString kChangesText = QStringLiteral("Changes have been made.\nDo you want to save the changes?");

class ConfigDlgTest : public RedirectorHomeTest
{
protected:
    // Runs the dialog; `drive` works on it from inside its event loop.
    int Run(bool allowChoice, std::function<void(CVLQtConfigDlg&)> drive)
    {
        CVLQtConfigDlg dlg(nullptr, allowChoice);
        CMVQtModalHook::EnqueueAction([&dlg, drive](QWidget* w) {
            EXPECT_EQ(w, &dlg);
            drive(dlg);
        });
        return dlg.exec();
    }

    static void ClickOk(CVLQtConfigDlg& dlg) { dlg.GetForm().buttonBox->button(QDialogButtonBox::Ok)->click(); }
    static void ClickCancel(CVLQtConfigDlg& dlg) { dlg.GetForm().buttonBox->button(QDialogButtonBox::Cancel)->click(); }

    static CVLRUserPrefs Stored()
    {
        CVLRUserPrefs prefs;
        prefs.InitFromReg();
        return prefs;
    }
};
}  // namespace

TEST_F(ConfigDlgTest, FirstRunShowsNativeClientAndRefusesOkWithoutPath)
{
    SeenBox box;
    bool stayedOpen = false;
    const int result = Run(true, [&](CVLQtConfigDlg& dlg) {
        const Ui_CVLQtConfigDlg_ui& f = dlg.GetForm();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Corvane ALM URL Redirector"));
        EXPECT_EQ(dlg.objectName(), QStringLiteral("CVLQtConfigDlg_ui"));
        EXPECT_EQ(f.m_pNativeRadio->text(), QStringLiteral("&Use the Corvane ALM Client"));
        EXPECT_TRUE(f.m_pNativeRadio->isChecked());
        EXPECT_FALSE(f.m_pWebRadio->isChecked());
        EXPECT_TRUE(f.m_pClientPathEdit->text().isEmpty());
        EXPECT_EQ(f.m_pClientPathEdit->maxLength(), 1024);
        EXPECT_EQ(f.m_spnTimeout->value(), 2);
        EXPECT_FALSE(f.m_pBrowseWebFrame->isVisible());
        // Word-wrapping labels are widened on first show.
        EXPECT_GE(f.label->minimumWidth(), 400);

        AnswerBox(box, QMessageBox::Ok);
        ClickOk(dlg);
        stayedOpen = dlg.isVisible();
        ClickCancel(dlg);  // nothing changed: closes without asking
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text, kClientPathText);
    EXPECT_EQ(box.title, QStringLiteral("Corvane ALM URL Redirector"));
}

TEST_F(ConfigDlgTest, RadioButtonsEnableThePathRow)
{
    Run(true, [&](CVLQtConfigDlg& dlg) {
        const Ui_CVLQtConfigDlg_ui& f = dlg.GetForm();
        EXPECT_TRUE(f.m_pClientPathEdit->isEnabled());
        EXPECT_TRUE(f.m_pBrowseClientBtn->isEnabled());
        f.m_pWebRadio->click();
        EXPECT_FALSE(f.m_pClientPathEdit->isEnabled());
        EXPECT_FALSE(f.m_pBrowseClientBtn->isEnabled());
        EXPECT_TRUE(f.m_pBrowserPathEdit->isEnabled());
        f.m_pNativeRadio->click();
        EXPECT_TRUE(f.m_pClientPathEdit->isEnabled());
        EXPECT_TRUE(f.m_pBrowseClientBtn->isEnabled());
        EXPECT_FALSE(f.m_pBrowserPathEdit->isEnabled());
        ClickCancel(dlg);
    });
}

TEST_F(ConfigDlgTest, WithoutAllowChoiceOnlyPathAndTimeoutCanChange)
{
    Run(false, [&](CVLQtConfigDlg& dlg) {
        const Ui_CVLQtConfigDlg_ui& f = dlg.GetForm();
        EXPECT_FALSE(f.m_pNativeRadio->isEnabled());
        EXPECT_FALSE(f.m_pWebRadio->isEnabled());
        EXPECT_TRUE(f.m_pClientPathEdit->isEnabled());
        EXPECT_TRUE(f.m_pBrowseClientBtn->isEnabled());
        EXPECT_TRUE(f.m_spnTimeout->isEnabled());
        ClickCancel(dlg);
    });
}

TEST_F(ConfigDlgTest, BrowserChoiceSavesOpenPreferenceTwoWithoutPath)
{
    const int result = Run(true, [&](CVLQtConfigDlg& dlg) {
        dlg.GetForm().m_pWebRadio->click();
        ClickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const CVLRUserPrefs stored = Stored();
    EXPECT_EQ(stored.GetLinkOpenPref(), 2);
    EXPECT_EQ(stored.GetClientTimeout(), 2000);
    EXPECT_NE(ReadSettings().find("openpref:2"), std::string::npos);
}

TEST_F(ConfigDlgTest, NativeChoiceWithExistingPathSaves)
{
    const std::string client = Home() + "/Client.app";
    ::mkdir(client.c_str(), 0755);
    const int result = Run(true, [&](CVLQtConfigDlg& dlg) {
        dlg.GetForm().m_pClientPathEdit->setText(QString::fromStdString(client));
        dlg.GetForm().m_spnTimeout->setValue(7);
        ClickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const CVLRUserPrefs stored = Stored();
    EXPECT_EQ(stored.GetLinkOpenPref(), 1);
    EXPECT_EQ(StdStr(stored.GetClientPath()), client);
    EXPECT_EQ(stored.GetClientTimeout(), 7000);
}

TEST_F(ConfigDlgTest, CancelAfterAChangeAsks)
{
    WriteSettings("openpref:2\ndefaultclienttimeout:3000\n");
    const std::string before = ReadSettings();

    struct Row
    {
        const char* name;
        QMessageBox::StandardButton answer;
        int expectedResult;
        bool expectStillOpen;  // after the question
        int expectedStoredTimeout;
    };
    // clang-format off
    const Row rows[] = {
        {"No discards",        QMessageBox::No,     QDialog::Rejected, false, 3000},
        {"Yes saves",          QMessageBox::Yes,    QDialog::Accepted, false, 9000},
        {"Cancel stays open",  QMessageBox::Cancel, QDialog::Rejected, true,  3000},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WriteSettings(before);
        SeenBox question;
        bool stillOpen = false;
        const int result = Run(true, [&](CVLQtConfigDlg& dlg) {
            EXPECT_EQ(dlg.GetForm().m_spnTimeout->value(), 3);
            dlg.GetForm().m_spnTimeout->setValue(9);
            AnswerBox(question, r.answer);
            ClickCancel(dlg);
            stillOpen = dlg.isVisible();
            if (stillOpen) {
                dlg.GetForm().m_spnTimeout->setValue(3);  // back to what is stored
                ClickCancel(dlg);
            }
        });
        EXPECT_EQ(result, r.expectedResult);
        EXPECT_EQ(stillOpen, r.expectStillOpen);
        EXPECT_EQ(question.icon, QMessageBox::Question);
        EXPECT_EQ(question.text, kChangesText);
        EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(question.defaultButton, QMessageBox::Cancel);
        EXPECT_EQ(Stored().GetClientTimeout(), r.expectedStoredTimeout);
    }
}

TEST_F(ConfigDlgTest, StoredChoiceDecidesWhichControlsAreEnabled)
{
    // The path row belongs to the native client: enabled exactly when that choice is checked,
    // from the moment the dialog opens, whatever was stored and whether or not the choice
    // itself is locked. "Not chosen" opens as the native client.
    struct Row
    {
        const char* settings;
        bool native;
    };
    const Row rows[] = {
        {"", true},
        {"openpref:0\n", true},
        {"openpref:1\n", true},
        {"openpref:2\n", false},
    };
    for (const Row& r : rows)
        for (bool allowChoice : {true, false}) {
            SCOPED_TRACE(std::string("settings \"") + r.settings + "\", allow choice " + (allowChoice ? "on" : "off"));
            WriteSettings(r.settings);
            Run(allowChoice, [&](CVLQtConfigDlg& dlg) {
                const Ui_CVLQtConfigDlg_ui& f = dlg.GetForm();
                EXPECT_EQ(f.m_pNativeRadio->isChecked(), r.native);
                EXPECT_EQ(f.m_pWebRadio->isChecked(), !r.native);
                EXPECT_EQ(f.m_pNativeRadio->isEnabled(), allowChoice);
                EXPECT_EQ(f.m_pWebRadio->isEnabled(), allowChoice);
                EXPECT_EQ(f.m_pClientPathEdit->isEnabled(), r.native);
                EXPECT_EQ(f.m_pBrowseClientBtn->isEnabled(), r.native);
                EXPECT_EQ(f.m_pBrowserPathEdit->isEnabled(), !r.native);
                EXPECT_EQ(f.m_pBrowseWebBtn->isEnabled(), !r.native);
                EXPECT_TRUE(f.m_spnTimeout->isEnabled());
                ClickCancel(dlg);
            });
        }
}

TEST_F(ConfigDlgTest, TimeoutIsShownInWholeSeconds)
{
    // 2500 ms shows as 2 and saves back as 2000.
    WriteSettings("openpref:2\ndefaultclienttimeout:2500\n");
    int shown = 0;
    Run(true, [&](CVLQtConfigDlg& dlg) {
        shown = dlg.GetForm().m_spnTimeout->value();
        ClickOk(dlg);
    });
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Stored().GetClientTimeout(), 2000);

    // 500 ms shows as the minimum 1 second, which differs from what is stored: Cancel asks.
    WriteSettings("openpref:2\ndefaultclienttimeout:500\n");
    SeenBox question;
    Run(true, [&](CVLQtConfigDlg& dlg) {
        shown = dlg.GetForm().m_spnTimeout->value();
        AnswerBox(question, QMessageBox::No);
        ClickCancel(dlg);
    });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(question.shown);
    EXPECT_EQ(Stored().GetClientTimeout(), 500);
}

TEST_F(ConfigDlgTest, EscapeAndWindowCloseGoThroughReject)
{
    WriteSettings("openpref:2\n");
    // Escape without changes closes at once.
    EXPECT_EQ(Run(true, [](CVLQtConfigDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }), QDialog::Rejected);

    // Closing the window after a change asks; Cancel keeps the window open.
    SeenBox question;
    bool closeAccepted = true;
    const int result = Run(true, [&](CVLQtConfigDlg& dlg) {
        dlg.GetForm().m_spnTimeout->setValue(5);
        AnswerBox(question, QMessageBox::Cancel);
        QCloseEvent close;
        QApplication::sendEvent(&dlg, &close);
        closeAccepted = close.isAccepted();
        EXPECT_TRUE(dlg.isVisible());
        dlg.GetForm().m_spnTimeout->setValue(2);
        QTest::keyClick(&dlg, Qt::Key_F1);  // help does nothing here
        EXPECT_TRUE(dlg.isVisible());
        ClickCancel(dlg);
    });
    EXPECT_TRUE(question.shown);
    EXPECT_FALSE(closeAccepted);
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(ConfigDlgTest, CopyControlsToPrefs)
{
    CVLQtConfigDlg dlg(nullptr, true);
    const Ui_CVLQtConfigDlg_ui& f = dlg.GetForm();
    f.m_pClientPathEdit->setText(QStringLiteral("/opt/Corvane ALM Client.app"));
    f.m_spnTimeout->setValue(12);
    CVLRUserPrefs prefs;
    dlg.CopyControlsToPrefs(prefs);
    EXPECT_EQ(prefs.GetLinkOpenPref(), 1);
    EXPECT_EQ(StdStr(prefs.GetClientPath()), "/opt/Corvane ALM Client.app");
    EXPECT_EQ(prefs.GetClientTimeout(), 12000);
    f.m_pWebRadio->setChecked(true);
    dlg.CopyControlsToPrefs(prefs);
    EXPECT_EQ(prefs.GetLinkOpenPref(), 2);
}

namespace {
// The names the file chooser lists in its current folder, sorted and joined by blanks, once its
// background listing has settled on `expected` or after a few seconds, whichever comes first.
std::string ListedNames(QFileDialog& chooser, const std::string& expected)
{
    auto* view = chooser.findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr || view->model() == nullptr)
        return "(no list of files)";
    std::string listed;
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QStringList names;
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(folder); ++row)
            names.append(view->model()->index(row, 0, folder).data().toString());
        names.sort();
        listed = names.join(QLatin1Char(' ')).toStdString();
    } while (listed != expected && clock.elapsed() < 5000);
    return listed;
}

void WriteFile(const std::string& path, const std::string& text, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

// Clicks the browse button of the client path; `drive` gets the chooser, which is closed
// afterwards in any case, so that a failed expectation cannot leave the test waiting.
void BrowseClient(CVLQtConfigDlg& dlg, std::function<void(QFileDialog&)> drive)
{
    bool seen = false;
    CMVQtModalHook::EnqueueAction([&](QWidget* w) {
        auto* chooser = qobject_cast<QFileDialog*>(w);
        if (chooser != nullptr) {
            seen = true;
            drive(*chooser);
        }
        if (w->isVisible())
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
    });
    dlg.GetForm().m_pBrowseClientBtn->click();
    EXPECT_TRUE(seen) << "no file chooser opened";
}
}  // namespace

#if !defined(Q_OS_MACOS)
TEST_F(ConfigDlgTest, ClientChooserListsProgramsFromWhereTheClientIs)
{
    // Linux clients are program files of any name: no bundle name is proposed, only files the
    // user may run are listed (folders too), and the chooser opens where a client is most likely.
    const std::string current = Home() + "/current";      // the folder of the client in the field
    const std::string installed = Home() + "/installed";  // the folder the system file names
    ::mkdir(current.c_str(), 0755);
    ::mkdir((current + "/sub").c_str(), 0755);
    ::mkdir(installed.c_str(), 0755);
    WriteFile(current + "/alm-client", "#!/bin/sh\n", 0755);
    WriteFile(current + "/notes.txt", "text\n", 0644);
    const std::string systemFile = Home() + "/vlclient.conf";

    struct Row
    {
        const char* name;
        std::string clientPath;      // in the path field
        std::string systemFileText;  // "" writes no system file
        std::string folder;
        std::string proposed;  // the file proposed, if any
    };
    const std::string installedLine = "ApplicationDirectory:" + installed + "\n";
    const Row rows[] = {
        {"the current client", current + "/alm-client", installedLine, current, current + "/alm-client"},
        {"a client that went away", current + "/gone", installedLine, current, ""},
        {"the installation folder", "", "ApplicationDirectory:" + installed + "/\n", installed, ""},
        {"an installation folder that does not exist", "", "ApplicationDirectory:" + Home() + "/nowhere\n", Home(), ""},
        {"a relative path", "alm-client", installedLine, installed, ""},
        {"no system file", Home() + "/nowhere/client", "", Home(), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ::unlink(systemFile.c_str());
        if (!r.systemFileText.empty())
            WriteFile(systemFile, r.systemFileText, 0644);
        g_spApplicationSpecifics->SetClientConfigFile(CVLString(systemFile.c_str()));
        Run(true, [&](CVLQtConfigDlg& dlg) {
            dlg.GetForm().m_pClientPathEdit->setText(QString::fromStdString(r.clientPath));
            BrowseClient(dlg, [&](QFileDialog& chooser) {
                EXPECT_EQ(chooser.directory().absolutePath().toStdString(), r.folder);
                EXPECT_EQ(chooser.fileMode(), QFileDialog::ExistingFile);
                EXPECT_EQ(chooser.nameFilters().join(QStringLiteral(";;")).toStdString(),
                          "Programs (*);;All Files (*)");
                QStringList selected = chooser.selectedFiles();
                selected.removeAll(QString::fromStdString(r.folder));  // a folder alone proposes nothing
                EXPECT_EQ(selected.join(QLatin1Char(' ')).toStdString(), r.proposed);
            });
            // A cancelled chooser leaves the field alone.
            EXPECT_EQ(dlg.GetForm().m_pClientPathEdit->text().toStdString(), r.clientPath);
            dlg.GetForm().m_pClientPathEdit->setText(QString());
            ClickCancel(dlg);
        });
    }

    // What is listed, and the choice reaching the path field.
    Run(true, [&](CVLQtConfigDlg& dlg) {
        dlg.GetForm().m_pClientPathEdit->setText(QString::fromStdString(current + "/sub"));
        BrowseClient(dlg, [&](QFileDialog& chooser) {
            chooser.setDirectory(QString::fromStdString(current));
            EXPECT_EQ(ListedNames(chooser, "alm-client sub"), "alm-client sub");
            // The user picks the second file type from the list.
            auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            QTest::keyClick(types, Qt::Key_Down);
            EXPECT_EQ(chooser.selectedNameFilter(), QStringLiteral("All Files (*)"));
            EXPECT_EQ(ListedNames(chooser, "alm-client notes.txt sub"), "alm-client notes.txt sub");
            auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, QStringLiteral("alm-client"));
            auto* buttons = chooser.findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            buttons->button(QDialogButtonBox::Open)->click();
        });
        EXPECT_EQ(dlg.GetForm().m_pClientPathEdit->text().toStdString(), current + "/alm-client");
        dlg.GetForm().m_pClientPathEdit->setText(QString());
        ClickCancel(dlg);
    });
}
#else
TEST_F(ConfigDlgTest, ClientChooserProposesTheClientBundle)
{
    // macOS clients are application bundles: with no client set, the chooser proposes the
    // client's bundle beside the redirector's own.
    Run(true, [&](CVLQtConfigDlg& dlg) {
        BrowseClient(dlg, [&](QFileDialog& chooser) {
            EXPECT_EQ(chooser.directory().absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
            EXPECT_EQ(chooser.nameFilters().join(QStringLiteral(";;")).toStdString(),
                      "Executables (*.app);;All Files (*)");
            EXPECT_TRUE(chooser.selectedFiles().value(0).endsWith(QStringLiteral("/Corvane ALM Client.app")));
        });
        ClickCancel(dlg);
    });
}
#endif
