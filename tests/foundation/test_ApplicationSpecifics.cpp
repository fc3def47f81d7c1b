/*
 * Checks the replacement of percent-delimited placeholder codes in both string types, and the
 * table of those codes. Also checks how the application-specifics object registers itself through
 * a global pointer, the ordered list of main item types, and the names given to client, database,
 * server and project types. Replacement finds its values through the global pointer, so the tests
 * that expect codes replaced use the fixture, whose member keeps itself registered while it lives.
 * The test of the unregistered case first asserts that no object is registered. Most checks are
 * table-driven, each row's name or code streamed on failure to tell which row broke.
 */
#include "CApplicationSpecifics.h"
#include "CQtDatabaseUtils.h"
#include "CServerDbLocation.h"
#include "CVLApplicationSpecifics.h"
#include "CVLDbRDBMSConnection.h"
#include "ProjectUtils.h"
#include "VLProductNames.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace {

// Fixture whose member registers itself as g_spApplicationSpecifics for the test's lifetime (the
// registration test below shows this). Without it, the replacement rows would come back unchanged.
class AppSpecificsTest : public ::testing::Test
{
protected:
    CVLApplicationSpecifics m_specifics;
};

// One replacement case: a name for failure output, the input text and the text expected from both
// replacement functions.
struct ReplaceRow
{
    const char* name;
    const char* input;
    const char* expected;
};

// clang-format off
const ReplaceRow kReplaceRows[] = {
    {"product",        "The %PRDNM% CGI URL you entered is valid.", "The Corvane ALM CGI URL you entered is valid."},
    {"forms",          "%SNPRO_LC% and %SNTCM_FU%",                 "issue management and Test case management"},
    {"lowerCaseCode",  "%prdnm% stays",                             "%prdnm% stays"},
    {"unknownCode",    "%XYZ% stays",                               "%XYZ% stays"},
    {"appNameEmpty",   "[%APPNM%]",                                 "[]"},
    {"stray percent",  "100% of %GCOMPNM%%GCOMPNML%",               "100% of CorvaneCorvane Software"},
    {"repeated",       "%GNSRV%/%GNSRV%",                           "Corvane ALM Server/Corvane ALM Server"},
    {"fixedNames",     "%VLNCN% %GNWAD% %SCTRL_F% %QUILLETPRDNM%",  "Corvane ALM Client vlp Source control Quillet"},
    {"review",         "%GRMWB%, %GRMWB_FU%, %GRMWB_LC%",           "Requirements Review, Requirements review, requirements review"},
    {"halfCode",       "%PRDNM",                                    "%PRDNM"},
    {"empty",          "",                                          ""},
};
// clang-format on

}  // namespace

// Every row goes through both the CVLString and the QString variant, which must give the same
// result. The rows show that only upper-case, fully closed, known codes are replaced, and that a
// stray percent sign is left as it is.
TEST_F(AppSpecificsTest, ReplacesPlaceholderCodesInBothStringTypes)
{
    for (const ReplaceRow& row : kReplaceRows) {
        CVLString text(row.input);
        EXPECT_EQ(StdStr(ReplaceAppSpecificCodesInCVLString(text)), row.expected) << row.name;
        QString qtext = QString::fromUtf8(row.input);
        EXPECT_EQ(ReplaceAppSpecificCodesInQString(qtext).toStdString(), row.expected) << row.name;
    }
}

TEST_F(AppSpecificsTest, MapIsOrderedByteWiseAndNonEmptyValuesAreKnown)
{
    const AppSpecificCodesMap& codes = GetAppSpecificCodesToValueMap();
    // The table holds exactly 46 codes; adding or removing one must update this count.
    ASSERT_EQ(codes.size(), 46u);
    std::string previous;
    for (const auto& entry : codes) {
        std::string code = StdStr(entry.first);
        // Strictly increasing std::string order proves byte-wise sorting and no duplicate codes.
        // The first key is compared with "" and so always passes.
        EXPECT_LT(previous, code);
        previous = code;
        EXPECT_EQ(code.front(), '%');
        EXPECT_EQ(code.back(), '%');
        // %APPNM% is exempt because the application name is empty here, as the appNameEmpty row
        // shows with "[]".
        if (code != "%APPNM%") {
            EXPECT_GT(entry.second.GetLength(), 0u) << code;
        }
    }
    EXPECT_EQ(StdStr(codes.at(CVLString("%VLPRD%"))), "Corvane ALM");
    EXPECT_EQ(StdStr(codes.at(CVLString("%GPRWA%"))), "a Corvane ALM");
    // Equal addresses show that every call returns the same map object rather than building a new
    // one.
    EXPECT_EQ(&GetAppSpecificCodesToValueMap(), &codes);
}

