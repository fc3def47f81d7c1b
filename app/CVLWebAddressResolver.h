#pragma once

#include "CVLString.h"

#include <QString>

class IVLSocketWaitHook;

// Turns a vlstudio link into the web client's address of the same item by asking the link's
// server, without any window: the web route shows what it finds in boxes, `--web-address`
// prints it in the terminal. Both ask the same questions within the same bounds.
//
//   CVLWebAddressResolver resolver;
//   if (resolver.Parse(link, error) && resolver.Resolve(address, error, hook)) ... use address
//
// A false result leaves the text a box would show in `error` (outside parts cut to a
// window's measure); it may be empty, which callers show as their unexpected-error text.
class CVLWebAddressResolver
{
public:
    // However the server behaves, one look-up ends within this time.
    static constexpr unsigned kTimeLimitMs = 120000;

    // 0 keeps the connection's default inactivity time.
    void SetServerTimeoutSeconds(unsigned seconds) { m_ServerTimeoutSeconds = seconds; }
    // 0 restores kTimeLimitMs.
    void SetTimeLimitMs(unsigned ms) { m_TimeLimitMs = ms ? ms : kTimeLimitMs; }

    // Takes the link apart; false when it is no link a server can answer.
    bool Parse(const CVLString& link, QString& error);
    // The server named by the parsed link (for a wait window).
    const CVLString& GetServer() const { return m_Server; }

    // Asks the server for the web client's base address and the project's number and builds
    // the address. `hook` (not owned, may be null) is asked while the connection waits and
    // must outlive this call: answering false gives the look-up up. The connection is closed
    // when the call returns.
    bool Resolve(CVLString& address, QString& error, IVLSocketWaitHook* hook);

    // "There was an error parsing the hyperlink." in the user's language.
    static QString ParseErrorText();

private:
    CVLString m_Link;
    CVLString m_Server;
    CVLString m_Project;
    int m_Port = 0;
    bool m_Parsed = false;
    unsigned m_ServerTimeoutSeconds = 0;
    unsigned m_TimeLimitMs = kTimeLimitMs;
};
