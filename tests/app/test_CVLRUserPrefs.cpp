/*
 * Tests how user link preferences are loaded from and saved to a per-user settings file inside a
 * temporary home folder. The fixture builds that home and points the shared application-specifics
 * object's client config file at a system file inside it. TearDown restores the old client config
 * file. Each test writes exact settings bytes, makes a CVLRUserPrefs, calls InitFromReg, and
 * checks the getters, the IsValid messages and the file's bytes afterwards. Saving is checked for
 * key order, unknown keys that are kept, worded failures that leave the old file, and a writer
 * killed mid-save leaving a complete old or new text.
 */
#include "CVLRUserPrefs.h"

#include "CVLApplicationSpecifics.h"
#include "RegistryUnix.h"
#include "../AsUnprivilegedUser.h"
#include "../TempHome.h"
#include "FileSizeLimitGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// IsValid gives exactly this text when the open pref is 1 and the client path is empty or names
// nothing that exists. The tests compare it byte for byte.
const char kClientPathText[] =
    "Choose a valid Corvane ALM Client executable to launch if there is no open client to handle the link.";
// IsValid gives this text for an open pref other than 1 or 2. The Validation rows for 0, 3 and -1
// check it.
const char kOpenPrefText[] = "Choose how the link should be handled.";

// A temporary home folder, and the system client file pointed into it. Uses the process's
// application-specifics object when a test main made one, else makes its own.
class UserPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed template gives a unique folder for each test; ASSERT_NO_FATAL_FAILURE ends
        // SetUp if making it failed, so no later step writes outside it.
        ASSERT_NO_FATAL_FAILURE(m_TempHome.Make("/tmp/vlprefstestXXXXXX", "home"));
        m_Root = m_TempHome.Root();
        m_Home = m_TempHome.Home();
        m_Folder = m_Home + "/.molvar";
        // InitRegistryUsesTheFileItsLocationNames checks that GetPrefsLocStr, joined to the home
        // folder, gives this same path.
        m_File = m_Folder + "/vlurlredirector.conf";
        m_SystemFile = m_Root + "/vlclient.conf";

        if (g_spApplicationSpecifics == nullptr)
            m_OwnSpecifics = std::make_unique<CVLApplicationSpecifics>();
        // Saved so TearDown can point the object back at its old client config file instead of
        // leaving it in a deleted temporary folder.
        m_OldSystemFile = g_spApplicationSpecifics->GetClientConfigFile();
        g_spApplicationSpecifics->SetClientConfigFile(CVLString(m_SystemFile.c_str()));
    }

    void TearDown() override
    {
        // The path is restored before m_OwnSpecifics is reset, because the reset may destroy the
        // object this call goes through.
        g_spApplicationSpecifics->SetClientConfigFile(m_OldSystemFile);
        m_OwnSpecifics.reset();
        m_TempHome.Remove();
    }

    void WriteSettings(const std::string& bytes)
    {
        // The settings folder is created first so a test can write settings before anything has
        // run InitFromReg.
        fs::create_directories(m_Folder);
        WriteFile(m_File, bytes);
    }

    // An installed client bundle (a folder) inside a folder named by the system file.
    std::string InstallClientBundle(bool trailingSlash)
    {
        const std::string apps = m_Root + "/Applications";
        const std::string bundle = apps + "/Corvane ALM Client.app";
        fs::create_directories(bundle);
        // The system file names the folder that holds the bundle, not the bundle itself;
        // SystemFileFallbackRewritesUserFile checks that both slash forms lead to the same bundle
        // path.
        WriteFile(m_SystemFile, "ApplicationDirectory:" + apps + (trailingSlash ? "/" : "") + "\n");
        return bundle;
    }

    std::unique_ptr<CVLApplicationSpecifics> m_OwnSpecifics;
    CVLString m_OldSystemFile;
    TempHome m_TempHome;
    std::string m_Root;
    std::string m_Home;
    std::string m_Folder;
    std::string m_File;
    std::string m_SystemFile;
};

TEST_F(UserPrefsTest, FirstRunCreatesEmptyFileAndAsksForClientPath)
{
    InstallClientBundle(false);  // must not be consulted: the new file holds nothing
    CVLRUserPrefs prefs;
    prefs.InitFromReg();
    // First-run defaults: the open pref is 1, there is no client path and the timeout is 2000. The
    // file is created with zero bytes.
    EXPECT_EQ(prefs.GetLinkOpenPref(), 1);
    EXPECT_TRUE(prefs.GetClientPath().IsEmpty());
    EXPECT_EQ(prefs.GetClientTimeout(), 2000);
    ASSERT_TRUE(fs::is_directory(m_Folder));
    ASSERT_TRUE(fs::is_regular_file(m_File));
    EXPECT_EQ(fs::file_size(m_File), 0u);

    CVLString message;
    // The defaults are not valid, because open pref 1 needs a client path that exists.
    EXPECT_FALSE(prefs.IsValid(&message));
    EXPECT_EQ(StdStr(message), kClientPathText);
}

