#include "CMVQtDlg.h"
#include "CVLApplicationSpecifics.h"
#include "CVLCommandLineOptions.h"
#include "CVLDisplayCheck.h"
#include "CVLTranslationInstaller.h"
#include "CVLURLRedirectorApp_Mac.h"

#include <QFileOpenEvent>
#include <QIcon>
#include <QString>
#include <QUrl>

#include <memory>

int main(int argc, char** argv)
{
    // First: placeholder replacement in every text shown reads it, from the options on.
    CVLApplicationSpecifics appSpecifics;

#if !defined(Q_OS_MACOS)
    // Answered in the terminal before any GUI exists, as the desktop's other programs do. The
    // macOS desktop passes arguments of its own and never an option meant for the program.
    int optionStatus = 0;
    CVLCommandLineOptions::Arguments arguments;
    if (CVLCommandLineOptions::AnswerBeforeGui(argc, argv, optionStatus, arguments))
        return optionStatus;

    // Without a display the toolkit would abort: one line, status 1.
    QString noDisplay;
    if (!CVLDisplayCheck::DisplayMayBeThere(noDisplay)) {
        CVLDisplayCheck::Report(noDisplay);
        return 1;
    }
#endif

    CMVQtDlg::EnableHighDpiBeforeApplication();
    CVLURLRedirectorApp::SetPluginLibraryPaths();

    std::unique_ptr<CVLURLRedirectorApp_Mac> app;
    {
        // A display that is named but cannot be opened ends here in the same line.
        CVLDisplayCheck::Guard guard;
        app = std::make_unique<CVLURLRedirectorApp_Mac>(argc, argv);
    }
    // Before any text is looked up: every box and message then speaks the user's language.
    CVLTranslationInstaller translations;
    CMVQtDlg::mgAppIconFile = QStringLiteral(":/vlurlredirector");

#if !defined(Q_OS_MACOS)
    // Desktops without open-URL events hand links over on the command line; they enter
    // through the same event the macOS desktop sends, so one path handles both.
    for (const char* link : arguments.links)
        QCoreApplication::postEvent(app.get(), new QFileOpenEvent(QUrl(QString::fromLocal8Bit(link))));
#endif

    const int status = app->exec();
    CMVQtDlg::mgAppIcon = QIcon();
    return status;
}
