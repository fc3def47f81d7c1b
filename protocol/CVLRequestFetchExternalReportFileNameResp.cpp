/*
 * Builds the generic response for the external report file name type.
 */
#include "CVLRequestFetchExternalReportFileNameResp.h"

CVLRequestFetchExternalReportFileNameResp::CVLRequestFetchExternalReportFileNameResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestFetchExternalReportFileNameResp::~CVLRequestFetchExternalReportFileNameResp() = default;
