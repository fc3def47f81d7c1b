/*
 * A CVLString that reserves spare room past each requested size, so repeated growth reallocates
 * less often. Constructors reserve the length plus terminator plus kGrowSlack before copying in
 * the text. Assignments use the base copy, and GrowTo adds m_GrowSlack to any request larger than
 * the current size.
 */
#include "CVLGrowString.h"

#include <new>

CVLGrowString::CVLGrowString() = default;

CVLGrowString::CVLGrowString(const char* text)
{
    CVLString converted(text);
    CVLString::GrowTo(converted.GetLength() + 1 + kGrowSlack, false);
    CVLString::operator=(converted);
}

CVLGrowString::CVLGrowString(const CVLString& text)
{
    CVLString::GrowTo(text.GetLength() + 1 + kGrowSlack, false);
    CVLString::operator=(text);
}

// Grows to the slack first and then copies; the base copy constructor would allocate twice.
CVLGrowString::CVLGrowString(const CVLGrowString& other)  // NOLINT(bugprone-copy-constructor-init)
    : CVLString()
{
    CVLString::GrowTo(other.GetLength() + 1 + kGrowSlack, false);
    CVLString::operator=(other);
}

CVLGrowString::~CVLGrowString() = default;

CVLGrowString& CVLGrowString::operator=(const CVLGrowString& other)
{
    CVLString::operator=(other);
    return *this;
}

CVLGrowString& CVLGrowString::operator=(const CVLString& other)
{
    CVLString::operator=(other);
    return *this;
}

CVLGrowString& CVLGrowString::operator=(const char* text)
{
    CVLString converted(text);
    CVLString::operator=(converted);
    return *this;
}

bool CVLGrowString::GrowTo(unsigned size, bool keepContents)
{
    // When the string is already large enough, the result only says whether storage exists.
    if (m_Size >= size)
        return m_Data != nullptr;
    unsigned slack = m_GrowSlack;
    // Slack is clamped so the sum stays within 32 bits: size 0xFFFFFFF0 with slack 64 becomes a
    // request of exactly 0xFFFFFFFF.
    if (size > 0xFFFFFFFFu - slack)
        slack = 0xFFFFFFFFu - size;
    return CVLString::GrowTo(size + slack, keepContents);
}
