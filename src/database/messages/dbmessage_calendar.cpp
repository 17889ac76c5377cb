/*
 * Answers timeline questions about a single chat from two places: the chat's own table and the
 * shared msgrecord, where the chat is named by its pair form. Most lookups go through firstRow,
 * which asks the chat's table and falls back to msgrecord; lastRecord builds on it to return a
 * whole record. The day lookup asks msgrecord first, the month list joins both sources, and the
 * sequence range reads just one of them. A failed statement is treated like one without rows, so
 * callers get an empty result and no error.
 */
#include "messages/dbmessage.h"

#include "core/dbsql.h"
#include "messages/dbmessagerow.h"
#include "messages/dbmessagesql.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/msgrecordrow.h"

#include <QSqlQuery>

// One chat's timeline: its latest message, the neighbours of a point in
// time, the first message of a day, the days of a month with messages and
// the sequence numbers of a range.

namespace {

// In SQL a NULL compared with != is not true, so a row whose readed is NULL is left out too, here
// and in the conditions below.
const QString kTimed = QStringLiteral("ztime is not null and ztime != '' and readed != 3 ");
// Combined with kLatestOne this picks the row with the latest ztime among all lower sequence
// numbers, which need not be the number directly below.
const QString kBeforeSequence
    = QStringLiteral("ztime is not null and ztime != '' and readed != 3 and  sequenceId < ?");
const QString kBeforeZtime = QStringLiteral("readed != 3 and  ztime < ?");
const QString kCalendarWhere = QStringLiteral(" WHERE ");
// The pair form is the first placeholder here, so its value must be bound ahead of those of the
// condition appended after it.
const QString kCalendarBaseWhere = QStringLiteral("msgrecord WHERE unique_jid = ? and ");
const QString kLatestOne = QStringLiteral(" order by ztime desc limit 0,1");
// The time text starts with the date: "2024-03-05 10:20:30" gives the day "2024-03-05" by its
// first 10 characters and the month "2024-03" by its first 7.
const QString kDaysFrom = QStringLiteral("select substr(time, 1, 10),count(1) from ");
const QString kOfMonth = QStringLiteral(" where substr(time, 1, 7)=?");
// Here the month is bound before the pair form, the reverse of kCalendarBaseWhere.
const QString kBaseDays = QStringLiteral(
    "select substr(time, 1, 10),count(1) from msgrecord where substr(time, 1, 7)=? and "
    "unique_jid = ?");
// Grouping yields one row per day however many messages it has, and text order equals date order
// for this form.
const QString kByDay = QStringLiteral(" group by substr(time, 1, 10) order by substr(time, 1, 10)");

// The first row of the chat table's statement when the table exists (and,
// with `orBase`, when it gives none), else of msgrecord's.
bool firstRow(QSqlQuery &query, const QString &chatId, bool orBase, const QString &chatSql,
              const QVariantList &chatValues, const QString &baseSql,
              const QVariantList &baseValues)
{
    if (DBMessageSql::chatTableExists(chatId)) {
        // On success the query stays positioned on the row found, so the caller reads its columns
        // without calling next() again.
        if (DBSql::exec(query, chatSql, chatValues) && query.next())
            return true;
        if (!orBase)
            return false;
    }
    return DBSql::exec(query, baseSql, baseValues) && query.next();
}

// The same condition text serves both statements, so it may use only columns that both tables
// have, and its placeholders must match values in number and order.
MsgRecordRow lastRecord(const QString &myJid, const QString &chatId, bool orBase,
                        const QString &condition, const QVariantList &values)
{
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    QVariantList baseValues { DBMessageSql::pairId(myJid, chatId) };
    // The pair form already stands first in the list, matching the placeholder order of
    // kCalendarBaseWhere.
    baseValues += values;
    if (!firstRow(query, chatId, orBase,
                  kSelectMessage + DBSql::quoteIdentifier(DBMessageSql::chatTableName(chatId))
                      + kCalendarWhere + condition + kLatestOne,
                  values, kSelectMessageBase + kCalendarBaseWhere + condition + kLatestOne,
                  baseValues))
        return MsgRecordRow();
    return messageSaveToMsgRecordRow(readMessageSaveFromQuery(query));
}

} // namespace

MsgRecordRow DBMessage::getLastMessageRecord(const QString &strMyJid, const QString &strFriendJid)
{
    // An existing but empty chat table answers alone.
    return lastRecord(strMyJid, strFriendJid, false, kTimed, {});
}

MsgRecordRow DBMessage::getPreviousMessageRecordBySequence(const QString &strMyJid,
                                                           const QString &strFriendJid,
                                                           const QString &strSequence)
{
    // The sequence is compared as a number; a text that is none finds
    // nothing, as a statement with it pasted in would.
    bool isNumber = false;
    const qint64 sequence = strSequence.toLongLong(&isNumber);
    // Texts such as "" or "12a" end here, before any statement runs.
    if (!isNumber)
        return MsgRecordRow();
    return lastRecord(strMyJid, strFriendJid, true, kBeforeSequence, { sequence });
}

MsgRecordRow DBMessage::getPreviousMessageRecordByZtime(const QString &strMyJid,
                                                        const QString &strFriendJid,
                                                        const QString &strZtime)
{
    return lastRecord(strMyJid, strFriendJid, true, kBeforeZtime, { DBSql::nonNull(strZtime) });
}