TEST_F(UserPrefsTest, EmptyUserFileNeverConsultsSystemFile)
{
    InstallClientBundle(false);
    WriteSettings("");
    CVLRUserPrefs prefs;
    prefs.InitFromReg();
    EXPECT_TRUE(prefs.GetClientPath().IsEmpty());
    // The empty user file is left as it was; no fallback client path is written into it.
    EXPECT_EQ(ReadFile(m_File), "");
}

TEST_F(UserPrefsTest, LoadingValues)
{
    const std::string client = m_Root + "/client.app";
    fs::create_directories(client);
    // In each row, an open pref outside 1 and 2, or one that is not a number, reads as 1. A
    // negative timeout reads as the default 2000, and 2000000000 is capped to 99000. A client path
    // naming nothing that exists is dropped.
    struct Row
    {
        const char* name;
        std::string content;
        int openPref;
        std::string clientPath;
        int timeout;
        bool valid;
    };
    // clang-format off
    const Row rows[] = {
        {"browser alone is valid",  "openpref:2\n",                                          2, "",     2000,  true},
        {"zero becomes native",     "openpref:0\n",                                          1, "",     2000,  false},
        {"three becomes native",    "openpref:3\n",                                          1, "",     2000,  false},
        {"non-number is native",    "openpref:web\n",                                        1, "",     2000,  false},
        {"native with client",      "openpref:1\nclientloc:" + client + "\n",                1, client, 2000,  true},
        {"timeout read",            "openpref:2\ndefaultclienttimeout:2500\n",               2, "",     2500,  true},
        {"negative timeout",        "openpref:2\ndefaultclienttimeout:-40\n",                2, "",     2000,  true},
        {"huge timeout capped",     "openpref:2\ndefaultclienttimeout:2000000000\n",         2, "",     99000, true},
        {"missing client not taken","openpref:1\nclientloc:" + m_Root + "/none.app\n",       1, "",     2000,  false},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Each row overwrites the file and uses fresh preferences, so one row's values never carry
        // into the next.
        WriteSettings(row.content);
        CVLRUserPrefs prefs;
        prefs.InitFromReg();
        EXPECT_EQ(prefs.GetLinkOpenPref(), row.openPref) << row.name;
        EXPECT_EQ(StdStr(prefs.GetClientPath()), row.clientPath) << row.name;
        EXPECT_EQ(prefs.GetClientTimeout(), row.timeout) << row.name;
        EXPECT_EQ(prefs.IsValid(nullptr), row.valid) << row.name;
        EXPECT_EQ(ReadFile(m_File), row.content) << row.name << ": loading must not rewrite the file";
    }
}

TEST_F(UserPrefsTest, UnreadableClientPathIsNotTaken)
{
    const std::string client = m_Root + "/locked";
    // The client file exists, but all its permission bits are removed inside the callback, so it
    // exists yet cannot be accessed.
    WriteFile(client, "binary");
    WriteSettings("openpref:1\nclientloc:" + client + "\n");
    RunWherePermissionsApply(m_Root, [&]() {
        fs::permissions(client, fs::perms::none, fs::perm_options::replace);
        CVLRUserPrefs prefs;
        prefs.InitFromReg();
        EXPECT_TRUE(prefs.GetClientPath().IsEmpty());
    });
}

TEST_F(UserPrefsTest, SystemFileFallbackRewritesUserFile)
{
    // Both slash forms must give the same bundle path. Each pass rewrites the system file and the
    // user settings, so the passes stay independent.
    for (bool trailingSlash : {false, true}) {
        const std::string bundle = InstallClientBundle(trailingSlash);
        WriteSettings("clientloc:" + m_Root + "/moved-away.app\n");
        CVLRUserPrefs prefs;
        prefs.InitFromReg();
        EXPECT_EQ(StdStr(prefs.GetClientPath()), bundle);
        EXPECT_EQ(prefs.GetLinkOpenPref(), 1);  // corrected in memory only
        // The rewritten file holds the three known keys in the order openpref,
        // defaultclienttimeout, clientloc. On disk the open pref is 0, while the getter reports 1.
        EXPECT_EQ(ReadFile(m_File), "openpref:0\ndefaultclienttimeout:2000\nclientloc:" + bundle + "\n");
    }
}

TEST_F(UserPrefsTest, FallbackNeedsAnExistingBundle)
{
    // The named folder holds no client bundle, so no fallback happens and the user file keeps its
    // bytes.
    WriteFile(m_SystemFile, "ApplicationDirectory:" + m_Root + "/NoApps\n");
    WriteSettings("openpref:2\n");
    CVLRUserPrefs prefs;
    prefs.InitFromReg();
    EXPECT_TRUE(prefs.GetClientPath().IsEmpty());
    EXPECT_EQ(ReadFile(m_File), "openpref:2\n");
}

