#include "RegistryUnix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

const char* const CVLRegistryInd::kDefaultMaxNumTRsToGen = "5000";
const char* const CVLRegistryInd::kDefaultMaxNumTCsToGenForResults = "1000";

namespace {

struct ClientDefault
{
    bool hasDefault;
    RegKeyLocation location;
    const char* fileName;
};

// One row per client ID. The redirector's row (8) is the one this program relies on; the
// others name the files of the suite's other programs.
const ClientDefault kClientDefaults[kClientID_Count] = {
    {true, kRegKeyLocation_System, "vlserver.conf"},                  // 0 server
    {true, kRegKeyLocation_User, ".molvar/vlnativeclient.conf"},      // 1 native client
    {true, kRegKeyLocation_User, ".molvar/vladminutil.conf"},         // 2 admin utility
    {true, kRegKeyLocation_User, ".molvar/vlregutil.conf"},           // 3 registry utility
    {false, kRegKeyLocation_NotSet, nullptr},                         // 4 CGI
    {false, kRegKeyLocation_NotSet, nullptr},                         // 5 system client file
    {false, kRegKeyLocation_NotSet, nullptr},                         // 6 user file
    {true, kRegKeyLocation_System, "vlwebcgi.conf"},                  // 7 web CGI
    {true, kRegKeyLocation_User, ".molvar/vlurlredirector.conf"},     // 8 URL redirector
    {true, kRegKeyLocation_System, "vlscmserver.conf"},               // 9 SCM server
    {true, kRegKeyLocation_User, ".molvar/vlscmclient.conf"},         // 10 SCM client
    {true, kRegKeyLocation_System, "vlpubdatacgi.conf"},              // 11 published data CGI
    {true, kRegKeyLocation_System, "vlsoapcgi.conf"},                 // 12 SOAP CGI
    {true, kRegKeyLocation_System, "vlscmproxy.conf"},                // 13 SCM proxy server
    {false, kRegKeyLocation_NotSet, nullptr},                         // 14 project
    {true, kRegKeyLocation_User, ".molvar/vlshellintegration.conf"},  // 15 shell integration
    {true, kRegKeyLocation_User, ".molvar/vleclipse.conf"},           // 16 Eclipse integration
    {true, kRegKeyLocation_User, ".molvar/vlintellij.conf"},          // 17 IntelliJ integration
    {false, kRegKeyLocation_NotSet, nullptr},                         // 18 external provider
    {true, kRegKeyLocation_User, ".molvar/vlnetbeans.conf"},          // 19 Netbeans integration
    {true, kRegKeyLocation_System, "vlrestapi.conf"},                 // 20 REST API
    {true, kRegKeyLocation_System, "vlreqifservice.conf"},            // 21 ReqIF service
    {true, kRegKeyLocation_System, "vlwebclientcgi.conf"},            // 22 web client CGI
    {true, kRegKeyLocation_System, "vlextprovidercgi.conf"},          // 23 external provider CGI
};

const char kNoHomeText[] =
    "The HOME environment variable is not set, so the location of the configuration file is unknown.";

// HOME, or null when it is unset or empty: a path built without it would land in the root folder.
const char* HomeFolder()
{
    const char* home = std::getenv("HOME");
    return (home != nullptr && home[0] != '\0') ? home : nullptr;
}

CVLString SystemErrorText(int errorNumber)
{
    return CVLString(std::strerror(errorNumber));
}

bool PathExists(const char* path)
{
    struct stat info;
    return ::stat(path, &info) == 0;
}

// Everything up to the last '/', without it ("" when there is none; "/" for a file in the root).
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

enum class AtomicWriteStep
{
    None,
    Create,
    Write,
    Rename
};

// Writes all of bytes from offset on; a write that makes no progress counts as a full disk.
bool WriteAllAt(int fd, const char* bytes, size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t written = ::pwrite(fd, bytes, count, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

// Reads the first count bytes of the file; false when they cannot all be read.
bool ReadAllAt(int fd, size_t count, std::string& out)
{
    out.assign(count, '\0');
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, &out[done], count - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Makes room on the disk for the first count bytes of the file without changing a byte of what
// it holds, so that the overwrite after it cannot run out of space or over the file-size limit
// part way. posix_fallocate only allocates (and may extend the size with zero bytes); where the
// file system has no way to allocate, the part of the new text beyond the old end is written
// there first: that takes the same blocks and touches nothing of the old text either. (The C
// library's stand-in for posix_fallocate on such a file system reads the file, so it answers
// EBADF for a file open for writing only.) On failure the caller cuts the file back to its old
// size, which never needs space.
bool ReserveSpace(int fd, const char* bytes, size_t count, off_t oldSize)
{
    if (count == 0)
        return true;
    int result = EOPNOTSUPP;
#if !defined(__APPLE__)
    do
        result = ::posix_fallocate(fd, 0, static_cast<off_t>(count));
    while (result == EINTR);
#endif
    if (result == 0)
        return true;
    if (result != EOPNOTSUPP && result != EINVAL && result != ENODEV && result != ENOSYS && result != EBADF) {
        errno = result;
        return false;
    }
    if (static_cast<off_t>(count) <= oldSize)
        return true;
    return WriteAllAt(fd, bytes + oldSize, count - static_cast<size_t>(oldSize), oldSize);
}

// Rewrites the open file with bytes, whole or not at all: a failed write leaves the file as it
// was. The space is reserved first, so a full disk or the file-size limit stops the write before
// the old text is touched; then the new text goes over the old and the file is cut to the new
// length, so a shorter text leaves nothing of the old one behind. A later failure (an I/O
// error, a flush to disk that fails) puts the old bytes back when the file could be read
// (fdCanRead) and is of a size worth holding; otherwise only the reservation protects it.
// Closes fd in every case.
bool WriteInPlace(int fd, bool fdCanRead, const char* bytes, size_t count, AtomicWriteStep& failedStep)
{
    struct stat info;
    bool written = ::fstat(fd, &info) == 0;
    const off_t oldSize = written ? info.st_size : 0;
    std::string oldBytes;
    const bool keepsOld = written && fdCanRead &&
                          static_cast<unsigned long long>(oldSize) <= CVLRegistry::kMaxFileSize &&
                          ReadAllAt(fd, static_cast<size_t>(oldSize), oldBytes);
    int savedErrno = errno;
    if (written && !ReserveSpace(fd, bytes, count, oldSize)) {
        savedErrno = errno;
        const int ignored = ::ftruncate(fd, oldSize);
        (void)ignored;
        written = false;
    } else if (written) {
        written =
            WriteAllAt(fd, bytes, count, 0) && ::ftruncate(fd, static_cast<off_t>(count)) == 0 && ::fsync(fd) == 0;
        if (!written) {
            savedErrno = errno;
            if (keepsOld) {
                // Best effort: these blocks held the old bytes a moment ago, so no space is needed.
                if (WriteAllAt(fd, oldBytes.data(), oldBytes.size(), 0) && ::ftruncate(fd, oldSize) == 0)
                    ::fsync(fd);
            }
        }
    }
    // After a flush to disk that worked, close has nothing left to write: its result says
    // nothing about the file, and a failure reported now could no longer be undone.
    ::close(fd);
    if (!written) {
        failedStep = AtomicWriteStep::Write;
        errno = savedErrno;
    }
    return written;
}

// Replaces the file at path with bytes: a temporary file beside it is written, flushed to disk
// and renamed over it, so readers only ever see the old or the new contents. An existing file
// keeps its mode (and, where permitted, owner); a new one gets 0666 less the umask. A symbolic
// link is followed so that the link itself survives. An existing file that this user may not
// write is refused (failedStep Create, errno from the open) just as writing into it would be:
// a rename would replace it all the same, since that takes only the folder's permission. A file
// with further hard links, or one another user owns, is written in place instead, so that the
// other names keep seeing it and its owner stays; so is a writable file in a folder where no
// temporary file may be made (the user may write the file, not the folder). Such a write is
// whole or not at all for the failures a write reports (a full disk, the file-size limit, an
// I/O error), but a reader may see it half done and a crash may leave it so. On failure the old
// file is as it was, the temporary file is removed, failedStep tells which step failed and
// errno says why.
bool WriteFileAtomically(const std::string& path, const char* bytes, size_t count, AtomicWriteStep& failedStep)
{
    failedStep = AtomicWriteStep::None;
    if (path.empty()) {
        failedStep = AtomicWriteStep::Create;
        errno = ENOENT;
        return false;
    }

    std::string target = path;
    struct stat linkInfo;
    if (::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            target = resolved;
    }

    struct stat oldInfo;
    const bool hadOld = ::stat(target.c_str(), &oldInfo) == 0 && S_ISREG(oldInfo.st_mode);
    const mode_t mode = hadOld ? (oldInfo.st_mode & 07777) : (0666 & ~CurrentUmask());
    // The old file stays open for writing until the temporary file exists: it is the way out
    // when the folder takes no new file. Open for reading too where allowed, so that a write in
    // place that fails part way can put the old bytes back.
    int oldFd = -1;
    bool oldFdCanRead = false;
    if (hadOld) {
        const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        oldFd = ::open(target.c_str(), O_RDWR | flags);
        oldFdCanRead = oldFd >= 0;
        if (oldFd < 0 && errno == EACCES)
            oldFd = ::open(target.c_str(), O_WRONLY | flags);
        if (oldFd < 0) {
            failedStep = AtomicWriteStep::Create;
            return false;
        }
        struct stat openInfo;
        const bool regular = ::fstat(oldFd, &openInfo) == 0 && S_ISREG(openInfo.st_mode);
        const bool shared = regular && (openInfo.st_nlink > 1 || (openInfo.st_uid != ::geteuid() && ::geteuid() != 0));
        if (shared)
            return WriteInPlace(oldFd, oldFdCanRead, bytes, count, failedStep);
        if (!regular) {
            // Swapped for something else since the stat: never written into.
            ::close(oldFd);
            oldFd = -1;
        }
    }

    std::string tempName = target + ".XXXXXX";
    const int fd = ::mkstemp(&tempName[0]);
    if (fd < 0) {
        const int savedErrno = errno;
        if (oldFd >= 0 && (savedErrno == EACCES || savedErrno == EPERM))
            return WriteInPlace(oldFd, oldFdCanRead, bytes, count, failedStep);
        if (oldFd >= 0)
            ::close(oldFd);
        failedStep = AtomicWriteStep::Create;
        errno = savedErrno;
        return false;
    }
    if (oldFd >= 0)
        ::close(oldFd);

    auto failWith = [&](AtomicWriteStep step, int fdToClose) {
        const int savedErrno = errno;
        if (fdToClose >= 0)
            ::close(fdToClose);
        ::unlink(tempName.c_str());
        failedStep = step;
        errno = savedErrno;
        return false;
    };

    if (::fchmod(fd, mode) != 0)
        return failWith(AtomicWriteStep::Create, fd);
    if (hadOld && (oldInfo.st_uid != ::geteuid() || oldInfo.st_gid != ::getegid())) {
        // Only root can hand the file back to its owner; anyone else keeps it as their own.
        const int ignored = ::fchown(fd, oldInfo.st_uid, oldInfo.st_gid);
        (void)ignored;
    }
    if (!WriteAllAt(fd, bytes, count, 0))
        return failWith(AtomicWriteStep::Write, fd);
    if (::fsync(fd) != 0)
        return failWith(AtomicWriteStep::Write, fd);
    if (::close(fd) != 0)
        return failWith(AtomicWriteStep::Write, -1);
    if (::rename(tempName.c_str(), target.c_str()) != 0)
        return failWith(AtomicWriteStep::Rename, -1);

    // Make the rename itself durable; a folder that cannot be synced is no reason to fail.
    std::string folder = DirectoryOf(target);
    if (folder.empty())
        folder = ".";
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Reads a whole regular file of at most maxBytes bytes.
bool ReadWholeFile(const char* path, size_t maxBytes, std::string& out)
{
    out.clear();
    // Non-blocking, so that a named pipe in the file's place cannot stall the open.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        errno = EFBIG;
        return false;
    }
    out.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::read(fd, &out[done], out.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    out.resize(done);
    ::close(fd);
    return true;
}

bool HasByte(const CVLString& text, char c)
{
    return std::memchr(text.GetBufferPtr(), c, text.GetLength()) != nullptr;
}

}  // namespace

// CVLRegistryInd ---------------------------------------------------------------------------------

CVLRegistryInd::CVLRegistryInd(ClientID clientID, RegKeyLocation location, const char* fileName)
    : m_Cache(1),
      m_ClientID(clientID),
      m_Location(location),
      m_FilePath(fileName != nullptr ? fileName : ""),
      m_FileName(fileName != nullptr ? fileName : "")
{
}

CVLRegistryInd::~CVLRegistryInd() = default;

int CVLRegistryInd::Init()
{
    return CommonInit(nullptr);
}

int CVLRegistryInd::Init(LList* list)
{
    return CommonInit(list);
}

int CVLRegistryInd::CommonInit(LList* list)
{
    InitRegState();
    return ProtectedInit(list);
}

bool CVLRegistryInd::UpdatePropertyInCache(const CVLString& key, const CVLString& value)
{
    // A key or value that would change the line structure of the file cannot be stored:
    // it would come back as different pairs on the next read.
    if (key.IsEmpty() || HasByte(key, ':') || HasByte(key, '\n') || HasByte(key, '\r') || HasByte(value, '\n') ||
        HasByte(value, '\r'))
        return false;
    if (!m_Cache.SetValue(key, value))
        return false;
    m_Dirty = true;
    return true;
}

void CVLRegistryInd::CopyForUnitTests(CVLRegistryInd& target)
{
    if (&target == this)
        return;
    target.m_Cache.EmptyAndDeleteContents();
    target.m_ClientID = m_ClientID;
    target.m_Location = m_Location;
    target.m_FilePath = m_FilePath;
    target.m_FileName = m_FileName;
    target.m_OnlyWriteToCache = m_OnlyWriteToCache;
    target.m_Dirty = m_Dirty;
    target.m_LastError = m_LastError;
    m_Cache.MovePairsTo(target.m_Cache);
    m_OnlyWriteToCache = false;
    m_Dirty = false;
    m_LastError = "";
}

void CVLRegistryInd::SetOnlyWriteSettingsToCache(bool cacheOnly)
{
    m_OnlyWriteToCache = cacheOnly;
}

bool CVLRegistryInd::GetOnlyWriteSettingsToCache() const
{
    return m_OnlyWriteToCache;
}

// CVLRegistry ------------------------------------------------------------------------------------

CVLRegistry::CVLRegistry(ClientID clientID, RegKeyLocation location, const char* fileName)
    : CVLRegistryInd(clientID, location, fileName)
{
}

CVLRegistry::~CVLRegistry()
{
    if (m_OnlyWriteToCache && m_Dirty)
        SaveProperties(m_Cache);
}

CVLString CVLRegistry::IndexedKey(const char* key, int index)
{
    CVLString result(key != nullptr ? key : "");
    if (index != 0) {
        result += ".";
        result += index;
    }
    return result;
}

bool CVLRegistry::ClientCreatesMissingFile(ClientID clientID)
{
    switch (clientID) {
    case kClientID_NativeClient:
    case kClientID_AdminUtility:
    case kClientID_RegistryUtility:
    case kClientID_UserFile:
    case kClientID_URLRedirector:
    case kClientID_Project:
        return true;
    default:
        return false;
    }
}

bool CVLRegistry::GetProperty(const char* key, CVLString& value, const CVLString& defaultValue, int index) const
{
    if (GetProperty(key, value, index))
        return true;
    value = defaultValue;
    return false;
}

bool CVLRegistry::GetProperty(const char* key, CVLString& value, int index) const
{
    if (m_Cache.IsEmpty())
        return false;
    return m_Cache.GetValue(IndexedKey(key, index), value);
}

bool CVLRegistry::SetProperty(const char* key, const char* value, int index)
{
    const CVLString fullKey = IndexedKey(key, index);
    CVLString previous;
    const bool hadPrevious = m_Cache.GetValue(fullKey, previous);
    if (!UpdatePropertyInCache(fullKey, CVLString(value != nullptr ? value : ""))) {
        m_LastError = "Unable to set property with key " + fullKey + ".\n";
        return false;
    }
    if (!m_OnlyWriteToCache && !SaveProperties(m_Cache)) {
        // A failed save leaves the old file whole, so the cache goes back to what the file holds:
        // dropping the key instead would lose its earlier value at the next successful save.
        if (hadPrevious)
            m_Cache.SetValue(fullKey, previous);
        else
            m_Cache.DeletePair(fullKey);
        return false;
    }
    return true;
}

bool CVLRegistry::DeleteProperty(const CVLString& key, bool keepInCacheOnly)
{
    CVLString previous;
    if (!m_Cache.GetValue(key, previous) || !m_Cache.DeletePair(key)) {
        m_LastError = "Unable to delete property with key " + key + ".\n";
        return false;
    }
    if (m_OnlyWriteToCache || keepInCacheOnly) {
        m_Dirty = true;
        return true;
    }
    if (!SaveProperties(m_Cache)) {
        // The file still holds the pair; so does the cache again.
        m_Cache.SetValue(key, previous);
        return false;
    }
    return true;
}

bool CVLRegistry::DeleteProperty(const char* key, bool keepInCacheOnly)
{
    return DeleteProperty(CVLString(key != nullptr ? key : ""), keepInCacheOnly);
}

bool CVLRegistry::DeleteCGIOverride(int n)
{
    const char* const prefixes[] = {"FormsPath.", "HTMLPath."};
    for (const char* prefix : prefixes) {
        CVLString key(prefix);
        key += n;
        if (!m_Cache.HasKey(key)) {
            m_LastError = "Unable to delete property with key " + key;
            return false;
        }
        if (!DeleteProperty(key, false))
            return false;
    }
    return true;
}

bool CVLRegistry::SaveProperties()
{
    return SaveProperties(m_Cache);
}

bool CVLRegistry::IfRequiredCreateConfFileIfNotExist()
{
    if (!ClientCreatesMissingFile(m_ClientID) || m_FilePath.IsEmpty() || PathExists(m_FilePath.GetBufferPtr()))
        return true;
    return CreateConfFile();
}

void CVLRegistry::InitRegState()
{
    const char* home = HomeFolder();
    CVLString name = m_FileName;

    if (!name.IsEmpty()) {
        if (m_ClientID == kClientID_Project) {
            if (home == nullptr) {
                m_FilePath = "";
                m_LastError = kNoHomeText;
                return;
            }
            m_FilePath = home;
            m_FilePath += "/.molvar/projects/";
            m_FilePath += name;
        } else {
            m_FilePath = name;
            if (m_Location == kRegKeyLocation_NotSet)
                m_Location = kRegKeyLocation_System;
        }
        return;
    }

    const int id = static_cast<int>(m_ClientID);
    if (id >= 0 && id < kClientID_Count && kClientDefaults[id].hasDefault) {
        m_Location = kClientDefaults[id].location;
        name = kClientDefaults[id].fileName;
    }
    if (m_Location == kRegKeyLocation_User) {
        if (home == nullptr) {
            m_FilePath = "";
            m_LastError = kNoHomeText;
            return;
        }
        m_FilePath = home;
        m_FilePath += "/";
        m_FilePath += name;
    } else {
        m_FilePath = "/etc/";
        m_FilePath += name;
    }
}

int CVLRegistry::ProtectedInit(LList* list)
{
    if (m_FilePath.IsEmpty())
        return 0;
    if (!IfRequiredCreateConfFileIfNotExist()) {
        m_LastError = "The configuration file <" + m_FilePath + "> did not exist and could not be created.";
        return 0;
    }
    return InitFromFile(m_FilePath, list) != 0 ? 1 : 0;
}

bool CVLRegistry::CreateConfFile()
{
    const std::string path(m_FilePath.GetBufferPtr(), m_FilePath.GetLength());
    const bool inMolvar = path.find(".molvar") != std::string::npos;

    if (inMolvar) {
        const std::string folder = DirectoryOf(path);
        // One level only: a missing home folder is not conjured up here.
        if (!folder.empty() && ::access(folder.c_str(), W_OK) != 0)
            ::mkdir(folder.c_str(), 0755);
    }

    if (PathExists(path.c_str()))
        return true;
    // A symbolic link to nowhere is left alone: creating the file through it would create the
    // link's target, wherever it points.
    struct stat linkInfo;
    if (::lstat(path.c_str(), &linkInfo) == 0)
        return false;

    if (inMolvar) {
        const char* home = HomeFolder();
        if (home != nullptr) {
            const std::string oldPath = std::string(home) + "/" + FileNameOf(path);
            if (PathExists(oldPath.c_str())) {
                // The old file is copied, not moved: an older program may still read it there.
                std::string bytes;
                if (!ReadWholeFile(oldPath.c_str(), kMaxFileSize, bytes))
                    return false;
                AtomicWriteStep step;
                return WriteFileAtomically(path, bytes.data(), bytes.size(), step);
            }
        }
    }

    // No O_TRUNC: a file that another process created meanwhile is kept as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int CVLRegistry::InitFromFile(const CVLString& path, LList* list)
{
    return InitFromFile(path, m_Cache, list);
}

int CVLRegistry::InitFromFile(const CVLString& path, AssocArray& cache, LList* list)
{
    if (path.IsEmpty()) {
        m_LastError =
            "There was an error initializing the configuration file. The configuration file name was missing.";
        return 0;
    }

    // Non-blocking, so that a named pipe in the file's place cannot stall the open; only a
    // regular file is read (a device or pipe would never end or never start).
    const int fd = ::open(path.GetBufferPtr(), O_RDONLY | O_NONBLOCK);
    struct stat info;
    const bool regular = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (fd >= 0)
        ::close(fd);
    if (!regular) {
        m_LastError = "Could not read configuration file: " + path + "\n";
        return 0;
    }
    if (static_cast<unsigned long long>(info.st_size) > kMaxFileSize) {
        m_LastError = "Could not read configuration file: " + path + " (larger than ";
        m_LastError += kMaxFileSize;
        m_LastError += " bytes)\n";
        return 0;
    }

    CVLString text;
    if (!text.LoadFromFile(path) || text.IsEmpty()) {
        m_LastError = path + " could not be read or is blank.\n";
        return 0;
    }

    const char* bytes = text.GetBufferPtr();
    const size_t length = text.GetLength();
    size_t pos = 0;
    // A byte-order mark (kept by the loader in front of UTF-8 text, or decoded from UTF-16) is
    // not part of the first key.
    if (length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        pos = 3;

    // Later lines win over earlier ones; collecting in key order first keeps insertion into the
    // sorted cache cheap for long files.
    std::map<CVLString, CVLString> pairs;
    const bool fillList = list != nullptr && list->GetItemSize() == sizeof(int32_t);
    const CVLString formsPrefix("FormsPath.");
    const CVLString htmlPrefix("HTMLPath.");
    std::string line;
    while (pos < length) {
        const char* lineStart = bytes + pos;
        const void* lf = std::memchr(lineStart, '\n', length - pos);
        const size_t lineLength =
            lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - lineStart) : length - pos;
        pos += lineLength + 1;

        // Carriage returns are dropped wherever they are; most lines have none and are not copied.
        const char* lineBytes = lineStart;
        size_t lineSize = lineLength;
        if (std::memchr(lineStart, '\r', lineLength) != nullptr) {
            line.assign(lineStart, lineLength);
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            lineBytes = line.data();
            lineSize = line.size();
        }

        const void* colonAt = std::memchr(lineBytes, ':', lineSize);
        const size_t keySize =
            colonAt != nullptr ? static_cast<size_t>(static_cast<const char*>(colonAt) - lineBytes) : lineSize;
        CVLString key;
        CVLString value;
        key.SetFromUTF8(reinterpret_cast<const unsigned char*>(lineBytes), static_cast<unsigned>(keySize));
        if (colonAt != nullptr)
            value.SetFromUTF8(reinterpret_cast<const unsigned char*>(lineBytes + keySize + 1),
                              static_cast<unsigned>(lineSize - keySize - 1));
        key.StripWhiteSpace();
        value.StripWhiteSpace();
        if (key.IsEmpty())
            continue;

        if (fillList) {
            unsigned prefixLength = 0;
            if (key.BeginsWith(formsPrefix))
                prefixLength = formsPrefix.GetLength();
            else if (key.BeginsWith(htmlPrefix))
                prefixLength = htmlPrefix.GetLength();
            if (prefixLength != 0) {
                const int32_t n =
                    key.Mid(static_cast<int>(prefixLength), static_cast<int>(key.GetLength() - prefixLength)).AtoI();
                list->AppendItem(&n);
            }
        }
        pairs[std::move(key)] = std::move(value);
    }

    for (auto& entry : pairs) {
        unsigned index = 0;
        if (cache.FindKey(entry.first, &index)) {
            NamedPair* existing = nullptr;
            cache.GetNamedPairAtIndex(index, &existing);
            existing->m_Value.StealCVLStringFromCVLString(entry.second);
        } else {
            NamedPair* pair = new NamedPair;
            pair->m_Key = entry.first;
            pair->m_Value.StealCVLStringFromCVLString(entry.second);
            cache.AddPair(pair);
        }
    }
    return static_cast<int>(cache.GetPairCount());
}

bool CVLRegistry::SaveProperties(const AssocArray& cache)
{
    const unsigned count = cache.GetPairCount();
    size_t total = 0;
    for (unsigned i = 1; i <= count; ++i) {
        const NamedPair* pair = cache.GetPairAt(i);
        if (pair != nullptr)
            total += pair->GetKey().GetLength() + pair->GetValue().GetLength() + 2;
    }
    std::string text;
    text.reserve(total + 3);
    for (unsigned i = count; i >= 1; --i) {
        const NamedPair* pair = cache.GetPairAt(i);
        if (pair == nullptr)
            continue;
        text.append(pair->GetKey().GetBufferPtr(), pair->GetKey().GetLength());
        text += ':';
        text.append(pair->GetValue().GetBufferPtr(), pair->GetValue().GetLength());
        text += '\n';
    }
    // The reader takes a byte-order mark at the very start for the file's own; when the key
    // written first begins with U+FEFF, one is written in front so that the key survives.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.insert(0, "\xEF\xBB\xBF");

    const std::string path(m_FilePath.GetBufferPtr(), m_FilePath.GetLength());
    AtomicWriteStep step;
    if (!WriteFileAtomically(path, text.data(), text.size(), step)) {
        const int errorNumber = errno;
        if (path.empty() && HomeFolder() == nullptr)
            m_LastError = "Configuration file error [" + m_FilePath + "]: " + kNoHomeText;
        else if (step == AtomicWriteStep::Write)
            m_LastError = SystemErrorText(errorNumber);
        else
            m_LastError = "Configuration file error [" + m_FilePath + "]: " + SystemErrorText(errorNumber);
        return false;
    }
    m_Dirty = false;
    return true;
}
