/*
 * Reads a chat's stored messages from two places, the shared msgrecord table and the chat's own
 * table, leaving out rows marked readed 3. The paged readers treat their tables as one long list
 * in row order and go through readPaged. The anchored readers collect into a HistoryPage, which
 * drops repeated message ids and sorts by ztime, and they ask the second table only for what the
 * first left open. Values are bound by position, so the order of a value list must follow the
 * placeholders in its SQL.
 */
#include "dbmessage.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dbmessagerow.h"
#include "dbmessagesql.h"
#include "dbmsgrecord.h"
#include "dbschemascan.h"
#include "dbsql.h"
#include "log/clogmanger.h"
#include "records/messages/dbmessagesave.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

// A chat view's history: probes and pages over the chat's table and the
// chat's rows in msgrecord.

namespace {

const QString kDatabaseError = QStringLiteral("，数据库错误:");
// Shared by all sources of one page, not granted to each of them.
constexpr int kPageRows = 1000;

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
        QSqlQuery query(db);
        if (!DBSql::exec(query, sql, values)) {
            IMLOG_ERROR << failureText + kDatabaseError + query.lastError().text();
            return 0;
        }
        // Counts what the statement returned, including rows skipped below, so the caller can tell
        // whether the table ran out before the limit.
        int rows = 0;
        while (query.next()) {
            ++rows;
            const DBMessageSave record = readMessageSaveFromQuery(query);
            // An empty record of type 0 is left out of the result but has already been counted as
            // a row.
            if (record.message_type == 0 && record.content.isEmpty())
                continue;
            // Records without an id cannot be compared, so they are all kept. For a repeated id
            // the first copy wins, which makes the table queried first the preferred one.
            if (!record.messageid.isEmpty()) {
                if (m_seen.contains(record.messageid))
                    continue;
                m_seen.insert(record.messageid);
            }
            // A multimap keeps messages that share a ztime, and it iterates in ascending ztime
            // whatever order the statement used.
            m_result.insert(record.ztime, record);
        }
        return rows;
    }
    // Kept records only; this can be lower than the sum of the counts take() returned.
    int size() const { return m_result.size(); }
    QMultiMap<QString, DBMessageSave> result() const { return m_result; }

private:
    QSet<QString> m_seen;
    QMultiMap<QString, DBMessageSave> m_result;
};

// A statement's rows from `fromWhere` ("<table> WHERE ..."), in row order.
struct PagedSource
{
    QString select;
    QString fromWhere;
    // Bound to the count statement as well as the page statement, so their placeholders belong in
    // fromWhere and not in select.
    QVariantList values;
};

// Pages over several sources taken one after the other, each in row order:
// the offset skips whole sources by their counts first.
QList<DBMessageSave> readPaged(const QSqlDatabase &db, const QList<PagedSource> &sources,
                               qint64 offset, bool all)
{
    QList<DBMessageSave> records;
    // A negative offset reads from the start.
    qint64 skip = qMax<qint64>(0, offset);
    qint64 wanted = kPageRows;
    for (const PagedSource &source : sources) {
        if (!all && wanted <= 0)
            break;
        QSqlQuery query(db);
        // With `all` set, neither offset nor page size applies, and a source whose statement fails
        // adds nothing while the others are still read.
        if (all) {
            if (DBSql::exec(query,
                            source.select + source.fromWhere + QStringLiteral(" ORDER BY rowid"),
                            source.values))
                records += DBMessageSql::readAll(query);
            continue;
        }
        // Once nothing is left to skip, the count is not needed and its statement is saved.
        if (skip > 0) {
            if (!DBSql::exec(query, QStringLiteral("SELECT count(*) FROM ") + source.fromWhere,
                             source.values)
                || !query.next())
                continue;
            const qint64 count = query.value(0).toLongLong();
            // With offset 1200 and sources of 500 and 900 rows, the first is passed over and
            // leaves 700. The second is then read from its row 700 and gives 200 rows, so a third
            // may fill the remaining 800. A count equal to the skip also passes the source over,
            // as no row of it would remain.
            if (count <= skip) {
                skip -= count;
                continue;
            }
        }
        // Limit and offset go last because their placeholders end the statement.
        QVariantList values = source.values;
        values << wanted << skip;
        if (!DBSql::exec(query,
                         source.select + source.fromWhere
                             + QStringLiteral(" ORDER BY rowid LIMIT ? OFFSET ?"),
                         values))
            continue;
        const QList<DBMessageSave> page = DBMessageSql::readAll(query);
        records += page;
        wanted -= page.size();
        // The offset is used up inside this source, so the next one starts at its first row.
        skip = 0;
    }
    return records;
}

