/*
 * Tests the file classes: disk files, their in-memory counterpart, a read-only window onto part of
 * a file and temporary files that remove themselves. The checks cover CRC-32 sums, byte-order
 * marks, line reading, seeking, copying, loading text by encoding, renaming, temporary names and
 * open flags. A fixture gives each test a fresh temporary folder, with helpers that write and read
 * whole files through the class under test. Many checks run the same operation on a disk file and
 * a memory file and expect the same answer. The permission check runs through a helper so that
 * mode bits take effect, and the cross-device rename is skipped where no second file system is
 * writable.
 */
#include "CMVDateTime.h"
#include "CVLFile.h"
#include "CVLMemFile.h"
#include "CVLSubFile.h"
#include "CVLTempFile.h"
#include "VLFileSystem.h"
#include "../AsUnprivilegedUser.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileTest : public ::testing::Test
{
protected:
    // If the temporary folder could not be created, the test fails before any path into it is
    // used.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Root() const { return m_dir.path().toStdString(); }
    std::string Path(const char* name) const { return Root() + "/" + name; }

    // Creates or truncates the named file with kOpenForReplace, writes the bytes and returns the
    // full path, so the test can open it again.
    CVLString WriteFile(const char* name, const std::string& bytes) const
    {
        CVLString path(Path(name).c_str());
        CVLFile file(path);
        EXPECT_TRUE(file.Open(CVLFile::kOpenForReplace));
        // An empty content skips Write, leaving the file created by the open alone.
        if (!bytes.empty()) {
            EXPECT_EQ(file.Write(bytes.data(), static_cast<unsigned>(bytes.size())), bytes.size());
        }
        file.Close();
        return path;
    }

    // Reads 4096-byte pieces until Read returns 0. It returns an empty string when the file cannot
    // be opened, so a missing file and an empty file look alike here.
    static std::string ReadAll(const CVLString& path)
    {
        CVLFile file(path);
        std::string bytes;
        if (!file.OpenReadOnly())
            return bytes;
        char piece[4096];
        unsigned got;
        while ((got = file.Read(piece, sizeof(piece))) > 0)
            bytes.append(piece, got);
        return bytes;
    }

    QTemporaryDir m_dir;
};

}  // namespace

// CRC-32 of files (the running CRC itself: test_CVLFile_CRC.cpp) ------------------------------

TEST_F(FileTest, FileCRCMatchesCheckValueOpenOrClosed)
{
    // "123456789" has the standard CRC-32 check value 0xCBF43926, which all routes below must
    // reproduce.
    CVLString path = WriteFile("digits", "123456789");
    CVLFile file(path);
    EXPECT_EQ(file.GetCRC32(), 0xCBF43926u);
    // Computing the CRC of a closed file leaves it closed.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetCRC32Using8kBuffer(), 0xCBF43926u);
    EXPECT_EQ(buildCRC32(path), 0xCBF43926u);

    // On an open file the position is kept.
    ASSERT_TRUE(file.OpenReadOnly());
    char two[2];
    ASSERT_EQ(file.Read(two, 2), 2u);
    // On an open file the sum still covers the whole file from its start, and the read position
    // stays at 2.
    EXPECT_EQ(file.GetCRC32(), 0xCBF43926u);
    EXPECT_EQ(file.GetPosition(), 2u);

    CVLMemFile mem;
    mem.Open(CVLFile::kOpenCreate);
    // An empty memory file sums to 0, whereas a missing disk file gives all ones (0xFFFFFFFF)
    // below.
    EXPECT_EQ(mem.GetCRC32(), 0u);
    mem.Write("123456789", 9);
    EXPECT_EQ(mem.GetCRC32(), 0xCBF43926u);

    CVLFile missing(CVLString(Path("missing").c_str()));
    EXPECT_EQ(missing.GetCRC32(), 0xFFFFFFFFu);
    EXPECT_STREQ(missing.GetLastError().GetBufferPtr(), strerror(ENOENT));
}

