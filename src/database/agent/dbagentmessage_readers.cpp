// Readers of the agent's messages: the chat's own table first and, where a
// reader says so, the shared table's rows of the chat's pair.
#include "agent/dbagentmessage.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbsql.h"
#include "messages/dbmessagerow.h"
#include "records/messages/dbmessagesave.h"

#include <QSqlQuery>

namespace {

// The 25 columns in table order, as stored.
const QString kAgentSelectFull = QStringLiteral(
    "SELECT id, jid, unique_jid, sender, time, content, true_content, message_flag, "
    "title_color, message_type, receivetime,readed, senderJid, ztime, msgStatus, burnFlag, "
    "messageid, videoRotate, extension1, extension2, extension3, atlist, sequenceId, picSubDir, "
    "bIsSecurity FROM ");
// The shared table's rows in the shape of a chat table's: "@im" removed from
// jid and senderJid, the jid removed from the pair form.
const QString kAgentSelectShort = QStringLiteral(
    "SELECT id, replace(jid,'@im','') as jid, replace(unique_jid,jid,'') as unique_jid, sender, "
    "time, content, true_content, message_flag, title_color, message_type, receivetime,readed, "
    "replace(senderJid,'@im','') as senderJid, ztime, msgStatus, burnFlag, messageid, "
    "videoRotate, extension1, extension2, extension3, atlist, sequenceId, picSubDir, bIsSecurity "
    "FROM ");

// The chat's table name without its double quotes, for quoteIdentifier(),
// when the table exists; empty otherwise.
QString existingAgentTable(const QString &chatId)
{
    // A name holding "-" arrives already wrapped in double quotes. They have to come off before
    // the callers pass the name to quoteIdentifier(), or they would count as part of the name. The
    // empty result doubles as the "no such table" answer that each reader tests before building
    // its SQL.
    const QString table = DBAgentMessage::getMessageTableName(chatId);
    return DBAgentMessage::isMessageTableExist(table) ? AppContext::bareTableName(table)
                                                      : QString();
}

// How the shared table names a chat of the user.
QString agentPairKey(const QString &userId, const QString &chatId)
{
    // The user comes first and nothing separates the two parts. Swapping them gives a different
    // string, and the unique_jid comparisons would then miss the chat's rows.
    return CommonFun::toFullJid(userId) + CommonFun::toFullJid(chatId);
}

// The first row of a statement as a record; false without one.
bool readFirstAgentMessage(const QString &sql, const QVariantList &values, DBMessageSave &record)
{
    QSqlQuery query(DBAgentMessage::getAgentReadDB());
    // The values must follow the order of the question marks in the statement. Only one row is
    // fetched, and the callers give no ORDER BY, so when several rows match, which one is returned
    // is not fixed.
    if (!DBSql::exec(query, sql, values) || !query.next())
        return false;
    // Assigned only once a row is there, so a miss leaves the caller's record untouched. The
    // lookups by message id and by sequence rely on this to try a second table with the same
    // record. Both column lists give the same 25 names in the same order, so one row reader serves
    // both.
    record = readMessageSaveFromQuery(query);
    return true;
}

} // namespace

bool DBAgentMessage::isMessageExistByMessageId(const QString &chatId, const QString &messageId,
                                               const QString &messageFlag, bool onlyReadOrRemoved)
{
    // An empty id would otherwise be bound like any other and could match rows stored with an
    // empty messageid.
    if (messageId.isEmpty())
        return false;
    const QString table = existingAgentTable(chatId);
    if (table.isEmpty())
        return false;
    QSqlQuery query(getAgentReadDB());
    // A null QString is bound as SQL NULL, and a comparison with NULL matches no row, so the flag
    // goes through nonNull() first.
    const QVariantList values { messageId, DBSql::nonNull(messageFlag) };
    // These are the stored readed values, 1 for read and 3 for deleted, not the codes
    // getReadStateBySequence() returns. A row with readed 0 is therefore found only when
    // onlyReadOrRemoved is false.
    if (onlyReadOrRemoved)
        return DBSql::exec(query,
                           QStringLiteral("SELECT time FROM ") + DBSql::quoteIdentifier(table)
                               + QStringLiteral(" WHERE messageid = ? and message_flag = ? and "
                                                "(readed = 1 or readed = 3) "),
                           values)
            && query.next();
    return DBSql::exec(query,
                       QStringLiteral("SELECT time FROM ") + DBSql::quoteIdentifier(table)
                           + QStringLiteral(" WHERE messageid = ? and message_flag = ?"),
                       values)
        && query.next();
}

