#include "db.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "dbconnectpool.h"
#include "dbmainconnection.h"
#include "dboperatethreadbase.h"
#include "dbsql.h"
#include "log/clogmanger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>

#include <mutex>

namespace {

// The process-wide main connection object of the file, kept to the end of the
// process (Qt's SQL plug-ins may be gone by then).
QSqlDatabase &mainConnection()
{
    static QSqlDatabase *const db = new QSqlDatabase;
    return *db;
}

// The table-definition cache: CREATE text and column list of each table of the
// file being worked on. Used on the opener's thread only.
struct TableCache
{
    QMap<QString, QString> sql;
    QMap<QString, QStringList> columns;

    bool isEmpty() const { return sql.isEmpty(); }
    void clear()
    {
        sql.clear();
        columns.clear();
    }
};

TableCache &tableCache()
{
    static TableCache cache;
    return cache;
}

struct WorkerFactory
{
    QMutex mutex;
    std::function<DBOperateThreadBase *()> make;
};

WorkerFactory &workerFactory()
{
    static WorkerFactory factory;
    return factory;
}

// SQLite compares column names with ASCII letters folded, nothing else.
bool sameColumnName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const ushort x = a.at(i).unicode();
        const ushort y = b.at(i).unicode();
        const auto fold = [](ushort c) { return (c >= 'A' && c <= 'Z') ? ushort(c + 32) : c; };
        if (fold(x) != fold(y))
            return false;
    }
    return true;
}

bool firstValueTrue(QSqlQuery &query)
{
    return query.next() && query.value(0).toInt() != 0;
}

} // namespace

void DB::registerWithAppContext()
{
    static std::once_flag once;
    std::call_once(once, []() {
        AppContext::DatabaseFactories factories;
        factories.deleteConnectPool = [](DBConnectPool *pool) { delete pool; };
        AppContext::registerDatabaseFactories(factories);
    });
}

void DB::setBasicInfoWorkerFactory(std::function<DBOperateThreadBase *()> factory)
{
    QMutexLocker locker(&workerFactory().mutex);
    workerFactory().make = std::move(factory);
}

bool DB::openDB(const QString &userId, const QString &rootDir, bool bCreate)
{
    AppContext *context = CommonFun::getAppContext();
    if (!context)
        return false;
    // The id names a folder: it passes the same guard as the user's settings.
    const QString userFolder = safeBaseName(userId);
    // Without a folder name the path would be the root shared by every user.
    if (userFolder.isEmpty()) {
        IMLOG_WARN << "DB::openDB refused: the user id is empty";
        return false;
    }
    registerWithAppContext();

    const QString root = rootDir.isEmpty() ? CommonFun::getUserFilesRootDir() : rootDir;
    const QString userDir = root + QLatin1Char('/') + userFolder;
    const QString filePath = QFileInfo(userDir + QLatin1String("/basicInfo.db")).absoluteFilePath();

    const bool dirExists = QFileInfo(userDir).isDir();
    if (bCreate) {
        if (!dirExists)
            QDir().mkpath(userDir);
        if (!QFileInfo::exists(filePath)) {
            QFile file(filePath);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.close();
        }
    } else if (!dirExists || !QFileInfo(filePath).isFile()) {
        return false;
    }

    QSqlDatabase &main = mainConnection();
    const bool sameFileOpen = main.isOpen() && main.databaseName() == filePath;
    if (!sameFileOpen) {
        if (main.isOpen())
            closeBasicInfoDB();
        const QString name = QStringLiteral("TovaneIMBasicInfo")
            + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        main = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        main.setDatabaseName(filePath);
        if (!main.open()) {
            main = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
        context->setBasicInfoDb(&main);
        DBConnectPool::setOpenFile(DBConnectPool::BasicInfo, filePath);
        IMLOG_INFO << " DB::openDB";

        // A replaced pool is deleted; a replaced worker was drained when the
        // file it wrote to closed.
        context->releaseDBConnectPool();
        context->setDBConnectPool(new DBConnectPool);
        DBOperateThreadBase::deleteWorkersOf(DBOperateThreadBase::BasicInfoFile);
        context->setBasicInfoDBOperateThread(nullptr);
        std::function<DBOperateThreadBase *()> makeWorker;
        {
            QMutexLocker locker(&workerFactory().mutex);
            makeWorker = workerFactory().make;
        }
        if (makeWorker)
            makeWorker();
    }

    if (bCreate) {
        loadTableSql();
        createTable();
        IMLOG_INFO << " DB::createTable";
    } else {
        createSchemaStep(1);
    }
    return true;
}

void DB::loadTableSql()
{
    TableCache &cache = tableCache();
    cache.clear();
    QSqlQuery query(getBasicInfoDB());
    // One query for every table's text and columns.
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT m.name, m.sql, p.name FROM sqlite_master AS m "
                                    "LEFT JOIN pragma_table_info(m.name) AS p "
                                    "WHERE m.type = 'table' ORDER BY m.name, p.cid")))
        return;
    while (query.next()) {
        const QString table = query.value(0).toString();
        cache.sql.insert(table, query.value(1).toString());
        QStringList &columns = cache.columns[table];
        if (!query.value(2).isNull())
            columns.append(query.value(2).toString());
    }
}

