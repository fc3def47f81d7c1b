/*
 * Exercises the file-system helpers in two groups. The pure path-string functions (directory and
 * filename split, join, repo-path pieces, resolving any input to a full path) are checked
 * table-driven. Operations that touch the disk (mkdir, copy, rename, remove, listings, directory
 * scans, permissions, modified times, temporary files) run inside a fresh QTemporaryDir per test
 * through the FileSystemTest fixture. Small helpers turn std::string into CVLString and flatten a
 * CVLStringList into a set, so listing order does not matter. A timing check bounds
 * vl_sleepmilliseconds.
 */
#include "CMVDateTime.h"
#include "CVLString.h"
#include "CVLStringList.h"
#include "VLFileSystem.h"
#include "TestStrings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CVLString S(const std::string& s)
{
    // Passes the bytes with an explicit length through the Raw constructor; the size is narrowed
    // to unsigned.
    return CVLString(CVLString::Raw, s.data(), static_cast<unsigned>(s.size()));
}

// CVLStringList is indexed from 1 to GetCount inclusive. Collecting into a set makes comparisons
// ignore order and collapse duplicates.
std::set<std::string> ToSet(const CVLStringList& list)
{
    std::set<std::string> out;
    for (unsigned i = 1; i <= list.GetCount(); ++i)
        out.insert(StdStr(*list.GetStringAt(i)));
    return out;
}

class FileSystemTest : public ::testing::Test
{
protected:
    // Without a valid temporary directory every Path() would point under an unusable root, so the
    // test stops here.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Root() const { return m_dir.path().toStdString(); }
    std::string Path(const std::string& name) const { return Root() + "/" + name; }
    // Creates or truncates the file with mode 0644 and writes the bytes with POSIX calls. The
    // default single byte is what gives st_size 1 in AccessModesAndTimes. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void Touch(const std::string& name, const std::string& bytes = "x") const
    {
        int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    // Removed together with its contents when the fixture is destroyed, so each test starts from
    // an empty root.
    QTemporaryDir m_dir;
};

}  // namespace

// A nonzero separator keeps a trailing separator and a zero one drops it: "/a/b/c.txt" gives
// "/a/b/" with '/' and "/a/b" with 0. A path without any separator comes back whole, with the
// nonzero separator appended ("c.txt/"). Backslash is recognised as a separator as well.
TEST(PathFunctions, DirectoryPart)
{
    struct Row
    {
        const char* path;
        char separator;
        const char* expected;
    };
    // clang-format off
    const Row rows[] = {
        {"/a/b/c.txt",  '/',  "/a/b/"},
        {"/a/b/c.txt",  0,    "/a/b"},
        {"c.txt",       0,    "c.txt"},
        {"c.txt",       '/',  "c.txt/"},
        {"",            '/',  ""},
        {"C:\\x\\y.doc", 0,   "C:\\x"},
        {"C:\\x\\y.doc", '/', "C:\\x\\"},
        {"/a/b/",       0,    "/a/b"},
        {"/c.txt",      0,    "/"},   // the root stays a folder
    };
    // clang-format on
    for (const Row& row : rows) {
        // Pre-filled with "junk" so the empty-input row proves the output is cleared.
        CVLString result("junk");
        GetDirectoryFromFullFilePathname(CVLString(row.path), result, row.separator);
        EXPECT_EQ(StdStr(result), row.expected) << row.path << " sep " << int(row.separator);
    }
    CVLString inPlace("/a/b/c.txt");
    // Input and output are the same object, so the function must read the path before writing its
    // result.
    GetDirectoryFromFullFilePathname(inPlace, inPlace, '/');
    EXPECT_EQ(StdStr(inPlace), "/a/b/");
}

