/*
 * Tests the request buffer: an 11-byte header followed by appended detail bytes, with one position
 * shared by reads and writes, growth in blocks, and a checksum over the used bytes. Most tests
 * write values with operator+= or the AddDetail family, move the position back with SetPosition,
 * and read the values again with GetDetail. The local helpers build a buffer whose details are
 * given bytes, and slice the header off the raw bytes so that only the details are compared.
 * Table-driven cases fix the wire forms, the growth boundaries, how reads handle truncated or
 * lying length prefixes, and that the word-wise checksum matches a plain byte loop. A counting
 * subclass is checked to track the size that writes would need without storing anything.
 */
#include "CComputeDetailSizeReqBuffer.h"
#include "CVLReqBuffer.h"
#include "CVLString.h"
#include "CVLStringList.h"
#include "TestStrings.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using vltest::ToBytes;

// Reference count for the checksum tests: adds the lowest bit of each byte one at a time, so "abc"
// (0x61, 0x62, 0x63) gives 2. CountBytesWithLowBitSet must always agree with it.
unsigned PlainCount(const unsigned char* p, size_t n)
{
    unsigned total = 0;
    for (size_t i = 0; i < n; ++i)
        total += p[i] & 1u;
    return total;
}

// Copies the whole used buffer and then drops the first kHeaderSize bytes, so tests compare only
// what their writes appended.
Bytes DetailBytes(const CVLReqBuffer& buffer)
{
    Bytes all = ToBytes(buffer);
    return Bytes(all.begin() + CVLReqBuffer::kHeaderSize, all.end());
}

// A buffer whose details are exactly the given bytes, positioned at the first detail.
CVLReqBuffer BufferWithDetails(const Bytes& details)
{
    CVLReqBuffer buffer;
    // AddDetail advances the position past the bytes it writes. Without the rewind below, the
    // first read would start at the end and fail.
    buffer.AddDetail(details.data(), static_cast<unsigned>(details.size()));
    buffer.SetPosition(CVLReqBuffer::kHeaderSize);
    return buffer;
}

}  // namespace

// The header bytes show the flag word at offsets 7 to 10 holding 0x400. The tests read that value
// as the UTF-8 bit, with the response and AES bits clear.
TEST(ReqBufferHeader, FreshBufferIsClearedHeaderOnly)
{
    CVLReqBuffer buffer;
    EXPECT_EQ(buffer.GetLength(), 11u);
    EXPECT_EQ(buffer.GetPosition(), 11u);
    EXPECT_EQ(buffer.GetBufferLength(), 512u);
    EXPECT_EQ(buffer.GetDetailLength(), 0u);
    EXPECT_EQ(ToBytes(buffer), (Bytes{0x67, 0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0}));
    EXPECT_TRUE(buffer.IsUTF8Encoded());
    EXPECT_FALSE(buffer.IsResponse());
    EXPECT_FALSE(buffer.DoesClientSupportAES());
}

