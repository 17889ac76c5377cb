/*
 * Wraps a timer whose expiry only emits timeout; the mark is set when the owner answers with
 * markTimedOut.
 */
#include "pageloadguard.h"

#include "core/timeoutscale.h"

PageLoadGuard::PageLoadGuard(int timeoutMs, QObject *parent)
    : QObject(parent)
{
    // Never early: a page gets its whole time.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(TimeoutScale::scaled(timeoutMs));
    connect(&m_timer, &QTimer::timeout, this, &PageLoadGuard::timeout);
}

void PageLoadGuard::restart()
{
    m_timer.stop();
    m_timedOut = false;
    m_timer.start();
}

// Leaves the mark untouched, so isTimedOut still tells how the load ended.
void PageLoadGuard::stop()
{
    m_timer.stop();
}

void PageLoadGuard::markTimedOut()
{
    m_timedOut = true;
    m_timer.stop();
}