bool DB::isTableExist(const QString &tableName)
{
    const TableCache &cache = tableCache();
    if (!cache.isEmpty())
        return cache.sql.contains(tableName);
    QSqlQuery query(getBasicInfoDB());
    if (!DBSql::exec(
            query, QStringLiteral("SELECT 1 FROM sqlite_master where type = 'table' and  name = ?"),
            { tableName }))
        return false;
    return firstValueTrue(query);
}

bool DB::isColumnExist(const QString &tableName, const QString &columnName)
{
    const TableCache &cache = tableCache();
    if (!cache.isEmpty()) {
        const QStringList columns = cache.columns.value(tableName);
        for (const QString &column : columns) {
            if (sameColumnName(column, columnName))
                return true;
        }
        return false;
    }
    QSqlQuery query(getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT 1 FROM sqlite_master AS m "
                                    "JOIN pragma_table_info(m.name) AS p "
                                    "WHERE m.type = 'table' AND m.name = ? "
                                    "AND p.name = ? COLLATE NOCASE"),
                     { tableName, columnName }))
        return false;
    return firstValueTrue(query);
}

bool DB::isIndexExist(const QString &tableName, const QString &indexSuffix)
{
    QSqlQuery query(getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT * FROM sqlite_master WHERE type = 'index' "
                                    "AND tbl_name = ? AND name = ?"),
                     { tableName, tableName + indexSuffix }))
        return false;
    return query.next();
}

bool DB::replaceColumnText(const QSqlDatabase &db, const QString &tableName,
                           const QString &columnName, const QString &oldText,
                           const QString &newText)
{
    QSqlQuery query(db);
    const bool ok = DBSql::exec(
        query,
        QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(tableName) + QStringLiteral(" SET ")
            + DBSql::quoteIdentifier(columnName) + QStringLiteral(" = REPLACE(")
            + DBSql::quoteIdentifier(columnName) + QStringLiteral(", ?, ?)"),
        { oldText, newText });
    query.clear();
    return ok;
}

QSqlDatabase DB::getBasicInfoDB()
{
    const AppContext *context = CommonFun::getAppContext();
    return DBConnectPool::mainOrPooled(context ? context->getBasicInfoDb() : nullptr,
                                       DBConnectPool::BasicInfo);
}

QSqlDatabase DB::getBasicInfoThreadDB()
{
    // The rows the schema pass seeds join its transaction on the main
    // connection, which a second connection could not write beside.
    if (schemaPassRunningHere())
        return getBasicInfoDB();
    return DBConnectPool::getConnection(DBConnectPool::BasicInfo);
}

bool &DB::schemaPassRunningHere()
{
    thread_local bool running = false;
    return running;
}

bool DB::checkBasicInfoDB()
{
    const QSqlDatabase db = DBConnectPool::getConnection(DBConnectPool::BasicInfo);
    const QString deleteProbe = QStringLiteral("DELETE FROM latestfriendnew WHERE jid = ?");
    const QString probeId = QStringLiteral("checkid");
    DBSql::run(db, deleteProbe, { probeId });
    const DBSql::Result insert = DBSql::run(
        db, QStringLiteral("INSERT INTO latestfriendnew (jid)VALUES (?)"), { probeId });
    // A constraint failure still proves the file takes writes; anything else
    // (read-only, I/O, busy, no file) fails the test. The error text depends
    // on locale and SQLite version and is not read.
    if (!insert.ok && !DBSql::isConstraintError(insert.error))
        return false;
    DBSql::run(db, deleteProbe, { probeId });
    return true;
}

void DB::closeBasicInfoDB()
{
    // Every request already queued lands in this file before it closes.
    DBOperateThreadBase::drainFile(DBOperateThreadBase::BasicInfoFile);
    DBConnectPool::setOpenFile(DBConnectPool::BasicInfo, QString());
    bool closed = DBMainConnection::close(&AppContext::getBasicInfoDb, &AppContext::setBasicInfoDb);
    // The connection object too, should the context no longer point to it.
    QSqlDatabase &main = mainConnection();
    if (main.isValid()) {
        const QString name = main.connectionName();
        closed = closed || main.isOpen();
        main.close();
        main = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (!closed)
        return;
    tableCache().clear();
    // The pooled connections close with the file, and the pool goes with them:
    // until the next opening no request reopens a closed file.
    DBConnectPool::closeAllConnections();
    if (AppContext *context = CommonFun::getAppContext())
        context->releaseDBConnectPool();
}

void DB::closeAllDatabases()
{
    // The workers write first (the basic-information worker also writes the
    // session file), then the files close in their fixed order.
    DBOperateThreadBase::drainAll();
    DBMainConnection::close(&AppContext::getAgentDb, &AppContext::setAgentDb);
    DBMainConnection::close(&AppContext::getUserInfoDb, &AppContext::setUserInfoDb);
    DBMainConnection::close(&AppContext::getSessionDb, &AppContext::setSessionDb);
    DBMainConnection::close(&AppContext::getDuuDb, &AppContext::setDuuDb);
    closeBasicInfoDB();
    DBMainConnection::close(&AppContext::getMessageDb, &AppContext::setMessageDb);
}
