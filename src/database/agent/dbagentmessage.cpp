/*
 * Opens, prepares and closes the agent's SQLite file and gives out connections to it. openAgentDB
 * opens the new file, closes the previous one, announces the connection to the context and the
 * pool, then creates or upgrades the tables and finally renews the worker. Fixed tables are looked
 * up through a scan cache that belongs to the open file, while names of message tables found or
 * added are remembered in the context. Statements reach the file through getAgentDB or
 * getAgentReadDB, so the setup steps depend on the announcement having been made.
 */
#include "agent/dbagentmessage.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "core/dbemptyfile.h"
#include "core/dbmainconnection.h"
#include "core/dbschemascan.h"
#include "core/dbschematransaction.h"
#include "core/dbsql.h"
#include "settings/usersettingdata.h"
#include "workers/dboperatethreadbase.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Allocated once and not deleted, so the address given to the context stays valid while files are
// opened and closed; openAgentDB assigns each new connection to this object.
QSqlDatabase &agentConnection()
{
    static QSqlDatabase *const db = new QSqlDatabase;
    return *db;
}

// One cache for the whole process, filled by loadTableSql and handed to closeFile when the file
// goes.
DBSchemaScan &agentTables()
{
    static DBSchemaScan cache;
    return cache;
}

// For tables with no columns added later: an existing table is left as it is, so a change to its
// CREATE statement reaches new files only.
void createAgentTableWhenMissing(const char *tableName, const QString &createSql)
{
    // The name checked and the name inside the SQL must be the same, or the table would be taken
    // as missing each time the file opens.
    if (!DBAgentMessage::isTableExist(QString::fromLatin1(tableName)))
        DBSql::run(DBAgentMessage::getAgentReadDB(), createSql);
}

// Closes the file; its worker stays, holding what is posted to it.
void closeAgentFile()
{
    // The members are given by position, so their order must follow DBMainConnection::File. Both
    // ways of closing come through here; closeAgentDB additionally retires the worker.
    const DBMainConnection::File file { DBOperateThreadBase::AgentFile,
                                        DBConnectPool::AgentMsg,
                                        &AppContext::getAgentDb,
                                        &AppContext::setAgentDb,
                                        &agentConnection(),
                                        &agentTables(),
                                        &AppContext::clearAgentTables };
    DBMainConnection::closeFile(file);
}

} // namespace

void DBAgentMessage::openAgentDB(const QString &dirName, const QString &rootDir)
{
    // An empty folder ends the call before anything is closed, so a file that is open stays open.
    const QString dir = DBMainConnection::folderUnderRoot(dirName, rootDir);
    if (dir.isEmpty())
        return;
    const QString filePath
        = QFileInfo(dir + QStringLiteral("/agentDataNew.db")).absoluteFilePath();

    // The worker factories, should no user's file have opened before.
    DB::registerWithAppContext();
    AppContext *context = CommonFun::getAppContext();
    const QSqlDatabase *current = context ? context->getAgentDb() : nullptr;
    // Opening the current file again does nothing: tables, cache and worker stay as they are.
    if (current && current->isOpen() && current->databaseName() == filePath)
        return;
    if (!DBEmptyFile::ensure(dir, filePath))
        return;
    // The new file is opened before the old one is closed, so a failure here or in the step before
    // leaves the old file in use.
    const QSqlDatabase opened = DBMainConnection::open(QStringLiteral("TovaneIMAgent"), filePath);
    if (!opened.isValid())
        return;
    // The same file opened again (it moved) keeps its worker and what it
    // holds; another file's worker goes with its file.
    if (DBOperateThreadBase::hasWorkerAt(DBOperateThreadBase::AgentFile, filePath))
        closeAgentFile();
    else
        closeAgentDB();
    QSqlDatabase &main = agentConnection();
    // Assigned only after the old file is closed, because closing works on this same static
    // object.
    main = opened;
    if (context)
        context->setAgentDb(&main);
    if (UserSettingData *settings = CommonFun::getUserSettings())
        settings->strAgentDataDb = filePath;
    // Context and pool both know the file before loadTableSql and createTables run, since those
    // get their connection from mainOrPooled.
    DBConnectPool::setOpenFile(DBConnectPool::AgentMsg, filePath);
    // The opener keeps a file that is open already: it is closed first.
    DBConnectPool::setReopener(DBConnectPool::AgentMsg, [dirName, rootDir] {
        // closeAgentFile, not closeAgentDB, so that the worker is not retired by a reopening. The
        // folder names are captured by value, because this function runs long after the call that
        // set it.
        closeAgentFile();
        openAgentDB(dirName, rootDir);
    });
    // Has to precede createTables, whose existence checks are answered through this cache.
    loadTableSql();
    createTables();
    // Last, so the worker starts on the new file only after its tables have been set up.
    DBOperateThreadBase::renewWorker(DBOperateThreadBase::AgentFile);
}

