#include "AppTestSupport.h"

#include "CVLQtConfigDlg.h"
#include "CVLRUserPrefs.h"
#include "CVLTranslationInstaller.h"

#include <QAccessible>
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
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>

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

// ---------------------------------------------------------------------------------------------
// Keyboard and screen-reader use, checked through Qt's own accessibility interface: what a
// reader is told is what these interfaces answer.

namespace {
QAccessibleInterface* Info(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The object a reader is told has the focus in `dlg`, or null.
QObject* ReaderFocus(CVLQtConfigDlg& dlg)
{
    QAccessibleInterface* dialog = Info(&dlg);
    QAccessibleInterface* focused = dialog ? dialog->focusChild() : nullptr;
    return focused ? focused->object() : nullptr;
}

std::string NameOf(QObject* object)
{
    return object ? object->objectName().toStdString() : std::string("(nothing)");
}

// The window system activates a window shortly after it shows.
bool BecomesActive(QWidget& window)
{
    return QTest::qWaitFor([&]() { return QApplication::activeWindow() == &window; }, 5000);
}

// The widgets Tab visits from the focused one until it comes back there (at most 30 steps).
QList<QWidget*> TabChain()
{
    QList<QWidget*> chain;
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; start && i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
        chain.append(QApplication::focusWidget());
    }
    chain.append(start);
    return chain;
}
}  // namespace

TEST_F(ConfigDlgTest, CheckedRouteHasTheFocusAndIsTheTabStop)
{
    struct Row
    {
        const char* settings;
        const char* checked;  // object name of the radio the dialog opens on
        const char* other;
    };
    const Row rows[] = {
        {"", "m_pNativeRadio", "m_pWebRadio"},
        {"openpref:1\n", "m_pNativeRadio", "m_pWebRadio"},
        {"openpref:2\n", "m_pWebRadio", "m_pNativeRadio"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("settings \"") + r.settings + "\"");
        WriteSettings(r.settings);
        Run(true, [&](CVLQtConfigDlg& dlg) {
            auto* checked = dlg.findChild<QRadioButton*>(QString::fromLatin1(r.checked));
            auto* other = dlg.findChild<QRadioButton*>(QString::fromLatin1(r.other));
            ASSERT_TRUE(checked && other);
            ASSERT_TRUE(BecomesActive(dlg));
            EXPECT_EQ(NameOf(QApplication::focusWidget()), r.checked);
            EXPECT_EQ(NameOf(ReaderFocus(dlg)), r.checked);
            QAccessibleInterface* info = Info(checked);
            EXPECT_EQ(info->role(), QAccessible::RadioButton);
            EXPECT_TRUE(info->state().focused);
            EXPECT_TRUE(info->state().checked);

            // Tab passes the group once, on its checked choice.
            QList<QWidget*> chain = TabChain();
            EXPECT_EQ(chain.count(checked), 1);
            EXPECT_EQ(chain.count(other), 0);
            EXPECT_GE(chain.size(), 4) << "Tab goes on to the other controls";

            // An arrow key moves the choice, and the Tab stop goes with it.
            checked->setFocus(Qt::TabFocusReason);
            QTest::keyClick(checked, r.checked == std::string("m_pNativeRadio") ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_TRUE(other->isChecked());
            EXPECT_EQ(NameOf(ReaderFocus(dlg)), r.other);
            chain = TabChain();
            EXPECT_EQ(chain.count(other), 1);
            EXPECT_EQ(chain.count(checked), 0);
            checked->setChecked(true);  // as stored: Cancel closes without asking
            ClickCancel(dlg);
        });
    }

    // A locked choice is not a stop at all; the dialog opens on the path.
    WriteSettings("openpref:1\n");
    Run(false, [&](CVLQtConfigDlg& dlg) {
        ASSERT_TRUE(BecomesActive(dlg));
        EXPECT_EQ(NameOf(ReaderFocus(dlg)), "m_pClientPathEdit");
        ClickCancel(dlg);
    });
}

TEST_F(ConfigDlgTest, ReadersHearWhatEachControlIsInEnglishAndGerman)
{
    // German from the catalogue the program ships: where it translates a text, the reader hears
    // the translation, and it is not the English text; where it does not yet, English.
    const QString catalogues = QStringLiteral(VL_BINARY_DIR "/app/translations");
    const char* const context = "CVLQtConfigDlg_ui";
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        std::unique_ptr<CVLTranslationInstaller> german;
        if (language == std::string("de")) {
            german = std::make_unique<CVLTranslationInstaller>(QLocale(QLocale::German), catalogues);
            ASSERT_TRUE(german->HasAppCatalogue()) << "no compiled catalogue in " << catalogues.toStdString();
        }
        const QString chooserText = QCoreApplication::translate(context, "Choose the client program");
        const QString unit = QCoreApplication::translate(context, "seconds");
        ASSERT_FALSE(chooserText.isEmpty());
        if (german) {
            EXPECT_NE(unit, QStringLiteral("seconds"));
        }
        Run(true, [&](CVLQtConfigDlg& dlg) {
            const Ui_CVLQtConfigDlg_ui& f = dlg.GetForm();
            // The chooser button keeps its short text, and says what it does.
            EXPECT_EQ(f.m_pBrowseClientBtn->text(), QCoreApplication::translate(context, "&..."));
            QAccessibleInterface* chooser = Info(f.m_pBrowseClientBtn);
            EXPECT_EQ(chooser->role(), QAccessible::Button);
            EXPECT_EQ(chooser->text(QAccessible::Name), chooserText);
            EXPECT_EQ(f.m_pBrowseClientBtn->toolTip(), chooserText);
            // The timeout says its unit.
            QAccessibleInterface* timeout = Info(f.m_spnTimeout);
            EXPECT_EQ(timeout->role(), QAccessible::SpinBox);
            EXPECT_EQ(timeout->text(QAccessible::Description), unit);
            EXPECT_EQ(f.m_lblSeconds->text(), unit);
            ClickCancel(dlg);
        });
    }
}

