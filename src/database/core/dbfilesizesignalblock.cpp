/*
 * Saves the thread's signal mask on construction and restores it on destruction, so both must run
 * on the same thread.
 */
#include "core/dbfilesizesignalblock.h"

#include <pthread.h>
#include <time.h>

namespace {

sigset_t fileSizeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    return set;
}

} // namespace

DBFileSizeSignalBlock::DBFileSizeSignalBlock()
{
    const sigset_t set = fileSizeSignal();
    // Stays false when SIGXFSZ was blocked already: the destructor then leaves the mask and a
    // pending signal to the outer block.
    m_blocked = pthread_sigmask(SIG_BLOCK, &set, &m_previous) == 0
        && !sigismember(&m_previous, SIGXFSZ);
}

DBFileSizeSignalBlock::~DBFileSizeSignalBlock()
{
    if (!m_blocked)
        return;
    // Unblocked while still pending, it would end the process now.
    const sigset_t set = fileSizeSignal();
    const timespec noWait {};
    while (sigtimedwait(&set, nullptr, &noWait) == SIGXFSZ) {
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}
