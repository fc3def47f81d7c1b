#pragma once

#include <QString>

#include <sys/types.h>

// Keeps the redirectors of one user apart around the handoff, so that links opened together
// all arrive: an exclusive flock on a file in a folder only the user can write (the user's
// runtime folder, $XDG_RUNTIME_DIR, else the settings folder ~/.molvar), one file per
// segment key file. It is a lock among redirectors only; clients never see it. The system gives
// it back when the holder ends, however it ends. Waiters are served in the order they came, as
// far as the system's queue of waiters keeps it.
// The file also tells the next holder about the client the last holder started (its process
// and when), so that a client on its way counts as coming, not as missing.
class CVLHandoffLock
{
public:
    enum eOutcome
    {
        kTaken,
        kBusy,        // not had within the time
        kUnavailable  // no private folder or file for it; GetReason() says why
    };

    CVLHandoffLock() = default;
    // Gives the lock back.
    ~CVLHandoffLock();
    CVLHandoffLock(const CVLHandoffLock&) = delete;
    CVLHandoffLock& operator=(const CVLHandoffLock&) = delete;

    // The lock for the segment whose key file is `segmentKeyFile`, in `folder` (empty: the
    // default folder). Waits at most `timeoutMs`.
    eOutcome Acquire(const QString& segmentKeyFile, int timeoutMs, const QString& folder = QString());
    void Release() noexcept;
    bool IsHeld() const { return m_Fd >= 0; }
    // Why the lock is unavailable (untranslated, one line).
    const QString& GetReason() const { return m_Reason; }
    // The lock's file (set by Acquire, also when it failed later).
    const QString& GetFile() const { return m_File; }

    // With the lock held: notes that a client was just started (`pid`, 0 when unknown).
    void NoteClientStarted(pid_t pid);
    // With the lock held: how much of `withinMs` is left for a client that a holder started
    // less than `withinMs` ago and that has not ended (one whose process is unknown counts as
    // running); 0 when there is none.
    qint64 ClientComingMs(int withinMs) const;

    // $XDG_RUNTIME_DIR when it is a folder of the user's own that no one else may write, else
    // ~/.molvar (made, mode 0700, when missing). Empty, with `reason`, when neither will do.
    static QString DefaultFolder(QString& reason);

private:
    // The lock with a bound: a blocking flock that an interval timer breaks off at the deadline,
    // so that waiters keep their places in the system's queue until then.
    bool LockWithin(int timeoutMs);

    QString m_File;
    QString m_Reason;
    int m_Fd = -1;
};