QString timeOrSequenceAnchor(bool byTime, const QString &timeCondition,
                             const QString &sequenceCondition)
{
    // Either condition holds exactly one placeholder, so the caller's single anchor value fits
    // whichever is chosen.
    return byTime ? timeCondition : sequenceCondition;
}

} // namespace

// Looks in the chat's table first and in msgrecord only when that gives no row, be it missing,
// failing or without a match. The comparison is strict, so a message at exactly strZtime does not
// count as earlier or later.
bool DBMessage::bExistPreOrNextMessage(const QString &strMyJid, const QString &strFriendJid,
                                       const QString &strZtime, bool later, int nType)
{
    IMLOG_INFO << QStringLiteral("enter DBMessage::bExistPreOrNextMessage-friendjid=")
            + strFriendJid;
    const QSqlDatabase db = DBMsgRecord::getDB();
    const QString condition = later ? QStringLiteral("readed != 3 AND ztime > ? ")
                                    : QStringLiteral("readed != 3 AND ztime < ? ");
    const QString filter = DBMessageSql::typeFilter(nType);
    QSqlQuery query(db);
    if (DBMessageSql::chatTableExists(strFriendJid)
        && DBSql::exec(query,
                       QStringLiteral("select 1 from ") + DBMessageSql::chatTable(strFriendJid)
                           + QStringLiteral(" where ") + condition + filter,
                       { DBSql::nonNull(strZtime) })
        && query.next())
        return true;
    // msgrecord holds many chats, so the pair id narrows it to this one. Its placeholder precedes
    // the time, and so does its value.
    const bool found
        = DBSql::exec(query,
                      QStringLiteral("select 1 from msgrecord WHERE unique_jid = ? AND ")
                          + condition + filter,
                      { DBMessageSql::pairId(strMyJid, strFriendJid), DBSql::nonNull(strZtime) })
        && query.next();
    IMLOG_INFO << "exist DBMessage::bExistPreOrNextMessage-friendjid=";
    return found;
}

// The offset runs over msgrecord's rows first, then the chat table's. With 300 rows in msgrecord,
// offset 1000 starts at row 700 of the chat's table.
QList<DBMessageSave> DBMessage::getChatMessagesByPage(const QString &strMyJid,
                                                      const QString &strFriendJid, qint64 offset,
                                                      bool all)
{
    QList<PagedSource> sources;
    sources.append({ g_strSelectMessageBase,
                     QStringLiteral("msgrecord WHERE unique_jid = ? AND readed != 3"),
                     { DBMessageSql::pairId(strMyJid, strFriendJid) } });
    // Without a chat table msgrecord still answers.
    if (DBMessageSql::chatTableExists(strFriendJid))
        sources.append(
            { g_strSelectMessage,
              DBMessageSql::chatTable(strFriendJid) + QStringLiteral(" WHERE readed != 3"),
              {} });
    return readPaged(DBMsgRecord::getThreadDB(), sources, offset, all);
}

// Offsets from successive calls line up only while the table list keeps its order and no rows are
// added to, or marked deleted in, the tables already passed.
QList<DBMessageSave> DBMessage::getAllMessagesByPage(int offset, bool all)
{
    const QSqlDatabase db = DBMsgRecord::getThreadDB();
    QList<PagedSource> sources;
    sources.append({ g_strSelectMessageBase, QStringLiteral("msgrecord WHERE readed != 3"), {} });
    for (const QString &name : getAllMessageTableNames(db))
        sources.append({ g_strSelectMessage,
                         DBMessageSql::tableIdentifier(name) + QStringLiteral(" WHERE readed != 3"),
                         {} });
    return readPaged(db, sources, offset, all);
}