TEST(ReqBufferHeader, FieldsAreLittleEndianInPlace)
{
    // The constructor takes id, type and flags. Each is stored little-endian after the marker
    // byte: id 0x04030201 goes to offsets 1 to 4, type 0x0605 to offsets 5 and 6, and flags
    // 0x0A090807 to offsets 7 to 10.
    CVLReqBuffer buffer(0x04030201u, 0x0605, 0x0A090807u);
    EXPECT_EQ(ToBytes(buffer), (Bytes{0x67, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(buffer.GetHeaderRequestId(), 0x04030201u);
    EXPECT_EQ(buffer.GetHeaderRequestType(), 0x0605);
    EXPECT_EQ(buffer.GetHeaderRequestFlags(), 0x0A090807u);
    // Turning on AES support sets bit 0x8 in place, so the low flag byte goes from 0x07 to 0x0F
    // and the other bytes stay the same.
    buffer.SetClientSupportsAES(true);
    EXPECT_TRUE(buffer.DoesClientSupportAES());
    EXPECT_EQ(buffer.GetHeaderRequestFlags(), 0x0A09080Fu);
    // Replaces the whole flag word, so the 0x400 UTF-8 bit is dropped while the 0x1 response bit
    // becomes set.
    buffer.SetHeaderRequestFlags(0x1);
    EXPECT_TRUE(buffer.IsResponse());
    EXPECT_FALSE(buffer.IsUTF8Encoded());
}

TEST(ReqBufferHeader, GettersAnswerDefaultsWithoutHeaderAndSettersRestoreIt)
{
    CVLReqBuffer buffer;
    // After FreeBuffer there is no header to read, so each getter below returns a fixed default
    // instead of reading memory.
    buffer.FreeBuffer();
    EXPECT_EQ(buffer.GetHeaderRequestVersion(), '0');
    EXPECT_EQ(buffer.GetHeaderRequestId(), 0u);
    EXPECT_EQ(buffer.GetHeaderRequestType(), 0);
    EXPECT_EQ(buffer.GetHeaderRequestFlags(), 0u);
    EXPECT_FALSE(buffer.IsUTF8Encoded());
    EXPECT_EQ(buffer.GetChecksum(), 0u);
    // A header setter on a freed buffer allocates at least a full header again before it writes.
    buffer.SetHeaderRequestType(707);
    EXPECT_GE(buffer.GetBufferLength(), 11u);
    EXPECT_EQ(buffer.GetHeaderRequestType(), 707);
}

// The constructor takes an initial allocation and a growth block. An allocation of 11 or less, or
// one that is too large, falls back to 512. A growth of 0 or 0x7FFFFFFF falls back to 1024. The
// smallest accepted allocation is 12. In every case the used length starts at the header size.
TEST(ReqBufferConstruction, InitialSizeAndGrowthBlockBounds)
{
    struct Row
    {
        const char* name;
        unsigned initial;
        unsigned growth;
        unsigned expectAllocated;
        unsigned expectGrowth;
    };
    // clang-format off
    const Row rows[] = {
        {"too small",          11,          0,           512, 1024},
        {"smallest allowed",   12,          1025,        12,  1025},
        {"growth at 1024",     100,         1024,        100, 1024},
        {"too large",          0x7FFFFFFFu, 0x7FFFFFFFu, 512, 1024},
        {"largest growth",     64,          2147483646u, 64,  2147483646u},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLReqBuffer buffer(row.initial, row.growth);
        EXPECT_EQ(buffer.GetBufferLength(), row.expectAllocated) << row.name;
        EXPECT_EQ(buffer.GetGrowthBlock(), row.expectGrowth) << row.name;
        EXPECT_EQ(buffer.GetLength(), 11u) << row.name;
    }
}

// Pins the little-endian byte form of each writer. Text goes out as a 4-byte count followed by its
// bytes with no terminator, and a null C string writes only a zero count. With conversion on,
// AddString turns "a\r\nb" into "a\nb" and the count drops from 4 to 3.
TEST(ReqBufferWriters, PrimitiveWireForms)
{
    struct Row
    {
        const char* name;
        void (*write)(CVLReqBuffer&);
        Bytes expect;
    };
    // clang-format off
    const Row rows[] = {
        {"unsigned 1",     [](CVLReqBuffer& b) { b += 1u; },                        {1, 0, 0, 0}},
        {"int -2",         [](CVLReqBuffer& b) { b += -2; },                        {0xFE, 0xFF, 0xFF, 0xFF}},
        {"short",          [](CVLReqBuffer& b) { b += static_cast<short>(0x0102); }, {2, 1}},
        {"unsigned short", [](CVLReqBuffer& b) { b += static_cast<unsigned short>(0xC302); }, {2, 0xC3}},
        {"char",           [](CVLReqBuffer& b) { b += 'x'; },                       {'x'}},
        {"bool true",      [](CVLReqBuffer& b) { b += true; },                      {1}},
        {"bool false",     [](CVLReqBuffer& b) { b += false; },                     {0}},
        {"optional flag",  [](CVLReqBuffer& b) { b += kOptionalDetailPresent; },    {1}},
        {"long long",      [](CVLReqBuffer& b) { b += 0x0807060504030201ll; },      {1, 2, 3, 4, 5, 6, 7, 8}},
        {"long",           [](CVLReqBuffer& b) { b += -1l; },                       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"double 1.0",     [](CVLReqBuffer& b) { b += 1.0; },                       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"text abc",       [](CVLReqBuffer& b) { b += CVLString("abc"); },          {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"empty text",     [](CVLReqBuffer& b) { b += CVLString(); },               {0, 0, 0, 0}},
        {"C string",       [](CVLReqBuffer& b) { b += "ab"; },                      {2, 0, 0, 0, 'a', 'b'}},
        {"null C string",  [](CVLReqBuffer& b) { b += static_cast<const char*>(nullptr); }, {0, 0, 0, 0}},
        {"std::string",    [](CVLReqBuffer& b) { b += std::string("hi"); },         {2, 0, 0, 0, 'h', 'i'}},
        {"QString e-acute",[](CVLReqBuffer& b) { b += QString::fromUtf8("\xC3\xA9"); }, {2, 0, 0, 0, 0xC3, 0xA9}},
        {"raw bytes",      [](CVLReqBuffer& b) { b.AddDetail("xyz", 3); },          {'x', 'y', 'z'}},
        {"raw string",     [](CVLReqBuffer& b) { b.AddRawStringDetail("xy", 2); },  {2, 0, 0, 0, 'x', 'y'}},
        {"enum as int",    [](CVLReqBuffer& b) { b.WriteEnumAsInt(kOptionalDetailPresent); }, {1, 0, 0, 0}},
        {"CRLF converted", [](CVLReqBuffer& b) { b.AddString(CVLString("a\r\nb"), true); }, {3, 0, 0, 0, 'a', '\n', 'b'}},
        {"CRLF kept",      [](CVLReqBuffer& b) { b.AddString(CVLString("a\r\nb"), false); }, {4, 0, 0, 0, 'a', '\r', '\n', 'b'}},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLReqBuffer buffer;
        row.write(buffer);
        EXPECT_EQ(DetailBytes(buffer), row.expect) << row.name;
        // Every writer must leave the position at the end of the used length, or the next write
        // would overwrite data or leave a gap.
        EXPECT_EQ(buffer.GetPosition(), buffer.GetLength()) << row.name;
    }
}

// Values written in sequence must come back in the same order and the same sizes. The final
// position check shows that each reader consumed exactly as many bytes as its writer produced.
TEST(ReqBufferWriters, WritersChainAndReadBackInOrder)
{
    CVLReqBuffer buffer;
    buffer += static_cast<unsigned char>(7);
    buffer += static_cast<short>(-3);
    buffer += 123456789;
    buffer += -5ll;
    buffer += 2.5;
    buffer += CVLString("h\xC3\xA9llo");
    buffer += QString::fromUtf8("q");
    buffer += std::string("s");
    buffer.SetPosition(11);

    unsigned char c = 0;
    short s = 0;
    int i = 0;
    long long ll = 0;
    double d = 0;
    CVLString text;
    QString qtext;
    std::string stext;
    buffer.GetDetail(c);
    buffer.GetDetail(s);
    buffer.GetDetail(i);
    buffer.GetDetail(ll);
    buffer.GetDetail(d);
    buffer.GetDetail(text);
    buffer.GetDetail(qtext);
    buffer.GetDetail(stext);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(i, 123456789);
    EXPECT_EQ(ll, -5);
    EXPECT_EQ(d, 2.5);
    EXPECT_STREQ(text.GetBufferPtr(), "h\xC3\xA9llo");
    EXPECT_EQ(qtext, QString("q"));
    EXPECT_EQ(stext, "s");
    EXPECT_EQ(buffer.GetPosition(), buffer.GetLength());
}

TEST(ReqBufferWriters, StringDetailIsUTF8EvenWithoutTheFlag)
{
    CVLReqBuffer buffer;
    // Clearing the header's UTF-8 flag does not change how a CVLString is written: the two bytes
    // still come out as they are.
    buffer.SetUTF8Encoded(false);
    buffer.AddDetail(CVLString("\xC3\xA9"));
    EXPECT_EQ(DetailBytes(buffer), (Bytes{2, 0, 0, 0, 0xC3, 0xA9}));
}

TEST(ReqBufferWriters, AddDetailFromBufferAppendsDetailsOnly)
{
    // The source's header (id, type and flags all 9) must not be copied; only its four detail
    // bytes are appended after the target's 'a'.
    CVLReqBuffer source(9, 9, 9);
    source += 0x01020304u;
    CVLReqBuffer target;
    target += 'a';
    EXPECT_TRUE(target.AddDetailFromBuffer(source));
    EXPECT_EQ(DetailBytes(target), (Bytes{'a', 4, 3, 2, 1}));
    CVLReqBuffer empty;
    // An empty source still counts as success and adds no bytes.
    EXPECT_TRUE(target.AddDetailFromBuffer(empty));
    EXPECT_EQ(target.GetDetailLength(), 5u);
    // A counting buffer stores no details, so there is nothing to copy from it.
    CComputeDetailSizeReqBuffer counter;
    counter += 0x01020304u;
    EXPECT_TRUE(target.AddDetailFromBuffer(counter));
    EXPECT_EQ(target.GetDetailLength(), 5u);
}

// The buffer grows when a write would reach the end of its allocation exactly, not only when it
// would go past it. For example, 510 + 2 = 512 grows to 512 + 1024 = 1536, and 11 + 1525 = 1536
// also lands exactly on a block end, so it grows to 2560. A write of 3000 from 11 needs three
// blocks, giving 3584.
TEST(ReqBufferGrowth, GrowsByBlocksAndOnExactFill)
{
    struct Row
    {
        const char* name;
        unsigned usedBefore;
        unsigned write;
        unsigned expectAllocated;
    };
    // clang-format off
    const Row rows[] = {
        {"stays below the end", 509,  2,    512},
        {"exact fill grows",    510,  2,    1536},
        {"one byte to the end", 511,  1,    1536},
        {"far past the end",    11,   3000, 512 + 1024 * 3},
        {"a whole block past",  11,   1525, 512 + 1024 * 2},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLReqBuffer buffer;
        std::vector<char> filler(row.usedBefore - 11, 'x');
        buffer.AddDetail(filler.data(), static_cast<unsigned>(filler.size()));
        ASSERT_EQ(buffer.GetLength(), row.usedBefore) << row.name;
        ASSERT_EQ(buffer.GetBufferLength(), 512u) << row.name;
        std::vector<char> more(row.write, 'y');
        ASSERT_TRUE(buffer.AddDetail(more.data(), row.write)) << row.name;
        EXPECT_EQ(buffer.GetBufferLength(), row.expectAllocated) << row.name;
        EXPECT_EQ(buffer.GetLength(), row.usedBefore + row.write) << row.name;
        // The last byte written before the write must survive the reallocation. When nothing was
        // written before, that offset is the last header byte, which is 0.
        EXPECT_EQ(buffer.GetBufferPtr()[row.usedBefore - 1], row.usedBefore > 11 ? 'x' : 0) << row.name;
    }
}

TEST(ReqBufferGrowth, LengthPrefixedWriteCountsItsPrefix)
{
    // The 4-byte count is included in the growth decision, not just the payload, so this filler
    // leaves room for exactly one length-prefixed write of 3 bytes.
    CVLReqBuffer buffer;
    std::vector<char> filler(512 - 11 - 7, 'x');
    buffer.AddDetail(filler.data(), static_cast<unsigned>(filler.size()));
    buffer.AddDetailWithLen("abc", 3);  // 505 + 7 == 512: grows
    EXPECT_EQ(buffer.GetBufferLength(), 1536u);
}

TEST(ReqBufferGrowth, SourceInsideTheOwnBlockSurvivesGrowth)
{
    CVLReqBuffer buffer;
    std::vector<char> filler(490);
    for (unsigned i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<char>(i);
    buffer.AddDetail(filler.data(), 490);
    // The source pointer lies inside the buffer's own storage, and this write already pushes the
    // length past 512. The bytes must therefore be read before the old block is released.
    ASSERT_TRUE(buffer.AddDetail(buffer.GetBufferPtr() + 11, 490));
    ASSERT_TRUE(buffer.AddDetailWithLen(buffer.GetBufferPtr() + 11, 490));
    ASSERT_GT(buffer.GetBufferLength(), 512u);
    const char* p = buffer.GetBufferPtr();
    EXPECT_EQ(std::memcmp(p + 11, filler.data(), 490), 0);
    EXPECT_EQ(std::memcmp(p + 11 + 490, filler.data(), 490), 0);
    // The length-prefixed copy starts at 11 + 980, so its data follows a 4-byte count at offset
    // 991.
    EXPECT_EQ(std::memcmp(p + 11 + 980 + 4, filler.data(), 490), 0);
}

TEST(ReqBufferGrowth, BytesSkippedByAPositionPastTheEndAreZero)
{
    CVLReqBuffer buffer;
    // Moving the position 1989 bytes past the used end and then writing forces growth. Every
    // skipped byte must be zero, and the length becomes position plus bytes written, here 2001.
    buffer.SetPosition(2000);
    buffer += 'z';
    EXPECT_EQ(buffer.GetLength(), 2001u);
    const char* p = buffer.GetBufferPtr();
    for (unsigned i = 11; i < 2000; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[2000], 'z');
}

TEST(ReqBufferGrowth, WriteBeyondTheCapFailsAndWritesNothing)
{
    CVLReqBuffer buffer;
    buffer += 1u;
    // At this position, a 26-byte write would pass the size cap. The write must fail, nothing must
    // be allocated, and the length must stay at header plus one unsigned, which is 15.
    buffer.SetPosition(0x7FFFFFF0u);
    EXPECT_FALSE(buffer.AddDetail("abcdefghijklmnopqrstuvwxyz", 26));
    EXPECT_EQ(buffer.GetBufferLength(), 512u);
    EXPECT_EQ(buffer.GetLength(), 15u);
}

// A read that needs more bytes than remain sets its target to zero and does not move the position.
// A smaller read that fits still succeeds. Trace: the int fails at 11, the char reads 0x41, the
// long long and the double fail, and the short reads 0x42 0x43 as 0x4342, ending at 14.
TEST(ReqBufferReaders, ReadingPastTheEndYieldsZeroAndKeepsPosition)
{
    CVLReqBuffer buffer = BufferWithDetails({0x41, 0x42, 0x43});
    int i = 99;
    buffer.GetDetail(i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(buffer.GetPosition(), 11u);
    char c = 0;
    buffer.GetDetail(c);
    EXPECT_EQ(c, 0x41);

    long long ll = 5;
    double d = 5;
    short s = 5;
    bool b = true;
    buffer.GetDetail(ll);
    buffer.GetDetail(d);
    buffer.GetDetail(s);
    EXPECT_EQ(ll, 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(s, 0x4342);
    buffer.GetDetail(b);
    EXPECT_FALSE(b);
    unsigned char raw[4] = {9, 9, 9, 9};
    // The raw block read also fails as a whole: all four bytes are zeroed rather than partly
    // filled.
    buffer.GetDetail(raw, 4);
    EXPECT_EQ(Bytes(raw, raw + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(buffer.GetPosition(), 14u);
}

TEST(ReqBufferReaders, AnyNonZeroByteIsTrue)
{
    // A bool is read from one byte, and any nonzero value counts as true, including 0x80, not just
    // 1.
    CVLReqBuffer buffer = BufferWithDetails({0, 1, 0x80});
    bool values[3] = {true, false, false};
    for (bool& v : values)
        buffer.GetDetail(v);
    EXPECT_FALSE(values[0]);
    EXPECT_TRUE(values[1]);
    EXPECT_TRUE(values[2]);
}

TEST(ReqBufferReaders, OptionalDetailOnlyForOneAndAlwaysConsumed)
{
    // Each call consumes one byte and only the value 1 means present, so 2 reads as absent. Once
    // the details are used up, calls return false and leave the position at 14.
    CVLReqBuffer buffer = BufferWithDetails({2, 1, 0});
    EXPECT_FALSE(buffer.IsOptionalDetailPresent());
    EXPECT_EQ(buffer.GetPosition(), 12u);
    EXPECT_TRUE(buffer.IsOptionalDetailPresent());
    EXPECT_FALSE(buffer.IsOptionalDetailPresent());
    EXPECT_FALSE(buffer.IsOptionalDetailPresent());
    EXPECT_EQ(buffer.GetPosition(), 14u);
}

// Reads whose 4-byte count does not match the data. If the count is readable but the bytes are not
// all there, the text becomes empty and only the count is consumed, ending at 15. A count cut
// short leaves the position at 11. A zero byte ends the text early, but all counted bytes are
// still consumed: count 3 ends at 11 + 4 + 3 = 18.
TEST(ReqBufferReaders, TextCountsThatLie)
{
    struct Row
    {
        const char* name;
        Bytes details;
        const char* expectText;
        unsigned expectPosition;
    };
    // clang-format off
    const Row rows[] = {
        {"count 10, 4 bytes follow",  {10, 0, 0, 0, 'a', 'b', 'c', 'd'},       "",   15},
        {"count 4 GB",                {0xFF, 0xFF, 0xFF, 0xFF, 'a'},           "",   15},
        {"count 2^31",                {0, 0, 0, 0x80, 'a'},                    "",   15},
        {"count cut short",           {3, 0},                                  "",   11},
        {"count 0",                   {0, 0, 0, 0, 'a'},                       "",   15},
        {"exact",                     {2, 0, 0, 0, 'o', 'k'},                  "ok", 17},
        {"stops at a zero byte",      {3, 0, 0, 0, 'o', 0, 'k'},               "o",  18},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLReqBuffer buffer = BufferWithDetails(row.details);
        // Starts non-empty, so each row also shows that a failed read replaces the old value
        // instead of leaving it.
        CVLString text("previous");
        buffer.GetDetail(text);
        EXPECT_STREQ(text.GetBufferPtr(), row.expectText) << row.name;
        EXPECT_EQ(buffer.GetPosition(), row.expectPosition) << row.name;

        CVLReqBuffer again = BufferWithDetails(row.details);
        CVLBuffer block;
        // The raw-block reader must stop at the same position and must never return more bytes
        // than the details hold.
        again.GetDetailWithLen(block);
        EXPECT_EQ(again.GetPosition(), row.expectPosition) << row.name << " (block)";
        EXPECT_LE(block.GetBufferLength(), row.details.size()) << row.name << " (block)";
    }
}

// The QString reader handles bad counts differently from CVLString. A negative or zero count gives
// a null string. A count larger than the data takes what is there, so count 9 over "ab" gives
// "ab", and a zero byte still ends the text. The position must never pass the used length.
TEST(ReqBufferReaders, QStringCountsThatLie)
{
    struct Row
    {
        const char* name;
        Bytes details;
        QString expect;
    };
    // clang-format off
    const Row rows[] = {
        {"negative count",  {0xFF, 0xFF, 0xFF, 0xFF, 'a'},  QString()},
        {"zero count",      {0, 0, 0, 0, 'a'},              QString()},
        {"more than there", {9, 0, 0, 0, 'a', 'b'},         QString("ab")},
        {"up to zero byte", {3, 0, 0, 0, 'a', 0, 'b'},      QString("a")},
        {"huge count",      {0xFF, 0xFF, 0xFF, 0x7F, 'z'},  QString("z")},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLReqBuffer buffer = BufferWithDetails(row.details);
        QString text("previous");
        buffer.GetDetail(text);
        EXPECT_EQ(text, row.expect) << row.name;
        EXPECT_LE(buffer.GetPosition(), buffer.GetLength()) << row.name;
    }
}

TEST(ReqBufferReaders, SkipDetailWithLenMovesPastTheBlock)
{
    // Skipping reads the count 3 and moves past 4 + 3 bytes to 18, so the next read gets 'z'.
    CVLReqBuffer buffer = BufferWithDetails({3, 0, 0, 0, 1, 2, 3, 'z'});
    buffer.SkipDetailWithLen();
    EXPECT_EQ(buffer.GetPosition(), 18u);
    char c = 0;
    buffer.GetDetail(c);
    EXPECT_EQ(c, 'z');
}

TEST(ReqBufferStringList, RoundTripAndLyingCount)
{
    CVLStringList list;
    list.AddStringToList("one");
    list.AddStringToList("");
    list.AddStringToList("thr\xC3\xA9\x65");
    CVLReqBuffer buffer;
    EXPECT_TRUE(CVLReqBuffer::WriteStringListToReqBuffer(list, buffer));
    // A list goes out as a 4-byte entry count, then each entry length-prefixed. The empty string
    // is just a zero count, and the last entry counts 6 UTF-8 bytes.
    EXPECT_EQ(DetailBytes(buffer),
              (Bytes{3, 0, 0, 0, 3, 0, 0, 0, 'o', 'n', 'e', 0, 0, 0, 0, 6, 0, 0, 0, 't', 'h', 'r', 0xC3, 0xA9, 'e'}));
    buffer.SetPosition(11);
    CVLStringList read;
    // The stale entry must be replaced, not kept: the read list ends with three entries, not four,
    // and they are indexed from 1.
    read.AddStringToList("stale");
    CVLReqBuffer::ReadStringListFromReqBuffer(read, buffer);
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_STREQ(read.GetStringAt(1)->GetBufferPtr(), "one");
    EXPECT_STREQ(read.GetStringAt(2)->GetBufferPtr(), "");
    EXPECT_STREQ(read.GetStringAt(3)->GetBufferPtr(), "thr\xC3\xA9\x65");
    EXPECT_EQ(buffer.GetPosition(), buffer.GetLength());

    // A count of 2^31 must not make two billion empty strings.
    for (const Bytes& lie : {Bytes{0, 0, 0, 0x80, 1, 0, 0, 0, 'a'}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
        // Only the 4-byte count is consumed (position 15). No entries are added even when a
        // plausible entry follows, as in the first lie.
        CVLReqBuffer liar = BufferWithDetails(lie);
        CVLStringList out;
        liar.GetDetail(out);
        EXPECT_EQ(out.GetCount(), 0u);
        EXPECT_EQ(liar.GetPosition(), 15u);
    }
}

TEST(ReqBufferLoad, ShortWrongAndGoodSources)
{
    CVLReqBuffer target;
    target += 0x11223344u;
    const Bytes before = ToBytes(target);

    // Ten bytes is shorter than a header, so loading returns 0 and the target keeps its previous
    // bytes unchanged.
    CVLBuffer tenBytes(10);
    std::memset(tenBytes.GetNonConstBufferPtr(), 0x67, 10);
    EXPECT_EQ(target.LoadBufferFromBuffer(tenBytes), 0u);
    EXPECT_EQ(ToBytes(target), before);

    CVLBuffer wrongMarker(11);
    std::memset(wrongMarker.GetNonConstBufferPtr(), 0x66, 11);
    // With a full-size source whose first byte is not the header marker, the result is still 0.
    // The checks after it show that the target now holds the 11 source bytes.
    EXPECT_EQ(target.LoadBufferFromBuffer(wrongMarker), 0u);
    EXPECT_EQ(target.GetLength(), 11u);
    EXPECT_EQ(target.GetBufferLength(), 11u);
    EXPECT_EQ(static_cast<unsigned char>(target.GetBufferPtr()[0]), 0x66);

    CVLReqBuffer source(5, 461, 0x401);
    source += CVLString("abc");
    CVLBuffer plain;
    plain.AppendToBuffer(source.GetBufferPtr(), source.GetLength());
    // The good source is 11 header bytes + 4 count + 3 text = 18 bytes. Loading puts the position
    // at the first detail so the text reads back immediately.
    EXPECT_EQ(target.LoadBufferFromBuffer(plain), 18u);
    EXPECT_EQ(target.GetPosition(), 11u);
    EXPECT_EQ(target.GetHeaderRequestType(), 461);
    CVLString text;
    target.GetDetail(text);
    EXPECT_STREQ(text.GetBufferPtr(), "abc");

    CVLReqBuffer copy;
    // Loading from another request buffer also matches the source's allocation size, not just its
    // used length.
    EXPECT_EQ(copy.LoadBufferFromBuffer(source), 18u);
    EXPECT_EQ(copy.GetLength(), 18u);
    EXPECT_EQ(copy.GetBufferLength(), source.GetBufferLength());
    EXPECT_EQ(copy.GetPosition(), 11u);
}

// SetUIntAt writes 4 bytes only when the offset is at least 11 and offset + 4 stays within the
// used length of 19. So 15 fits, 16 does not, 10 would land in the header, and 0xFFFFFFFE is
// rejected even though adding 4 wraps around.
TEST(ReqBufferSetUIntAt, OnlyInsideTheDetails)
{
    CVLReqBuffer buffer;
    buffer += 0u;
    buffer += 0u;
    EXPECT_FALSE(buffer.SetUIntAt(10, 1));
    EXPECT_TRUE(buffer.SetUIntAt(11, 0x01020304u));
    EXPECT_TRUE(buffer.SetUIntAt(15, 0xAABBCCDDu));
    EXPECT_FALSE(buffer.SetUIntAt(16, 1));
    EXPECT_FALSE(buffer.SetUIntAt(0xFFFFFFFEu, 1));
    EXPECT_EQ(DetailBytes(buffer), (Bytes{4, 3, 2, 1, 0xDD, 0xCC, 0xBB, 0xAA}));
}

TEST(ReqBufferPad, AppendsZerosUntilPastTheMinimum)
{
    CVLReqBuffer buffer;
    buffer += 'a';
    // Zeros are appended until the detail length is past the minimum, not just equal to it: 1
    // becomes 5. The second call finds 5 > 4 and adds nothing.
    EXPECT_TRUE(CVLReqBuffer::PadRequestBufferToMinLengthOf(buffer, 4));
    EXPECT_EQ(DetailBytes(buffer), (Bytes{'a', 0, 0, 0, 0}));
    EXPECT_TRUE(CVLReqBuffer::PadRequestBufferToMinLengthOf(buffer, 4));
    EXPECT_EQ(buffer.GetDetailLength(), 5u);
}

TEST(ReqBufferChecksum, KnownValues)
{
    CVLReqBuffer buffer;
    // The checksum counts bytes with the low bit set across the used length, header included. A
    // fresh header's only odd byte is its first, giving 1. Flags 0x401 add the odd byte 0x01,
    // giving 2, and "abc" counts 0x61 and 0x63.
    EXPECT_EQ(buffer.GetChecksum(), 1u);
    buffer.SetHeaderRequestFlags(0x401);
    EXPECT_EQ(buffer.GetChecksum(), 2u);
    EXPECT_EQ(CVLReqBuffer::CountBytesWithLowBitSet("abc", 3), 2u);
    EXPECT_EQ(CVLReqBuffer::CountBytesWithLowBitSet(nullptr, 5), 0u);
    // Only the used length counts, not stale bytes behind it.
    buffer += 0xFFFFFFFFu;
    buffer.SetPosition(11);
    // This zero byte adds nothing, so the result stays at 2 only if the three 0xFF bytes after it
    // are not counted.
    buffer += static_cast<unsigned char>(0);
    EXPECT_EQ(buffer.GetChecksum(), 2u);
}

// The word-wise count keeps byte counters that are summed every few kilobytes: short runs of
// every length and alignment, and long runs where a counter overflow would show, must all equal
// the plain byte loop.
TEST(ReqBufferChecksum, EqualsThePlainLoopOnEveryLengthAndAlignment)
{
    // The seed is fixed so any failing length and alignment can be reproduced. The block has 16
    // spare bytes so a 300-byte run still fits at each of the 8 starting offsets.
    std::mt19937 random(20261211);
    std::vector<unsigned char> block(300 + 8 + 8);
    for (unsigned round = 0; round < 3; ++round) {
        for (auto& b : block)
            b = static_cast<unsigned char>(random());
        for (unsigned align = 0; align < 8; ++align) {
            for (unsigned length = 0; length <= 300; ++length) {
                const unsigned char* start = block.data() + align;
                ASSERT_EQ(CVLReqBuffer::CountBytesWithLowBitSet(start, length), PlainCount(start, length))
                    << "length " << length << " alignment " << align;
            }
        }
    }

    // Every byte odd: each counter is at its fullest just before and after a flush.
    const std::vector<unsigned char> odd(3 * 255 * 32 + 77, 0xFF);
    // With every byte odd, the count equals the length. The lengths sit just below, at and just
    // above 8160 = 255 * 32, plus a length spanning three such stretches.
    for (size_t length : {size_t(255 * 32 - 1), size_t(255 * 32), size_t(255 * 32 + 1), odd.size()})
        EXPECT_EQ(CVLReqBuffer::CountBytesWithLowBitSet(odd.data(), static_cast<unsigned>(length)), length);

    std::vector<unsigned char> longBlock(70000);
    for (auto& b : longBlock)
        b = static_cast<unsigned char>(random());
    for (unsigned align = 0; align < 8; ++align) {
        // These lengths include 8160 and twice that, a length one short of 8192, and lengths far
        // past the 8 KB range.
        for (unsigned length : {8160u, 8191u, 16320u, 65536u, 69000u}) {
            ASSERT_EQ(CVLReqBuffer::CountBytesWithLowBitSet(longBlock.data() + align, length),
                      PlainCount(longBlock.data() + align, length))
                << "length " << length << " alignment " << align;
        }
    }

    // And through a buffer: header plus details of every length.
    CVLReqBuffer buffer;
    // Starts at 1 for the fresh header's own odd byte, so after each single-byte write the
    // expected total is that 1 plus the odd detail bytes so far.
    unsigned plain = 1;
    for (unsigned i = 0; i < 300; ++i) {
        const unsigned char b = static_cast<unsigned char>(random());
        buffer += b;
        plain += b & 1u;
        ASSERT_EQ(buffer.GetChecksum(), plain) << "details " << i + 1;
    }
}

TEST(ComputeDetailSize, CountsWhatWritesWouldAppend)
{
    // Sizes: 4 for the unsigned, 4 + 3 for the two-byte-character text, 1, 8, 5, and 4 + 10 for a
    // length-prefixed block. The null pointer is only counted, never read. That totals 39. The
    // no-realloc size adds the 11-byte header and one spare byte, giving 51, or 12 when empty.
    CComputeDetailSizeReqBuffer counter;
    EXPECT_EQ(counter.GetDetailLength(), 0u);
    counter += 1u;                          // 4
    counter += CVLString("h\xC3\xA9");      // 4 + 3
    counter += 'c';                         // 1
    counter += 1.0;                         // 8
    counter.AddDetail("abcde", 5);          // 5
    counter.AddDetailWithLen(nullptr, 10);  // 14
    EXPECT_EQ(counter.GetDetailLength(), 39u);
    EXPECT_EQ(counter.GetComputedSizeForNoReallocs(), 51u);
    // Position writes and growth requests report success but store nothing, so the allocation
    // stays at the header size.
    EXPECT_TRUE(counter.SetUIntAt(11, 5));
    EXPECT_TRUE(counter.GrowTo(100000, true));
    EXPECT_EQ(counter.GetBufferLength(), 11u);
    counter.ClearBuffer();
    EXPECT_EQ(counter.GetDetailLength(), 0u);
    EXPECT_EQ(counter.GetComputedSizeForNoReallocs(), 12u);
}

TEST(ComputeDetailSize, ReservedSizeNeedsNoFurtherGrowth)
{
    // A real buffer reserved from the counter's estimate must take the same writes without
    // growing. Trace: 11 + 4 + 4 + 3000 = 3019 used, reserved 3020. The spare byte keeps the last
    // write from filling the block exactly, which would trigger growth.
    std::vector<char> big(3000, 'q');
    CComputeDetailSizeReqBuffer counter;
    counter += 7;
    counter.AddDetailWithLen(big.data(), 3000);
    CVLReqBuffer real;
    real.GrowTo(counter.GetComputedSizeForNoReallocs(), true);
    const unsigned reserved = real.GetBufferLength();
    real += 7;
    real.AddDetailWithLen(big.data(), 3000);
    EXPECT_EQ(real.GetBufferLength(), reserved);
    EXPECT_EQ(reserved, real.GetLength() + 1);
}
