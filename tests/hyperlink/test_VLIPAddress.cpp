/*
 * Checks VLCanonicalizeNumericAddress, which returns true and writes a canonical form only for
 * numeric addresses. IPv6 text is lower-cased, loses its leading zeros and has its zero run
 * written as ::, while IPv4 text passes unchanged. Host names, brackets, prefix lengths and
 * malformed text return false and leave the output string exactly as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "VLIPAddress.h"
#include "TestStrings.h"

namespace {

struct AddressCase
{
    const char* name;
    const char* input;
    bool ok;
    const char* canonical;
};

// clang-format off
const AddressCase kAddresses[] = {
    {"loopback v6",            "::1",                    true,  "::1"},
    {"long form",              "0:0:0:0:0:0:0:1",        true,  "::1"},
    {"upper-case hex",         "2001:DB8:0:0:0:0:0:1",   true,  "2001:db8::1"},
    {"leading zeros",          "2001:0db8::0001",        true,  "2001:db8::1"},
    {"mapped v4",              "::ffff:192.0.2.1",       true,  "::ffff:192.0.2.1"},
    {"v4 unchanged",           "192.0.2.1",              true,  "192.0.2.1"},
    {"host name",              "localhost",              false, ""},
    {"empty",                  "",                       false, ""},
    {"bracketed",              "[::1]",                  false, ""},
    {"two gaps",               "1::2::3",                false, ""},
    {"bad hex",                "zz::1",                  false, ""},
    {"trailing text",          "::1/64",                 false, ""},
};
// clang-format on

TEST(VLIPAddress, CanonicalizesNumericAddressesOnly)
{
    for (const AddressCase& c : kAddresses) {
        // Seeded so that a rejected input can be shown to leave out untouched.
        CVLString out("untouched");
        EXPECT_EQ(VLCanonicalizeNumericAddress(CVLString(c.input), out), c.ok) << c.name;
        EXPECT_EQ(StdStr(out), c.ok ? c.canonical : "untouched") << c.name;
    }
}

TEST(VLIPAddress, InPlaceAndOverlongInput)
{
    // The output aliases the input here and must still end up canonical.
    CVLString address("0:0:0:0:0:0:0:1");
    ASSERT_TRUE(VLCanonicalizeNumericAddress(address, address));
    EXPECT_EQ(StdStr(address), "::1");

    // A 100000-character input must be rejected without touching out.
    const std::string longText(100000, '1');
    CVLString out("untouched");
    EXPECT_FALSE(VLCanonicalizeNumericAddress(CVLString(longText.c_str()), out));
    EXPECT_EQ(StdStr(out), "untouched");
}

}  // namespace
