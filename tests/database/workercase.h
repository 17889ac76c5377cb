#pragma once

// What the tests of the database workers share: a signed-in user whose five
// files are opened by their real openers (each opener making its worker),
// the workers the application context holds, and a flush that waits until a
// worker has run every request posted before it.
#include "agentcase.h"
#include "sessions/dbsession.h"
#include "urgent/dbduumsg.h"
#include "workers/agentdboperatethread.h"
#include "workers/basicinfodboperatethread.h"
#include "workers/dbmessageoperatethread.h"
#include "workers/duudboperatethread.h"
#include "workers/sessiondboperatethread.h"

namespace WorkerCase {

inline std::unique_ptr<DBTestKit::Environment> open(const QString &root,
                                                    const QString &userId = AgentCase::kUser)
{
    auto env = std::make_unique<DBTestKit::Environment>();
    DBTestKit::LogCapture::start(env->context());
    env->signIn(userId, root);
    if (!QDir().mkpath(env->userDir()) || !DB::openDB(userId, root, true))
        return nullptr;
    DBSession::openSessionDB(userId, root);
    DBDuuMsg::openDuuDB(userId, root);
    DBAgentMessage::openAgentDB(AgentCase::kAgentDir, root);
    if (!DBSession::getDB().isOpen() || !DBDuuMsg::getDuuDB().isOpen()
        || !env->context()->getAgentDb())
        return nullptr;
    return env;
}

// Returns once the worker has run every request posted before.
inline void flush(QObject *worker)
{
    QMetaObject::invokeMethod(
        worker, [] {}, Qt::BlockingQueuedConnection);
}

// The id of the thread the worker runs its requests on.
inline Qt::HANDLE threadOf(QObject *worker)
{
    Qt::HANDLE id = nullptr;
    QMetaObject::invokeMethod(
        worker, [&id] { id = QThread::currentThreadId(); }, Qt::BlockingQueuedConnection);
    return id;
}

inline void flushAll()
{
    flush(BasicInfoDBOperateThread::instance());
    flush(DBMessageOperateThread::instance());
    flush(SessionDBOperateThread::instance());
    flush(DuuDBOperateThread::instance());
    flush(AgentDBOperateThread::instance());
}

} // namespace WorkerCase
