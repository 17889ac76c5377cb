/*
 * Opens, prepares and closes the message file and answers questions about its tables. Opening
 * connects to the new file, closes the earlier one, publishes the connection in AppContext,
 * registers path and reopener with DBConnectPool, brings msgrecord up to date and then renews the
 * worker. The schema checks get their connection from getDB, which asks AppContext first, so the
 * table work has to follow the publishing step. Names of tables already found are kept in
 * AppContext and belong to one open file.
 */
#include "messages/dbmsgrecord.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "core/dbemptyfile.h"
#include "core/dbmainconnection.h"
#include "core/dbschemascan.h"
#include "core/dbsql.h"
#include "core/dbwriteprobe.h"
#include "log/clogmanger.h"
#include "workers/dboperatethreadbase.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

const char kMsgRecordTable[] = "msgrecord";

// A chat's rows of an upgraded account, in time order: history pages and the
// one-chat search read msgrecord by chat, which would otherwise scan every
// chat's rows for each page. Files without it read the same.
void createChatTimeIndex(const QSqlDatabase &db)
{
    // IF NOT EXISTS lets this run at each opening; once the index is there, the statement changes
    // nothing.
    DBSql::run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_msgrecord_unique_jid_ztime "
                                  "ON msgrecord(unique_jid, ztime)"));
}

QSqlDatabase &msgRecordConnection()
{
    // Allocated once and not deleted, so the address given to AppContext stays valid and no
    // destructor runs during program exit.
    static QSqlDatabase *const db = new QSqlDatabase;
    return *db;
}

} // namespace

void DBMsgRecord::setMessageWorkerFactory(std::function<DBOperateThreadBase *()> factory)
{
    DBOperateThreadBase::setWorkerFactory(DBOperateThreadBase::MessageRecordFile,
                                          std::move(factory));
}

void DBMsgRecord::initOpenMsgDataBase(const QString &userDir)
{
    IMLOG_INFO << " DBMsgRecord::initOpenMsgDataBase:begin";
    const QString filePath
        = QFileInfo(userDir + QStringLiteral("/localDataNew.db")).absoluteFilePath();
    // Returning here leaves a file that is already open untouched.
    if (!DBEmptyFile::ensure(userDir, filePath))
        return;
    IMLOG_INFO << " DBMsgRecord::initOpenMsgDataBase:1";
    // The open file stays open when the new one cannot be opened.
    const QSqlDatabase opened
        = DBMainConnection::open(QStringLiteral("TovaneIMMessageRecord"), filePath);
    if (!opened.isValid()) {
        IMLOG_INFO << " DBMsgRecord::initOpenMsgDataBase:m_MsgRecordDB.open() fail";
        return;
    }
    // Must come before the assignment below: closing works on the same connection object, so in
    // the other order it would close the file just opened.
    closeMsgDataBase();
    QSqlDatabase &main = msgRecordConnection();
    main = opened;
    AppContext *context = CommonFun::getAppContext();
    if (context) {
        context->setMessageDb(&main);
        // The remembered names describe the previous file; kept, they would make
        // isMessageTableExist report tables that this file may not have.
        context->clearMessageTables();
    }
    DBConnectPool::setOpenFile(DBConnectPool::MessageRecord, filePath);
    // The path is captured by value because the reopener outlives this call; it repeats the whole
    // opening for the same directory.
    DBConnectPool::setReopener(DBConnectPool::MessageRecord,
                               [userDir] { initOpenMsgDataBase(userDir); });
    // Needs the connection published above, and runs before the worker is renewed so that the new
    // worker starts after the table has been set up.
    createMsgRecordTable();
    DBOperateThreadBase::renewWorker(DBOperateThreadBase::MessageRecordFile);
    IMLOG_INFO << " DBMsgRecord::initOpenMsgDataBase:end";
}

void DBMsgRecord::closeMsgDataBase()
{
    // Describes this file to the shared closing routine: its worker, its pool entry, the access to
    // the published pointer, the connection object and the list of known tables to clear.
    const DBMainConnection::File file { DBOperateThreadBase::MessageRecordFile,
                                        DBConnectPool::MessageRecord,
                                        &AppContext::getMessageDb,
                                        &AppContext::setMessageDb,
                                        &msgRecordConnection(),
                                        nullptr,
                                        &AppContext::clearMessageTables };
    DBMainConnection::closeFile(file);
}

