/*
 * Opens and closes the main connection of a per-user database file. open() hands out a connection
 * only after a read of the schema has worked; closeFile() takes a file down in a fixed order:
 * worker, pool entry, main connection, caches, pooled connections. close() reaches the connection
 * through the context's getter and setter, so that one routine serves each file.
 */
#include "core/dbmainconnection.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbconnectpool.h"
#include "core/dbschemascan.h"
#include "core/safebasename.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QTime>

bool DBMainConnection::close(Getter getter, Setter setter)
{
    AppContext *context = CommonFun::getAppContext();
    QSqlDatabase *main = context ? (context->*getter)() : nullptr;
    if (!main || !main->isOpen())
        return false;
    // Read first, since the emptied object below no longer knows its name.
    const QString name = main->connectionName();
    main->close();
    (context->*setter)(nullptr);
    // The handle must be gone before the name is removed.
    *main = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return true;
}

QSqlDatabase DBMainConnection::open(const QString &prefix, const QString &path)
{
    static QMutex lastNamesLock;
    static QHash<QString, QString> lastNames;
    QString name;
    {
        QMutexLocker locker(&lastNamesLock);
        // Two openings within one millisecond would share a name.
        do {
            name = prefix + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            if (name == lastNames.value(prefix))
                QThread::usleep(200);
        } while (name == lastNames.value(prefix) || QSqlDatabase::contains(name));
        // Remembered while the lock is held: a thread that asks for this prefix before
        // addDatabase() has run would not yet find the name through contains().
        lastNames.insert(prefix, name);
    }
    {
        // The block ends the life of `db` before removeDatabase(), which Qt wants called with no
        // copy of the connection left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(DBConnectPool::busyTimeoutOption());
        // SQLite opens lazily: a directory or a damaged header shows only
        // when the schema is read.
        if (db.open() && QSqlQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"), db).next())
            return db;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return QSqlDatabase();
}

QString DBMainConnection::folderUnderRoot(const QString &dirName, const QString &rootDir)
{
    const QString folder = safeBaseName(dirName);
    if (folder.isEmpty())
        return QString();
    const QString root = rootDir.isEmpty() ? CommonFun::getUserFilesRootDir() : rootDir;
    return QFileInfo(root + QLatin1Char('/') + folder).absoluteFilePath();
}

bool DBMainConnection::closeFile(const File &file)
{
    DBOperateThreadBase::drainFile(file.workerFile);
    DBConnectPool::setOpenFile(file.poolKind, QString());
    // If the context points to this same object and it was open, close() leaves it invalid and the
    // block below is skipped; `closed` then keeps this answer.
    bool closed = close(file.getter, file.setter);
    // The connection object too, should the context no longer point to it.
    if (file.object->isValid()) {
        const QString name = file.object->connectionName();
        // Asked before the close, after which isOpen() is false.
        closed = closed || file.object->isOpen();
        file.object->close();
        *file.object = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (file.cache)
        file.cache->clear();
    AppContext *context = CommonFun::getAppContext();
    if (context && file.clearTables)
        (context->*file.clearTables)();
    DBConnectPool::closeAllConnections(file.poolKind);
    return closed;
}