void DBAgentMessage::closeAgentDB()
{
    closeAgentFile();
    // The worker reports what it holds and every later request; the context
    // keeps it until the next file's opener replaces it, so no worker is
    // made for the closed file.
    DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::AgentFile);
}

void DBAgentMessage::createTables()
{
    // Works by its lifetime: the object lives until the method returns and so spans all the create
    // calls below.
    const DBSchemaTransaction pass(getAgentReadDB(), "DBAgentMessage::createTables");
    createLatestFriendTable();
    createUncloseSessionTable();
    createAgentMessageTable();
    createFileReceiveStatusTable();
    createFileStatusLocalInfoTable();
    createVideoInfoTable();
    createFileDisplayInfoTable();
}

void DBAgentMessage::createLatestFriendTable()
{
    // An existing table is only brought up to date and a missing one is created complete. A new
    // column therefore has to be added in both branches.
    if (isTableExist(QStringLiteral("latestFriend"))) {
        if (!isColumnExist(QStringLiteral("latestFriend"), QStringLiteral("employeeNumber")))
            DBSql::run(getAgentReadDB(),
                       QStringLiteral("ALTER TABLE latestFriend ADD employeeNumber VARCHAR(20)"));
        return;
    }
    DBSql::run(getAgentReadDB(),
               QStringLiteral("CREATE TABLE latestFriend (uid VARCHAR(20) primary key, name "
                              "VARCHAR(20), icon VARCHAR(100), endTime VARCHAR(20), startTime "
                              "VARCHAR(20), msgTime VARCHAR(20), content TEXT, employeeNumber "
                              "VARCHAR(20))"));
}

void DBAgentMessage::createUncloseSessionTable()
{
    if (isTableExist(QStringLiteral("uncloseSession"))) {
        // In an upgraded table, rows without a workgroupId hold the default empty text; the CREATE
        // below sets no default, so there they hold NULL.
        if (!isColumnExist(QStringLiteral("uncloseSession"), QStringLiteral("workgroupId")))
            DBSql::run(getAgentReadDB(), QStringLiteral("ALTER TABLE uncloseSession ADD "
                                                        "workgroupId VARCHAR(40) Default ''"));
        return;
    }
    DBSql::run(getAgentReadDB(),
               QStringLiteral("CREATE TABLE uncloseSession (sessionId VARCHAR(40) primary key, "
                              "uid VARCHAR(20), name VARCHAR(20), icon VARCHAR(100), startTime "
                              "VARCHAR(20), msgTime VARCHAR(20), content TEXT, workgroupId "
                              "VARCHAR(40))"));
}

// Starts at the opening bracket, without a table name, so it can be appended to any CREATE TABLE
// statement. A column added here does not reach tables that exist already; those need an ALTER, as
// createAgentMessageTable does for picSubDir and bIsSecurity.
const QString DBAgentMessage::kMessageColumns = QStringLiteral(
    "(id VARCHAR(20) PRIMARY KEY, jid VARCHAR(100), unique_jid VARCHAR(100),\tsender "
    "VARCHAR(100), time VARCHAR(100), content TEXT, true_content TEXT, message_flag "
    "VARCHAR(20),\ttitle_color VARCHAR(20), message_type INT, receivetime VARCHAR(100), readed "
    "INT,\tsenderJid VARCHAR(100), ztime VARCHAR(100), msgStatus VARCHAR(20), burnFlag "
    "VARCHAR(10),\tmessageid VARCHAR(100), videoRotate VARCHAR(5), extension1 VARCHAR(100), "
    "extension2 VARCHAR(100), extension3 VARCHAR(20), atlist TEXT, sequenceId INT64, picSubDir "
    "VARCHAR(10), bIsSecurity INT)");

