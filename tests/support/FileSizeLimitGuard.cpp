/*
 * Lowers the soft file-size limit while SIGXFSZ is ignored, and counts as active only when both
 * changes took hold; Restore undoes both once, so the destructor after an explicit Restore does
 * nothing.
 */
#include "FileSizeLimitGuard.h"

#include <csignal>

FileSizeLimitGuard::FileSizeLimitGuard(rlim_t maxBytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_Old) != 0)
        return;
    struct rlimit limited = m_Old;
    limited.rlim_cur = maxBytes;
    m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        std::signal(SIGXFSZ, m_OldHandler);
        return;
    }
    m_Active = true;
}

FileSizeLimitGuard::~FileSizeLimitGuard()
{
    Restore();
}

void FileSizeLimitGuard::Restore()
{
    if (!m_Active)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_Old);
    std::signal(SIGXFSZ, m_OldHandler);
    m_Active = false;
}
