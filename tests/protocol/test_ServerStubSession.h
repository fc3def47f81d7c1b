/*
 * Drives one CVLBackendServer through a web-address conversation: SendConnect makes the connect
 * exchange that switches the socket to encryption, LookUp then asks for a project's address as
 * often as needed on that backend, and ResolveOnce does connect, connect exchange, one look-up and
 * disconnect on a fresh backend. Every outcome is a LookupResult; after a failed backend call,
 * Failed fills it from the backend's own error code and text. Answers come back as raw pointers
 * that are wrapped in unique_ptr at once, so they are freed on every return path.
 */
#pragma once

// One web-address conversation as the redirector holds it: connect exchange, web-address
// exchanges, disconnect.

#include <memory>
#include <string>

#include "CVLBackendServer.h"
#include "CVLRequestExtensibleConnect.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetCGIURLResp.h"
#include "CVLRequestResponse.h"
#include "CVLSocket.h"
#include "TestStrings.h"

// ok is true only when the answer was a web-address response; url and projectId stay empty and 0
// otherwise.
struct LookupResult
{
    bool ok = false;
    unsigned errorCode = 0;
    std::string message;  // GetErrorMsg after a failure
    std::string url;
    unsigned projectId = 0;
};

// ok stays false: this only copies the backend's last error code and its text, so it is meaningful
// right after a failed call.
inline LookupResult Failed(CVLBackendServer& backend)
{
    LookupResult r;
    r.errorCode = backend.GetError();
    CVLString text;
    backend.GetErrorMsg(text);
    r.message = StdStr(text);
    return r;
}

// Sends the connect request; true when the answer arrived and switched the socket to encryption.
inline bool SendConnect(CVLBackendServer& backend, IVLSocketProgress* progress = nullptr)
{
    CVLRequestExtensibleConnect connect;
    connect.SetClientType(35);
    connect.SetSessionCookie(-1);
    CVLRequestResponse* raw = nullptr;
    bool ok = backend.SendRequest(&connect, raw, progress);
    // Ownership is taken before the result is checked, so an answer is freed even when SendRequest
    // reports failure.
    std::unique_ptr<CVLRequestResponse> answer(raw);
    // 707 is the connect-response type, so success needs both that answer and a socket that is now
    // encrypted.
    return ok && answer && answer->GetRequestType() == 707 && backend.GetSocket()->IsEncrypted();
}

inline LookupResult LookUp(CVLBackendServer& backend, const char* project, IVLSocketProgress* progress = nullptr)
{
    CVLRequestGetCGIURL request;
    // The look-up carries the session cookie the backend holds.
    request.SetSessionCookie(backend.GetSessionCookie());
    request.SetProjectName(CVLString(project));
    CVLRequestResponse* raw = nullptr;
    bool ok = backend.SendRequest(&request, raw, progress);
    std::unique_ptr<CVLRequestResponse> answer(raw);
    if (!ok || !answer)
        return Failed(backend);
    // Any other response type, such as an error answer, leaves ok false with error code 0 and an
    // empty message, since the call itself did not fail.
    auto* cgi = dynamic_cast<CVLRequestGetCGIURLResp*>(answer.get());
    LookupResult r;
    r.ok = cgi != nullptr;
    if (cgi) {
        r.url = StdStr(cgi->GetCGIURL());
        r.projectId = cgi->GetProjectId();
    }
    return r;
}

// Connects, exchanges keys and looks the project up once.
inline LookupResult ResolveOnce(const char* host, unsigned port, const char* project, unsigned receiveMs = 0,
                                IVLSocketProgress* progress = nullptr)
{
    CVLBackendServer backend;
    if (!backend.Initialize(true) || !backend.Connect(CVLString(host), port, CVLString()))
        return Failed(backend);
    // 0 keeps the socket's default receive deadline; otherwise the override is set before the
    // connect exchange, so it also bounds that exchange.
    if (receiveMs)
        backend.GetSocket()->SetReceiveTimeoutOverrideMs(receiveMs);
    if (!SendConnect(backend, progress))
        return Failed(backend);
    LookupResult r = LookUp(backend, project, progress);
    // Disconnect is tried only after a successful look-up; if it fails, ok turns false and the
    // error code is copied, while url and projectId are kept.
    if (r.ok && !backend.Disconnect()) {
        r.ok = false;
        r.errorCode = backend.GetError();
    }
    return r;
}
