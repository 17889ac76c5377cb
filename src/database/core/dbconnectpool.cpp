#include "core/dbconnectpool.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QStringList>
#include <QThread>
#include <QThreadStorage>

#include <atomic>

namespace {

// Long enough for another writer's batch to commit; a write still refused
// after it fails its batch, which is reported.
constexpr int kDefaultBusyTimeoutMs = 5000;
std::atomic<int> busyTimeoutMs { kDefaultBusyTimeoutMs };

struct ThreadConnections;

struct PooledConnection
{
    QSqlDatabase db;
    ThreadConnections *owner = nullptr;
    bool stale = false;
    int kind = 0;
};

// Shared by every pool object; made once and kept to the end of the process,
// after which Qt's SQL plug-ins may be gone.
struct PoolState
{
    QMutex mutex;
    QMap<QString, PooledConnection> connections;
    // The file of each kind that is open now, by kind (0 to 4).
    QHash<int, QString> openFiles;
    // Kinds whose file its closer closed since the last pool object was made.
    QSet<int> closedKinds;
    // The opener of each open file, and the kinds whose opener is on its way
    // to the application's thread after their file moved.
    QHash<int, std::function<void()>> reopeners;
    QSet<int> reopenQueued;
};

PoolState &state()
{
    static PoolState *const pool = new PoolState;
    return *pool;
}

// Must hold the pool mutex. Closes the connection and takes it out of Qt's
// list and of the map; runs on the connection's own thread.
void dropConnection(const QString &name)
{
    auto it = state().connections.find(name);
    if (it == state().connections.end())
        return;
    it->db.close();
    state().connections.erase(it);
    QSqlDatabase::removeDatabase(name);
}

// The names one thread opened. Qt destroys it on that thread when the thread
// finishes, which is where its connections are closed.
struct ThreadConnections
{
    QStringList names;
    // The open file this thread last asked a connection of in vain because it
    // is missing; empty once it got one.
    QString missingFile;
    // The file this thread was last refused a connection to (closed, missing,
    // no pool or no user): its path, or its name when no path is known.
    QString refusedFile;

    ~ThreadConnections()
    {
        QMutexLocker locker(&state().mutex);
        for (const QString &name : qAsConst(names)) {
            auto it = state().connections.find(name);
            if (it != state().connections.end() && it->owner == this)
                dropConnection(name);
        }
    }
};

QThreadStorage<ThreadConnections *> &threadConnections()
{
    static QThreadStorage<ThreadConnections *> *const storage
        = new QThreadStorage<ThreadConnections *>;
    return *storage;
}

// Must hold the pool mutex.
ThreadConnections *currentThreadConnections(bool create)
{
    QThreadStorage<ThreadConnections *> &storage = threadConnections();
    if (!storage.hasLocalData()) {
        if (!create)
            return nullptr;
        storage.setLocalData(new ThreadConnections);
    }
    return storage.localData();
}

int normalisedKind(int kind)
{
    return kind >= DBConnectPool::DuuMsg && kind <= DBConnectPool::AgentMsg ? kind
                                                                              : DBConnectPool::BasicInfo;
}

QString pathOfKind(const UserSettingData &settings, int kind)
{
    switch (kind) {
    case DBConnectPool::DuuMsg:
        return settings.strDuuInfoDb;
    case DBConnectPool::SessionMrg:
        return settings.strSessionManagerDb;
    case DBConnectPool::MessageRecord:
        return settings.strLocalDataDb;
    case DBConnectPool::AgentMsg:
        return settings.strAgentDataDb;
    default:
        return settings.strBasicInfoDb;
    }
}

void queueReopenLocked(int kind);

// Must hold the pool mutex. The file a connection of `kind` would be opened
// on now: the open one, else the user's, else the file's name alone.
QString filePathOfKindLocked(int kind)
{
    QString path = state().openFiles.value(normalisedKind(kind));
    const UserSettingData *settings = CommonFun::getUserSettings();
    if (path.isEmpty() && settings)
        path = pathOfKind(*settings, kind);
    return path.isEmpty() ? DBConnectPool::fileName(kind) : path;
}

// Must hold the pool mutex. The calling thread gets no connection of `kind`:
// a statement it runs on the invalid one names that file.
QSqlDatabase refusedLocked(int kind)
{
    currentThreadConnections(true)->refusedFile = filePathOfKindLocked(kind);
    return QSqlDatabase();
}

// Must hold the pool mutex.
QSqlDatabase openConnectionLocked(const QString &name, int kind)
{
    ThreadConnections *mine = currentThreadConnections(true);
    auto it = state().connections.find(name);
    if (it != state().connections.end()) {
        if (it->owner == mine && !it->stale && it->db.isOpen())
            return it->db;
        // Stale, closed, or left by an ended thread whose id this thread now
        // has: its owner is this thread or gone, so it is replaced here.
        dropConnection(name);
        mine->names.removeAll(name);
    }

    const UserSettingData *settings = CommonFun::getUserSettings();
    if (!settings || state().closedKinds.contains(normalisedKind(kind)))
        return refusedLocked(kind);
    // A file that is open keeps its requests, even once the settings record
    // names the next user's file.
    QString path = state().openFiles.value(normalisedKind(kind));
    if (path.isEmpty())
        path = pathOfKind(*settings, kind);
    // SQLite would create a missing file empty; the files' own openers do
    // that: an open file deleted under the program is made again.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (!path.isEmpty() && state().openFiles.value(normalisedKind(kind)) == path) {
            mine->missingFile = path;
            queueReopenLocked(normalisedKind(kind));
        }
        return refusedLocked(kind);
    }
    mine->missingFile.clear();

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(DBConnectPool::busyTimeoutOption());
        if (db.open()) {
            state().connections.insert(name,
                                       PooledConnection { db, mine, false, normalisedKind(kind) });
            mine->names.append(name);
            return db;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return refusedLocked(kind);
}

