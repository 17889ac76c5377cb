// The rows of message_session.
#include "sessions/dbsession.h"

#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlQuery>

namespace {

// The column order is a contract with sessionFromRow, which reads by position 0 to 14; sessionId
// sits at 11, not at the front. A column put in the middle would shift those after it, so append
// new ones. The text has no WHERE clause, which lets callers add their own.
const QString kSelectSession = QStringLiteral(
    "SELECT localDelete, serverDelete, localRead, serverRead, localReadStatus, serverReadStatus, "
    "archSeq, startSeq, endSeq, maxSeq, recall, sessionId, noticeid, noticestatus,atList FROM "
    "message_session");

// A range list's stored text: the empty list is the empty text, not NULL.
QString sessionRangeText(const QList<SeqRange> &ranges)
{
    return DBSql::nonNull(SessionData::rangesToString(ranges));
}

// The fourteen values after the key, in the order of both statements.
QVariantList sessionValues(const SessionData &data)
{
    // The key is left out because the two statements want it at opposite ends. Sequence numbers
    // become decimal text to suit their VARCHAR columns. noticeid and atList are not passed
    // through nonNull, so a null string there can be stored as NULL; it reads back as empty text.
    return { sessionRangeText(data.localDelete),
             sessionRangeText(data.serverDelete),
             sessionRangeText(data.localRead),
             sessionRangeText(data.serverRead),
             sessionRangeText(data.localReadStatus),
             sessionRangeText(data.serverReadStatus),
             QString::number(data.archSeq),
             QString::number(data.startSeq),
             QString::number(data.endSeq),
             QString::number(data.maxSeq),
             sessionRangeText(data.recall),
             data.noticeid,
             DBRowValue::flagText(data.noticestatus),
             data.atList };
}

qint64 sessionSequenceOf(const QVariant &column)
{
    // NULL, empty text, "12a" and a number too large for 64 bits all end as 0, and the caller
    // isn't told which it was.
    return column.toString().toLongLong(nullptr, 10); // 0 when not a number
}

// A record from the columns of kSelectSession.
SessionData sessionFromRow(const QSqlQuery &query)
{
    // The positions follow kSelectSession and the conversions undo those of sessionValues: range
    // text back to lists, decimal text to numbers, the notice flag through isOne. Change the three
    // together.
    SessionData data;
    data.localDelete = SessionData::parseRanges(query.value(0).toString());
    data.serverDelete = SessionData::parseRanges(query.value(1).toString());
    data.localRead = SessionData::parseRanges(query.value(2).toString());
    data.serverRead = SessionData::parseRanges(query.value(3).toString());
    data.localReadStatus = SessionData::parseRanges(query.value(4).toString());
    data.serverReadStatus = SessionData::parseRanges(query.value(5).toString());
    data.archSeq = sessionSequenceOf(query.value(6));
    data.startSeq = sessionSequenceOf(query.value(7));
    data.endSeq = sessionSequenceOf(query.value(8));
    data.maxSeq = sessionSequenceOf(query.value(9));
    data.recall = SessionData::parseRanges(query.value(10).toString());
    data.sessionId = query.value(11).toString();
    data.noticeid = query.value(12).toString();
    data.noticestatus = DBRowValue::isOne(query.value(13));
    data.atList = query.value(14).toString();
    return data;
}

// Shared by the readers that return whole records. A failed statement gives an empty list, just as
// a query without matches does, so callers can't tell the two apart.
QList<SessionData> sessionsOf(const QString &sql, const QVariantList &values)
{
    QList<SessionData> list;
    QSqlQuery query(DBSession::getDB());
    if (DBSql::exec(query, sql, values))
        while (query.next())
            list.append(sessionFromRow(query));
    return list;
}

} // namespace

