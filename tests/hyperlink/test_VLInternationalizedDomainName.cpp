/*
 * Checks conversion of host names between their Unicode and ASCII forms.
 * InternationalizedDomainName turns each label holding non-ASCII characters into xn-- followed by
 * its Punycode. LocalizeInternationalizedDomainName reverses this, and one kHosts table drives
 * both directions. Labels are split on dots, empty labels and a trailing dot are kept, and letter
 * case is never mapped. ASCII labels, and labels that do not decode, are copied unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "VLInternationalizedDomainName.h"
#include "TestStrings.h"

namespace {

struct HostCase
{
    const char* name;
    // Used in both directions: as the conversion input in one test and as the expected output in
    // the other.
    const char* unicodeForm;  // UTF-8
    const char* asciiForm;
};

// Hosts whose two forms convert into each other.
// clang-format off
const HostCase kHosts[] = {
    {"first label only",   "b\xC3\xBC" "cher.example.com",        "xn--bcher-kva.example.com"},
    {"middle label",       "www.m\xC3\xBC" "nchen.de",            "www.xn--mnchen-3ya.de"},
    {"every label",        "\xC3\xBC.\xC3\xBC",                   "xn--tda.xn--tda"},
    {"trailing dot",       "b\xC3\xBC" "cher.",                   "xn--bcher-kva."},
    {"empty labels kept",  "a..b\xC3\xBC" "cher",                 "a..xn--bcher-kva"},
    {"beyond the BMP",     "\xF0\x9F\x98\x80.example",            "xn--e28h.example"},
    {"no mapping",         "B\xC3\xBC" "cher.COM",                "xn--Bcher-kva.COM"},
};
// clang-format on

TEST(InternationalizedDomainName, ConvertsNonASCIILabelsOnly)
{
    // The "no mapping" row keeps B and COM upper-case; its ASCII form differs from the first row's
    // xn--bcher-kva only in case.
    for (const HostCase& c : kHosts) {
        CVLString ascii;
        InternationalizedDomainName(CVLString(CVLString::UTF8, c.unicodeForm), ascii);
        EXPECT_EQ(StdStr(ascii), c.asciiForm) << c.name;
    }
}

TEST(InternationalizedDomainName, LocalizeIsTheInverse)
{
    for (const HostCase& c : kHosts) {
        CVLString unicode;
        LocalizeInternationalizedDomainName(CVLString(c.asciiForm), unicode);
        EXPECT_EQ(StdStr(unicode), c.unicodeForm) << c.name;
    }
}

TEST(InternationalizedDomainName, ASCIIHostIsCopiedByteForByte)
{
    CVLString out("old");
    InternationalizedDomainName(CVLString("Build-Srv.EXAMPLE.com"), out);
    EXPECT_EQ(StdStr(out), "Build-Srv.EXAMPLE.com");
    // An empty host must replace the old text with an empty result.
    InternationalizedDomainName(CVLString(), out);
    EXPECT_EQ(StdStr(out), "");
}

TEST(InternationalizedDomainName, OverlongLabelIsCutAtTheWorkArea)
{
    // 400 three-byte characters make a label longer than the converter's work area. The result
    // must still start with xn--, carry some Punycode, and stay within 500 characters after the
    // prefix.
    std::string label;
    for (int i = 0; i < 400; ++i)
        label += "\xE4\xB8\xAD";  // 中
    CVLString out;
    InternationalizedDomainName(CVLString(CVLString::UTF8, label.c_str()), out);
    const std::string ascii = StdStr(out);
    ASSERT_EQ(ascii.compare(0, 4, "xn--"), 0);
    EXPECT_GT(ascii.size(), 4u);
    EXPECT_LE(ascii.size(), 4u + 500u);
}

struct LocalizeCase
{
    const char* name;
    const char* input;
    const char* expected;
};

// clang-format off
const LocalizeCase kLocalizeUnchanged[] = {
    {"upper-case prefix",   "XN--bcher-kva.com",  "XN--bcher-kva.com"},
    {"mixed-case prefix",   "Xn--bcher-kva.com",  "Xn--bcher-kva.com"},
    {"no prefix",           "bcher-kva.com",      "bcher-kva.com"},
    {"invalid Punycode",    "xn--a-!!.com",       "xn--a-!!.com"},
    {"truncated Punycode",  "xn--a-z.com",        "xn--a-z.com"},
    {"non-ASCII label",     "xn--\xC3\xBC.com",   "xn--\xC3\xBC.com"},
};
// clang-format on

TEST(InternationalizedDomainName, LocalizeLeavesOtherLabelsAlone)
{
    // Only a lower-case xn-- prefix followed by complete, valid, ASCII Punycode is decoded, so
    // every row here comes back byte for byte.
    for (const LocalizeCase& c : kLocalizeUnchanged) {
        CVLString out;
        LocalizeInternationalizedDomainName(CVLString(CVLString::UTF8, c.input), out);
        EXPECT_EQ(StdStr(out), c.expected) << c.name;
    }
}

}  // namespace
