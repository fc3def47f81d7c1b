/*
 * Gives the cancel request its type and no details of its own.
 */
#include "CVLRequestCancelCurrentTransaction.h"

CVLRequestCancelCurrentTransaction::CVLRequestCancelCurrentTransaction()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestCancelCurrentTransaction::~CVLRequestCancelCurrentTransaction() = default;
