/*
 * Looks up single messages, or single columns of them, by message id, sequence number or another
 * field. Most lookups go through firstMessage, which returns a whole record, or
 * firstValueBySequence, which returns one column as text; both move on to msgrecord when the
 * chat's table is absent or gives no row. The sender, read state and existence checks run their
 * own statement on one table without a second try. The tables are only read here.
 */
#include "messages/dbmessage.h"

#include "core/appcontext.h"
#include "core/dbschemascan.h"
#include "core/dbsql.h"
#include "messages/dbmessagerow.h"
#include "messages/dbmessagesql.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QSqlQuery>

// Point questions about stored messages: the chat's table answers first,
// msgrecord second; deleted rows count. A failed statement is one that
// found nothing.

namespace {

const QString kBaseTable = QStringLiteral("msgrecord");
// Added after the caller's condition, so the pair id has to be the last value bound.
const QString kAndPair = QStringLiteral(" AND unique_jid = ?");
const QString kSelectTimeFrom = QStringLiteral("SELECT time FROM ");
const QString kWhereMessageId = QStringLiteral(" WHERE messageid = ?");
const QString kReadOrDeleted = QStringLiteral(" and (readed = 1 or readed = 3) ");

// Sequence numbers given as numbers are compared as their decimal text.
QString sequenceText(qint64 sequence)
{
    return QString::number(sequence);
}

// The first row of the chat table's statement, else of msgrecord's.
DBMessageSave firstMessage(const QString &chatId, const QString &chatCondition,
                           const QVariantList &chatValues, const QString &baseCondition,
                           const QVariantList &baseValues)
{
    const QSqlDatabase db = DBMsgRecord::getDB();
    // One query object serves both tries; the second exec replaces the first result.
    QSqlQuery query = DBMessageSql::reader(db);
    // The two conditions come separately because msgrecord holds many chats and may need the pair
    // id as well, while the chat's own table does not.
    if (DBMessageSql::chatTableExists(chatId)
        && DBSql::exec(query,
                       kSelectMessage + DBSql::quoteIdentifier(DBMessageSql::chatTableName(chatId))
                           + chatCondition,
                       chatValues)
        && query.next())
        return readMessageSaveFromQuery(query);
    if (DBSql::exec(query, kSelectMessageBase + QStringLiteral("msgrecord") + baseCondition,
                    baseValues)
        && query.next())
        return readMessageSaveFromQuery(query);
    // Nothing found is a default-built record, not an error, so callers have to look at its
    // fields.
    return DBMessageSave();
}

// Column 0 of the first row of `select` from the chat table, else from
// msgrecord with the pair-form condition; null when neither has a row.
QString firstValueBySequence(const QString &myJid, const QString &chatId, const QString &select,
                             const QString &condition, const QString &sequence)
{
    // `select` must end in "FROM " and `condition` must hold exactly one placeholder, for the
    // sequence.
    const QSqlDatabase db = DBMsgRecord::getDB();
    QSqlQuery query = DBMessageSql::reader(db);
    if (DBMessageSql::chatTableExists(chatId)
        && DBSql::exec(
            query, select + DBSql::quoteIdentifier(DBMessageSql::chatTableName(chatId)) + condition,
            { DBSql::nonNull(sequence) })
        && query.next())
        return query.value(0).toString();
    if (DBSql::exec(query, select + kBaseTable + condition + kAndPair,
                    { DBSql::nonNull(sequence), DBMessageSql::pairId(myJid, chatId) })
        && query.next())
        return query.value(0).toString();
    return QString();
}

} // namespace

// No own jid is given, so msgrecord is searched by message id alone and its row is not tied to
// strFriendJid.
DBMessageSave DBMessage::getMessageByMessageId(const QString &strFriendJid,
                                               const QString &strMessageId)
{
    const QVariantList values { DBSql::nonNull(strMessageId) };
    return firstMessage(strFriendJid, QStringLiteral(" WHERE messageid = ?"), values,
                        QStringLiteral(" WHERE messageid = ?"), values);
}

// As with the message id, the msgrecord search is not limited to this chat.
DBMessageSave DBMessage::getMessageByVideoRotate(const QString &strFriendJid,
                                                 const QString &strVideoRotate)
{
    const QVariantList values { DBSql::nonNull(strVideoRotate) };
    return firstMessage(strFriendJid, QStringLiteral(" WHERE videoRotate = ?"), values,
                        QStringLiteral(" WHERE videoRotate = ?"), values);
}

DBMessageSave DBMessage::getMessageByExtension2(const QString &strMyJid,
                                                const QString &strFriendJid,
                                                const QString &strExtension2)
{
    const QString value = DBSql::nonNull(strExtension2);
    // The pair id goes first in the msgrecord values because unique_jid is the first placeholder
    // there.
    return firstMessage(strFriendJid, QStringLiteral(" WHERE extension2 = ?"), { value },
                        QStringLiteral(" WHERE unique_jid = ? AND extension2 = ?"),
                        { DBMessageSql::pairId(strMyJid, strFriendJid), value });
}

