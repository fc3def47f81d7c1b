/*
 * Checks the URL percent-encoding helpers with tables of cases. Each CodecCase row passes UTF-8
 * input through EncodeURLStringPart or DecodeURLStringPart and compares the UTF-8 result with the
 * expected text. The decode table also drives the two-argument form, which must replace the
 * previous contents of its output. The encode form, by contrast, appends to its output. Further
 * tests pin the reserved-byte set of CURIQueryEncoder, show that any IByteEncoder can drive
 * EncodeString, and check that decoding undoes encoding for every ASCII byte above zero and for
 * multi-byte characters.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "CVLURLEncode.h"
#include "TestStrings.h"

namespace {

// Builds inputs tagged as UTF-8 so the byte escapes in the tables reach the codec exactly as
// written.
CVLString Utf8(const char* text)
{
    return CVLString(CVLString::UTF8, text);
}

// One table row; name labels each failure message and, through CaseName, becomes the gtest
// parameter name.
struct CodecCase
{
    const char* name;
    const char* input;     // UTF-8
    const char* expected;  // UTF-8
};

// clang-format off
const CodecCase kEncodeCases[] = {
    {"space and slash",       "Main Project/1",      "Main%20Project%2F1"},
    {"unreserved unchanged",  "a-b_c.d!*()",         "a-b_c.d!*()"},
    {"percent",               "100%",                "100%25"},
    {"tab passes",            "a\tb",                "a\tb"},
    {"control bytes pass",    "\x01\x1f\x7f",        "\x01\x1f\x7f"},
    {"UTF-8 byte by byte",    "\xC3\xA9",            "%C3%A9"},
    {"euro sign",             "\xE2\x82\xAC",        "%E2%82%AC"},
    {"all 26 reserved",       " \"#$%&'+,/:;<=>?@[\\]^`{|}~",
        "%20%22%23%24%25%26%27%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E"},
    {"empty",                 "",                    ""},
};

// Malformed escapes (a trailing or lone %, a single hex digit) stay literal, and + stays a plus.
// Escapes that do not form valid UTF-8 fall back to Latin-1 or Windows-1252, so %E9 becomes the
// two UTF-8 bytes C3 A9. A decoded zero byte ends the result.
const CodecCase kDecodeCases[] = {
    {"space and slash",       "Main%20Project%2F1",  "Main Project/1"},
    {"trailing percent",      "50%",                 "50%"},
    {"percent one digit",     "5%4",                 "5%4"},
    {"lone percent",          "%",                   "%"},
    {"non-hex arithmetic",    "%zz",                 "S"},
    {"plus stays",            "a+b",                 "a+b"},
    {"UTF-8 escapes",         "%C3%A9",              "\xC3\xA9"},
    {"lower-case hex",        "%c3%a9",              "\xC3\xA9"},
    {"Latin-1 fallback",      "%E9t%E9",             "\xC3\xA9t\xC3\xA9"},
    {"Windows-1252 fallback", "%93x%94",             "\xE2\x80\x9Cx\xE2\x80\x9D"},
    {"escaped percent",       "100%25",              "100%"},
    {"zero byte ends text",   "ab%00cd",             "ab"},
};
// clang-format on

class EncodeTable : public ::testing::TestWithParam<CodecCase>
{
};
class DecodeTable : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(EncodeTable, EncodesAsDocumented)
{
    const CodecCase& c = GetParam();
    EXPECT_EQ(StdStr(CVLURLEncode::EncodeURLStringPart(Utf8(c.input))), c.expected) << c.name;
}

TEST_P(DecodeTable, DecodesAsDocumented)
{
    const CodecCase& c = GetParam();
    EXPECT_EQ(StdStr(CVLURLEncode::DecodeURLStringPart(Utf8(c.input))), c.expected) << c.name;
    // Seeding out with other text checks that the two-argument decode replaces rather than
    // appends, unlike the encode form in AppendingFormKeepsPreviousText.
    CVLString out("previous text");
    CVLURLEncode::DecodeURLStringPart(Utf8(c.input), out);
    EXPECT_EQ(StdStr(out), c.expected) << c.name << " (replacing form)";
}

// gtest parameter names allow only letters, digits and underscores, so every other character
// becomes an underscore; "space and slash" gives space_and_slash. The cast to unsigned char keeps
// isalnum defined for bytes above 0x7F.
std::string CaseName(const ::testing::TestParamInfo<CodecCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(URLEncode, EncodeTable, ::testing::ValuesIn(kEncodeCases), CaseName);
INSTANTIATE_TEST_SUITE_P(URLEncode, DecodeTable, ::testing::ValuesIn(kDecodeCases), CaseName);

TEST(URLEncode, AppendingFormKeepsPreviousText)
{
    CVLString out("vlstudio://");
    CVLURLEncode::EncodeURLStringPart(Utf8("a b"), out);
    EXPECT_EQ(StdStr(out), "vlstudio://a%20b");
}

TEST(URLEncode, EncodingIntoItselfIsSafe)
{
    CVLString text("a b");
    // Source and destination are the same string. The expected "a ba%20b" is the encoding of the
    // original "a b" appended after it, so the input must be read as it was before any appending.
    CVLURLEncode::EncodeURLStringPart(text, text);
    EXPECT_EQ(StdStr(text), "a ba%20b");
}

// For every byte from 1 to 255, the encoder must encode exactly the bytes at or above 0x80 plus
// the 26 listed reserved characters, while kEncodedCharacters holds only the ASCII ones.
// EncodeByte appends % and two upper-case hex digits, so 0x0A gives %0A with its leading zero.
TEST(URLEncode, EncoderSelectsExactlyReservedAndHighBytes)
{
    const CVLURLEncode::CURIQueryEncoder encoder;
    const std::string reserved = CVLURLEncode::CURIQueryEncoder::kEncodedCharacterList;
    EXPECT_EQ(reserved.size(), 26u);
    EXPECT_EQ(CVLURLEncode::CURIQueryEncoder::kEncodedCharacters.size(), 26u);
    for (unsigned b = 1; b < 256; ++b) {
        const bool expected = b >= 0x80 || reserved.find(static_cast<char>(b)) != std::string::npos;
        EXPECT_EQ(encoder.ShouldEncode(static_cast<unsigned char>(b)), expected) << "byte " << b;
        EXPECT_EQ(CVLURLEncode::CURIQueryEncoder::kEncodedCharacters.count(static_cast<unsigned char>(b)) == 1,
                  b < 0x80 && expected)
            << "byte " << b;
    }
    std::string escape;
    encoder.EncodeByte(0xAB, escape);
    encoder.EncodeByte(0x0A, escape);
    EXPECT_EQ(escape, "%AB%0A");
}

// A custom encoder plugs into the common core.
class DigitsOnlyEncoder : public CVLURLEncode::IByteEncoder
{
public:
    // Selects only ASCII digits, so the result shows which bytes the core hands to EncodeByte.
    bool ShouldEncode(unsigned char byte) const override { return byte >= '0' && byte <= '9'; }
    void EncodeByte(unsigned char byte, std::string& out) const override
    {
        out += '<' + std::string(1, static_cast<char>(byte)) + '>';
    }
};

TEST(URLEncode, EncodeStringUsesTheGivenEncoder)
{
    CVLString out("x");
    // EncodeString appends to out, copies the bytes the encoder rejects, and passes each accepted
    // byte to EncodeByte: "a1b22" yields a<1>b<2><2> after the existing x.
    CVLURLEncode::EncodeString(CVLString("a1b22"), out, DigitsOnlyEncoder());
    EXPECT_EQ(StdStr(out), "xa<1>b<2><2>");
}

TEST(URLEncode, DecodeUndoesEncodeForEveryCharacterClass)
{
    // Every ASCII byte but zero, plus multi-byte characters of each length.
    std::string text;
    // Byte zero is left out because a decoded zero byte ends the text.
    for (int b = 1; b < 0x80; ++b)
        text += static_cast<char>(b);
    // Two-, three- and four-byte UTF-8 sequences.
    text += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const CVLString original = CVLString(CVLString::UTF8, text.c_str());
    const CVLString encoded = CVLURLEncode::EncodeURLStringPart(original);
    // Every encoded byte must be below 0x80, because all high bytes are escaped.
    for (unsigned i = 0; i < encoded.GetLength(); ++i)
        ASSERT_LT(static_cast<unsigned char>(encoded.GetBufferPtr()[i]), 0x80u) << "encoded text is ASCII";
    EXPECT_EQ(StdStr(CVLURLEncode::DecodeURLStringPart(encoded)), text);
}

}  // namespace
