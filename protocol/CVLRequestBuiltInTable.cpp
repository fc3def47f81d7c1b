/*
 * Maps a frame's type number and response bit to a new object of the matching built-in class,
 * which the caller owns. Responses and requests use two separate switches. A null return tells
 * ConstructRequestFromBuffer to try the factory manager and then its generic fallbacks. A new
 * built-in type needs a case in each switch it can arrive through, or frames of that kind will not
 * reach its class.
 */
#include "CVLRequestBuiltInTable.h"

#include "CMVRequestGetProductUpdateInformation.h"
#include "CMVRequestGetProductUpdateInformationResponse.h"
#include "CVLRequestBeginAuthentication.h"
#include "CVLRequestBeginAuthenticationResp.h"
#include "CVLRequestCancelCurrentTransaction.h"
#include "CVLRequestConnect.h"
#include "CVLRequestConnectResp.h"
#include "CVLRequestDisconnect.h"
#include "CVLRequestExecClientPluginCmd.h"
#include "CVLRequestExecClientPluginCmdResp.h"
#include "CVLRequestExtensibleConnect.h"
#include "CVLRequestExtensibleConnectResp.h"
#include "CVLRequestFetchExternalReportFileName.h"
#include "CVLRequestFetchExternalReportFileNameResp.h"
#include "CVLRequestGetAboutText.h"
#include "CVLRequestGetAboutTextResp.h"
#include "CVLRequestGetCGIURL.h"
#include "CVLRequestGetCGIURLResp.h"
#include "CVLRequestGetPublishedData.h"
#include "CVLRequestGetPublishedDataResp.h"
#include "CVLRequestGetTargetForSSO.h"
#include "CVLRequestGetTargetForSSOResp.h"
#include "CVLRequestHandshake.h"
#include "CVLRequestHandshakeResp.h"
#include "CVLRequestMailList.h"
#include "CVLRequestMailListResp.h"
#include "CVLRequestMailProcess.h"
#include "CVLRequestNegotiateRSAKey.h"
#include "CVLRequestNegotiateRSAKeyResp.h"
#include "CVLRequestReportResultFile.h"
#include "CVLRequestReportResultFileResp.h"
#include "CVLRequestResponse.h"
#include "CVLRequestStartExternalReport.h"
#include "CVLRequestTestEmailConnection.h"
#include "CVLRequestTestEmailConnectionResp.h"
#include "CVLRequestVerifyServerDbInited.h"
#include "VLRequestTypes.h"

CVLRequest* CVLRequestBuiltInTable::CreateBuiltInObject(unsigned short requestType, bool isResponse)
{
    // A type whose response column is empty falls through to the generic response.
    if (isResponse) {
        // Disconnect, VerifyServerDbInited and CancelCurrentTransaction have no case here, so
        // their responses return null.
        switch (requestType) {
        case kReqType_Connect:
            return new CVLRequestConnectResp();
        case kReqType_Handshake:
            return new CVLRequestHandshakeResp();
        case kReqType_MailList:
            return new CVLRequestMailListResp();
        case kReqType_MailProcess:
            // The generic response is built with this type, which matches what
            // ConvertBufferToRequest later reads from the header anyway.
            return new CVLRequestResponse(requestType);
        case kReqType_GetAboutText:
            return new CVLRequestGetAboutTextResp();
        case kReqType_ReportResultFile:
            return new CVLRequestReportResultFileResp();
        case kReqType_GetProductUpdateInformation:
            // The product-update pair is chosen here like any other built-in type, despite its
            // different class prefix.
            return new CMVRequestGetProductUpdateInformationResponse();
        case kReqType_GetTargetForSSO:
            return new CVLRequestGetTargetForSSOResp();
        case kReqType_GetPublishedData:
            return new CVLRequestGetPublishedDataResp();
        case kReqType_GetCGIURL:
            return new CVLRequestGetCGIURLResp();
        case kReqType_StartExternalReport:
            // Same generic response as for mail processing.
            return new CVLRequestResponse(requestType);
        case kReqType_FetchExternalReportFileName:
            return new CVLRequestFetchExternalReportFileNameResp();
        case kReqType_ExecClientPluginCmd:
            return new CVLRequestExecClientPluginCmdResp();
        case kReqType_TestEmailConnection:
            return new CVLRequestTestEmailConnectionResp();
        case kReqType_BeginAuthentication:
            return new CVLRequestBeginAuthenticationResp();
        case kReqType_NegotiateRSAKey:
            return new CVLRequestNegotiateRSAKeyResp();
        case kReqType_ExtensibleConnect:
            return new CVLRequestExtensibleConnectResp();
        // Null hands the choice to the factory manager; if that also gives nothing, the caller
        // builds a CVLRequestResponse or CVLRequestStatusResponse.
        default:
            return nullptr;
        }
    }
    // Requests: every type in the response switch appears here too, plus Disconnect,
    // VerifyServerDbInited and CancelCurrentTransaction, for 20 cases in all.
    switch (requestType) {
    case kReqType_Connect:
        // Connect and ExtensibleConnect are the two types IsConnectRequest accepts, and both have
        // a class in each direction.
        return new CVLRequestConnect();
    case kReqType_Disconnect:
        return new CVLRequestDisconnect();
    case kReqType_Handshake:
        return new CVLRequestHandshake();
    case kReqType_MailList:
        return new CVLRequestMailList();
    case kReqType_MailProcess:
        return new CVLRequestMailProcess();
    case kReqType_GetAboutText:
        return new CVLRequestGetAboutText();
    case kReqType_ReportResultFile:
        return new CVLRequestReportResultFile();
    case kReqType_VerifyServerDbInited:
        return new CVLRequestVerifyServerDbInited();
    case kReqType_GetProductUpdateInformation:
        return new CMVRequestGetProductUpdateInformation();
    case kReqType_GetTargetForSSO:
        return new CVLRequestGetTargetForSSO();
    case kReqType_GetPublishedData:
        return new CVLRequestGetPublishedData();
    case kReqType_GetCGIURL:
        return new CVLRequestGetCGIURL();
    case kReqType_StartExternalReport:
        return new CVLRequestStartExternalReport();
    case kReqType_FetchExternalReportFileName:
        return new CVLRequestFetchExternalReportFileName();
    case kReqType_ExecClientPluginCmd:
        return new CVLRequestExecClientPluginCmd();
    case kReqType_TestEmailConnection:
        return new CVLRequestTestEmailConnection();
    case kReqType_BeginAuthentication:
        return new CVLRequestBeginAuthentication();
    case kReqType_NegotiateRSAKey:
        return new CVLRequestNegotiateRSAKey();
    case kReqType_ExtensibleConnect:
        return new CVLRequestExtensibleConnect();
    // This type has no response case above, so its answers take the generic path.
    case kReqType_CancelCurrentTransaction:
        return new CVLRequestCancelCurrentTransaction();
    // An unknown request type gives null; ConstructRequestFromBuffer then asks the factory manager
    // and, failing that, keeps only the session cookie in a CVLRequestUndefined.
    default:
        return nullptr;
    }
}
