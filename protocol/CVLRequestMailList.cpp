/*
 * Builds the mail list request with its fixed type.
 */
#include "CVLRequestMailList.h"

CVLRequestMailList::CVLRequestMailList()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestMailList::~CVLRequestMailList() = default;
