#include "messages/dbmessage.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbbatch.h"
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
#include <QSqlQuery>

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

// The two statements of one chat table, prepared once per batch.
struct ChatStatements
{
    explicit ChatStatements(const QSqlDatabase &db)
        : duplicate(db)
        , insert(db)
    { }
    QSqlQuery duplicate;
    QSqlQuery insert;
    bool prepared = false;
    QSqlError error;
};

void prepareChatStatements(ChatStatements &statements, const QString &bareTable)
{
    if (!DBSql::prepare(statements.duplicate,
                        QStringLiteral("SELECT time FROM ") + DBSql::quoteIdentifier(bareTable)
                            + QStringLiteral(" WHERE messageid = ?"))) {
        statements.error = statements.duplicate.lastError();
        return;
    }
    statements.prepared
        = DBSql::prepare(statements.insert,
                         QStringLiteral("INSERT INTO ") + DBSql::quoteIdentifier(bareTable)
                             + DBMessageLayout::kInsertColumns);
    if (!statements.prepared)
        statements.error = statements.insert.lastError();
}

// Whether the chat already holds the message; false with the error when the
// lookup itself failed.
bool isStored(QSqlQuery &duplicate, const QString &messageId, bool *failed)
{
    duplicate.bindValue(0, DBSql::bindable(savedText(messageId)));
    const bool ran = duplicate.exec();
    *failed = !ran;
    const bool stored = ran && duplicate.next();
    duplicate.finish();
    return stored;
}

bool insertRow(QSqlQuery &insert, const DBMessageSave &record)
{
    const QVariantList values
        = DBMessageLayout::insertValues(record, DBMessageLayout::writeSide(record.message_type));
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i, DBSql::bindable(values.at(i)));
    return insert.exec();
}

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
    // batch; a row refused for itself (a constraint) is logged and skipped.
    DBBatch batch(db, QStringLiteral("DBMessage::saveMessage"), saveList.size() > 1);
    AppContext *context = CommonFun::getAppContext();
    QHash<QString, std::shared_ptr<ChatStatements>> statementsByTable;
    for (const DBMessageSave &record : saveList) {
        if (!batch.ok())
            break;
        const QString tableName = getMessageTableName(record.unique_jid);
        const QString bare = AppContext::bareTableName(tableName);
        std::shared_ptr<ChatStatements> &statements = statementsByTable[bare];
        if (!statements) {
            statements = std::make_shared<ChatStatements>(db);
            if (!context || !context->hasMessageTable(tableName)) {
                const DBSql::Result made = ensureChatTable(tableName, db);
                if (!batch.check(made.ok, bare, made.error))
                    continue;
                batch.afterCommit([tableName] { DBMsgRecord::addMessageTable(tableName); });
            }
            prepareChatStatements(*statements, bare);
        }
        if (!statements->prepared) {
            logSaveFailure(record, statements->error.text());
            batch.fail(bare, statements->error);
            continue;
        }
        bool lookupFailed = false;
        if (isStored(statements->duplicate, record.messageid, &lookupFailed))
            continue;
        if (lookupFailed) {
            logSaveFailure(record, statements->duplicate.lastError().text());
            batch.fail(bare, statements->duplicate.lastError());
            continue;
        }
        if (!insertRow(statements->insert, record)) {
            const QSqlError error = statements->insert.lastError();
            logSaveFailure(record, error.text());
            if (!DBSql::isConstraintError(error))
                batch.fail(bare, error);
        }
    }
    // No statement of the batch may be pending when it ends.
    statementsByTable.clear();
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
