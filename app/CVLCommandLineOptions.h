#pragma once

#include <QString>

#include <cstdio>
#include <vector>

// The answers a program of a Linux distribution gives in the terminal: "--help", "--version",
// "--web-address LINK", and the usage on standard error for any other argument that starts
// with "-". They need no display. "--" ends the options: every later argument is a link,
// whatever it starts with. A link never starts with "-", so links are never taken for options.
//
// Exit status: 0 when the link was handed on (or the option answered), 1 when it was not, 2
// for a usage error.
class CVLCommandLineOptions
{
public:
    enum answer
    {
        answerNone = 0,    // no option: the links are left to the application
        answerHelp,        // "--help": usage on standard output, status 0
        answerVersion,     // "--version": the version line on standard output, status 0
        answerUsageError,  // any other "-..." argument, or a missing or extra link: status 2
        answerWebAddress   // "--web-address LINK" or "--web-address=LINK": the web address on standard output
    };

    // The arguments taken apart. Pointers point into the argv given.
    struct Arguments
    {
        answer what = answerNone;
        const char* option = nullptr;          // the option that decided (for a usage error, the culprit)
        const char* webAddressLink = nullptr;  // the link of "--web-address"
        std::vector<const char*> links;        // the other arguments, in order
    };

    // The first option (after the program) decides; argv may hold nulls.
    static Arguments Parse(int argc, const char* const* argv);
    static answer Classify(int argc, const char* const* argv) { return Parse(argc, argv).what; }
    // "vlurlredirector", a space and the first line of the version text.
    static QString VersionLine();
    // The short usage, in the installed catalogue's language.
    static QString UsageText();
    // Writes the answer for a help, version or usage error to out or err; returns the exit status.
    static int Print(const Arguments& arguments, std::FILE* out, std::FILE* err);

    // Resolves the link as the web route does and writes the address alone on a line of `out`
    // (status 0), or every text a box would show as one line of `err` (status 1). Needs an
    // application object (no display) and the application specifics.
    static int PrintWebAddress(const QString& link, std::FILE* out, std::FILE* err);

    // For main(), before any GUI exists: when the arguments hold an option, answers it with a
    // non-GUI application object and returns true with the exit status in `status`. False
    // leaves the links (in `arguments`) to the application.
    static bool AnswerBeforeGui(int& argc, char** argv, int& status, Arguments& arguments);
};