void DBAgentMessage::createAgentMessageTable()
{
    const QSqlDatabase db = getAgentReadDB();
    if (isTableExist(QStringLiteral("agentMessage"))) {
        if (!isColumnExist(QStringLiteral("agentMessage"), QStringLiteral("picSubDir")))
            DBSql::run(db, QStringLiteral("ALTER TABLE agentMessage ADD picSubDir VARCHAR(10)"));
        if (!isColumnExist(QStringLiteral("agentMessage"), QStringLiteral("bIsSecurity")))
            DBSql::run(db, QStringLiteral("ALTER TABLE agentMessage ADD bIsSecurity INT"));
        return;
    }
    const bool created
        = DBSql::run(db, QStringLiteral("CREATE TABLE agentMessage") + kMessageColumns).ok;
    // Without the table each index statement would fail as well. The indexes are made only
    // together with a new table; the branch for an existing one adds columns but no index.
    if (!created)
        return;
    DBSql::run(db, QStringLiteral("CREATE INDEX agentMessage_index1 on agentMessage(unique_jid)"));
    DBSql::run(db, QStringLiteral("CREATE INDEX agentMessage_index3 on agentMessage(messageid)"));
    // The two-column indexes let SQLite read the rows of one unique_jid already sorted by ztime
    // or, with the next one, by sequenceId.
    DBSql::run(db, QStringLiteral("CREATE INDEX agentMessage_index_uniquejid_time on "
                                  "agentMessage(unique_jid,ztime)"));
    DBSql::run(db, QStringLiteral("CREATE INDEX agentMessage_index_uniquejid_sequenceId on "
                                  "agentMessage(unique_jid,sequenceId)"));
}

void DBAgentMessage::createFileReceiveStatusTable()
{
    // The table name is used in this spelling in stored files, so changing it would leave the
    // existing rows behind.
    createAgentTableWhenMissing("filereceviestatus",
                                QStringLiteral("CREATE TABLE filereceviestatus(fileid VARCHAR(20) "
                                               "PRIMARY KEY, status VARCHAR(100))"));
}

void DBAgentMessage::createFileStatusLocalInfoTable()
{
    createAgentTableWhenMissing(
        "filestatuslocalinfo",
        QStringLiteral("CREATE TABLE filestatuslocalinfo(fileid VARCHAR(20) PRIMARY KEY, "
                       "downloadstatus VARCHAR(256), savetocloud VARCHAR(256), transmit "
                       "VARCHAR(256))"));
}

void DBAgentMessage::createVideoInfoTable()
{
    createAgentTableWhenMissing(
        "videoinfo",
        QStringLiteral("CREATE TABLE videoinfo(msgId VARCHAR(20) PRIMARY KEY, videoUrl "
                       "VARCHAR(256), picUrl VARCHAR(256), videoName VARCHAR(256), videoPicName "
                       "VARCHAR(256))"));
}

void DBAgentMessage::createFileDisplayInfoTable()
{
    createAgentTableWhenMissing("filedisplayinfo",
                                QStringLiteral("CREATE TABLE filedisplayinfo(msgid VARCHAR(20) "
                                               "PRIMARY KEY, displaystatus VARCHAR(256))"));
}

// Fills the cache from the file now open, so it has to run again whenever another file is opened.
void DBAgentMessage::loadTableSql()
{
    agentTables().load(getAgentReadDB());
}

bool DBAgentMessage::isTableExist(const QString &tableName)
{
    // Uses the cache, in contrast to isColumnExist and isIndexExist, which query through static
    // scans.
    return agentTables().isTableExist(getAgentReadDB(), tableName);
}

bool DBAgentMessage::isColumnExist(const QString &tableName, const QString &columnName)
{
    // The file's own column list: chat tables made or altered after the
    // file opened answer as they are now.
    return DBSchemaScan::columnExists(getAgentReadDB(), AppContext::bareTableName(tableName),
                                      columnName);
}

bool DBAgentMessage::isIndexExist(const QString &tableName, const QString &indexSuffix)
{
    return DBSchemaScan::isIndexExist(getAgentReadDB(), tableName, indexSuffix);
}

bool DBAgentMessage::isMessageTableExist(const QString &tableName)
{
    AppContext *context = CommonFun::getAppContext();
    // Only tables that were found are remembered. A missing one is looked up in the file again on
    // each call, so a table created in the meantime is noticed.
    if (context && context->hasAgentTable(tableName))
        return true;
    if (!DBSchemaScan::bareTableExists(getAgentReadDB(), tableName))
        return false;
    if (context)
        context->addAgentTable(tableName);
    return true;
}

// Records the name without looking in the file. Call it once the table exists, because
// isMessageTableExist then answers true from the context alone.
void DBAgentMessage::addMessageTable(const QString &tableName)
{
    if (AppContext *context = CommonFun::getAppContext())
        context->addAgentTable(tableName);
}

QSqlDatabase DBAgentMessage::getAgentDB()
{
    const AppContext *context = CommonFun::getAppContext();
    // Without a context the main connection is passed as null. The result is a QSqlDatabase by
    // value, and copies of it refer to the same underlying connection.
    return DBConnectPool::mainOrPooled(context ? context->getAgentDb() : nullptr,
                                       DBConnectPool::AgentMsg);
}

QSqlDatabase DBAgentMessage::getAgentReadDB()
{
    // The same connection as for writing. The CREATE and ALTER statements of the table setup run
    // on it, so it cannot become a read-only one without moving them.
    return getAgentDB();
}
