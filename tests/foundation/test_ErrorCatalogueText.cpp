// The server error catalogue against a table copied from the catalogue's written description
// (codes, titles, and the messages it gives word for word), not from the code: a row that
// drifts in the code alone fails here.

#include "VLErrorMsgHelper.h"

#include "CVLApplicationSpecifics.h"
#include "CVLString.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Entry
{
    // The catalogue is looked up with an unsigned char, so every code here must lie in 0 to 255.
    int code;
    // An empty string means the catalogue gives no title, and it is still compared exactly.
    const char* title;
    const char* message;  // nullptr where the description leaves the wording open
};

// clang-format off
const Entry kDescribed[] = {
    {0, "No Error", "No Error occurred."},
    {1, "Cannot Open Project", "The project is either not available on the server or the name is incorrect. Contact your %PRDNM% administrator for help."},
    {2, "Action Not Performed", nullptr},
    {3, "Invalid Username or Password", "The username or password you entered is not recognized. Enter a valid username and password."},
    {4, "Invalid Username or Password", "The username or password you entered is not recognized. Enter a valid username and password."},
    {5, "Insufficient Security", "You do not have permission to perform this action."},
    {6, "Item Not Found", "The specified item was not found. The item may have been deleted."},
    {7, "Action Not Completed", nullptr},
    {8, "", "You are already logged in.\nDo you want to log out from the existing session?"},
    {9, "Cannot Connect to the %GNSRV%", "%PRDNM% cannot connect to the %GNSRV%. Contact your %PRDNM% administrator to make sure the server is running and the connection information is correct."},
    {10, "Cannot Connect to %PRDNM% Server", "%PRDNM% cannot connect to the %GNSRV%. Contact your %PRDNM% administrator to verify that the %GNSRV% is running."},
    {11, "", nullptr},
    {12, "Cannot Access Database", nullptr},
    {14, "Missing Web Page", "A web page is missing from your configuration. Verify that all %PRDNM% web pages are installed on your web server."},
    {15, "Action Not Supported", nullptr},
    {16, "Error", "An error occurred."},
    {17, "Not Logged In", "You are not logged in to the project. Your session was dropped."},
    {18, "Cannot Perform Action on Multiple Items", nullptr},
    {22, "Cannot Edit Item", nullptr},
    {23, "Cannot Save Data", nullptr},
    {24, " Merge Conflicts Occurred", nullptr},
    {26, "", nullptr},
    {27, "", nullptr},
    {28, "", nullptr},
    {29, "", nullptr},
    {30, "Email Server Not Available", nullptr},
    {63, "", nullptr},
    {68, "%PRDNM%", "There were no release notes to return."},
    {75, "Cannot Lock Project", nullptr},
    {76, "Action canceled", "The action was canceled."},
    {86, "Name Already In Use", nullptr},
    {100, "Cannot Create Report Temp File", nullptr},
    {101, "Stylesheet Not Available", nullptr},
    {102, "Invalid Stylesheet Selected", nullptr},
    {103, "Cannot Generate Report", nullptr},
    {104, " Report File Too Large", nullptr},
    {105, "Chart Data Not Valid", nullptr},
    {106, "Server Busy", "The action was not completed because the %PRDNM% Server is busy."},
    {107, "Error", nullptr},
    {108, "Inactive User", nullptr},
    {111, "", nullptr},
    {128, "", nullptr},
    {129, "", nullptr},
    {134, "", ""},
    {148, "Password Expired", nullptr},
    {157, "Passwords Do Not Match", nullptr},
    {158, "Cannot Promote to Global User", nullptr},
    {161, "", nullptr},
    {171, "Spell Check Not Available", nullptr},
    {174, "Invalid Hyperlink", "The %PRDNM% hyperlink not valid."},
    {175, "Hyperlinks Not Available", "You cannot log in because logging in with hyperlink is not enabled. Contact your %PRDNM% administrator for help."},
    {177, "Cannot Log In with Hyperlink", "You are already logged in to %PRDNM% and editing an item. Log out and then retry the hyperlink."},
    {178, "Invalid Username or Password", "The username or password you entered is not recognized. Enter a valid username and password."},
    {179, "Cannot Log In with Hyperlink", "The specified username does not match the username the hyperlink was created for."},
    {184, "Valid URL", "The %PRDNM% CGI URL you entered is valid."},
    {185, "Invalid Signature", nullptr},
    {186, "", "Automatic login is disabled for this project due to compliance requirements."},
    {187, "Incorrect Password Confirmation", nullptr},
    {196, "Server Busy", "The action was not completed because the %PRDNM% Server is busy."},
    {199, "%GNSRV% Not Available", "The %GNSRV% is not available because it is not configured correctly. Contact your %PRDNM% administrator for help."},
    {202, "Too Many Items Requested", nullptr},
    {203, "", nullptr},
    {204, "Project Not Available", "The selected project is currently loading, upgrading, or converting. Please try again later or contact your %PRDNM% administrator for help."},
    {205, "Cannot Log In", nullptr},
    {206, "Server Database Conversion", nullptr},
    {207, "Cannot Log In", nullptr},
    {208, "Cannot Log In", nullptr},
    {212, "", nullptr},
    {215, "Database Not Available", "The %GNSRV% cannot communicate with the RDBMS server. Contact your %PRDNM% administrator for help."},
    {216, "Database Not Available", "The request was not completed because there were no RDBMS connections available. Please try again later. Contact your %PRDNM% administrator if the issue continues."},
    {217, "Database Not Available", "The request cannot be completed because the RDBMS connection pool was busy. Please try again later. Contact your %PRDNM% administrator if the issue continues."},
    {219, "", nullptr},
    {220, "", "The project directory specified is too long, the maximum path length allowed is 247 characters."},
    {221, "Cannot Delete Item", nullptr},
    {223, "", nullptr},
    {229, "Login Limit Met", "You cannot log in because you have met the maximum number of logins allowed."},
    {232, "Cannot Log In", nullptr},
    {233, "Item Name Already Exists", nullptr},
    {236, "Event Not Added", nullptr},
    {240, "Invalid Published Filter Restriction", nullptr},
    {241, "", "Enclave SCM must be upgraded before this request can be completed."},
    {242, "Filter Not Found", nullptr},
    {244, "", "A duplicate project identifier was found on the %GNSRV%.\n\nDo you want to change the identifier for this project?"},
    {245, "%PRDNM% CGI Error", "A CGI executable error occurred. Contact your %PRDNM% administrator for help."},
    {246, "Stateless Authorization Token Expired", "The authorization token is expired. Log in again to refresh the token."},
    {247, "Error", "An error occurred."},
    {255, "Error", "An unknown error occurred."},
};
// clang-format on

