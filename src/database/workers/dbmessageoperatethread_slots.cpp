// The message worker's slots that do more than call one store operation.
#include "workers/dbmessageoperatethread.h"
#include "messages/dbmsgrecord.h"

#include <QMutexLocker>

void DBMessageOperateThread::slot_getLastMessageByJid(
    const QString &strTableName, const QString &strMyJid, const QString &strFriendJid,
    qint64 nStartSequence, int nCount, const QString &strStartMessageTime, int nMsgType,
    bool bSearchForward, bool bSearchEarliest)
{
    // Kept for the plug-ins' interface: nothing reads here and nothing answers.
    Q_UNUSED(strTableName)
    Q_UNUSED(strMyJid)
    Q_UNUSED(strFriendJid)
    Q_UNUSED(nStartSequence)
    Q_UNUSED(nCount)
    Q_UNUSED(strStartMessageTime)
    Q_UNUSED(nMsgType)
    Q_UNUSED(bSearchForward)
    Q_UNUSED(bSearchEarliest)
}

void DBMessageOperateThread::slot_checkMessageDB()
{
    // The probe runs on this thread's own connection; the answer is emitted
    // under the lock, which a directly connected handler may take again.
    QMutexLocker locker(&m_mutex);
    emit signal_checkMessageDBResult(DBMsgRecord::checkMsgRecordDB());
}
