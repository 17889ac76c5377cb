/*
 * Hands out one shared manager; addNotice and the timer's slot both lock m_mutex.
 */
#include "cquiclmsgnoticemgr.h"

#include "core/timeoutscale.h"
#include "quicknoticetexts.h"

#include <QMutexLocker>

namespace {

const int kQuickMgrTimerMs = 5000;

} // namespace

CQuiclMsgNoticeMgr *CQuiclMsgNoticeMgr::instance()
{
    // The static is initialised once, even when two threads make the first call together.
    static CQuiclMsgNoticeMgr *manager = new CQuiclMsgNoticeMgr;
    return manager;
}

CQuiclMsgNoticeMgr::CQuiclMsgNoticeMgr()
{
    connect(&m_timer, &QTimer::timeout, this, &CQuiclMsgNoticeMgr::slot_timeout);
}

bool CQuiclMsgNoticeMgr::addNotice(const QString &jid, const MessageData *message)
{
    // Held until the return. The mutex is not recursive, so nothing called below may enter
    // addNotice again.
    QMutexLocker locker(&m_mutex);
    if (message)
        QuickNoticeTexts::of(jid, *message);
    return true;
}

void CQuiclMsgNoticeMgr::startTimer()
{
    m_timer.start(TimeoutScale::scaled(kQuickMgrTimerMs));
}

void CQuiclMsgNoticeMgr::slot_timeout()
{
    QMutexLocker locker(&m_mutex);
}