// Codes that the description lists in one row share title and message.
const std::vector<std::vector<int>> kSharedRows = {{3, 4, 178}, {16, 247}, {106, 196}};
// Codes that share a title only: rows of their own, each with its own message.
const std::vector<std::vector<int>> kTitleOnlyGroups = {{26, 27, 28, 29},     {128, 129},      {177, 179},
                                                        {205, 207, 208, 232}, {215, 216, 217}, {219, 220}};

// Fetches a code's title and message through the two-output overload and converts both to
// std::string for comparison.
void Lookup(int code, std::string& title, std::string& message)
{
    // Both outputs start as "stale". A lookup that left either one untouched then shows up as a
    // mismatch instead of passing with an earlier value.
    CVLString t("stale"), m("stale");
    VLErrorMsgHelper::GetDefaultErrorMessage(static_cast<unsigned char>(code), t, m);
    title = StdStr(t);
    message = StdStr(m);
}

}  // namespace

// For every row, the code must be in the catalogue and the title must match exactly. The message
// must match exactly where given and otherwise hold at least a sentence. Neither form may carry
// the wording used for unknown codes.
TEST(ErrorCatalogueText, EveryDescribedRowMatches)
{
    for (const Entry& e : kDescribed) {
        // Tags each failure with the code being checked, since one loop covers all rows.
        SCOPED_TRACE(e.code);
        EXPECT_TRUE(VLErrorMsgHelper::HasCatalogueEntry(static_cast<unsigned char>(e.code)));
        std::string title, message;
        Lookup(e.code, title, message);
        EXPECT_EQ(title, e.title);
        // A message that is empty but not null, as for 134, still takes the exact comparison and
        // must come back empty.
        if (e.message)
            EXPECT_EQ(message, e.message);
        else  // worded freely, but a row's own sentence, not the text for unknown codes
            EXPECT_NE(message.find('.'), std::string::npos) << message;
        // The text for unknown codes reads "Error N has occurred.", so finding "has occurred"
        // means the row fell through to it.
        EXPECT_EQ(message.find("has occurred"), std::string::npos) << message;

        CVLString only("stale");
        // The one-output overload must give the same message as the two-output one, starting from
        // "stale" so that an untouched output fails.
        VLErrorMsgHelper::GetDefaultErrorMessage(static_cast<unsigned char>(e.code), only);
        EXPECT_EQ(StdStr(only), message);
    }
}