TEST_F(FileTest, TextCRCIgnoresLineEndKindAcrossPieces)
{
    // A CR LF pair split by the 32768-byte piece boundary must count as one line break.
    std::string body(32767, 'x');
    // Byte 32767 is the last byte of the first piece: the LF variant has its break there, and the
    // CRLF variant has its CR there with the LF first in the next piece.
    std::string lf = body + "\n" + "tail\nend";
    std::string crlf = body + "\r\n" + "tail\r\nend";
    std::string cr = body + "\r" + "tail\rend";
    // Each starts at a different value, so a call that left its result untouched could not make
    // them compare equal.
    unsigned a = 1, b = 2, c = 3, crcOfCrlf = 0;
    {
        CVLFile f(WriteFile("lf", lf));
        a = f.GetTextCRC32();
    }
    {
        CVLFile f(WriteFile("crlf", crlf));
        // The third argument receives the text CRC while the return value is the plain CRC. The
        // plain CRC is checked against baseCRC32 of the raw bytes below.
        crcOfCrlf = f.GetCRC32(false, nullptr, &b);
    }
    {
        CVLFile f(WriteFile("cr", cr));
        c = f.GetTextCRC32();
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    // A text CRC of zero is what binary content yields, as the NUL case shows, so a real text sum
    // must differ from it.
    EXPECT_NE(a, 0u);
    unsigned plain = 0;
    CVLFile::baseCRC32(crlf.data(), static_cast<int>(crlf.size()), plain);
    EXPECT_EQ(crcOfCrlf, plain);

    CVLFile withNul(WriteFile("nul", std::string("abc\0def", 7)));
    unsigned text = 99;
    unsigned whole = withNul.GetCRC32(false, nullptr, &text);
    // A NUL byte marks the content as not text: its text CRC is 0 both through the out argument
    // and through GetTextCRC32, while the plain CRC is still computed.
    EXPECT_EQ(text, 0u);
    EXPECT_NE(whole, 0u);
    EXPECT_EQ(withNul.GetTextCRC32(), 0u);

    CVLMemFile mem;
    mem.Open(CVLFile::kOpenCreate);
    mem.Write(crlf.data(), static_cast<unsigned>(crlf.size()));
    // A memory file holding the CRLF text gives the same text CRC as the LF file on disk.
    EXPECT_EQ(mem.GetTextCRC32(), a);
}

// Byte-order marks --------------------------------------------------------------------------------

TEST_F(FileTest, ByteOrderMarks)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        int expected;
    };
    // clang-format off
    const Row rows[] = {
        {"utf8",      std::string("\xEF\xBB\xBFhi", 5),   CVLFile::kBOM_UTF8},
        {"utf32le",   std::string("\xFF\xFE\0\0", 4),      CVLFile::kBOM_UTF32LE},
        {"utf16le",   std::string("\xFF\xFE\x41\0", 4),    CVLFile::kBOM_UTF16LE},
        {"utf16be",   std::string("\xFE\xFF\0\x41", 4),    CVLFile::kBOM_UTF16BE},
        {"utf32be",   std::string("\0\0\xFE\xFF", 4),      CVLFile::kBOM_UTF32BE},
        {"none",      std::string("abcd"),                 CVLFile::kBOM_None},
        {"empty",     std::string(),                       CVLFile::kBOM_None},
        {"shortFEFF", std::string("\xFE\xFF", 2),          CVLFile::kBOM_UTF16BE},
        {"oneByte",   std::string("\xFF", 1),              CVLFile::kBOM_None},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLString path = WriteFile(row.name, row.bytes);
        // The static check on a path and the member check on a memory file must agree for each
        // row. utf32le needs all four bytes to be told apart from utf16le, which shares its first
        // two. Two bytes suffice for FE FF, while a single byte gives no mark.
        EXPECT_EQ(CVLFile::GetFileBOM(path), row.expected) << row.name;
        CVLMemFile mem;
        mem.Open(CVLFile::kOpenCreate);
        if (!row.bytes.empty())
            mem.Write(row.bytes.data(), static_cast<unsigned>(row.bytes.size()));
        EXPECT_EQ(mem.GetFileBOM(), row.expected) << row.name;
    }

    // The mark lengths in bytes: 3 for UTF-8, 4 for UTF-32, 0 for none.
    EXPECT_EQ(CVLFile::GetFileBOMLength(CVLFile::kBOM_UTF8), 3u);
    EXPECT_EQ(CVLFile::GetFileBOMLength(CVLFile::kBOM_UTF32BE), 4u);
    EXPECT_EQ(CVLFile::GetFileBOMLength(CVLFile::kBOM_None), 0u);

    CVLMemFile marked;
    marked.Open(CVLFile::kOpenCreate);
    // Writing kBOM_None writes nothing yet reports success; the UTF-16 BE mark then adds two
    // bytes.
    EXPECT_TRUE(marked.WriteFileBOM(CVLFile::kBOM_None));
    EXPECT_TRUE(marked.WriteFileBOM(CVLFile::kBOM_UTF16BE));
    EXPECT_EQ(marked.GetLength(), 2u);
    EXPECT_EQ(marked.GetFileBOM(), CVLFile::kBOM_UTF16BE);
}

// Line reading ------------------------------------------------------------------------------------

TEST_F(FileTest, ReadStringKeepsLineBreakAndPosition)
{
    CVLFile file(WriteFile("crlf", "ab\r\ncd"));
    ASSERT_TRUE(file.OpenReadOnly());
    CVLString line;
    EXPECT_TRUE(file.ReadString(line));
    // The returned line keeps its CR LF, and the position moves past all four bytes.
    EXPECT_EQ(StdStr(line), "ab\r\n");
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_FALSE(file.IsAtEnd());
    EXPECT_TRUE(file.ReadString(line));
    EXPECT_EQ(StdStr(line), "cd");
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_FALSE(file.ReadString(line));
    // A failed read at the end empties the line instead of leaving the previous one.
    EXPECT_EQ(line.GetLength(), 0u);

    // The CR is the 255th byte of the first block: its LF is fetched and joined.
    std::string longLine = std::string(252, 'a') + "ab\r\ncd";
    CVLFile edge(WriteFile("edge", longLine));
    ASSERT_TRUE(edge.OpenReadOnly());
    EXPECT_TRUE(edge.ReadString(line));
    // The line is the 256 bytes up to and including the LF: 252 + 2 + CR + LF.
    EXPECT_EQ(StdStr(line), longLine.substr(0, 256));
    EXPECT_EQ(edge.GetPosition(), 256u);
}

