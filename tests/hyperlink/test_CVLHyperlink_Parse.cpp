#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <random>
#include <string>
#include <vector>

#include "CVLHyperlink.h"
#include "LinkValidity.h"
#include "TestStrings.h"

namespace {

using H = CVLHyperlink;

#define HELP                                                                                                           \
    "The following syntax is required: "                                                                               \
    "vlstudio://[username:password@]server:port//project/item[?parameter&parameter...]"

std::string ItemText(unsigned tableID)
{
    if (tableID == 0)
        return "";
    CVLString text;
    ConvertTableIDToEntityTypeString(tableID, text);
    return StdStr(text);
}

// Pairs in list order as "key=value|key=value".
std::string Pairs(const AssocArray& params)
{
    std::string out;
    for (unsigned i = 1; i <= params.GetPairCount(); ++i) {
        const NamedPair* pair = params.GetPairAt(i);
        if (!out.empty())
            out += '|';
        out += StdStr(pair->GetKey()) + "=" + StdStr(pair->GetValue());
    }
    return out;
}

struct ParseResult
{
    bool ok = false;
    int type = -1;
    std::string user, password, server;
    int port = -1;
    std::string project, item, params, error;
};

ParseResult ParseLink(const CVLString& link, bool keepGoing = false)
{
    H::eLinkType type = H::eLinkType_HTTP;
    CVLString user("stale"), password("stale"), server("stale"), project("stale"), error("stale");
    int port = -1;
    unsigned tableID = 12345;
    AssocArray params(1);
    ParseResult r;
    r.ok = H::Parse(link, type, user, password, server, port, project, tableID, params, error, keepGoing);
    r.type = type;
    r.user = StdStr(user);
    r.password = StdStr(password);
    r.server = StdStr(server);
    r.port = port;
    r.project = StdStr(project);
    r.item = ItemText(tableID);
    r.params = Pairs(params);
    r.error = StdStr(error);
    return r;
}

struct LinkCase
{
    const char* name;
    const char* link;
    int type;
    const char* user;
    const char* password;
    const char* server;
    int port;
    const char* project;
    const char* item;
    const char* params;
    const char* error;  // empty: the link is valid
};

// Outputs filled before a failure keep their values, so failing rows list them too.
// clang-format off
const LinkCase kLinks[] = {
    // name                      link                                                                  type user     password  server       port   project         item    params                 error
    {"native basic",             "vlstudio://buildsrv:4900//Main%20Project/dfct?recordID=17",          1, "",      "",       "buildsrv",  4900, "Main Project", "dfct", "recordid=17",         ""},
    {"single slash",             "vlstudio://buildsrv:4900/Main%20Project/dfct?recordID=17",           1, "",      "",       "buildsrv",  4900, "Main Project", "dfct", "recordid=17",         ""},
    {"no port",                  "vlstudio://buildsrv//Main%20Project/dfct?recordID=17",               1, "",      "",       "",          0,    "",             "",     "",                    "The address must contain a port number."},
    {"upper-case scheme",        "VLSTUDIO://buildsrv:4900//P/dfct",                                   1, "",      "",       "buildsrv",  4900, "P",            "dfct", "",                    ""},
    {"encoded colon in password","vlstudio://joe:pa%3Ass@buildsrv:4900//P/dfct",                       1, "joe",   "pa:ss",  "buildsrv",  4900, "P",            "dfct", "",                    ""},
    {"login without colon",      "vlstudio://joe@buildsrv:4900//P/dfct",                               1, "joe",   "",       "buildsrv",  4900, "P",            "dfct", "",                    ""},
    {"empty login",              "vlstudio://@buildsrv:4900//P/dfct",                                  1, "",      "",       "buildsrv",  4900, "P",            "dfct", "",                    ""},
    {"encoded at in user",       "vlstudio://j%40x:p@s:1//P/dfct",                                     1, "j@x",   "p",      "s",         1,    "P",            "dfct", "",                    ""},
    {"bracketed IPv6",           "vlstudio://[::1]:4900//P/dfct",                                      1, "",      "",       "::1",       4900, "P",            "dfct", "",                    ""},
    {"IPv6 not decoded",         "vlstudio://[fe80::1%25eth0]:4900//P/dfct",                           1, "",      "",       "fe80::1%25eth0", 4900, "P",       "dfct", "",                    ""},
    {"unbracketed IPv6",         "vlstudio://::1:4900//P/dfct",                                        1, "",      "",       "",          4900, "",             "",     "",                    "An IPv6 address must be enclosed in brackets."},
    {"IPv6 bracket not last",    "vlstudio://[::1]x:4900//P/dfct",                                     1, "",      "",       "",          4900, "",             "",     "",                    "An IPv6 address must be enclosed in brackets."},
    {"IPv6 without port",        "vlstudio://[::1]//P/dfct",                                           1, "",      "",       "",          0,    "",             "",     "",                    "An IPv6 address must be enclosed in brackets."},
    {"host decoded",             "vlstudio://build%2Dsrv:4900//P/dfct",                                1, "",      "",       "build-srv", 4900, "P",            "dfct", "",                    ""},
    {"host decodes to nothing",  "vlstudio://%00:4900//P/dfct",                                        1, "",      "",       "",          4900, "",             "",     "",                    "The address must contain a server name in the address."},
    {"port at first byte",       "vlstudio://:4900//P/dfct",                                           1, "",      "",       "",          0,    "",             "",     "",                    "The address must contain a port number."},
    {"letters after the digits", "vlstudio://s:49x//P/dfct",                                           1, "",      "",       "s",         0,    "",             "",     "",                    "A parsing error occurred when reading the port number."},
    {"empty port",               "vlstudio://s://P/dfct",                                              1, "",      "",       "s",         0,    "",             "",     "",                    "A parsing error occurred when reading the port number."},
    {"no slash after host",      "vlstudio://buildsrv:4900",                                           1, "",      "",       "",          0,    "",             "",     "",                    "The server name syntax is incorrect. " HELP},
    {"no slash after project",   "vlstudio://s:1//P",                                                  1, "",      "",       "s",         1,    "",             "",     "",                    "The project name syntax is incorrect. " HELP},
    {"empty project",            "vlstudio://s:1///dfct",                                              1, "",      "",       "s",         1,    "",             "",     "",                    "The address must contain a project name."},
    {"encoded slash in project", "vlstudio://s:1//A%2FB%3AC/dfct",                                     1, "",      "",       "s",         1,    "A/B:C",        "dfct", "",                    ""},
    {"plus stays in project",    "vlstudio://s:1//a+b/dfct",                                           1, "",      "",       "s",         1,    "a+b",          "dfct", "",                    ""},
    {"Latin-1 project",          "vlstudio://s:1//%E9t%E9/dfct",                                       1, "",      "",       "s",         1,    "\xC3\xA9t\xC3\xA9", "dfct", "",               ""},
    {"item too short",           "vlstudio://s:1//P/dfc",                                              1, "",      "",       "s",         1,    "P",            "",     "",                    "The item type is invalid."},
    {"item too long",            "vlstudio://s:1//P/dfcts",                                            1, "",      "",       "s",         1,    "P",            "",     "",                    "The item type is invalid."},
    {"item unknown",             "vlstudio://s:1//P/aswt",                                             1, "",      "",       "s",         1,    "P",            "",     "",                    "The item type is invalid."},
    {"item case matters",        "vlstudio://s:1//P/DFCT",                                             1, "",      "",       "s",         1,    "P",            "",     "",                    "The item type is invalid."},
    {"item encoded",             "vlstudio://s:1//P/%64fct",                                           1, "",      "",       "s",         1,    "P",            "dfct", "",                    ""},
    {"task board item",          "vlstudio://s:1//P/tskb",                                             1, "",      "",       "s",         1,    "P",            "tskb", "",                    ""},
    {"recordID 0",               "vlstudio://s:1//P/dfct?recordID=0",                                  1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The recordID value is invalid."},
    {"recordID -1",              "vlstudio://s:1//P/dfct?recordID=-1",                                 1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The recordID value is invalid."},
    {"recordID max",             "vlstudio://s:1//P/dfct?recordID=4294967295",                         1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The recordID value is invalid."},
    {"recordID max-1",           "vlstudio://s:1//P/dfct?recordID=4294967294",                         1, "",      "",       "s",         1,    "P",            "dfct", "recordid=4294967294", ""},
    {"key case folded",          "vlstudio://s:1//P/dfct?RecordID=5",                                  1, "",      "",       "s",         1,    "P",            "dfct", "recordid=5",          ""},
    {"ver not for issues",       "vlstudio://s:1//P/dfct?ver=2",                                       1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The ver parameter is invalid."},
    {"ver for requirements",     "vlstudio://s:1//P/rqmt?ver=2",                                       1, "",      "",       "s",         1,    "P",            "rqmt", "ver=2",               ""},
    {"key as in the link",       "vlstudio://s:1//P/dfct?FOO=1",                                       1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The FOO parameter is invalid."},
    {"key decoded in message",   "vlstudio://s:1//P/dfct?f%6Fo=1",                                     1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The foo parameter is invalid."},
    {"empty passed",             "vlstudio://s:1//P/dflt?passed=",                                     1, "",      "",       "s",         1,    "P",            "dflt", "passed=",             ""},
    {"empty attachID",           "vlstudio://s:1//P/dfct?attachID=",                                   1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The attachID value is invalid."},
    {"fold mode low bits",       "vlstudio://s:1//P/fold?mode=65537",                                  1, "",      "",       "s",         1,    "P",            "fold", "mode=65537",          ""},
    {"fold mode 3",              "vlstudio://s:1//P/fold?mode=3",                                      1, "",      "",       "s",         1,    "P",            "fold", "",                    "The mode value is invalid."},
    {"spec mode anything",       "vlstudio://s:1//P/spec?mode=x&ver=1",                                1, "",      "",       "s",         1,    "P",            "spec", "mode=x|ver=1",        ""},
    {"events owner",             "vlstudio://s:1//P/devt?recordID=1&ownerID=2&sccID=3&attachID=a",     1, "",      "",       "s",         1,    "P",            "devt", "attachid=a|ownerid=2|recordid=1|sccid=3", ""},
    {"events no number",         "vlstudio://s:1//P/cevt?number=1",                                    1, "",      "",       "s",         1,    "P",            "cevt", "",                    "The number parameter is invalid."},
    {"email no sccID",           "vlstudio://s:1//P/rdml?sccID=1",                                     1, "",      "",       "s",         1,    "P",            "rdml", "",                    "The sccID parameter is invalid."},
    {"user name",                "vlstudio://s:1//P/user?username=joe&recordID=2",                     1, "",      "",       "s",         1,    "P",            "user", "recordid=2|username=joe", ""},
    {"group name",               "vlstudio://s:1//P/ugrp?name=QA",                                     1, "",      "",       "s",         1,    "P",            "ugrp", "name=QA",             ""},
    {"task summary",             "vlstudio://s:1//P/task?summary=",                                    1, "",      "",       "s",         1,    "P",            "task", "",                    "The summary value is invalid."},
    {"report run",               "vlstudio://s:1//P/rprt?recordID=4&run=1",                            1, "",      "",       "s",         1,    "P",            "rprt", "recordid=4|run=1",    ""},
    {"home name refused",        "vlstudio://s:1//P/home?name=x",                                      1, "",      "",       "s",         1,    "P",            "home", "",                    "The name parameter is invalid."},
    {"task board full",          "vlstudio://s:1//P/tskb?entityType=1718578276&entityID=3&groupBy=4&recursive=1", 1, "", "", "s",   1,    "P",            "tskb", "entityid=3|entitytype=1718578276|groupby=4|recursive=1", ""},
    {"task board entity type",   "vlstudio://s:1//P/tskb?entityType=5",                                1, "",      "",       "s",         1,    "P",            "tskb", "",                    "The entityType value is invalid."},
    {"task board groupBy",       "vlstudio://s:1//P/tskb?groupBy=3",                                   1, "",      "",       "s",         1,    "P",            "tskb", "",                    "The groupBy value is invalid."},
    {"task board recursive",     "vlstudio://s:1//P/tskb?recursive=2",                                 1, "",      "",       "s",         1,    "P",            "tskb", "",                    "The recursive value is invalid."},
    {"task board no recordID",   "vlstudio://s:1//P/tskb?recordID=2",                                  1, "",      "",       "s",         1,    "P",            "tskb", "",                    "The recordID parameter is invalid."},
    {"valid pair kept on error", "vlstudio://s:1//P/dfct?number=3&bogus=1",                            1, "",      "",       "s",         1,    "P",            "dfct", "number=3",            "The bogus parameter is invalid."},
    {"duplicate keys both kept", "vlstudio://s:1//P/dfct?recordID=5&recordID=6",                       1, "",      "",       "s",         1,    "P",            "dfct", "recordid=6|recordid=5", ""},
    {"value with equals",        "vlstudio://s:1//P/dfct?attachID=a=b",                                1, "",      "",       "s",         1,    "P",            "dfct", "attachid=a=b",        ""},
    {"encoded at in value",      "vlstudio://s:1//P/dfct?attachID=a%40b",                              1, "",      "",       "s",         1,    "P",            "dfct", "attachid=a@b",        ""},
    {"encoded amp in value",     "vlstudio://s:1//P/dfct?attachID=a%26b",                              1, "",      "",       "s",         1,    "P",            "dfct", "attachid=a&b",        ""},
    {"parameter without equals", "vlstudio://s:1//P/dfct?recordID",                                    1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The parameter syntax is invalid. " HELP},
    {"ends with question mark",  "vlstudio://s:1//P/dfct?",                                            1, "",      "",       "s",         1,    "P",            "dfct", "",                    ""},
    {"trailing ampersand",       "vlstudio://s:1//P/dfct?recordID=5&",                                 1, "",      "",       "s",         1,    "P",            "dfct", "recordid=5",          ""},
    {"query starts with amp",    "vlstudio://s:1//P/dfct?&recordID=5",                                 1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The &recordID parameter is invalid."},
    {"empty key",                "vlstudio://s:1//P/dfct?=5",                                          1, "",      "",       "s",         1,    "P",            "dfct", "",                    "The  parameter is invalid."},
    {"plain at in a value",      "vlstudio://s:1//P/dfct?attachID=a@b",                                1, "s",     "1//P/dfct?attachID=a", "", 0, "",           "",     "",                    "The server name syntax is incorrect. " HELP},
    {"plain at before slash",    "vlstudio://s:1//P/dfct?attachID=a@b/c",                              1, "s",     "1//P/dfct?attachID=a", "", 0, "",           "",     "",                    "The address must contain a port number."},
    // Web forms
    {"web link",                 "http://buildsrv:8080/vlcgi.exe?command=hyperlink&project=P&table=dfct&recordID=3", 2, "", "", "buildsrv:8080/vlcgi.exe", 0, "P", "dfct", "recordid=3", ""},
    {"web link no project",      "http://buildsrv:8080/vlcgi.exe?command=hyperlink&table=dfct&recordID=3", 2, "", "",   "buildsrv:8080/vlcgi.exe", 0, "", "dfct", "recordid=3",           "The project name syntax is incorrect."},
    {"https login params",       "HTTPS://s/cgi/vlcgi.exe?table=rqmt&Project=P&ver=3&servername=x&pword=p%3Aw&UNAME=u", 2, "u", "p:w", "s/cgi/vlcgi.exe", 0, "P", "rqmt", "ver=3",         ""},
    {"web path decoded",         "http://s/my%20cgi/vlcgi.exe?table=dfct&project=P",                   2, "",      "",       "s/my cgi/vlcgi.exe", 0, "P",          "dfct", "",                    ""},
    {"web bracketed port",       "http://[::1]:8080/vlcgi.exe?table=dfct&project=P",                   2, "",      "",       "[::1]:8080/vlcgi.exe", 0, "P",        "dfct", "",                    ""},
    {"web bracketed no port",    "http://[::1]/vlcgi.exe?table=dfct&project=P",                        2, "",      "",       "[::1]/vlcgi.exe", 0, "P",             "dfct", "",                    ""},
    {"web unbracketed IPv6",     "http://::1:8080/vlcgi.exe?table=dfct&project=P",                     2, "",      "",       "",          0,    "",             "",     "",                    "An IPv6 address must be enclosed in brackets."},
    {"web no question mark",     "http://s/vlcgi.exe",                                                 2, "",      "",       "",          0,    "",             "",     "",                    "The cgi path syntax is invalid. " HELP},
    {"web no table",             "http://s/vlcgi.exe?project=P",                                       2, "",      "",       "s/vlcgi.exe", 0,   "",             "",     "",                    "The item type is invalid."},
    {"web bad table",            "http://s/vlcgi.exe?project=P&table=dfctx",                           2, "",      "",       "s/vlcgi.exe", 0,   "",             "",     "",                    "The item type is invalid."},
    {"web parameter no equals",  "http://s/vlcgi.exe?table=dfct&project=P&recordID",                   2, "",      "",       "s/vlcgi.exe", 0,   "P",            "dfct", "",                    "The parameter syntax is invalid."},
    {"web invalid key",          "http://s/vlcgi.exe?table=dfct&project=P&foo=1",                      2, "",      "",       "s/vlcgi.exe", 0,   "P",            "dfct", "",                    "The foo parameter is invalid."},
    {"web table any case",       "http://s/vlcgi.exe?TABLE=tstr&project=P",                            2, "",      "",       "s/vlcgi.exe", 0,   "P",            "tstr", "",                    ""},
    {"cgiparm",                  "cgiparm:table=tstc&project=P&uname=tester&number=12",                3, "tester","",       "",          0,    "P",            "tstc", "number=12",           ""},
    {"cgiparm empty",            "cgiparm:",                                                           3, "",      "",       "",          0,    "",             "",     "",                    "The item type is invalid."},
    // Schemes
    {"unknown scheme",           "ftp://s:1//P/dfct",                                                  0, "",      "",       "",          0,    "",             "",     "",                    "The protocol is invalid. The http, vlstudio, or escm protocol is required."},
    {"empty link",               "",                                                                   0, "",      "",       "",          0,    "",             "",     "",                    "The protocol is invalid. The http, vlstudio, or escm protocol is required."},
    {"scheme without slashes",   "vlstudio:s:1//P/dfct",                                               0, "",      "",       "",          0,    "",             "",     "",                    "The protocol is invalid. The http, vlstudio, or escm protocol is required."},
};
// clang-format on

class LinkTable : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(LinkTable, ParsesToTheExpectedPieces)
{
    const LinkCase& c = GetParam();
    const ParseResult r = ParseLink(CVLString(CVLString::UTF8, c.link));
    const bool expectOk = c.error[0] == 0;
    EXPECT_EQ(r.ok, expectOk);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.user, c.user);
    EXPECT_EQ(r.password, c.password);
    EXPECT_EQ(r.server, c.server);
    EXPECT_EQ(r.port, c.port);
    EXPECT_EQ(r.project, c.project);
    EXPECT_EQ(r.item, c.item);
    EXPECT_EQ(r.params, c.params);

    // The validity check and the scheme checks agree with the parser.
    CVLString error;
    EXPECT_EQ(H::isValidHyperlink(CVLString(CVLString::UTF8, c.link), error), expectOk);
    EXPECT_EQ(StdStr(error), c.error);
    EXPECT_EQ(H::IsVLStudioLink(CVLString(CVLString::UTF8, c.link)), c.type == 1);
    EXPECT_EQ(H::IsHTTPLink(CVLString(CVLString::UTF8, c.link)), c.type == 2);
}

std::string LinkCaseName(const ::testing::TestParamInfo<LinkCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Parse, LinkTable, ::testing::ValuesIn(kLinks), LinkCaseName);

TEST(Parse, KeepGoingStoresEveryPairAndReportsTheFirstProblem)
{
    const ParseResult r = ParseLink(CVLString("vlstudio://s:1//P/dfct?foo=1&recordID=0&number=3"), true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The foo parameter is invalid.");
    EXPECT_EQ(r.params, "foo=1|number=3|recordid=0");

    const ParseResult missing = ParseLink(CVLString("vlstudio://s:1//P/dfct?foo=1&number"), true);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "The foo parameter is invalid.");
    EXPECT_EQ(missing.params, "foo=1");
}

TEST(Parse, OutputsAreEmptiedFirstAndParamsOnlyReceive)
{
    H::eLinkType type = H::eLinkType_CGIParm;
    CVLString user("u"), password("p"), server("s"), project("p"), error("e");
    int port = 9;
    unsigned tableID = 9;
    AssocArray params(1);
    params.NewPair(CVLString("earlier"), CVLString("1"));
    EXPECT_TRUE(H::Parse(CVLString("vlstudio://h:2//Q/home"), type, user, password, server, port, project, tableID,
                         params, error, false));
    EXPECT_EQ(type, H::eLinkType_VLStudio);
    EXPECT_EQ(StdStr(user), "");
    EXPECT_EQ(StdStr(password), "");
    EXPECT_EQ(StdStr(error), "");
    EXPECT_EQ(tableID, kTableID_home);
    EXPECT_EQ(Pairs(params), "earlier=1");
}

TEST(Parse, ItemCodesAndTheirParameterRules)
{
    const char* const codes[] = {"dfct", "tstc", "tstr", "rqmt", "rdmt", "spec", "cust", "user", "ugrp",
                                 "scfg", "task", "tskb", "dflt", "devt", "cevt", "revt", "rqvt", "rdvt",
                                 "dtml", "tsml", "trml", "rqml", "rdml", "home", "fold", "rprt"};
    unsigned count = 0;
    for (const char* code : codes) {
        const unsigned id = VLMakeTableID(*reinterpret_cast<const char(*)[5]>(code));
        EXPECT_TRUE(H::isTableIDValidForHyperlink(id)) << code;
        ++count;
    }
    EXPECT_EQ(count, 26u);
    EXPECT_FALSE(H::isTableIDValidForHyperlink(0));
    EXPECT_FALSE(H::isTableIDValidForHyperlink(kTableID_aswt));
    EXPECT_FALSE(H::isTableIDValidForHyperlink(kTableID_abld));

    EXPECT_TRUE(H::isValidParameterKey(kTableID_dfct, CVLString("RECORDID")));
    EXPECT_FALSE(H::isValidParameterKey(0, CVLString("recordID")));
    EXPECT_FALSE(H::isValidParameterValue(kTableID_dfct, CVLString("bogus"), CVLString("1")));
    EXPECT_TRUE(H::isValidParameterValue(kTableID_dfct, CVLString("sccid"), CVLString(" +7 trailing")));
    EXPECT_TRUE(H::isValidParameterValue(kTableID_fold, CVLString("mode"), CVLString("-65535")));
    EXPECT_FALSE(H::isValidParameterValue(kTableID_rprt, CVLString("name"), CVLString("")));
}

TEST(Parse, TranslatesWithTheParserContext)
{
    // Without a translator the lookup gives the source text; the message is stored as UTF-8.
    CVLString error;
    EXPECT_FALSE(H::isValidHyperlink(CVLString("vlstudio://s:1//P/dfct?\xC3\xA9=1"), error));
    EXPECT_EQ(StdStr(error), "The \xC3\xA9 parameter is invalid.");
}

// Marks every text with the context and disambiguation it was looked up with.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int) const override
    {
        return QString("[%1|%2]%3").arg(context, disambiguation ? disambiguation : "", QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

TEST(Parse, MessagesGoThroughTheTranslationLookup)
{
    int argc = 1;
    char name[] = "hyperlink_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    CVLString error;
    EXPECT_FALSE(H::isValidHyperlink(CVLString("vlstudio://s:1//P/dfct?Foo=1"), error));
    EXPECT_EQ(StdStr(error), "[QObject|CVLHyperlink::Parse]The Foo[QObject|CVLHyperlink::Parse] parameter is invalid.");
    EXPECT_FALSE(H::isValidHyperlink(CVLString("vlstudio://s"), error));
    EXPECT_EQ(StdStr(error), "[QObject|CVLHyperlink::Parse]The server name syntax is incorrect. " HELP)
        << "the syntax help is not translated";

    QCoreApplication::removeTranslator(&translator);
}

// ---------------------------------------------------------------------------------------------
// The validity check against the parser. Every row is a link where a check working on the raw
// bytes could go wrong: escapes that change a key, an item code or emptiness, non-ASCII first
// bytes, delimiters in odd places, numbers at the edges of what can be read directly.

// clang-format off
const char* const kValidityEdges[] = {
    // Escaped keys and item codes
    "vlstudio://s:1//P/dfct?rec%6FrdID=5",
    "vlstudio://s:1//P/dfct?rec%6FrdID=0",
    "vlstudio://s:1//P/dfct?%72ecordID=5&foo=1",
    "vlstudio://s:1//P/%64fct?recordID=1",
    "vlstudio://s:1//P/dfc%74",
    "vlstudio://s:1//P/%64fcx",
    "vlstudio://s:1//P/dfc%",
    "vlstudio://s:1//P/d%",
    "cgiparm:table=%64fct&project=P",
    "cgiparm:tab%6Ce=dfct&project=P",
    // Pieces that decode to nothing, or to something else than their first byte says
    "vlstudio://%00x:1//P/dfct",
    "vlstudio://x%00:1//P/dfct",
    "vlstudio://%41:1//P/dfct",
    "vlstudio://s:1//%00P/dfct",
    "vlstudio://s:1/%00P/dfct",
    "vlstudio://s:1//%41/dfct",
    "vlstudio://s:1//%/dfct",
    "vlstudio://s:1//%4/dfct",
    "vlstudio://s:1//P/dfct?attachID=%00",
    "vlstudio://s:1//P/dfct?attachID=%00x",
    "vlstudio://s:1//P/dfct?attachID=x%00",
    "vlstudio://s:1//P/dfct?attachID=%",
    "vlstudio://s:1//P/dfct?recordID=%41",
    "vlstudio://s:1//P/dfct?recordID=%31",
    "vlstudio://s:1//P/dfct?recordID=%00",
    // Escapes the lenient decoder reads as a zero byte, and escapes of bytes that are not ASCII
    "vlstudio://%G0x:1//P/dfct",
    "vlstudio://s:1//%g0P/dfct",
    "vlstudio://s:1//%1 P/dfct",
    "vlstudio://s:1//%1%20/dfct",
    "vlstudio://s:1//%81/dfct",
    "vlstudio://s:1//%C3%A9t%C3%A9/dfct",
    "vlstudio://s:1//P/dfct?attachID=%W0",
    "vlstudio://s:1//P/dfct?attachID=%E9",
    "cgiparm:table=dfct&project=%G0",
    "cgiparm:table=dfct&project=%E6%97%A5",
    // Non-ASCII first bytes, and keys equal to a rule only under full case folding
    "vlstudio://\xC3\xA9:1//P/dfct",
    "vlstudio://\xE9:1//P/dfct",
    "vlstudio://s:1//\xE9/dfct",
    "vlstudio://s:1//%C3%A9/dfct",
    "vlstudio://s:1//%E9/dfct",
    "vlstudio://s:1//P/dfct?attachID=\xFF",
    "vlstudio://s:1//P/dfct?attachID=%FF",
    "vlstudio://s:1//P/dfct?\xC3\xA9=1",
    // The literal is split so that the hex escape ends before "c".
    "vlstudio://s:1//P/dfct?\xC5\xBF" "ccID=3",  // NOLINT(bugprone-suspicious-missing-comma)
    "vlstudio://s:1//P/dfct?recordI\xE2\x84\xAA=3",
    "cgiparm:table=dfct&project=\xC3\xA9",
    "cgiparm:table=dfct&project=%C3%A9",
    // Where the "@" stands
    "vlstudio://@s:1//P/dfct",
    "vlstudio://u:p@s:1//P/dfct?attachID=a@b",
    "vlstudio://s:1//P@x/dfct",
    "vlstudio://s:1@//P/dfct",
    "vlstudio://s:1//P/dfct@",
    "cgiparm:table=dfct&project=P&uname=a@b",
    // Hosts holding ":", with and without brackets
    "vlstudio://[::1]:1//P/dfct",
    "vlstudio://::1:1//P/dfct",
    "vlstudio://[]:1//P/dfct",
    "vlstudio://[:]:1//P/dfct",
    "vlstudio://[[::1]]:1//P/dfct",
    "vlstudio://[::1]]:1//P/dfct",
    "vlstudio://[:]]:1//P/dfct",
    "vlstudio://[::1]//P/dfct",
    "vlstudio://s:1:2//P/dfct",
    "vlstudio://:1//P/dfct",
    "vlstudio://s:x/P/dfct",
    "vlstudio://s:1/P//dfct",
    "http://[::1]:8080/c?table=dfct&project=P",
    "http://[::1]/c?table=dfct&project=P",
    "http://[::1]x:8080/c?table=dfct&project=P",
    "http://::1/c?table=dfct&project=P",
    "http://s:1:2/c?table=dfct&project=P",
    "http://a?b:c:d/?table=dfct&project=P",
    "https://[fe80::1%25x]:1/c?table=dfct&project=P",
    // Projects: empty, and the last one of several counts
    "vlstudio://s:1///dfct",
    "cgiparm:table=dfct",
    "cgiparm:table=dfct&project=",
    "cgiparm:table=dfct&project=P&project=",
    "cgiparm:table=dfct&project=&project=P",
    "cgiparm:table=dfct&project=P&project=%00",
    "cgiparm:table=dfct&project=P&pro%6Aect=",
    "cgiparm:table=dfct&PROJECT=P&Uname=&PWORD=&ServerName=x&COMMAND=y",
    // "table=" in odd places
    "cgiparm:project=table=dfct",
    "cgiparm:xtable=dfct&project=P",
    "cgiparm:project=P&TaBlE=rqmt&ver=2",
    "cgiparm:table=dfct&table=xxxx&project=P",
    "cgiparm:table=xxxx&table=dfct&project=P",
    "cgiparm:table=dfct&project=P&&",
    "cgiparm:table=dfct&project=P&",
    "http://s/table=dfct?project=P",
    "http://s/table=dfct&x?project=P",
    "http://s/c?",
    // Numbers: plain digits up to nine are read directly, everything else is not
    "vlstudio://s:1//P/dfct?recordID=0",
    "vlstudio://s:1//P/dfct?recordID=-1",
    "vlstudio://s:1//P/dfct?recordID=0010",
    "vlstudio://s:1//P/dfct?recordID=000000001",
    "vlstudio://s:1//P/dfct?recordID=0000000001",
    "vlstudio://s:1//P/dfct?recordID=999999999",
    "vlstudio://s:1//P/dfct?recordID=1234567890",
    "vlstudio://s:1//P/dfct?recordID=4294967295",
    "vlstudio://s:1//P/dfct?recordID=4294967296",
    "vlstudio://s:1//P/dfct?recordID=9999999999",
    "vlstudio://s:1//P/dfct?recordID=0000000001",
    "vlstudio://s:1//P/dfct?filterID=4294967294",
    "vlstudio://s:1//P/fold?mode=2147483647",
    "vlstudio://s:1//P/fold?mode=2147483648",
    "vlstudio://s:1//P/fold?mode=4294901760",
    "vlstudio://s:1//P/fold?mode=0000065536",
    "vlstudio://s:1//P/dfct?recordID=99999999999999999999",
    "vlstudio://s:1//P/dfct?recordID=",
    "vlstudio://s:1//P/dfct?recordID=+5",
    "vlstudio://s:1//P/dfct?recordID=%205",
    "vlstudio://s:1//P/dfct?recordID=5x",
    "vlstudio://s:1//P/fold?mode=2",
    "vlstudio://s:1//P/fold?mode=3",
    "vlstudio://s:1//P/fold?mode=65538",
    "vlstudio://s:1//P/fold?mode=65539",
    "vlstudio://s:1//P/fold?mode=-65535",
    "vlstudio://s:1//P/fold?mode=4294901761",
    "vlstudio://s:1//P/fold?mode=x",
    "vlstudio://s:1//P/fold?mode=",
    "vlstudio://s:1//P/tskb?groupBy=8&recursive=0&entityType=1718578276",
    "vlstudio://s:1//P/tskb?groupBy=08",
    "vlstudio://s:1//P/tskb?groupBy=16",
    "vlstudio://s:1//P/tskb?groupBy=3",
    "vlstudio://s:1//P/tskb?groupBy=",
    "vlstudio://s:1//P/tskb?recursive=2",
    "vlstudio://s:1//P/tskb?recursive=",
    "vlstudio://s:1//P/tskb?recursive=-0",
    "vlstudio://s:1//P/tskb?entityType=1718578277",
    "vlstudio://s:1//P/tskb?entityType=001718578276",
    "cgiparm:table=fold&project=P&mode=3",
    "cgiparm:table=tskb&project=P&groupBy=4&recursive=1",
    // Empty and truncated pieces
    "vlstudio://s:1//P/dfct?",
    "vlstudio://s:1//P/dfct?&",
    "vlstudio://s:1//P/dfct?=",
    "vlstudio://s:1//P/dfct?attachID=",
    "vlstudio://s:1//P/dflt?passed=",
    "vlstudio://s:1//P/dfct/",
    "vlstudio://s:1//P/",
    "vlstudio://s:1//P",
    "vlstudio://",
    "cgiparm:",
    "http://",
};
// clang-format on

TEST(ValidityCheck, AgreesWithParseOnTableAndEdgeLinks)
{
    for (const LinkCase& c : kLinks)
        EXPECT_TRUE(ValidityMatchesParse(CVLString(CVLString::UTF8, c.link))) << c.name;
    for (const char* link : kValidityEdges)
        EXPECT_TRUE(ValidityMatchesParse(CVLString(CVLString::Raw, link)));
}

// Valid links with delimiters and "%" flipped, inserted or deleted: most land right next to a
// rule the shortcut has to get exactly right.
TEST(ValidityCheck, AgreesWithParseOnMutatedValidLinks)
{
    std::vector<std::string> seeds;
    for (const LinkCase& c : kLinks)
        if (c.error[0] == 0)
            seeds.push_back(c.link);
    for (const char* link : kValidityEdges) {
        CVLString error;
        if (H::isValidHyperlink(CVLString(CVLString::Raw, link), error))
            seeds.push_back(link);
    }
    ASSERT_FALSE(seeds.empty());

    const char alphabet[] = ":/@?&=%[]0A\xE9";
    const unsigned alphabetSize = sizeof(alphabet) - 1;
    std::mt19937 random(4711);
    for (int round = 0; round < 4000; ++round) {
        std::string link = seeds[random() % seeds.size()];
        const unsigned mutations = 1 + random() % 3;
        for (unsigned m = 0; m < mutations; ++m) {
            const char byte = alphabet[random() % alphabetSize];
            const size_t at = random() % (link.size() + 1);
            switch (random() % 3) {
            case 0:
                if (at < link.size())
                    link[at] = byte;
                break;
            case 1:
                link.insert(at, 1, byte);
                break;
            default:
                if (at < link.size())
                    link.erase(at, 1);
                break;
            }
        }
        ASSERT_TRUE(ValidityMatchesParse(CVLString(CVLString::Raw, link.data(), static_cast<unsigned>(link.size()))));
    }
}

}  // namespace