QString DBAgentMessage::getLastMessageZtime(const QString &userId, const QString &chatId)
{
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty()) {
        QSqlQuery query(getAgentReadDB());
        // Deleted rows (readed 3) do not count; a NULL readed is left out too, because NULL != 3
        // is not true in SQL. Times in the form yyyy-MM-dd hh:mm:ss.zzz have a fixed width, so
        // descending text order puts the latest first.
        if (DBSql::exec(query,
                        QStringLiteral("select ztime from ") + DBSql::quoteIdentifier(table)
                            + QStringLiteral(" WHERE readed != ? order by ztime desc"),
                        { 3 })
            && query.next())
            return query.value(0).toString();
    }
    // Reached when the chat has no table, its query fails or it holds nothing but deleted rows.
    // One remaining row in the chat's table is enough to settle the answer, and the shared table's
    // times are then not compared with it.
    QSqlQuery query(getAgentReadDB());
    if (DBSql::exec(query,
                    QStringLiteral("select ztime from agentMessage WHERE unique_jid = ? AND "
                                   "readed != ? order by ztime desc"),
                    { agentPairKey(userId, chatId), 3 })
        && query.next())
        return query.value(0).toString();
    return QString();
}

QStringList DBAgentMessage::getSequencesBetween(const QString &userId, const QString &chatId,
                                                qint64 start, qint64 end)
{
    const QString table = existingAgentTable(chatId);
    QSqlQuery query(getAgentReadDB());
    // The table's existence makes the choice, not the number of rows found: a chat table with
    // nothing in the range gives an empty list without asking the shared table. Start 5 and end 7
    // can return 5, 6 and 7; a start above the end returns nothing.
    const bool ran = table.isEmpty()
        ? DBSql::exec(query,
                      QStringLiteral("SELECT sequenceId FROM agentMessage  WHERE unique_jid = ? "
                                     "and sequenceId >= ? and sequenceId <= ? order by "
                                     "sequenceId"),
                      { agentPairKey(userId, chatId), start, end })
        : DBSql::exec(query,
                      QStringLiteral("SELECT sequenceId FROM ") + DBSql::quoteIdentifier(table)
                          + QStringLiteral("  WHERE sequenceId >= ? and sequenceId <= ? order by "
                                           "sequenceId"),
                      { start, end });
    QStringList sequences;
    // A failed statement skips the loop, so the caller sees the same empty list as for a range
    // without messages.
    while (ran && query.next())
        sequences.append(query.value(0).toString());
    return sequences;
}

DBMessageSave DBAgentMessage::getMessageByVideoRotate(const QString &chatId, const QString &value)
{
    DBMessageSave record;
    const QString table = existingAgentTable(chatId);
    // The shared table is not consulted here, so a chat without its own table yields the default
    // record.
    if (!table.isEmpty())
        readFirstAgentMessage(kAgentSelectFull + DBSql::quoteIdentifier(table)
                                  + QStringLiteral(" WHERE videoRotate = ?"),
                              { DBSql::nonNull(value) }, record);
    return record;
}

DBMessageSave DBAgentMessage::getMessageByMessageId(const QString &chatId, const QString &messageId)
{
    DBMessageSave record;
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty()
        && readFirstAgentMessage(kAgentSelectFull + DBSql::quoteIdentifier(table)
                                     + QStringLiteral(" WHERE messageid = ?"),
                                 { DBSql::nonNull(messageId) }, record))
        return record;
    // Only the chat's own rows of the shared table: another chat may hold a
    // message of the same id.
    readFirstAgentMessage(
        kAgentSelectShort
            + QStringLiteral("agentMessage WHERE unique_jid = ? AND "
                             "messageid = ?"),
        { agentPairKey(CommonFun::getCurrentUserId(), chatId), DBSql::nonNull(messageId) }, record);
    // A miss in both tables returns the record as constructed, with no separate sign of failure.
    return record;
}