TEST_F(FileTest, ReadStringLoopEndsAndHandlesLongAndForeignLines)
{
    std::string lines = std::string(600, 'z') + "\n" + "mac\r" + "caf\xE9\n" + "last";
    CVLFile file(WriteFile("lines", lines));
    ASSERT_TRUE(file.OpenReadOnly());
    std::vector<std::string> got;
    CVLString line;
    int guard = 0;
    // The guard caps the loop at 10 rounds, so a read that never reached the end fails the size
    // check instead of hanging.
    while (!file.IsAtEnd() && guard++ < 10) {
        if (file.ReadString(line))
            got.push_back(StdStr(line));
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::string(600, 'z') + "\n");
    // Only LF is looked for while a block holds one; this block has "mac\rcaf\xE9\n".
    EXPECT_EQ(got[1], "mac\rcaf\xC3\xA9\n");
    EXPECT_EQ(got[2], "last");

    CVLMemFile mem;
    mem.Open(CVLFile::kOpenCreate);
    mem.WriteString("one\r\ntwo\n");
    // Writing leaves the position at the end, so the file must be rewound before reading.
    mem.SeekToBegin();
    EXPECT_TRUE(mem.ReadString(line));
    EXPECT_EQ(StdStr(line), "one\r\n");
    EXPECT_TRUE(mem.ReadString(line));
    EXPECT_EQ(StdStr(line), "two\n");
    EXPECT_TRUE(mem.IsAtEnd());

    CVLMemFile crOnly;
    crOnly.Open(CVLFile::kOpenCreate);
    crOnly.WriteString("a\rb");
    crOnly.SeekToBegin();
    EXPECT_TRUE(crOnly.ReadString(line));
    // With no LF in the block, a lone CR ends the line.
    EXPECT_EQ(StdStr(line), "a\r");
    char buffer[8];
    crOnly.SeekToBegin();
    // ReadLn reports 3 for "a\rb" and leaves the file at its end.
    EXPECT_EQ(crOnly.ReadLn(buffer, sizeof(buffer)), 3u);
    EXPECT_TRUE(crOnly.IsAtEnd());
}

// Lengths and positions ---------------------------------------------------------------------------

TEST_F(FileTest, GetLengthKeepsPositionAndClosedState)
{
    CVLFile file(WriteFile("ten", "0123456789"));
    // Asking the length of a closed file does not open it.
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.OpenReadOnly());
    ASSERT_TRUE(file.SeekTo(3u));
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.GetLength64(), 10);
    EXPECT_EQ(file.GetPosition(), 3u);
    EXPECT_FALSE(file.IsEmpty());
    char rest[16];
    // 7 bytes remain after position 3 of 10, though the buffer holds 16.
    EXPECT_EQ(file.Read(rest, sizeof(rest)), 7u);
    EXPECT_TRUE(file.IsAtEnd());
    // SeekToEnd takes an offset back from the end: 10 − 2 = 8.
    EXPECT_TRUE(file.SeekToEnd(-2));
    EXPECT_FALSE(file.IsAtEnd());
    EXPECT_EQ(file.GetPosition(), 8u);
}

TEST(MemFile, GrowthSeekAndKeep)
{
    CVLMemFile mem;
    EXPECT_STREQ(mem.GetFileName().GetBufferPtr(), "MemoryFile");
    // A memory file that is not open accepts no bytes.
    EXPECT_EQ(mem.Write("x", 1), 0u);  // closed
    ASSERT_TRUE(mem.Open(CVLFile::kOpenCreate));
    EXPECT_EQ(mem.Write("0123456789", 10), 10u);
    EXPECT_EQ(mem.GetCapacity(), 522u);
    EXPECT_EQ(mem.GetLength(), 10u);
    // A seek past the end succeeds but stops at the length, 10.
    EXPECT_TRUE(mem.SeekTo(100u));
    EXPECT_EQ(mem.GetPosition(), 10u);
    // An offset reaching before the start (10 − 11) fails; −3 lands at 7.
    EXPECT_FALSE(mem.SeekToEnd(-11));
    EXPECT_TRUE(mem.SeekToEnd(-3));
    EXPECT_EQ(mem.GetPosition(), 7u);
    // An offset of 2^32 is refused.
    EXPECT_FALSE(mem.SeekTo64(0x100000000LL));

    // Content survives Close and a keeping Open; a keeping Open starts at the end.
    mem.Close();
    EXPECT_FALSE(mem.IsOpen());
    ASSERT_TRUE(mem.Open(CVLFile::kOpenKeepContents));
    EXPECT_EQ(mem.GetPosition(), 10u);
    mem.Write("AB", 2);
    EXPECT_EQ(std::string(mem.GetContentPtr(), mem.GetLength()), "0123456789AB");
    // Reopening an open memory file read-only succeeds and reads from the start, unlike a disk
    // file, which refuses a second open.
    ASSERT_TRUE(mem.OpenReadOnly());
    char buffer[20];
    EXPECT_EQ(mem.Read(buffer, sizeof(buffer)), 12u);
    EXPECT_TRUE(mem.IsAtEnd());

    // kOpenCreate empties the content that the keeping open preserved.
    ASSERT_TRUE(mem.Open(CVLFile::kOpenCreate));
    EXPECT_EQ(mem.GetLength(), 0u);

    CVLMemFile other;
    other.Open(CVLFile::kOpenCreate);
    other.Write("moved", 5);
    mem.StealContentsFrom(other);
    EXPECT_EQ(mem.GetLength(), 5u);
    // Taking the contents leaves the source empty.
    EXPECT_EQ(other.GetLength(), 0u);
    EXPECT_TRUE(mem.Remove());
    // Remove on a memory file drops its content.
    EXPECT_EQ(mem.GetLength(), 0u);
}

