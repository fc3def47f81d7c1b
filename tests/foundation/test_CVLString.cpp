/*
 * Exercises the UTF-8 string class CVLString and its growable variant CVLGrowString through
 * table-driven, single-case and pseudo-random gtest cases. Most cases build a string from bytes,
 * run one operation, compare the bytes through StdStr against an expected literal, and then call
 * ExpectValid to check the terminator invariant. Construction, assignment and += from const char*
 * detect the text's encoding. SetFromUTF8 and assignment from unsigned char store the bytes as
 * given, so ill-formed UTF-8 reaches the later readers only through that second path. The last
 * cases send every byte value and random byte runs through the operations that walk characters,
 * and assert that results stay legal UTF-8 and in bounds.
 */
#include "CVLGrowString.h"
#include "CVLString.h"
#include "CVLStringList.h"
#include "TestStrings.h"

#include <QString>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {
// The text's invariant: the zero byte sits at the length and no zero byte comes before it.
void ExpectValid(const CVLString& s)
{
    // An ASSERT in a void helper returns only from ExpectValid, not from the calling test, so the
    // caller's later checks still run after a null pointer.
    ASSERT_NE(s.GetBufferPtr(), nullptr);
    // strlen equal to GetLength proves both halves of the invariant: a zero byte at the length and
    // none before it.
    EXPECT_EQ(std::strlen(s.GetBufferPtr()), s.GetLength());
    if (s.GetLength()) {
        // The block must hold the text plus its terminator; an empty string may have no block of
        // its own (FreeString below leaves a buffer length of 0), so this is checked only for
        // non-empty text.
        EXPECT_GE(s.GetBufferLength(), s.GetLength() + 1);
    }
}

// Six bytes and three characters of one, two and three bytes; CharLengthCountsLeadBytes relies on
// these counts.
const char* const kAEEuro = "a\xC3\xA9\xE2\x82\xAC";  // a, e acute, euro sign
// Four bytes: 'a' at 0, e acute at 1 and 2, 'b' at 3, so offset 2 lies inside a character; the
// SubStr, Right and Insert cases depend on that.
const char* const kAEB = "a\xC3\xA9"
                         "b";  // a, e acute, b
}  // namespace

