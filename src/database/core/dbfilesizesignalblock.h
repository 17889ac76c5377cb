#pragma once

#include <csignal>

// While it lives, a write of the calling thread past the process's file-size
// limit (ulimit -f) only fails (EFBIG, which SQLite reports as an I/O error)
// instead of ending the process: SIGXFSZ, which the kernel sends to the
// writing thread, is blocked on this thread, and one sent meanwhile is taken
// before the block ends. A limit is then what a full disk is.
class DBFileSizeSignalBlock
{
public:
    DBFileSizeSignalBlock();
    ~DBFileSizeSignalBlock();
    DBFileSizeSignalBlock(const DBFileSizeSignalBlock &) = delete;
    DBFileSizeSignalBlock &operator=(const DBFileSizeSignalBlock &) = delete;

private:
    sigset_t m_previous {};
    bool m_blocked = false;
};
