#include "urgent/dbduumsg.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbconnectpool.h"
#include "core/dbemptyfile.h"
#include "core/dbmainconnection.h"
#include "core/dbschemascan.h"
#include "core/dbschematransaction.h"
#include "core/dbsql.h"
#include "core/dbtakeover.h"
#include "workers/dboperatethreadbase.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

QSqlDatabase &duuConnection()
{
    static QSqlDatabase *const db = new QSqlDatabase;
    return *db;
}

DBSchemaScan &duuTables()
{
    static DBSchemaScan cache;
    return cache;
}

bool duuQueryHasRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    return DBSql::exec(query, sql, values) && query.next();
}

// The file has never held urgent messages or their version row.
bool duuFileIsNew(const QSqlDatabase &db)
{
    return !duuQueryHasRow(db, QStringLiteral("SELECT 1 FROM duumsginfo LIMIT 1"))
        && !duuQueryHasRow(db, QStringLiteral("SELECT 1 FROM last_time WHERE sessionId = ?"),
                           { QStringLiteral("myDuuMsg_version") });
}

// Empty flags read 0; only for the flag columns the table has.
bool repairDuuFlags(const QSqlDatabase &db)
{
    bool ok = true;
    if (DBDuuMsg::isColumnExist(QStringLiteral("duumsginfo"), QStringLiteral("category")))
        ok = DBSql::run(db, QStringLiteral("update duumsginfo set category = 0 where category is "
                                           "null"))
                 .ok
            && ok;
    if (DBDuuMsg::isColumnExist(QStringLiteral("duumsginfo"), QStringLiteral("isMyAckFlag")))
        ok = DBSql::run(db, QStringLiteral("update duumsginfo set isMyAckFlag = 0 where "
                                           "isMyAckFlag is null"))
                 .ok
            && ok;
    if (DBDuuMsg::isColumnExist(QStringLiteral("duumsginfo"), QStringLiteral("replied")))
        ok = DBSql::run(db, QStringLiteral("update duumsginfo set replied = 0 where replied is "
                                           "null"))
                 .ok
            && ok;
    return ok;
}

} // namespace

void DBDuuMsg::setDuuWorkerFactory(std::function<DBOperateThreadBase *()> factory)
{
    DBOperateThreadBase::setWorkerFactory(DBOperateThreadBase::DuuFile, std::move(factory));
}

void DBDuuMsg::openDuuDB(const QString &userDirName, const QString &rootDir)
{
    const QString dir = DBMainConnection::folderUnderRoot(userDirName, rootDir);
    if (dir.isEmpty())
        return;
    const QString filePath = QFileInfo(dir + QStringLiteral("/duuInfo.db")).absoluteFilePath();
    const QString sourcePath = QFileInfo(dir + QStringLiteral("/basicInfo.db")).absoluteFilePath();
    if (!DBEmptyFile::ensure(dir, filePath))
        return;
    const QSqlDatabase opened = DBMainConnection::open(QStringLiteral("TovaneIMDuu"), filePath);
    if (!opened.isValid())
        return;
    closeDuuDB();
    QSqlDatabase &main = duuConnection();
    main = opened;
    AppContext *context = CommonFun::getAppContext();
    if (context)
        context->setDuuDb(&main);
    DBConnectPool::setOpenFile(DBConnectPool::DuuMsg, filePath);
    DBConnectPool::setReopener(DBConnectPool::DuuMsg,
                               [userDirName, rootDir] { openDuuDB(userDirName, rootDir); });

    loadTableSql();
    createLastTimeTable();
    createDuuMsgTables();
    if (duuFileIsNew(main) && QFileInfo(sourcePath).isFile())
        importFromBasicInfo(sourcePath);
    DBOperateThreadBase::renewWorker(DBOperateThreadBase::DuuFile);
}

void DBDuuMsg::closeDuuDB()
{
    const DBMainConnection::File file { DBOperateThreadBase::DuuFile,
                                        DBConnectPool::DuuMsg,
                                        &AppContext::getDuuDb,
                                        &AppContext::setDuuDb,
                                        &duuConnection(),
                                        &duuTables(),
                                        nullptr };
    DBMainConnection::closeFile(file);
}

