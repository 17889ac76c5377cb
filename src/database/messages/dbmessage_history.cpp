/*
 * Reads stored messages from the shared msgrecord table and from the per-chat tables, and joins
 * the two in code, not in SQL. readPaged walks a list of PagedSource by offset and returns the
 * rows as stored, while HistoryPage gathers up to two limited statements around an anchor, drops
 * repeated ids and sorts by ztime. The statements are put together from the text pieces below, and
 * the order of those pieces fixes the order of the bound values. Which table is asked first
 * differs between the methods, and for HistoryPage it decides which copy of a repeated message is
 * kept.
 */
#include "messages/dbmessage.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbrowreader.h"
#include "core/dbschemascan.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "messages/dbmessagerow.h"
#include "messages/dbmessagesql.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

// A chat view's history: probes and pages over the chat's table and the
// chat's rows in msgrecord.

namespace {

const QString kDatabaseError = QStringLiteral("，数据库错误:");
// The budget of one readPaged call over its sources together, not per source; with `all` set it
// plays no part.
constexpr int kPageRows = 1000;

const QString kCountFrom = QStringLiteral("SELECT count(*) FROM ");
const QString kByRowid = QStringLiteral(" ORDER BY rowid");
const QString kPageByRowid = QStringLiteral(" ORDER BY rowid LIMIT ? OFFSET ?");
const QString kBase = QStringLiteral("msgrecord");
// A row whose readed is null is left out as well, since in SQL null != 3 is not true.
const QString kNotDeleted = QStringLiteral(" WHERE readed != 3");
const QString kChatNotDeleted = QStringLiteral(" WHERE unique_jid = ? AND readed != 3");

const QString kProbeFrom = QStringLiteral("select 1 from ");
const QString kProbeWhere = QStringLiteral(" where ");
const QString kProbeBase = QStringLiteral("select 1 from msgrecord WHERE unique_jid = ? AND ");
const QString kProbeLater = QStringLiteral("readed != 3 AND ztime > ? ");
const QString kProbeEarlier = QStringLiteral("readed != 3 AND ztime < ? ");

// Comes first after the table name, so that the filter and anchor conditions behind it can start
// with "and".
const QString kPageWhere = QStringLiteral(" WHERE readed != 3 ");
const QString kPageBase = QStringLiteral("msgrecord WHERE unique_jid = ? and readed != 3 ");
const QString kAfterTime = QStringLiteral(" and ztime > ? ");
const QString kBeforeTime = QStringLiteral(" and ztime < ? ");
// The brackets keep the "or" inside this condition; without them a larger sequenceId alone would
// match, even on a deleted row or, in msgrecord, another chat's. Rows with no sequenceId pass on
// either side of the anchor.
const QString kAfterSequence = QStringLiteral(" and (sequenceId is null or sequenceId > ?) ");
// Unlike the other three anchor conditions this one includes the anchor: with 50 given, the row
// numbered 50 is returned too.
const QString kUpToSequence = QStringLiteral(" and (sequenceId is null or sequenceId <= ?) ");
const QString kOldestFirst = QStringLiteral(" order by ztime limit ? offset 0");
// The order decides which rows survive the limit, not how the caller sees them, because
// HistoryPage sorts by ztime afterwards.
const QString kNewestFirst
    = QStringLiteral(" order by ztime desc,sequenceId desc limit ? offset 0");

// One call's page: rows counted per statement, message ids seen across
// both statements, records keyed by ztime.
class HistoryPage
{
public:
    // Runs one statement and takes its rows in; a failure is logged with
    // `failureText` and gives no rows. Returns the statement's row count.
    int take(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
             const QString &failureText)
    {
        DBRowReader reader(db, sql, values);
        int rows = 0;
        while (reader.next()) {
            // Counted before the checks below, so the return value tells whether the statement
            // filled its limit, even if some of its rows are dropped.
            ++rows;
            const DBMessageSave record = readMessageSaveFromRow(reader);
            // A type 0 message without content is not shown, but it has used up one row of the
            // limit.
            if (record.message_type == 0 && record.content.isEmpty())
                continue;
            // Rows without a message id cannot be compared, so they are all kept.
            if (!record.messageid.isEmpty()) {
                if (m_seen.contains(record.messageid))
                    continue;
                m_seen.insert(record.messageid);
            }
            // The multimap keeps messages that share a ztime. Qt iterates equal keys from the
            // latest insert to the earliest, so rows read by falling sequenceId come out rising.
            m_result.insert(record.ztime, record);
        }
        if (reader.failed())
            IMLOG_ERROR << failureText + kDatabaseError + reader.lastErrorText();
        return rows;
    }
    int size() const { return m_result.size(); }
    QMultiMap<QString, DBMessageSave> result() const { return m_result; }

private:
    // Lives as long as the page, so an id met in the first statement also blocks its copy in the
    // second.
    QSet<QString> m_seen;
    QMultiMap<QString, DBMessageSave> m_result;
};

// A statement's rows from `fromWhere` ("<table> WHERE ..."), in row order.
struct PagedSource
{
    QString select;
    // Used for both the count and the page, so that the offset is worked out over the same rows
    // that are read.
    QString fromWhere;
    QVariantList values;
};

// Pages over several sources taken one after the other, each in row order:
// the offset skips whole sources by their counts first.
QList<DBMessageSave> readPaged(const QSqlDatabase &db, const QList<PagedSource> &sources,
                               qint64 offset, bool all)
{
    QList<DBMessageSave> records;
    // What is still to be skipped, counted from the start of the current source; a negative offset
    // reads from the beginning.
    qint64 skip = qMax<qint64>(0, offset);
    qint64 wanted = kPageRows;
    for (const PagedSource &source : sources) {
        if (!all && wanted <= 0)
            break;
        // Takes each source whole; offset and page size are ignored here.
        if (all) {
            records += DBMessageSql::readAll(db, source.select + source.fromWhere + kByRowid,
                                             source.values);
            continue;
        }
        // Counting is needed only while something is left to skip. With offset 1200 and sources of
        // 900 and 2000 rows, the first is passed over and leaves 300, and the second is read with
        // LIMIT 1000 OFFSET 300.
        if (skip > 0) {
            QSqlQuery query = DBMessageSql::reader(db);
            if (!DBSql::exec(query, kCountFrom + source.fromWhere, source.values) || !query.next())
                continue;
            const qint64 count = query.value(0).toLongLong();
            if (count <= skip) {
                skip -= count;
                continue;
            }
        }
        QVariantList values = source.values;
        // Must follow the source's own values, limit before offset, as the placeholders stand in
        // kPageByRowid.
        values << wanted << skip;
        bool ran = false;
        const QList<DBMessageSave> page = DBMessageSql::readAll(
            db, source.select + source.fromWhere + kPageByRowid, values, &ran);
        // Tells a failed read from an empty one: a failure leaves skip and wanted as they were for
        // the next source.
        if (!ran)
            continue;
        records += page;
        // With offset 500 and a first source of 900 rows, 400 are read here and the next source is
        // asked for 600 from its start. Messages held in both sources are not merged and appear
        // twice.
        wanted -= page.size();
        skip = 0;
    }
    return records;
}

} // namespace

