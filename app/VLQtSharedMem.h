#pragma once

#include <QDateTime>
#include <QSharedMemory>
#include <QString>

#include <memory>

// Hands a link to a running native client through a named shared-memory segment.
// Every text in the segment starts with a 17-character local-time stamp (ASCII digits whatever
// the locale); each party remembers the last stamp it wrote or read, so "has somebody else
// written since?" needs no other signalling. All operations return false on failure and leave
// the reason in GetLastError(); a failed operation never changes the segment's content.
//
// The handoff is the user's alone. Qt keys the segment and its lock (a System V semaphore)
// through two files, qipc_sharedmemory_<letters of the key><SHA-1 of the key in hex> and
// qipc_systemsem_<same>, in its temporary folder. Here that folder is the user's private one
// (CVLUserIpcFolder: /run/user/<uid>, else ~/.molvar/ipc; on macOS Qt's per-user temporary
// folder), so no other user can create the files first. Another Qt program reaches the same
// segment when it runs with TMPDIR set to that folder (GetKeyFolder()).
// Refused, before anything is written, read or waited on:
//   - a key folder that is not private ("The folder for the shared memory segment is not
//     private to this user.");
//   - a segment or lock not owned and created by this user, or with any permission for group
//     or others, as another user could create under the same System V keys
//     ("The shared memory segment is not private to this user.").
// No wait on the lock is unbounded: a lock that cannot be had within GetLockTimeoutMs()
// fails with "Could not lock the shared memory segment.", and so do create, attach and
// detach, which lock inside Qt, when the lock is not free within that time.
class CVLQtSharedMem
{
public:
    CVLQtSharedMem();
    // Detaches; when the lock stays taken it leaves the detaching to the system at exit
    // rather than wait.
    virtual ~CVLQtSharedMem();

    // Also finds the private key folder; when there is none, every later operation fails.
    void SetKey(const QString& key);
    QString GetKey() const { return m_pSegment->key(); }
    // The folder of the key files; empty when there is no private one.
    const QString& GetKeyFolder() const { return m_KeyFolder; }
    // The key files of the segment and of its lock (they exist once a segment was made).
    QString GetSegmentKeyFile() const;
    QString GetLockKeyFile() const;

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
    bool Close();

    // Whether this object created the segment it is attached to.
    bool CreatedSegment() const { return m_bCreated; }
    // How many attachments the segment has now (this one included); -1 when unknown.
    int GetAttachCount() const;

    QDateTime StampString(QString& text) const;
    void SetLastError(const QString& text, bool withoutSystemText);
    const QString& GetLastError() const { return m_LastError; }
    bool GetWasLastErrLockTimeoutErr() const;
    bool IsAttached() const { return m_pSegment->isAttached(); }
    const QDateTime& GetLastStamp() const { return m_LastStamp; }

    // How long any one wait for the lock may last (3000 ms; tests shorten it). Process-wide.
    static void SetLockTimeoutMs(int milliseconds);
    static int GetLockTimeoutMs();

    static const QString m_gDateTimeFormatStr;
    enum
    {
        kStampLength = 17
    };

private:
    friend class CVLSegmentLock;

    // Create or attach through Qt, with Qt's temporary folder pointed at the key folder.
    bool CreateInKeyFolder(int size);
    bool AttachInKeyFolder();
    bool AttachIfNeeded(bool reportError);
    void DetachUnlessKept();
    // Detaches once the lock has been free within the bound; false (still attached) otherwise.
    bool DetachBounded();
    // The segment's and the lock's System V objects, when they exist, are this user's alone.
    // False with the error set otherwise. The lock is created (private) when missing.
    bool CheckObjectsArePrivate();
    // Takes and gives back the lock; false, with the error set, when it was not free in time.
    bool ProbeLock();
    bool AcquireLock(const char* failure);
    void ReleaseLock();
    // Copies the NUL-terminated text at offset 0; false when no NUL lies inside the segment.
    bool ReadSegmentText(QByteArray& text) const;
    // With the lock held: the segment's text and whether its stamp is the one last seen here
    // (the parsed stamp becomes the last stamp unless `peek`). False, with the error set, for
    // invalid data.
    bool TakeSegmentStamp(QString& text, bool& unchanged, bool peek = false);
    // Copies the bytes and a NUL to offset 0 and zeroes the rest; false (and the segment
    // untouched) when they do not fit.
    bool StoreSegmentText(const QByteArray& bytes);
    // Zeroes everything after the segment's text.
    void ClearBehindText();
    // `text` (untranslated) with the reason: the time limit for EAGAIN, else the system's text.
    void SetLockError(int systemError, const char* text);
    void SetNotPrivateError();
    void HandleStandardException(const QString& function);

    // Held by pointer: when the lock stays taken at destruction it is let go undestroyed,
    // because Qt's detach would wait for the lock without limit.
    std::unique_ptr<QSharedMemory> m_pSegment;
    QString m_LastError;
    QDateTime m_LastStamp;
    bool m_bKeepAttached;
    bool m_bCreated;
    bool m_bLastErrWasLock;
    QString m_KeyFolder;
    QString m_KeyFolderProblem;
    int m_LockId;
};
