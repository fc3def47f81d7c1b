/*
 * Loads, checks and saves the redirector's three preferences through the settings store.
 * InitFromReg starts from the defaults, reads what the store holds and clamps the timeout. When
 * the stored client path cannot be read, it looks up the installed client's bundle through the
 * system client file and, if that bundle can be read, saves it at once through FlushToReg.
 * FlushToReg gathers all three values in the store's cache and writes them in one save. The dialog
 * uses IsValid before saving and IsEqualTo to decide whether closing would lose edits.
 */
#include "CVLRUserPrefs.h"

#include "CApplicationSpecifics.h"
#include "RegistryUnix.h"
#include "VLProductNames.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <unistd.h>

const char* const CVLRUserPrefs::kLinkOpenPrefPropName = "openpref";
const char* const CVLRUserPrefs::kClientPathName = "clientloc";
const char* const CVLRUserPrefs::kDefaultClientTimeoutName = "defaultclienttimeout";
const char* const CVLRUserPrefs::kDefaultClientTimeoutValue = "2000";

namespace {

const char kPrefsLocation[] = ".molvar/vlurlredirector.conf";
const char kSystemClientFile[] = "/etc/vlclient.conf";
const char kApplicationDirectoryKey[] = "ApplicationDirectory";

bool IsReadable(const CVLString& path)
{
    // access checks with the process's real user, and the empty check keeps an empty path from
    // reaching the call.
    return !path.IsEmpty() && ::access(path.GetBufferPtr(), R_OK) == 0;
}

// Worked through: -5 becomes 2000, 150000 becomes 99000, and 0 and 5000 pass unchanged.
int SaneTimeout(int milliseconds)
{
    if (milliseconds < 0)
        return CVLRUserPrefs::kDefaultClientTimeoutMS;
    if (milliseconds > CVLRUserPrefs::kMaxClientTimeoutMS)
        return CVLRUserPrefs::kMaxClientTimeoutMS;
    return milliseconds;
}

}  // namespace

CVLRUserPrefs::CVLRUserPrefs()
    : m_LinkOpenPref(kLinkOpenPref_NotChosen),
      m_ClientTimeout(kDefaultClientTimeoutMS)
{
}

CVLRUserPrefs::~CVLRUserPrefs() = default;

bool CVLRUserPrefs::InitRegistry(CVLRegistry& store) const
{
    store.SetClientID(kClientID_URLRedirector);
    // A settings file that is missing or holds no pair gives false, so InitFromReg then keeps
    // every default.
    return store.Init() > 0;
}

void CVLRUserPrefs::InitFromReg()
{
    // Reset first, so that keys missing from the file, or a store that would not open, leave the
    // defaults rather than the values of an earlier load.
    m_LinkOpenPref = kLinkOpenPref_NotChosen;
    m_ClientPath = "";
    m_ClientTimeout = kDefaultClientTimeoutMS;

    CVLRegistry store(static_cast<ClientID>(0), kRegKeyLocation_NotSet, nullptr);
    if (InitRegistry(store)) {
        CVLString value;
        if (store.GetProperty(kLinkOpenPrefPropName, value))
            m_LinkOpenPref = value.AtoI();
        if (store.GetProperty(kDefaultClientTimeoutName, value))
            m_ClientTimeout = SaneTimeout(value.AtoI());

        CVLString clientPath;
        store.GetProperty(kClientPathName, clientPath, CVLString::kEmptyString);
        // The stored path is kept only while it is readable. Otherwise, a folder named in the
        // system file gives that folder, a separator, and the client's name with ".app" appended.
        if (IsReadable(clientPath)) {
            m_ClientPath = clientPath;
        } else {
            CVLString folder;
            if (GetSystemClientFolder(folder)) {
                CVLString candidate = folder;
                candidate.AppendDirSeperatorIfNotPresent();
                CVLString bundleName;
                bundleName.SafeFormat("%s.app", g_cszNativeClientNameVLPro);
                candidate += bundleName;
                if (IsReadable(candidate)) {
                    m_ClientPath = candidate;
                    // The result of the save is not checked: the bundle found is used for this run
                    // either way.
                    FlushToReg(nullptr);
                }
            }
        }
    }

    if (!HasValidOpenPref())
        m_LinkOpenPref = kLinkOpenPref_NativeClient;
}