void DBDuuMsg::createLastTimeTable()
{
    // Nothing is seeded: "all_session" belongs to the session file.
    if (!isTableExist(QStringLiteral("last_time")))
        DBSql::run(getDuuDB(), QStringLiteral("CREATE TABLE last_time (sessionId VARCHAR(40) "
                                              "primary key, lastTime VARCHAR(20))"));
}

void DBDuuMsg::createDuuMsgTables()
{
    const QSqlDatabase db = getDuuDB();
    if (isTableExist(QStringLiteral("duumsginfo"))) {
        if (!isColumnExist(QStringLiteral("duumsginfo"), QStringLiteral("deleteSeqs")))
            DBSql::run(db, QStringLiteral("ALTER TABLE duumsginfo ADD deleteSeqs TEXT"));
    } else {
        DBSql::run(db,
                   QStringLiteral(
                       "CREATE TABLE duumsginfo (sessionId VARCHAR(100) primary key, "
                       "createrJid VARCHAR(100),\tcreaterNickName VARCHAR(100), type INT, "
                       "msgContent TEXT,\t\tfileList TEXT, picList TEXT, audioName VARCHAR(150), "
                       "readSeq INT, maxSeq INT,\ttime VARCHAR(100), ackUserIdList TEXT, "
                       "unAckUserIdList TEXT, isRecv VARCHAR(10),\tnewReplyTime VARCHAR(100), "
                       "isMyAckFlag VARCHAR(10), pcLink VARCHAR(512), operatorIds TEXT, "
                       "isAtMyFlag VARCHAR(10), category VARCHAR(10), replied VARCHAR(10), "
                       "updateTime VARCHAR(100), methods TEXT, buttons TEXT, "
                       "requestId VARCHAR(10), memberlist TEXT, buttonAcked VARCHAR(10), "
                       "level INT, deleteSeqs TEXT)"));
        DBSql::run(db, QStringLiteral("CREATE TABLE duumsgfileoinfo(fileId VARCHAR(100) primary "
                                      "key, filePath VARCHAR(512))"));
        DBSql::run(db, QStringLiteral("CREATE INDEX duumsginfo_index1 on duumsginfo(sessionId)"));
        DBSql::run(db, QStringLiteral("CREATE INDEX duumsginfo_index2 on duumsginfo(time)"));
        // The cache describes the file the flag repair looks at.
        loadTableSql();
    }
    repairDuuFlags(db);
}

void DBDuuMsg::createTables()
{
    const DBSchemaTransaction pass(getDuuDB(), "DBDuuMsg::createTables");
    createLastTimeTable();
    createDuuMsgTables();
}

void DBDuuMsg::loadTableSql()
{
    duuTables().load(getDuuReadDB());
}

bool DBDuuMsg::isTableExist(const QString &tableName)
{
    return duuTables().isTableExist(getDuuReadDB(), tableName);
}

bool DBDuuMsg::isColumnExist(const QString &tableName, const QString &columnName)
{
    return duuTables().isColumnExist(getDuuReadDB(), tableName, columnName);
}

bool DBDuuMsg::isIndexExist(const QString &tableName, const QString &indexSuffix)
{
    return DBSchemaScan::isIndexExist(getDuuReadDB(), tableName, indexSuffix);
}

bool DBDuuMsg::importFromBasicInfo(const QString &basicInfoPath)
{
    const QSqlDatabase db = getDuuDB();
    const QList<DBTakeOver::Table> tables {
        { QStringLiteral("last_time"), QStringLiteral("sessionId"),
          { QStringLiteral("myDuuMsg_version") } },
        { QStringLiteral("duumsginfo"), {}, {} },
        { QStringLiteral("duumsgfileoinfo"), {}, {} },
    };
    return DBTakeOver::run(db, basicInfoPath, tables, [db]() { return repairDuuFlags(db); },
                           "DBDuuMsg::importFromBasicInfo");
}

QSqlDatabase DBDuuMsg::getDuuDB()
{
    const AppContext *context = CommonFun::getAppContext();
    return DBConnectPool::mainOrPooled(context ? context->getDuuDb() : nullptr,
                                       DBConnectPool::DuuMsg);
}

QSqlDatabase DBDuuMsg::getDuuReadDB()
{
    return getDuuDB();
}
