/*
 * Builds the file-transfer response for the report result file type.
 */
#include "CVLRequestReportResultFileResp.h"

CVLRequestReportResultFileResp::CVLRequestReportResultFileResp()
    : CVLRequestFileTransferResponse(kRequestType)
{
}

CVLRequestReportResultFileResp::~CVLRequestReportResultFileResp() = default;