TEST_F(ConfigDlgTest, FocusComesBackAfterTheClientChooserHoweverItEnds)
{
    const std::string client = Home() + "/alm-client";
    WriteFile(client, "#!/bin/sh\n", 0755);
    struct Row
    {
        const char* name;
        std::function<void(QFileDialog&)> end;
        bool chosen;
    };
    const Row rows[] = {
        {"name typed and Enter",
         [&](QFileDialog& chooser) {
             auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             ASSERT_NE(name, nullptr);
             name->clear();
             QTest::keyClicks(name, QString::fromStdString(client));
             QTest::keyClick(name, Qt::Key_Return);
         },
         true},
        {"picked from the list",
         [&](QFileDialog& chooser) {
             chooser.setDirectory(QString::fromStdString(Home()));
             ASSERT_EQ(ListedNames(chooser, "alm-client"), "alm-client");
             auto* view = chooser.findChild<QListView*>(QStringLiteral("listView"));
             ASSERT_NE(view, nullptr);
             view->setFocus();
             QTest::keyClick(view, Qt::Key_Home);
             QTest::keyClick(view, Qt::Key_Return);
         },
         true},
        {"Escape", [](QFileDialog& chooser) { QTest::keyClick(&chooser, Qt::Key_Escape); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Run(true, [&](CVLQtConfigDlg& dlg) {
            QPushButton* button = dlg.GetForm().m_pBrowseClientBtn;
            ASSERT_TRUE(BecomesActive(dlg));
            button->setFocus(Qt::ShortcutFocusReason);
            bool seen = false;
            bool ended = false;
            CMVQtModalHook::EnqueueAction([&](QWidget* w) {
                seen = true;
                auto* chooser = qobject_cast<QFileDialog*>(w);
                if (chooser != nullptr) {
                    ASSERT_TRUE(BecomesActive(*chooser));
                    r.end(*chooser);
                    ended = !chooser->isVisible();
                }
                if (w->isVisible())
                    QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            });
            // The button's mnemonic, as a keyboard user opens the chooser.
            // (the button then shows itself pressed for a moment before the chooser opens).
            QTest::keyClick(&dlg, Qt::Key_Period, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&]() { return seen; }, 5000)) << "Alt+. opened no chooser";
            EXPECT_TRUE(ended) << "the chooser did not end the way the row says";
            EXPECT_EQ(dlg.GetForm().m_pClientPathEdit->text().toStdString(), r.chosen ? client : std::string());

            // The dialog is the active window again, with the focus where it was.
            EXPECT_TRUE(BecomesActive(dlg));
            EXPECT_TRUE(Info(&dlg)->state().active);
            EXPECT_EQ(QApplication::focusWidget(), button);
            EXPECT_EQ(NameOf(ReaderFocus(dlg)), "m_pBrowseClientBtn");
            EXPECT_TRUE(Info(button)->state().focused);
            // Keys act in it, seen: Escape reaches the dialog.
            dlg.GetForm().m_pClientPathEdit->clear();
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused != nullptr ? focused : &dlg, Qt::Key_Escape);
            EXPECT_FALSE(dlg.isVisible());
        });
    }
}
