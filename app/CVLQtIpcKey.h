#pragma once

#include <QString>

#include <sys/types.h>

// How Qt 5 names a System V object after a text key, so that a plain QSharedMemory of the same
// user finds what this program makes: a key file in Qt's temporary folder (QDir::tempPath(),
// which follows TMPDIR), named by a prefix, the key's ASCII letters and the SHA-1 of the key in
// hex, and the System V key that ftok(file, 'Q') gives for it.
class CVLQtIpcKey
{
public:
    // What stands behind a key file or a System V object.
    enum eState
    {
        kMissing,  // no such file or object
        kPrivate,  // this user's own (for objects: also made by it, no access for group or others)
        kForeign,  // somebody else's, or open to others: never to be used
        kFailed    // the system refused to tell; the reason is in errno
    };

    static const char* const kSegmentPrefix;  // "qipc_sharedmemory_"
    static const char* const kLockPrefix;     // "qipc_systemsem_"

    // The key file Qt uses for `key` with `prefix`, in Qt's temporary folder as it is now; empty
    // when there is no such folder (TMPDIR names none).
    static QString FileName(const char* prefix, const QString& key);

    // The System V key of `file`. With `create`, a missing file is made (mode 0600) first. A file
    // that is not a plain file of this user's own is kForeign: whoever owns it could replace it.
    // An empty name is kMissing, and nothing is made.
    static eState KeyOf(const QString& file, bool create, key_t& key);
};
