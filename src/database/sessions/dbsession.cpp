/*
 * Opens, prepares and closes the session database file and hands out connections to it.
 * openSessionDB runs the whole path: it finds the user's folder, opens the file, publishes the
 * connection, creates tables that are missing, seeds one time row, imports rows from the older
 * file when this one holds none, and renews the worker. The schema methods reach the file through
 * getDB, so the connection has to be published before they run. They also share one schema scan,
 * which loadTableSql must fill for the current file first.
 */
#include "sessions/dbsession.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbconnectpool.h"
#include "core/dbemptyfile.h"
#include "core/dblasttime.h"
#include "core/dbmainconnection.h"
#include "core/dbschemascan.h"
#include "core/dbschematransaction.h"
#include "core/dbsql.h"
#include "core/dbtakeover.h"
#include "workers/dboperatethreadbase.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Allocated once and left undeleted, so no QSqlDatabase destructor runs during static destruction
// at exit. The address stays the same for the whole process: openSessionDB gives it to AppContext,
// and a reopening assigns the new handle into the same object.
QSqlDatabase &sessionConnection()
{
    static QSqlDatabase *const db = new QSqlDatabase;
    return *db;
}

// One scan result shared by loadTableSql, isTableExist and isColumnExist. closeSessionDB passes it
// to closeFile along with the connection it describes.
DBSchemaScan &sessionTables()
{
    static DBSchemaScan cache;
    return cache;
}

// Whether a statement gives a row.
bool sessionQueryHasRow(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // A statement that fails answers the same as one that finds nothing.
    return DBSql::exec(query, sql) && query.next();
}

// The file has never held session rows of its own: at most the empty
// "all_session" seed, which the take-over replaces.
bool sessionFileIsNew(const QSqlDatabase &db)
{
    // With last_time holding only ('all_session', '') and message_session empty, neither query
    // finds a row and the file is new. One row ('all_session', '1700') is enough to make it used.
    // IFNULL makes a NULL time count like the empty text, because NULL <> '' would not be true on
    // its own account.
    return !sessionQueryHasRow(db, QStringLiteral("SELECT 1 FROM message_session LIMIT 1"))
        && !sessionQueryHasRow(db, QStringLiteral("SELECT 1 FROM last_time WHERE sessionId <> "
                                                  "'all_session' OR IFNULL(lastTime, '') <> '' "
                                                  "LIMIT 1"));
}

// "all_session" written on the main connection when missing.
bool seedAllSession(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (DBSql::exec(query, QStringLiteral("SELECT 1 FROM last_time WHERE sessionId = ?"),
                    { QStringLiteral("all_session") })
        && query.next())
        return true;
    // Releases the SELECT, so it is no longer active on this connection when the insert runs.
    query.clear();
    return DBLastTime::insertAllSession(db, QStringLiteral(""));
}

} // namespace

void DBSession::setSessionWorkerFactory(std::function<DBOperateThreadBase *()> factory)
{
    // Stored under the same SessionFile key that openSessionDB uses when it renews the worker, so
    // it belongs before the first opening.
    DBOperateThreadBase::setWorkerFactory(DBOperateThreadBase::SessionFile, std::move(factory));
}

