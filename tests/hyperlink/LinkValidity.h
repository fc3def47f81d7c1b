#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CVLHyperlink.h"
#include "TestStrings.h"

// isValidHyperlink takes a shortcut for links it can judge from their bytes alone; whatever the
// route, its result and message must be exactly those of Parse without keepGoing. The message
// variable starts out holding text, so a success that leaves it untouched is caught too.
inline ::testing::AssertionResult ValidityMatchesParse(const CVLString& link)
{
    CVLHyperlink::eLinkType type = CVLHyperlink::eLinkType_None;
    CVLString user, password, server, project, parseError;
    int port = 0;
    unsigned tableID = 0;
    AssocArray params(1);
    const bool parsed =
        CVLHyperlink::Parse(link, type, user, password, server, port, project, tableID, params, parseError, false);
    CVLString validError("stale");
    const bool valid = CVLHyperlink::isValidHyperlink(link, validError);

    const std::string parseMessage = StdStr(parseError);
    const std::string validMessage = StdStr(validError);
    if (valid == parsed && validMessage == parseMessage)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "link [" << StdStr(link) << "]: Parse " << parsed << " \"" << parseMessage
                                         << "\", isValidHyperlink " << valid << " \"" << validMessage << "\"";
}
