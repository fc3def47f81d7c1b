#pragma once

#include <QString>

// The lock a QSharedMemory keeps beside its segment, taken and given back the way Qt 5 does
// (a one-value System V semaphore keyed through a file: 1 is free, "take" is -1 and "give" +1,
// both with SEM_UNDO so that the system gives the lock back for a process that dies holding
// it), except that no wait is longer than the caller says.
// A missing semaphore is made, free and open to this user only; one that another user made,
// or that is open to group or others, is refused before it is waited on.
class CVLSystemVLock
{
public:
    enum eOutcome
    {
        kTaken,
        kBusy,        // not free within the time
        kNotPrivate,  // the key file or the semaphore is not this user's alone
        kFailed       // the system refused; GetSystemError() says why
    };

    CVLSystemVLock() = default;
    // Gives the lock back when it is still held.
    ~CVLSystemVLock();
    CVLSystemVLock(const CVLSystemVLock&) = delete;
    CVLSystemVLock& operator=(const CVLSystemVLock&) = delete;

    // The key file (see CVLQtIpcKey); gives back a lock still held under the former one.
    void SetKeyFile(const QString& file);
    const QString& GetKeyFile() const { return m_KeyFile; }

    // Waits at most `timeoutMs` (0: no wait at all). Taking it twice without giving it back in
    // between is a failure (EDEADLK), not a wait on oneself.
    eOutcome Acquire(int timeoutMs);
    void Release() noexcept;
    // With the lock held: removes the semaphore and its key file, as a Qt program that made them
    // does when it lets go of its key; whoever waits on it then looks it up (and makes it) anew.
    // Without the lock, nothing happens.
    void RemoveHeld() noexcept;
    bool IsHeld() const { return m_Id >= 0; }
    // Whether the semaphore held now is the one this object made.
    bool HeldOneItMade() const { return m_Id >= 0 && m_Id == m_MadeId; }
    // The errno of the last kFailed (EAGAIN for kBusy).
    int GetSystemError() const { return m_Error; }

private:
    // The semaphore under the key file in `id`, made when missing; kTaken here means that it is
    // there and may be waited on.
    eOutcome Open(int& id);

    QString m_KeyFile;
    int m_Id = -1;      // the semaphore while held
    int m_MadeId = -1;  // the semaphore this object made last
    int m_Error = 0;
};