// Answers whether a row lies strictly after (`later`) or before strZtime, leaving out deleted
// rows. The chat's table is probed first, and msgrecord is asked only if that gives no row.
bool DBMessage::bExistPreOrNextMessage(const QString &strMyJid, const QString &strFriendJid,
                                       const QString &strZtime, bool later, int nType)
{
    IMLOG_INFO << QStringLiteral("enter DBMessage::bExistPreOrNextMessage-friendjid=")
            + strFriendJid;
    const QSqlDatabase db = DBMsgRecord::getDB();
    const QString &condition = later ? kProbeLater : kProbeEarlier;
    // Appended as plain text; it must bring no placeholder, because only the time and the pair id
    // are bound.
    const QString filter = DBMessageSql::typeFilter(nType);
    QSqlQuery query = DBMessageSql::reader(db);
    if (DBMessageSql::chatTableExists(strFriendJid)
        && DBSql::exec(query,
                       kProbeFrom
                           + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                           + kProbeWhere + condition + filter,
                       { DBSql::nonNull(strZtime) })
        && query.next())
        return true;
    // The pair id is bound before the time here, since unique_jid leads the msgrecord probe.
    const bool found
        = DBSql::exec(query, kProbeBase + condition + filter,
                      { DBMessageSql::pairId(strMyJid, strFriendJid), DBSql::nonNull(strZtime) })
        && query.next();
    IMLOG_INFO << "exist DBMessage::bExistPreOrNextMessage-friendjid=";
    return found;
}

