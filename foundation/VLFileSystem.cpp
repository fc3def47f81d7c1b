/*
 * Wraps POSIX file-system calls behind CVLString paths and turns their results into bool returns,
 * with errno left for the caller. Path strings are handled as raw bytes copied into std::string,
 * so both '/' and '\\' count as separators in local paths, and only '/' counts in repo paths.
 * Listing walks folders with opendir and readdir, and the recursive collector descends into real
 * sub-folders only. The directory-scan calls share a heap VLDirScan handle that a start call
 * creates and the matching close call deletes. The extended scan also changes the process working
 * directory until its close call.
 */
#include "VLFileSystem.h"

#include "CMVDateTime.h"
#include "CVLString.h"
#include "CVLStringList.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies exactly GetLength bytes, so embedded zero bytes survive the trip into std::string.
std::string Bytes(const CVLString& text)
{
    return std::string(text.GetBufferPtr(), text.GetLength());
}

// Paths are bytes: they go in and out unchanged, whatever their encoding.
void SetBytes(CVLString& out, const std::string& bytes)
{
    out.SetFromUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}

// Both slash kinds are separators here, so local paths written with '\\' split the same way as
// '/'.
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string::size_type LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// Returns an empty string when the path holds only separators, e.g. "//" gives "".
std::string StripLeadingSeparators(const std::string& path)
{
    std::string::size_type first = path.find_first_not_of("/\\");
    return first == std::string::npos ? std::string() : path.substr(first);
}

// Adds '/' only when the folder does not already end in one, e.g. ("a", "b") gives "a/b" and
// ("a/", "b") gives "a/b"; an empty folder yields the bare name.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Uses lstat, so a symbolic link to a folder is reported as not a directory.
bool IsDirectoryNoFollow(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Uses stat, so a symbolic link to a folder counts as a directory.
bool IsDirectoryFollow(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An empty folder string lists the working directory. Names come in readdir order and include "."
// and "..", and they are appended to whatever the vector already holds.
bool ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    while (struct dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    return true;
}

bool IsDotOrDotDot(const std::string& name)
{
    return name == "." || name == "..";
}

// A regular file is listed as itself. For a folder, the folder is added first when includeSelf is
// set, then each entry is added as folder/name. Sub-folders are always added with includeSelf on.
// Failing to open a sub-folder does not stop the walk, but it makes the result false. The top path
// is tested with stat and so follows links, while children are tested with lstat.
bool CollectFilesAndFolders(const std::string& path, CVLStringList& list, bool recurse, bool includeSelf, int depth)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        list.AddStringToList(CVLString(CVLString::Raw, path.c_str(), static_cast<unsigned>(path.size())));
        return true;
    }
    std::vector<std::string> names;
    if (!ListFolder(path, names))
        return false;
    if (includeSelf)
        list.AddStringToList(CVLString(CVLString::Raw, path.c_str(), static_cast<unsigned>(path.size())));
    bool ok = true;
    for (const std::string& name : names) {
        if (IsDotOrDotDot(name))
            continue;
        std::string full = JoinPath(path, name);
        // Links to folders are listed, not followed, so that a link loop cannot recurse forever.
        if (recurse && IsDirectoryNoFollow(full) && depth < 256) {
            if (!CollectFilesAndFolders(full, list, true, true, depth + 1))
                ok = false;
        } else {
            list.AddStringToList(CVLString(CVLString::Raw, full.c_str(), static_cast<unsigned>(full.size())));
        }
    }
    return ok;
}

}  // namespace

