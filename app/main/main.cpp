#include "CMVQtDlg.h"
#include "CVLApplicationSpecifics.h"
#include "CVLCommandLineOptions.h"
#include "CVLDisplayCheck.h"
#include "CVLTranslationInstaller.h"
#include "CVLURLRedirectorApp_Mac.h"

#include <QIcon>
#include <QString>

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

    // The toolkit keeps these arguments for the application's life.
    CVLDisplayCheck::PlatformArguments toolkitArguments(argc, argv);
    std::unique_ptr<CVLURLRedirectorApp_Mac> app;
    {
        // A display that is named but cannot be opened ends here in the same line.
        CVLDisplayCheck::Guard guard(CVLDisplayCheck::PlatformToAskFor());
        app = std::make_unique<CVLURLRedirectorApp_Mac>(toolkitArguments.Count(), toolkitArguments.Values());
    }
    // Before any text is looked up: every box and message then speaks the user's language.
    CVLTranslationInstaller translations;
    CMVQtDlg::mgAppIconFile = QStringLiteral(":/vlurlredirector");

#if !defined(Q_OS_MACOS)
    // Desktops without open-URL events hand links over on the command line. Each goes to the
    // link's own check as the bytes it arrived as: the toolkit's URL class refuses links the
    // check accepts (a blank in the host, a 64-character label) and would drop them unanswered.
    for (const char* link : arguments.links)
        app->ReceiveLink(CVLString(link));
#endif

    const int status = app->exec();
    CMVQtDlg::mgAppIcon = QIcon();
    return status;
}
