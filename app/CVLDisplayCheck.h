#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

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

    // The platform to ask the toolkit for, or empty for its own choice. A session that names a
    // Wayland display and no X display gets "wayland": left to itself, Qt 5 tries X there
    // unless XDG_SESSION_TYPE says "wayland", which a compositor started from a console does not
    // set. A platform chosen through QT_QPA_PLATFORM stays the user's choice.
    static QString PlatformToAskFor();
    // The toolkit's arguments with "-platform PLATFORM" added when PlatformToAskFor() names
    // one: the choice reaches the toolkit alone, and the environment that started programs
    // inherit stays as it was. The bytes live as long as the object.
    class PlatformArguments
    {
    public:
        PlatformArguments(int argc, char** argv);
        int& Count() { return m_Count; }
        char** Values() { return m_Pointers.data(); }

    private:
        std::vector<QByteArray> m_Bytes;
        std::vector<char*> m_Pointers;
        int m_Count = 0;
    };

    // The reason the no-display line gives when the toolkit could not start the platform:
    // when Wayland was asked for and the toolkit has no Wayland plugin (its fatal message lists
    // the plugins it has), the package that brings it; else the first of the toolkit's notes
    // about the platform; else a general reason.
    static QString PlatformFailureReason(const QString& requestedPlatform, const QString& fatalMessage,
                                         const QStringList& platformNotes);

    // While it lives (around the GUI application's construction), the toolkit's fatal "no
    // platform could be initialised" ends the program with the line and status 1 instead of an
    // abort; the toolkit's notes about the failed connection give the reason and are held back
    // until then. Notes of a start that succeeds are passed on when the guard goes.
    class Guard
    {
    public:
        // requestedPlatform: what the toolkit was asked for (PlatformToAskFor()), or empty.
        explicit Guard(const QString& requestedPlatform = QString());
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
};