// Keeps everything up to and including the last separator. A non-zero separator then makes sure
// the result ends in one, and zero removes the trailing one. For example "/a/b.txt" gives "/a/"
// with '/' and "/a" with 0. An empty input clears the result and returns false.
bool GetDirectoryFromFullFilePathname(const CVLString& path, CVLString& result, char separator)
{
    std::string text = Bytes(path);
    if (text.empty()) {
        result.Empty();
        return false;
    }
    std::string::size_type last = LastSeparator(text);
    if (last != std::string::npos)
        text.erase(last + 1);
    if (separator != 0) {
        if (!IsSeparator(text.back()))
            text.push_back(separator);
    } else if (IsSeparator(text.back()) && text.size() > 1) {
        // The root folder keeps its one separator: "" would mean the working directory.
        text.pop_back();
    }
    SetBytes(result, text);
    return !text.empty();
}

// "/a/b.txt" gives "b.txt". A path ending in a separator gives "" and false.
bool GetFilenameFromFullFilePathname(const CVLString& path, CVLString& result)
{
    std::string text = Bytes(path);
    std::string::size_type last = LastSeparator(text);
    if (last != std::string::npos)
        text.erase(0, last + 1);
    SetBytes(result, text);
    return !text.empty();
}

// Zero as the separator means '/'. A '\\' request falls back to '/' when the folder already
// contains '/'. No separator is added if the folder ends with one or the name starts with one, so
// ("a", "/b") gives "a/b". It returns false only when both parts are empty.
bool GetFullFilePathnameFromDirectoryAndFilename(const CVLString& folder, const CVLString& name, CVLString& result,
                                                 char separator)
{
    std::string dir = Bytes(folder);
    std::string file = Bytes(name);
    if (separator == 0 || (separator == '\\' && dir.find('/') != std::string::npos))
        separator = '/';
    std::string joined = dir;
    if (!dir.empty() && dir.back() != separator && (file.empty() || file.front() != separator))
        joined.push_back(separator);
    joined += file;
    SetBytes(result, joined);
    return !joined.empty();
}

// Leading separators are dropped, then everything from the first '/' on. For example "//depot/x/y"
// gives "depot".
bool GetRootFromRepoPath(const CVLString& repoPath, CVLString& result)
{
    std::string text = StripLeadingSeparators(Bytes(repoPath));
    std::string::size_type slash = text.find('/');
    if (slash != std::string::npos)
        text.erase(slash);
    SetBytes(result, text);
    return !text.empty();
}

// After leading separators are dropped, the text is cut at the last '/'. For example
// "/depot/x/y.c" gives "depot/x/" with keepSlash and "depot/x" without. A path with no '/' left
// gives "" and false.
bool GetPathFromFullRepoPath(const CVLString& repoPath, CVLString& result, bool keepSlash)
{
    std::string text = StripLeadingSeparators(Bytes(repoPath));
    std::string::size_type slash = text.rfind('/');
    if (slash == std::string::npos)
        text.clear();
    else
        text.erase(keepSlash ? slash + 1 : slash);
    SetBytes(result, text);
    return !text.empty();
}

// Unlike the two calls above, only '/' splits here, and leading separators are not stripped first.
bool GetFilenameFromFullRepoPath(const CVLString& repoPath, CVLString& result)
{
    std::string text = Bytes(repoPath);
    std::string::size_type slash = text.rfind('/');
    if (slash != std::string::npos)
        text.erase(0, slash + 1);
    SetBytes(result, text);
    return !text.empty();
}

bool GetFullPathFromAnyPathInput(const CVLString& input, CVLString& result, bool* singleItem)
{
    std::string text = Bytes(input);
    bool wildcard = false;
    if (text == "*") {
        wildcard = true;
        text = ".";
    } else if (text.size() >= 2 && text.back() == '*' && IsSeparator(text[text.size() - 2])) {
        wildcard = true;
        text.pop_back();
    }
    if (singleItem)
        *singleItem = !wildcard;

    if (!text.empty() && text.front() == '/') {
        SetBytes(result, text);
        return true;
    }
    CVLString cwd;
    if (!vl_getcwd(cwd))
        return false;
    if (text.empty() || text == "." || text == "./" || text == ".\\") {
        result = cwd;
        return true;
    }
    GetFullFilePathnameFromDirectoryAndFilename(
        cwd, CVLString(CVLString::Raw, text.c_str(), static_cast<unsigned>(text.size())), result, '/');
    return true;
}

