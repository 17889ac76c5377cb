#include "core/db.h"

#include "accounts/callluserinfodb.h"
#include "agent/dbagentmessage.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbconnectpool.h"
#include "core/dbemptyfile.h"
#include "core/dbmainconnection.h"
#include "core/dbschemascan.h"
#include "core/dbsql.h"
#include "core/dbwriteprobe.h"
#include "core/safebasename.h"
#include "log/clogmanger.h"
#include "messages/dbmessage.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"
#include "sessions/dbsession.h"
#include "urgent/dbduumsg.h"
#include "workers/agentdboperatethread.h"
#include "workers/basicinfodboperatethread.h"
#include "workers/dbmessageoperatethread.h"
#include "workers/dboperatethreadbase.h"
#include "workers/duudboperatethread.h"
#include "workers/sessiondboperatethread.h"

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

// The table-definition cache of the file being worked on; used on the
// opener's thread only.
DBSchemaScan &basicInfoTables()
{
    static DBSchemaScan cache;
    return cache;
}

} // namespace

namespace {

// A worker made for a file opened anew, stored in the application context.
template<typename Worker>
DBOperateThreadBase *storedWorker(Worker *worker, void (AppContext::*store)(Worker *))
{
    if (AppContext *context = CommonFun::getAppContext())
        (context->*store)(worker);
    return worker;
}

} // namespace

void DB::registerWithAppContext()
{
    static std::once_flag once;
    std::call_once(once, []() {
        AppContext::DatabaseFactories factories;
        factories.deleteConnectPool = [](DBConnectPool *pool) { delete pool; };
        factories.agentMessageLookup = &DBAgentMessage::getMessageByMessageId;
        factories.messageLookup = &DBMessage::getMessageByMessageId;
        factories.basicInfoWorker = [] { return new BasicInfoDBOperateThread; };
        factories.messageWorker = [] { return new DBMessageOperateThread; };
        factories.sessionWorker = [] { return new SessionDBOperateThread; };
        factories.duuWorker = [] { return new DuuDBOperateThread; };
        // Made on first use: before any agent file has opened it reports
        // every request, as the worker of a closed file does.
        factories.agentWorker = [] {
            auto *worker = new AgentDBOperateThread;
            worker->retireUnlessOpen();
            return worker;
        };
        AppContext::registerDatabaseFactories(factories);
        // The openers' hooks, unless set already (tests set their own): a
        // file opened anew gets a worker of its own, which the context holds.
        DBOperateThreadBase::setDefaultWorkerFactory(DBOperateThreadBase::BasicInfoFile, [] {
            return storedWorker(new BasicInfoDBOperateThread,
                                &AppContext::setBasicInfoDBOperateThread);
        });
        DBOperateThreadBase::setDefaultWorkerFactory(DBOperateThreadBase::MessageRecordFile, [] {
            return storedWorker(new DBMessageOperateThread, &AppContext::setDBMessageOperateThread);
        });
        DBOperateThreadBase::setDefaultWorkerFactory(DBOperateThreadBase::SessionFile, [] {
            return storedWorker(new SessionDBOperateThread, &AppContext::setSessionDBOperateThread);
        });
        DBOperateThreadBase::setDefaultWorkerFactory(DBOperateThreadBase::DuuFile, [] {
            return storedWorker(new DuuDBOperateThread, &AppContext::setDuuDBOperateThread);
        });
        DBOperateThreadBase::setDefaultWorkerFactory(DBOperateThreadBase::AgentFile, [] {
            return storedWorker(new AgentDBOperateThread, &AppContext::setAgentDBOperateThread);
        });
    });
}

