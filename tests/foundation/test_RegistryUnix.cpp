#include "RegistryUnix.h"
#include "../AsUnprivilegedUser.h"
#include "../TempHome.h"
#include "FailingSystemCalls.h"
#include "FileSizeLimitGuard.h"
#include "PrivateFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <langinfo.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs CacheOf(const CVLRegistryInd& store)
{
    Pairs result;
    for (unsigned i = 1; i <= store.GetCache().GetPairCount(); ++i) {
        const NamedPair* pair = store.GetCache().GetPairAt(i);
        result.emplace_back(StdStr(pair->GetKey()), StdStr(pair->GetValue()));
    }
    return result;
}

// Exposes the protected reading and creating steps.
class TestRegistry : public CVLRegistry
{
public:
    using CVLRegistry::CVLRegistry;
    using CVLRegistry::InitFromFile;
    using CVLRegistry::InitRegState;
};

// The C library's character encoding (LC_CTYPE) switched for one scope. A locale the system lacks
// is compiled with localedef into a folder of the test's own and found through LOCPATH, so the
// machine's locale list is never changed; the old locale and LOCPATH come back at the end.
class ScopedCtypeLocale
{
public:
    // name like "ru_RU.KOI8-R": source "ru_RU", character map "KOI8-R". folder receives the
    // compiled locale when one is needed. Active() tells whether the switch took place.
    ScopedCtypeLocale(const std::string& name, const std::string& folder)
    {
        m_OldLocale = std::setlocale(LC_CTYPE, nullptr);
        const char* oldPath = std::getenv("LOCPATH");
        m_HadPath = oldPath != nullptr;
        if (m_HadPath)
            m_OldPath = oldPath;
        if (std::setlocale(LC_CTYPE, name.c_str()) != nullptr) {
            m_Active = true;
            return;
        }
        const size_t dot = name.find('.');
        if (dot == std::string::npos)
            return;
        const std::string command = "localedef -c -i '" + name.substr(0, dot) + "' -f '" + name.substr(dot + 1) +
                                    "' '" + folder + "/" + name + "' >/dev/null 2>&1";
        // localedef exits 1 for mere warnings ("-c" still writes the locale); the setlocale
        // below is the real test.
        const int ignored = std::system(command.c_str());
        (void)ignored;
        ::setenv("LOCPATH", folder.c_str(), 1);
        m_Active = std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
    }

    ~ScopedCtypeLocale()
    {
        if (m_HadPath)
            ::setenv("LOCPATH", m_OldPath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        std::setlocale(LC_CTYPE, m_OldLocale.c_str());
    }

    ScopedCtypeLocale(const ScopedCtypeLocale&) = delete;
    ScopedCtypeLocale& operator=(const ScopedCtypeLocale&) = delete;

    bool Active() const { return m_Active; }

private:
    std::string m_OldLocale;
    std::string m_OldPath;
    bool m_HadPath = false;
    bool m_Active = false;
};

// Every test gets a fresh home folder of its own.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_TempHome.Make("/tmp/vlregtestXXXXXX", ""));
        m_Home = m_TempHome.Home();
        m_Folder = m_Home + "/.molvar";
        m_File = m_Folder + "/vlurlredirector.conf";
    }

    void TearDown() override
    {
        // A test may have left the folder read-only; give it back to the owner so it can be deleted.
        std::error_code ec;
        fs::permissions(m_Folder, fs::perms::owner_all, fs::perm_options::add, ec);
        m_TempHome.Remove();
    }

    // The redirector's store, constructed the way the preferences do it.
    static void MakeRedirectorStore(CVLRegistry& store) { store.SetClientID(kClientID_URLRedirector); }

    void WriteSettings(const std::string& bytes)
    {
        fs::create_directories(m_Folder);
        WriteFile(m_File, bytes);
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempHome m_TempHome;
    std::string m_Home;
    std::string m_Folder;
    std::string m_File;
};

// ------------------------------------------------------------------------------------------------
// Locating, creating and carrying over the file

TEST_F(RegistryTest, FirstInitCreatesFolderAndEmptyFile)
{
    CVLRegistry store(static_cast<ClientID>(0), kRegKeyLocation_NotSet, nullptr);
    MakeRedirectorStore(store);
    EXPECT_EQ(store.Init(), 0);
    EXPECT_EQ(StdStr(store.GetFilePath()), m_File);
    EXPECT_EQ(store.GetLocation(), kRegKeyLocation_User);
    EXPECT_EQ(StdStr(store.GetLastError()), m_File + " could not be read or is blank.\n");
    EXPECT_TRUE(fs::is_directory(m_Folder));
    ASSERT_TRUE(fs::is_regular_file(m_File));
    EXPECT_EQ(fs::file_size(m_File), 0u);
}

TEST_F(RegistryTest, MissingFileIsCopiedFromTheOldPlaceInHome)
{
    const std::string oldFile = m_Home + "/vlurlredirector.conf";
    WriteFile(oldFile, "openpref:2\r\nclientloc:/Applications/x.app\n");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 1);
    CVLString value;
    EXPECT_TRUE(store.GetProperty("openpref", value));
    EXPECT_EQ(StdStr(value), "2");
    EXPECT_EQ(ReadFile(m_File), "openpref:2\r\nclientloc:/Applications/x.app\n");
    EXPECT_TRUE(fs::exists(oldFile));
}

