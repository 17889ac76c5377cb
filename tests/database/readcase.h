#pragma once

// What the tests of the message readers share: rows written straight into a
// chat's table or msgrecord (the columns given, the rest NULL), chat tables
// made as the writer makes them or behind the program's back, and the ids of
// what a reader returned.
#include "core/db.h"
#include "messagecase.h"
#include "records/messages/msgrecordrow.h"

#include <QMultiMap>
#include <QVariantMap>

namespace ReadCase {

using MessageCase::kChat;
using MessageCase::kUser;
// A chat without a table of its own.
const QString kNoTable = QStringLiteral("c9");

// A message row: id and messageid `id`, ztime "2026-01-01 10:00:<second>.000"
// (time without the milliseconds), a text message unless `extra` says else.
inline QVariantMap row(const QString &id, int second, const QVariant &sequence,
                       const QVariantMap &extra = {})
{
    const QString time = QStringLiteral("2026-01-01 10:%1:%2")
                             .arg(second / 60, 2, 10, QLatin1Char('0'))
                             .arg(second % 60, 2, 10, QLatin1Char('0'));
    QVariantMap columns { { "id", id },
                          { "messageid", id },
                          { "time", time },
                          { "ztime", time + QStringLiteral(".000") },
                          { "sequenceId", sequence },
                          { "message_type", 1 },
                          { "content", QStringLiteral("text ") + id },
                          { "true_content", QStringLiteral("text ") + id },
                          { "readed", 0 },
                          { "burnFlag", QStringLiteral("F") } };
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        columns.insert(it.key(), it.value());
    return columns;
}

// Rows of several tables (bare names), inserted in order in one transaction.
using TableRows = QList<QPair<QString, QVariantMap>>;
inline bool put(const QString &path, const TableRows &rows)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("readcase-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        for (const auto &tableRow : rows) {
            const QVariantMap &columns = tableRow.second;
            ok = ok
                && DBSql::run(db,
                              QStringLiteral("INSERT INTO ")
                                  + DBSql::quoteIdentifier(tableRow.first) + QStringLiteral(" (")
                                  + DBSql::quoteIdentifierList(columns.keys())
                                  + QStringLiteral(") VALUES (")
                                  + DBSql::inPlaceholders(columns.size()) + QStringLiteral(")"),
                              columns.values())
                       .ok;
        }
        ok = db.commit() && ok;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline bool put(const QString &path, const QString &table, const QList<QVariantMap> &rows)
{
    TableRows tableRows;
    for (const QVariantMap &columns : rows)
        tableRows.append({ table, columns });
    return put(path, tableRows);
}

// Rows of a chat in msgrecord, under the user's pair form.
inline bool putBase(const QString &path, const QString &chatId, QList<QVariantMap> rows)
{
    for (QVariantMap &columns : rows) {
        columns.insert(QStringLiteral("unique_jid"), MessageCase::pairId(kUser, chatId));
        columns.insert(QStringLiteral("jid"), CommonFun::toFullJid(chatId));
    }
    return put(path, QStringLiteral("msgrecord"), rows);
}

// The chat's table as the writer makes it (known to the program).
inline bool makeChatTable(const QString &chatId)
{
    return DBMessage::createMessageTableByChatUid(DBMessage::getMessageTableName(chatId),
                                                  DBMsgRecord::getThreadDB());
}

// A chat's table made by another program: only sqlite_master knows it.
inline bool makeUnknownChatTable(const QString &path, const QString &chatId)
{
    const QString table = AppContext::bareTableName(DBMessage::getMessageTableName(chatId));
    return MessageCase::execute(path,
                                QStringLiteral("CREATE TABLE ") + DBSql::quoteIdentifier(table)
                                    + QStringLiteral(" AS SELECT * FROM msgrecord WHERE 0"));
}

inline QString chatTable(const QString &chatId)
{
    return AppContext::bareTableName(DBMessage::getMessageTableName(chatId));
}

inline QStringList ids(const QList<DBMessageSave> &records)
{
    QStringList list;
    for (const DBMessageSave &record : records)
        list << record.id;
    return list;
}

inline QStringList ids(const QMultiMap<QString, DBMessageSave> &records)
{
    return ids(records.values());
}

} // namespace ReadCase

namespace ReadCase {

// One reader call and its answer as text: a record by its id, a list
// joined by ",", a flag as "true"/"false", a number in decimal.
struct Call
{
    const char *name;
    std::function<QString()> run;
    QString expected;
};

inline QString answer(const DBMessageSave &record)
{
    return record.id;
}
inline QString answer(const MsgRecordRow &row)
{
    return row.id;
}
inline QString answer(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}
inline QString answer(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString answer(int number)
{
    return QString::number(number);
}
inline QString answer(const QString &text)
{
    return text;
}

// The table's rows as QTest data rows named after the calls.
inline void addCalls(const QList<Call> &calls)
{
    QTest::addColumn<int>("call");
    for (int i = 0; i < calls.size(); ++i)
        QTest::newRow(calls.at(i).name) << i;
}

// Chat ids, message ids and sequence texts that must stay values.
inline QStringList hostileTexts()
{
    return { QStringLiteral("O'Brien"),
             QStringLiteral("a\"b"),
             QStringLiteral("50%"),
             QStringLiteral("a_b"),
             QStringLiteral("'; DROP TABLE msgrecord; --"),
             QStringLiteral("会议"),
             QStringLiteral("😀"),
             QStringLiteral("a-b") };
}

// The hostile texts as QTest data rows of a column "value".
inline void addHostileValues()
{
    QTest::addColumn<QString>("value");
    for (const QString &value : hostileTexts())
        QTest::newRow(qPrintable(value)) << value;
}

// Runs the call of the current data row and compares its answer.
#define READCASE_COMPARE_CALL(calls)                                                               \
    do {                                                                                           \
        QFETCH(int, call);                                                                         \
        QCOMPARE((calls).at(call).run(), (calls).at(call).expected);                               \
    } while (false)

inline QString schema(const QString &path)
{
    return MessageCase::query(path,
                              QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                             "ORDER BY rowid"))
        .join(QLatin1Char('\n'));
}

} // namespace ReadCase
