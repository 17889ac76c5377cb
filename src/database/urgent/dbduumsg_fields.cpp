// Single-field updates of duumsginfo, its two small readers, and the
// attachment paths of duumsgfileoinfo.
#include "urgent/dbduumsg.h"

#include "core/commonfun.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "urgent/dbunacklist.h"

#include <QSqlQuery>

namespace {

// Unchecked and unlogged: an id without a row changes nothing.
void runDuuUpdate(const QString &sql, const QVariantList &values)
{
    DBSql::run(DBDuuMsg::getDuuDB(), sql, values);
}

} // namespace

void DBDuuMsg::updateDuuMsgReadSeq(qint64 nReadSeq, const QString &strSessionId)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET readSeq = ? WHERE sessionId = ? "),
                 { nReadSeq, DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuMsgReplyCountSeq(qint64 nMaxSeq, const QString &strSessionId)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET maxSeq = ? WHERE sessionId = ? "),
                 { nMaxSeq, DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuMsgConfirm(const QString &unAckJidList, const QString &ackJidList,
                                   const QString &strSessionId)
{
    // Item by item, so that user 12 is not found inside "123".
    const bool confirmed = !DBUnAckList::listsUser(unAckJidList, CommonFun::getCurrentUserId());
    runDuuUpdate(
        QStringLiteral("UPDATE duumsginfo SET ackUserIdList = ? , unAckUserIdList = ? , "
                       "isMyAckFlag = ? WHERE sessionId = ? "),
        { ackJidList, unAckJidList, DBRowValue::flag(confirmed), DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuMsgAtReply(bool bReaded, const QString &strSessionId)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET isAtMyFlag = ? WHERE sessionId = ? "),
                 { DBRowValue::flag(!bReaded), DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuMsgRplyed(bool bReplyed, const QString &strSessionId)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET replied = ? WHERE sessionId = ? "),
                 { DBRowValue::flag(bReplyed), DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuMsgCategory(bool bCategory, const QString &strSessionId)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET category = ? WHERE sessionId = ? "),
                 { DBRowValue::flag(bCategory), DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuMsgMethods(const QString &strSessionId, const QString &methodlist)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET methods = ? WHERE sessionId = ? "),
                 { methodlist, DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuRplyDeleteSeqs(const QString &strSessionId, const QString &strDeleteSeqs)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET deleteSeqs = ? WHERE sessionId = ? "),
                 { strDeleteSeqs, DBSql::nonNull(strSessionId) });
}

void DBDuuMsg::updateDuuMsgRequest(const QString &strSessionId, const QString &requestId,
                                   bool buttonAcked)
{
    runDuuUpdate(QStringLiteral("UPDATE duumsginfo SET requestId = ?, buttonAcked= ? WHERE "
                                "sessionId = ? "),
                 { requestId, DBRowValue::flag(buttonAcked), DBSql::nonNull(strSessionId) });
}

bool DBDuuMsg::getAckUserLists(QString &ackUserIdList, QString &unAckUserIdList,
                               const QString &strSessionId)
{
    QSqlQuery query(getDuuReadDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT ackUserIdList, unAckUserIdList FROM duumsginfo WHERE "
                                    "sessionId = ?"),
                     { DBSql::nonNull(strSessionId) })
        || !query.next())
        return false;
    ackUserIdList = query.value(0).toString();
    unAckUserIdList = query.value(1).toString();
    return true;
}

bool DBDuuMsg::isExistDuuMsg(const QString &strSessionId)
{
    QSqlQuery query(getDuuReadDB());
    return DBSql::exec(query, QStringLiteral("SELECT 1 FROM duumsginfo WHERE sessionId = ?"),
                       { DBSql::nonNull(strSessionId) })
        && query.next();
}

bool DBDuuMsg::saveDuuMsgFileInfo(const QString &strFileId, const QString &strFilePath)
{
    return DBSql::run(
               getDuuDB(),
               QStringLiteral("INSERT INTO duumsgfileoinfo (fileId, filePath) VALUES (?, ?)"),
               { DBSql::nonNull(strFileId), strFilePath })
        .ok;
}

bool DBDuuMsg::deleteDuuMsgFileInfo(const QString &strFileId)
{
    return DBSql::run(getDuuDB(), QStringLiteral("DELETE FROM duumsgfileoinfo WHERE fileId = ?"),
                      { DBSql::nonNull(strFileId) })
        .ok;
}

QString DBDuuMsg::getDuuMsgFilePath(const QString &strFileId)
{
    QSqlQuery query(getDuuReadDB());
    if (DBSql::exec(query, QStringLiteral("SELECT filePath FROM duumsgfileoinfo WHERE fileId = ?"),
                    { DBSql::nonNull(strFileId) })
        && query.next())
        return query.value(0).toString();
    return QString();
}