// In the join rows, a zero separator behaves as '/'. A folder that already ends in a separator, or
// a name that starts with one, does not get a doubled separator ("/a/" + "b" and "/a" + "/b" both
// give "/a/b").
TEST(PathFunctions, JoinAndSplit)
{
    struct JoinRow
    {
        const char* folder;
        const char* name;
        char separator;
        const char* expected;
    };
    // clang-format off
    const JoinRow joins[] = {
        {"/a/",    "b",   0,    "/a/b"},
        {"",       "b",   0,    "b"},
        {"/a",     "b",   0,    "/a/b"},
        {"/a",     "/b",  '/',  "/a/b"},
        {"C:\\x",  "y",   '\\', "C:\\x\\y"},
        {"/a\\x",  "y",   '\\', "/a\\x/y"},   // a folder with '/' gets '/'
    };
    // clang-format on
    for (const JoinRow& row : joins) {
        CVLString result;
        GetFullFilePathnameFromDirectoryAndFilename(CVLString(row.folder), CVLString(row.name), result, row.separator);
        EXPECT_EQ(StdStr(result), row.expected) << row.folder << " + " << row.name;
    }

    struct SplitRow
    {
        const char* path;
        const char* fileName;
        const char* root;
        const char* repoPath;
        const char* repoPathWithSlash;
        const char* repoFile;
    };
    // clang-format off
    const SplitRow splits[] = {
        {"/a/b/c.txt",   "c.txt", "a",     "a/b",  "a/b/",  "c.txt"},
        {"\\\\/proj/x",  "x",     "proj",  "proj", "proj/", "x"},
        {"c.txt",        "c.txt", "c.txt", "",     "",      "c.txt"},
        {"dir\\f.txt",   "f.txt", "dir\\f.txt", "", "",     "dir\\f.txt"},
    };
    // clang-format on
    for (const SplitRow& row : splits) {
        // One output object is reused across five calls, so each call must overwrite the previous
        // result.
        CVLString out;
        GetFilenameFromFullFilePathname(CVLString(row.path), out);
        EXPECT_EQ(StdStr(out), row.fileName) << row.path;
        // The repo-path functions skip a leading run of '/' and '\' and then split only at '/'. So
        // "\\/proj/x" has root "proj", while "dir\f.txt" comes back whole as root and repo file,
        // even though GetFilenameFromFullFilePathname splits it at the backslash into "f.txt".
        GetRootFromRepoPath(CVLString(row.path), out);
        EXPECT_EQ(StdStr(out), row.root) << row.path;
        GetPathFromFullRepoPath(CVLString(row.path), out, false);
        EXPECT_EQ(StdStr(out), row.repoPath) << row.path;
        GetPathFromFullRepoPath(CVLString(row.path), out, true);
        EXPECT_EQ(StdStr(out), row.repoPathWithSlash) << row.path;
        GetFilenameFromFullRepoPath(CVLString(row.path), out);
        EXPECT_EQ(StdStr(out), row.repoFile) << row.path;
    }
    // Only a leading '/' makes a full path; the empty string does not count.
    EXPECT_TRUE(vl_isfullpath(CVLString("/x")));
    EXPECT_FALSE(vl_isfullpath(CVLString("x/")));
    EXPECT_FALSE(vl_isfullpath(CVLString()));
}

TEST(PathFunctions, FullPathFromAnyInput)
{
    CVLString cwd;
    ASSERT_TRUE(vl_getcwd(cwd));
    struct Row
    {
        const char* input;
        std::string expected;
        bool single;
    };
    const Row rows[] = {
        {"*", StdStr(cwd), false},
        {".", StdStr(cwd), true},
        {"/abs/path", "/abs/path", true},
        {"/abs/dir/*", "/abs/dir/", false},
        {"rel/f.txt", StdStr(cwd) + "/rel/f.txt", true},
        {"rel\\*", StdStr(cwd) + "/rel\\", false},
    };
    for (const Row& row : rows) {
        CVLString result;
        // Starts as the opposite of the expected value, so the test sees that the function
        // actually writes it.
        bool single = !row.single;
        EXPECT_TRUE(GetFullPathFromAnyPathInput(CVLString(row.input), result, &single)) << row.input;
        EXPECT_EQ(StdStr(result), row.expected) << row.input;
        EXPECT_EQ(single, row.single) << row.input;
    }
}

TEST_F(FileSystemTest, RecursiveMkdirCreatesEveryLevelWith0755)
{
    // A known umask makes the 0755 check deterministic; the previous mask is put back after the
    // recursive mkdir.
    mode_t old = umask(022);
    std::string deep = Path("x/y/z/");
    // Without the recursive flag, missing parents make mkdir fail with ENOENT.
    EXPECT_FALSE(vl_mkdir(S(deep), false));
    EXPECT_EQ(errno, ENOENT);
    ASSERT_TRUE(vl_mkdir(S(deep), true));
    umask(old);
    for (const char* level : {"x", "x/y", "x/y/z"}) {
        struct stat info;
        ASSERT_EQ(stat(Path(level).c_str(), &info), 0) << level;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0755u) << level;
    }
    // Even with the recursive flag, an existing directory is refused with EEXIST.
    EXPECT_FALSE(vl_mkdir(S(Path("x")), true));  // exists
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(vl_isdir(S(Path("x/y"))));
    EXPECT_FALSE(vl_isfile(S(Path("x/y"))));
    // Only the leaf is removed; "x/y" stays in place.
    EXPECT_TRUE(vl_rmdir(S(Path("x/y/z"))));
    EXPECT_FALSE(vl_isdir(S(Path("x/y/z"))));
}

