/*
 * Builds the external-report start request, which carries no detail fields, under its own request
 * type.
 */
#include "CVLRequestStartExternalReport.h"

CVLRequestStartExternalReport::CVLRequestStartExternalReport()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestStartExternalReport::~CVLRequestStartExternalReport() = default;