// The comparison is strict, so messages sharing the given ztime are passed over. An empty strZtime
// is bound as empty text and sorts below every non-empty ztime, so the chat's earliest timed
// message answers.
QString DBMessage::getNextMessageZtime(const QString &strMyJid, const QString &strFriendJid,
                                       const QString &strZtime)
{
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    const QString ztime = DBSql::nonNull(strZtime);
    if (!firstRow(query, strFriendJid, true,
                  QStringLiteral("SELECT ztime from ")
                      + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                      + QStringLiteral(" WHERE readed != 3 and  ztime > ? order by ztime asc "
                                       "limit 0,1"),
                  { ztime },
                  QStringLiteral("SELECT ztime from msgrecord WHERE unique_jid = ? and readed != 3 "
                                 "and  ztime > ? order by ztime asc limit 0,1"),
                  { DBMessageSql::pairId(strMyJid, strFriendJid), ztime }))
        return QString();
    return query.value(0).toString();
}

// Unlike getLastMessageRecord, an existing chat table without a matching row hands the question on
// to msgrecord. The statements carry no limit, but only the first row is read; SQLite sorts NULL
// lowest, so descending order puts rows without a ztime last.
QString DBMessage::getLastMessageZtime(const QString &strMyJid, const QString &strFriendJid)
{
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    if (!firstRow(query, strFriendJid, true,
                  QStringLiteral("select ztime from ")
                      + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                      + QStringLiteral(" WHERE readed != 3 order by ztime desc"),
                  {},
                  QStringLiteral("select ztime from msgrecord WHERE unique_jid = ? AND readed != 3 "
                                 "order by ztime desc"),
                  { DBMessageSql::pairId(strMyJid, strFriendJid) }))
        return QString();
    return query.value(0).toString();
}

DBMessageSave DBMessage::getFirstMessageOfDay(const QString &strMyJid, const QString &strFriendJid,
                                              const QString &strDay)
{
    const QSqlDatabase db = DBMsgRecord::getDB();
    const QString day = DBSql::nonNull(strDay);
    QSqlQuery query = DBMessageSql::reader(db);
    // msgrecord answers first here.
    if (DBSql::exec(query,
                    kSelectMessageBase
                        + QStringLiteral("msgrecord WHERE substr(time, 1, 10) = ? and unique_jid = "
                                         "? order by ztime limit 0, 1"),
                    { day, DBMessageSql::pairId(strMyJid, strFriendJid) })
        && query.next())
        return readMessageSaveFromQuery(query);
    // Reached when msgrecord has no row for that day or its statement failed. The two sources are
    // not compared: a msgrecord row wins even if the chat's table holds an earlier one.
    if (DBMessageSql::chatTableExists(strFriendJid)
        && DBSql::exec(query,
                       kSelectMessage
                           + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                           + QStringLiteral(" WHERE substr(time, 1, 10) = ? order by ztime "
                                            "limit 0, 1"),
                       { day })
        && query.next())
        return readMessageSaveFromQuery(query);
    return DBMessageSave();
}

QStringList DBMessage::getMessageDaysOfMonth(const QString &strMyJid, const QString &strFriendJid,
                                             const QString &strMonth, int nMsgType)
{
    // The filter is pasted between the last condition and GROUP BY with no values of its own, so
    // its text must bring its own leading "and" and contain no placeholder.
    const QString filter = DBMessageSql::typeFilter(nMsgType);
    const QString month = DBSql::nonNull(strMonth);
    QStringList days;
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    // Appends to the shared list and leaves it as it was when the statement fails, so the days
    // from the other source are still returned.
    const auto collect = [&](const QString &sql, const QVariantList &values) {
        if (!DBSql::exec(query, sql, values))
            return;
        while (query.next())
            days.append(query.value(0).toString());
    };
    if (DBMessageSql::chatTableExists(strFriendJid))
        collect(kDaysFrom + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                    + kOfMonth + filter + kByDay,
                { month });
    // Runs whether or not the chat's table exists. With days 01 and 04 in that table and 04 in
    // msgrecord, the list reads 01, 04, 04: sorted within each source, not overall.
    collect(kBaseDays + filter + kByDay, { month, DBMessageSql::pairId(strMyJid, strFriendJid) });
    return days;
}

// Both bounds are inclusive: for 5 to 8, stored numbers 4, 5, 7 and 9 give "5" and "7". A first
// number above the last matches nothing.
QStringList DBMessage::getSequencesBetween(const QString &strMyJid, const QString &strFriendJid,
                                           qint64 nFirstSequence, qint64 nLastSequence)
{
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    // An existing chat table decides alone, even when it has no number in the range or its
    // statement fails; msgrecord is asked only when there is no such table. Only the chat table's
    // statement sorts, so ascending order is not promised for numbers from msgrecord.
    const bool ran = DBMessageSql::chatTableExists(strFriendJid)
        ? DBSql::exec(query,
                      QStringLiteral("SELECT sequenceId FROM ")
                          + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                          + QStringLiteral("  WHERE sequenceId >= ? and sequenceId <= ? order by "
                                           "sequenceId"),
                      { nFirstSequence, nLastSequence })
        : DBSql::exec(
            query,
            QStringLiteral("SELECT sequenceId FROM msgrecord  WHERE unique_jid = ? and "
                           "sequenceId >= ? and sequenceId <= ? "),
            { DBMessageSql::pairId(strMyJid, strFriendJid), nFirstSequence, nLastSequence });
    QStringList sequences;
    if (!ran)
        return sequences;
    while (query.next())
        sequences.append(query.value(0).toString());
    return sequences;
}
