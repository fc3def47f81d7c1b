/*
 * Builds the report result file request with its fixed type.
 */
#include "CVLRequestReportResultFile.h"

CVLRequestReportResultFile::CVLRequestReportResultFile()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestReportResultFile::~CVLRequestReportResultFile() = default;