TEST_F(FileSystemTest, CopyWholeFileAndRefusals)
{
    // The marker bytes at index 131071 and at the last index make the content non-uniform; the
    // checks below compare only the size.
    std::string data(300000, 'q');
    data[131071] = 'A';
    data[299999] = 'Z';
    Touch("src", data);
    // Starts as true, so a successful copy must clear it.
    bool diskFull = true;
    ASSERT_TRUE(vl_copy(S(Path("src")), S(Path("dst")), false, &diskFull));
    EXPECT_FALSE(diskFull);
    struct stat info;
    ASSERT_EQ(stat(Path("dst").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 300000);

    // With the third argument true, an existing destination is refused with EEXIST.
    EXPECT_FALSE(vl_copy(S(Path("src")), S(Path("dst")), true));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(vl_copy(S(Path("missing")), S(Path("dst2")), false));
    EXPECT_EQ(errno, ENOENT);

    // Copying onto itself must leave the data alone.
    EXPECT_FALSE(vl_copy(S(Path("src")), S(Path("src")), false));
    // The size is rechecked after the refused self-copy to show that the source was not truncated.
    ASSERT_EQ(stat(Path("src").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 300000);

    EXPECT_TRUE(vl_rename(S(Path("dst")), S(Path("moved"))));
    EXPECT_TRUE(vl_remove(S(Path("moved"))));
    // A second remove of the same path fails and sets errno to ENOENT.
    EXPECT_FALSE(vl_remove(S(Path("moved"))));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileSystemTest, ListingsAndScans)
{
    Touch("a.txt");
    Touch("b.log");
    ASSERT_TRUE(vl_mkdir(S(Path("sub"))));
    Touch("sub/c.txt");
    // "link" is a relative symlink to "sub", so its target text is three bytes long.
    ASSERT_EQ(symlink("sub", Path("link").c_str()), 0);

    CVLStringList files;
    // Returns bare names of regular files only: the subfolder and the link are left out, and there
    // is no recursion into sub.
    ASSERT_TRUE(GetFileListForDirectory(S(Root()), files));
    EXPECT_EQ(ToSet(files), (std::set<std::string>{"a.txt", "b.log"}));
    CVLStringList txt;
    CVLString suffix(".txt");
    ASSERT_TRUE(GetFileListForDirectory(S(Root()), txt, &suffix));
    EXPECT_EQ(ToSet(txt), (std::set<std::string>{"a.txt"}));
    // Both a file path and a missing path make the listing fail.
    EXPECT_FALSE(GetFileListForDirectory(S(Path("a.txt")), txt));
    EXPECT_FALSE(GetFileListForDirectory(S(Path("none")), txt));

    CVLStringList dirs;
    ASSERT_TRUE(GetDirListForDirectory(S(Root()), dirs));
    // Only subfolder names appear: the link to a folder counts as one, and "." and ".." are left
    // out.
    EXPECT_EQ(ToSet(dirs), (std::set<std::string>{"sub", "link"}));

    CVLStringList all;
    ASSERT_TRUE(GetFileAndDirectoryListFromPath(S(Root()), all, true, true));
    EXPECT_EQ(ToSet(all), (std::set<std::string>{Root(), Path("a.txt"), Path("b.log"), Path("sub"), Path("sub/c.txt"),
                                                 Path("link")}));
    CVLStringList flat;
    ASSERT_TRUE(GetFileAndDirectoryListFromPath(S(Root()), flat, false, false));
    // With both flags false only four entries are returned.
    EXPECT_EQ(flat.GetCount(), 4u);
    CVLStringList single;
    ASSERT_TRUE(GetFileAndDirectoryListFromPath(S(Path("a.txt")), single, true, true));
    // A file path lists just itself.
    EXPECT_EQ(ToSet(single), (std::set<std::string>{Path("a.txt")}));

    EXPECT_TRUE(vl_issymlink(S(Path("link"))));
    // Returns the length of the link's target ("sub" gives 3) and -1 for a path that is not a
    // symlink.
    EXPECT_EQ(vl_symlinksize(S(Path("link"))), 3);
    EXPECT_EQ(vl_symlinksize(S(Path("a.txt"))), -1);

    // Plain scan sees every entry including "." and "..".
    VLDirScan* scan = nullptr;
    CVLString name;
    std::set<std::string> seen;
    // The start call already returns the first entry in name, which is why a do-while loop is
    // used: the first entry is stored before the next call. The six entries are ".", "..", the two
    // files, sub and link.
    ASSERT_TRUE(vl_startscandir(S(Root()), scan, name));
    do
        seen.insert(StdStr(name));
    while (vl_scandirnext(scan, name));
    vl_scandirclose(scan);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_FALSE(vl_startscandir(S(Path("none")), scan, name));
    // A failed start leaves the scan handle null.
    EXPECT_EQ(scan, nullptr);

    // The extended scan reports folders and gives the working directory back.
    CVLString before;
    ASSERT_TRUE(vl_getcwd(before));
    std::set<std::string> folders;
    bool isDir = false;
    ASSERT_TRUE(vl_startscandirExt(S(Root()), scan, name, isDir));
    do {
        if (isDir)
            folders.insert(StdStr(name));
    } while (vl_scandirnextExt(scan, name, isDir));
    vl_scandircloseExt(scan);
    // The link is not reported as a folder, so the extended scan does not follow symlinks when it
    // sets isDir.
    EXPECT_EQ(folders, (std::set<std::string>{".", "..", "sub"}));
    CVLString after;
    ASSERT_TRUE(vl_getcwd(after));
    EXPECT_EQ(StdStr(after), StdStr(before));
}

TEST_F(FileSystemTest, AccessModesAndTimes)
{
    Touch("f");
    CVLString f = S(Path("f"));
    struct stat info;
    // Besides the check, 'r' fills the stat buffer that is passed in.
    EXPECT_TRUE(vl_access(f, 'r', &info));
    EXPECT_EQ(info.st_size, 1);
    EXPECT_TRUE(vl_access(f, 'e'));
    EXPECT_FALSE(vl_access(S(Path("none")), 'e'));
    EXPECT_EQ(vl_stat(S(Path("none")), &info), -1);

    // Starting from 0664, the read-only call gives 0444 and the read-write call then gives 0644,
    // so group write is not brought back.
    ASSERT_TRUE(vl_chmod(f, 0664));
    ASSERT_TRUE(vl_chmod_readonly(f));
    ASSERT_EQ(stat(Path("f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_TRUE(vl_is_chmod_readonly(f));
    ASSERT_TRUE(vl_chmod_readwrite(f));
    ASSERT_EQ(stat(Path("f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_FALSE(vl_is_chmod_readonly(f));

    // Round trip of the modified time. GetSeconds is expected to differ from GetSecondsSince1970
    // by a fixed offset.
    CMVDateTime when = CMVDateTime::FromSecondsSince1970(1234567890.0);
    ASSERT_TRUE(vl_stat_setmodifiedtime(f, when));
    CMVDateTime read;
    ASSERT_TRUE(vl_stat_getmodifiedtime(f, read));
    EXPECT_TRUE(read.IsSet());
    EXPECT_DOUBLE_EQ(read.GetSecondsSince1970(), 1234567890.0);
    EXPECT_DOUBLE_EQ(read.GetSeconds(), 1234567890.0 + 62167219200.0);
    ASSERT_TRUE(vl_lstat_getmodifiedtime(f, read));
    EXPECT_DOUBLE_EQ(read.GetSecondsSince1970(), 1234567890.0);
    // A default-constructed CMVDateTime is refused when setting the time.
    EXPECT_FALSE(vl_stat_setmodifiedtime(f, CMVDateTime()));
    EXPECT_FALSE(vl_stat_getmodifiedtime(S(Path("none")), read));

    CVLString templ = S(Path("tmpXXXXXX"));
    // The trailing X characters are replaced in place, and the file is created, so it can be
    // opened right away.
    ASSERT_TRUE(vl_mktemp(templ));
    EXPECT_NE(StdStr(templ), Path("tmpXXXXXX"));
    EXPECT_TRUE(vl_isfile(templ));
    int fd = vl_open(templ, O_RDONLY);
    EXPECT_GE(fd, 0);
    close(fd);
}

TEST(FileSystemSleep, SleepsAtLeastTheGivenTime)
{
    auto start = std::chrono::steady_clock::now();
    vl_sleepmilliseconds(30);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The lower bound is the requested time; the upper bound is loose so that scheduler delay does
    // not fail the test.
    EXPECT_GE(elapsed.count(), 30);
    EXPECT_LT(elapsed.count(), 1000);
}