TEST_F(RegistryTest, FilePathsByClient)
{
    struct Row
    {
        const char* name;
        ClientID id;
        RegKeyLocation location;
        const char* fileName;
        std::string expectedPath;
        RegKeyLocation expectedLocation;
    };
    // clang-format off
    const Row rows[] = {
        {"redirector default",      kClientID_URLRedirector,    kRegKeyLocation_NotSet, nullptr,              m_Home + "/.molvar/vlurlredirector.conf", kRegKeyLocation_User},
        {"project under molvar",    kClientID_Project,          kRegKeyLocation_User,   "p1.conf",            m_Home + "/.molvar/projects/p1.conf",     kRegKeyLocation_User},
        {"given name, location 0",  kClientID_SystemClientFile, kRegKeyLocation_NotSet, "/etc/vlclient.conf", "/etc/vlclient.conf",                     kRegKeyLocation_System},
        {"given name kept as is",   kClientID_SystemClientFile, kRegKeyLocation_User,   "rel/x.conf",         "rel/x.conf",                             kRegKeyLocation_User},
        {"system default",          kClientID_Server,           kRegKeyLocation_NotSet, nullptr,              "/etc/vlserver.conf",                     kRegKeyLocation_System},
        {"no default, user",        kClientID_UserFile,         kRegKeyLocation_User,   nullptr,              m_Home + "/",                             kRegKeyLocation_User},
        {"no default, not set",     kClientID_CGI,              kRegKeyLocation_NotSet, nullptr,              "/etc/",                                  kRegKeyLocation_NotSet},
    };
    // clang-format on
    for (const Row& row : rows) {
        TestRegistry store(row.id, row.location, row.fileName);
        store.InitRegState();
        EXPECT_EQ(StdStr(store.GetFilePath()), row.expectedPath) << row.name;
        EXPECT_EQ(store.GetLocation(), row.expectedLocation) << row.name;
    }
}

TEST_F(RegistryTest, MolvarBeingARegularFileLeavesItAloneAndSaysWhy)
{
    WriteFile(m_Folder, "not a folder");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 0);
    EXPECT_EQ(StdStr(store.GetLastError()),
              "The configuration file <" + m_File + "> did not exist and could not be created.");
    EXPECT_EQ(ReadFile(m_Folder), "not a folder");
    EXPECT_FALSE(store.SetProperty("k", "v"));
    EXPECT_EQ(ReadFile(m_Folder), "not a folder");
}

TEST_F(RegistryTest, MissingHomeFolderIsNotCreated)
{
    const std::string missing = m_Home + "/gone";
    ::setenv("HOME", missing.c_str(), 1);
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 0);
    EXPECT_EQ(StdStr(store.GetLastError()),
              "The configuration file <" + missing +
                  "/.molvar/vlurlredirector.conf> did not exist and could not be created.");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(RegistryTest, UnsetHomeTouchesNothing)
{
    const bool rootHadMolvar = fs::exists("/.molvar");
    ::unsetenv("HOME");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 0);
    EXPECT_TRUE(store.GetFilePath().IsEmpty());
    EXPECT_NE(StdStr(store.GetLastError()).find("HOME"), std::string::npos);
    EXPECT_FALSE(store.SetProperty("k", "v"));
    EXPECT_NE(StdStr(store.GetLastError()).find("HOME"), std::string::npos);
    if (!rootHadMolvar) {
        EXPECT_FALSE(fs::exists("/.molvar"));
    }
}

TEST_F(RegistryTest, UnreadableFileKeepsDefaultsAndIsNotTouched)
{
    WriteSettings("openpref:2\n");
    RunWherePermissionsApply(m_TempHome.Root(), [&]() {
        fs::permissions(m_File, fs::perms::owner_write, fs::perm_options::replace);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        EXPECT_EQ(store.Init(), 0);
        EXPECT_EQ(StdStr(store.GetLastError()), "Could not read configuration file: " + m_File + "\n");
        EXPECT_TRUE(store.GetCache().IsEmpty());
        fs::permissions(m_File, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    });
    EXPECT_EQ(ReadFile(m_File), "openpref:2\n");
}

TEST_F(RegistryTest, PipeOrFolderInPlaceOfTheFileIsNotRead)
{
    for (bool pipe : {true, false}) {
        fs::create_directories(m_Folder);
        if (pipe) {
            ASSERT_EQ(::mkfifo(m_File.c_str(), 0600), 0);  // opening it for reading would block
        } else {
            fs::create_directory(m_File);
        }
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        EXPECT_EQ(store.Init(), 0);
        EXPECT_EQ(StdStr(store.GetLastError()), "Could not read configuration file: " + m_File + "\n");
        fs::remove(m_File);
    }
}

TEST_F(RegistryTest, ReadingErrors)
{
    TestRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.InitFromFile(CVLString(""), nullptr), 0);
    EXPECT_EQ(StdStr(store.GetLastError()),
              "There was an error initializing the configuration file. The configuration file name was missing.");
    const std::string missing = m_Home + "/none.conf";
    EXPECT_EQ(store.InitFromFile(CVLString(missing.c_str()), nullptr), 0);
    EXPECT_EQ(StdStr(store.GetLastError()), "Could not read configuration file: " + missing + "\n");
}

// ------------------------------------------------------------------------------------------------
// The file format

