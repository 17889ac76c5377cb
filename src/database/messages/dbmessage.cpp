#include "messages/dbmessage.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbbatch.h"
#include "core/dbpreparedstatement.h"
#include "core/dbschemascan.h"
#include "core/dbsql.h"
#include "core/displayclock.h"
#include "log/clogmanger.h"
#include "messages/dbmessagelayout.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>

#include <memory>

namespace {

// The column list of a chat table, as every chat table of older files has it.
const QString kMessageColumns = QStringLiteral(
    "(id VARCHAR(20) PRIMARY KEY  , jid VARCHAR(100), unique_jid VARCHAR(100),\t\t\t\t\t"
    "sender VARCHAR(100), time VARCHAR(100), content TEXT, true_content TEXT, \t\t\t\t\t"
    "message_flag VARCHAR(20),title_color VARCHAR(20),message_type INT,\t\t\t\t\t"
    "receivetime VARCHAR(100),readed INT,senderJid VARCHAR(100),ztime VARCHAR(100),"
    "msgStatus VARCHAR(20), burnFlag VARCHAR(10),\t\t\t\t\tmessageid VARCHAR(100),"
    "videoRotate VARCHAR(5),extension1 VARCHAR(100),extension2 VARCHAR(100),"
    "extension3 VARCHAR(20), atlist TEXT, sequenceId INT64, picSubDir VARCHAR(10), "
    "bIsSecurity INT)");

const QString kSaveDatabaseError = QStringLiteral("，数据库错误:");

// A text member as bound: never NULL, so an empty key matches an empty one.
QVariant savedText(const QString &value)
{
    return DBSql::nonNull(value);
}

// The two statements of one chat table, prepared once per batch on SQLite's
// own handle: a batch of 200 rows runs them 400 times, and through QSqlQuery
// binding the 25 values of a row cost more than SQLite's work on it.
class ChatStatements
{
public:
    ChatStatements(const QSqlDatabase &db, const QString &bareTable)
        : m_table(bareTable)
        , m_duplicate(db,
                      QStringLiteral("SELECT time FROM ") + DBSql::quoteIdentifier(bareTable)
                          + QStringLiteral(" WHERE messageid = ?"))
        , m_insert(db,
                   QStringLiteral("INSERT INTO ") + DBSql::quoteIdentifier(bareTable)
                       + DBMessageLayout::kInsertColumns)
    { }

    const QString &table() const { return m_table; }

    // The error that kept a statement from being prepared; none when both are.
    QSqlError prepareError() const
    {
        return !m_duplicate.isPrepared() ? m_duplicate.lastError() : m_insert.lastError();
    }
    bool prepared() const { return m_duplicate.isPrepared() && m_insert.isPrepared(); }

    // Whether the chat already holds the message; false with the error when
    // the look-up itself failed.
    bool isStored(const QString &messageId, bool *failed)
    {
        bool stored = false;
        *failed = !m_duplicate.run({ savedText(messageId) }, &stored);
        return stored;
    }
    QSqlError lookUpError() const { return m_duplicate.lastError(); }

    bool insert(const DBMessageSave &record)
    {
        return m_insert.run(DBMessageLayout::insertValues(
            record, DBMessageLayout::writeSide(record.message_type)));
    }
    QSqlError insertError() const { return m_insert.lastError(); }

private:
    QString m_table;
    DBPreparedStatement m_duplicate;
    DBPreparedStatement m_insert;
};

// Makes the chat's table with its indexes unless the file has it. A table
// another writer made meanwhile counts as made.
DBSql::Result ensureChatTable(const QString &tableName, const QSqlDatabase &db)
{
    DBSql::Result result;
    if (DBSchemaScan::bareTableExists(db, tableName)) {
        result.ok = true;
        return result;
    }
    const QString bare = AppContext::bareTableName(tableName);
    result = DBSql::run(
        db, QStringLiteral("CREATE TABLE ") + DBSql::quoteIdentifier(bare) + kMessageColumns);
    if (!result.ok) {
        IMLOG_INFO << QStringLiteral("DBMessage::createMessageTableByChatUid error") + tableName
                + QStringLiteral(" ,errorText:") + result.error.text();
        if (DBSchemaScan::bareTableExists(db, tableName))
            result.ok = true;
        return result;
    }
    DBMessageLayout::createIndexes(db, bare);
    return result;
}

void logSaveFailure(const DBMessageSave &record, const QString &errorText)
{
    IMLOG_ERROR << QStringLiteral("DBMessage::saveMessage( const QString& myjid, const "
                                  "DBMessageSave& saveData ),ERROR:保存消息失败.msgid=")
            + record.messageid + kSaveDatabaseError + errorText;
}

} // namespace

