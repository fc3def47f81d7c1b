/*
 * Answers the redirector's terminal options before any GUI exists. AnswerBeforeGui runs Parse over
 * argv. When the first option yields an answer other than answerNone, it builds a plain
 * QCoreApplication and a translation installer. It then either resolves the link through
 * PrintWebAddress or writes help, version or a usage error through Print, and hands back the exit
 * status. Parse stores pointers into argv rather than copies, so the Arguments it returns are only
 * usable while argv is.
 */
#include "CVLCommandLineOptions.h"

#include "CMVQtModalHook.h"
#include "CVLHyperlink.h"
#include "CVLOutsideText.h"
#include "CVLRUserPrefs.h"
#include "CVLTranslationInstaller.h"
#include "CVLURLRedirectorApp.h"
#include "CVLWebAddressResolver.h"

#include <QCoreApplication>

#include <cstring>

namespace {
const char* const kProgramName = "vlurlredirector";
const char* const kWebAddressOption = "--web-address";

// Always encodes as UTF-8 and flushes at once, so the answer reaches the terminal or pipe before
// the process exits, even on a buffered stream.
void Write(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

// Looks text up in the same "CVLCommandLineOptions" context as the usage text, so one catalogue
// section holds both.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CVLCommandLineOptions", text);
}
}  // namespace

// Scans from argv[1]. Arguments not starting with '-', and every argument after "--", go to links
// in order. The first other argument sets what and option, and later options are skipped. Example:
// "a --version --bogus b" gives links {a, b} and answerVersion. A lone "-" starts with '-' and
// matches nothing, so it becomes an unknown option.
CVLCommandLineOptions::Arguments CVLCommandLineOptions::Parse(int argc, const char* const* argv)
{
    Arguments parsed;
    bool optionsEnded = false;
    // A null argv yields an empty result; null entries inside it are skipped rather than
    // dereferenced.
    for (int i = 1; argv && i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr)
            continue;
        if (optionsEnded || argument[0] != '-') {
            parsed.links.push_back(argument);
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (parsed.what != answerNone)
            continue;  // the first option decides
        parsed.option = argument;
        // The length of "--web-address", 13, is used for the "=" form: "--web-address=LINK"
        // matches on those 13 characters, has '=' at index 13, and the link is the rest.
        // "--web-address=" alone gives an empty link that is still answerWebAddress.
        const size_t webLength = std::strlen(kWebAddressOption);
        if (std::strcmp(argument, "--help") == 0)
            parsed.what = answerHelp;
        else if (std::strcmp(argument, "--version") == 0)
            parsed.what = answerVersion;
        else if (std::strcmp(argument, kWebAddressOption) == 0) {
            // The next argument is the link, whatever it looks like; a "--" before it (as
            // in "--web-address -- -link-starting-with-a-dash") only ends the options.
            if (i + 1 < argc && argv[i + 1] != nullptr && std::strcmp(argv[i + 1], "--") == 0) {
                // The "--" is consumed here, and it also turns every later argument into a link.
                optionsEnded = true;
                ++i;
            }
            // With nothing after the option, it stays as the culprit, which Print reports as
            // needing a link.
            if (i + 1 < argc && argv[i + 1] != nullptr) {
                parsed.what = answerWebAddress;
                // Consuming the link with ++i keeps it out of links, even when it starts with '-'.
                parsed.webAddressLink = argv[++i];
            } else
                parsed.what = answerUsageError;
        } else if (std::strncmp(argument, kWebAddressOption, webLength) == 0 && argument[webLength] == '=') {
            parsed.what = answerWebAddress;
            parsed.webAddressLink = argument + webLength + 1;
        } else
            parsed.what = answerUsageError;
    }
    // One link to resolve, and nothing else to open.
    if (parsed.what == answerWebAddress && !parsed.links.empty()) {
        // The first extra link becomes the culprit. Example: "--web-address L extra" is a usage
        // error naming "extra", which Print words as an unexpected argument.
        parsed.what = answerUsageError;
        parsed.option = parsed.links.front();
    }
    return parsed;
}

// section(..., 0, 0) keeps only the text before the first newline of the version string, however
// many lines it has.
QString CVLCommandLineOptions::VersionLine()
{
    QString version;
    CVLURLRedirectorApp::GetVersionStr(version);
    return QString::fromLatin1(kProgramName) + QLatin1Char(' ') + version.section(QLatin1Char('\n'), 0, 0);
}