TEST_F(RegistryTest, ReadingRules)
{
    struct Row
    {
        const char* name;
        std::string content;
        Pairs expected;  // ascending key order, as the cache holds them
    };
    // clang-format off
    const Row rows[] = {
        {"spaces around key, colon and value", "  key  :  a value  \n",     {{"key", "a value"}}},
        {"first colon splits",                 "url:http://h:80/x\n",       {{"url", "http://h:80/x"}}},
        {"no colon is a key with no value",    "lonely\n",                  {{"lonely", ""}}},
        {"leading colon is ignored",           ":value\nk:v\n",             {{"k", "v"}}},
        {"blank and white lines ignored",      "\n   \n\t\nk:v\n\n",        {{"k", "v"}}},
        {"CR LF reads like LF",                "a:1\r\nb:2\r\n",            {{"a", "1"}, {"b", "2"}}},
        {"CR dropped inside a line",           "a\r:1\r2\n",                {{"a", "12"}}},
        {"last line without line feed",        "a:1\nb:2",                  {{"a", "1"}, {"b", "2"}}},
        {"later duplicate wins",               "k:first\nk:second\n",       {{"k", "second"}}},
        {"keys differ in case",                "Key:1\nkey:2\n",            {{"Key", "1"}, {"key", "2"}}},
        {"UTF-8 mark not part of the key",     "\xEF\xBB\xBFopenpref:2\n",  {{"openpref", "2"}}},
        {"UTF-8 text kept",                    "name:caf\xC3\xA9\n",        {{"name", "caf\xC3\xA9"}}},
        {"only blank lines",                   "\n\n",                      {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        WriteSettings(row.content);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        EXPECT_EQ(store.Init(), row.expected.empty() ? 0 : 1) << row.name;
        EXPECT_EQ(CacheOf(store), row.expected) << row.name;
    }
}

TEST_F(RegistryTest, Utf16FileWithMarkIsDecoded)
{
    const std::string text = "openpref:2\r\nclientloc:/x y\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    WriteSettings(utf16);
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 1);
    EXPECT_EQ(CacheOf(store), (Pairs{{"clientloc", "/x y"}, {"openpref", "2"}}));
}

// Damaged files: what can be read is kept, and a save writes it so that it reads back the same.
TEST_F(RegistryTest, DamagedFileKeepsEveryLineThroughASave)
{
    struct Row
    {
        const char* name;
        std::string content;
        Pairs expected;
    };
    // clang-format off
    const Row rows[] = {
        {"zero byte between lines",      std::string("a:1\n\0b:2\n", 9),              {{"a", "1"}, {"b", "2"}}},
        {"zero byte inside a value",     std::string("a:x\0y\nb:2\n", 10),            {{"a", "xy"}, {"b", "2"}}},
        {"UTF-8 mark, stray byte",       "\xEF\xBB\xBFk\xCF:v\nopenpref:2\n",           {{"k\xEF\xBF\xBD", "v"}, {"openpref", "2"}}},
        {"UTF-8 mark, stray byte, zero", std::string("\xEF\xBB\xBFk\xFF:v\n\0\na:b\n", 14),
                                         {{"a", "b"}, {"k\xEF\xBF\xBD", "v"}}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSettings(row.content);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        EXPECT_EQ(store.Init(), 1);
        EXPECT_EQ(CacheOf(store), row.expected);
        ASSERT_TRUE(store.SetProperty("defaultclienttimeout", "2000"));

        CVLRegistry reread(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        EXPECT_EQ(reread.Init(), 1);
        EXPECT_EQ(CacheOf(reread), CacheOf(store));
        EXPECT_EQ(store.GetCache().GetPairCount(), row.expected.size() + 1);
    }
}

TEST_F(RegistryTest, CGIOverrideIndexesGoIntoTheList)
{
    WriteSettings("FormsPath.3:/f\nHTMLPath.7:/h\nFormsPathX:/no\nformspath.9:/no\nother:1\n");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    LList list(sizeof(int32_t));
    EXPECT_EQ(store.Init(&list), 1);
    std::vector<int32_t> indexes;
    for (unsigned i = 1; i <= list.GetCount(); ++i) {
        int32_t n = 0;
        list.GetItem(i, &n);
        indexes.push_back(n);
    }
    EXPECT_EQ(indexes, (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(store.GetCache().GetPairCount(), 5u);
}

TEST_F(RegistryTest, WritingOrderAndIndexedKeys)
{
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    store.Init();
    EXPECT_TRUE(store.SetProperty("clientloc", "/Applications/Corvane ALM Client.app"));
    EXPECT_TRUE(store.SetProperty("openpref", "1"));
    EXPECT_TRUE(store.SetProperty("defaultclienttimeout", "2000"));
    EXPECT_EQ(ReadFile(m_File),
              "openpref:1\ndefaultclienttimeout:2000\nclientloc:/Applications/Corvane ALM Client.app\n");

    EXPECT_TRUE(store.SetProperty("FormsPath", "/forms", 2));
    EXPECT_TRUE(store.SetProperty("Zed", "capital sorts before lower case"));
    EXPECT_EQ(ReadFile(m_File), "openpref:1\ndefaultclienttimeout:2000\nclientloc:/Applications/Corvane ALM "
                                "Client.app\nZed:capital sorts before lower case\nFormsPath.2:/forms\n");
    CVLString value;
    EXPECT_TRUE(store.GetProperty("FormsPath", value, 2));
    EXPECT_EQ(StdStr(value), "/forms");
    EXPECT_FALSE(store.IsDirty());

    CVLRegistry reread(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(reread.Init(), 1);
    EXPECT_EQ(CacheOf(reread), CacheOf(store));
}

// A key that begins with U+FEFF and sorts last is the file's first line: it must not be taken
// for a byte-order mark when the file is read again.
TEST_F(RegistryTest, KeyBeginningWithByteOrderMarkSurvivesSaveAndRead)
{
    for (const char* key : {"\xEF\xBB\xBF", "\xEF\xBB\xBFkey", "\xEF\xBB\xBF\xEF\xBB\xBFtwo marks"}) {
        SCOPED_TRACE(key);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        store.Init();
        ASSERT_TRUE(store.SetProperty("openpref", "1"));
        ASSERT_TRUE(store.SetProperty(key, "kept"));

        CVLRegistry reread(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        EXPECT_EQ(reread.Init(), 1);
        EXPECT_EQ(CacheOf(reread), CacheOf(store));
        fs::remove(m_File);
    }
    // Files without such a key stay as they were: no mark is added.
    CVLRegistry plain(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    plain.Init();
    ASSERT_TRUE(plain.SetProperty("openpref", "1"));
    EXPECT_EQ(ReadFile(m_File), "openpref:1\n");
}

TEST_F(RegistryTest, GetPropertyAbsentKey)
{
    WriteSettings("a:1\n");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    store.Init();
    CVLString value("untouched");
    EXPECT_FALSE(store.GetProperty("b", value));
    EXPECT_EQ(StdStr(value), "untouched");
    EXPECT_FALSE(store.GetProperty("b", value, CVLString("fallback")));
    EXPECT_EQ(StdStr(value), "fallback");
    EXPECT_FALSE(store.GetProperty("a", value, 1));
    EXPECT_TRUE(store.GetProperty("a", value, CVLString("fallback")));
    EXPECT_EQ(StdStr(value), "1");
}

TEST_F(RegistryTest, ValuesThatWouldBreakTheLineStructureAreRefused)
{
    WriteSettings("a:1\n");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    store.Init();
    struct Row
    {
        const char* key;
        const char* value;
        const char* expectedError;
    };
    // clang-format off
    const Row rows[] = {
        {"",       "v",            "Unable to set property with key .\n"},
        {"k",      "x\nopenpref:2", "Unable to set property with key k.\n"},
        {"k",      "x\r",          "Unable to set property with key k.\n"},
        {"a:b",    "v",            "Unable to set property with key a:b.\n"},
        {"a\nb",   "v",            "Unable to set property with key a\nb.\n"},
    };
    // clang-format on
    for (const Row& row : rows) {
        EXPECT_FALSE(store.SetProperty(row.key, row.value)) << row.key;
        EXPECT_EQ(StdStr(store.GetLastError()), row.expectedError);
    }
    EXPECT_EQ(ReadFile(m_File), "a:1\n");
}

TEST_F(RegistryTest, DeleteProperty)
{
    WriteSettings("a:1\nb:2\nc:3\n");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    store.Init();

    EXPECT_FALSE(store.DeleteProperty("x", false));
    EXPECT_EQ(StdStr(store.GetLastError()), "Unable to delete property with key x.\n");

    EXPECT_TRUE(store.DeleteProperty("b", false));
    EXPECT_EQ(ReadFile(m_File), "c:3\na:1\n");

    EXPECT_TRUE(store.DeleteProperty(CVLString("c"), true));
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(ReadFile(m_File), "c:3\na:1\n");
    EXPECT_TRUE(store.SaveProperties());
    EXPECT_EQ(ReadFile(m_File), "a:1\n");
}

TEST_F(RegistryTest, DeleteCGIOverride)
{
    struct Row
    {
        const char* name;
        std::string content;
        bool expected;
        std::string expectedError;
        std::string expectedFile;
    };
    // clang-format off
    const Row rows[] = {
        {"both present", "FormsPath.4:/f\nHTMLPath.4:/h\nx:1\n", true,  "",                                          "x:1\n"},
        {"forms absent", "HTMLPath.4:/h\nx:1\n",                 false, "Unable to delete property with key FormsPath.4", "HTMLPath.4:/h\nx:1\n"},
        {"html absent",  "FormsPath.4:/f\nx:1\n",                false, "Unable to delete property with key HTMLPath.4",  "x:1\n"},
    };
    // clang-format on
    for (const Row& row : rows) {
        WriteSettings(row.content);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        store.Init();
        EXPECT_EQ(store.DeleteCGIOverride(4), row.expected) << row.name;
        if (!row.expected) {
            EXPECT_EQ(StdStr(store.GetLastError()), row.expectedError) << row.name;
        }
        EXPECT_EQ(ReadFile(m_File), row.expectedFile) << row.name;
    }
}

TEST_F(RegistryTest, CacheOnlyWritesAtSaveOrDestruction)
{
    WriteSettings("a:1\n");
    {
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        store.Init();
        store.SetOnlyWriteSettingsToCache(true);
        EXPECT_TRUE(store.GetOnlyWriteSettingsToCache());
        EXPECT_TRUE(store.SetProperty("b", "2"));
        EXPECT_TRUE(store.DeleteProperty("a", false));
        EXPECT_EQ(ReadFile(m_File), "a:1\n");
        EXPECT_TRUE(store.SaveProperties());
        EXPECT_EQ(ReadFile(m_File), "b:2\n");
        EXPECT_TRUE(store.SetProperty("c", "3"));
        EXPECT_EQ(ReadFile(m_File), "b:2\n");
    }
    EXPECT_EQ(ReadFile(m_File), "c:3\nb:2\n");
    {
        // Not dirty: destruction leaves the file alone.
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        store.Init();
        store.SetOnlyWriteSettingsToCache(true);
        WriteFile(m_File, "changed:elsewhere\n");
    }
    EXPECT_EQ(ReadFile(m_File), "changed:elsewhere\n");
}

TEST_F(RegistryTest, CopyForUnitTestsMovesEverything)
{
    WriteSettings("a:1\nb:2\n");
    CVLRegistry source(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    source.Init();
    source.SetOnlyWriteSettingsToCache(true);
    source.SetProperty("c", "3");
    source.DeleteProperty("zz", false);  // leaves a last error

    CVLRegistry target(kClientID_Server, kRegKeyLocation_System, "/nowhere.conf");
    target.UpdatePropertyInCache(CVLString("old"), CVLString("x"));
    source.CopyForUnitTests(target);

    EXPECT_EQ(CacheOf(target), (Pairs{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(target.GetClientID(), kClientID_URLRedirector);
    EXPECT_EQ(target.GetLocation(), kRegKeyLocation_User);
    EXPECT_EQ(StdStr(target.GetFilePath()), m_File);
    EXPECT_TRUE(target.GetOnlyWriteSettingsToCache());
    EXPECT_TRUE(target.IsDirty());
    EXPECT_EQ(StdStr(target.GetLastError()), "Unable to delete property with key zz.\n");

    EXPECT_TRUE(source.GetCache().IsEmpty());
    EXPECT_FALSE(source.GetOnlyWriteSettingsToCache());
    EXPECT_FALSE(source.IsDirty());
    EXPECT_TRUE(source.GetLastError().IsEmpty());
}

// ------------------------------------------------------------------------------------------------
// Saving: the old file survives every failure

TEST_F(RegistryTest, FailedWriteLeavesOldFileAndNoTemporaryFile)
{
    WriteSettings("keep:me\n");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    ASSERT_EQ(store.Init(), 1);

    // A file-size limit makes the write fail part way, as a full disk would.
    FileSizeLimitGuard limit(4096);
    ASSERT_TRUE(limit.IsActive());
    const bool result = store.SetProperty("big", std::string(100000, 'x').c_str());
    limit.Restore();

    EXPECT_FALSE(result);
    EXPECT_EQ(StdStr(store.GetLastError()), std::strerror(EFBIG));
    EXPECT_EQ(ReadFile(m_File), "keep:me\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"vlurlredirector.conf"});
    CVLString value;
    EXPECT_FALSE(store.GetProperty("big", value));
    EXPECT_TRUE(store.GetProperty("keep", value));
}

// A save that failed left the old file whole; the store must then still hold what the file holds,
// so that the next successful save neither drops an earlier value nor a pair whose deletion failed.
TEST_F(RegistryTest, FailedSaveLeavesNothingForTheNextSaveToLose)
{
    struct Case
    {
        const char* name;
        std::function<bool(CVLRegistry&)> failingChange;
    };
    // clang-format off
    const Case cases[] = {
        {"new value of a kept key", [](CVLRegistry& s) { return s.SetProperty("keep", "changed"); }},
        {"new key",                 [](CVLRegistry& s) { return s.SetProperty("new", "value"); }},
        {"deleted key",             [](CVLRegistry& s) { return s.DeleteProperty("keep", false); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings("keep:me\nalso:1\n");
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        ASSERT_EQ(store.Init(), 1);
        {
            // Every one of these texts is longer than a byte: each save fails.
            FileSizeLimitGuard limit(1);
            ASSERT_TRUE(limit.IsActive());
            EXPECT_FALSE(c.failingChange(store));
        }
        EXPECT_EQ(ReadFile(m_File), "keep:me\nalso:1\n");
        CVLString value;
        EXPECT_TRUE(store.GetProperty("keep", value));
        EXPECT_EQ(StdStr(value), "me");
        EXPECT_FALSE(store.GetProperty("new", value));
        ASSERT_TRUE(store.SetProperty("other", "2")) << StdStr(store.GetLastError());
        EXPECT_EQ(ReadFile(m_File), "other:2\nkeep:me\nalso:1\n");
    }
}

// A writable file in a folder the user may not write (no temporary file can be made beside it)
// is written in place: the new text, the old mode, nothing left beside it; reached through a
// symbolic link, the link stays.
TEST_F(RegistryTest, ReadOnlyFolderSavesAWritableFileInPlace)
{
    WriteSettings("keep:me\n");
    ASSERT_EQ(::chmod(m_File.c_str(), 0640), 0);
    const std::string lockedFolder = m_Home + "/locked";
    const std::string lockedFile = lockedFolder + "/real.conf";
    const std::string linkedStore = m_Home + "/linked.conf";
    fs::create_directories(lockedFolder);
    WriteFile(lockedFile, "a:1\n");
    fs::create_symlink(lockedFile, linkedStore);
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;

    RunWherePermissionsApply(m_TempHome.Root(), [&]() {
        fs::permissions(m_Folder, readOnly, fs::perm_options::replace);
        fs::permissions(lockedFolder, readOnly, fs::perm_options::replace);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        ASSERT_EQ(store.Init(), 1);
        EXPECT_TRUE(store.SetProperty("new", "value")) << StdStr(store.GetLastError());
        EXPECT_TRUE(store.SaveProperties()) << StdStr(store.GetLastError());
        CVLRegistry linked(kClientID_URLRedirector, kRegKeyLocation_NotSet, linkedStore.c_str());
        ASSERT_EQ(linked.Init(), 1);
        EXPECT_TRUE(linked.SetProperty("b", "2")) << StdStr(linked.GetLastError());
        fs::permissions(m_Folder, fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(lockedFolder, fs::perms::owner_all, fs::perm_options::replace);
    });
    EXPECT_EQ(ReadFile(m_File), "new:value\nkeep:me\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"vlurlredirector.conf"});
    struct stat info;
    ASSERT_EQ(::stat(m_File.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    EXPECT_EQ(ReadFile(lockedFile), "b:2\na:1\n");
    EXPECT_TRUE(fs::is_symlink(linkedStore));
    std::vector<std::string> locked;
    for (const auto& entry : fs::directory_iterator(lockedFolder))
        locked.push_back(entry.path().filename().string());
    EXPECT_EQ(locked, std::vector<std::string>{"real.conf"});
}

// A file that does not exist yet needs the folder: there the save fails and says why.
TEST_F(RegistryTest, ReadOnlyFolderTakesNoNewFile)
{
    fs::create_directories(m_Folder);
    RunWherePermissionsApply(m_TempHome.Root(), [&]() {
        fs::permissions(m_Folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        EXPECT_EQ(store.Init(), 0);
        EXPECT_FALSE(store.SetProperty("new", "value"));
        EXPECT_EQ(StdStr(store.GetLastError()), "Configuration file error [" + m_File + "]: " + std::strerror(EACCES));
        fs::permissions(m_Folder, fs::perms::owner_all, fs::perm_options::replace);
    });
    EXPECT_FALSE(fs::exists(m_File));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
}

TEST_F(RegistryTest, SaveKeepsModeAndSymbolicLink)
{
    WriteSettings("a:1\n");
    ::chmod(m_File.c_str(), 0640);
    {
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        store.Init();
        EXPECT_TRUE(store.SetProperty("b", "2"));
    }
    struct stat info;
    ASSERT_EQ(::stat(m_File.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A settings file that is a link to a file elsewhere stays a link.
    const std::string real = m_Home + "/real.conf";
    fs::rename(m_File, real);
    fs::create_symlink(real, m_File);
    {
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        store.Init();
        EXPECT_TRUE(store.SetProperty("c", "3"));
    }
    EXPECT_TRUE(fs::is_symlink(m_File));
    EXPECT_EQ(ReadFile(real), "c:3\nb:2\na:1\n");
}

// A save never takes what a write into the file would not get: a read-only file stays as it is
// even in a writable folder, and a file another user owns stays theirs.
TEST_F(RegistryTest, FileTheUserCannotWriteIsNotReplaced)
{
    WriteSettings("keep:me\n");
    RunWherePermissionsApply(m_TempHome.Root(), [&]() {
        ASSERT_EQ(::chmod(m_File.c_str(), 0444), 0);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        ASSERT_EQ(store.Init(), 1);
        EXPECT_FALSE(store.SetProperty("new", "value"));
        EXPECT_EQ(StdStr(store.GetLastError()), "Configuration file error [" + m_File + "]: " + std::strerror(EACCES));
        EXPECT_FALSE(store.SaveProperties());
        EXPECT_EQ(StdStr(store.GetLastError()), "Configuration file error [" + m_File + "]: " + std::strerror(EACCES));
    });
    EXPECT_EQ(ReadFile(m_File), "keep:me\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"vlurlredirector.conf"});
    struct stat info;
    ASSERT_EQ(::stat(m_File.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

TEST_F(RegistryTest, WritableFileOfAnotherUserKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can prepare a file that another user owns";
    WriteSettings("keep:me\n");
    GiveToUnprivilegedUser(m_TempHome.Root());
    ASSERT_EQ(::chown(m_File.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(m_File.c_str(), 0666), 0);
    RunWherePermissionsApply("", [&]() {
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        ASSERT_EQ(store.Init(), 1);
        EXPECT_TRUE(store.SetProperty("new", "value")) << StdStr(store.GetLastError());
    });
    EXPECT_EQ(ReadFile(m_File), "new:value\nkeep:me\n");
    struct stat info;
    ASSERT_EQ(::stat(m_File.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST_F(RegistryTest, HardLinkedFileStaysLinked)
{
    WriteSettings("a:1\n");
    const std::string other = m_Home + "/other-name.conf";
    ASSERT_EQ(::link(m_File.c_str(), other.c_str()), 0);
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    ASSERT_EQ(store.Init(), 1);
    EXPECT_TRUE(store.SetProperty("b", "2"));
    EXPECT_EQ(ReadFile(other), "b:2\na:1\n");
    struct stat info;
    ASSERT_EQ(::stat(m_File.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
}

// ------------------------------------------------------------------------------------------------
// Saving in place: whole or not at all

// The two reasons a save goes into the file itself instead of into a new file renamed over it.
struct InPlaceReason
{
    const char* name;
    bool readOnlyFolder;  // else a second hard link beside the file
};
const InPlaceReason kInPlaceReasons[] = {{"read-only folder", true}, {"second hard link", false}};

// A settings file as a user's may look: 75 keys in 4042 bytes, in the order the store writes.
std::string UsersSettingsText()
{
    const std::string last =
        "openpref:1\ndefaultclienttimeout:2000\nclientloc:/Applications/Corvane ALM/Corvane ALM.app\n";
    const size_t userKeys = 72;
    const size_t room = 4042 - last.size();
    std::string text;
    for (size_t i = userKeys; i-- > 0;) {
        const size_t lineLength = room / userKeys + (i < room % userKeys ? 1 : 0);
        const std::string key = "user" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":";
        text += key + std::string(lineLength - key.size() - 1, 'v') + "\n";
    }
    return text + last;
}

// A client path long enough to take the file past one 4096-byte block.
const std::string kLongClientPath = "/Applications/" + std::string(300, 'p') + "/Corvane ALM.app";

// The file byte for byte; on a difference, the sizes and where they part (not 4 KB of text).
::testing::AssertionResult HoldsExactly(const std::string& path, const std::string& expected)
{
    const std::string now = ReadFile(path);
    if (now == expected)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < now.size() && at < expected.size() && now[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << path << " holds " << now.size() << " bytes instead of " << expected.size()
                                         << ", the first difference at byte " << at;
}

class InPlaceSaveTest : public RegistryTest
{
protected:
    // For each reason to save in place: the file holds text, prepare runs (as the test's user),
    // and check runs where permissions apply, with the folder read-only meanwhile when that is
    // the reason, given a store that has read the file. Afterwards nothing is in the folder but
    // the file, its second name and the others named.
    void ForEachReason(const std::string& text, const std::function<void()>& prepare,
                       const std::function<void(CVLRegistry&)>& check, std::vector<std::string> others = {})
    {
        const std::string secondName = m_Folder + "/second-name.conf";
        others.push_back("vlurlredirector.conf");
        std::sort(others.begin(), others.end());
        for (const InPlaceReason& reason : kInPlaceReasons) {
            SCOPED_TRACE(reason.name);
            WriteSettings(text);
            if (!reason.readOnlyFolder) {
                ASSERT_EQ(::link(m_File.c_str(), secondName.c_str()), 0);
            }
            prepare();
            RunWherePermissionsApply(m_TempHome.Root(), [&]() {
                if (reason.readOnlyFolder)
                    fs::permissions(m_Folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
                CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
                if (store.Init() == 1)
                    check(store);
                else
                    ADD_FAILURE() << "the file was not read: " << StdStr(store.GetLastError());
                fs::permissions(m_Folder, fs::perms::owner_all, fs::perm_options::replace);
            });
            if (!reason.readOnlyFolder)
                fs::remove(secondName);
            std::vector<std::string> entries = FolderEntries();
            std::sort(entries.begin(), entries.end());
            EXPECT_EQ(entries, others);
        }
    }

    // The file-size limit stops a longer text, for a file that can be read back and for one this
    // user may write but not read (nothing of it could be put back).
    void ExpectTheFileSizeLimitToStopALongerText()
    {
        const std::string old = UsersSettingsText();
        ForEachReason(
            old, []() {},
            [&](CVLRegistry& store) {
                ASSERT_EQ(store.GetCache().GetPairCount(), 75u);
                for (const mode_t mode : {0600, 0200}) {
                    SCOPED_TRACE(mode == 0600 ? "readable file" : "write-only file");
                    ASSERT_EQ(::chmod(m_File.c_str(), mode), 0);
                    FileSizeLimitGuard limit(4096);
                    ASSERT_TRUE(limit.IsActive());
                    EXPECT_FALSE(store.SetProperty("clientloc", kLongClientPath.c_str()));
                    limit.Restore();
                    EXPECT_EQ(StdStr(store.GetLastError()), std::strerror(EFBIG));
                    ASSERT_EQ(::chmod(m_File.c_str(), 0600), 0);
                    EXPECT_TRUE(HoldsExactly(m_File, old));
                }
            });
    }
};

// A shorter text cuts the file to its length: nothing of the old text is left at the end, so a
// deleted setting does not come back on the next reading.
TEST_F(InPlaceSaveTest, ShorterTextLeavesNoTail)
{
    ForEachReason(
        "zz:a longer value\nb:2\na:1\n", []() {},
        [&](CVLRegistry& store) {
            EXPECT_TRUE(store.DeleteProperty("a", false)) << StdStr(store.GetLastError());
            EXPECT_TRUE(HoldsExactly(m_File, "zz:a longer value\nb:2\n"));
            EXPECT_TRUE(store.SetProperty("zz", "short")) << StdStr(store.GetLastError());
            EXPECT_TRUE(HoldsExactly(m_File, "zz:short\nb:2\n"));

            CVLRegistry reread(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
            ASSERT_EQ(reread.Init(), 1);
            EXPECT_EQ(CacheOf(reread), (Pairs{{"b", "2"}, {"zz", "short"}}));
        });
}

// A text that would pass the file-size limit part way (as on a full disk) is refused before the
// old text is touched: the save fails with the system's reason and the file is as it was.
TEST_F(InPlaceSaveTest, FileSizeLimitLeavesTheOldFileWhole)
{
    ExpectTheFileSizeLimitToStopALongerText();
}

// The same where the file system has no way to reserve space (ramfs has none), so that the save
// takes the room by writing beyond the old end first.
TEST_F(InPlaceSaveTest, FileSystemThatCannotReserveSpaceLeavesTheOldFileWhole)
{
    fs::create_directories(m_Folder);
    PrivateFileSystem::Run(m_Folder, "ramfs", "mode=0755", [&]() {
        const int probe = ::open((m_Folder + "/probe").c_str(), O_WRONLY | O_CREAT, 0600);
        if (::fallocate(probe, 0, 0, 1) == 0)
            std::printf("this ramfs reserves space after all: the other way is not tried here\n");
        ::close(probe);
        fs::remove(m_Folder + "/probe");
        ExpectTheFileSizeLimitToStopALongerText();
    });
}

// A flush to disk that fails after the new text went in (an I/O error) puts the old text back,
// in its whole length, and the save says why it failed.
TEST_F(InPlaceSaveTest, FailedFlushPutsTheOldTextBack)
{
    const std::string old = "zz:9\nb:2\na:1\n";
    ForEachReason(
        old, []() {},
        [&](CVLRegistry& store) {
            if (!FailSystemCallsFromNowOn({SYS_fsync, SYS_fdatasync}, EIO)) {
                std::printf("no seccomp filter here: the failing flush is not tried\n");
                return;
            }
            EXPECT_FALSE(store.SetProperty("c", "a value longer than the file was"));
            EXPECT_EQ(StdStr(store.GetLastError()), std::strerror(EIO));
            EXPECT_TRUE(HoldsExactly(m_File, old));
            EXPECT_FALSE(store.DeleteProperty("zz", false));
            EXPECT_TRUE(HoldsExactly(m_File, old));
        });
}

// The full disk itself, on a small file system of the test's own: a longer text needs a block
// the disk no longer has and is refused with the old file whole, byte for byte; a shorter one
// needs none and goes in, cut to its length; with room again the longer one goes in too.
TEST_F(InPlaceSaveTest, FullDiskLeavesTheOldFileWhole)
{
    const std::string old = UsersSettingsText();
    const std::string withoutOpenpref = [&]() {
        std::string text = old;
        return text.erase(text.find("openpref:1\n"), 11);
    }();
    const std::string longer = old.substr(0, old.rfind("clientloc:")) + "clientloc:" + kLongClientPath + "\n";
    // In a folder of its own, so that the user can free the space where the settings folder is read-only.
    const std::string spare = m_Folder + "/spare";
    const std::string filler = spare + "/filler";
    fs::create_directories(m_Folder);
    PrivateFileSystem::Run(m_Folder, "tmpfs", "size=65536,mode=0755", [&]() {
        ForEachReason(
            old,
            [&]() {
                fs::create_directories(spare);
                EXPECT_TRUE(PrivateFileSystem::Fill(filler));
            },
            [&](CVLRegistry& store) {
                ASSERT_EQ(store.GetCache().GetPairCount(), 75u);
                EXPECT_FALSE(store.SetProperty("clientloc", kLongClientPath.c_str()));
                EXPECT_EQ(StdStr(store.GetLastError()), std::strerror(ENOSPC));
                EXPECT_TRUE(HoldsExactly(m_File, old));

                CVLRegistry again(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
                ASSERT_EQ(again.Init(), 1);
                EXPECT_TRUE(again.DeleteProperty("openpref", false)) << StdStr(again.GetLastError());
                EXPECT_TRUE(HoldsExactly(m_File, withoutOpenpref));
                CVLRegistry reread(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
                ASSERT_EQ(reread.Init(), 1);
                CVLString value;
                EXPECT_FALSE(reread.GetProperty("openpref", value));

                ASSERT_TRUE(fs::remove(filler));
                EXPECT_TRUE(reread.SetProperty("openpref", "1")) << StdStr(reread.GetLastError());
                EXPECT_TRUE(reread.SetProperty("clientloc", kLongClientPath.c_str())) << StdStr(reread.GetLastError());
                EXPECT_TRUE(HoldsExactly(m_File, longer));
            },
            {"spare"});
    });
}

TEST_F(RegistryTest, DanglingSymbolicLinkIsNotFollowedWhenLoading)
{
    const std::string elsewhere = m_Home + "/elsewhere";
    const std::string target = elsewhere + "/target.conf";
    fs::create_directories(elsewhere);
    fs::create_directories(m_Folder);
    fs::create_symlink(target, m_File);
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 0);
    EXPECT_EQ(StdStr(store.GetLastError()),
              "The configuration file <" + m_File + "> did not exist and could not be created.");
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(fs::is_symlink(m_File));

    // The same when an old file in the home folder would otherwise be carried over.
    WriteFile(m_Home + "/vlurlredirector.conf", "openpref:2\n");
    EXPECT_EQ(store.Init(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(fs::is_symlink(m_File));
}

// A file without a mark written in an 8-bit code page keeps its characters through a load and a
// save, which writes them as UTF-8. Under a UTF-8 locale (and the C locale) such a file is
// Windows-1252 or Latin-1; under an older 8-bit locale it is in the locale's own encoding.
TEST_F(RegistryTest, EightBitFileKeepsItsCharacters)
{
    struct Row
    {
        const char* name;
        const char* locale;
        std::string bytes;
        std::string value;
    };
    // clang-format off
    const Row rows[] = {
        {"Latin-1",                "C.UTF-8",          "clientloc:/opt/Caf\xE9/client\n", "/opt/Caf\xC3\xA9/client"},
        {"Windows-1252",           "C.UTF-8",          "clientloc:/opt/\x80 \x93x\x94\xE9\n",
                                                       "/opt/\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D\xC3\xA9"},
        {"Windows-1252 under C",   "C",                "clientloc:/opt/\x80\xE9\n", "/opt/\xE2\x82\xAC\xC3\xA9"},
        // "Привет" and "ёЁ" in KOI8-R.
        {"KOI8-R",                 "ru_RU.KOI8-R",     "clientloc:/opt/\xF0\xD2\xC9\xD7\xC5\xD4 \xA3\xB3\n",
                                                       "/opt/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91\xD0\x81"},
        // ISO-8859-5 has no euro sign at 0x80: the locale's reading, not Windows-1252's.
        {"ISO-8859-5",             "ru_RU.ISO-8859-5", "clientloc:/opt/\xBF\xE0\xD8 \x80\n",
                                                       "/opt/\xD0\x9F\xD1\x80\xD0\xB8 \xC2\x80"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedCtypeLocale locale(row.locale, m_TempHome.Root());
        if (!locale.Active()) {
            ADD_FAILURE() << "the locale " << row.locale << " could not be made (localedef)";
            continue;
        }
        WriteSettings(row.bytes);
        {
            CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
            ASSERT_EQ(store.Init(), 1);
            CVLString value;
            EXPECT_TRUE(store.GetProperty("clientloc", value));
            EXPECT_EQ(StdStr(value), row.value) << "codeset " << ::nl_langinfo(CODESET);
            EXPECT_TRUE(store.SetProperty("openpref", "1"));
        }
        EXPECT_EQ(ReadFile(m_File), "openpref:1\nclientloc:" + row.value + "\n");
    }
}

TEST_F(RegistryTest, KilledWriterLeavesCompleteOldOrNewFile)
{
    // Two large versions of the file, each a few hundred kilobytes, written in turn by a child
    // that is killed at an arbitrary moment.
    const std::string valueA(300000, 'a');
    const std::string valueB(200000, 'b');
    const std::string textA = "k:" + valueA + "\n";
    const std::string textB = "k:" + valueB + "\n";
    WriteSettings(textA);

    for (int round = 0; round < 10; ++round) {
        ASSERT_NO_FATAL_FAILURE(RunWriterUntilKilled((2 + round * 2) * 1000000L, [&]() {
            CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
            store.Init();
            for (int i = 0; i < 100000; ++i)
                store.SetProperty("k", (i % 2 == 0 ? valueB : valueA).c_str());
        }));

        const std::string now = ReadFile(m_File);
        EXPECT_TRUE(now == textA || now == textB) << "round " << round << ": " << now.size() << " bytes";
    }
}

// ------------------------------------------------------------------------------------------------
// Hostile files: no crash, no hang, the reading rules still apply

TEST_F(RegistryTest, HugeFileIsRead)
{
    const std::string big(size_t{50} * 1024 * 1024, 'v');
    WriteSettings("a:1\nbig:" + big + "\nz:2");
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 1);
    CVLString value;
    EXPECT_TRUE(store.GetProperty("big", value));
    EXPECT_EQ(value.GetLength(), big.size());
    EXPECT_TRUE(store.GetProperty("z", value));
    EXPECT_EQ(StdStr(value), "2");
}

TEST_F(RegistryTest, FileOverTheSizeCapIsNotRead)
{
    fs::create_directories(m_Folder);
    const int fd = ::open(m_File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(CVLRegistry::kMaxFileSize) + 1), 0);  // sparse: costs no disk
    ::close(fd);
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 0);
    EXPECT_EQ(StdStr(store.GetLastError()).rfind("Could not read configuration file: " + m_File, 0), 0u);
    EXPECT_TRUE(store.GetCache().IsEmpty());
    EXPECT_EQ(fs::file_size(m_File), CVLRegistry::kMaxFileSize + 1u);
}

TEST_F(RegistryTest, LongLineWithoutBreaksIsOneKey)
{
    WriteSettings(std::string(size_t{2} * 1024 * 1024, 'k'));
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 1);
    ASSERT_EQ(store.GetCache().GetPairCount(), 1u);
    EXPECT_EQ(store.GetCache().GetPairAt(1)->GetKey().GetLength(), 2u * 1024u * 1024u);
    EXPECT_TRUE(store.GetCache().GetPairAt(1)->GetValue().IsEmpty());
}

TEST_F(RegistryTest, HundredThousandLinesReadAndWriteBack)
{
    std::string text;
    char line[64];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(line, sizeof line, "key%06d:value %d\n", 99999 - i, i);
        text += line;
    }
    WriteSettings(text);
    const std::clock_t start = std::clock();
    CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
    EXPECT_EQ(store.Init(), 1);
    EXPECT_EQ(store.GetCache().GetPairCount(), 100000u);
    EXPECT_TRUE(store.SetProperty("key100000", "last"));
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LT(seconds, 20.0);
    // Descending order puts the new key first and the original file order (descending) after it.
    EXPECT_EQ(ReadFile(m_File), "key100000:last\n" + text);
}

TEST_F(RegistryTest, BinaryGarbageDoesNotCrash)
{
    std::srand(7);
    for (int round = 0; round < 8; ++round) {
        std::string bytes(65536, '\0');
        for (char& c : bytes)
            c = static_cast<char>(std::rand() & 0xFF);
        if (round % 2 == 1)
            bytes[0] = '\0';  // a NUL at the very start
        WriteSettings(bytes);
        CVLRegistry store(kClientID_URLRedirector, kRegKeyLocation_NotSet, nullptr);
        const int result = store.Init();
        EXPECT_TRUE(result == 0 || result == 1);
        for (unsigned i = 1; i <= store.GetCache().GetPairCount(); ++i) {
            const CVLString& key = store.GetCache().GetPairAt(i)->GetKey();
            EXPECT_FALSE(key.IsEmpty());
            EXPECT_EQ(std::memchr(key.GetBufferPtr(), '\n', key.GetLength()), nullptr);
        }
    }
}

}  // namespace
