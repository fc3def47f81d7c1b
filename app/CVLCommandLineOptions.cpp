#include "CVLCommandLineOptions.h"

#include "CVLRUserPrefs.h"
#include "CVLTranslationInstaller.h"
#include "CVLURLRedirectorApp.h"

#include <QCoreApplication>

#include <cstring>

namespace {
const char* const kProgramName = "vlurlredirector";

void Write(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

// The index of the first argument that starts with "-", or 0 when there is none.
int FirstOption(int argc, const char* const* argv)
{
    for (int i = 1; argv && i < argc; ++i)
        if (argv[i] && argv[i][0] == '-')
            return i;
    return 0;
}
}  // namespace

CVLCommandLineOptions::answer CVLCommandLineOptions::Classify(int argc, const char* const* argv)
{
    const int i = FirstOption(argc, argv);
    if (i == 0)
        return answerNone;
    if (std::strcmp(argv[i], "--help") == 0)
        return answerHelp;
    if (std::strcmp(argv[i], "--version") == 0)
        return answerVersion;
    return answerUsageError;
}

QString CVLCommandLineOptions::VersionLine()
{
    QString version;
    CVLURLRedirectorApp::GetVersionStr(version);
    return QString::fromLatin1(kProgramName) + QLatin1Char(' ') + version.section(QLatin1Char('\n'), 0, 0);
}

QString CVLCommandLineOptions::UsageText()
{
    CVLString settings;
    CVLRUserPrefs().GetPrefsLocStr(settings);
    const QString name = QString::fromLatin1(kProgramName);
    return QCoreApplication::translate("CVLCommandLineOptions", "Usage: %1 LINK\n"
                                                                "       %1 --help | --version\n")
               .arg(name) +
           QLatin1Char('\n') +
           QCoreApplication::translate(
               "CVLCommandLineOptions",
               "Opens one Corvane ALM vlstudio:// link in the native client or, through the\n"
               "link's server, in the web client in the default browser. The desktop starts it\n"
               "for every vlstudio:// link the user opens.\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate("CVLCommandLineOptions",
                                       "Special links:\n"
                                       "  vlstudio://config         opens the preferences dialog\n"
                                       "  vlstudio://print_version  shows the version\n"
                                       "  vlstudio://print_debug    shows diagnostic information\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate("CVLCommandLineOptions", "Options:\n"
                                                                "  --help     shows this text and exits\n"
                                                                "  --version  shows the version and exits\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate("CVLCommandLineOptions", "Settings file: %1\n"
                                                                "Manual: man %2\n")
               .arg(QStringLiteral("~/") + settings.ToQString(), name);
}

int CVLCommandLineOptions::Print(answer a, const char* option, std::FILE* out, std::FILE* err)
{
    switch (a) {
    case answerHelp:
        Write(out, UsageText());
        return 0;
    case answerVersion:
        Write(out, VersionLine() + QLatin1Char('\n'));
        return 0;
    case answerNone:
    case answerUsageError:
        break;
    }
    Write(err, QCoreApplication::translate("CVLCommandLineOptions", "%1: unknown option: %2\n")
                       .arg(QString::fromLatin1(kProgramName), QString::fromLocal8Bit(option ? option : "")) +
                   UsageText());
    return 2;
}

bool CVLCommandLineOptions::AnswerBeforeGui(int& argc, char** argv, int& status)
{
    const answer a = Classify(argc, argv);
    if (a == answerNone)
        return false;
    const QByteArray option(argv[FirstOption(argc, argv)]);
    // A plain core application: enough for the translation lookup, and it never asks for a display.
    QCoreApplication core(argc, argv);
    CVLTranslationInstaller translations;
    status = Print(a, option.constData(), stdout, stderr);
    return true;
}
