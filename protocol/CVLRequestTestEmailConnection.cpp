/*
 * Builds the e-mail connection test request, which sends no detail fields.
 */
#include "CVLRequestTestEmailConnection.h"

CVLRequestTestEmailConnection::CVLRequestTestEmailConnection()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestTestEmailConnection::~CVLRequestTestEmailConnection() = default;