QString DBMessage::getMessageTableName(const QString &chatId)
{
    const QString name = QStringLiteral("msgrecord_") + DBSql::identifierText(chatId);
    return name.contains(QLatin1Char('-')) ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

bool DBMessage::createMessageTableByChatUid(QString tableName, QSqlDatabase db)
{
    AppContext *context = CommonFun::getAppContext();
    if (context && context->hasMessageTable(tableName))
        return true;
    if (!ensureChatTable(tableName, db).ok)
        return false;
    // A table made inside a batch is known once the batch has committed
    // (saveMessage records it then): a rollback takes it away again.
    if (!DBBatch::inTransaction(db))
        DBMsgRecord::addMessageTable(tableName);
    return true;
}

void DBMessage::saveMessage(const QList<DBMessageSave> &saveList)
{
    if (saveList.isEmpty())
        return;
    QSqlDatabase db = DBMsgRecord::getThreadDB();
    if (!QSqlDatabase::isDriverAvailable(db.driverName())) {
        IMLOG_DEBUG << QStringLiteral("DBMessage::saveMessage DriverNotAvailable driverName ")
                + db.driverName();
        db = DBMsgRecord::getDB();
    }
    // All rows or none: a row the file refuses (full, locked, I/O) fails the
    // batch; a row refused for itself or its chat's table (a constraint, a
    // table of another shape) is logged and skipped.
    DBBatch batch(db, QStringLiteral("DBMessage::saveMessage"), saveList.size() > 1);
    const auto failed = [&batch, &db](const DBMessageSave &record, const QString &table,
                                      const QSqlError &error) {
        logSaveFailure(record, error.text());
        if (DBSql::isStorageError(error) || !db.isOpen())
            batch.fail(table, error);
    };
    for (const DBMessageSave &record : saveList)
        batch.addTable(AppContext::bareTableName(getMessageTableName(record.unique_jid)));
    AppContext *context = CommonFun::getAppContext();
    // Per chat of the batch: its table (made when new) and its statements.
    QHash<QString, std::shared_ptr<ChatStatements>> statementsByChat;
    for (const DBMessageSave &record : saveList) {
        if (!batch.ok())
            break;
        std::shared_ptr<ChatStatements> &statements = statementsByChat[record.unique_jid];
        if (!statements) {
            const QString tableName = getMessageTableName(record.unique_jid);
            const QString bare = AppContext::bareTableName(tableName);
            if (!context || !context->hasMessageTable(tableName)) {
                const DBSql::Result made = ensureChatTable(tableName, db);
                if (!made.ok) {
                    if (DBSql::isStorageError(made.error) || !db.isOpen())
                        batch.fail(bare, made.error);
                    statementsByChat.remove(record.unique_jid);
                    continue;
                }
                batch.afterCommit([tableName] { DBMsgRecord::addMessageTable(tableName); });
            }
            statements = std::make_shared<ChatStatements>(db, bare);
        }
        const QString &bare = statements->table();
        if (!statements->prepared()) {
            failed(record, bare, statements->prepareError());
            continue;
        }
        bool lookupFailed = false;
        if (statements->isStored(record.messageid, &lookupFailed))
            continue;
        if (lookupFailed) {
            failed(record, bare, statements->lookUpError());
            continue;
        }
        if (!statements->insert(record))
            failed(record, bare, statements->insertError());
    }
    // No statement of the batch may be pending when it ends.
    statementsByChat.clear();
    batch.commit();
}

QString DBMessage::getStartTimeBySelection(int m_selection)
{
    const QDate today = DisplayClock::now().date();
    QDate start;
    switch (m_selection) {
    case 1:
        start = today.addDays(-7);
        break;
    case 2:
        start = today.addMonths(-1);
        break;
    case 3:
        start = today.addMonths(-3);
        break;
    default:
        return QStringLiteral("");
    }
    return QDateTime(start, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}
