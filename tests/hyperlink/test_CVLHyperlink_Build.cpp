#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "CVLHyperlink.h"
#include "LinkValidity.h"
#include "TestStrings.h"

namespace {

using H = CVLHyperlink;

CVLString Utf8(const char* text)
{
    return CVLString(CVLString::UTF8, text);
}

// ---------------------------------------------------------------------------------------------
// Native link -> web address

struct ConvertCase
{
    const char* name;
    const char* base;
    const char* link;
    const char* expected;
};

// clang-format off
const ConvertCase kConversions[] = {
    {"issue",                   "https://buildsrv/web", "vlstudio://buildsrv:4900//P/dfct?recordID=12",            "https://buildsrv/web/5/issues/12/"},
    {"requirement version",     "https://buildsrv/web", "vlstudio://buildsrv:4900//P/rqmt?recordID=12&ver=3",      "https://buildsrv/web/5/requirements/12/?version=3"},
    {"document version",        "https://buildsrv/web", "vlstudio://s:1//P/rdmt?recordID=12&ver=2147483648",       "https://buildsrv/web/5/requirementDocuments/12/?version=-2147483648"},
    {"requirement, no version", "https://buildsrv/web", "vlstudio://s:1//P/rqmt?recordID=12",                      "https://buildsrv/web/5/requirements/12/"},
    {"document, no version",    "https://buildsrv/web", "vlstudio://s:1//P/rdmt?recordID=12",                      "https://buildsrv/web/5/requirementDocuments/12/"},
    {"requirement list filter", "https://buildsrv/web", "vlstudio://s:1//P/rqmt?filterID=7&ver=3",                 "https://buildsrv/web/5/requirements?filterID=7"},
    {"document list",           "https://buildsrv/web", "vlstudio://s:1//P/rdmt",                                  "https://buildsrv/web/5/requirementDocuments"},
    {"specification filter",    "https://buildsrv/web", "vlstudio://buildsrv:4900//P/spec?recordID=12&filterID=7", "https://buildsrv/web/5/requirementDocuments/12/specification?filterID=7"},
    {"specification both",      "https://buildsrv/web", "vlstudio://s:1//P/spec?recordID=12&ver=2&filterID=7",     "https://buildsrv/web/5/requirementDocuments/12/specification?version=2&filterID=7"},
    {"specification list",      "https://buildsrv/web", "vlstudio://s:1//P/spec?filterID=7",                       "https://buildsrv/web/5/requirementDocuments?filterID=7"},
    {"list with web filter -2", "https://buildsrv/web", "vlstudio://buildsrv:4900//P/dfct?filterID=4294967294",    "https://buildsrv/web/5/issues?filterID=-2"},
    {"list without filter",     "https://buildsrv/web", "vlstudio://buildsrv:4900//P/dfct",                        "https://buildsrv/web/5/issues"},
    {"test cases",              "https://buildsrv/web", "vlstudio://s:1//P/tstc",                                  "https://buildsrv/web/5/testCases"},
    {"test run",                "https://buildsrv/web", "vlstudio://s:1//P/tstr?recordID=1",                       "https://buildsrv/web/5/testRuns/1/"},
    {"folder list of folders",  "https://buildsrv/web", "vlstudio://s:1//P/fold?recordID=9&mode=2",                "https://buildsrv/web/5/folders/9/list?type=folders&filterID=0&recursive=false"},
    {"folder task board",       "https://buildsrv/web", "vlstudio://s:1//P/fold?recordID=9&mode=65537",            "https://buildsrv/web/5/folders/9/taskboard?type=issues,testCases,testRuns,requirements,requirementDocuments&filterID=0&recursive=false"},
    {"folder items",            "https://buildsrv/web", "vlstudio://s:1//P/fold?recordID=9",                       "https://buildsrv/web/5/folders/9/list?type=issues,testCases,testRuns,requirements,requirementDocuments&filterID=0&recursive=false"},
    {"folders",                 "https://buildsrv/web", "vlstudio://s:1//P/fold",                                  "https://buildsrv/web/5/folders"},
    {"home dashboard",          "https://buildsrv/web", "vlstudio://s:1//P/home?recordID=3",                       "https://buildsrv/web/5/home?dashboard=3"},
    {"home",                    "https://buildsrv/web", "vlstudio://s:1//P/home",                                  "https://buildsrv/web/5/home"},
    {"report preview",          "https://buildsrv/web", "vlstudio://s:1//P/rprt?recordID=4&run=1",                 "https://buildsrv/web/5/previewReport/4"},
    {"report",                  "https://buildsrv/web", "vlstudio://s:1//P/rprt?recordID=4&run=0",                 "https://buildsrv/web/5/reports/4"},
    {"report run 2",            "https://buildsrv/web", "vlstudio://s:1//P/rprt?recordID=4&run=2",                 "https://buildsrv/web/5/reports/4"},
    {"report run 11",           "https://buildsrv/web", "vlstudio://s:1//P/rprt?recordID=4&run=11",                "https://buildsrv/web/5/reports/4"},
    {"report run key any case", "https://buildsrv/web", "vlstudio://s:1//P/rprt?recordID=4&RUN=1",                 "https://buildsrv/web/5/previewReport/4"},
    {"report run not a number", "https://buildsrv/web", "vlstudio://s:1//P/rprt?recordID=4&run=yes",               "https://buildsrv/web/5/reports/4"},
    {"customer",                "https://buildsrv/web", "vlstudio://s:1//P/cust?recordID=2",                       "https://buildsrv/web/5/customers/2"},
    {"users",                   "https://buildsrv/web", "vlstudio://s:1//P/user",                                  "https://buildsrv/web/5/users"},
    {"filter",                  "https://buildsrv/web", "vlstudio://s:1//P/dflt?recordID=8",                       "https://buildsrv/web/5/filters/8"},
    {"task board unsupported",  "https://buildsrv/web", "vlstudio://s:1//P/tskb",                                  "https://buildsrv/web/5/unsupportedType?type=1953721186"},
    {"events unsupported",      "https://buildsrv/web", "vlstudio://s:1//P/devt?recordID=1",                       "https://buildsrv/web/5/unsupportedType?type=1684371060"},
    {"number not passed on",    "https://buildsrv/web", "vlstudio://s:1//P/dfct?number=7&recordID=12",             "https://buildsrv/web/5/issues/12/"},
    {"scheme lower-cased only", "HTTPS://Buildsrv/web", "vlstudio://s:1//P/dfct?recordID=12",                      "https://Buildsrv/web/5/issues/12/"},
    {"http scheme",             "Http://b/web",         "vlstudio://s:1//P/dfct?recordID=12",                      "http://b/web/5/issues/12/"},
    {"scheme added",            "buildsrv/web",         "vlstudio://s:1//P/dfct?recordID=12",                      "http://buildsrv/web/5/issues/12/"},
    {"trailing slash kept",     "https://b/web/",       "vlstudio://s:1//P/dfct?recordID=12",                      "https://b/web//5/issues/12/"},
    {"CGI program not special", "https://b/vlcgi.exe",  "vlstudio://s:1//P/dfct?recordID=12",                      "https://b/vlcgi.exe/5/issues/12/"},
    {"from a web link",         "https://b/web",        "http://x/vlcgi.exe?table=dfct&project=P&recordID=3",      "https://b/web/5/issues/3/"},
    {"from cgiparm",            "https://b/web",        "cgiparm:table=rqmt&project=P&recordID=3&ver=4",           "https://b/web/5/requirements/3/?version=4"},
};
// clang-format on

TEST(ConvertVLStudioToHTTP, NativeLinksToWebAddresses)
{
    for (const ConvertCase& c : kConversions) {
        CVLString web("untouched");
        CVLString error("stale");
        EXPECT_TRUE(H::ConvertVLStudioToHTTP(CVLString(c.link), CVLString(c.base), web, error, 5)) << c.name;
        EXPECT_EQ(StdStr(web), c.expected) << c.name;
        EXPECT_EQ(StdStr(error), "") << c.name;
        EXPECT_TRUE(ValidityMatchesParse(CVLString(c.link))) << c.name;
    }
}

TEST(ConvertVLStudioToHTTP, Failures)
{
    CVLString web("untouched");
    CVLString error;
    // An invalid link: the parser's message, the address untouched.
    EXPECT_FALSE(H::ConvertVLStudioToHTTP(CVLString("vlstudio://s:1//P/dfct?filterID=0"), CVLString("https://b"), web,
                                          error, 5));
    EXPECT_EQ(StdStr(error), "The filterID value is invalid.");
    EXPECT_EQ(StdStr(web), "untouched");

    // No base address: empty address, no message.
    EXPECT_FALSE(H::ConvertVLStudioToHTTP(CVLString("vlstudio://s:1//P/dfct"), CVLString(), web, error, 5));
    EXPECT_EQ(StdStr(web), "");
    EXPECT_EQ(StdStr(error), "");

    // No project ID: the base address alone, and false.
    EXPECT_FALSE(H::ConvertVLStudioToHTTP(CVLString("vlstudio://s:1//P/dfct"), CVLString("b"), web, error, 0));
    EXPECT_EQ(StdStr(web), "http://b");
}

// ---------------------------------------------------------------------------------------------
// Web address builders

TEST(BuildParameterList_HTTP, FilterAndNumberForms)
{
    struct Row
    {
        const char* name;
        unsigned tableID, recordID, filterID, version;
        short mode;
        bool preview;
        const char* expected;
    };
    // clang-format off
    const Row rows[] = {
        {"no filter 0",          kTableID_dfct, 0, 0,          0, 0, false, "/7/issues"},
        {"no filter max",        kTableID_dfct, 0, 0xFFFFFFFF, 0, 0, false, "/7/issues"},
        {"filter signed",        kTableID_tstc, 0, 0x80000000, 0, 0, false, "/7/testCases?filterID=-2147483648"},
        {"record unsigned",      kTableID_tstr, 0xFFFFFFF0, 3, 0, 0, false, "/7/testRuns/4294967280/"},
        {"record ignores filter",kTableID_dfct, 2, 3,          0, 0, false, "/7/issues/2/"},
        {"issue ignores version",kTableID_dfct, 2, 0,          9, 0, false, "/7/issues/2/"},
        {"report preview list",  kTableID_rprt, 0, 0,          0, 0, true,  "/7/previewReport"},
        {"folder negative mode", kTableID_fold, 1, 0,          0, -1, false,"/7/folders/1/list?type=issues,testCases,testRuns,requirements,requirementDocuments&filterID=0&recursive=false"},
        {"unknown code",         VLMakeTableID("zzzz"), 0, 0,  0, 0, false, "/7/unsupportedType?type=2054847098"},
        {"negative code",        0xF0000000u,  0, 0,           0, 0, false, "/7/unsupportedType?type=-268435456"},
        {"automation suite",     kTableID_aswt, 1, 0,          0, 0, false, "/7/unsupportedType?type=1634957172"},
    };
    // clang-format on
    for (const Row& r : rows) {
        CVLString out("x");
        EXPECT_TRUE(H::BuildParameterList_HTTP(7, r.tableID, r.recordID, r.filterID, out, r.version, r.mode, r.preview))
            << r.name;
        EXPECT_EQ(StdStr(out), std::string("x") + r.expected) << r.name;
    }
    CVLString out("x");
    EXPECT_FALSE(H::BuildParameterList_HTTP(0, kTableID_dfct, 1, 0, out, 0, 0, false));
    EXPECT_EQ(StdStr(out), "x");
}

TEST(BuildHyperLink_HTTP, AppendsTheNormalisedBase)
{
    CVLString out("pre:");
    EXPECT_TRUE(H::BuildHyperLink_HTTP(CVLString("hTTpS://Host/X"), out));
    EXPECT_EQ(StdStr(out), "pre:https://Host/X");
    CVLString none("pre:");
    EXPECT_FALSE(H::BuildHyperLink_HTTP(CVLString(), none));
    EXPECT_EQ(StdStr(none), "pre:");
    CVLString bare;
    EXPECT_TRUE(H::BuildHyperLink_HTTP(CVLString("ftp://x"), bare));
    EXPECT_EQ(StdStr(bare), "http://ftp://x");
}

TEST(BuildHTTPLink, ItemListAndProject)
{
    CVLString out("old");
    EXPECT_TRUE(
        H::BuildHTTPLinkForItem(CVLString("https://b/web"), 5, CVLString("P"), kTableID_rqmt, 12, out, 3, 0, 0, false));
    EXPECT_EQ(StdStr(out), "https://b/web/5/requirements/12/?version=3");

    // The CGI program itself gets the page that reports the address form.
    EXPECT_TRUE(H::BuildHTTPLinkForItem(CVLString("b/cgi-bin/VLCGI.EXE"), 5, Utf8("My Project/\xC3\xA9"), kTableID_dfct,
                                        12, out, 0, 0, 0, false));
    EXPECT_EQ(StdStr(out), "http://b/cgi-bin/VLCGI.EXE?command=InvalidURLFormat&projectName=My%20Project%2F%C3%A9");
    EXPECT_TRUE(H::BuildHTTPLinkForList(CVLString("https://b/vlcgi.exe"), 5, CVLString("P"), kTableID_dfct, 7, out));
    EXPECT_EQ(StdStr(out), "https://b/vlcgi.exe?command=InvalidURLFormat&projectName=P");

    CVLString list;
    EXPECT_TRUE(H::BuildHTTPLinkForList(CVLString("https://b/web"), 5, CVLString("P"), kTableID_dfct, 7, list));
    EXPECT_EQ(StdStr(list), "https://b/web/5/issues?filterID=7");
    CVLString notEmpty("X");
    EXPECT_TRUE(H::BuildHTTPLinkForList(CVLString("https://b/web"), 5, CVLString("P"), kTableID_dfct, 0, notEmpty));
    EXPECT_EQ(StdStr(notEmpty), "https://b/webX/5/issues") << "earlier text stands between base and path";

    CVLString project;
    EXPECT_TRUE(H::BuildBaseHTTPLinkForProject(CVLString("https://b/web"), 5, CVLString("P"), project));
    EXPECT_EQ(StdStr(project), "https://b/web/5");

    // Missing base address or project ID: false and nothing written.
    CVLString untouched("untouched");
    EXPECT_FALSE(H::BuildHTTPLinkForItem(CVLString(), 5, CVLString("P"), kTableID_dfct, 1, untouched, 0, 0, 0, false));
    EXPECT_FALSE(H::BuildHTTPLinkForList(CVLString("b"), 0, CVLString("P"), kTableID_dfct, 0, untouched));
    EXPECT_FALSE(H::BuildBaseHTTPLinkForProject(CVLString("b"), 0, CVLString("P"), untouched));
    EXPECT_EQ(StdStr(untouched), "untouched");
    EXPECT_TRUE(H::IsCGIPathAndProjectIDSetupForHTTPLinkBuilding(CVLString("b"), 1));
    EXPECT_FALSE(H::IsCGIPathAndProjectIDSetupForHTTPLinkBuilding(CVLString(), 1));
}

TEST(BuildHTTPLink, AutomatedTestResult)
{
    CVLString out("untouched");
    EXPECT_TRUE(H::BuildHTTPLinkForAutomatedTestResult(CVLString("https://b/web"), 5, 2, 3, 4, out));
    EXPECT_EQ(StdStr(out), "https://b/web/5/automationSuites/2/build/3/results?resultID=4");
    CVLString untouched("untouched");
    EXPECT_FALSE(H::BuildHTTPLinkForAutomatedTestResult(CVLString("https://b/web"), 5, 2, 0, 4, untouched));
    EXPECT_FALSE(H::BuildHTTPLinkForAutomatedTestResult(CVLString(), 5, 2, 3, 4, untouched));
    EXPECT_EQ(StdStr(untouched), "untouched");
}

TEST(BuildHTTPLink, RSSFeed)
{
    struct Row
    {
        const char* name;
        unsigned filterID;
        H::eLinkType linkType;
        int option;
        const char* expected;  // null: refused
    };
    // clang-format off
    const Row rows[] = {
        {"native links", 7,          H::eLinkType_VLStudio, 0, "b/vlcgi.exe?command=rss&project=My%20P&filterID=7&linktype=vlstudio"},
        {"web links",    4294967294, H::eLinkType_HTTP,     0, "b/vlcgi.exe?command=rss&project=My%20P&filterID=4294967294&linktype=http"},
        {"counts",       7,          H::eLinkType_None,     1, "b/vlcgi.exe?command=rss&project=My%20P&filterID=7&option=count"},
        {"cgiparm links",7,          H::eLinkType_CGIParm,  0, nullptr},
        {"no filter",    0,          H::eLinkType_HTTP,     0, nullptr},
        {"no filter max",0xFFFFFFFF, H::eLinkType_HTTP,     0, nullptr},
        {"bad option",   7,          H::eLinkType_HTTP,     2, nullptr},
    };
    // clang-format on
    for (const Row& r : rows) {
        CVLString out("untouched");
        const bool ok = H::BuildRSSFeedURL(CVLString("b/vlcgi.exe"), CVLString("My P"), r.filterID, r.linkType,
                                           static_cast<H::eRSSOption>(r.option), out);
        EXPECT_EQ(ok, r.expected != nullptr) << r.name;
        EXPECT_EQ(StdStr(out), r.expected ? r.expected : "untouched") << r.name;
    }
    CVLString out("untouched");
    EXPECT_FALSE(H::BuildRSSFeedURL(CVLString("b"), CVLString(), 7, H::eLinkType_HTTP, H::eRSSOption_Links, out));
    EXPECT_FALSE(H::BuildRSSFeedURL(CVLString(), CVLString("P"), 7, H::eLinkType_HTTP, H::eRSSOption_Links, out));
}

TEST(BuildHTTPLink, RouteParameters)
{
    CVLString out("/x");
    int count = 0;
    H::AddRouteParameter(count, "a", CVLString("1 2"), out);
    H::AddRouteParameter(count, "b", CVLString("&"), out);
    EXPECT_EQ(count, 2);
    int none = -1;
    H::AddRouteParameter(none, "c", CVLString("3"), out);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(StdStr(out), "/x?a=1 2&b=&c=3");
}

// ---------------------------------------------------------------------------------------------
// Route table and code lists

TEST(Routes, BothDirections)
{
    struct Row
    {
        unsigned tableID;
        const char* route;
        const char* previewRoute;
        unsigned reverse;  // code the route maps back to
    };
    // clang-format off
    const Row rows[] = {
        {kTableID_home, "home", "home", kTableID_home},
        {kTableID_dfct, "issues", "issues", kTableID_dfct},
        {kTableID_tstc, "testCases", "testCases", kTableID_tstc},
        {kTableID_tstr, "testRuns", "testRuns", kTableID_tstr},
        {kTableID_rqmt, "requirements", "requirements", kTableID_rqmt},
        {kTableID_rdmt, "requirementDocuments", "requirementDocuments", kTableID_rdmt},
        {kTableID_spec, "requirementDocuments", "requirementDocuments", kTableID_rdmt},
        {kTableID_fold, "folders", "folders", kTableID_fold},
        {kTableID_rprt, "reports", "previewReport", kTableID_rprt},
        {kTableID_user, "users", "users", kTableID_user},
        {kTableID_cust, "customers", "customers", kTableID_cust},
        {kTableID_aswt, "automationSuites", "automationSuites", kTableID_aswt},
        {kTableID_abld, "build", "build", kTableID_abld},
        {kTableID_dflt, "filters", "filters", kTableID_dflt},
    };
    // clang-format on
    for (const Row& r : rows) {
        EXPECT_EQ(StdStr(H::GetVLWebRouteNameForEntityType(r.tableID, false)), r.route);
        EXPECT_EQ(StdStr(H::GetVLWebRouteNameForEntityType(r.tableID, true)), r.previewRoute);
        for (const char* route : {r.route, r.previewRoute}) {
            unsigned tableID = 0;
            EXPECT_TRUE(H::GetEntityTypeForVLWebRouteName(QString::fromUtf8(route), tableID)) << route;
            EXPECT_EQ(tableID, r.reverse) << route;
        }
    }
    EXPECT_EQ(StdStr(H::GetVLWebRouteNameForEntityType(kTableID_tskb, false)), "");
    unsigned tableID = 42;
    EXPECT_FALSE(H::GetEntityTypeForVLWebRouteName(QString("Issues"), tableID));
    EXPECT_FALSE(H::GetEntityTypeForVLWebRouteName(QString(), tableID));
    EXPECT_EQ(tableID, 42u);
}

// What the two code lists promise a caller: an item the web client can show is one whose link
// converts to a page of its own (not the page that names an unsupported type), and a list that
// can be filtered is one whose web address keeps the link's filter. Checked over every known
// code, and codes nobody knows.
TEST(Routes, CodeListsAgreeWithWhatConversionDoes)
{
    // clang-format off
    const unsigned codes[] = {
        kTableID_dfct, kTableID_tstc, kTableID_tstr, kTableID_rqmt, kTableID_rdmt, kTableID_spec, kTableID_cust,
        kTableID_user, kTableID_ugrp, kTableID_scfg, kTableID_task, kTableID_tskb, kTableID_dflt, kTableID_devt,
        kTableID_cevt, kTableID_revt, kTableID_rqvt, kTableID_rdvt, kTableID_dtml, kTableID_tsml, kTableID_trml,
        kTableID_rqml, kTableID_rdml, kTableID_home, kTableID_fold, kTableID_rprt, kTableID_aswt, kTableID_abld,
        VLMakeTableID("xxxx"), VLMakeTableID("DFCT"),
    };
    // clang-format on
    int shown = 0, filtered = 0;
    for (unsigned code : codes) {
        const std::string item = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                                  static_cast<char>(code >> 8), static_cast<char>(code)};
        SCOPED_TRACE(item);
        const CVLString base("https://web.example");
        const std::string link = "vlstudio://s:1//P/" + item;
        CVLString web, error;
        const bool converts =
            H::ConvertVLStudioToHTTP(CVLString((link + "?recordID=3").c_str()), base, web, error, 5) &&
            StdStr(web).find("/unsupportedType?") == std::string::npos;
        EXPECT_EQ(H::isTableIDValidForHTTP(code), converts) << StdStr(web) << StdStr(error);

        const bool listConverts =
            H::ConvertVLStudioToHTTP(CVLString((link + "?filterID=7").c_str()), base, web, error, 5);
        const bool keepsFilter = listConverts && StdStr(web).find("filterID=7") != std::string::npos;
        EXPECT_EQ(H::isTableIDValidForFilters(code), keepsFilter) << StdStr(web) << StdStr(error);
        shown += converts;
        filtered += keepsFilter;
    }
    // The web client shows 12 of the codes and filters 6 of their lists; no code at all is neither.
    EXPECT_EQ(shown, 12);
    EXPECT_EQ(filtered, 6);
    EXPECT_FALSE(H::isTableIDValidForHTTP(0));
    EXPECT_FALSE(H::isTableIDValidForFilters(0));
}