TEST_F(UserPrefsTest, SavingWritesKnownOrderAndKeepsOtherKeys)
{
    // Expected layout after saving: zzz first, then the three known keys in fixed order, then abc.
    // The known keys' old position is not kept.
    WriteSettings("zzz:keep\nabc:also kept\nopenpref:1\n");
    CVLRUserPrefs prefs;
    prefs.InitFromReg();
    prefs.SetLinkOpenPref(2);
    prefs.SetClientPath(CVLString("/Applications/Corvane ALM Client.app"));
    prefs.SetClientTimeout(3000);
    CVLString message("untouched");
    EXPECT_TRUE(prefs.FlushToReg(&message));
    // A successful save leaves the message as it was.
    EXPECT_EQ(StdStr(message), "untouched");
    EXPECT_EQ(ReadFile(m_File), "zzz:keep\nopenpref:2\ndefaultclienttimeout:3000\n"
                                "clientloc:/Applications/Corvane ALM Client.app\nabc:also kept\n");

    CVLRUserPrefs reloaded;
    reloaded.InitFromReg();
    EXPECT_EQ(reloaded.GetLinkOpenPref(), 2);
    EXPECT_EQ(reloaded.GetClientTimeout(), 3000);
}

TEST_F(UserPrefsTest, FailedSaveLeavesOldFileAndSaysWhy)
{
    WriteSettings("openpref:2\nother:x\n");
    CVLRUserPrefs prefs;
    prefs.InitFromReg();
    prefs.SetLinkOpenPref(1);
    // A path of 100000 characters makes the saved text larger than the 4096-byte limit set next.
    prefs.SetClientPath(CVLString(std::string(100000, 'p').c_str()));

    FileSizeLimitGuard limit(4096);
    ASSERT_TRUE(limit.IsActive());
    CVLString message;
    const bool saved = prefs.FlushToReg(&message);
    // The limit is lifted before the checks, so later file reads and writes in this test are not
    // cut short.
    limit.Restore();

    EXPECT_FALSE(saved);
    // The failure text ends with the system's text for EFBIG, which is the error a write past the
    // file-size limit gives.
    EXPECT_EQ(StdStr(message), std::string("There was a problem saving your preferences. ") + std::strerror(EFBIG));
    EXPECT_EQ(ReadFile(m_File), "openpref:2\nother:x\n");
}

TEST_F(UserPrefsTest, ValueThatCannotBeStoredIsNotReportedAsSaved)
{
    WriteSettings("openpref:2\n");
    CVLRUserPrefs prefs;
    prefs.InitFromReg();
    // A newline in the value would add a line of its own, here a second openpref line, so the save
    // is refused.
    prefs.SetClientPath(CVLString("/x\nopenpref:1"));
    CVLString message;
    EXPECT_FALSE(prefs.FlushToReg(&message));
    EXPECT_EQ(StdStr(message),
              "There was a problem saving your preferences. Unable to set property with key clientloc.\n");
    EXPECT_EQ(ReadFile(m_File), "openpref:2\n");
}