bool CVLRUserPrefs::GetSystemClientFolder(CVLString& folder)
{
    // The suite's installer names the folder of the native client in a system-wide file.
    const CVLString systemFile = g_spApplicationSpecifics != nullptr ? g_spApplicationSpecifics->GetClientConfigFile()
                                                                     : CVLString(kSystemClientFile);
    CVLRegistry systemStore(kClientID_SystemClientFile, kRegKeyLocation_System, systemFile.GetBufferPtr());
    return systemStore.CommonInit(nullptr) > 0 && systemStore.GetProperty(kApplicationDirectoryKey, folder);
}

bool CVLRUserPrefs::FlushToReg(CVLString* message)
{
    CVLRegistry store(static_cast<ClientID>(0), kRegKeyLocation_NotSet, nullptr);
    InitRegistry(store);

    // A file that exists but cannot be read would lose every key this program does not know
    // about if it were replaced now; leave it alone and say why.
    const CVLString& path = store.GetFilePath();
    if (!path.IsEmpty() && ::access(path.GetBufferPtr(), F_OK) == 0 && ::access(path.GetBufferPtr(), R_OK) != 0) {
        if (message != nullptr) {
            *message = "There was a problem saving your preferences. ";
            *message += store.GetLastError();
        }
        return false;
    }

    // The three values go into the cache first and reach the file in one save, so that the file
    // holds either all of the old or all of the new values, never a mixture, and a value that
    // could not be set is not reported as saved.
    store.SetOnlyWriteSettingsToCache(true);
    bool allSet = store.SetProperty(kLinkOpenPrefPropName, CVLString(m_LinkOpenPref).GetBufferPtr());
    // SetProperty stands left of &&, so every value is still put in the cache after an earlier one
    // fails.
    allSet = store.SetProperty(kClientPathName, m_ClientPath.GetBufferPtr()) && allSet;
    allSet = store.SetProperty(kDefaultClientTimeoutName, CVLString(m_ClientTimeout).GetBufferPtr()) && allSet;
    store.SetOnlyWriteSettingsToCache(false);

    const bool saved = allSet && store.SaveProperties();
    if (!saved && message != nullptr) {
        *message = "There was a problem saving your preferences. ";
        if (!store.GetLastError().IsEmpty())
            *message += store.GetLastError();
    }
    return saved;
}

bool CVLRUserPrefs::IsValid(CVLString* message) const
{
    // The client path is not checked for the web browser route.
    if (m_LinkOpenPref == kLinkOpenPref_WebBrowser)
        return true;
    if (m_LinkOpenPref == kLinkOpenPref_NativeClient) {
        if (HasValidClientPath())
            return true;
        if (message != nullptr) {
            *message = CVLString(QObject::tr(
                "Choose a valid %VLNCN% executable to launch if there is no open client to handle the link."));
            // The placeholder is replaced after translation, so the translated text keeps it for
            // the client's name.
            message->ReplaceCharSequence("%VLNCN%", g_cszNativeClientNameVLPro);
        }
        return false;
    }
    if (message != nullptr)
        *message = CVLString(QObject::tr("Choose how the link should be handled."));
    return false;
}

bool CVLRUserPrefs::HasValidOpenPref() const
{
    return m_LinkOpenPref == kLinkOpenPref_NativeClient || m_LinkOpenPref == kLinkOpenPref_WebBrowser;
}

bool CVLRUserPrefs::HasValidClientPath() const
{
    // QFile::exists also holds for a folder, such as an application bundle.
    return !m_ClientPath.IsEmpty() && QFile::exists(m_ClientPath.ToQString());
}

bool CVLRUserPrefs::IsEqualTo(const CVLRUserPrefs& a, const CVLRUserPrefs& b)
{
    return a.m_LinkOpenPref == b.m_LinkOpenPref && a.m_ClientPath.Compare(b.m_ClientPath, false) == 0 &&
           a.m_ClientTimeout == b.m_ClientTimeout;
}

const char* CVLRUserPrefs::GetAppName() const
{
    return "Corvane ALM URL Redirector";
}

CVLString& CVLRUserPrefs::GetPrefsLocStr(CVLString& out) const
{
    // Relative to the home folder; callers add that part themselves.
    out = kPrefsLocation;
    return out;
}
