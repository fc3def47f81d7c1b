#pragma once

#include <QString>

#include <cstdio>

// The answers a program of a Linux distribution gives in the terminal: "--help", "--version",
// and the usage on standard error for any other argument that starts with "-". They come
// before any GUI is set up, so they need no display. A link never starts with "-", so links
// are never taken for options.
class CVLCommandLineOptions
{
public:
    enum answer
    {
        answerNone = 0,   // no option: the arguments are left to the application
        answerHelp,       // "--help": usage on standard output, status 0
        answerVersion,    // "--version": the version line on standard output, status 0
        answerUsageError  // any other "-..." argument: usage on standard error, status 2
    };

    // The first argument (after the program) that starts with "-" decides; argv may hold nulls.
    static answer Classify(int argc, const char* const* argv);
    // "vlurlredirector", a space and the first line of the version text.
    static QString VersionLine();
    // The short usage, in the installed catalogue's language.
    static QString UsageText();
    // Writes the answer for `a` (not answerNone) to out or err; returns the exit status.
    // `option` is the argument that caused a usage error (may be null).
    static int Print(answer a, const char* option, std::FILE* out, std::FILE* err);

    // For main(), before anything else: when the arguments hold an option, answers it, with the
    // translations looked up through a non-GUI application object, and returns true with the
    // exit status in `status`. False leaves everything to the application.
    static bool AnswerBeforeGui(int& argc, char** argv, int& status);
};
