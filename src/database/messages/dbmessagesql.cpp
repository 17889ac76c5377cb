/*
 * Supplies the pieces that message statements are built from and runs two kinds of read: one
 * statement into a list of records, and a union over many tables sent in batches. Both read
 * through DBRowReader, so a failed statement shows in its state and not as an exception here.
 */
#include "messages/dbmessagesql.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbrowreader.h"
#include "core/dbsql.h"
#include "messages/dbmessage.h"
#include "messages/dbmessagerow.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QSqlQuery>

namespace {

// SQLite accepts 500 terms in one compound statement; a batch stays well
// below.
constexpr int kUnionTerms = 200;
const QString kUnionAll = QStringLiteral(" union all ");

} // namespace

QString DBMessageSql::chatTableName(const QString &chatId)
{
    return AppContext::bareTableName(DBMessage::getMessageTableName(chatId));
}

bool DBMessageSql::chatTableExists(const QString &chatId)
{
    return DBMsgRecord::isMessageTableExist(DBMessage::getMessageTableName(chatId));
}

QString DBMessageSql::pairId(const QString &myJid, const QString &chatId)
{
    // The user's own id comes first; swapped, the text would name a different pair.
    return CommonFun::toFullJid(myJid) + CommonFun::toFullJid(chatId);
}

QString DBMessageSql::typeFilter(int nMsgType)
{
    switch (nMsgType) {
    case 1:
        return QStringLiteral(" and (message_type = 1 or message_type = 14 or message_type = 17 "
                              "or message_type = 66 or message_type = 72) ");
    case 2:
        return QStringLiteral(" and (message_type = 0 and extension1 !='' ) ");
    default:
        return QString();
    }
}

QSqlQuery DBMessageSql::reader(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return query;
}

QList<DBMessageSave> DBMessageSql::readAll(const QSqlDatabase &db, const QString &sql,
                                           const QVariantList &values, bool *ok)
{
    QList<DBMessageSave> records;
    DBRowReader rows(db, sql, values);
    // Rows read before a failure stay in the list, so only `ok` tells a partial result from a
    // complete one.
    while (rows.next())
        records.append(readMessageSaveFromRow(rows));
    if (ok)
        *ok = !rows.failed();
    return records;
}

void DBMessageSql::runUnionBatches(const QSqlDatabase &db, const QStringList &tableNames,
                                   const UnionTerm &term,
                                   const std::function<void(DBRowReader &)> &onQuery)
{
    QString sql;
    QVariantList values;
    // Text and values are cleared even when the statement did not run, so a failed batch loses its
    // own tables only and the next one starts empty.
    const auto runBatch = [&]() {
        DBRowReader rows(db, sql, values);
        if (rows.isActive())
            onQuery(rows);
        sql.clear();
        values.clear();
    };
    // The counter starts at 1, as it always has: the first batch holds 199.
    int counter = 1;
    for (const QString &name : tableNames) {
        if (name.isEmpty())
            continue;
        if (!sql.isEmpty())
            sql += kUnionAll;
        // The term appends its values while its text is added, which keeps the bound values in
        // placeholder order across the union.
        sql += term(AppContext::bareTableName(name), values);
        // Skipped empty names do not count. With 450 named tables the batches hold 199, 200 and 51
        // terms, the last one run after the loop.
        if (++counter % kUnionTerms == 0)
            runBatch();
    }
    if (!sql.isEmpty())
        runBatch();
}