// Each shared row must give every code the same title and message as the row's first code. Each
// title-only group must give a different message for every code.
TEST(ErrorCatalogueText, SharedAndSeparateRows)
{
    for (const std::vector<int>& row : kSharedRows) {
        std::string title0, message0;
        Lookup(row[0], title0, message0);
        for (int code : row) {
            std::string title, message;
            Lookup(code, title, message);
            EXPECT_EQ(title, title0) << code;
            EXPECT_EQ(message, message0) << code;
        }
    }
    for (const std::vector<int>& group : kTitleOnlyGroups) {
        std::set<std::string> messages;
        for (int code : group) {
            std::string title, message;
            Lookup(code, title, message);
            messages.insert(message);
        }
        // A set collapses equal messages, so a size below the group's count means two codes share
        // one. For example, 3 for the four codes from 26 would mean one shared message.
        EXPECT_EQ(messages.size(), group.size()) << "codes from " << group[0] << " share a message";
    }
}

TEST(ErrorCatalogueText, UndescribedCodesAreFewAndWordedAsRows)
{
    // The catalogue covers 105 codes, of which the description names 87; the other 18 are rows
    // whose codes and titles it does not give. They must not shadow the text for unknown codes.
    std::set<int> described;
    for (const Entry& e : kDescribed)
        described.insert(e.code);
    // Guards the table itself: a code entered twice would make this fewer than 87.
    ASSERT_EQ(described.size(), 87u);
    int covered = 0;
    int undescribed = 0;
    // Walks every value an unsigned char can hold, so no catalogue entry outside the table escapes
    // the count.
    for (int code = 0; code < 256; ++code) {
        // Codes the catalogue lacks are checked in the next case.
        if (!VLErrorMsgHelper::HasCatalogueEntry(static_cast<unsigned char>(code)))
            continue;
        ++covered;
        // Described codes were already checked row by row in EveryDescribedRowMatches.
        if (described.count(code))
            continue;
        ++undescribed;
        std::string title, message;
        Lookup(code, title, message);
        EXPECT_FALSE(message.empty()) << code;
        // An undescribed row must have its own text, not the generic one built from its number.
        EXPECT_NE(message, "Error " + std::to_string(code) + " has occurred.") << code;
    }
    // 105 covered minus 87 described leaves the 18 counted in the loop.
    EXPECT_EQ(covered, 105);
    EXPECT_EQ(undescribed, 18);
}

// Every code without a row, not only a sample, gets the generic title and its own number.
TEST(ErrorCatalogueText, CodesWithoutARowAreNamedByNumber)
{
    // With 105 codes covered, the remaining 151 byte values must each fall back to the generic
    // title and a message carrying their own decimal number.
    for (int code = 0; code < 256; ++code) {
        if (VLErrorMsgHelper::HasCatalogueEntry(static_cast<unsigned char>(code)))
            continue;
        std::string title, message;
        Lookup(code, title, message);
        EXPECT_EQ(title, "Error") << code;
        EXPECT_EQ(message, "Error " + std::to_string(code) + " has occurred.") << code;

        // Starts as "stale" so the one-output overload has to overwrite it with the same generic
        // text.
        CVLString only("stale");
        VLErrorMsgHelper::GetDefaultErrorMessage(static_cast<unsigned char>(code), only);
        EXPECT_EQ(StdStr(only), message) << code;
    }
    // Code 25 falls in the gap between rows 24 and 26, and 250 between rows 247 and 255, so both
    // take the generic form.
    std::string title, message;
    Lookup(25, title, message);
    EXPECT_EQ(message, "Error 25 has occurred.");
    Lookup(250, title, message);
    EXPECT_EQ(message, "Error 250 has occurred.");
}

TEST(ErrorCatalogueText, DisplayFormReplacesPlaceholders)
{
    // An application-specifics object is constructed before the display call and stays alive
    // through it.
    CVLApplicationSpecifics specifics;
    CVLString title, message;
    // For code 9, the display form replaces the product-name and server-name placeholders in both
    // the title and the message.
    VLErrorMsgHelper::GetErrorMessageForDisplay(9, title, message);
    EXPECT_EQ(StdStr(title), "Cannot Connect to the Corvane ALM Server");
    EXPECT_EQ(StdStr(message),
              "Corvane ALM cannot connect to the Corvane ALM Server. Contact your Corvane ALM "
              "administrator to make sure the server is running and the connection information is correct.");
    // The catalogue itself still hands the codes out.
    VLErrorMsgHelper::GetDefaultErrorMessage(9, title, message);
    // The plain lookup leaves the placeholder in place, so substitution happens only in the
    // display form.
    EXPECT_NE(StdStr(message).find("%GNSRV%"), std::string::npos);
}