QList<DBMessageSave> DBMessage::getChatMessagesByPage(const QString &strMyJid,
                                                      const QString &strFriendJid, qint64 offset,
                                                      bool all)
{
    QList<PagedSource> sources;
    // msgrecord stands first, so offsets count its rows before those of the chat table. Swapping
    // the two would change what a given offset returns.
    sources.append({ kSelectMessageBase,
                     kBase + kChatNotDeleted,
                     { DBMessageSql::pairId(strMyJid, strFriendJid) } });
    // Without a chat table msgrecord still answers.
    if (DBMessageSql::chatTableExists(strFriendJid))
        sources.append(
            { kSelectMessage,
              DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid)) + kNotDeleted,
              {} });
    return readPaged(DBMsgRecord::getDB(), sources, offset, all);
}

QList<DBMessageSave> DBMessage::getAllMessagesByPage(int offset, bool all)
{
    const QSqlDatabase db = DBMsgRecord::getDB();
    QList<PagedSource> sources;
    sources.append({ kSelectMessageBase, kBase + kNotDeleted, {} });
    // Names that hold a '-' arrive already quoted from the listing, so they are stripped before
    // quoteIdentifier quotes them again.
    for (const QString &name : getAllMessageTableNames(db))
        sources.append({ kSelectMessage,
                         DBSql::quoteIdentifier(AppContext::bareTableName(name)) + kNotDeleted,
                         {} });
    return readPaged(db, sources, offset, all);
}

// Collects up to nCount messages after the anchor, oldest first, from msgrecord and then from
// strTableName if msgrecord gave too few. A message found in both keeps its msgrecord copy.
QMultiMap<QString, DBMessageSave>
DBMessage::getEarliestMessageByJid(const QString &strTableName, const QString &strMyJid,
                                   const QString &strFriendJid, qint64 nStartSequence, int nCount,
                                   const QString &strStartMessageTime, int nMsgType)
{
    HistoryPage page;
    if (nCount <= 0)
        return page.result();
    const QSqlDatabase db = DBMsgRecord::getDB();
    // A non-empty time wins and nStartSequence is then ignored.
    const bool byTime = !strStartMessageTime.isEmpty();
    const QVariant anchor
        = byTime ? QVariant(strStartMessageTime) : QVariant(QString::number(nStartSequence));
    const QString &anchorCondition = byTime ? kAfterTime : kAfterSequence;
    const QString filter = DBMessageSql::typeFilter(nMsgType);
    const QString failure
        = QStringLiteral("DBMessage::getEarliestMessageByJid-失败.strFriendJid=") + strFriendJid;
    // msgrecord's statement has always had two blanks before its order.
    const int rows = page.take(
        db,
        kSelectMessageBase + kPageBase + filter + anchorCondition + QLatin1Char(' ') + kOldestFirst,
        { DBMessageSql::pairId(strMyJid, strFriendJid), anchor, nCount }, failure);
    // Tests the rows read, not the messages kept, so a page returned here can hold fewer than
    // nCount.
    if (rows >= nCount)
        return page.result();
    if (DBMsgRecord::isMessageTableExist(strTableName)) {
        IMLOG_INFO << QStringLiteral("DBMessage::getEarliestMessageByJid3: ") + strTableName;
        // Asks only for what is missing: with nCount 20, 15 rows read and 2 of them dropped, 13
        // are kept and the limit is 7. It stays positive because the kept messages never outnumber
        // the rows read.
        page.take(db,
                  kSelectMessage + DBSql::quoteIdentifier(AppContext::bareTableName(strTableName))
                      + kPageWhere + filter + anchorCondition + kOldestFirst,
                  { anchor, nCount - page.size() }, failure);
    } else {
        // Only a missing table leads here; the msgrecord messages gathered so far are still
        // returned.
        IMLOG_ERROR << QStringLiteral("DBMessage::getEarliestMessageByJid strTableName not exist "
                                      "or number not equle ncount")
                + strTableName;
    }
    return page.result();
}