// The three checks that can give up all come before closeSessionDB. A folder that can't be
// resolved, a file that can't be ensured or an invalid handle therefore ends the call without
// running the close step or replacing the published handle.
void DBSession::openSessionDB(const QString &userDirName, const QString &rootDir)
{
    const QString dir = DBMainConnection::folderUnderRoot(userDirName, rootDir);
    if (dir.isEmpty())
        return;
    const QString filePath
        = QFileInfo(dir + QStringLiteral("/sessionManager.db")).absoluteFilePath();
    const QString sourcePath = QFileInfo(dir + QStringLiteral("/basicInfo.db")).absoluteFilePath();
    if (!DBEmptyFile::ensure(dir, filePath))
        return;
    const QSqlDatabase opened = DBMainConnection::open(QStringLiteral("TovaneIMSession"), filePath);
    if (!opened.isValid())
        return;
    // Must come before the assignment below: closeFile is given the address of this same
    // connection object, so in the other order it would be handed the connection just opened.
    closeSessionDB();
    QSqlDatabase &main = sessionConnection();
    main = opened;
    // getDB finds the connection through this context, and the schema steps below all go through
    // getDB.
    AppContext *context = CommonFun::getAppContext();
    if (context)
        context->setSessionDb(&main);
    // The reopener captures both strings by value, so it can run long after the arguments are
    // gone. It repeats the whole opening, the close step included.
    DBConnectPool::setOpenFile(DBConnectPool::SessionMrg, filePath);
    DBConnectPool::setReopener(DBConnectPool::SessionMrg,
                               [userDirName, rootDir] { openSessionDB(userDirName, rootDir); });

    // The create methods ask the scan which tables are missing, so it is loaded before them.
    loadTableSql();
    createTables();
    // Seeded first: a take-over that fails and rolls back leaves the row, so
    // the session time is kept from the first sync on.
    seedAllSession(main);
    // The fresh seed has an empty time, so it doesn't stop the file from counting as new. Without
    // an older file the seed simply stays.
    if (sessionFileIsNew(main) && QFileInfo(sourcePath).isFile())
        importFromBasicInfo(sourcePath);
    // Renewed last, when the tables, the seed and any imported rows are in place.
    DBOperateThreadBase::renewWorker(DBOperateThreadBase::SessionFile);
}

void DBSession::closeSessionDB()
{
    // The values are matched to the members of File by position, so their order matters.
    // openSessionDB comes here on the first opening too, when the connection is still a default,
    // invalid QSqlDatabase.
    const DBMainConnection::File file { DBOperateThreadBase::SessionFile,
                                        DBConnectPool::SessionMrg,
                                        &AppContext::getSessionDb,
                                        &AppContext::setSessionDb,
                                        &sessionConnection(),
                                        &sessionTables(),
                                        nullptr };
    DBMainConnection::closeFile(file);
}

void DBSession::createTables()
{
    // Needs its name: an unnamed temporary would be destroyed at the end of this statement, before
    // the first table is created. It covers the steps below because they use getDB as well.
    const DBSchemaTransaction pass(getDB(), "DBSession::createTables");
    createLastTimeTable();
    createUnreadSessionTable();
    createMessageSessionTable();
    createSessionsInsideGroupTable();
    createSessionSettingTable();
    createSessionGroupsTable();
}

void DBSession::createLastTimeTable()
{
    // The "all_session" row is seeded by the opener on its own connection.
    if (!isTableExist(QStringLiteral("last_time")))
        DBSql::run(getDB(), QStringLiteral("CREATE TABLE last_time (sessionId VARCHAR(40) primary "
                                           "key, lastTime VARCHAR(20))"));
}

void DBSession::createUnreadSessionTable()
{
    if (!isTableExist(QStringLiteral("message_unread_session")))
        DBSql::run(getDB(), QStringLiteral("CREATE TABLE message_unread_session (sessionId "
                                           "VARCHAR(40) primary key)"));
}

void DBSession::createMessageSessionTable()
{
    // atList is added to a table that lacks it, while a new table gets it from the CREATE
    // statement below; another late column would need both places. Rows that were there before the
    // ALTER hold NULL in it, which sessionFromRow reads as empty text.
    if (isTableExist(QStringLiteral("message_session"))) {
        if (!isColumnExist(QStringLiteral("message_session"), QStringLiteral("atList")))
            DBSql::run(getDB(), QStringLiteral("ALTER TABLE message_session ADD atList TEXT"));
        return;
    }
    // The sequence columns are text, so comparing them in SQL would put '10' before '9'.
    // sessionSequenceOf turns them into numbers on reading.
    DBSql::run(getDB(),
               QStringLiteral("CREATE TABLE message_session (sessionId VARCHAR(40) primary key, "
                              "localDelete TEXT,\tserverDelete TEXT, localRead TEXT,  "
                              "serverRead TEXT,\t\tlocalReadStatus TEXT, serverReadStatus TEXT, "
                              "archSeq VARCHAR(20),  startSeq VARCHAR(20), endSeq VARCHAR(20), "
                              "maxSeq VARCHAR(20),\trecall TEXT, noticeid VARCHAR(100), "
                              "noticestatus INT, atList TEXT)"));
}