void DB::setBasicInfoWorkerFactory(std::function<DBOperateThreadBase *()> factory)
{
    DBOperateThreadBase::setWorkerFactory(DBOperateThreadBase::BasicInfoFile, std::move(factory));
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

    if (bCreate) {
        if (!DBEmptyFile::ensure(userDir, filePath))
            return false;
    } else if (!QFileInfo(userDir).isDir() || !QFileInfo(filePath).isFile()) {
        return false;
    }

    QSqlDatabase &main = mainConnection();
    const bool sameFileOpen = main.isOpen() && main.databaseName() == filePath;
    if (!sameFileOpen) {
        if (main.isOpen())
            closeBasicInfoDB();
        main = DBMainConnection::open(QStringLiteral("TovaneIMBasicInfo"), filePath);
        if (!main.isValid())
            return false;
        context->setBasicInfoDb(&main);
        DBConnectPool::setOpenFile(DBConnectPool::BasicInfo, filePath);
        // The opener keeps a file that is open already: it is closed first.
        DBConnectPool::setReopener(DBConnectPool::BasicInfo, [userId, rootDir] {
            closeBasicInfoDB();
            openDB(userId, rootDir, true);
        });
        IMLOG_INFO << " DB::openDB";

        // A replaced pool is deleted.
        context->releaseDBConnectPool();
        context->setDBConnectPool(new DBConnectPool);
    }

    if (bCreate) {
        DBMsgRecord::initOpenMsgDataBase(userDir);
        IMLOG_INFO << " DBMsgRecord::initOpenMsgDataBase";
        loadTableSql();
        createTable();
        IMLOG_INFO << " DB::createTable";
    } else {
        createSchemaStep(1);
    }
    // Once its tables are there the file gets its worker, which runs first
    // what the one of the closed file held; the other files' workers, stopped
    // while the pool was gone, take requests again.
    if (!sameFileOpen)
        DBOperateThreadBase::renewWorker(DBOperateThreadBase::BasicInfoFile);
    DBOperateThreadBase::resumeWorkersOfOpenFiles();
    return true;
}

void DB::loadTableSql()
{
    basicInfoTables().load(getBasicInfoDB());
}

bool DB::isTableExist(const QString &tableName)
{
    return basicInfoTables().isTableExist(getBasicInfoDB(), tableName);
}

bool DB::isColumnExist(const QString &tableName, const QString &columnName)
{
    return basicInfoTables().isColumnExist(getBasicInfoDB(), tableName, columnName);
}

bool DB::isIndexExist(const QString &tableName, const QString &indexSuffix)
{
    return DBSchemaScan::isIndexExist(getBasicInfoDB(), tableName, indexSuffix);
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
    return DBWriteProbe::accepts(DBConnectPool::getConnection(DBConnectPool::BasicInfo),
                                 QStringLiteral("latestfriendnew"), QStringLiteral("jid"));
}

void DB::closeBasicInfoDB()
{
    const DBMainConnection::File file { DBOperateThreadBase::BasicInfoFile,
                                        DBConnectPool::BasicInfo,
                                        &AppContext::getBasicInfoDb,
                                        &AppContext::setBasicInfoDb,
                                        &mainConnection(),
                                        &basicInfoTables(),
                                        nullptr };
    // Every file's worker writes through the pool that goes with this file:
    // what they were asked to write lands before it goes, not into no file.
    if (mainConnection().isOpen())
        DBOperateThreadBase::drainAll();
    if (!DBMainConnection::closeFile(file))
        return;
    // The pooled connections of every kind close with this file, and the pool
    // goes with them: until the next opening no request reopens a closed file.
    DBConnectPool::closeAllConnections();
    if (AppContext *context = CommonFun::getAppContext())
        context->releaseDBConnectPool();
}

void DB::closeAllDatabases()
{
    // The workers write first (the basic-information worker also writes the
    // session file), then the files close in their fixed order.
    DBOperateThreadBase::drainAll();
    DBAgentMessage::closeAgentDB();
    CAllUserInfoDB::closeDB();
    DBSession::closeSessionDB();
    DBDuuMsg::closeDuuDB();
    closeBasicInfoDB();
    DBMsgRecord::closeMsgDataBase();
    // Requests posted since are reported: no file takes them any more.
    DBOperateThreadBase::closeStoppedWorkers();
}