// Fails if the path is a regular file. Entries that stat as directories, including "." and ".."
// and links to folders, are skipped. Only bare names are added, filtered by an optional suffix
// match: "log.txt" passes ".txt", and an empty or null suffix accepts every name.
bool GetFileListForDirectory(const CVLString& folder, CVLStringList& list, const CVLString* suffix)
{
    std::string dir = Bytes(folder);
    if (vl_isfile(folder))
        return false;
    std::vector<std::string> names;
    if (!ListFolder(dir, names))
        return false;
    std::string wanted = suffix ? Bytes(*suffix) : std::string();
    for (const std::string& name : names) {
        if (IsDirectoryFollow(JoinPath(dir, name)))
            continue;
        if (!wanted.empty() && !EndsWith(name, wanted))
            continue;
        list.AddStringToList(CVLString(CVLString::Raw, name.c_str(), static_cast<unsigned>(name.size())));
    }
    return true;
}

// Adds bare names of entries that are directories after links are followed, excluding "." and
// "..".
bool GetDirListForDirectory(const CVLString& folder, CVLStringList& list)
{
    std::string dir = Bytes(folder);
    std::vector<std::string> names;
    if (!ListFolder(dir, names))
        return false;
    for (const std::string& name : names) {
        if (!IsDotOrDotDot(name) && IsDirectoryFollow(JoinPath(dir, name)))
            list.AddStringToList(CVLString(CVLString::Raw, name.c_str(), static_cast<unsigned>(name.size())));
    }
    return true;
}

bool GetFileAndDirectoryListFromPath(const CVLString& path, CVLStringList& list, bool recurse, bool includeSelf)
{
    return CollectFilesAndFolders(Bytes(path), list, recurse, includeSelf, 0);
}

// When info is given, stat must succeed first and fills it. Mode letters r, w and x (either case)
// test that permission, and any other letter tests only existence.
bool vl_access(const CVLString& path, char mode, struct stat* info)
{
    if (info && stat(path.GetBufferPtr(), info) != 0)
        return false;
    int how = F_OK;
    switch (mode) {
    case 'r':
    case 'R':
        how = R_OK;
        break;
    case 'w':
    case 'W':
        how = W_OK;
        break;
    case 'x':
    case 'X':
        how = X_OK;
        break;
    default:
        break;
    }
    return access(path.GetBufferPtr(), how) == 0;
}

int vl_stat(const CVLString& path, struct stat* info)
{
    return stat(path.GetBufferPtr(), info);
}

int vl_lstat(const CVLString& path, struct stat* info)
{
    return lstat(path.GetBufferPtr(), info);
}

// Follows links, so a link to a folder counts as a folder.
bool vl_isdir(const CVLString& path)
{
    struct stat info;
    return vl_access(path, 'e', &info) && S_ISDIR(info.st_mode);
}

bool vl_isfile(const CVLString& path)
{
    struct stat info;
    return vl_access(path, 'e', &info) && S_ISREG(info.st_mode);
}

bool vl_issymlink(const CVLString& path)
{
    struct stat info;
    return lstat(path.GetBufferPtr(), &info) == 0 && S_ISLNK(info.st_mode);
}