TEST(Routes, WebFilterIDValues)
{
    struct Row
    {
        const char* value;
        bool mapSpecial;
        unsigned expected;
    };
    // clang-format off
    const Row rows[] = {
        {"",           true,  0},
        {"abc",        false, 0},
        {"7",          false, 7},
        {"4294967294", true,  0},
        {"4294967294", false, 4294967294u},
        {"4294967295", true,  4294967295u},
        {"4294967296", false, 0},
        {"-2",         true,  0},
    };
    // clang-format on
    for (const Row& r : rows)
        EXPECT_EQ(H::ConvertVLWebFilterIDValueForVLStudio(QString(r.value), r.mapSpecial), r.expected) << r.value;
}

TEST(TableIDUtils, PairingsBothWays)
{
    struct Row
    {
        unsigned item, events, email;
    };
    const Row rows[] = {{kTableID_dfct, kTableID_devt, kTableID_dtml},
                        {kTableID_tstc, kTableID_cevt, kTableID_tsml},
                        {kTableID_tstr, kTableID_revt, kTableID_trml},
                        {kTableID_rqmt, kTableID_rqvt, kTableID_rqml},
                        {kTableID_rdmt, kTableID_rdvt, kTableID_rdml}};
    for (const Row& r : rows) {
        EXPECT_EQ(TableIDUtils::GetEventsTableIDByTableID(r.item), r.events);
        EXPECT_EQ(TableIDUtils::GetTableIDByEventsTableID(r.events), r.item);
        EXPECT_EQ(TableIDUtils::GetEmailTableIDByTableID(r.item), r.email);
        EXPECT_EQ(TableIDUtils::GetTableIDByEmailTableID(r.email), r.item);
        EXPECT_EQ(TableIDUtils::GetEventsTableIDByTableID(r.events), 0u);
        EXPECT_EQ(TableIDUtils::GetTableIDByEmailTableID(r.item), 0u);
    }
    EXPECT_EQ(TableIDUtils::GetEventsTableIDByTableID(kTableID_spec), 0u);
    EXPECT_EQ(TableIDUtils::GetTableIDByEventsTableID(0), 0u);
    EXPECT_EQ(kTableID_dfct, 0x64666374u);
    EXPECT_EQ(kTableID_fold, 1718578276u);
}

