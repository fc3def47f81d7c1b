#pragma once

#include "CVLSystemVLock.h"

#include <QDateTime>
#include <QString>

// Hands a link to a running native client through a named shared-memory segment.
// Every text in the segment starts with a 17-character local-time stamp (ASCII digits whatever
// the locale); each party remembers the last stamp it wrote or read, so "has somebody else
// written since?" needs no other signalling. All operations return false on failure and leave
// a one-line reason in GetLastError(); a failed operation never changes the segment's content.
//
// The segment and its lock are the ones a plain QSharedMemory with the same key uses: System V
// objects keyed through the files qipc_sharedmemory_<...> and qipc_systemsem_<...> in Qt's
// temporary folder (CVLQtIpcKey), read and written under the lock. The calls are made here
// rather than through QSharedMemory because its create, attach and detach wait for the lock
// without limit; what a Qt peer relies on is kept (same keys, same lock protocol, mode 0600,
// the last one to detach removes the segment and its key file).
// Refused before anything is written, read or waited on ("The shared memory segment is not
// private to this user."): a key file that is not this user's own, and a segment or lock not
// owned and made by this user or open to group or others; another local user can make objects
// under the user's keys, and no link may reach them.
// All waits for the lock of one run (from construction or ResetLockWaits() on) together last
// no longer than GetLockTimeoutMs(); once that is spent, the lock is only tried, without
// waiting. A lock not had in time fails with "Could not lock the shared memory segment.".
// The last one to detach removes the segment, the lock's semaphore and both key files; one that
// made the lock removes it (and its key file) when it detaches, as the Qt program that made it
// does when it lets go. Without a temporary folder (TMPDIR names none)
// nothing is made and creating fails with a reason that says so.
class CVLQtSharedMem
{
public:
    CVLQtSharedMem();
    // Detaches; when the lock cannot be had in time it detaches without removing anything.
    virtual ~CVLQtSharedMem();

    // Takes Qt's temporary folder as it is now for the key files. Detaches first when attached.
    void SetKey(const QString& key);
    const QString& GetKey() const { return m_Key; }
    // The folder of the key files (Qt's temporary folder when the key was set).
    const QString& GetKeyFolder() const { return m_KeyFolder; }
    // The key files of the segment and of its lock (they exist once a segment was made).
    const QString& GetSegmentKeyFile() const { return m_SegmentKeyFile; }
    const QString& GetLockKeyFile() const { return m_Lock.GetKeyFile(); }

    // Creates the segment (size + 17 bytes, zero-filled) or attaches to an existing one;
    // either way the object stays attached afterwards.
    bool CreateIfNeeded(unsigned size);
    bool WriteMem(const QString& text);
    // `changed` must be false on entry; `current` may be null. Whatever the outcome, nothing
    // of a former, longer text is left behind the segment's text.
    bool WriteMemIfNotChanged(bool& changed, QString* current);
    bool ReadMemIfChanged(QString& text, bool& changed);
    // Whether the segment's stamp is newer than the last one seen here, without writing or
    // taking the stamp as seen. False, with the error set, for invalid data or no lock.
    bool PeekChanged(bool& changed);
    // True when a detach happened with the lock held. Without the lock in time it detaches all
    // the same, leaves the segment in place for whoever comes next, and returns false.
    bool Close();

    // Whether this object created the segment it is attached to.
    bool CreatedSegment() const { return m_bCreated; }
    // How many attachments the segment has now (this one included); -1 when unknown.
    int GetAttachCount() const;

    QDateTime StampString(QString& text) const;
    void SetLastError(const QString& text, bool withoutSystemText);
    const QString& GetLastError() const { return m_LastError; }
    bool GetWasLastErrLockTimeoutErr() const { return m_bLastErrWasLock; }
    bool IsAttached() const { return m_pData != nullptr; }
    const QDateTime& GetLastStamp() const { return m_LastStamp; }

    // How long the waits for the lock of one run may last in all (3000 ms; tests shorten it).
    // Process-wide.
    static void SetLockTimeoutMs(int milliseconds);
    static int GetLockTimeoutMs();
    // Starts a new run: its waits may again take up to the bound in all. For programs that use
    // one object for many runs (a client's polls).
    void ResetLockWaits() { m_LockWaitSpentMs = 0; }

    // Test seam: runs inside CreateIfNeeded between the look-up that found no segment and the
    // exclusive create (another party may make the segment just then). Null: nothing runs.
    static void SetBeforeCreateHook(void (*hook)());

    static const QString m_gDateTimeFormatStr;
    enum
    {
        kStampLength = 17
    };

private:
    // The segment under the key file, when it is there and this user's alone; `id` is its
    // identifier then. With `createKeyFile` a missing key file is made.
    int FindSegment(bool createKeyFile, int& id);
    // Maps segment `id` and takes its size; false (with the system's text) leaves nothing mapped.
    bool MapSegment(int id);
    // With the lock held: attaches to the segment found under the key. False with the error
    // set (the attach failure only when `reportError`).
    bool AttachLocked(bool reportError);
    // Detaches; with `mayRemove` (the lock held) the segment and its key file go when nobody
    // else is attached, as Qt does.
    void Detach(bool mayRemove);
    // Attaches when needed and takes the lock for one read or write; EndAccess undoes both.
    bool BeginAccess(bool reportAttachError);
    void EndAccess() noexcept;
    bool AcquireLock(int timeoutMs);
    // What is left of the run's bound for waiting on the lock.
    int LockWaitMs() const;
    // Copies the NUL-terminated text at offset 0; false when no NUL lies inside the segment.
    bool ReadSegmentText(QByteArray& text) const;
    // With the lock held: the segment's text and whether its stamp is the one last seen here
    // (the parsed stamp becomes the last stamp unless `peek`). False, with the error set, for
    // invalid data: no terminator in the segment, or fewer characters than a stamp.
    bool TakeSegmentStamp(QString& text, bool& unchanged, bool peek = false);
    // Copies the bytes and a NUL to offset 0 and zeroes the rest; false (and the segment
    // untouched) when they do not fit.
    bool StoreSegmentText(const QByteArray& bytes);
    // With the access held: writes `text` behind a fresh stamp, later than the one it replaces
    // (a reader that saw that one would take an equal stamp for no change), and takes that stamp
    // as the last one; false with the size error when it does not fit.
    bool WriteStamped(const QString& text);
    // Zeroes everything after the segment's text.
    void ClearBehindText();
    // What the system said to the last failed call, for SetLastError.
    void SetSystemText(const char* call, int error);
    // `text` (untranslated) with the reason: the time limit for EAGAIN, else the system's text.
    void SetLockError(int systemError);
    void SetNotPrivateError();
    void HandleStandardException(const QString& function);

    QString m_Key;
    QString m_KeyFolder;
    QString m_SegmentKeyFile;
    CVLSystemVLock m_Lock;
    QString m_LastError;
    QString m_SystemText;
    QDateTime m_LastStamp;
    // The stamped text this object last wrote, while the segment may still hold it; empty once
    // the last stamp came from someone else. A peer that answers within the millisecond of our
    // write stamps its answer the same: only the text then tells it from ours.
    QByteArray m_LastWritten;
    bool m_bKeepAttached;
    bool m_bCreated;
    bool m_bLastErrWasLock;
    // How long this run has waited for the lock so far.
    qint64 m_LockWaitSpentMs;
    int m_SegmentId;
    char* m_pData;
    qint64 m_Size;
};
