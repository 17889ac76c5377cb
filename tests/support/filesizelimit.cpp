/*
 * Lowers the soft file size limit and ignores SIGXFSZ; the destructor restores the handler, and
 * the limit if it was changed.
 */
#include "filesizelimit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    m_set = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
    rlimit limited = m_before;
    limited.rlim_cur = bytes;
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_set)
        ::setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_previousHandler);
}
