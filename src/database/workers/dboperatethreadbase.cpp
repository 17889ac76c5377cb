#include "workers/dboperatethreadbase.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace {

struct Registry
{
    QMutex mutex;
    QList<DBOperateThreadBase *> workers;
    QHash<int, DBOperateThreadBase::Factory> factories;
};

Registry &registry()
{
    static Registry *const workers = new Registry;
    return *workers;
}

QList<DBOperateThreadBase *> workersOf(bool all, DBOperateThreadBase::DatabaseFile file)
{
    QMutexLocker locker(&registry().mutex);
    QList<DBOperateThreadBase *> found;
    for (DBOperateThreadBase *worker : qAsConst(registry().workers)) {
        if (all || worker->databaseFile() == file)
            found.append(worker);
    }
    return found;
}

} // namespace

DBOperateThreadBase::DBOperateThreadBase(DatabaseFile file)
    : QObject(nullptr)
    , m_file(file)
    , m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("DBOperateThread"));
    moveToThread(m_thread);
    m_thread->start();
    QMutexLocker locker(&registry().mutex);
    registry().workers.append(this);
}

DBOperateThreadBase::~DBOperateThreadBase()
{
    {
        QMutexLocker locker(&registry().mutex);
        registry().workers.removeAll(this);
    }
    drainAndStop();
    delete m_thread;
}

bool DBOperateThreadBase::isRunning() const
{
    return m_thread->isRunning();
}

void DBOperateThreadBase::drainAndStop()
{
    if (m_thread->isFinished())
        return;
    // Posted to this object, so it runs after every request posted before it.
    QThread *thread = m_thread;
    QMetaObject::invokeMethod(
        this, [thread]() { thread->quit(); }, Qt::QueuedConnection);
    if (QThread::currentThread() != m_thread)
        m_thread->wait();
}

void DBOperateThreadBase::drainAll()
{
    for (DBOperateThreadBase *worker : workersOf(true, BasicInfoFile))
        worker->drainAndStop();
}

void DBOperateThreadBase::drainFile(DatabaseFile file)
{
    for (DBOperateThreadBase *worker : workersOf(false, file))
        worker->drainAndStop();
}

void DBOperateThreadBase::deleteWorkersOf(DatabaseFile file)
{
    for (DBOperateThreadBase *worker : workersOf(false, file))
        delete worker;
}

int DBOperateThreadBase::liveWorkerCount(DatabaseFile file)
{
    return workersOf(false, file).size();
}

void DBOperateThreadBase::setWorkerFactory(DatabaseFile file, Factory factory)
{
    QMutexLocker locker(&registry().mutex);
    if (factory)
        registry().factories.insert(file, std::move(factory));
    else
        registry().factories.remove(file);
}

void DBOperateThreadBase::setDefaultWorkerFactory(DatabaseFile file, Factory factory)
{
    QMutexLocker locker(&registry().mutex);
    if (!registry().factories.contains(file))
        registry().factories.insert(file, std::move(factory));
}

DBOperateThreadBase *DBOperateThreadBase::replaceWorker(DatabaseFile file)
{
    deleteWorkersOf(file);
    Factory make;
    {
        QMutexLocker locker(&registry().mutex);
        make = registry().factories.value(file);
    }
    return make ? make() : nullptr;
}
