#pragma once

// Lowers this process's file-size limit so that writes fail part way with EFBIG, as on a full
// disk; SIGXFSZ is ignored meanwhile so the write returns an error instead of ending the test.
// Restore() (or the destructor) puts the old limit and signal handler back.

#include <sys/resource.h>

class FileSizeLimitGuard
{
public:
    explicit FileSizeLimitGuard(rlim_t maxBytes);
    ~FileSizeLimitGuard();
    FileSizeLimitGuard(const FileSizeLimitGuard&) = delete;
    FileSizeLimitGuard& operator=(const FileSizeLimitGuard&) = delete;

    // False when the limit could not be read or set; nothing is changed then.
    bool IsActive() const { return m_Active; }
    void Restore();

private:
    struct rlimit m_Old
    {
    };
    void (*m_OldHandler)(int) = nullptr;
    bool m_Active = false;
};
