/*
 * Converts the message fields shared by both stores to bind values and back, purely by position:
 * values() lists them in column order and read() takes them by the same numbers 0 to 21. Both
 * methods and the callers' column lists must change together, as nothing here checks column names.
 * DBDuuMsg puts its own columns behind these, from index 22 on.
 */
#include "urgent/dburgentmsgrow.h"

#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "records/urgent/urgentmsgcore.h"

#include <QSqlQuery>

QVariantList DBUrgentMsgRow::values(const UrgentMsgCore &data)
{
    return { DBSql::nonNull(data.sessionId),
             data.createrJid,
             data.createrNickName,
             data.type,
             data.msgContent,
             DBSql::nonNull(data.fileListToString()),
             DBSql::nonNull(data.picListToString()),
             DBSql::nonNull(data.audioToString()),
             data.readSeq,
             data.maxSeq,
             data.time,
             DBSql::nonNull(data.ackUserListToString()),
             DBSql::nonNull(data.unAckUserIdsToString()),
             DBRowValue::flag(data.isRecv),
             data.newReplyTime,
             DBRowValue::flag(data.isMyAckFlag),
             data.pcLink,
             DBSql::nonNull(data.operatorIds.join(QLatin1Char(','))),
             DBRowValue::flag(data.isAtMyFlag),
             DBRowValue::flag(data.category),
             DBRowValue::flag(data.replied),
             data.updateTime };
}

void DBUrgentMsgRow::read(const QSqlQuery &query, UrgentMsgCore &data)
{
    data.sessionId = query.value(0).toString();
    data.createrJid = query.value(1).toString();
    data.createrNickName = query.value(2).toString();
    data.type = query.value(3).toInt();
    data.msgContent = query.value(4).toString();
    data.setFileList(query.value(5).toString());
    data.setPicList(query.value(6).toString());
    data.setAudio(query.value(7).toString());
    data.readSeq = query.value(8).toLongLong();
    data.maxSeq = query.value(9).toLongLong();
    data.time = query.value(10).toString();
    data.setAckUserList(query.value(11).toString());
    data.setUnAckUserIds(query.value(12).toString());
    data.isRecv = DBRowValue::isOne(query.value(13));
    // toLongLong() gives 0 for text that is not a number, while newReplyTimeText still holds what
    // was stored; values() writes only the number.
    data.newReplyTimeText = query.value(14).toString();
    data.newReplyTime = data.newReplyTimeText.toLongLong();
    data.isMyAckFlag = DBRowValue::isOne(query.value(15));
    data.pcLink = query.value(16).toString();
    const QString operatorIds = query.value(17).toString();
    // Splitting empty text would give one empty id instead of none. The list is not cleared here,
    // so the record passed in should start without operator ids.
    if (!operatorIds.isEmpty())
        data.operatorIds = operatorIds.split(QLatin1Char(','));
    data.isAtMyFlag = DBRowValue::isOne(query.value(18));
    data.category = DBRowValue::isOne(query.value(19));
    data.replied = DBRowValue::isOne(query.value(20));
    data.updateTime = query.value(21).toString();
}