// For a link, st_size is the length of the link's target text. A path that is not a link returns
// -1 with errno EINVAL.
long long vl_symlinksize(const CVLString& path)
{
    struct stat info;
    if (lstat(path.GetBufferPtr(), &info) != 0)
        return -1;
    if (!S_ISLNK(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<long long>(info.st_size);
}

// Trailing '/' are trimmed, but "/" itself is kept. With recursion, a missing parent is created
// first. For example "a/b/c" with no "a" creates "a", then "a/b", then "a/b/c". A parent that
// already exists (EEXIST) is not an error. A path whose only '/' is the leading one has no parent
// to create.
bool vl_mkdir(const CVLString& path, bool recursive)
{
    std::string dir = Bytes(path);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.empty()) {
        errno = ENOENT;
        return false;
    }
    if (mkdir(dir.c_str(), 0755) == 0)
        return true;
    if (errno != ENOENT || !recursive)
        return false;
    std::string::size_type slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    std::string parent = dir.substr(0, slash);
    if (!vl_mkdir(CVLString(CVLString::Raw, parent.c_str(), static_cast<unsigned>(parent.size())), true) &&
        errno != EEXIST)
        return false;
    return mkdir(dir.c_str(), 0755) == 0;
}

bool vl_rmdir(const CVLString& path)
{
    return rmdir(path.GetBufferPtr()) == 0;
}

bool vl_remove(const CVLString& path)
{
    return unlink(path.GetBufferPtr()) == 0;
}

bool vl_rename(const CVLString& from, const CVLString& to)
{
    return rename(from.GetBufferPtr(), to.GetBufferPtr()) == 0;
}

// The template follows the mkstemp rules. The file is created and left on disk with its descriptor
// closed, and only the filled-in name is returned through pathTemplate.
bool vl_mktemp(CVLString& pathTemplate)
{
    std::vector<char> name(pathTemplate.GetBufferPtr(), pathTemplate.GetBufferPtr() + pathTemplate.GetLength() + 1);
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    close(fd);
    pathTemplate.SetFromUTF8(reinterpret_cast<const unsigned char*>(name.data()));
    return true;
}

// With failIfExists, only an existing readable regular file at the target blocks the copy. Data
// moves in 128 KiB blocks. Reads and writes interrupted by signals are retried, and short writes
// continue from the offset already written. An error from closing the output also counts, since
// write errors can surface there. errno is restored to the first failure because the close calls
// may overwrite it.
bool vl_copy(const CVLString& from, const CVLString& to, bool failIfExists, bool* diskFull)
{
    if (diskFull)
        *diskFull = false;
    struct stat target;
    if (failIfExists && vl_access(to, 'r', &target) && S_ISREG(target.st_mode)) {
        errno = EEXIST;
        return false;
    }
    int in = open(from.GetBufferPtr(), O_RDONLY);
    if (in < 0)
        return false;
    struct stat source;
    // Copying a file onto itself would truncate it before a byte was read.
    if (fstat(in, &source) == 0 && stat(to.GetBufferPtr(), &target) == 0 && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino) {
        close(in);
        errno = EINVAL;
        return false;
    }
    // Created with mode 0666, as adjusted by the process umask.
    int out = open(to.GetBufferPtr(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) {
        int saved = errno;
        close(in);
        errno = saved;
        return false;
    }
    const size_t kBlockSize = 131072;
    std::vector<char> block(kBlockSize);
    bool ok = true;
    int failure = 0;
    for (;;) {
        ssize_t got = read(in, block.data(), kBlockSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            ssize_t put = write(out, block.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                failure = errno;
                if (diskFull)
                    *diskFull = (errno == ENOSPC);
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    close(in);
    if (close(out) != 0 && ok) {
        failure = errno;
        if (diskFull)
            *diskFull = (errno == ENOSPC);
        ok = false;
    }
    if (!ok)
        errno = failure;
    return ok;
}

int vl_open(const CVLString& path, int flags, mode_t mode)
{
    return open(path.GetBufferPtr(), flags, mode);
}

// Paths longer than the 1024-byte buffer make getcwd fail, so this returns false for them.
bool vl_getcwd(CVLString& result)
{
    char buffer[1024];
    if (!getcwd(buffer, sizeof(buffer)))
        return false;
    result.SetFromUTF8(reinterpret_cast<const unsigned char*>(buffer));
    return true;
}

// The plain scan leaves previousCwd at -1. The extended scan stores a descriptor so that its close
// call can return to the old working directory.
struct VLDirScan
{
    DIR* dir = nullptr;
    int previousCwd = -1;  // descriptor of the working directory before an extended scan
};

namespace {

// Returns false for a null handle or at the end of the listing, and also empties the name at the
// end.
bool NextEntry(VLDirScan* handle, CVLString& name)
{
    if (!handle || !handle->dir)
        return false;
    struct dirent* entry = readdir(handle->dir);
    if (!entry) {
        name.Empty();
        return false;
    }
    name.SetFromUTF8(reinterpret_cast<const unsigned char*>(entry->d_name));
    return true;
}

// The name is resolved against the working directory, so the result is only meaningful during an
// extended scan that has changed into the folder. Links to folders report false.
bool EntryIsDirectory(const CVLString& name)
{
    struct stat info;
    return lstat(name.GetBufferPtr(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Returns the first entry at once. If the folder cannot be opened, or yields no entry, handle is
// left null and nothing needs closing. Otherwise the caller must pass the handle to
// vl_scandirclose.
bool vl_startscandir(const CVLString& folder, VLDirScan*& handle, CVLString& name)
{
    handle = nullptr;
    DIR* dir = opendir(folder.GetBufferPtr());
    if (!dir)
        return false;
    handle = new VLDirScan;
    handle->dir = dir;
    if (NextEntry(handle, name))
        return true;
    vl_scandirclose(handle);
    handle = nullptr;
    return false;
}

bool vl_scandirnext(VLDirScan* handle, CVLString& name)
{
    return NextEntry(handle, name);
}

void vl_scandirclose(VLDirScan* handle)
{
    if (!handle)
        return;
    if (handle->dir)
        closedir(handle->dir);
    delete handle;
}

// Changes the process working directory into the folder so that bare entry names can be checked
// with lstat. This affects every relative path in the process until vl_scandircloseExt restores
// the old directory, so the two calls must be paired. On failure the old directory is restored
// where possible and errno keeps the first error.
bool vl_startscandirExt(const CVLString& folder, VLDirScan*& handle, CVLString& name, bool& isDirectory)
{
    isDirectory = false;
    handle = nullptr;
    int previous = open(".", O_RDONLY | O_DIRECTORY);
    if (previous < 0)
        return false;
    if (chdir(folder.GetBufferPtr()) != 0) {
        int saved = errno;
        close(previous);
        errno = saved;
        return false;
    }
    DIR* dir = opendir(".");
    if (!dir) {
        int saved = errno;
        if (fchdir(previous) != 0) {
            // Nothing more can be done; the caller sees the first error.
        }
        close(previous);
        errno = saved;
        return false;
    }
    handle = new VLDirScan;
    handle->dir = dir;
    handle->previousCwd = previous;
    if (NextEntry(handle, name)) {
        isDirectory = EntryIsDirectory(name);
        return true;
    }
    vl_scandircloseExt(handle);
    handle = nullptr;
    return false;
}

bool vl_scandirnextExt(VLDirScan* handle, CVLString& name, bool& isDirectory)
{
    isDirectory = false;
    if (!NextEntry(handle, name))
        return false;
    isDirectory = EntryIsDirectory(name);
    return true;
}

// Closes the listing, then returns to the stored working directory and releases its descriptor.
// Calling plain vl_scandirclose on an extended handle would leave the process in the scanned
// folder.
void vl_scandircloseExt(VLDirScan* handle)
{
    if (!handle)
        return;
    if (handle->dir)
        closedir(handle->dir);
    if (handle->previousCwd >= 0) {
        if (fchdir(handle->previousCwd) != 0) {
            // The old folder is gone; stay where we are.
        }
        close(handle->previousCwd);
    }
    delete handle;
}

// Clears every write bit (0222) while keeping the other permission and special bits. For example
// 0664 becomes 0444.
bool vl_chmod_readonly(const CVLString& path)
{
    struct stat info;
    if (stat(path.GetBufferPtr(), &info) != 0)
        return false;
    return chmod(path.GetBufferPtr(), (info.st_mode & 07777) & ~static_cast<mode_t>(0222)) == 0;
}

// Adds only the owner write bit. For example 0444 becomes 0644.
bool vl_chmod_readwrite(const CVLString& path)
{
    struct stat info;
    if (stat(path.GetBufferPtr(), &info) != 0)
        return false;
    return chmod(path.GetBufferPtr(), (info.st_mode & 07777) | 0200) == 0;
}

// True only when no write bit is set. A path that cannot be stat'ed also gives false.
bool vl_is_chmod_readonly(const CVLString& path)
{
    struct stat info;
    if (stat(path.GetBufferPtr(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0;
}

bool vl_chmod(const CVLString& path, mode_t mode)
{
    return chmod(path.GetBufferPtr(), mode) == 0;
}

namespace {

// Adds the nanosecond part as a fraction of a second. The field names differ between Apple systems
// and others.
double ModifiedSeconds(const struct stat& info)
{
#if defined(__APPLE__)
    return static_cast<double>(info.st_mtimespec.tv_sec) + info.st_mtimespec.tv_nsec / 1e9;
#else
    return static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
#endif
}

}  // namespace

// Goes through vl_access with 'r', so the file must also be readable, and links are followed.
bool vl_stat_getmodifiedtime(const CVLString& path, CMVDateTime& modified)
{
    struct stat info;
    if (!vl_access(path, 'r', &info))
        return false;
    modified = CMVDateTime::FromSecondsSince1970(ModifiedSeconds(info));
    return true;
}

// Reads the link's own time rather than its target's.
bool vl_lstat_getmodifiedtime(const CVLString& path, CMVDateTime& modified)
{
    struct stat info;
    if (lstat(path.GetBufferPtr(), &info) != 0)
        return false;
    modified = CMVDateTime::FromSecondsSince1970(ModifiedSeconds(info));
    return true;
}

// Sets only the modification time, because UTIME_OMIT leaves the access time alone. Flag 0 follows
// links.
bool vl_stat_setmodifiedtime(const CVLString& path, const CMVDateTime& modified)
{
    if (!modified.IsSet()) {
        errno = EINVAL;
        return false;
    }
    double seconds = modified.GetSecondsSince1970();
    // Far outside what a file system keeps, and beyond what converts to time_t safely.
    if (!(seconds > -1e12 && seconds < 1e12)) {
        errno = EINVAL;
        return false;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // The value is floored rather than truncated, so nanoseconds stay non-negative. For example
    // -1.5 casts to -1, which is above -1.5, so whole becomes -2 and nsec is 500000000.
    double whole = static_cast<double>(static_cast<long long>(seconds));
    if (whole > seconds)
        whole -= 1.0;
    times[1].tv_sec = static_cast<time_t>(whole);
    long nsec = static_cast<long>((seconds - whole) * 1e9);
    times[1].tv_nsec = nsec < 0 ? 0 : (nsec > 999999999 ? 999999999 : nsec);
    return utimensat(AT_FDCWD, path.GetBufferPtr(), times, 0) == 0;
}

// Only a leading '/' counts, so a path starting with '\\' is treated as relative.
bool vl_isfullpath(const CVLString& path)
{
    return path.GetLength() > 0 && path.GetBufferPtr()[0] == '/';
}

// For example 2500 ms becomes 2 s plus 500000000 ns. When a signal interrupts, the sleep resumes
// with the time left.
void vl_sleepmilliseconds(unsigned milliseconds)
{
    struct timespec wanted;
    wanted.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wanted.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    struct timespec remaining;
    while (nanosleep(&wanted, &remaining) != 0 && errno == EINTR)
        wanted = remaining;
}