TEST_F(UserPrefsTest, UnreadableFileIsNotReplacedBySave)
{
    WriteSettings("openpref:2\nunknown:keep\n");
    RunWherePermissionsApply(m_Root, [&]() {
        // With only write permission the file cannot be read, so InitFromReg falls back to open
        // pref 1. The save then refuses to replace a file whose contents it could not read,
        // because that would lose the unknown key.
        fs::permissions(m_File, fs::perms::owner_write, fs::perm_options::replace);
        CVLRUserPrefs prefs;
        prefs.InitFromReg();
        EXPECT_EQ(prefs.GetLinkOpenPref(), 1);
        CVLString message;
        EXPECT_FALSE(prefs.FlushToReg(&message));
        EXPECT_EQ(StdStr(message),
                  "There was a problem saving your preferences. Could not read configuration file: " + m_File + "\n");
        fs::permissions(m_File, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    });
    EXPECT_EQ(ReadFile(m_File), "openpref:2\nunknown:keep\n");
}

TEST_F(UserPrefsTest, KilledSaveLeavesCompleteOldOrNewPreferences)
{
    WriteSettings("");
    CVLRUserPrefs a;
    // a and b never call InitFromReg; their paths are 200000 and 100000 characters long, so each
    // save takes long enough to be killed partway through.
    a.SetLinkOpenPref(1);
    a.SetClientPath(CVLString(std::string(200000, 'a').c_str()));
    a.SetClientTimeout(1000);
    CVLRUserPrefs b;
    b.SetLinkOpenPref(2);
    b.SetClientPath(CVLString(std::string(100000, 'b').c_str()));
    b.SetClientTimeout(5000);
    ASSERT_TRUE(a.FlushToReg(nullptr));
    const std::string textA = ReadFile(m_File);
    ASSERT_TRUE(b.FlushToReg(nullptr));
    const std::string textB = ReadFile(m_File);

    for (int round = 0; round < 5; ++round) {
        // The kill delay grows by 4000000 each round, from 3000000 to 19000000, so the kill lands
        // at different points of the alternating saves.
        ASSERT_NO_FATAL_FAILURE(RunWriterUntilKilled((3 + round * 4) * 1000000L, [&]() {
            for (int i = 0; i < 100000; ++i)
                (i % 2 == 0 ? a : b).FlushToReg(nullptr);
        }));
        const std::string now = ReadFile(m_File);
        // Any mix of the two texts, or a cut-off text, fails here.
        EXPECT_TRUE(now == textA || now == textB) << "round " << round << ": " << now.size() << " bytes";
    }
}

TEST_F(UserPrefsTest, Validation)
{
    const std::string client = m_Root + "/client.app";
    fs::create_directories(client);
    struct Row
    {
        int openPref;
        std::string path;
        bool valid;
        // Each row is checked both with a message and with a null pointer. HasValidOpenPref is
        // true only for 1 and 2.
        const char* message;  // null: left unchanged
    };
    // clang-format off
    const Row rows[] = {
        {1, client,                  true,  nullptr},
        {1, m_Root + "/missing.app", false, kClientPathText},
        {1, "",                      false, kClientPathText},
        {2, "",                      true,  nullptr},
        {0, client,                  false, kOpenPrefText},
        {3, "",                      false, kOpenPrefText},
        {-1, client,                 false, kOpenPrefText},
    };
    // clang-format on
    for (const Row& row : rows) {
        CVLRUserPrefs prefs;
        prefs.SetLinkOpenPref(row.openPref);
        prefs.SetClientPath(CVLString(row.path.c_str()));
        CVLString message("unchanged");
        EXPECT_EQ(prefs.IsValid(&message), row.valid) << row.openPref << " " << row.path;
        EXPECT_EQ(StdStr(message), row.message != nullptr ? row.message : "unchanged")
            << row.openPref << " " << row.path;
        EXPECT_EQ(prefs.IsValid(nullptr), row.valid);
        EXPECT_EQ(prefs.HasValidOpenPref(), row.openPref == 1 || row.openPref == 2);
    }
}

// Copies compare equal. A change to any one of open pref, client path or timeout makes them
// differ.
TEST_F(UserPrefsTest, Equality)
{
    CVLRUserPrefs base;
    base.SetLinkOpenPref(1);
    base.SetClientPath(CVLString("/Apps/Client.app"));
    base.SetClientTimeout(2000);

    CVLRUserPrefs same = base;
    EXPECT_TRUE(CVLRUserPrefs::IsEqualTo(base, same));

    CVLRUserPrefs other = base;
    other.SetLinkOpenPref(2);
    EXPECT_FALSE(CVLRUserPrefs::IsEqualTo(base, other));
    other = base;
    // Only the letter case differs from base, so path comparison is case-sensitive.
    other.SetClientPath(CVLString("/apps/client.app"));
    EXPECT_FALSE(CVLRUserPrefs::IsEqualTo(base, other));
    other = base;
    other.SetClientTimeout(3000);
    EXPECT_FALSE(CVLRUserPrefs::IsEqualTo(base, other));
}

// The store the preferences set up is the file their location names under the home folder: a
// blank file reads as nothing (false), one with a pair is read.
TEST_F(UserPrefsTest, InitRegistryUsesTheFileItsLocationNames)
{
    CVLRUserPrefs prefs;
    CVLString location;
    prefs.GetPrefsLocStr(location);
    EXPECT_EQ(m_Home + "/" + StdStr(location), m_File);

    // The registry starts with client ID 0 and no location set; InitRegistry fills in both the
    // client ID and the file path.
    CVLRegistry empty(static_cast<ClientID>(0), kRegKeyLocation_NotSet, nullptr);
    EXPECT_FALSE(prefs.InitRegistry(empty));
    EXPECT_EQ(empty.GetClientID(), kClientID_URLRedirector);
    EXPECT_EQ(StdStr(empty.GetFilePath()), m_File);
    EXPECT_TRUE(fs::is_regular_file(m_File)) << "the first start creates the file";

    WriteSettings("openpref:2\n");
    CVLRegistry filled(static_cast<ClientID>(0), kRegKeyLocation_NotSet, nullptr);
    EXPECT_TRUE(prefs.InitRegistry(filled));
    CVLString value;
    EXPECT_TRUE(filled.GetProperty("openpref", value));
    EXPECT_EQ(StdStr(value), "2");
}

}  // namespace