// The kind of the main connection whose driver it is; -1 for none.
int mainConnectionKind(const QSqlDriver *driver)
{
    const AppContext *context = CommonFun::getAppContext();
    if (!context)
        return -1;
    const QList<QPair<int, QSqlDatabase *>> mains {
        { DBConnectPool::BasicInfo, context->getBasicInfoDb() },
        { DBConnectPool::DuuMsg, context->getDuuDb() },
        { DBConnectPool::SessionMrg, context->getSessionDb() },
        { DBConnectPool::MessageRecord, context->getMessageDb() },
        { DBConnectPool::AgentMsg, context->getAgentDb() },
    };
    // Not an invalid one: every invalid connection shares Qt's null driver.
    for (const auto &main : mains) {
        if (main.second && main.second->isValid() && main.second->driver() == driver)
            return main.first;
    }
    return -1;
}

// Every kind when `kind` is negative.
void closeConnectionsLocked(int kind = -1)
{
    ThreadConnections *mine = currentThreadConnections(false);
    const QStringList names = state().connections.keys();
    for (const QString &name : names) {
        auto it = state().connections.find(name);
        if (kind >= 0 && it->kind != kind)
            continue;
        if (mine && it->owner == mine) {
            dropConnection(name);
            mine->names.removeAll(name);
        } else {
            // Qt allows a connection only on its own thread: its owner closes it.
            it->stale = true;
        }
    }
}

} // namespace

DBConnectPool::DBConnectPool(QObject *parent)
    : QObject(parent)
{
    QMutexLocker locker(&state().mutex);
    state().closedKinds.clear();
}

DBConnectPool::~DBConnectPool()
{
    closeConnections();
}

int DBConnectPool::busyTimeout()
{
    return busyTimeoutMs.load();
}

void DBConnectPool::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs.store(qMax(0, milliseconds));
}

QString DBConnectPool::busyTimeoutOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(busyTimeout());
}

QString DBConnectPool::kindPrefix(int kind)
{
    switch (kind) {
    case DuuMsg:
        return QStringLiteral("DuuMsgThread");
    case SessionMrg:
        return QStringLiteral("SessionMrgThread");
    case MessageRecord:
        return QStringLiteral("MessageRecordThread");
    case AgentMsg:
        return QStringLiteral("AgentMsgThread");
    default:
        return QStringLiteral("BasicInfoThread");
    }
}