// This test must run with nothing registered. Constructing the object registers it, and leaving
// its scope clears the pointer again.
TEST(AppSpecifics, RegistrationAndNoObjectLeavesTextAlone)
{
    ASSERT_EQ(g_spApplicationSpecifics, nullptr);
    CVLString text("%PRDNM%");
    // With no registered object, codes are left in the text as they are.
    EXPECT_EQ(StdStr(ReplaceAppSpecificCodesInCVLString(text)), "%PRDNM%");
    QString qtext("%PRDNM%");
    EXPECT_EQ(ReplaceAppSpecificCodesInQString(qtext), QString("%PRDNM%"));
    {
        CVLApplicationSpecifics specifics;
        EXPECT_EQ(g_spApplicationSpecifics, &specifics);
        EXPECT_EQ(StdStr(specifics.GetProductName()), "Corvane ALM");
        EXPECT_EQ(specifics.GetApplicationName().GetLength(), 0u);
        EXPECT_EQ(specifics.GetClientType(), 0);
        EXPECT_EQ(StdStr(specifics.GetStartupLogName()), "Startup.log");
        EXPECT_EQ(StdStr(specifics.GetNumberedStartupLogName()), "Startup.%d.log");
        EXPECT_EQ(StdStr(specifics.GetClientConfigFile()), "/etc/vlclient.conf");
        // A change made through the object is seen through the global pointer, since both name the
        // same object.
        specifics.SetClientConfigFile(CVLString("/tmp/elsewhere/vlclient.conf"));
        EXPECT_EQ(StdStr(g_spApplicationSpecifics->GetClientConfigFile()), "/tmp/elsewhere/vlclient.conf");
    }
    EXPECT_EQ(g_spApplicationSpecifics, nullptr);
}

// The main item types are an ordered list: each code's order leads back to the code, and nothing
// outside the list (or outside its range) passes for one of them.
TEST(MainItemTypes, OrderAndCodeLeadToEachOther)
{
    // The variables name the five codes in the order the list must hold them.
    const unsigned dfct = 0x64666374u, tstc = 0x74737463u, tstr = 0x74737472u, rqmt = 0x72716D74u, rdmt = 0x72646D74u;
    const unsigned inOrder[] = {dfct, tstc, tstr, rqmt, rdmt};
    ASSERT_EQ(CVLApplicationSpecifics::GetNumMainEntityTypes(), 5);
    for (int i = 0; i < CVLApplicationSpecifics::GetNumMainEntityTypes(); ++i) {
        const unsigned code = CVLApplicationSpecifics::GetMainEntityTypeAt(i);
        EXPECT_EQ(code, inOrder[i]) << i;
        EXPECT_EQ(CVLApplicationSpecifics::GetMainEntityTypeOrder(code), i) << i;
        EXPECT_TRUE(CVLApplicationSpecifics::IsMainEntityType(code)) << i;
    }
    // Indices outside 0 to 4, negative ones included, yield 0 rather than a code.
    for (int outside : {-1, 5, 1000})
        EXPECT_EQ(CVLApplicationSpecifics::GetMainEntityTypeAt(outside), 0u) << outside;
    // Near misses of the codes above (one letter changed, case changed) and 0 are none of them.
    for (unsigned other : {0u, 0x78787878u, 0x74736B62u /* tskb */, 0x44464354u /* DFCT */, dfct + 1}) {
        EXPECT_EQ(CVLApplicationSpecifics::GetMainEntityTypeOrder(other), -1) << std::hex << other;
        EXPECT_FALSE(CVLApplicationSpecifics::IsMainEntityType(other)) << std::hex << other;
        // A code that is not a main item type never reports change-list support.
        EXPECT_FALSE(CVLApplicationSpecifics::DoesCoreItemTypeSupportChangelists(other)) << std::hex << other;
    }
    // Change lists exist for issues, test cases and requirements only.
    for (unsigned code : inOrder)
        EXPECT_EQ(CVLApplicationSpecifics::DoesCoreItemTypeSupportChangelists(code),
                  code == dfct || code == tstc || code == rqmt)
            << std::hex << code;
}