TEST_F(FileTest, CopiesBetweenFilesAndMemoryCarryTheCRC)
{
    // 70000 bytes of the pattern i × 7, cut to a char, so the content spans many byte values, zero
    // included.
    std::string data(70000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    CVLFile source(WriteFile("source", data));
    unsigned expected = 0;
    CVLFile::baseCRC32(data.data(), static_cast<int>(data.size()), expected);

    CVLFile copy(CVLString(Path("copy").c_str()));
    unsigned crc = 0;
    // The copy reports the CRC of the bytes it copied through the out argument, which must match
    // the sum of the source data.
    EXPECT_TRUE(copy.CreateFromFile(source, &crc));
    EXPECT_EQ(crc, expected);
    EXPECT_EQ(ReadAll(copy.GetFileName()), data);

    CVLMemFile mem;
    EXPECT_TRUE(mem.CreateFromFile(source, &crc));
    EXPECT_EQ(crc, expected);
    EXPECT_EQ(mem.GetLength(), data.size());

    CVLFile fromMem(CVLString(Path("frommem").c_str()));
    crc = 0;
    EXPECT_TRUE(fromMem.CreateFromMemFile(mem, &crc));
    EXPECT_EQ(crc, expected);
    EXPECT_EQ(ReadAll(fromMem.GetFileName()), data);

    // An old error text of the source must not cut the copy short.
    CVLFile stale(CVLString(Path("missing").c_str()));
    // The failed open leaves an error text in stale; Initialize then points it at the real source,
    // and the copy below must still run to the end.
    EXPECT_FALSE(stale.OpenReadOnly());
    stale.Initialize(source.GetFileName());
    CVLFile second(CVLString(Path("second").c_str()));
    EXPECT_TRUE(second.CreateFromFile(stale, &crc));
    EXPECT_EQ(crc, expected);
    EXPECT_EQ(ReadAll(second.GetFileName()), data);

    CVLFile missing(CVLString(Path("missing").c_str()));
    CVLMemFile none;
    EXPECT_FALSE(none.CreateFromFile(missing, &crc));
    // A missing source fails the copy into memory, and the memory file takes the system text for
    // ENOENT.
    EXPECT_STREQ(none.GetLastError().GetBufferPtr(), strerror(ENOENT));
}

// Errors -------------------------------------------------------------------------------------------

TEST_F(FileTest, UnopenableFilesFailWithTheSystemText)
{
    CVLFile missing(CVLString(Path("nope").c_str()));
    EXPECT_FALSE(missing.OpenReadOnly());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_STREQ(missing.GetLastError().GetBufferPtr(), strerror(ENOENT));
    // A file that failed to open reports length 0 and reads nothing.
    EXPECT_EQ(missing.GetLength(), 0u);
    char byte;
    EXPECT_EQ(missing.Read(&byte, 1), 0u);

    // Opening a folder fails with the EISDIR text.
    CVLFile folder(CVLString(m_dir.path().toUtf8().constData()));
    EXPECT_FALSE(folder.OpenReadOnly());
    EXPECT_STREQ(folder.GetLastError().GetBufferPtr(), strerror(EISDIR));

    CVLFile unnamed;
    EXPECT_FALSE(unnamed.OpenReadOnly());
    EXPECT_STREQ(unnamed.GetLastError().GetBufferPtr(), strerror(ENOENT));

    CVLFile twice(WriteFile("twice", "x"));
    ASSERT_TRUE(twice.OpenReadOnly());
    // A second open of an open disk file fails with the class's own message rather than a system
    // text.
    EXPECT_FALSE(twice.OpenReadOnly());
    EXPECT_STREQ(twice.GetLastError().GetBufferPtr(), "File already open.");

    CVLString text("previous");
    bool local = true;
    EXPECT_FALSE(text.LoadFromFile(CVLString(Path("nope").c_str()), &local));
    // A failed load empties the string instead of keeping "previous".
    EXPECT_EQ(text.GetLength(), 0u);
    text = "previous";
    EXPECT_FALSE(text.LoadFromFile(CVLString(m_dir.path().toUtf8().constData())));
    EXPECT_EQ(text.GetLength(), 0u);
}

TEST_F(FileTest, UnreadableFileFailsWithPermissionText)
{
    CVLString path = WriteFile("secret", "hidden");
    // The body runs through RunWherePermissionsApply so that mode 0 really denies reading; an
    // unreadable file then also counts as read-only.
    RunWherePermissionsApply(m_dir.path().toStdString(), [&]() {
        ASSERT_EQ(chmod(path.GetBufferPtr(), 0), 0);
        CVLFile file(path);
        EXPECT_FALSE(file.OpenReadOnly());
        EXPECT_STREQ(file.GetLastError().GetBufferPtr(), strerror(EACCES));
        CVLString text;
        EXPECT_FALSE(text.LoadFromFile(path));
        EXPECT_TRUE(CVLFile::IsFileReadOnly(path));
    });
}

// Loading text -------------------------------------------------------------------------------------

TEST_F(FileTest, LoadFromFileByEncoding)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        bool ok;
        std::string text;
        bool local8Bit;
        // The mark codes the rows use: 0 none, 1 UTF-8, 2 UTF-16 LE, 3 UTF-16 BE, 4 UTF-32 LE.
        // UTF-16 input is converted to UTF-8 with a UTF-8 mark put in front, and UTF-32 LE is
        // refused with the text emptied.
        int mark;
    };
    // clang-format off
    const Row rows[] = {
        {"utf8",       "gr\xC3\xBC\xC3\x9F",                     true,  "gr\xC3\xBC\xC3\x9F",          false, 0},
        {"utf8bom",    "\xEF\xBB\xBFok",                          true,  "\xEF\xBB\xBFok",              false, 1},
        // Stray bytes after a UTF-8 mark become U+FFFD; zero bytes are dropped, not an end.
        {"utf8bomBad", std::string("\xEF\xBB\xBF" "a\xFF" "b\0c\xE2\x82", 10), true,
                       "\xEF\xBB\xBF" "a\xEF\xBF\xBD" "bc\xEF\xBF\xBD\xEF\xBF\xBD", false, 1},
        {"utf8nul",    std::string("a\0b\xC3\xA9", 5),          true,  "ab\xC3\xA9",                  false, 0},
        {"utf16le",    std::string("\xFF\xFE" "A\0\xE9\0", 6),   true,  "\xEF\xBB\xBF" "A\xC3\xA9",    false, 2},
        {"utf16be",    std::string("\xFE\xFF\0A\x20\xAC", 6),    true,  "\xEF\xBB\xBF" "A\xE2\x82\xAC", false, 3},
        {"utf32le",    std::string("\xFF\xFE\0\0A\0\0\0", 8),    false, "",                            false, 4},
        {"empty",      "",                                        true,  "",                            false, 0},
        // No mark and not UTF-8: Windows-1252 when a byte is one of its own, else Latin-1.
        {"latin1",     "caf\xE9",                                 true,  "caf\xC3\xA9",                 true,  0},
        {"win1252",    "\x93q\x94 \x80",                          true,  "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC", true, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLString path = WriteFile(row.name, row.bytes);
        CVLString text("old");
        // The flag starts opposite to the expected value, and the mark at −1, so a call that set
        // neither would fail.
        bool local = !row.local8Bit;
        int mark = -1;
        EXPECT_EQ(text.LoadFromFile(path, &local, &mark), row.ok) << row.name;
        EXPECT_EQ(StdStr(text), row.text) << row.name;
        EXPECT_EQ(mark, row.mark) << row.name;
        // The local-8-bit flag is checked only for loads that succeed.
        if (row.ok) {
            EXPECT_EQ(local, row.local8Bit) << row.name;
        }
    }
}

