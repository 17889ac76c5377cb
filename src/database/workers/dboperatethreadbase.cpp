/*
 * Runs database requests on one thread per worker and decides, when files close, reopen or change,
 * whether a request is run, held, forwarded or reported. post() chooses by m_intake under the
 * worker's m_gate; drainAndStop() switches a taking worker to holding, and resume(), refuse() or
 * renewWorker() settle what was held. A process-wide registry with its own mutex lists live and
 * retired workers and the factories. That mutex is not held while a worker is drained, refused or
 * made, because those steps wait or take locks themselves.
 */
#include "workers/dboperatethreadbase.h"

#include "core/dbconnectpool.h"
#include "core/dbwritefailure.h"
#include "log/clogmanger.h"

#include <QHash>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QThread>

namespace {

struct Registry
{
    QMutex mutex;
    QList<DBOperateThreadBase *> workers;
    // Workers that went: kept, stopped, for the rest of the process, as a
    // thread may still hold one it took from the context before it went.
    QList<DBOperateThreadBase *> retired;
    QHash<int, DBOperateThreadBase::Factory> factories;
    // Files whose opener is making their new worker.
    QSet<int> renewing;
};

Registry &registry()
{
    // Allocated once and not deleted, so a worker destroyed late during process exit still finds
    // the mutex its destructor locks.
    static Registry *const workers = new Registry;
    return *workers;
}

// Returns a copy, so callers can drain or retire workers while they loop: retire() locks the same
// non-recursive mutex and changes the list. With all set, file is ignored.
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

int poolKindOf(DBOperateThreadBase::DatabaseFile file)
{
    switch (file) {
    case DBOperateThreadBase::MessageRecordFile:
        return DBConnectPool::MessageRecord;
    case DBOperateThreadBase::SessionFile:
        return DBConnectPool::SessionMrg;
    case DBOperateThreadBase::DuuFile:
        return DBConnectPool::DuuMsg;
    case DBOperateThreadBase::AgentFile:
        return DBConnectPool::AgentMsg;
    default:
        return DBConnectPool::BasicInfo;
    }
}

QString openPathOf(DBOperateThreadBase::DatabaseFile file)
{
    return DBConnectPool::openFile(poolKindOf(file));
}

} // namespace

DBOperateThreadBase::DBOperateThreadBase(DatabaseFile file)
    : QObject(nullptr)
    , m_file(file)
    , m_path(openPathOf(file))
    , m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("DBOperateThread"));
    moveToThread(m_thread);
    m_thread->start();
    // One lock covers the renewing test and the registration. The worker is not listed yet, so
    // m_intake can be set without m_gate.
    QMutexLocker locker(&registry().mutex);
    if (registry().renewing.contains(file))
        m_intake = Intake::Holding;
    registry().workers.append(this);
}

DBOperateThreadBase::~DBOperateThreadBase()
{
    {
        // Unlisted before draining, so a walk over the registry that starts after this cannot find
        // a worker that is going away.
        QMutexLocker locker(&registry().mutex);
        registry().workers.removeAll(this);
        registry().retired.removeAll(this);
    }
    drainAndStop();
    refuse();
    delete m_thread;
}

bool DBOperateThreadBase::isRunning() const
{
    return m_thread->isRunning();
}

void DBOperateThreadBase::logFalseAnswer(const char *operation, const char *tables)
{
    IMLOG_WARN << QLatin1String(operation)
            + QStringLiteral(": not carried out, the store answered false, table ")
            + QLatin1String(tables);
}

QString DBOperateThreadBase::fileName(DatabaseFile file)
{
    return DBConnectPool::fileName(poolKindOf(file));
}

void DBOperateThreadBase::post(Request request)
{
    // On the worker's own thread the request runs at once, as a slot's
    // request to its own worker always did.
    if (QThread::currentThread() == m_thread) {
        request.send(this);
        return;
    }
    QMutexLocker locker(&m_gate);
    switch (m_intake) {
    case Intake::Taking:
        request.send(this);
        return;
    case Intake::Holding:
        m_held.append(std::move(request));
        return;
    case Intake::Forwarding: {
        DBOperateThreadBase *successor = m_successor;
        // Released first, so this gate is not held through the successor's own post(), which may
        // forward again: after two renewals A passes to B and B to C.
        locker.unlock();
        successor->post(std::move(request));
        return;
    }
    case Intake::Refusing:
        break;
    }
    locker.unlock();
    report(request);
}

void DBOperateThreadBase::report(const Request &request) const
{
    DBWriteFailure::report(
        fileName(m_file), request.tables ? request.tables() : QString(),
        QSqlError(QString(),
                  QStringLiteral("the file was closed before the request ran (")
                      + QLatin1String(request.operation) + QLatin1Char(')'),
                  QSqlError::ConnectionError));
}

void DBOperateThreadBase::drainAndStop()
{
    {
        // Every request posted before is queued already; later ones are held.
        QMutexLocker locker(&m_gate);
        // Only Taking turns into Holding; a forwarding or refusing worker keeps its state, so
        // draining it again does not make it collect requests.
        if (m_intake == Intake::Taking)
            m_intake = Intake::Holding;
        if (m_thread->isFinished() || !m_thread->isRunning())
            return;
        QThread *thread = m_thread;
        // Queued like the requests, so quit() runs behind every one already sent; a direct quit()
        // could end the loop with requests still waiting.
        QMetaObject::invokeMethod(
            this, [thread]() { thread->quit(); }, Qt::QueuedConnection);
    }
    // A thread waiting for itself would never return; on the worker's own thread the loop ends
    // only after the current slot has gone back to it.
    if (QThread::currentThread() != m_thread)
        m_thread->wait();
}