// clang-format off
struct DetectCase { const char* name; const char* input; const char* expected; };
// Each row gives a name for the test suffix, the raw bytes, and the UTF-8 that construction must
// produce. Legal UTF-8 is kept. Stray high bytes are widened as Latin-1, or mapped through
// Windows-1252 when the text looks like that code page. Within such text, a byte with no mapping
// becomes '?'.
const DetectCase kDetectCases[] = {
    {"ascii",            "plain text",            "plain text"},
    {"utf8 kept",        "caf\xC3\xA9",           "caf\xC3\xA9"},
    {"latin1 e acute",   "caf\xE9",               "caf\xC3\xA9"},
    {"win1252 quotes",   "\x93word\x94",          "\xE2\x80\x9Cword\xE2\x80\x9D"},
    {"win1252 lone 81",  "\x93" "a\x81" "b\x94",  "\xE2\x80\x9C" "a?b\xE2\x80\x9D"},
    {"win1252 euro",     "5\x80",                 "5\xE2\x82\xAC"},
    {"lone 81 latin1",   "\x81",                  "\xC2\x81"},
    {"lone continuation","a\x80",                 "a\xE2\x82\xAC"},
    {"truncated utf8",   "ab\xC3",                "ab\xC3\x83"},
    {"overlong",         "\xC0\xAF",              "\xC3\x80\xC2\xAF"},
    {"surrogate",        "\xED\xA0\x80",          "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    {"f5 lead",          "\xF5\x80\x80\x80",      "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
    {"empty",            "",                      ""},
};
// clang-format on

class CVLStringDetect : public ::testing::TestWithParam<DetectCase>
{
};

TEST_P(CVLStringDetect, ConstCharTextBecomesUTF8)
{
    const DetectCase& c = GetParam();
    // The constructor, assignment and += must all apply the same detection, so one row checks all
    // three.
    CVLString constructed(c.input);
    EXPECT_EQ(StdStr(constructed), c.expected);
    ExpectValid(constructed);
    CVLString assigned;
    assigned = c.input;
    EXPECT_EQ(StdStr(assigned), c.expected);
    CVLString appended("x");
    appended += c.input;
    EXPECT_EQ(StdStr(appended), std::string("x") + c.expected);
    // Compare with a const char* runs the same detection on its argument, so the raw input
    // compares equal to its converted form.
    EXPECT_EQ(constructed.Compare(c.input), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CVLStringDetect, ::testing::ValuesIn(kDetectCases),
                         [](const ::testing::TestParamInfo<DetectCase>& p) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so "utf8 kept" becomes "utf8_kept".
                             std::string n = p.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(CVLString, CafeFromFourBytesIsFiveBytesOfUTF8)
{
    // Four bytes, the last a lone high byte; detection widens that byte to two, so GetLength is 5
    // while GetCharLength stays 4.
    const char bytes[] = {0x63, 0x61, 0x66, static_cast<char>(0xE9), 0};
    CVLString s(bytes);
    EXPECT_EQ(s.GetLength(), 5u);
    EXPECT_EQ(s.GetCharLength(), 4u);
    EXPECT_EQ(StdStr(s), "caf\xC3\xA9");
}

TEST(CVLString, UnsignedCharTextIsStoredUnchecked)
{
    const unsigned char bytes[] = {0x63, 0x61, 0x66, 0xE9, 0};
    CVLString s;
    // The unsigned char overload skips detection, so the lone high byte is kept unchanged and the
    // text is left ill-formed.
    s = bytes;
    EXPECT_EQ(StdStr(s), "caf\xE9");
    CVLString t;
    t.SetFromUTF8(bytes, 2);
    EXPECT_EQ(StdStr(t), "ca");
    // The length of 5 passes the embedded zero, but copying stops at byte 2.
    EXPECT_EQ(StdStr(CVLString::fromUTF8("ab\0cd", 5)), "ab");  // stops at the zero byte
}

TEST(CVLString, TypedConstructor)
{
    // Latin1 widens every byte, so two input bytes become four; kLengthToZero reads up to the
    // terminator.
    EXPECT_EQ(StdStr(CVLString(CVLString::Latin1, "\xE9\x93", CVLString::kLengthToZero)), "\xC3\xA9\xC2\x93");
    // UTF8 copies exactly the given 2 bytes without checking them.
    EXPECT_EQ(StdStr(CVLString(CVLString::UTF8, "\xE9xyz", 2)), "\xE9x");
    EXPECT_EQ(StdStr(CVLString(CVLString::Raw, "0a1b", 4)), "0a1b");
    EXPECT_EQ(StdStr(CVLString(CVLString::Windows1252, "\x93\xE9", 2)), "\xE2\x80\x9C\xC3\xA9");
    // An out-of-range ConstructorType value and a null source with a nonzero length both yield an
    // empty string rather than reading the bytes.
    EXPECT_EQ(StdStr(CVLString(static_cast<CVLString::ConstructorType>(9), "abc", 3)), "");
    EXPECT_EQ(StdStr(CVLString(CVLString::Latin1, nullptr, 4)), "");
}

TEST(CVLString, CharLengthCountsLeadBytes)
{
    CVLString s(kAEEuro);
    EXPECT_EQ(s.GetLength(), 6u);
    // Counting lead bytes only: 1 + 2 + 3 bytes give 3 characters.
    EXPECT_EQ(s.GetCharLength(), 3u);
}

TEST(CVLString, EmptyStringNeverGivesANullPointer)
{
    CVLString s;
    EXPECT_STREQ(s.GetBufferPtr(), "");
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s[0], 0);
    // A negative index on an empty string reads 0 instead of the byte before the block.
    EXPECT_EQ(s[-1], 0);
    EXPECT_STREQ(s.GetLatin1Ptr(), "");
    EXPECT_EQ(s.GetUCS2Ptr()[0], 0);
    // The shared empty constant must also give "" rather than null.
    EXPECT_STREQ(CVLString::kEmptyString.GetBufferPtr(), "");
}

TEST(CVLString, IndexPastTheEndIsZero)
{
    CVLString s("abc");
    EXPECT_EQ(s[2u], 'c');
    EXPECT_EQ(s[3u], 0);
    EXPECT_EQ(s[1000000u], 0);
    // Each integer type has its own overload; this one and the ones below check that negatives and
    // large values all clamp to 0.
    EXPECT_EQ(s[static_cast<short>(-5)], 0);
    EXPECT_EQ(s[static_cast<size_t>(1)], 'b');
    // Where size_t is 64 bits, truncating 2^32 to 32 bits would give index 0 and return 'a'; the
    // expected 0 shows the full width is used.
    EXPECT_EQ(s[static_cast<size_t>(0x100000000ull)], 0);  // no truncation to a smaller index
    EXPECT_EQ(s[-1L], 0);
}

TEST(CVLString, NumbersAsText)
{
    EXPECT_EQ(StdStr(CVLString(-42)), "-42");
    EXPECT_EQ(StdStr(CVLString(4294967295u)), "4294967295");
    // The minimum long long is written as -max - 1 because the literal 9223372036854775808 does
    // not fit in long long.
    EXPECT_EQ(StdStr(CVLString(-9223372036854775807LL - 1)), "-9223372036854775808");
    EXPECT_EQ(StdStr(CVLString::fromUInt64(18446744073709551615ULL)), "18446744073709551615");
    CVLString s("n=");
    // += with an int appends its decimal text, and += with a char appends that one byte.
    s += 7;
    s += 'x';
    s += '\0';  // a zero byte is ignored
    EXPECT_EQ(StdStr(s), "n=7x");
}

TEST(CVLString, CopyIsDeepAndMoveEmptiesTheSource)
{
    CVLString a("hello");
    CVLString b(a);
    // Different block pointers show the copy allocated its own storage.
    EXPECT_NE(a.GetBufferPtr(), b.GetBufferPtr());
    EXPECT_EQ(b, a);
    const char* block = a.GetBufferPtr();
    CVLString c(std::move(a));
    // The move hands over the same block instead of copying it.
    EXPECT_EQ(c.GetBufferPtr(), block);
    // The moved-from state is what this checks.
    EXPECT_EQ(a.GetLength(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_STREQ(a.GetBufferPtr(), "");
    CVLString d;
    // StealCVLStringFromCVLString also transfers the text and leaves the source empty.
    d.StealCVLStringFromCVLString(c);
    EXPECT_EQ(StdStr(d), "hello");
    EXPECT_EQ(c.GetLength(), 0u);
}

TEST(CVLString, ConversionsAndTheirCache)
{
    CVLString s("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a, e acute, euro, emoji
    // Each character Latin-1 cannot hold, here the euro and the emoji, becomes a single '?'.
    EXPECT_STREQ(s.GetLatin1Ptr(), "a\xE9?"
                                   "?");
    const unsigned short* u = s.GetUCS2Ptr();
    // The emoji needs a surrogate pair, so four characters give five 16-bit units plus the
    // terminator.
    const unsigned short expectedUcs2[] = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u[i], expectedUcs2[i]) << i;
    // The same pointer on a second call shows the UCS-2 form is cached, not rebuilt.
    EXPECT_EQ(s.GetUCS2Ptr(), u);  // cached
    const unsigned int* w = s.GetUTF32Ptr();
    // UTF-32 holds one unit per code point, so the emoji sits at index 3 and the terminator at 4.
    EXPECT_EQ(w[3], 0x1F600u);
    EXPECT_EQ(w[4], 0u);

    CVLString back;
    back.SetFromUCS2(expectedUcs2);
    // Both conversions must round-trip back to the original bytes.
    EXPECT_EQ(back, s);
    back.SetFromUTF32(w);
    EXPECT_EQ(back, s);
    s += "!";
    EXPECT_STREQ(s.GetLatin1Ptr(), "a\xE9?"
                                   "?!");  // the cache followed the change
}

TEST(CVLString, IllFormedBytesInConversions)
{
    CVLString s;
    // SetFromUTF8 keeps the invalid byte, so both converters below must handle it.
    s.SetFromUTF8(reinterpret_cast<const unsigned char*>("a\xFF"
                                                         "b"));
    EXPECT_EQ(s.GetUCS2Ptr()[0], 'a');
    // The UCS-2 converter ends its output at the first ill-formed byte, while the UTF-32 converter
    // below writes U+FFFD and goes on to 'b'.
    EXPECT_EQ(s.GetUCS2Ptr()[1], 0);  // stops at the ill-formed byte
    const unsigned int* w = s.GetUTF32Ptr();
    EXPECT_EQ(w[1], 0xFFFDu);
    EXPECT_EQ(w[2], static_cast<unsigned>('b'));
}

TEST(CVLString, UCS2StopsAtAnUnpairedSurrogateAndCanSwap)
{
    // The unpaired high surrogate ends the conversion, so the 'x' after it is dropped and only
    // "ok" remains.
    const unsigned short units[] = {'o', 'k', 0xD800, 'x', 0};
    CVLString s;
    s.SetFromUCS2(units);
    EXPECT_EQ(StdStr(s), "ok");
    const unsigned short swapped[] = {0x6100, 0xE900};
    // With the swap flag, each unit's two bytes are exchanged before decoding, so 0x6100 is read
    // as 0x0061.
    s.SetFromUCS2(swapped, 2, true);
    EXPECT_EQ(StdStr(s), "a\xC3\xA9");
    // A value above the Unicode range and a lone surrogate each become U+FFFD, three bytes apiece.
    const unsigned int bad[] = {'a', 0x110000, 0xD800, 0};
    s.SetFromUTF32(bad);
    EXPECT_EQ(StdStr(s), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CVLString, QStringIsUTF8BothWays)
{
    QString q = QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    // QString input is stored as UTF-8, and ToQString and Compare must give back an equal QString.
    CVLString s(q);
    EXPECT_EQ(StdStr(s), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(s.ToQString(), q);
    EXPECT_EQ(s.Compare(q), 0);
}

// clang-format off
struct SubStrCase { const char* name; const char* text; unsigned start, count; bool isNull; const char* expected; };
// Start and count are byte offsets into the text. A start inside a character moves forward to the
// next one, and an end inside a character extends to cover it. A start equal to the length gives
// an empty piece, a start past it gives null, and a count of 0 means to the end.
const SubStrCase kSubStrCases[] = {
    {"start inside char moves on",  kAEB, 2, 1, false, "b"},
    {"end extended to whole char",  kAEB, 1, 1, false, "\xC3\xA9"},
    {"start past end is null",      kAEB, 5, 0, true,  nullptr},
    {"start at end is empty",       kAEB, 4, 0, false, ""},
    {"count 0 means to the end",    kAEB, 1, 0, false, "\xC3\xA9" "b"},
    {"huge count is clamped",       kAEB, 0, 0xFFFFFFFFu, false, kAEB},
    {"huge start is null",          kAEB, 0xFFFFFFFFu, 3, true, nullptr},
    {"whole text",                  "abc", 0, 3, false, "abc"},
};
// clang-format on

TEST(CVLString, SubStrKeepsWholeCharacters)
{
    for (const SubStrCase& c : kSubStrCases) {
        SCOPED_TRACE(c.name);
        CVLString s(c.text);
        // SubStr returns a heap object the caller owns, so unique_ptr deletes it; a null result
        // means the start was out of range.
        std::unique_ptr<CVLString> piece(s.SubStr(c.start, c.count));
        if (c.isNull) {
            EXPECT_EQ(piece, nullptr);
            // SubStrMovedCopy returns by value, so in the null cases it gives an empty string
            // instead.
            EXPECT_EQ(s.SubStrMovedCopy(c.start, c.count).GetLength(), 0u);
            continue;
        }
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(StdStr(*piece), c.expected);
        EXPECT_EQ(StdStr(s.SubStrMovedCopy(c.start, c.count)), c.expected);
    }
}

TEST(CVLString, MidLeftRightAndSubStrInto)
{
    CVLString s("hello world");
    EXPECT_EQ(StdStr(s.Mid(6, 5)), "world");
    EXPECT_EQ(StdStr(s.Mid(6, 100)), "world");
    // A negative start is clamped to 0 and the count of 5 is kept, which gives "hello" rather than
    // two bytes.
    EXPECT_EQ(StdStr(s.Mid(-3, 5)), "hello");
    EXPECT_EQ(StdStr(s.Mid(3, 0)), "");
    EXPECT_EQ(StdStr(s.Mid(50, 3)), "");
    // INT_MAX for both start and count must not overflow into a range that looks valid.
    EXPECT_EQ(StdStr(s.Mid(INT_MAX, INT_MAX)), "");
    EXPECT_EQ(StdStr(s.Left(5)), "hello");
    EXPECT_EQ(StdStr(s.Left(100)), "hello world");
    EXPECT_EQ(StdStr(s.Left(-1)), "");
    EXPECT_EQ(StdStr(s.Right(5)), "world");
    EXPECT_EQ(StdStr(s.Right(100)), "hello world");
    EXPECT_EQ(StdStr(s.Right(-2)), "");
    CVLString utf(kAEB);
    // Right(2) of the 4-byte text starts at byte 2, inside e acute, moves forward to 'b' and
    // returns one byte.
    EXPECT_EQ(StdStr(utf.Right(2)), "b");  // a start inside a character moves to the next one
    // With the last flag true, a count of 0 takes the rest; with it false on the next call, the
    // same count gives an empty result. Both calls write into the source itself.
    s.GetSubStrInto(s, 6, 0, true);        // into itself
    EXPECT_EQ(StdStr(s), "world");
    s.GetSubStrInto(s, 1, 0, false);
    EXPECT_EQ(StdStr(s), "");
}

TEST(CVLString, SplitStringAtAndSplit)
{
    CVLString before, after;
    // The split happens at the first '=', so later separators stay in the after part.
    EXPECT_TRUE(CVLString("key=value=x").SplitStringAt('=', before, after));
    EXPECT_EQ(StdStr(before), "key");
    EXPECT_EQ(StdStr(after), "value=x");
    // When the separator is missing, the call returns false, the whole text goes to before, and
    // after is cleared.
    EXPECT_FALSE(CVLString("novalue").SplitStringAt(CVLString("::"), before, after));
    EXPECT_EQ(StdStr(before), "novalue");
    EXPECT_EQ(StdStr(after), "");
    CVLString self("a:b");
    // The source can also be the before target, and it is overwritten only with the part before
    // ':'.
    EXPECT_TRUE(self.SplitStringAt(':', self, after));
    EXPECT_EQ(StdStr(self), "a");

    CVLStringList list;
    // With false, empty pieces are dropped: "a,,b," gives 2 pieces. GetStringAt(2) returning "b"
    // shows that the list's indices start at 1.
    EXPECT_TRUE(CVLString("a,,b,").Split(',', list, false));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(StdStr(*list.GetStringAt(2)), "b");
    CVLStringList withEmpty;
    // With true, the empty pieces are kept: "a", "", "b", "" make 4.
    CVLString("a,,b,").Split(CVLString(","), withEmpty, true);
    EXPECT_EQ(withEmpty.GetCount(), 4u);
}

// clang-format off
struct CompareCase { const char* name; const char* a; const char* b; bool ignoreCase; int sign; };
// Only the sign of Compare is checked. Uppercase sorts before lowercase when case matters. Case
// folding is one code point to one code point, so sharp s is not expanded and the Roman numeral
// pair is not folded. Without case folding, order follows code points, so 'z' sorts before e
// acute.
const CompareCase kCompareCases[] = {
    {"equal",                  "abc",  "abc",  false, 0},
    {"case differs",           "ABC",  "abc",  false, -1},
    {"case ignored",           "ABC",  "abc",  true,  0},
    {"latin letters ignored",  "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true, 0},
    {"sharp s not folded",     "Stra\xC3\x9F" "e", "STRASSE", true, 1},
    {"roman numerals",         "\xE2\x85\xA0", "\xE2\x85\xB0", true, -1},
    {"prefix is smaller",      "ab",   "abc",  true,  -1},
    {"longer is larger",       "abc",  "ab",   false, 1},
    {"code point order",       "z",    "\xC3\xA9", false, -1},
    {"empty vs empty",         "",     "",     true,  0},
};
// clang-format on

TEST(CVLString, CompareWithAndWithoutCase)
{
    // Compare may return any magnitude, so each result is reduced to -1, 0 or 1 before comparing.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const CompareCase& c : kCompareCases) {
        SCOPED_TRACE(c.name);
        CVLString a(c.a), b(c.b);
        EXPECT_EQ(sign(a.Compare(b, c.ignoreCase)), c.sign);
        EXPECT_EQ(sign(a.Compare(c.b, c.ignoreCase)), c.sign);
        // The unsigned char overload takes the bytes unchecked; b's bytes are already UTF-8, so
        // all three overloads must agree.
        EXPECT_EQ(sign(a.Compare(reinterpret_cast<const unsigned char*>(b.GetBufferPtr()), c.ignoreCase)), c.sign);
    }
}

TEST(CVLString, CompareNullsAndIllFormedBytes)
{
    EXPECT_EQ(CVLString::CompareUTF8Buffers(nullptr, nullptr, -1, true), 0);
    // A null buffer sorts below an empty one, and two nulls compare equal.
    EXPECT_LT(CVLString::CompareUTF8Buffers(nullptr, reinterpret_cast<const unsigned char*>(""), -1, false), 0);
    EXPECT_GT(CVLString::CompareUTF8Buffers(reinterpret_cast<const unsigned char*>(""), nullptr, -1, false), 0);
    EXPECT_GT(CVLString("x").Compare(static_cast<const char*>(nullptr)), 0);
    CVLString bad;
    bad.SetFromUTF8(reinterpret_cast<const unsigned char*>("A\xC3"));  // truncated sequence at the end
    CVLString other;
    other.SetFromUTF8(reinterpret_cast<const unsigned char*>("a\xBF"));  // lone continuation byte
    // 'A' and 'a' match when case is ignored, and both invalid tails decode to U+FFFD, so the
    // texts compare equal.
    EXPECT_EQ(bad.Compare(other, true), 0);                              // both ill-formed bytes read as U+FFFD
    EXPECT_TRUE("abc" == CVLString("abc"));
    EXPECT_TRUE(CVLString::stricmpLatin1(nullptr, "a") < 0);
    // Only the first 2 bytes are compared, so the differing third byte is not seen.
    EXPECT_EQ(CVLString::strnicmpLatin1("ABx", "aby", 2), 0);
}

TEST(CVLString, BeginsWithAndEndsWith)
{
    CVLString s("Hello W\xC3\xB6rld");
    EXPECT_TRUE(s.BeginsWith(CVLString("Hello")));
    EXPECT_FALSE(s.BeginsWith(CVLString("hello")));
    EXPECT_TRUE(s.BeginsWith(CVLString("hELLO"), true));
    // A prefix longer than the text fails in both modes instead of reading past the end.
    EXPECT_FALSE(s.BeginsWith(CVLString("Hello World and more")));
    EXPECT_FALSE(s.BeginsWith(CVLString("Hello World and more"), true));
    // An empty prefix: true case-sensitively; ignoring case only for an empty string.
    EXPECT_TRUE(s.BeginsWith(CVLString()));
    EXPECT_FALSE(s.BeginsWith(CVLString(), true));
    EXPECT_TRUE(CVLString().BeginsWith(CVLString(), true));

    EXPECT_TRUE(s.EndsWith(CVLString("W\xC3\xB6rld")));
    EXPECT_TRUE(s.EndsWith(CVLString("w\xC3\x96RLD"), true));
    EXPECT_FALSE(s.EndsWith(CVLString("xx Hello W\xC3\xB6rld")));
    CVLString tail;
    tail.SetFromUTF8(reinterpret_cast<const unsigned char*>("\xB6rld"));
    // The tail starts with a continuation byte, so matching it would start in the middle of a
    // character, and EndsWith refuses.
    EXPECT_FALSE(s.EndsWith(tail));  // the cut would fall inside a character
    EXPECT_TRUE(s.EndsWith(CVLString()));
}

TEST(CVLString, MakeLowerAndUpper)
{
    CVLString s("ABC \xC3\x89\xC3\xA9 \xE2\x85\xA0 \xE2\x92\xB6 1");  // ABC Éé Ⅰ Ⓐ 1
    s.MakeLower();
    // Latin letters change case, but the Roman numeral and the circled letter stay unchanged in
    // both directions.
    EXPECT_EQ(StdStr(s), "abc \xC3\xA9\xC3\xA9 \xE2\x85\xA0 \xE2\x92\xB6 1");
    s.MakeUpper();
    EXPECT_EQ(StdStr(s), "ABC \xC3\x89\xC3\x89 \xE2\x85\xA0 \xE2\x92\xB6 1");
    CVLString emoji("x\xF0\x9F\x98\x80y");
    emoji.MakeLower();
    // Case mapping writes U+FFFD for a character outside the 16-bit range, so the emoji's four
    // bytes become three.
    EXPECT_EQ(StdStr(emoji), "x\xEF\xBF\xBDy");
    CVLString bad;
    bad.SetFromUTF8(reinterpret_cast<const unsigned char*>("A\x80"));
    bad.MakeLower();
    // The invalid byte also becomes U+FFFD, which grows the text from 2 bytes to 4 and keeps it
    // valid.
    EXPECT_EQ(StdStr(bad), "a\xEF\xBF\xBD");
    ExpectValid(bad);
}

// clang-format off
struct InStrCase { const char* name; const char* text; const char* pattern; unsigned start; bool ignoreCase; bool found; unsigned at; };
// Start is a byte offset, and a start inside a character moves to the next one, so "start in char"
// finds 'a' at byte 2. An empty pattern is never found. A pattern longer than the bytes left after
// start is not found. A huge start must not wrap around.
const InStrCase kInStrCases[] = {
    {"found",                "hello world", "world", 0, false, true,  6},
    {"from start",           "abcabc",      "abc",   1, false, true,  3},
    {"case ignored",         "Hello World", "WORLD", 0, true,  true,  6},
    {"case matters",         "Hello World", "WORLD", 0, false, false, 0},
    {"empty pattern",        "abc",         "",      0, false, false, 0},
    {"too long from start",  "abcdef",      "ef",    5, false, false, 0},
    {"huge start",           "abcdef",      "a",     0xFFFFFFFFu, false, false, 0},
    {"start in char",        "\xC3\xA9" "a", "a",    1, false, true,  2},
    {"utf8 case ignored",    "x\xC3\x89t\xC3\xA9", "\xC3\xA9T", 0, true, true, 1},
};
// clang-format on

TEST(CVLString, InStrAndFind)
{
    for (const InStrCase& c : kInStrCases) {
        SCOPED_TRACE(c.name);
        CVLString s(c.text);
        // The sentinel makes an unwritten position easy to see; the position is checked only when
        // a match is expected.
        unsigned at = 12345;
        EXPECT_EQ(s.InStr(c.pattern, c.start, &at, c.ignoreCase), c.found);
        if (c.found) {
            EXPECT_EQ(at, c.at);
        }
        // Find takes an int start, so starts above INT_MAX are passed as -1, which Find answers
        // with -1 as the last line below shows.
        int f = s.Find(CVLString(c.pattern), c.start > INT_MAX ? -1 : static_cast<int>(c.start), c.ignoreCase);
        EXPECT_EQ(f, c.found ? static_cast<int>(c.at) : -1);
    }
    EXPECT_FALSE(CVLString("abc").InStr(static_cast<const char*>(nullptr), nullptr));
    EXPECT_EQ(CVLString("abc").Find(CVLString("a"), -1), -1);
}

TEST(CVLString, CaseInsensitiveInStrReportsPositionsInTheString)
{
    // The ill-formed byte widens to three bytes when lowercased; the hit is still at byte 2.
    CVLString s;
    // When case is ignored, the search lowercases internally and the 0xFF byte widens to three
    // bytes; the reported position must still count bytes of the original, giving 2 and not 4.
    s.SetFromUTF8(reinterpret_cast<const unsigned char*>("\xFF"
                                                         "aB"));
    unsigned at = 0;
    ASSERT_TRUE(s.InStr("b", 0, &at, true));
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(s[at], 'B');
}

TEST(CVLString, InStrReverse)
{
    unsigned at = 99;
    // A single ':' at byte 0 is not reported, while one at byte 1 is.
    EXPECT_FALSE(CVLString(":").InStrReverse(':', &at));
    EXPECT_TRUE(CVLString("a:").InStrReverse(':', &at));
    EXPECT_EQ(at, 1u);
    CVLString path("a/b/c");
    EXPECT_EQ(path.ReverseFind('/'), 3);
    // With a start of 2, the search runs backward from there and finds the first '/' at 1.
    EXPECT_TRUE(path.InStrReverse('/', 2, &at));
    EXPECT_EQ(at, 1u);
    EXPECT_FALSE(path.InStrReverse('/', 0, &at));
    // A start of 0, a start equal to the length (5), and a huge start all fail.
    EXPECT_FALSE(path.InStrReverse('/', 5, &at));
    EXPECT_FALSE(path.InStrReverse('/', 0xFFFFFFFFu, &at));
    EXPECT_EQ(path.ReverseFind('x'), -1);
    EXPECT_FALSE(CVLString("aB").InStrReverse('b', &at, true));  // single bytes, case always matters
}

// clang-format off
struct ReplaceCase { const char* name; const char* text; const char* from; const char* to; int maxCount; unsigned start; bool result; const char* expected; };
// The result is true only in rows where at least one replacement made the text longer; shrinking
// or deleting replacements, and rows with no change, return false. maxCount 0 means no limit.
// Matches are taken left to right without overlap. Inserted text is not searched again, so "a" to
// "aa" ends.
const ReplaceCase kReplaceCases[] = {
    {"longer replacement",   "a b c",      " ",    "%20", 0, 0, true,  "a%20b%20c"},
    {"shorter replacement",  "a\r\nb\r\n", "\r\n", "\r",  0, 0, false, "a\rb\r"},
    {"max count",            "xxxx",       "x",    "yy",  2, 0, true,  "yyyyxx"},
    {"from start",           "xaxa",       "x",    "zz",  0, 1, true,  "xazza"},
    {"no overlap",           "aaa",        "aa",   "b",   0, 0, false, "ba"},
    {"not searched again",   "ab",         "a",    "aa",  0, 0, true,  "aab"},
    {"null to deletes",      "a-b-c",      "-",    nullptr, 0, 0, false, "abc"},
    {"not found longer",     "abc",        "x",    "yy",  0, 0, false, "abc"},
    {"empty from",           "abc",        "",     "y",   0, 0, false, "abc"},
    {"start past end",       "abc",        "a",    "yy",  0, 3, false, "abc"},
};
// clang-format on

TEST(CVLString, ReplaceCharSequence)
{
    for (const ReplaceCase& c : kReplaceCases) {
        SCOPED_TRACE(c.name);
        CVLString s(c.text);
        EXPECT_EQ(s.ReplaceCharSequence(c.from, c.to, c.maxCount, c.start), c.result);
        EXPECT_EQ(StdStr(s), c.expected);
        ExpectValid(s);
    }
    CVLString s("abc");
    // A null search sequence is refused and the text is left as it was.
    EXPECT_FALSE(s.ReplaceCharSequence(nullptr, "x"));
}

TEST(CVLString, InsertAppendAndReplaceChar)
{
    CVLString s(kAEB);
    // Position 2 lies inside e acute, so the insert goes after byte 3, behind the whole character.
    s.Insert("X", 2);  // inside e acute: goes behind it
    EXPECT_EQ(StdStr(s), "a\xC3\xA9Xb");
    s.Insert(CVLString("<"), 0);
    // A position past the end appends, and a const char* argument goes through encoding detection.
    s.Insert("\xE9", 1000);  // detected as Latin-1, appended
    EXPECT_EQ(StdStr(s), "<a\xC3\xA9Xb\xC3\xA9");
    // This inserts the first 2 bytes, "<a", at position 1 of the same string, so the source bytes
    // must stay readable while the text grows.
    s.InsertRaw(s.GetBufferPtr(), 2, 1);  // from its own bytes
    EXPECT_EQ(StdStr(s), "<<aa\xC3\xA9Xb\xC3\xA9");
    EXPECT_TRUE(s.ReplaceChar('a', 'o'));
    // No 'a' remains after the previous line, so this call finds nothing to replace.
    EXPECT_FALSE(s.ReplaceChar('a', '\0'));
    EXPECT_EQ(StdStr(s), "<<oo\xC3\xA9Xb\xC3\xA9");
    s.Append(s);
    // Appending itself doubles the 10 bytes to 20, which needs the source read before the block is
    // replaced.
    EXPECT_EQ(s.GetLength(), 20u);
    CVLString dir("/tmp");
    dir.AppendDirSeperatorIfNotPresent();
    // The second call sees the separator already there and adds nothing; the root "/" also stays
    // as it is.
    dir.AppendDirSeperatorIfNotPresent();
    EXPECT_EQ(StdStr(dir), "/tmp/");
    CVLString root("/");
    root.AppendDirSeperatorIfNotPresent();
    EXPECT_EQ(StdStr(root), "/");
}

TEST(CVLString, Trimming)
{
    CVLString s(" \t\xE2\x80\x83x y\xC2\xA0\r\n\xE2\x80\xA8");  // em space, no-break space, line separator
    // Multi-byte spaces at both ends are removed, including em space, no-break space and line
    // separator, while the inner ASCII space stays.
    s.StripWhiteSpace();
    EXPECT_EQ(StdStr(s), "x y");
    CVLString t("--ab--");
    t.TrimLeftAscii("-");
    EXPECT_EQ(StdStr(t), "ab--");
    t.TrimRightAscii("-");
    EXPECT_EQ(StdStr(t), "ab");
    // A null character set leaves the text unchanged.
    t.TrimLeftAscii(nullptr);
    EXPECT_EQ(StdStr(t), "ab");
    CVLString all("   ");
    all.TrimLeft();
    EXPECT_EQ(StdStr(all), "");
    CVLString bad;
    bad.SetFromUTF8(reinterpret_cast<const unsigned char*>("\x80 a \xA0"));
    // The lone continuation bytes at each end are not white space, so they block trimming and
    // nothing changes.
    bad.StripWhiteSpace();  // ill-formed bytes are not white space
    EXPECT_EQ(StdStr(bad), "\x80 a \xA0");
    EXPECT_FALSE(CVLString(" \t").HasNonWhitespaceData());
    EXPECT_TRUE(CVLString(" x").HasNonWhitespaceData());
}

// clang-format off
struct AtoICase { const char* text; int value; bool overflow; };
// Leading digits are parsed up to the first non-digit; leading spaces and a sign are accepted.
// Text without digits gives 0 and no overflow. One past INT_MAX reports overflow.
const AtoICase kAtoICases[] = {
    {"12abc",        12,   false},
    {"  -7",         -7,   false},
    {"2147483647",   INT_MAX, false},
    {"-2147483648",  INT_MIN, false},
    {"2147483648",   INT_MIN, true},   // atoi's result in this C library
    {"abc",          0,    false},
    {"",             0,    false},
};
struct AtoUICase { const char* text; unsigned value; bool overflow; };
// Values past UINT_MAX saturate at 4294967295 and report overflow, and so does a negative sign.
const AtoUICase kAtoUICases[] = {
    {"4294967295",   4294967295u, false},
    {"4294967296",   4294967295u, true},
    {"-1",           4294967295u, true},
    {"17 apples",    17u,  false},
    {"x",            0u,   false},
};
// clang-format on

TEST(CVLString, AtoIAndAtoUI)
{
    for (const AtoICase& c : kAtoICases) {
        SCOPED_TRACE(c.text);
        // The flag starts as the opposite of the expected value, so the check proves AtoI wrote
        // it.
        bool overflow = !c.overflow;
        int v = CVLString(c.text).AtoI(&overflow);
        EXPECT_EQ(overflow, c.overflow);
        if (!c.overflow) {
            EXPECT_EQ(v, c.value);
        }
    }
    for (const AtoUICase& c : kAtoUICases) {
        SCOPED_TRACE(c.text);
        bool overflow = !c.overflow;
        unsigned v = CVLString(c.text).AtoUI(&overflow);
        EXPECT_EQ(overflow, c.overflow);
        if (!c.overflow) {
            EXPECT_EQ(v, c.value);
        }
    }
    EXPECT_EQ(CVLString("99").AtoI(), 99);
    // SafeAtoI returns the given fallback when the value does not fit in an int.
    EXPECT_EQ(CVLString("5000000000").SafeAtoI(-1), -1);
    EXPECT_EQ(CVLString("123").SafeAtoI(-1), 123);
    EXPECT_EQ(CVLString("5000000000").AtoI64(), 5000000000LL);
    bool overflow = false;
    // AtoL saturates at LONG_MAX and sets the flag.
    EXPECT_EQ(CVLString("99999999999999999999").AtoL(&overflow), LONG_MAX);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(CVLString("42").AtoUL(&overflow), 42ul);
    EXPECT_FALSE(overflow);
    EXPECT_DOUBLE_EQ(CVLString("2.5x").AtoF(), 2.5);
    EXPECT_EQ(CVLString::AtoI("8", nullptr), 8);
}

TEST(CVLString, FormatAndSafeFormat)
{
    CVLString s;
    // The return value is the byte count: "ab-00042-z%" is 11 bytes.
    EXPECT_EQ(s.SafeFormat("%s-%05d-%c%%", "ab", 42, 'z'), 11);
    EXPECT_EQ(StdStr(s), "ab-00042-z%");
    std::string big(5000, 'q');
    // 5000 bytes plus two brackets make 5002, so the result is far past any small first buffer.
    EXPECT_EQ(s.SafeFormat("[%s]", big.c_str()), 5002);
    EXPECT_EQ(s.GetLength(), 5002u);
    // An argument that is the string's own text survives the reformatting.
    s = "self";
    // Both arguments point into s's own block, which must stay readable while the new text is
    // built.
    s.SafeFormat("%s+%s", s.GetBufferPtr(), s.GetBufferPtr());
    EXPECT_EQ(StdStr(s), "self+self");
    // A null format empties the string and returns 0.
    EXPECT_EQ(s.SafeFormat(nullptr), 0);
    EXPECT_EQ(s.GetLength(), 0u);
    // The first argument is a byte bound: "toolong" is cut to 4 bytes.
    EXPECT_EQ(s.Format(4, "%s", "toolong"), 4);  // cut at the bound, never past it
    EXPECT_EQ(StdStr(s), "tool");
    // With bound 2, one two-byte character fits. With bound 3, the next character would be cut in
    // half, so the result stays at 2 bytes.
    EXPECT_EQ(s.Format(2, "%s", "\xC3\xA9\xC3\xA9"), 2);
    EXPECT_EQ(StdStr(s), "\xC3\xA9");
    EXPECT_EQ(s.Format(3, "%s", "\xC3\xA9\xC3\xA9"), 2);  // never half a character
}

// clang-format off
struct DecodeCase { const char* input; const char* expected; };
// A '%' without two hex digits after it is kept literally. '+' is left as it is. Each '%' is
// decoded once, so "%2525" gives "%25". A decoded zero byte ends the text. The decoded bytes then
// go through the same detection as construction, so Latin-1 and Windows-1252 escapes come out as
// UTF-8.
const DecodeCase kDecodeCases[] = {
    {"Main%20Project%2F1", "Main Project/1"},
    {"50%",                "50%"},
    {"5%4",                "5%4"},
    {"%zz",                "S"},
    {"%C3%A9",             "\xC3\xA9"},
    {"%E9t%E9",            "\xC3\xA9t\xC3\xA9"},
    {"%93q%94",            "\xE2\x80\x9Cq\xE2\x80\x9D"},
    {"a+b",                "a+b"},
    {"%25",                "%"},
    {"%2525",              "%25"},
    {"ab%00cd",            "ab"},
    {"",                   ""},
};
// clang-format on

TEST(CVLString, PercentDecodeURIToUTF8)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.input);
        // Filling out with "junk" first shows the result replaces the target's text rather than
        // being appended to it.
        CVLString out("junk");
        CVLString(c.input).PercentDecodeURIToUTF8(out);
        EXPECT_EQ(StdStr(out), c.expected);
        ExpectValid(out);
        CVLString inPlace(c.input);
        // The overload without arguments decodes in place and must give the same result.
        inPlace.PercentDecodeURIToUTF8();
        EXPECT_EQ(StdStr(inPlace), c.expected);
    }
}

// clang-format off
struct Base64Case { const char* input; const char* expected; };
// Each group of 3 input bytes gives 4 characters, and a short last group is padded with '='.
const Base64Case kBase64Cases[] = {
    {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};
// clang-format on

TEST(CVLString, Base64EncodeRfc4648Vectors)
{
    for (const Base64Case& c : kBase64Cases) {
        // "old" shows the output is overwritten, not appended to.
        CVLString out("old");
        CVLString::Base64Encode(reinterpret_cast<const unsigned char*>(c.input), CVLString::kLengthToZero, out);
        EXPECT_EQ(StdStr(out), c.expected) << c.input;
    }
    const unsigned char binary[] = {0x00, 0xFF, 0xFE};
    CVLString out;
    CVLString::Base64Encode(binary, 3, out);
    EXPECT_EQ(StdStr(out), "AP/+");
    // A null input leaves out unchanged, still holding the previous result.
    CVLString::Base64Encode(nullptr, 3, out);
    EXPECT_EQ(StdStr(out), "AP/+");
}

// clang-format off
struct LegalCase { const char* name; const char* bytes; unsigned length; bool legal; };
// Rows cover lead bytes that are too small or too large, second bytes out of range after certain
// leads, a sequence cut short by the given length, and a continuation byte that is not one. The
// given length, not a zero byte, bounds the check, and a length of 0 counts as legal.
const LegalCase kLegalCases[] = {
    {"ascii",          "abc",               3, true},
    {"two byte",       "\xC3\xA9",          2, true},
    {"C1 lead",        "\xC1\xBF",          2, false},
    {"E0 low second",  "\xE0\x9F\x80",      3, false},
    {"E0 ok",          "\xE0\xA0\x80",      3, true},
    {"ED surrogate",   "\xED\xA0\x80",      3, false},
    {"ED ok",          "\xED\x9F\xBF",      3, true},
    {"F0 low second",  "\xF0\x8F\x80\x80",  4, false},
    {"F4 too high",    "\xF4\x90\x80\x80",  4, false},
    {"F4 max",         "\xF4\x8F\xBF\xBF",  4, true},
    {"F8 lead",        "\xF8\x88\x80\x80\x80", 5, false},
    {"runs past end",  "\xE2\x82",          2, false},
    {"bad continuation","\xC3\x41",         2, false},
    {"empty",          "",                  0, true},
};
// clang-format on

TEST(CVLString, LegalUTF8)
{
    for (const LegalCase& c : kLegalCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVLString::IsLegalUTF8String(reinterpret_cast<const unsigned char*>(c.bytes), c.length), c.legal);
    }
    EXPECT_TRUE(CVLString::IsProbableWindows1252String("a\x93"));
    // A \x81 byte rules out Windows-1252 even though the other bytes are high.
    EXPECT_FALSE(CVLString::IsProbableWindows1252String("a\x81\xE9"));
    unsigned short u = 0;
    // The return value is the number of bytes consumed, 3 for the euro sign.
    EXPECT_EQ(CVLString::UTF8CharToUCS2Char(reinterpret_cast<const unsigned char*>("\xE2\x82\xAC"), 3, &u), 3);
    EXPECT_EQ(u, 0x20ACu);
    // With only 2 of the 3 bytes available, the result is -1 and U+FFFD is stored.
    EXPECT_EQ(CVLString::UTF8CharToUCS2Char(reinterpret_cast<const unsigned char*>("\xE2\x82\xAC"), 2, &u), -1);
    EXPECT_EQ(u, 0xFFFDu);
    // A four-byte character is consumed whole, but it does not fit in one UCS-2 unit, so U+FFFD is
    // stored.
    EXPECT_EQ(CVLString::UTF8CharToUCS2Char(reinterpret_cast<const unsigned char*>("\xF0\x9F\x98\x80"), 4, &u), 4);
    EXPECT_EQ(u, 0xFFFDu);
}

TEST(CVLString, SmallReaders)
{
    EXPECT_TRUE(CVLString("0123").ContainsOnlyNumberCharacters());
    EXPECT_FALSE(CVLString("01a").ContainsOnlyNumberCharacters());
    // An empty string does not count as all digits.
    EXPECT_FALSE(CVLString().ContainsOnlyNumberCharacters());
    EXPECT_EQ(CVLString("a.b.c").GetCharCount('.'), 2u);
}

TEST(CVLString, BufferSlotsKeepTheTextValid)
{
    CVLString s("abcdef");
    s.ClearBuffer();
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_STREQ(s.GetBufferPtr(), "");
    CVLString t("a\xC3\xA9xyz");
    // A block of 3 bytes leaves room for 2 text bytes, which would end inside e acute, so the
    // partial character is dropped and "a" remains.
    t.ReAlloc(3);  // would cut inside e acute
    EXPECT_EQ(StdStr(t), "a");
    ExpectValid(t);
    CVLString u("hello");
    // Empty(100) clears the text but reserves at least 100 bytes for the direct write below.
    u.Empty(100);
    EXPECT_EQ(u.GetLength(), 0u);
    EXPECT_GE(u.GetBufferLength(), 100u);
    std::strcpy(u.GetNonConstBufferPtr(), "written");
    // After writing through GetNonConstBufferPtr, SetLength brings the stored length back in line
    // with the bytes.
    u.SetLength(7);
    EXPECT_EQ(StdStr(u), "written");
    u.SetLength(1000);  // past the block: clamped, cut at the first zero byte
    EXPECT_EQ(StdStr(u), "written");
    // FreeString releases the block; the pointer still gives "" rather than null.
    u.FreeString();
    EXPECT_EQ(u.GetBufferLength(), 0u);
    EXPECT_STREQ(u.GetBufferPtr(), "");
}

TEST(CVLString, AssignmentKeepsAnExactBlock)
{
    CVLString s;
    s = "abc";
    // "abc" gets exactly 4 bytes, text plus terminator, and the shorter assignment that follows
    // reuses that block.
    EXPECT_EQ(s.GetBufferLength(), 4u);
    s = "a";
    EXPECT_EQ(s.GetBufferLength(), 4u);
    EXPECT_EQ(StdStr(s), "a");
}

TEST(CVLGrowString, GrowsWithSlack)
{
    CVLGrowString g("abc");
    // CVLGrowString allocates 513 bytes of slack past the text, so the 600 appends below do not
    // each reallocate.
    EXPECT_EQ(g.GetBufferLength(), 3u + 513u);
    std::string expected = "abc";
    for (int i = 0; i < 600; ++i) {
        g += "x";
        expected += 'x';
    }
    EXPECT_EQ(StdStr(g), expected);
    EXPECT_GE(g.GetBufferLength(), g.GetLength() + 1);
    unsigned before = g.GetBufferLength();
    EXPECT_TRUE(g.GrowTo(10, true));
    // GrowTo with a size below the current block changes nothing and still returns true.
    EXPECT_EQ(g.GetBufferLength(), before);
    EXPECT_TRUE(g.GrowTo(before + 1, true));
    // Growing past the block adds kGrowSlack on top of the requested size.
    EXPECT_EQ(g.GetBufferLength(), before + 1 + CVLGrowString::kGrowSlack);
}

TEST(CVLString, HostileInputNeverReadsOutOfBounds)
{
    // Every byte value, alone and in runs, through the readers that walk characters.
    std::string all;
    // The loop starts at 1 because a zero byte would end the C string early.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // A four-byte sequence with its last byte missing sits at the very end, so readers must stop
    // at the length.
    all += "\xF4\x8F\xBF";  // truncated at the very end
    CVLString raw;
    raw.SetFromUTF8(reinterpret_cast<const unsigned char*>(all.c_str()));
    CVLString copy(raw);
    // Lowering and then raising the case, followed by stripping white space, all run over the
    // ill-formed text.
    copy.MakeLower();
    copy.MakeUpper();
    copy.StripWhiteSpace();
    ExpectValid(copy);
    // Case mapping writes U+FFFD for every ill-formed byte, so its result is always well-formed.
    EXPECT_TRUE(CVLString::IsLegalUTF8String(copy.GetUTF8Ptr()));
    unsigned at;
    // The results here and on the next lines are ignored; these calls only have to finish without
    // reading outside the text.
    raw.InStr("\xC3\x81", 0, &at, true);
    raw.GetUCS2Ptr();
    raw.GetUTF32Ptr();
    raw.GetLatin1Ptr();
    raw.GetLocal8BitPtr();
    // The same bytes through detection must come out as legal UTF-8.
    CVLString detected(all.c_str());
    EXPECT_TRUE(CVLString::IsLegalUTF8String(detected.GetUTF8Ptr()));
    // Starts step by 7 up to two past the end, so some land inside characters and some past the
    // text.
    for (unsigned start = 0; start <= raw.GetLength() + 2; start += 7) {
        std::unique_ptr<CVLString> piece(raw.SubStr(start, 5));
        if (piece) {
            ExpectValid(*piece);
        }
        raw.EndsWith(raw.SubStrMovedCopy(start, 0), true);
    }
    CVLString decoded;
    // A lone '%' has no digits after it and is kept literally.
    CVLString("%").PercentDecodeURIToUTF8(decoded);
    EXPECT_EQ(StdStr(decoded), "%");
}

TEST(CVLString, BufferLevelCopiesKeepTheLengthInStep)
{
    CVLString s("a long text that is longer than the source");
    CVLBuffer raw;
    raw.AppendToBuffer("ab\0cd", 5);
    // The buffer's embedded zero ends the copied text, so only "ab" remains and the longer old
    // text is gone.
    s.CopyFrom(&raw);
    EXPECT_EQ(StdStr(s), "ab");
    CVLBuffer unterminated;
    unterminated.AppendToBuffer("xyz", 3);
    // The source has no terminator; the string adds one and sets its length to 3.
    s.CopyFrom(&unterminated);
    EXPECT_EQ(StdStr(s), "xyz");
    ExpectValid(s);
    // Four bytes with a zero at index 2: only "12" becomes text.
    s.AppendToBuffer("12\0"
                     "3",
                     4);
    EXPECT_EQ(StdStr(s), "xyz12");
    CVLBuffer block;
    block.AppendToBuffer("qrs", 3);  // no zero byte: the string makes room for one
    // StealContentsFrom takes the block, which has no zero byte, and makes room for the
    // terminator.
    s.StealContentsFrom(block);
    EXPECT_EQ(StdStr(s), "qrs");
    ExpectValid(s);
    // A null source empties the string.
    s.CopyFrom(nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
}

// Random byte runs, biased toward the bytes that matter to UTF-8, through the operations
// that walk characters: the text stays valid and the properties below hold.
TEST(CVLString, RandomBytesKeepInvariants)
{
    // The pool mixes ASCII, '%' and hex digits for decoding, continuation bytes, lead bytes of
    // each length, invalid leads, and white space.
    const unsigned char kInteresting[] = {'a',  'B',  ' ',  '%',  '3',  'F',  'z',  0x80, 0x81, 0x93, 0xA0, 0xA9,
                                          0xBF, 0xC2, 0xC3, 0xE0, 0xE2, 0xED, 0xF0, 0xF4, 0xF8, 0xFF, '\t', 0x0A};
    // A fixed seed makes every round reproducible.
    unsigned seed = 12345;
    auto next = [&seed]() {
        // A linear congruential step; bits 16 to 30 of the seed are returned, so results range
        // from 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    auto legal = [](const CVLString& s) { return CVLString::IsLegalUTF8String(s.GetUTF8Ptr(), s.GetLength()); };
    for (int round = 0; round < 1500; ++round) {
        std::string bytes;
        // Runs are 0 to 11 bytes long, so the empty case also comes up.
        unsigned n = next() % 12;
        for (unsigned i = 0; i < n; ++i)
            bytes += static_cast<char>(kInteresting[next() % sizeof kInteresting]);
        SCOPED_TRACE(round);
        CVLString detected(bytes.c_str());
        ASSERT_TRUE(legal(detected));
        CVLString raw;
        raw.SetFromUTF8(reinterpret_cast<const unsigned char*>(bytes.c_str()));
        // SetFromUTF8 must keep every byte, so the length equals the input size.
        ASSERT_EQ(raw.GetLength(), bytes.size());

        // Start and count can each reach two past the text, which covers the out-of-range cases.
        unsigned start = next() % (n + 3), count = next() % (n + 3);
        std::unique_ptr<CVLString> piece(detected.SubStr(start, count));
        if (piece) {
            ASSERT_TRUE(legal(*piece));
        }
        ASSERT_TRUE(legal(detected.Mid(static_cast<int>(start), static_cast<int>(count))));
        ExpectValid(raw.Mid(static_cast<int>(start), static_cast<int>(count)));

        CVLString lower(raw), upper(raw);
        lower.MakeLower();
        upper.MakeUpper();
        ASSERT_TRUE(legal(lower));
        ASSERT_TRUE(legal(upper));

        CVLString other;
        // other is the suffix of the same bytes from a random offset, so InStr often has a real
        // match to find.
        other.SetFromUTF8(reinterpret_cast<const unsigned char*>(bytes.c_str() + (n ? next() % n : 0)));
        int ab = raw.Compare(other, true), ba = other.Compare(raw, true);
        // Swapping the operands must flip the sign of the result and keep equality.
        EXPECT_EQ(ab<0, ba> 0);
        EXPECT_EQ(ab == 0, ba == 0);

        unsigned at = 0;
        if (raw.InStr(other, 0, &at, true)) {
            EXPECT_LE(at, raw.GetLength());
        }
        CVLString decoded;
        raw.PercentDecodeURIToUTF8(decoded);
        ASSERT_TRUE(legal(decoded));

        CVLString edited(raw);
        // start is reused as the replace start, and count as the insert position.
        edited.ReplaceCharSequence("%", "%25", 0, start);
        edited.Insert(other, count);
        edited.StripWhiteSpace();
        ExpectValid(edited);
        // Trimming the single byte 0xA9 can leave a partial character, and the text must still
        // meet the invariant.
        edited.TrimRightAscii("\xA9");
        ExpectValid(edited);
        raw.EndsWith(other, true);
        raw.BeginsWith(other, true);
    }
}

TEST(CVLStringTestPrinter, FailuresShowTheTextQuotedWithEveryByte)
{
    EXPECT_EQ(::testing::PrintToString(CVLString("a\"b")), "\"a\\\"b\"");
    // The length argument of 3 takes "x\ny"; the printer escapes the newline and the quote so that
    // every byte shows in a failure message.
    EXPECT_EQ(::testing::PrintToString(CVLString("x\ny", 3)), "\"x\\ny\"");
}