// Takes up to nCount messages after the anchor, oldest first, from msgrecord and then from the
// chat's table. A non-empty start time takes precedence over the start sequence.
QMultiMap<QString, DBMessageSave>
DBMessage::getEarliestMessageByJid(const QString &strTableName, const QString &strMyJid,
                                   const QString &strFriendJid, qint64 nStartSequence, int nCount,
                                   const QString &strStartMessageTime, int nMsgType)
{
    HistoryPage page;
    if (nCount <= 0)
        return page.result();
    const QSqlDatabase db = DBMsgRecord::getDB();
    const bool byTime = !strStartMessageTime.isEmpty();
    const QVariant anchor
        = byTime ? QVariant(strStartMessageTime) : QVariant(QString::number(nStartSequence));
    // Comparing a null sequenceId yields null, which would drop the row, so rows without a
    // sequence are let through explicitly.
    const QString anchorCondition
        = timeOrSequenceAnchor(byTime, QStringLiteral(" and ztime > ? "),
                               QStringLiteral(" and (sequenceId is null or sequenceId > ?) "));
    const QString filter = DBMessageSql::typeFilter(nMsgType);
    const QString failure
        = QStringLiteral("DBMessage::getEarliestMessageByJid-失败.strFriendJid=") + strFriendJid;
    const int rows = page.take(
        db,
        g_strSelectMessageBase + QStringLiteral("msgrecord WHERE unique_jid = ? and readed != 3 ")
            + filter + anchorCondition + QStringLiteral("  order by ztime limit ? offset 0"),
        { DBMessageSql::pairId(strMyJid, strFriendJid), anchor, nCount }, failure);
    // A full first statement ends the search. If nCount is 20 and msgrecord returns 12 rows of
    // which 10 are kept, the chat's table is asked for 10 more.
    if (rows >= nCount)
        return page.result();
    if (DBMsgRecord::isMessageTableExist(strTableName)) {
        IMLOG_INFO << QStringLiteral("DBMessage::getEarliestMessageByJid3: ") + strTableName;
        page.take(db,
                  g_strSelectMessage + DBMessageSql::tableIdentifier(strTableName)
                      + QStringLiteral(" WHERE readed != 3 ") + filter + anchorCondition
                      + QStringLiteral(" order by ztime limit ? offset 0"),
                  { anchor, nCount - page.size() }, failure);
    } else {
        IMLOG_ERROR << QStringLiteral("DBMessage::getEarliestMessageByJid strTableName not exist "
                                      "or number not equle ncount")
                + strTableName;
    }
    return page.result();
}

// Works like getEarliestMessageByJid but asks the chat's table first and fills up from msgrecord.
// With bSearchForward set it goes towards older messages, otherwise towards newer ones.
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
    // The sequence bound is inclusive only towards older messages: from 50, one direction gives
    // 50, 49 and down, the other 51 and up. The time bound leaves out the anchor's own ztime both
    // ways.
    const QString anchorCondition = bSearchForward
        ? timeOrSequenceAnchor(byTime, QStringLiteral(" and ztime < ? "),
                               QStringLiteral(" and (sequenceId is null or sequenceId <= ?) "))
        : timeOrSequenceAnchor(byTime, QStringLiteral(" and ztime > ? "),
                               QStringLiteral(" and (sequenceId is null or sequenceId > ?) "));
    // Descending order makes the limit keep the messages nearest the anchor; ascending order would
    // return the chat's oldest ones. The result map still lists them in ascending ztime.
    const QString order = bSearchForward
        ? QStringLiteral(" order by ztime desc,sequenceId desc limit ? offset 0")
        : QStringLiteral(" order by ztime limit ? offset 0");
    const QString filter = DBMessageSql::typeFilter(nMsgType);
    const QString failure
        = QStringLiteral("DBMessage::getLastMessageByJid-失败.strFriendJid=") + strFriendJid;
    // A table found only in the file is not added to the known list here.
    const AppContext *context = CommonFun::getAppContext();
    // The context's list is asked first, so a known table needs no look into the schema.
    const bool tableExists = (context && context->hasMessageTable(strTableName))
        || DBSchemaScan::bareTableExists(db, strTableName);
    // Stays 0 when the table is missing, which sends the whole request to msgrecord.
    int rows = 0;
    if (tableExists)
        rows = page.take(db,
                         g_strSelectMessage + DBMessageSql::tableIdentifier(strTableName)
                             + QStringLiteral(" WHERE readed != 3 ") + filter + anchorCondition
                             + order,
                         { anchor, nCount }, failure);
    if (rows < nCount) {
        IMLOG_INFO << QStringLiteral("DBMessage::getLastMessageByJid strTableName not exist or "
                                     "number not equle ncount")
                + strTableName;
        // The remaining limit is at least 1 here, because the records kept never exceed the rows
        // returned, and those were fewer than nCount.
        page.take(db,
                  g_strSelectMessageBase
                      + QStringLiteral("msgrecord WHERE unique_jid = ? and readed != 3 ") + filter
                      + anchorCondition + QStringLiteral(" ") + order,
                  { DBMessageSql::pairId(strMyJid, strFriendJid), anchor, nCount - page.size() },
                  failure);
    }
    return page.result();
}