void DBSession::createSessionsInsideGroupTable()
{
    // The session is the key, which is what limits it to one group. No foreign key ties
    // sessionGroupId to sessiongroups, so DBSessionGroup deletes the memberships of a removed
    // group itself.
    if (!isTableExist(QStringLiteral("sessionsinsidegroup")))
        DBSql::run(getDB(), QStringLiteral("CREATE TABLE sessionsinsidegroup (sessionJid "
                                           "VARCHAR(100) primary key, sessionGroupId "
                                           "VARCHAR(100))"));
}

void DBSession::createSessionSettingTable()
{
    if (!isTableExist(QStringLiteral("sessionsetting")))
        DBSql::run(getDB(), QStringLiteral("CREATE TABLE sessionsetting (sessionJid VARCHAR(100) "
                                           "primary key, isTop VARCHAR(1), isNotHint "
                                           "VARCHAR(1))"));
}

void DBSession::createSessionGroupsTable()
{
    if (!isTableExist(QStringLiteral("sessiongroups")))
        DBSql::run(getDB(), QStringLiteral("CREATE TABLE sessiongroups (sessionGroupId "
                                           "VARCHAR(100) primary key, sessionGroupName "
                                           "VARCHAR(100), isTop VARCHAR(1), IconType INT "
                                           "default 0)"));
}

void DBSession::loadTableSql()
{
    // Has to be repeated for each newly opened file, or the answers would describe the one before.
    sessionTables().load(getDB());
}

bool DBSession::isTableExist(const QString &tableName)
{
    return sessionTables().isTableExist(getDB(), tableName);
}

bool DBSession::isColumnExist(const QString &tableName, const QString &columnName)
{
    return sessionTables().isColumnExist(getDB(), tableName, columnName);
}

bool DBSession::isIndexExist(const QString &tableName, const QString &indexSuffix)
{
    // Asks the database through a static function and doesn't use the shared scan, unlike the two
    // checks above.
    return DBSchemaScan::isIndexExist(getDB(), tableName, indexSuffix);
}

bool DBSession::importFromBasicInfo(const QString &basicInfoPath)
{
    // Expects the target tables to exist, which openSessionDB ensures by calling createTables
    // first. last_time is the one entry that names a key column and particular keys; the other
    // five give neither.
    const QSqlDatabase db = getDB();
    // The old time rows take the place of the seed.
    const QList<DBTakeOver::Table> tables {
        { QStringLiteral("last_time"), QStringLiteral("sessionId"),
          { QStringLiteral("all_session"), QStringLiteral("session_set") }, true },
        { QStringLiteral("message_unread_session"), {}, {} },
        { QStringLiteral("message_session"), {}, {} },
        { QStringLiteral("sessionsinsidegroup"), {}, {} },
        { QStringLiteral("sessiongroups"), {}, {} },
        { QStringLiteral("sessionsetting"), {}, {} },
    };
    // A failed take-over leaves the file with the seed alone, so the next
    // opening tries again.
    return DBTakeOver::run(db, basicInfoPath, tables, nullptr, "DBSession::importFromBasicInfo");
}

QSqlDatabase DBSession::getDB()
{
    // Without a context there is no main handle to offer, and null is passed on. The result is a
    // copy of a handle, and copies of a QSqlDatabase refer to the same connection.
    const AppContext *context = CommonFun::getAppContext();
    return DBConnectPool::mainOrPooled(context ? context->getSessionDb() : nullptr,
                                       DBConnectPool::SessionMrg);
}

QSqlDatabase DBSession::getThreadDB()
{
    // Asks the pool without looking at the main handle. Qt allows a connection to be used only in
    // the thread that made it, so fetch it where it is used and don't pass it to another thread.
    return DBConnectPool::getConnection(DBConnectPool::SessionMrg);
}