// Known client codes map to names; any other code, including 0 and the unsigned short maximum
// 65535, gives "Unknown [n]" with the number. The rows are deliberately unordered.
TEST(ClientTypes, Names)
{
    struct Row
    {
        unsigned short code;
        const char* name;
    };
    // clang-format off
    const Row rows[] = {
        {35, "URL Redirector"},   {70, "Unknown [70]"},     {1, "Native Client"},
        {39, "SCM Corvane ALM Integration"},                {67, "ReqIF Service"},
        {0, "Unknown [0]"},       {2, "Unknown [2]"},       {40, "Unknown [40]"},
        {65535, "Unknown [65535]"},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The name starts as "old". The returned text must equal the row's name exactly, so the
        // old content must not survive in it.
        CVLString name("old");
        EXPECT_EQ(StdStr(GetClientTypeString(row.code, name)), row.name) << row.code;
    }
    EXPECT_EQ(kClientTypeURLRedirector, 35);
}

TEST_F(AppSpecificsTest, DatabaseAndPlatformNames)
{
    CVLString name("left");
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetDatabaseTypeName(kMVDBType_Native, name)), "Corvane ALM Native");
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetDatabaseTypeName(kMVDBType_SQLServer, name)), "ODBC - SQL Server");
    // Two kinds of unknown database type: 3 gives "Unknown", while 8 (next line) returns the
    // passed text unchanged.
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetDatabaseTypeName(static_cast<MVDBType>(3), name)), "Unknown");
    // The previous call overwrote name, so it is reset to show that the 8 case returns what it was
    // given.
    name = "left";
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetDatabaseTypeName(static_cast<MVDBType>(8), name)), "left");
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetQTDriverForDBType(kMVDBType_PostgreSQL, name)), "QPSQL");
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetQTDriverForDBType(static_cast<MVDBType>(4), name)), "");
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetServerTypeName(7, name)), "Linux x64");
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetServerTypeName(9, name)), "MacOSX");
    // Server code 10 has no name and gives an empty string, like driver type 4 above.
    EXPECT_EQ(StdStr(CQtDatabaseUtils::GetServerTypeName(10, name)), "");
    EXPECT_EQ(StdStr(CServerDbLocation::GetDatabaseVendorName(kMVDBVendor_SQLite)), "SQLite");
    EXPECT_EQ(StdStr(CServerDbLocation::GetDatabaseVendorName(static_cast<MVDBVendorType>(9))), "Unknown");
    EXPECT_EQ(StdStr(CVLDbRDBMSConnection::GetConnectionTypeString(0)), "ODBC - SQL Server");
    EXPECT_EQ(StdStr(CVLDbRDBMSConnection(2).GetConnectionTypeString()), "Unsupported");
    EXPECT_EQ(StdStr(CVLDbRDBMSConnection(5).GetConnectionTypeString()), "Unsupported");
    // For project type 1 the passed text comes back with its codes replaced, whereas
    // kProjType_Native yields a name of its own.
    name = "kept %PRDNM%";
    EXPECT_EQ(StdStr(ProjectUtils::GetTypeString(static_cast<CVLDbProject::VLProjType>(1), name)), "kept Corvane ALM");
    EXPECT_EQ(StdStr(ProjectUtils::GetTypeString(CVLDbProject::kProjType_Native, name)), "Corvane ALM Native");
}
