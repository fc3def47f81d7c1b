#include "CVLWebAddressResolver.h"

#include "AssocArray.h"
#include "CVLBackendServer.h"
#include "CVLHyperlink.h"
#include "CVLOutsideText.h"
#include "CVLRequestExtensibleConnect.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetCGIURLResp.h"
#include "VLProductNames.h"

#include <QCoreApplication>

#include <memory>

namespace {
// Server texts and link pieces end up in a box: cut to what a window shows.
QString Outside(const CVLString& text)
{
    return CVLOutsideText::MakeHarmless(text.ToQString(), CVLOutsideText::shownInWindow);
}
}  // namespace

QString CVLWebAddressResolver::ParseErrorText()
{
    // Worded where the web route always worded it, so the catalogues keep their translation.
    return QCoreApplication::translate("CVLURLRedirectorApp", "There was an error parsing the hyperlink.");
}

bool CVLWebAddressResolver::Parse(const CVLString& link, QString& error)
{
    m_Link = link;
    m_Parsed = false;
    CVLHyperlink::eLinkType type;
    CVLString userName, password, message;
    unsigned tableID = 0;
    AssocArray parameters(1);
    // Of the parts only the server, the port and the project are asked for; a user name and
    // password in the link are never sent.
    if (!CVLHyperlink::Parse(link, type, userName, password, m_Server, m_Port, m_Project, tableID, parameters, message,
                             false)) {
        error = ParseErrorText() + Outside(message);
        return false;
    }
    m_Parsed = true;
    return true;
}

bool CVLWebAddressResolver::Resolve(CVLString& address, QString& error, IVLSocketWaitHook* hook)
{
    address.Empty(0);
    if (!m_Parsed) {
        error = ParseErrorText();
        return false;
    }

    // Declared in this order so that responses go first, then requests, then the backend,
    // whose destruction disconnects politely.
    CVLBackendServer backend;
    if (m_ServerTimeoutSeconds != 0)
        backend.SetDefaultTimeout(m_ServerTimeoutSeconds);
    CVLRequestExtensibleConnect connect;
    CVLRequestGetCGIURL getURL;
    std::unique_ptr<CVLRequestResponse> connectResponse;
    std::unique_ptr<CVLRequestResponse> urlResponse;

    auto fail = [&backend, &error]() {
        CVLString message;
        backend.GetErrorMsg(message);
        error = Outside(message);
        return false;
    };
    // The caller owns whatever comes back, also on failure.
    auto send = [&backend](CVLRequest& request, std::unique_ptr<CVLRequestResponse>& response) {
        CVLRequestResponse* received = nullptr;
        const bool sent = backend.SendRequest(&request, received, nullptr);
        response.reset(received);
        return sent && received != nullptr;
    };

    if (!backend.Initialize(true))
        return fail();
    backend.SetTotalTimeLimitMs(m_TimeLimitMs);
    backend.SetWaitHook(hook);
    if (!backend.Connect(m_Server, static_cast<unsigned>(m_Port), CVLString()))
        return fail();

    connect.SetClientType(kClientTypeURLRedirector);
    connect.SetSessionCookie(-1);
    if (!send(connect, connectResponse))
        return fail();

    getURL.SetSessionCookie(backend.GetSessionCookie());
    getURL.SetProjectName(m_Project);
    if (!send(getURL, urlResponse))
        return fail();

    const auto* urlAnswer = dynamic_cast<const CVLRequestGetCGIURLResp*>(urlResponse.get());
    const CVLString baseAddress = urlAnswer != nullptr ? urlAnswer->GetCGIURL() : CVLString();
    const unsigned projectID = urlAnswer != nullptr ? urlAnswer->GetProjectId() : 0;
    CVLString message;
    if (!CVLHyperlink::ConvertVLStudioToHTTP(m_Link, baseAddress, address, message, projectID)) {
        address.Empty(0);
        error = ParseErrorText() + Outside(message);
        return false;
    }
    return true;
}
