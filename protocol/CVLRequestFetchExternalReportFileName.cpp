/*
 * Builds the external report file name request with its fixed type.
 */
#include "CVLRequestFetchExternalReportFileName.h"

CVLRequestFetchExternalReportFileName::CVLRequestFetchExternalReportFileName()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestFetchExternalReportFileName::~CVLRequestFetchExternalReportFileName() = default;
