/*
 * Drives CVLHyperlink::Parse with malformed, oversized and random links, checking its exact error
 * messages and the pieces it fills in. Every case also goes through ValidityMatchesParse, so
 * isValidHyperlink must give the same result and message. Parsed gathers all of the parser's
 * outputs, and ParseInto fills it. Fixed tables cover odd bytes and delimiters, 100000-byte links
 * and 1000 parameters. A seeded generator then builds links from grammar fragments: each failure
 * must carry a known message, each success must be complete, and native links must parse back to
 * the same pieces after BuildHyperLink_VLStudio. A last test pins the accepted port range.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "CVLHyperlink.h"
#include "LinkValidity.h"
#include "VLIPAddress.h"
#include "TestStrings.h"

namespace {

using H = CVLHyperlink;

// A macro rather than a constant, so that it joins neighbouring string literals at compile time in
// the tables and in the message set.
#define HELP                                                                                                           \
    "The following syntax is required: "                                                                               \
    "vlstudio://[username:password@]server:port//project/item[?parameter&parameter...]"

// Links are handed over as they arrive: bytes, not necessarily UTF-8.
CVLString RawLink(const std::string& bytes)
{
    // Passes the size explicitly, so high bytes and control bytes reach the parser unchanged.
    return CVLString(CVLString::Raw, bytes.data(), static_cast<unsigned>(bytes.size()));
}

struct Parsed
{
    // Mirrors every output of Parse so that one case can check all of them, even after a failure.
    bool ok = false;
    H::eLinkType type = H::eLinkType_None;
    CVLString user, password, server, project, error;
    int port = 0;
    unsigned tableID = 0;
    AssocArray params{1};
};

// keepGoing defaults to false, which is the mode that ValidityMatchesParse compares
// isValidHyperlink against.
void ParseInto(const CVLString& link, Parsed& p, bool keepGoing = false)
{
    p.ok = H::Parse(link, p.type, p.user, p.password, p.server, p.port, p.project, p.tableID, p.params, p.error,
                    keepGoing);
}

// The expected server, project and parameters are checked even for failing links, because Parse
// keeps what it filled in before it stopped.
struct BadCase
{
    const char* name;
    std::string link;
    const char* error;  // empty: valid
    const char* server;
    const char* project;
    const char* params;
};

// Joins the pairs, indexed from 1, as key=value separated by "|". Keys come back lower-cased, so
// attachID appears as attachid.
std::string Pairs(const AssocArray& params)
{
    std::string out;
    for (unsigned i = 1; i <= params.GetPairCount(); ++i) {
        const NamedPair* pair = params.GetPairAt(i);
        out += (out.empty() ? "" : "|") + StdStr(pair->GetKey()) + "=" + StdStr(pair->GetValue());
    }
    return out;
}

// The rows show several behaviours. A text-valued parameter keeps a lone or half percent escape
// literally, while an ID-valued one rejects it. Bytes that are not UTF-8 are converted rather than
// refused. An empty key yields "The  parameter is invalid." with nothing between the two words.
// Text after a second "?" stays inside the value.
TEST(ParseBadInput, OddBytesAndDelimiters)
{
    // clang-format off
    const BadCase cases[] = {
        {"lone percent",             "%",                                            "The protocol is invalid. The http, vlstudio, or escm protocol is required.", "", "", ""},
        {"percent host only",        "vlstudio://%",                                 "The server name syntax is incorrect. " HELP, "", "", ""},
        {"percent everywhere",       "vlstudio://%:1//%/%",                          "The item type is invalid.", "%", "%", ""},
        {"percent value for ID",     "vlstudio://s:1//P/dfct?recordID=%",            "The recordID value is invalid.", "s", "P", ""},
        {"percent text value",       "vlstudio://s:1//P/dfct?attachID=%",            "", "s", "P", "attachid=%"},
        {"half escape",              "vlstudio://s:1//P/dfct?attachID=%4",           "", "s", "P", "attachid=%4"},
        {"escape of percents",       "vlstudio://s:1//P/dfct?attachID=%%%",          "", "s", "P", "attachid=E"},
        {"high bytes",               "vlstudio://\xff\xfe:1//\x80\x81/dfct",         "", "\xC3\xBF\xC3\xBE", "\xE2\x82\xAC?", ""},
        {"cut UTF-8 item",           "vlstudio://s:1//P/\xe4\xbd\xa0\xe5",           "The item type is invalid.", "s", "P", ""},
        {"at signs only",            "vlstudio://@@@",                               "The server name syntax is incorrect. " HELP, "", "", ""},
        {"slashes only",             "vlstudio:///////",                             "The address must contain a port number.", "", "", ""},
        {"bare equals",              "vlstudio://s:1//P/dfct?=",                     "The  parameter is invalid.", "s", "P", ""},
        {"open bracket",             "vlstudio://[",                                 "The server name syntax is incorrect. " HELP, "", "", ""},
        {"unclosed bracket",         "vlstudio://[::1//P/dfct",                      "An IPv6 address must be enclosed in brackets.", "", "", ""},
        {"web open bracket",         "http://[",                                     "The cgi path syntax is invalid. " HELP, "", "", ""},
        {"web empty path",           "http://?",                                     "The item type is invalid.", "", "", ""},
        {"web unclosed bracket",     "http://[::1?table=dfct&project=P",             "An IPv6 address must be enclosed in brackets.", "", "", ""},
        {"empty table",              "cgiparm:table=",                               "The item type is invalid.", "", "", ""},
        {"ampersands only",          "cgiparm:&&&",                                  "The item type is invalid.", "", "", ""},
        {"double ampersand",         "cgiparm:table=dfct&&project=P",                "The &project parameter is invalid.", "", "", ""},
        {"slash in login",           "vlstudio://a/b@s:1//P/dfct",                   "", "s", "P", ""},
        {"slash after item",         "vlstudio://s:1//P/dfct/extra",                 "The item type is invalid.", "s", "P", ""},
        {"double slash before item", "vlstudio://s:1//P//dfct",                      "The item type is invalid.", "s", "P", ""},
        {"single slashes short",     "vlstudio://s:1/P",                             "The project name syntax is incorrect. " HELP, "s", "", ""},
        {"question mark in value",   "vlstudio://s:1//P/dfct?recordID=5?x=1",        "", "s", "P", "recordid=5?x=1"},
        {"fragment in item",         "vlstudio://s:1//P/dfct#frag",                  "The item type is invalid.", "s", "P", ""},
        {"last pair without equals", "vlstudio://s:1//P/dfct?recordID=1&recordID",   "The parameter syntax is invalid. " HELP, "s", "P", "recordid=1"},
        {"control bytes",            "vlstudio://s\t:1//P\x01/dfct?attachID=\x7f",   "", "s\t", "P\x01", "attachid=\x7f"},
    };
    // clang-format on
    for (const BadCase& c : cases) {
        Parsed p;
        ParseInto(RawLink(c.link), p);
        // Success is expected exactly when the row's error text is empty.
        EXPECT_EQ(p.ok, c.error[0] == 0) << c.name;
        EXPECT_EQ(StdStr(p.error), c.error) << c.name;
        EXPECT_EQ(StdStr(p.server), c.server) << c.name;
        EXPECT_EQ(StdStr(p.project), c.project) << c.name;
        EXPECT_EQ(Pairs(p.params), c.params) << c.name;
        EXPECT_TRUE(ValidityMatchesParse(RawLink(c.link))) << c.name;
    }
}

TEST(ParseBadInput, HundredKilobyteLinks)
{
    const std::string big(100000, 'a');
    {
        Parsed p;
        // A 100000-character parameter value and a 100000-character project are both accepted and
        // kept at full length.
        ParseInto(RawLink("vlstudio://s:1//P/dfct?attachID=" + big), p);
        ASSERT_TRUE(p.ok) << StdStr(p.error);
        EXPECT_EQ(p.params.GetValue(CVLString("attachid")).GetLength(), 100000u);
    }
    {
        Parsed p;
        ParseInto(RawLink("vlstudio://s:1//" + big + "/dfct"), p);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.project.GetLength(), 100000u);
    }
    struct Row
    {
        const char* name;
        std::string link;
        const char* error;
    };
    // clang-format off
    const Row rows[] = {
        {"at signs",     "vlstudio://" + std::string(100000, '@'),                    "The server name syntax is incorrect. " HELP},
        {"slashes",      "vlstudio://" + std::string(100000, '/'),                    "The address must contain a port number."},
        {"colons",       "vlstudio://" + std::string(100000, ':') + "//P/dfct",       "An IPv6 address must be enclosed in brackets."},
        {"percents",     "vlstudio://s:1//P/dfct?attachID=" + std::string(100000, '%'), ""},
        {"high bytes",   "vlstudio://s:1//P/dfct?attachID=" + std::string(100000, '\xE9'), ""},
        {"ampersands",   "vlstudio://s:1//P/dfct?" + std::string(100000, '&'),        "The parameter syntax is invalid. " HELP},
        {"equals",       "vlstudio://s:1//P/dfct?" + std::string(100000, '='),        "The  parameter is invalid."},
        {"web query",    "http://s/c?" + std::string(100000, 'x'),                    "The item type is invalid."},
        {"long key",     "cgiparm:table=dfct&project=P&" + big + "=1",                nullptr},
    };
    // clang-format on
    for (const Row& r : rows) {
        Parsed p;
        ParseInto(RawLink(r.link), p);
        // A null error marks the long-key row, whose message embeds the whole 100000-character
        // key.
        if (r.error == nullptr) {
            EXPECT_FALSE(p.ok) << r.name;
            EXPECT_EQ(StdStr(p.error), "The " + big + " parameter is invalid.") << r.name;
        } else {
            EXPECT_EQ(p.ok, r.error[0] == 0) << r.name;
            EXPECT_EQ(StdStr(p.error), r.error) << r.name;
        }
        EXPECT_TRUE(ValidityMatchesParse(RawLink(r.link))) << r.name;
    }
}

TEST(ParseBadInput, ThousandParameters)
{
    const char* const keys[] = {"number", "recordID", "filterID", "historyID", "sccID", "attachID"};
    std::string query;
    // Cycles through the six keys (i % 6) with values 1 to 1000. Both the native form and the
    // cgiparm form must keep all 1000 pairs.
    for (int i = 0; i < 1000; ++i)
        query += (i ? "&" : "") + std::string(keys[i % 6]) + "=" + std::to_string(i + 1);

    Parsed native;
    ParseInto(RawLink("vlstudio://s:1//P/dfct?" + query), native);
    ASSERT_TRUE(native.ok) << StdStr(native.error);
    EXPECT_EQ(native.params.GetPairCount(), 1000u);

    Parsed web;
    ParseInto(RawLink("cgiparm:table=dfct&project=P&" + query), web);
    ASSERT_TRUE(web.ok) << StdStr(web.error);
    EXPECT_EQ(web.params.GetPairCount(), 1000u);

    std::string bad;
    for (int i = 0; i < 1000; ++i)
        bad += (i ? "&k" : "k") + std::to_string(i) + "=v";
    Parsed going;
    // With keepGoing true, unknown keys k0 to k999 are all still stored, yet parsing fails and
    // reports the first bad key.
    ParseInto(RawLink("vlstudio://s:1//P/dfct?" + bad), going, true);
    EXPECT_FALSE(going.ok);
    EXPECT_EQ(StdStr(going.error), "The k0 parameter is invalid.");
    EXPECT_EQ(going.params.GetPairCount(), 1000u);
}

// Accepts the fixed messages plus any text of the form "The X parameter is invalid." or "The X
// value is invalid.". X may be empty, because the length check allows exactly head plus tail; this
// covers "The  parameter is invalid.".
bool IsKnownMessage(const std::string& error)
{
    static const std::set<std::string> kMessages = {
        "The protocol is invalid. The http, vlstudio, or escm protocol is required.",
        "The server name syntax is incorrect. " HELP,  // NOLINT(bugprone-suspicious-missing-comma)
        "The address must contain a port number.",
        "A parsing error occurred when reading the port number.",
        "An IPv6 address must be enclosed in brackets.",
        "The address must contain a server name in the address.",
        "The project name syntax is incorrect. " HELP,
        "The address must contain a project name.",
        "The item type is invalid.",
        "The parameter syntax is invalid. " HELP,
        "The parameter syntax is invalid.",
        "The cgi path syntax is invalid. " HELP,
        "The project name syntax is incorrect.",
    };
    if (kMessages.count(error))
        return true;
    const std::string head = "The ";
    for (const char* tail : {" parameter is invalid.", " value is invalid."}) {
        const std::string t = tail;
        if (error.size() >= head.size() + t.size() && error.compare(0, head.size(), head) == 0 &&
            error.compare(error.size() - t.size(), t.size(), t) == 0)
            return true;
    }
    return false;
}

// Random links from the grammar's delimiters and pieces: never a crash or an out-of-bounds read,
// every failure is one of the documented messages, every success is a complete link, and a
// native link rebuilt from its pieces parses back to them.
TEST(ParseBadInput, RandomLinksKeepTheParserContract)
{
    const char* const fragments[] = {
        "vlstudio://", "http://",  "https://", "cgiparm:", "@",    ":",    "/",    "//",       "?",
        "&",           "=",        "%",        "%2",       "%41",  "%00",  "[",    "]",        "::1",
        "s",           "4900",     "P",        "dfct",     "rqmt", "fold", "tskb", "recordID", "mode",
        "table=",      "project=", "uname=",   "\xff",     "\xc3", "\xa9", "\x80", " ",        "+",
        "#",           "1",        "0",        "-1",       "65537"};
    const unsigned fragmentCount = sizeof(fragments) / sizeof(fragments[0]);
    // A fixed seed makes every generated link reproducible, so a failure can be replayed. Each
    // choice below takes a draw modulo its range.
    std::mt19937 random(20261211);
    unsigned validNative = 0;
    for (int round = 0; round < 4000; ++round) {
        // Concatenates between 0 and maxFragments fragments, both ends included.
        auto piece = [&](unsigned maxFragments) {
            std::string text;
            const unsigned n = random() % (maxFragments + 1);
            for (unsigned i = 0; i < n; ++i)
                text += fragments[random() % fragmentCount];
            return text;
        };
        std::string link;
        if (round % 2 == 0) {
            // Shaped like a native link, with odd pieces, so that the later steps are reached.
            const char* const items[] = {"dfct", "rqmt", "fold", "tskb", "home", "spec"};
            link = "vlstudio://";
            if (random() % 2)
                link += piece(3) + "@";
            // The server is "s" two times in three. The port is drawn from 0 to 69999, so ports
            // above 65535 are reached.
            link += (random() % 3 ? std::string("s") : piece(2)) + ":" + std::to_string(random() % 70000);
            // One or two slashes follow, and the project "P" is present two times in three, so
            // both the short and the empty-project errors appear.
            link += (random() % 2 ? "//" : "/") + piece(3) + (random() % 3 ? "P" : "") + "/" + items[random() % 6];
            if (random() % 2)
                link += "?" + piece(6);
            // And now and then a random fragment somewhere.
            if (random() % 3 == 0)
                link.insert(random() % (link.size() + 1), fragments[random() % fragmentCount]);
        } else {
            // Three times in four the link starts with one of the first four fragments, which are
            // the protocol prefixes; otherwise it has no prefix.
            if (random() % 4 != 0)
                link = fragments[random() % 4];
            link += piece(24);
        }

        Parsed p;
        // keepGoing is picked at random, so the contract below must hold in both modes.
        ParseInto(RawLink(link), p, random() % 2 == 0);
        const std::string error = StdStr(p.error);
        // Success and an empty error must always coincide.
        ASSERT_EQ(p.ok, error.empty()) << link;
        if (!p.ok) {
            ASSERT_TRUE(IsKnownMessage(error)) << link << " -> " << error;
            continue;
        }
        ASSERT_NE(p.type, H::eLinkType_None) << link;
        ASSERT_TRUE(H::isTableIDValidForHyperlink(p.tableID)) << link;
        ASSERT_FALSE(p.project.IsEmpty()) << link;
        if (p.type != H::eLinkType_VLStudio) {
            // Links that are not native must leave port at 0.
            ASSERT_EQ(p.port, 0) << link;
            continue;
        }
        ASSERT_FALSE(p.server.IsEmpty()) << link;
        // Successes with a port outside 0 to 65535 or a server containing '@' are kept out of the
        // round trip.
        if (p.port < 0 || p.port > 65535 || StdStr(p.server).find('@') != std::string::npos)
            continue;

        ++validNative;
        CVLString rebuilt("vlstudio://");
        ASSERT_TRUE(H::BuildHyperLink_VLStudio(p.user, p.password, p.server, p.port, p.project, p.tableID, rebuilt))
            << link;
        Parsed again;
        ParseInto(rebuilt, again);
        ASSERT_TRUE(again.ok) << link << " rebuilt as " << StdStr(rebuilt) << ": " << StdStr(again.error);
        // A server with ':' is a numeric IPv6 address and is expected back in canonical form after
        // rebuilding.
        CVLString expectedServer = p.server;
        if (StdStr(p.server).find(':') != std::string::npos)
            VLCanonicalizeNumericAddress(p.server, expectedServer);
        EXPECT_EQ(StdStr(again.user), StdStr(p.user)) << link;
        // The password is expected back only when there is a user to carry it.
        EXPECT_EQ(StdStr(again.password), p.user.IsEmpty() ? "" : StdStr(p.password)) << link;
        EXPECT_EQ(StdStr(again.server), StdStr(expectedServer)) << link;
        EXPECT_EQ(again.port, p.port) << link;
        EXPECT_EQ(StdStr(again.project), StdStr(p.project)) << link;
        EXPECT_EQ(again.tableID, p.tableID) << link;
    }
    // Guards the generator itself: without enough complete native links the round-trip checks
    // would barely run.
    EXPECT_GT(validNative, 100u) << "the generator should reach complete native links";
}

}  // namespace

// A port outside 1 to 65535, or one with anything but digits, is refused before any
// connection: the resolver keeps 16 bits, so :99999 would reach port 34463.
TEST(HyperlinkPortTest, OnlyPortsOneTo65535InPlainDigits)
{
    const char* const kPortError = "A parsing error occurred when reading the port number.";
    struct Case
    {
        const char* port;
        int expected;  // 0: refused
    };
    // clang-format off
    const Case cases[] = {
        {"1", 1},          {"80", 80},       {"65535", 65535}, {"0065535", 65535},
        {"0", 0},          {"", 0},          {"65536", 0},     {"99999", 0},
        {"4294967297", 0}, {"49OO", 0},      {"+80", 0},       {"-1", 0},
        {" 80", 0},        {"80 ", 0},       {"8%30", 0},      {"0x50", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the link to every failure message inside this loop pass.
        const std::string link = std::string("vlstudio://buildsrv:") + c.port + "//Project/dfct?recordID=1";
        SCOPED_TRACE(link);
        Parsed p;
        ParseInto(RawLink(link), p);
        CVLString message;
        const bool valid = H::isValidHyperlink(RawLink(link), message);
        // The validity check must agree with Parse for every port string, including leading zeros
        // ("0065535" gives 65535).
        EXPECT_EQ(valid, p.ok);
        if (c.expected != 0) {
            EXPECT_TRUE(p.ok) << StdStr(p.error);
            EXPECT_EQ(p.port, c.expected);
        } else {
            EXPECT_FALSE(p.ok);
            EXPECT_EQ(StdStr(p.error), kPortError);
            // Both entry points must report the same port message.
            EXPECT_EQ(StdStr(message), kPortError);
        }
    }
}