void DBMsgRecord::createMsgRecordTable()
{
    const QSqlDatabase db = getDB();
    if (isExistTable(QString::fromLatin1(kMsgRecordTable))) {
        // ALTER TABLE adds the column at the end, which is where the row reader expects it, at
        // index 24. Rows already stored get the default 0 and so read as not set.
        if (!DBSchemaScan::columnExists(db, QString::fromLatin1(kMsgRecordTable),
                                        QStringLiteral("bIsSecurity")))
            DBSql::run(db, QStringLiteral("ALTER TABLE msgrecord ADD bIsSecurity int default 0"));
        createChatTimeIndex(db);
        return;
    }
    // The columns stand in the order of the select lists, so "SELECT *" can be read by the same
    // positions. SQLite does not enforce the VARCHAR lengths, but the primary key rejects a plain
    // insert of a second row with the same id.
    DBSql::run(db,
               QStringLiteral(
                   "CREATE TABLE msgrecord(id VARCHAR(20) PRIMARY KEY, jid VARCHAR(100), "
                   "unique_jid VARCHAR(100),  sender VARCHAR(100), time VARCHAR(100), "
                   "content TEXT, true_content TEXT, message_flag VARCHAR(20),  "
                   "title_color VARCHAR(20), message_type INT, receivetime VARCHAR(100), "
                   "readed INT,  senderJid VARCHAR(100), ztime VARCHAR(100), "
                   "msgStatus VARCHAR(20), burnFlag VARCHAR(10),  messageid VARCHAR(100), "
                   "videoRotate VARCHAR(5), extension1 VARCHAR(100), extension2 VARCHAR(100), "
                   "extension3 VARCHAR(20), atlist TEXT, sequenceId INT64, "
                   "picSubDir VARCHAR(10), bIsSecurity INT)"));
    createChatTimeIndex(db);
}

bool DBMsgRecord::isExistTable(const QString &tableName)
{
    IMLOG_INFO << " DBMsgRecord::isExistTable:begin";
    const bool exists = DBSchemaScan::tableExists(getDB(), tableName);
    IMLOG_INFO << " DBMsgRecord::isExistTable:end";
    return exists;
}

bool DBMsgRecord::isMessageTableExist(const QString &tableName)
{
    AppContext *context = CommonFun::getAppContext();
    if (context && context->hasMessageTable(tableName))
        return true;
    // Only tables that were found are remembered. A missing one is looked up again on each call,
    // so a table created later is noticed without clearing anything.
    if (!DBSchemaScan::bareTableExists(getDB(), tableName))
        return false;
    if (context)
        context->addMessageTable(tableName);
    return true;
}

void DBMsgRecord::addMessageTable(const QString &tableName)
{
    if (AppContext *context = CommonFun::getAppContext())
        context->addMessageTable(tableName);
}

bool DBMsgRecord::isColumnExist(const QString &tableName, const QString &columnName)
{
    return DBSchemaScan::columnExists(getDB(), tableName, columnName);
}

bool DBMsgRecord::isIndexExist(const QString &tableName, const QString &indexSuffix)
{
    return DBSchemaScan::isIndexExist(getDB(), tableName, indexSuffix);
}

bool DBMsgRecord::checkMsgRecordDB()
{
    // Uses the calling thread's pooled connection and not getDB, so the probe does not go through
    // the main connection.
    return DBWriteProbe::accepts(DBConnectPool::getConnection(DBConnectPool::MessageRecord),
                                 QString::fromLatin1(kMsgRecordTable), QStringLiteral("id"));
}

QSqlDatabase DBMsgRecord::getDB()
{
    const AppContext *context = CommonFun::getAppContext();
    // Without a context, a null main connection is passed on and the choice is left to the pool.
    return DBConnectPool::mainOrPooled(context ? context->getMessageDb() : nullptr,
                                       DBConnectPool::MessageRecord);
}

QSqlDatabase DBMsgRecord::getThreadDB()
{
    return DBConnectPool::getConnection(DBConnectPool::MessageRecord);
}

bool DBMsgRecord::openReadOnly(QSqlDatabase &db)
{
    // Qt applies connect options only when a connection is opened, so they are set before open(),
    // and `db` must not be open yet.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return !db.open();
}

bool DBMsgRecord::replaceColumnText(const QSqlDatabase &db, const QString &tableName,
                                    const QString &columnName, const QString &oldText,
                                    const QString &newText)
{
    return DB::replaceColumnText(db, tableName, columnName, oldText, newText);
}