// Works like getEarliestMessageByJid with the tables in reverse order: the chat's table first,
// msgrecord to fill up, so the chat table's copy of a repeated message is kept. With
// bSearchForward set it goes back in time from the anchor, otherwise on towards newer messages.
QMultiMap<QString, DBMessageSave> DBMessage::getLastMessageByJid(const QString &strTableName,
                                                                 const QString &strMyJid,
                                                                 const QString &strFriendJid,
                                                                 qint64 nStartSequence, int nCount,
                                                                 const QString &strStartMessageTime,
                                                                 int nMsgType, bool bSearchForward)
{
    HistoryPage page;
    if (nCount <= 0)
        return page.result();
    const QSqlDatabase db = DBMsgRecord::getDB();
    const bool byTime = !strStartMessageTime.isEmpty();
    const QVariant anchor
        = byTime ? QVariant(strStartMessageTime) : QVariant(QString::number(nStartSequence));
    const QString &anchorCondition = bSearchForward ? (byTime ? kBeforeTime : kUpToSequence)
                                                    : (byTime ? kAfterTime : kAfterSequence);
    // Must match the direction of the condition: going back needs the newest first, or the limit
    // would keep the chat's oldest messages instead of those next to the anchor.
    const QString &order = bSearchForward ? kNewestFirst : kOldestFirst;
    const QString filter = DBMessageSql::typeFilter(nMsgType);
    const QString failure
        = QStringLiteral("DBMessage::getLastMessageByJid-失败.strFriendJid=") + strFriendJid;
    // A table found only in the file is not added to the known list here.
    const AppContext *context = CommonFun::getAppContext();
    // The schema is looked up only when the context is null or does not list the table. If a
    // listed table turns out unreadable, take() logs it and gives no rows, and msgrecord is asked
    // for the full count.
    const bool tableExists = (context && context->hasMessageTable(strTableName))
        || DBSchemaScan::bareTableExists(db, strTableName);
    int rows = 0;
    if (tableExists)
        rows = page.take(db,
                         kSelectMessage
                             + DBSql::quoteIdentifier(AppContext::bareTableName(strTableName))
                             + kPageWhere + filter + anchorCondition + order,
                         { anchor, nCount }, failure);
    // Also reached without a chat table, with rows still 0.
    if (rows < nCount) {
        IMLOG_INFO << QStringLiteral("DBMessage::getLastMessageByJid strTableName not exist or "
                                     "number not equle ncount")
                + strTableName;
        page.take(db,
                  kSelectMessageBase + kPageBase + filter + anchorCondition + QLatin1Char(' ')
                      + order,
                  { DBMessageSql::pairId(strMyJid, strFriendJid), anchor, nCount - page.size() },
                  failure);
    }
    return page.result();
}
