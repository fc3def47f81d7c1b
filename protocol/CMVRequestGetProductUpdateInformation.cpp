/*
 * Constructs the product update information request with its fixed request type; it carries no
 * details.
 */
#include "CMVRequestGetProductUpdateInformation.h"

CMVRequestGetProductUpdateInformation::CMVRequestGetProductUpdateInformation()
    : CVLRequestNoDetails(kRequestType)
{
}

CMVRequestGetProductUpdateInformation::~CMVRequestGetProductUpdateInformation() = default;