// Rename -------------------------------------------------------------------------------------------

TEST_F(FileTest, RenameRulesAndModes)
{
    CVLFile unnamed;
    EXPECT_FALSE(unnamed.Rename(CVLString(Path("x").c_str()), true));
    EXPECT_STREQ(unnamed.GetLastError().GetBufferPtr(), "Unable to rename file with no name.");

    CVLFile file(WriteFile("a", "alpha"));
    CVLString fresh(Path("fresh").c_str());
    // After the rename the object carries the new name, and the file there has mode 0700.
    ASSERT_TRUE(file.Rename(fresh, false));
    EXPECT_EQ(StdStr(file.GetFileName()), StdStr(fresh));
    struct stat info;
    ASSERT_EQ(stat(fresh.GetBufferPtr(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_FALSE(CVLFile::DoesFileExist(CVLString(Path("a").c_str())));

    CVLString target = WriteFile("target", "old");
    // Mode 0640 on the target shows that overwriting keeps the target's mode, not the source's.
    ASSERT_EQ(chmod(target.GetBufferPtr(), 0640), 0);
    EXPECT_FALSE(file.Rename(target, false));
    EXPECT_STREQ(file.GetLastError().GetBufferPtr(), "Target already exists, overwrite not specified.");
    ASSERT_TRUE(file.Rename(target, true));
    // A successful rename clears the error left by the refused one.
    EXPECT_TRUE(file.GetLastError().GetLength() == 0);
    ASSERT_EQ(stat(target.GetBufferPtr(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadAll(target), "alpha");

    // Renaming a file over its own name must not delete it.
    EXPECT_TRUE(file.Rename(target, true));
    EXPECT_EQ(ReadAll(target), "alpha");

    CVLMemFile mem;
    // A memory file cannot be renamed.
    EXPECT_FALSE(mem.Rename(target, true));
}

// Temporary files ------------------------------------------------------------------------------------

TEST_F(FileTest, TemporaryNamesAndFallback)
{
    CVLString dir((m_dir.path().toStdString() + "/").c_str());
    CVLString name;
    ASSERT_TRUE(CVLFile::GetTempFilename(name, dir));
    EXPECT_EQ(StdStr(name).rfind(m_dir.path().toStdString() + "/VLf", 0), 0u) << StdStr(name);
    // The name is the folder, "/VLf" and six more characters: the folder path's length + 10.
    EXPECT_EQ(StdStr(name).size(), m_dir.path().toStdString().size() + 10);
    EXPECT_TRUE(vl_isfile(name));

    // The fallback counts on from the plain prefix: 1, 2, ... 9, then 10.
    CVLString prefix(Path("VLtemp1700000000").c_str());
    CVLString taken;
    ASSERT_TRUE(CVLFile::GetFallbackTempFilename(taken, prefix));
    // While no file has the plain prefix, the prefix itself is used. Each call then creates its
    // file, so the next call appends a counter.
    EXPECT_EQ(StdStr(taken), StdStr(prefix));
    ASSERT_TRUE(CVLFile::GetFallbackTempFilename(taken, prefix));
    EXPECT_EQ(StdStr(taken), StdStr(prefix) + "1");
    for (int i = 2; i <= 9; ++i)
        ASSERT_TRUE(CVLFile::GetFallbackTempFilename(taken, prefix));
    EXPECT_EQ(StdStr(taken), StdStr(prefix) + "9");
    ASSERT_TRUE(CVLFile::GetFallbackTempFilename(taken, prefix));
    EXPECT_EQ(StdStr(taken), StdStr(prefix) + "10");

    CVLString tmp;
    EXPECT_TRUE(CVLFile::GetTempDirectoryPath(tmp));
    EXPECT_EQ(StdStr(tmp), "/tmp/");

    CVLString folder;
    ASSERT_TRUE(CVLFile::CreateTempDirectory(folder, dir));
    // The created temporary folder comes back with a trailing separator.
    EXPECT_EQ(StdStr(folder).back(), '/');
    EXPECT_TRUE(vl_isdir(folder));

    CVLString withExt(dir);
    // withExt goes in as the folder and comes back as the full path of a new file ending in
    // ".txt".
    ASSERT_TRUE(CVLFile::CreateTemporaryFileWithExtension(withExt, "txt"));
    EXPECT_EQ(StdStr(withExt).substr(StdStr(withExt).size() - 4), ".txt");
    EXPECT_TRUE(vl_isfile(withExt));
}

TEST(TempFile, OwnedFileIsRemovedAndAdoptedFileIsNot)
{
    CVLString error;
    CVLString name;
    {
        std::unique_ptr<CVLTempFile> temp = CVLTempFile::CreateCVLTempFile(&error);
        ASSERT_TRUE(temp);
        EXPECT_TRUE(temp->OwnsFile());
        name = temp->GetFileName();
        EXPECT_TRUE(vl_isfile(name));
        ASSERT_TRUE(temp->Open(CVLFile::kOpenCreate));
        // The width 6 pads "data" with spaces, so 6 bytes are written.
        EXPECT_EQ(temp->WriteString("data", 6), 6u);
    }
    EXPECT_FALSE(CVLFile::DoesFileExist(name));

    CVLString kept;
    ASSERT_TRUE(CVLTempFile::GenerateTempFile(kept, &error));
    {
        std::unique_ptr<CVLTempFile> temp = CVLTempFile::CreateCVLTempFile();
        ASSERT_TRUE(temp);
        CVLString owned = temp->GetFileName();
        temp->Initialize(kept);  // removes its own file, adopts the other without owning it
        EXPECT_FALSE(CVLFile::DoesFileExist(owned));
        EXPECT_FALSE(temp->OwnsFile());
    }
    EXPECT_TRUE(CVLFile::DoesFileExist(kept));
    EXPECT_TRUE(vl_remove(kept));
}

// Sub-files ---------------------------------------------------------------------------------------

TEST_F(FileTest, SubFileSeesOnlyItsWindow)
{
    CVLString path = WriteFile("window", "01\xFE\xFF"
                                         "456789");
    // The window starts at byte 2 and spans 5 bytes: FE FF '4' '5' '6'.
    CVLSubFile sub(path, 2, 5);
    EXPECT_EQ(sub.GetLength(), 5u);
    EXPECT_FALSE(sub.OpenReadWrite());
    unsigned expected = 0;
    CVLFile::baseCRC32("\xFE\xFF"
                       "456",
                       5, expected);
    EXPECT_EQ(sub.GetCRC32(), expected);
    // The byte-order mark is looked for at the start of the window, not of the file.
    EXPECT_EQ(sub.GetFileBOM(), CVLFile::kBOM_UTF16BE);

    ASSERT_TRUE(sub.OpenReadOnly());
    EXPECT_EQ(sub.GetPosition(), 0u);
    char bytes[16];
    EXPECT_EQ(sub.Read(bytes, sizeof(bytes)), 5u);
    EXPECT_EQ(std::string(bytes, 5), "\xFE\xFF"
                                     "456");
    EXPECT_TRUE(sub.IsAtEnd());
    EXPECT_EQ(sub.Read(bytes, 1), 0u);
    // Positions are relative to the window, so position 3 holds '5'.
    EXPECT_TRUE(sub.SeekTo(3u));
    EXPECT_EQ(sub.Read(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], '5');
    EXPECT_TRUE(sub.SeekToEnd(-1));
    // SeekToEnd(−1) within the 5-byte window lands at 4.
    EXPECT_EQ(sub.GetPosition(), 4u);
    EXPECT_EQ(sub.Write("x", 1), 0u);
    EXPECT_TRUE(sub.IsReadOnly());
}

// Other whole-file operations ----------------------------------------------------------------------

TEST_F(FileTest, ReplaceCharSequenceRewritesOnlyWhenChanged)
{
    CVLString path = WriteFile("replace", "a b\nc d\n");
    CVLFile file(path);
    // Every occurrence is replaced, not just the first.
    EXPECT_TRUE(file.ReplaceCharSequence(" ", "%20"));
    EXPECT_EQ(ReadAll(path), "a%20b\nc%20d\n");

    CMVDateTime before;
    // The modification time is set to a known value; a replacement with no match must leave the
    // file, and so that time, unchanged.
    ASSERT_TRUE(vl_stat_setmodifiedtime(path, CMVDateTime::FromSecondsSince1970(1000000000.0)));
    EXPECT_TRUE(file.ReplaceCharSequence("zzz", "y"));
    ASSERT_TRUE(vl_stat_getmodifiedtime(path, before));
    EXPECT_DOUBLE_EQ(before.GetSecondsSince1970(), 1000000000.0);  // not rewritten

    CVLFile missing(CVLString(Path("missing").c_str()));
    EXPECT_FALSE(missing.ReplaceCharSequence("a", "b"));
}

TEST(FileNames, SafeNamesAndParts)
{
    struct Row
    {
        const char* input;
        const char* safe;
    };
    // clang-format off
    const Row rows[] = {
        {"plain.txt",              "plain.txt"},
        {"  a:b;c*d?e+f|g<h>i  ",  "a_b_c_d_e_f_g_h_i"},
        {"x/y\\z\"w",              "x_y_z_w"},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLString name(row.input);
        CVLFile::MakeStringSafeForFilename(name);
        EXPECT_STREQ(name.GetBufferPtr(), row.safe) << row.input;
        // A name counts as safe exactly when making it safe would change nothing. The rows show
        // that forbidden characters become '_' and surrounding spaces are trimmed.
        EXPECT_EQ(CVLFile::IsStringSafeForFilename(CVLString(row.input)), strcmp(row.input, row.safe) == 0);
    }
    // The extension is taken from the final name only, after its last dot; the dot in the folder
    // "a.b" is ignored.
    EXPECT_STREQ(CVLFile::GetExtensionFromName(CVLString("/a.b/c.tar.gz")).GetBufferPtr(), "gz");
    EXPECT_STREQ(CVLFile::GetExtensionFromName(CVLString("/a.b/c")).GetBufferPtr(), "");
    // Backslashes count as separators too.
    EXPECT_STREQ(CVLFile::GetNameWithoutPath(CVLString("C:\\x\\y.doc")).GetBufferPtr(), "y.doc");
    CVLString dir("/a");
    CVLFile::AddDirSeperator(dir, '/');
    // A separator already at the end is not added twice.
    CVLFile::AddDirSeperator(dir, '/');
    EXPECT_STREQ(dir.GetBufferPtr(), "/a/");
}

TEST_F(FileTest, DirectorySizeAndWriteStringPadding)
{
    WriteFile("one", "12345");
    ASSERT_TRUE(vl_mkdir(CVLString(Path("sub").c_str())));
    WriteFile("sub/two", "123");
    double total = 0;
    // Without recursion only "one" counts (5 bytes); with it, sub/two adds 3, for 8.
    EXPECT_TRUE(CVLFile::GetDirectorySize(CVLString(m_dir.path().toUtf8().constData()), total, false));
    EXPECT_DOUBLE_EQ(total, 5.0);
    total = 0;
    EXPECT_TRUE(CVLFile::GetDirectorySize(CVLString(m_dir.path().toUtf8().constData()), total, true));
    EXPECT_DOUBLE_EQ(total, 8.0);
    total = 0;
    // A missing folder reports success with a size of 0.
    EXPECT_TRUE(CVLFile::GetDirectorySize(CVLString(Path("none").c_str()), total, true));
    EXPECT_DOUBLE_EQ(total, 0.0);

    CVLFile padded(CVLString(Path("padded").c_str()));
    ASSERT_TRUE(padded.Open(CVLFile::kOpenForReplace));
    // WriteString pads "ab" with spaces to width 5, but a width below the length (2 for "cdefg")
    // writes the whole text. Both calls return 5.
    EXPECT_EQ(padded.WriteString("ab", 5), 5u);
    EXPECT_EQ(padded.WriteString(CVLString("cdefg"), 2), 5u);
    padded.Close();
    EXPECT_EQ(ReadAll(padded.GetFileName()), "ab   cdefg");

    CVLFile append(padded.GetFileName());
    ASSERT_TRUE(append.OpenReadWriteAppend());
    append.Write("!", 1);
    append.Close();
    EXPECT_EQ(ReadAll(padded.GetFileName()), "ab   cdefg!");
    // Locking a range of a closed file returns −1.
    EXPECT_EQ(append.LockRange(0, 1), -1);  // closed
}

TEST_F(FileTest, OpenFlagsKeepTruncateAndAppend)
{
    struct Row
    {
        const char* name;
        int flags;
        const char* expected;
    };
    // clang-format off
    const Row rows[] = {
        {"replace",   CVLFile::kOpenForReplace,                       "XY"},
        {"create",    CVLFile::kOpenCreate,                           "XY"},
        {"keep",      CVLFile::kOpenKeepContents,                     "XYcdef"},
        {"append",    CVLFile::kOpenKeepContents | CVLFile::kOpenAppend, "abcdefXY"},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLString path = WriteFile(row.name, "abcdef");
        CVLFile file(path);
        ASSERT_TRUE(file.Open(row.flags)) << row.name;
        EXPECT_EQ(file.Write("XY", 2), 2u);
        char byte;
        // Files opened with these flags are write-only, so Read yields nothing.
        EXPECT_EQ(file.Read(&byte, 1), 0u);  // write-only
        file.Close();
        EXPECT_EQ(ReadAll(path), row.expected) << row.name;
    }
    CVLString created(Path("new").c_str());
    CVLFile file(created);
    // A keeping open creates a missing file.
    ASSERT_TRUE(file.Open(CVLFile::kOpenKeepContents));
    file.Close();
    EXPECT_TRUE(CVLFile::DoesFileExist(created));
    CVLFile readOnly(CVLString(Path("absent").c_str()));
    // Opening a missing file for reading fails and creates nothing.
    EXPECT_FALSE(readOnly.Open(CVLFile::kOpenForRead));
    EXPECT_FALSE(CVLFile::DoesFileExist(readOnly.GetFileName()));
}

TEST(FileTempNames, FallbackWhenTheFolderCannotHoldOne)
{
    // mkstemp fails in a folder that does not exist: the name falls back to /tmp/VLtemp<time>.
    long long before = static_cast<long long>(time(nullptr));
    CVLString name;
    ASSERT_TRUE(CVLFile::GetTempFilename(name, CVLString("/nonexistent-folder-for-vl-tests/")));
    long long after = static_cast<long long>(time(nullptr));
    std::string text(name.GetBufferPtr(), name.GetLength());
    ASSERT_EQ(text.rfind("/tmp/VLtemp", 0), 0u) << text;
    std::string digits = text.substr(strlen("/tmp/VLtemp"));
    ASSERT_FALSE(digits.empty());
    long long stamp = std::stoll(digits);
    // Either the time itself or the time followed by a counter digit or two.
    bool plain = stamp >= before && stamp <= after;
    // For example, with before at 1700000000, a name ending in 170000000012 gives stamp / 100 =
    // 1700000000, within the range.
    bool counted = (stamp / 10 >= before && stamp / 10 <= after) || (stamp / 100 >= before && stamp / 100 <= after);
    EXPECT_TRUE(plain || counted) << text;
    EXPECT_TRUE(vl_isfile(name));
    EXPECT_TRUE(vl_remove(name));
}

TEST_F(FileTest, RenameAcrossDevicesCopiesAndRemovesTheSource)
{
    struct stat here, shm;
    // Skipped when /dev/shm is missing, lies on the same device as the temporary folder, or is not
    // writable.
    if (stat(Root().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    std::string data(100000, 'm');
    CVLString source = WriteFile("mover", data);
    // The process id in the name keeps concurrent runs from colliding.
    CVLString target(("/dev/shm/vl-rename-" + std::to_string(getpid())).c_str());
    CVLFile file(source);
    // Across devices the rename must copy the content and remove the source, then take the new
    // name.
    ASSERT_TRUE(file.Rename(target, false)) << file.GetLastError().GetBufferPtr();
    EXPECT_FALSE(CVLFile::DoesFileExist(source));
    EXPECT_EQ(ReadAll(target), data);
    EXPECT_EQ(StdStr(file.GetFileName()), StdStr(target));
    EXPECT_TRUE(vl_remove(target));
}