DBMessageSave DBAgentMessage::getMessageBySequence(const QString &userId, const QString &chatId,
                                                   qint64 sequence)
{
    DBMessageSave record;
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty()
        && readFirstAgentMessage(kAgentSelectFull + DBSql::quoteIdentifier(table)
                                     + QStringLiteral(" WHERE sequenceId = ?"),
                                 { QString::number(sequence) }, record))
        return record;
    // A stored jid "u@im" with unique_jid "u@imc@im" comes back as jid "u" and unique_jid "c@im":
    // replace() reads the stored jid, not the shortened alias beside it. The WHERE clause likewise
    // compares the stored unique_jid, which is why the full pair is bound.
    readFirstAgentMessage(kAgentSelectShort
                              + QStringLiteral("agentMessage WHERE unique_jid = ? AND "
                                               "sequenceId = ?"),
                          { agentPairKey(userId, chatId), QString::number(sequence) }, record);
    return record;
}

QVector<DBMessageSave> DBAgentMessage::getMessagesBySequenceRange(const QString &userId,
                                                                  const QString &chatId,
                                                                  qint64 start, qint64 end)
{
    const QString table = existingAgentTable(chatId);
    QSqlQuery query(getAgentReadDB());
    // With a chat table, the pair is bound inside the first half of the union, while start and end
    // apply outside to both halves; the bound values must keep that order. UNION ALL removes no
    // duplicates, so a sequence held by both tables appears twice. The two column lists must stay
    // aligned, since a union matches columns by position.
    const bool ran = table.isEmpty()
        ? DBSql::exec(
            query,
            kAgentSelectFull
                + QStringLiteral("agentMessage WHERE unique_jid = ? and sequenceId >= ? "
                                 "and sequenceId <= ? order by sequenceId"),
            { agentPairKey(userId, chatId), QString::number(start), QString::number(end) })
        : DBSql::exec(
            query,
            QStringLiteral("select * from ( ") + kAgentSelectShort
                + QStringLiteral("agentMessage WHERE unique_jid = ? union all ") + kAgentSelectFull
                + DBSql::quoteIdentifier(table)
                + QStringLiteral(" )a WHERE sequenceId >= ? and sequenceId <= ? order "
                                 "by sequenceId "),
            { agentPairKey(userId, chatId), QString::number(start), QString::number(end) });
    QVector<DBMessageSave> messages;
    while (ran && query.next())
        messages.append(readMessageSaveFromQuery(query));
    return messages;
}

int DBAgentMessage::getReadStateBySequence(const QString &userId, const QString &chatId,
                                           const QString &sequence)
{
    Q_UNUSED(userId)
    if (sequence.isEmpty())
        return 0;
    const QString table = existingAgentTable(chatId);
    if (table.isEmpty())
        return 0;
    QSqlQuery query(getAgentReadDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT readed FROM ") + DBSql::quoteIdentifier(table)
                         + QStringLiteral(" WHERE sequenceId = ?"),
                     { sequence })
        || !query.next())
        return 0;
    // The stored value is shifted so that 0 can mean "no answer": an empty sequence, no table, a
    // failed query or no row. Stored 1 becomes 2, 3 stays 3, and anything else, including 0 and
    // NULL (which toInt() turns into 0), becomes 1.
    switch (query.value(0).toInt()) {
    case 1:
        return 2;
    case 3:
        return 3;
    default:
        return 1;
    }
}

QStringList DBAgentMessage::getSenderBySequence(const QString &userId, const QString &chatId,
                                                qint64 sequence)
{
    Q_UNUSED(userId)
    const QString table = existingAgentTable(chatId);
    if (table.isEmpty())
        return {};
    QSqlQuery query(getAgentReadDB());
    // Test the list for emptiness before indexing it: no table, a failed query and an unknown
    // sequence all give an empty one.
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT sender, senderJid FROM ")
                         + DBSql::quoteIdentifier(table) + QStringLiteral(" WHERE sequenceId = ?"),
                     { QString::number(sequence) })
        || !query.next())
        return {};
    // Both values are returned as stored; senderJid is not shortened here as it is in the shared
    // table's select.
    return { query.value(0).toString(), query.value(1).toString() };
}
