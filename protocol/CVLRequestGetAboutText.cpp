/*
 * Builds the about-text request with its fixed type.
 */
#include "CVLRequestGetAboutText.h"

CVLRequestGetAboutText::CVLRequestGetAboutText()
    : CVLRequestNoDetails(kRequestType)
{
}

CVLRequestGetAboutText::~CVLRequestGetAboutText() = default;