// Looks each record up by its key, then updates the row it found or inserts a new one. When an id
// occurs twice in the list, the second record finds the row written by the first and updates it,
// so the later one wins.
void DBSession::batchSaveSession(const QList<SessionData> &listSessionData, bool bSaveRightNow)
{
    const QSqlDatabase db = bSaveRightNow ? getDB() : getThreadDB();
    DBBatch batch(db, QStringLiteral("DBSession::batchSaveSession"));
    // Declared after the batch and so destroyed before it: no statement is left open when the
    // batch ends with the scope. There is no explicit commit here; ending the batch is left to its
    // destructor.
    QSqlQuery query(db);
    for (const SessionData &data : listSessionData) {
        // Asked before each record, the first one included. Once the batch says no, the rest of
        // the list is left alone.
        if (!batch.ok())
            break;
        // The empty id is a key like any other.
        const QString key = DBSql::nonNull(data.sessionId);
        const bool stored = DBSql::exec(query,
                                        QStringLiteral("SELECT sessionId FROM message_session "
                                                       "WHERE sessionId = ?"),
                                        { key })
            && query.next();
        // Ends the SELECT so the same query object can run the write. Its answer is already kept
        // in `stored`.
        query.finish();
        QVariantList values = sessionValues(data);
        if (stored) {
            // UPDATE has its key in the WHERE clause, after the fourteen values, so the key is
            // bound fifteenth.
            values.append(key);
            DBSql::exec(query,
                        QStringLiteral("UPDATE message_session SET localDelete = ?, "
                                       "serverDelete=?, localRead=?, serverRead=?, "
                                       "localReadStatus=?, serverReadStatus=?, archSeq=?, "
                                       "startSeq=?, endSeq=?, maxSeq=?, recall=?, noticeid=?, "
                                       "noticestatus=?, atList=? WHERE sessionId = ?"),
                        values);
        } else {
            // INSERT names sessionId first, so here the key goes in front and the fourteen values
            // move to places two to fifteen.
            values.prepend(key);
            DBSql::exec(query,
                        QStringLiteral("INSERT INTO message_session (sessionId, localDelete, "
                                       "serverDelete, localRead, serverRead, localReadStatus,"
                                       "serverReadStatus,archSeq,startSeq,endSeq,maxSeq,recall,"
                                       "noticeid,noticestatus,atList)  VALUES (?, ?, ?, ?, ?, ?, "
                                       "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        values);
        }
        query.finish();
    }
}

void DBSession::deleteSession(const QString &strSessionId)
{
    if (strSessionId.isEmpty())
        return;
    // Removes the message_session row alone; the session's group membership, settings and last
    // time stay. An id without a row is no error, since a DELETE that matches nothing succeeds.
    const DBSql::Result result = DBSql::run(
        getThreadDB(), QStringLiteral("delete from message_session where sessionId = ?"),
        { strSessionId });
    if (!result.ok)
        IMLOG_ERROR << "DBSession::deleteSession(),ERROR:删除区间信息失败.sessionId="
                    << strSessionId << "，数据库错误:" << result.error.text();
}

QList<SessionData> DBSession::getAllSession()
{
    return sessionsOf(kSelectSession, {});
}

SessionData DBSession::getSessionById(const QString &strSessionId)
{
    // A null QString would be bound as NULL, and "sessionId = NULL" matches no row. nonNull turns
    // it into the empty text, the key under which batchSaveSession stores such a record.
    const QList<SessionData> found = sessionsOf(
        kSelectSession + QStringLiteral(" WHERE sessionId = ?"), { DBSql::nonNull(strSessionId) });
    if (found.isEmpty())
        return SessionData();
    SessionData data = found.first();
    // Gives the caller back the id exactly as passed, so a null id stays null although the row
    // holds the empty text.
    data.sessionId = strSessionId;
    return data;
}

QList<SessionData> DBSession::getSessionListByIds(const QStringList &listSessionId)
{
    if (listSessionId.isEmpty())
        return {};
    // Each id takes one placeholder, so a very long list can reach the database's limit on bound
    // variables. Rows come in the database's order, not that of the list, and an id listed twice
    // still gives one record.
    const QVariantList ids = DBRowValue::texts(listSessionId);
    return sessionsOf(kSelectSession + QStringLiteral(" WHERE sessionId in( ")
                          + DBSql::inPlaceholders(ids.size()) + QStringLiteral(" )"),
                      ids);
}

bool DBSession::isLastLocalReadSeq(const QString &strSessionId, qint64 nSeq)
{
    if (strSessionId.isEmpty())
        return false;
    QSqlQuery query(getDB());
    QString localRead;
    if (DBSql::exec(query,
                    QStringLiteral("SELECT localRead FROM message_session WHERE sessionId = ?"),
                    { strSessionId })
        && query.next())
        localRead = query.value(0).toString();
    // With "3,5-9" there are two ranges and the last ends at 9, so 9 answers true and 8 false.
    // "5-9" alone answers false even for 9. A session without a row leaves the text empty and is
    // false as well; the size test also keeps last() from being called on an empty list.
    const QList<SeqRange> ranges = SessionData::parseRanges(localRead);
    return ranges.size() >= 2 && ranges.last().end() == nSeq;
}
