/*
 * Builds the generic response for the about-text type.
 */
#include "CVLRequestGetAboutTextResp.h"

CVLRequestGetAboutTextResp::CVLRequestGetAboutTextResp()
    : CVLRequestResponse(kRequestType)
{
}

CVLRequestGetAboutTextResp::~CVLRequestGetAboutTextResp() = default;