void DBOperateThreadBase::resume()
{
    QMutexLocker locker(&m_gate);
    if (m_intake == Intake::Taking)
        return;
    if (!m_thread->isRunning())
        m_thread->start();
    m_intake = Intake::Taking;
    const QList<Request> held = std::move(m_held);
    m_held.clear();
    // Sent in posting order with the gate still locked, so a request posted meanwhile queues
    // behind the held ones.
    for (const Request &request : held)
        request.send(this);
}

void DBOperateThreadBase::refuse()
{
    // Swapped out under the gate and reported after it is released, so reporting does not block
    // threads that post.
    QList<Request> held;
    {
        QMutexLocker locker(&m_gate);
        m_intake = Intake::Refusing;
        held.swap(m_held);
    }
    for (const Request &request : qAsConst(held))
        report(request);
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

void DBOperateThreadBase::retire()
{
    QMutexLocker locker(&registry().mutex);
    registry().workers.removeAll(this);
    registry().retired.append(this);
}

void DBOperateThreadBase::retireWorkersOf(DatabaseFile file)
{
    for (DBOperateThreadBase *worker : workersOf(false, file)) {
        worker->drainAndStop();
        worker->refuse();
        worker->retire();
    }
}

bool DBOperateThreadBase::retireUnlessOpen()
{
    if (!m_path.isEmpty())
        return false;
    drainAndStop();
    refuse();
    retire();
    return true;
}

int DBOperateThreadBase::liveWorkerCount(DatabaseFile file)
{
    return workersOf(false, file).size();
}

bool DBOperateThreadBase::hasWorkerAt(DatabaseFile file, const QString &path)
{
    // A worker made with no file open has an empty m_path and would match an empty path, so that
    // case is answered first.
    if (path.isEmpty())
        return false;
    for (const DBOperateThreadBase *worker : workersOf(false, file)) {
        if (worker->m_path == path)
            return true;
    }
    return false;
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

DBOperateThreadBase *DBOperateThreadBase::renewWorker(DatabaseFile file)
{
    const QString path = openPathOf(file);
    const QList<DBOperateThreadBase *> old = workersOf(false, file);
    for (DBOperateThreadBase *worker : old)
        worker->drainAndStop();
    Factory make;
    {
        QMutexLocker locker(&registry().mutex);
        // value() gives an empty function when none is set. The factory is copied here and called
        // after unlocking, as the worker's constructor locks this mutex too.
        make = registry().factories.value(file);
        registry().renewing.insert(file);
    }
    DBOperateThreadBase *successor = make ? make() : nullptr;
    {
        QMutexLocker locker(&registry().mutex);
        registry().renewing.remove(file);
    }
    // Taken before the loop, which may set successor to an old worker; testing successor itself
    // would then retire the remaining ones.
    const bool made = successor != nullptr;
    for (DBOperateThreadBase *worker : old) {
        const bool sameFile = !path.isEmpty() && worker->m_path == path;
        if (!made) {
            // Nothing takes its place, and whoever holds it keeps it: the one
            // of this file resumes, another file's reports what it is asked.
            if (sameFile && !successor)
                successor = worker;
            else
                worker->refuse();
            continue;
        }
        if (sameFile) {
            // What the old one holds goes first: it was posted first; what
            // is posted to it later follows.
            QMutexLocker from(&worker->m_gate);
            QMutexLocker to(&successor->m_gate);
            // With both gates locked, a poster finds the old worker either still holding or
            // already forwarding. Requests 1 and 2 held by the old one and 3 by the new one become
            // 1, 2, 3.
            successor->m_held = worker->m_held + successor->m_held;
            worker->m_held.clear();
            worker->m_intake = Intake::Forwarding;
            worker->m_successor = successor;
        } else {
            worker->refuse();
        }
        worker->retire();
    }
    if (successor)
        successor->resume();
    return successor;
}

void DBOperateThreadBase::resumeWorkersOfOpenFiles()
{
    for (DBOperateThreadBase *worker : workersOf(true, BasicInfoFile)) {
        bool stopped = false;
        {
            QMutexLocker locker(&worker->m_gate);
            stopped = worker->m_intake == Intake::Holding;
        }
        // A worker whose path differs from the file open now keeps holding until
        // closeStoppedWorkers() or renewWorker() settles it.
        if (stopped && !worker->m_path.isEmpty() && worker->m_path == openPathOf(worker->m_file))
            worker->resume();
    }
}

// Belongs after resumeWorkersOfOpenFiles(), which resumes only holding workers: one refused here
// no longer counts as holding. A worker already refusing has an empty held list, so refusing it
// again reports nothing.
void DBOperateThreadBase::closeStoppedWorkers()
{
    for (DBOperateThreadBase *worker : workersOf(true, BasicInfoFile)) {
        bool stopped = false;
        {
            QMutexLocker locker(&worker->m_gate);
            stopped = worker->m_intake != Intake::Taking;
        }
        if (stopped)
            worker->refuse();
    }
}
