#pragma once

#include "CVLHandoffLock.h"
#include "CVLRUserPrefs.h"
#include "CVLString.h"
#include "CVLWebAddressResolver.h"
#include "VLQtSharedMem.h"

#include <QApplication>
#include <QString>

// The first part of the per-user shared-memory key; "_" and the user's numeric ID follow.
extern const char* const g_VLURLRedirectorSharedMemKey;

// The redirector application: holds the link being handled, the preferences (loaded at
// construction) and the shared-memory object keyed for the current user, and dispatches one
// link. It never shows a main window; everything the user sees is a modal dialog or box.
class CVLURLRedirectorApp : public QApplication
{
    Q_OBJECT

public:
    CVLURLRedirectorApp(int& argc, char** argv);
    ~CVLURLRedirectorApp() override;

    // "Corvane ALM URL Redirector".
    const char* GetAppName() const;
    // The link equals text, or text followed by "/" (byte for byte, case-sensitive).
    bool BrowserIndHLinkMatch(const QString& text) const;

    // Handles the stored link once: special links, validation, preferences, then the native
    // client handoff or the web route. True when the link was handed on (the browser asked,
    // the client took it or was started, a special link did its job, the preferences saved);
    // false after an error box or when the user cancelled.
    bool HandleHLink();

    void DisplayVersionInfo();
    void DisplayDebugInfo();
    // A critical box; an empty text is shown as "An unexpected error occurred.".
    void DisplayErrorToUser(const QString& text) const;
    // Runs the preferences dialog; reloads the preferences and returns true when accepted.
    bool DisplayConfiguration(bool allowChoice);

    // The version line, a line feed and the copyright notice.
    static void GetVersionStr(QString& out);
    // The link becomes argv[1] when there is one.
    void ExtractArgumentsFromCommandLine(int& argc, char** argv);

    // After the client timeout: did a running client take the link, else start the client
    // with the stored link. A check that cannot be made starts the client too (one line on
    // standard error and in the system log says why). True when the link was handed on.
    bool slotHLinkPostTimeout();
    // The same for the link a run validated: a link that arrives meanwhile (in the nested event
    // loop of the preferences dialog this opens) never takes its place.
    bool slotHLinkPostTimeout(const CVLString& link);
    // Opens the address in the default browser ("http://" added when it has no scheme);
    // a failure is shown to the user and returned as false.
    bool OpenBrowserToAddress(const CVLString& address);
    // Resolves a vlstudio link into the web client's address through the link's server;
    // false after an error box has been shown.
    bool HandleGetWebURL(const CVLString& link, CVLString& address);
    // Called by main() before the application object exists.
    static void SetPluginLibraryPaths();
    // The folder that holds the application (bundle), with a trailing "/".
    static void GetApplicationDirectory(CVLString& out);

    const CVLString& GetLink() const { return m_Link; }
    void SetLink(const CVLString& link) { m_Link = link; }
    const CVLRUserPrefs& GetPrefs() const { return m_Prefs; }
    // Loads the preferences from the settings file again.
    void ReloadPrefs() { m_Prefs.InitFromReg(); }
    QString GetSharedMemKey() const { return m_SharedMem.GetKey(); }
    // Detaches from the segment, as the end of a run does.
    bool CloseSharedMem() { return m_SharedMem.Close(); }
    // How long the server may stay silent in the web route; 0 keeps the connection's default.
    void SetServerTimeoutSeconds(unsigned seconds) { m_ServerTimeoutSeconds = seconds; }
    // However the server behaves, one web-address look-up ends within this time (120 s).
    static constexpr unsigned kResolutionTimeLimitMs = CVLWebAddressResolver::kTimeLimitMs;
    // Replaces that bound; 0 restores it.
    void SetResolutionTimeLimitMs(unsigned ms) { m_ResolutionTimeLimitMs = ms ? ms : kResolutionTimeLimitMs; }

    // The settings file's absolute path.
    QString SettingsFilePath() const;

protected:
    // The native route with the redirectors of this user kept apart: offers the link through
    // the segment, else starts the client with it. True when the link was handed on.
    bool HandOverToClient(const CVLString& link);
    // Takes the lock among this user's redirectors, waiting at most the client timeout plus the
    // segment's lock bound; past that, or without a lock to take, one line says so and the run
    // goes on without it.
    void TakeHandoffLock();
    // Alone at the segment just made, while a client that a run before this one started is on
    // its way: waits (up to the client timeout from that start) until it has attached and had
    // a moment to look at the segment, so that the link written next is new to it.
    void WaitForComingClient();
    // Detaches from the segment and gives the lock among redirectors back: the next run may
    // go on. Before any window that waits for a person, and at the end of the handoff.
    void LetOtherRunsGo();
    // One line on standard error and in the system log.
    void ReportLine(const QString& line) const;
    // Starts the native client with "-link" and the link, asking for the client's path first
    // when there is none; an error box tells why it could not be started. True when it started.
    bool StartClient(const CVLString& link);
    // One line on standard error and in the system log: the handoff was skipped, and why.
    void ReportSkippedHandoff() const;
    // The link is in the segment: waits until a client took it (a newer stamp) or the client
    // timeout passed; returns at once when no other process is (or stays) attached to the
    // segment, and when the segment cannot be looked at.
    void WaitForClientToTakeLink();

    CVLQtSharedMem m_SharedMem;
    // Held from before the link is written until it was taken or the client was started.
    CVLHandoffLock m_Handoff;
    CVLString m_Link;
    CVLRUserPrefs m_Prefs;
    unsigned m_ServerTimeoutSeconds = 0;
    unsigned m_ResolutionTimeLimitMs = kResolutionTimeLimitMs;
};
