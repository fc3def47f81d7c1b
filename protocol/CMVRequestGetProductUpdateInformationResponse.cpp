/*
 * Constructs the answer to the product update information request, tagged with the same request
 * type.
 */
#include "CMVRequestGetProductUpdateInformationResponse.h"

CMVRequestGetProductUpdateInformationResponse::CMVRequestGetProductUpdateInformationResponse()
    : CVLRequestResponse(kRequestType)
{
}

CMVRequestGetProductUpdateInformationResponse::~CMVRequestGetProductUpdateInformationResponse() = default;
