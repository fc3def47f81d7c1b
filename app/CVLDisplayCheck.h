#pragma once

#include <QString>

// Without a display the GUI toolkit aborts (and leaves a core); the redirector says so in one
// line instead and exits with status 1, the link not opened:
//   "vlurlredirector: cannot open a display: REASON; the link was not opened"
class CVLDisplayCheck
{
public:
    // False with the reason when no display can be there: no platform chosen through
    // QT_QPA_PLATFORM and neither DISPLAY nor WAYLAND_DISPLAY set. Always true on macOS.
    static bool DisplayMayBeThere(QString& reason);
    // The line above, in the user's language (looked up without an application object).
    static QString NoDisplayLine(const QString& reason);
    // Writes the line to standard error.
    static void Report(const QString& reason);

    // While it lives (around the GUI application's construction), the toolkit's fatal "no
    // platform could be initialised" ends the program with the line and status 1 instead of an
    // abort; the toolkit's notes about the failed connection give the reason and are held back
    // until then. Notes of a start that succeeds are passed on when the guard goes.
    class Guard
    {
    public:
        Guard();
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
};