QString DBConnectPool::connectionName(int kind)
{
    const auto id = static_cast<qint64>(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    return kindPrefix(kind) + QString::number(id);
}

QSqlDatabase DBConnectPool::getConnection(int kind)
{
    const bool pooled = CommonFun::getDBConnectPool() != nullptr;
    QMutexLocker locker(&state().mutex);
    if (!pooled)
        return refusedLocked(kind);
    const QSqlDatabase db = openConnectionLocked(connectionName(kind), kind);
    return db.isOpen() ? db : QSqlDatabase();
}

QSqlDatabase DBConnectPool::openConnection(const QString &name, int kind)
{
    QMutexLocker locker(&state().mutex);
    return openConnectionLocked(name, kind);
}

void DBConnectPool::closeAllConnections()
{
    QMutexLocker locker(&state().mutex);
    if (CommonFun::getDBConnectPool())
        closeConnectionsLocked();
}

void DBConnectPool::closeAllConnections(int kind)
{
    QMutexLocker locker(&state().mutex);
    if (CommonFun::getDBConnectPool())
        closeConnectionsLocked(normalisedKind(kind));
}

void DBConnectPool::closeConnections()
{
    QMutexLocker locker(&state().mutex);
    closeConnectionsLocked();
}

void DBConnectPool::addConnection(const QString &name, const QSqlDatabase &db)
{
    QMutexLocker locker(&state().mutex);
    if (state().connections.contains(name))
        return;
    int kind = DBConnectPool::BasicInfo;
    for (int candidate = DBConnectPool::DuuMsg; candidate <= DBConnectPool::AgentMsg; ++candidate) {
        if (name.startsWith(DBConnectPool::kindPrefix(candidate)))
            kind = candidate;
    }
    ThreadConnections *mine = currentThreadConnections(true);
    state().connections.insert(name, PooledConnection { db, mine, false, kind });
    mine->names.append(name);
}

void DBConnectPool::setOpenFile(int kind, const QString &path)
{
    QMutexLocker locker(&state().mutex);
    const int fileKind = normalisedKind(kind);
    if (path.isEmpty()) {
        state().openFiles.remove(fileKind);
        state().closedKinds.insert(fileKind);
        state().reopeners.remove(fileKind);
    } else {
        state().openFiles.insert(fileKind, path);
        state().closedKinds.remove(fileKind);
    }
}

QString DBConnectPool::openFile(int kind)
{
    QMutexLocker locker(&state().mutex);
    return state().openFiles.value(normalisedKind(kind));
}

void DBConnectPool::setReopener(int kind, std::function<void()> reopen)
{
    QMutexLocker locker(&state().mutex);
    state().reopeners.insert(normalisedKind(kind), std::move(reopen));
}

void DBConnectPool::reopenMovedFile(const QSqlDriver *driver)
{
    if (!driver)
        return;
    int kind = -1;
    QMutexLocker locker(&state().mutex);
    for (const PooledConnection &pooled : qAsConst(state().connections)) {
        if (pooled.db.driver() == driver)
            kind = pooled.kind;
    }
    if (kind < 0)
        kind = mainConnectionKind(driver);
    if (kind < 0 || !state().openFiles.contains(kind))
        return;
    queueReopenLocked(kind);
}

QString DBConnectPool::unopenedFile(const QSqlDriver *driver)
{
    QMutexLocker locker(&state().mutex);
    int kind = driver ? mainConnectionKind(driver) : -1;
    for (const PooledConnection &pooled : qAsConst(state().connections)) {
        if (kind < 0 && driver && pooled.db.driver() == driver)
            kind = pooled.kind;
    }
    if (kind >= 0)
        return filePathOfKindLocked(kind);
    const ThreadConnections *mine = currentThreadConnections(false);
    return mine ? mine->refusedFile : QString();
}

QString DBConnectPool::fileName(int kind)
{
    switch (normalisedKind(kind)) {
    case DuuMsg:
        return QStringLiteral("duuInfo.db");
    case SessionMrg:
        return QStringLiteral("sessionManager.db");
    case MessageRecord:
        return QStringLiteral("localDataNew.db");
    case AgentMsg:
        return QStringLiteral("agentDataNew.db");
    default:
        return QStringLiteral("basicInfo.db");
    }
}

QString DBConnectPool::missingFile()
{
    QMutexLocker locker(&state().mutex);
    const ThreadConnections *mine = currentThreadConnections(false);
    return mine ? mine->missingFile : QString();
}

namespace {

// Must hold the pool mutex.
void queueReopenLocked(int kind)
{
    for (PooledConnection &pooled : state().connections) {
        if (pooled.kind == kind)
            pooled.stale = true;
    }
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || !state().reopeners.contains(kind) || state().reopenQueued.contains(kind))
        return;
    state().reopenQueued.insert(kind);
    const QString path = state().openFiles.value(kind);
    QMetaObject::invokeMethod(
        application,
        [kind, path] {
            std::function<void()> reopen;
            {
                QMutexLocker reopenLocker(&state().mutex);
                state().reopenQueued.remove(kind);
                // Closed meanwhile, or another user's file open by now.
                if (state().openFiles.value(kind) != path)
                    return;
                reopen = state().reopeners.value(kind);
            }
            if (reopen)
                reopen();
        },
        Qt::QueuedConnection);
}

} // namespace

void DBConnectPool::releaseConnection(const QSqlDatabase &db)
{
    Q_UNUSED(db)
}

QSqlDatabase DBConnectPool::mainOrPooled(const QSqlDatabase *main, int kind)
{
    if (!main) {
        QMutexLocker locker(&state().mutex);
        return refusedLocked(kind);
    }
    const QSqlDriver *driver = main->driver();
    if (!main->isValid() || (driver && driver->thread() == QThread::currentThread()))
        return *main;
    return getConnection(kind);
}
