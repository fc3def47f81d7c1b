/*
 * Checks the built-in catalogue that maps each one-byte error code to a title and a message. A
 * table of sample rows is compared against both overloads of GetDefaultErrorMessage, and the
 * one-output overload must return the same message as the two-output one. A sweep over all 256
 * codes counts the catalogued ones and checks the generic fallback text for the rest. The display
 * lookup must fill in the placeholder tokens that the plain lookup leaves as they are.
 */
#include "CVLApplicationSpecifics.h"
#include "VLErrorMsgHelper.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One expected catalogue entry. A null message means only the title is compared for that code, as
// for codes 24 and 104.
struct CatalogueRow
{
    unsigned char code;
    const char* title;
    const char* message;
};

// clang-format off
const CatalogueRow kRows[] = {
    {0,   "No Error", "No Error occurred."},
    {3,   "Invalid Username or Password", "The username or password you entered is not recognized. Enter a valid username and password."},
    {178, "Invalid Username or Password", "The username or password you entered is not recognized. Enter a valid username and password."},
    {8,   "", "You are already logged in.\nDo you want to log out from the existing session?"},
    {9,   "Cannot Connect to the %GNSRV%", "%PRDNM% cannot connect to the %GNSRV%. Contact your %PRDNM% administrator to make sure the server is running and the connection information is correct."},
    {24,  " Merge Conflicts Occurred", nullptr},
    {25,  "Error", "Error 25 has occurred."},
    {104, " Report File Too Large", nullptr},
    {134, "", ""},
    {174, "Invalid Hyperlink", "The %PRDNM% hyperlink not valid."},
    {196, "Server Busy", "The action was not completed because the %PRDNM% Server is busy."},
    {216, "Database Not Available", "The request was not completed because there were no RDBMS connections available. Please try again later. Contact your %PRDNM% administrator if the issue continues."},
    {244, "", "A duplicate project identifier was found on the %GNSRV%.\n\nDo you want to change the identifier for this project?"},
    {247, "Error", "An error occurred."},
    {250, "Error", "Error 250 has occurred."},
    {255, "Error", "An unknown error occurred."},
};
// clang-format on

}  // namespace

TEST(ErrorCatalogue, TitlesAndMessages)
{
    for (const CatalogueRow& row : kRows) {
        // Both outputs start as "old", so entries with an empty title or message (codes 8, 134,
        // 244) prove that the lookup overwrites the prior text rather than leaving it.
        CVLString title("old"), message("old");
        VLErrorMsgHelper::GetDefaultErrorMessage(row.code, title, message);
        EXPECT_EQ(StdStr(title), row.title) << int(row.code);
        if (row.message) {
            EXPECT_EQ(StdStr(message), row.message) << int(row.code);
        }
        CVLString only("old");
        VLErrorMsgHelper::GetDefaultErrorMessage(row.code, only);
        // Compared with the message from the two-output call, not with row.message, so rows with a
        // null message still get this check.
        EXPECT_EQ(StdStr(only), StdStr(message)) << int(row.code);
    }
}

TEST(ErrorCatalogue, CoversExactly105CodesAndSharedRowsAgree)
{
    int covered = 0;
    // The counter is an int so the loop can reach 255 and stop; an unsigned char counter would
    // wrap to 0 and never end.
    for (int code = 0; code < 256; ++code) {
        unsigned char c = static_cast<unsigned char>(code);
        if (!VLErrorMsgHelper::HasCatalogueEntry(c)) {
            CVLString title, message;
            VLErrorMsgHelper::GetDefaultErrorMessage(c, title, message);
            // An uncatalogued code yields a message built from its number, e.g. code 25 gives
            // "Error 25 has occurred.", which matches the row for 25 in kRows.
            EXPECT_EQ(StdStr(message), "Error " + std::to_string(code) + " has occurred.");
            continue;
        }
        ++covered;
    }
    // The count of catalogued codes is pinned, so adding or removing an entry must update this
    // number.
    EXPECT_EQ(covered, 105);

    CVLString t3, m3, t4, m4;
    VLErrorMsgHelper::GetDefaultErrorMessage(3, t3, m3);
    VLErrorMsgHelper::GetDefaultErrorMessage(4, t4, m4);
    // Codes 3 and 4 must share both title and message, not just the title.
    EXPECT_EQ(StdStr(t3), StdStr(t4));
    EXPECT_EQ(StdStr(m3), StdStr(m4));
    // Rows that share a title keep messages of their own.
    CVLString t177, m177, t179, m179;
    VLErrorMsgHelper::GetDefaultErrorMessage(177, t177, m177);
    VLErrorMsgHelper::GetDefaultErrorMessage(179, t179, m179);
    EXPECT_EQ(StdStr(t177), StdStr(t179));
    EXPECT_NE(StdStr(m177), StdStr(m179));
}

TEST(ErrorCatalogue, DisplayFormReplacesPlaceholders)
{
    // Kept alive across the display lookup; the expected strings below have both placeholder
    // tokens replaced by the names it supplies.
    CVLApplicationSpecifics specifics;
    CVLString title, message;
    VLErrorMsgHelper::GetErrorMessageForDisplay(9, title, message);
    EXPECT_EQ(StdStr(title), "Cannot Connect to the Corvane ALM Server");
    EXPECT_EQ(StdStr(message),
              "Corvane ALM cannot connect to the Corvane ALM Server. Contact your Corvane ALM "
              "administrator to make sure the server is running and the connection information is correct.");
    // The catalogue itself still hands the codes out.
    VLErrorMsgHelper::GetDefaultErrorMessage(9, title, message);
    // After the display call, the plain lookup for the same code still holds the raw token, so
    // substitution happens only on the display path.
    EXPECT_NE(StdStr(message).find("%GNSRV%"), std::string::npos);
}