DBMessageSave DBMessage::getMessageBySequence(const QString &strMyJid, const QString &strFriendJid,
                                              qint64 nSequence)
{
    const QString sequence = sequenceText(nSequence);
    return firstMessage(strFriendJid, QStringLiteral(" WHERE sequenceId = ?"), { sequence },
                        QStringLiteral(" WHERE unique_jid = ? AND sequenceId = ?"),
                        { DBMessageSql::pairId(strMyJid, strFriendJid), sequence });
}

QString DBMessage::getAtListBySequence(const QString &strMyJid, const QString &strFriendJid,
                                       const QString &strSequence)
{
    // Rows with an empty or null atlist are ruled out in the statement itself. A chat row with
    // atlist '' therefore does not end the search, and msgrecord can still supply the list.
    return firstValueBySequence(strMyJid, strFriendJid, QStringLiteral("SELECT atlist FROM "),
                                QStringLiteral(" WHERE atlist != '' AND sequenceId = ?"),
                                strSequence);
}

// An empty result can mean that no row was found or that the row has no message id.
QString DBMessage::getMessageIdBySequence(const QString &strMyJid, const QString &strFriendJid,
                                          const QString &strSequence)
{
    return firstValueBySequence(strMyJid, strFriendJid, QStringLiteral("SELECT messageid FROM "),
                                QStringLiteral(" WHERE sequenceId = ?"), strSequence);
}

QString DBMessage::getExtension3BySequence(const QString &strMyJid, const QString &strFriendJid,
                                           qint64 nSequence)
{
    return firstValueBySequence(strMyJid, strFriendJid, QStringLiteral("SELECT extension3 FROM "),
                                QStringLiteral(" WHERE sequenceId = ?"), sequenceText(nSequence));
}

bool DBMessage::isBurnMessageBySequence(const QString &strMyJid, const QString &strFriendJid,
                                        const QString &strSequence)
{
    // Needs exactly a capital "T"; another value, a null or a missing message gives false.
    return firstValueBySequence(strMyJid, strFriendJid, QStringLiteral("SELECT burnFlag FROM "),
                                QStringLiteral(" WHERE sequenceId = ?"), strSequence)
        == QLatin1String("T");
}

// Returns sender and senderJid in that order, or an empty list, so check the size before indexing.
// Whether the chat's table exists picks the one table asked: a message missing there is not looked
// for in msgrecord.
QStringList DBMessage::getSenderBySequence(const QString &strMyJid, const QString &strFriendJid,
                                           qint64 nSequence)
{
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    const bool ran = DBMessageSql::chatTableExists(strFriendJid)
        ? DBSql::exec(query,
                      QStringLiteral("SELECT sender, senderJid FROM ")
                          + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                          + QStringLiteral(" WHERE sequenceId = ?"),
                      { sequenceText(nSequence) })
        : DBSql::exec(query,
                      QStringLiteral("SELECT sender, replace(senderJid,'@im','') as senderJid FROM "
                                     "msgrecord WHERE unique_jid = ? AND sequenceId = ?"),
                      { DBMessageSql::pairId(strMyJid, strFriendJid), sequenceText(nSequence) });
    if (!ran || !query.next())
        return QStringList();
    return { query.value(0).toString(), query.value(1).toString() };
}

// Maps the stored readed to a result where 0 is kept for "no answer": an empty sequence, no chat
// table, a failed statement or no row. Stored 1 (read) becomes 2, 3 (deleted) stays 3, and the
// rest becomes 1. msgrecord is not asked.
int DBMessage::getReadStateBySequence(const QString &strFriendJid, const QString &strSequence)
{
    if (strSequence.isEmpty() || !DBMessageSql::chatTableExists(strFriendJid))
        return 0;
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT readed FROM ")
                         + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                         + QStringLiteral(" WHERE sequenceId = ?"),
                     { strSequence })
        || !query.next())
        return 0;
    switch (query.value(0).toInt()) {
    case 1:
        return 2;
    case 3:
        return 3;
    // A stored 0 lands here, and so does a null, which toInt() turns into 0.
    default:
        return 1;
    }
}

// Asks the chat's table alone, so a message held only in msgrecord counts as absent. Deleted
// messages count as existing; with bReadedOnly the row must be read or deleted.
bool DBMessage::isMessageExistByMessageId(const QString &strFriendJid, const QString &strMessageId,
                                          bool bReadedOnly)
{
    if (strMessageId.isEmpty() || !DBMessageSql::chatTableExists(strFriendJid))
        return false;
    const QString readCondition = bReadedOnly ? kReadOrDeleted : QString();
    QSqlQuery query = DBMessageSql::reader(DBMsgRecord::getDB());
    // The selected time is not used; a row coming back is the answer.
    return DBSql::exec(query,
                       kSelectTimeFrom
                           + DBSql::quoteIdentifier(DBMessageSql::chatTableName(strFriendJid))
                           + kWhereMessageId + readCondition,
                       { strMessageId })
        && query.next();
}

bool DBMessage::isColumnExist(const QString &strTableName, const QString &strColumnName)
{
    // The name is stripped first, so a quoted name from getAllMessageTableNames can be passed as
    // it is.
    return DBSchemaScan::columnExists(DBMsgRecord::getDB(), AppContext::bareTableName(strTableName),
                                      strColumnName);
}