// The text form of a code is its four bytes, high byte first, whatever they are: not read as
// 8-bit text, not cut at a zero byte.
TEST(TableIDUtils, EntityTypeStringIsTheFourBytes)
{
    struct Row
    {
        unsigned tableID;
        std::string bytes;
    };
    // clang-format off
    const Row rows[] = {
        {kTableID_dfct, "dfct"},
        {kTableID_fold, "fold"},
        {0xE9414243u,   std::string("\xE9" "ABC", 4)},
        {0x41004243u,   std::string("A\0BC", 4)},
        {0x000000FFu,   std::string("\0\0\0\xFF", 4)},
        {0u,            std::string(4, '\0')},
    };
    // clang-format on
    for (const Row& r : rows) {
        CVLString text("stale text");
        ConvertTableIDToEntityTypeString(r.tableID, text);
        EXPECT_EQ(StdStr(text), r.bytes) << std::hex << r.tableID;
        EXPECT_EQ(text.GetLength(), 4u) << std::hex << r.tableID;
    }
}

// ---------------------------------------------------------------------------------------------
// Native link builders

TEST(BuildVLStudioLink, Items)
{
    const CVLString attach("A17");
    struct Row
    {
        const char* name;
        const char* user;
        const char* password;
        const char* server;
        int port;
        const char* project;
        unsigned tableID, recordID, ownerID, version;
        short mode;
        unsigned filterID, historyID;
        bool preview;
        const CVLString* attachID;
        unsigned sccID;
        bool recursive;
        unsigned groupBy, entityType;
        const char* expected;  // null: refused
    };
    // clang-format off
    const Row rows[] = {
        {"IPv6 loopback",   "", "", "::1", 4900, "My Project", kTableID_dfct, 12, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://[::1]:4900//My%20Project/dfct?recordID=12"},
        {"IPv6 canonical",  "", "", "[0:0:0:0:0:0:0:1]", 1, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://[::1]:1//P/dfct?recordID=1"},
        {"IPv6 unconverted","", "", "zz::1", 1, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://[zz::1]:1//P/dfct?recordID=1"},
        {"IPv4 as host",    "", "", "192.0.2.1", 1, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://192.0.2.1:1//P/dfct?recordID=1"},
        {"login encoded",   "j@x", "p:w", "build srv", 1, "P", kTableID_rqmt, 3, 0, 2, 0, 0, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://j%40x:p%3Aw@build%20srv:1//P/rqmt?recordID=3&ver=2"},
        {"password alone",  "", "secret", "s", 1, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://s:1//P/dfct?recordID=1"},
        {"everything",      "u", "", "s", 65535, "P", kTableID_spec, 5, 6, 0xFFFFFFFF, 0, 8, 9, true, &attach, 10, false, 0, 0,
            "vlstudio://u@s:65535//P/spec?recordID=5&ownerID=6&ver=-1&filterID=8&historyID=9&run=1&attachID=A17&sccID=10"},
        {"folder mode",     "", "", "s", 1, "P", kTableID_fold, 5, 0, 0, -1, 0, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://s:1//P/fold?recordID=5&mode=4294967295"},
        {"task board",      "", "", "s", 1, "P", kTableID_tskb, 5, 0, 0, 0, 0, 0, false, nullptr, 0, true, 4, kTableID_fold,
            "vlstudio://s:1//P/tskb?entityType=1718578276&entityID=5&groupBy=4&recursive=1"},
        {"list filter",     "", "", "s", 1, "P", kTableID_dfct, 0, 0, 0, 0, 7, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://s:1//P/dfct?filterID=7"},
        {"no query",        "", "", "s", 1, "P", kTableID_dfct, 0, 3, 0, 0, 0xFFFFFFFF, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://s:1//P/dfct"},
        {"filter spec-only","", "", "s", 1, "P", kTableID_rqmt, 5, 0, 0, 0, 8, 0, false, nullptr, 0, false, 0, 0,
            "vlstudio://s:1//P/rqmt?recordID=5"},
        {"no server",       "", "", "", 1, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0, nullptr},
        {"port too big",    "", "", "s", 65536, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0, nullptr},
        {"port zero",       "", "", "s", 0, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0, nullptr},
        {"negative port",   "", "", "s", -1, "P", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0, nullptr},
        {"no project",      "", "", "s", 1, "", kTableID_dfct, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0, nullptr},
        {"bad item",        "", "", "s", 1, "P", kTableID_aswt, 1, 0, 0, 0, 0, 0, false, nullptr, 0, false, 0, 0, nullptr},
    };
    // clang-format on
    for (const Row& r : rows) {
        CVLString out("untouched");
        const bool ok = H::BuildVLStudioLinkForItem(Utf8(r.user), Utf8(r.password), Utf8(r.server), r.port,
                                                    Utf8(r.project), r.tableID, r.recordID, r.ownerID, out, r.version,
                                                    r.mode, r.filterID, r.historyID, r.preview, r.attachID, r.sccID,
                                                    r.recursive, r.groupBy, r.entityType);
        EXPECT_EQ(ok, r.expected != nullptr) << r.name;
        EXPECT_EQ(StdStr(out), r.expected ? r.expected : "untouched") << r.name;
    }
}

TEST(BuildVLStudioLink, ListAndProject)
{
    CVLString list;
    EXPECT_TRUE(H::BuildVLStudioLinkForList(CVLString(), CVLString(), CVLString("s"), 4900, CVLString("P"),
                                            kTableID_dfct, 7, list));
    EXPECT_EQ(StdStr(list), "vlstudio://s:4900//P/dfct?filterID=7");
    CVLString untouched("untouched");
    EXPECT_FALSE(
        H::BuildVLStudioLinkForList(CVLString(), CVLString(), CVLString("s"), 4900, CVLString("P"), 0, 7, untouched));
    EXPECT_EQ(StdStr(untouched), "untouched");

    CVLString project;
    EXPECT_TRUE(H::BuildBaseVLStudioLinkForProject(CVLString("::1"), 4900, Utf8("My P"), project));
    EXPECT_EQ(StdStr(project), "vlstudio://[::1]:4900//My%20P");
    EXPECT_FALSE(H::BuildBaseVLStudioLinkForProject(CVLString("s"), 70000, CVLString("P"), untouched));
    EXPECT_EQ(StdStr(untouched), "untouched");
}

TEST(BuildVLStudioLink, PartsAppendToOut)
{
    CVLString out("vlstudio://");
    EXPECT_FALSE(
        H::BuildHyperLink_VLStudio(CVLString("u"), CVLString(), CVLString(), 1, CVLString("P"), kTableID_dfct, out));
    EXPECT_EQ(StdStr(out), "vlstudio://u@") << "nothing more without a server";

    CVLString noItem("vlstudio://");
    EXPECT_FALSE(H::BuildHyperLink_VLStudio(CVLString(), CVLString(), CVLString("s"), 1, CVLString("P"), 0, noItem));
    EXPECT_EQ(StdStr(noItem), "vlstudio://s:1//P");

    CVLString rm("?recordID=1");
    H::BuildParamatersForRM(rm, kTableID_rdmt, 0, 0, 8);
    EXPECT_EQ(StdStr(rm), "?recordID=1") << "filter only for spec items, version only when set";
}

// ---------------------------------------------------------------------------------------------
// Round trips: a built native link parses back to the values it was built from.

TEST(BuildVLStudioLink, RoundTripThroughTheParser)
{
    struct Row
    {
        const char* user;
        const char* password;
        const char* server;
        const char* expectedServer;
        int port;
        const char* project;
        unsigned tableID, recordID, version;
        short mode;
        unsigned filterID;
        const char* expectedParams;
    };
    // clang-format off
    const Row rows[] = {
        {"", "", "buildsrv", "buildsrv", 4900, "Main Project", kTableID_dfct, 17, 0, 0, 0, "recordid=17"},
        {"j@x:y", "p:w@/?&=", "srv-1.example", "srv-1.example", 1, "A/B?C&D=E#F%G+H", kTableID_rqmt, 3, 2, 0, 0, "recordid=3|ver=2"},
        {"\xC3\xBC" "ser", "\xE2\x82\xAC", "h\xC3\xB6st", "h\xC3\xB6st", 65535, "\xE6\x97\xA5\xE6\x9C\xAC \"'<>[]^`{|}~\\", kTableID_spec, 9, 0, 0, 7, "filterid=7|recordid=9"},
        {"", "", "0:0::1", "::1", 1, "P", kTableID_fold, 4, 0, 2, 0, "mode=2|recordid=4"},
        {"", "", "[2001:DB8::1]", "2001:db8::1", 80, "P", kTableID_home, 0, 0, 0, 0, ""},
        {"u", "", "s", "s", 2, "P", kTableID_tstr, 0, 0, 0, 5, "filterid=5"},
    };
    // clang-format on
    for (const Row& r : rows) {
        CVLString link;
        ASSERT_TRUE(H::BuildVLStudioLinkForItem(Utf8(r.user), Utf8(r.password), Utf8(r.server), r.port, Utf8(r.project),
                                                r.tableID, r.recordID, 0, link, r.version, r.mode, r.filterID, 0, false,
                                                nullptr, 0, false, 0, 0))
            << r.project;
        H::eLinkType type;
        CVLString user, password, server, project, error;
        int port = 0;
        unsigned tableID = 0;
        AssocArray params(1);
        ASSERT_TRUE(H::Parse(link, type, user, password, server, port, project, tableID, params, error, false))
            << StdStr(link) << ": " << StdStr(error);
        EXPECT_TRUE(ValidityMatchesParse(link));
        EXPECT_EQ(StdStr(user), r.user);
        EXPECT_EQ(StdStr(password), r.user[0] ? r.password : "");
        EXPECT_EQ(StdStr(server), r.expectedServer);
        EXPECT_EQ(port, r.port);
        EXPECT_EQ(StdStr(project), r.project);
        EXPECT_EQ(tableID, r.tableID);
        std::string pairs;
        for (unsigned i = 1; i <= params.GetPairCount(); ++i) {
            const NamedPair* pair = params.GetPairAt(i);
            pairs += (pairs.empty() ? "" : "|") + StdStr(pair->GetKey()) + "=" + StdStr(pair->GetValue());
        }
        EXPECT_EQ(pairs, r.expectedParams) << StdStr(link);
    }
}

}  // namespace