// The text is built from several translate calls, so each paragraph is its own catalogue entry.
// arg(name) fills every %1 of the first entry, three times. The settings location is shown with
// "~/" put in front of the string GetPrefsLocStr gives.
QString CVLCommandLineOptions::UsageText()
{
    CVLString settings;
    CVLRUserPrefs().GetPrefsLocStr(settings);
    const QString name = QString::fromLatin1(kProgramName);
    return QCoreApplication::translate("CVLCommandLineOptions", "Usage: %1 LINK\n"
                                                                "       %1 --web-address LINK\n"
                                                                "       %1 --help | --version\n")
               .arg(name) +
           QLatin1Char('\n') +
           QCoreApplication::translate("CVLCommandLineOptions",
                                       "Every argument that is not an option is a link; several links are\n"
                                       "handled one after the other, in the order given, and the exit\n"
                                       "status is 1 when one of them was not handed on.\n") +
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
           QCoreApplication::translate("CVLCommandLineOptions",
                                       "  --web-address LINK\n"
                                       "             prints the web client's address of the link's item (asks\n"
                                       "             the link's server; no display, browser or box) and exits\n"
                                       "  --         ends the options: every later argument is a link\n") +
           QCoreApplication::translate("CVLCommandLineOptions",
                                       "  --web-address -- LINK\n"
                                       "             the same, for a LINK given after \"--\"\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate("CVLCommandLineOptions",
                                       "Exit status:\n"
                                       "  0  the link was handed on (the browser asked, the client took the\n"
                                       "     link or was started, a special link did its job, the preferences\n"
                                       "     saved), or the option was answered\n"
                                       "  1  the link was not handed on (an error was shown, the user\n"
                                       "     cancelled, or no display could be opened)\n"
                                       "  2  the command line was not understood\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate("CVLCommandLineOptions", "Settings file: %1\n"
                                                                "Manual: man %2\n")
               .arg(QStringLiteral("~/") + settings.ToQString(), name);
}

// Only help and version go to out, with status 0. Every other answer falls through to an error
// line plus the usage on err, with status 2.
int CVLCommandLineOptions::Print(const Arguments& arguments, std::FILE* out, std::FILE* err)
{
    const QString name = QString::fromLatin1(kProgramName);
    // The culprit is converted from the local encoding and made harmless for a single line before
    // it is echoed; a null option shows as empty.
    const QString culprit = CVLOutsideText::MakeHarmless(
        QString::fromLocal8Bit(arguments.option ? arguments.option : ""), CVLOutsideText::shownInLine);
    switch (arguments.what) {
    case answerHelp:
        Write(out, UsageText());
        return 0;
    case answerVersion:
        Write(out, VersionLine() + QLatin1Char('\n'));
        return 0;
    case answerNone:
    case answerWebAddress:
    case answerUsageError:
        break;
    }
    QString problem;
    // The message depends on the culprit's form. The bare "--web-address" means its link was
    // missing. A culprit not starting with '-' is a link left over beside a web address. Anything
    // else is an unknown option.
    if (arguments.option && std::strcmp(arguments.option, kWebAddressOption) == 0)
        problem = Tr("%1: option %2 needs a link\n").arg(name, culprit);
    else if (arguments.option && arguments.option[0] != '-')
        problem = Tr("%1: unexpected argument: %2\n").arg(name, culprit);
    else
        problem = Tr("%1: unknown option: %2\n").arg(name, culprit);
    Write(err, problem + UsageText());
    return 2;
}

int CVLCommandLineOptions::PrintWebAddress(const QString& link, std::FILE* out, std::FILE* err)
{
    // As the web route: the link validated as it was received, its spaces then kept in one piece.
    CVLString text(link);
    CVLString message;
    QString error;
    CVLString address;
    bool resolved = false;
    // Validation sees the link exactly as received, before any spaces are encoded.
    if (!CVLHyperlink::isValidHyperlink(text, message))
        error = CVLOutsideText::MakeHarmless(message.ToQString(), CVLOutsideText::shownInWindow);
    else {
        // Encoding spaces as %20 keeps a link with spaces in one piece for the resolver's parser.
        text.ReplaceCharSequence(" ", "%20");
        CVLWebAddressResolver resolver;
        // Resolve runs only when Parse succeeded; either one fills error on failure.
        resolved = resolver.Parse(text, error) && resolver.Resolve(address, error, nullptr);
    }
    if (!resolved) {
        // A fallback for a failure that left no text, so the error line is never empty.
        if (error.isEmpty())
            error = QCoreApplication::translate("CVLURLRedirectorApp", "An unexpected error occurred.");
        // The line the box would have shown.
        Write(err, CMVQtModalHook::MessageLine(error) + QLatin1Char('\n'));
        return 1;
    }
    // The address is made harmless for a single line, so that stdout holds exactly one line.
    Write(out, CVLOutsideText::MakeHarmless(address.ToQString(), CVLOutsideText::shownInLine) + QLatin1Char('\n'));
    return 0;
}

bool CVLCommandLineOptions::AnswerBeforeGui(int& argc, char** argv, int& status, Arguments& arguments)
{
    arguments = Parse(argc, argv);
    // With no option, no application object is made here, leaving main free to build its GUI
    // application.
    if (arguments.what == answerNone)
        return false;
    // A plain core application: enough for the translation lookup and the server's
    // conversation, and it never asks for a display.
    QCoreApplication core(argc, argv);
    CVLTranslationInstaller translations;
    if (arguments.what == answerWebAddress)
        status = PrintWebAddress(CVLString(arguments.webAddressLink).ToQString(), stdout, stderr);
    else
        status = Print(arguments, stdout, stderr);
    return true;
}
