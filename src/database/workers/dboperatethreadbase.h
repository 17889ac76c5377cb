#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

class QThread;

// The base of the database workers: an object that lives on a QThread of its
// own and takes its requests as queued signals, posted through post(). There
// is one worker per database file. No request is lost without a word: a
// worker that stops (its file closes) first runs every request posted before,
// and holds those posted after; a worker whose file opens again resumes with
// them, a worker replaced by one of the same file hands them to it, and a
// worker whose file is closed for good, or another user's file replaces,
// reports each of them (and every later one) as a failed write. A worker
// that goes is retired, not deleted: a thread may still post to the one it
// took from the context just before, and that request is forwarded to the
// successor of the same file or reported.
class DBOperateThreadBase : public QObject
{
    Q_OBJECT

public:
    enum DatabaseFile { BasicInfoFile, MessageRecordFile, SessionFile, DuuFile, AgentFile };

    // Starts the worker's thread and moves the object onto it. A worker made
    // while its file's worker is being renewed holds its requests until the
    // one it replaces has handed over its own.
    explicit DBOperateThreadBase(DatabaseFile file);
    // Drains the worker first; what it holds then is reported.
    ~DBOperateThreadBase() override;

    DatabaseFile databaseFile() const { return m_file; }
    QThread *workerThread() const { return m_thread; }
    // True while its thread runs the requests posted to it.
    bool isRunning() const;
    // The file's name ("localDataNew.db", ...), as reports name it.
    static QString fileName(DatabaseFile file);

    // Runs every request posted so far, then ends the thread and waits for
    // it (not on the worker's own thread). Requests posted after are held.
    void drainAndStop();

    // Every live worker, or those of one file, drained.
    static void drainAll();
    static void drainFile(DatabaseFile file);
    // Retires the live workers of one file: drained first; what they hold,
    // and every later request, is reported.
    static void retireWorkersOf(DatabaseFile file);
    static int liveWorkerCount(DatabaseFile file);
    // Whether a live worker of `file` writes the file at `path`.
    static bool hasWorkerAt(DatabaseFile file, const QString &path);

    // How a file's opener makes its worker (none until one is set; the
    // worker-thread module sets them, tests set test workers).
    using Factory = std::function<DBOperateThreadBase *()>;
    static void setWorkerFactory(DatabaseFile file, Factory factory);
    // Sets it only while the file has none (the program's default).
    static void setDefaultWorkerFactory(DatabaseFile file, Factory factory);
    // For the file's opener, once the file is open: makes the file's new
    // worker by its factory; the old ones (drained) hand it what they hold
    // when they wrote the same file, or report it, and are retired. Without
    // a factory the old worker of the same file resumes instead, and those
    // of other files stay, reporting every request. Returns the file's
    // worker.
    static DBOperateThreadBase *renewWorker(DatabaseFile file);
    // For a worker made while no file of its kind is open: it reports every
    // request, as the worker of a closed file does, and goes (the file's
    // opener makes the next one). False, and nothing changes, when it was
    // made for an open file.
    bool retireUnlessOpen();
    // Stopped workers whose file is open at their path again run what they
    // hold and take requests again.
    static void resumeWorkersOfOpenFiles();
    // Stopped workers whose file stays closed report what they hold and every
    // later request.
    static void closeStoppedWorkers();

protected:
    // One request of a public method: `send` emits the request signal of the
    // worker it is given (this one, or its successor); `tables` names what
    // the request writes, for a report.
    struct Request
    {
        const char *operation;
        std::function<void(DBOperateThreadBase *)> send;
        std::function<QString()> tables;
    };
    // Posts it while the worker takes requests, holds it while it is
    // stopped, and reports it once the worker's file is closed for good.
    void post(Request request);

    // Held by a slot for the whole of one store call and over the emission of
    // a result signal; recursive, so a handler connected directly to a result
    // signal may call the worker again.
    QRecursiveMutex m_mutex;

    // Runs a slot's store call. No signal carries its answer, so a store
    // that answers false (a request it did not carry out; the store's own
    // line says why when the file refused it) is logged, naming the
    // operation and `tables`.
    template<typename StoreCall>
    static void runStoreCall(const char *operation, const char *tables, StoreCall call)
    {
        if constexpr (std::is_same_v<decltype(call()), bool>) {
            if (!call())
                logFalseAnswer(operation, tables);
        } else {
            call();
        }
    }

private:
    enum class Intake { Taking, Holding, Forwarding, Refusing };

    void resume();
    void refuse();
    void retire();
    void report(const Request &request) const;
    static void logFalseAnswer(const char *operation, const char *tables);

    DatabaseFile m_file;
    // The file it writes: the one open when it was made (empty for none).
    QString m_path;
    QThread *m_thread;
    // Guards m_intake and m_held; requests are sent under it, so none can
    // pass the end of the thread queued by drainAndStop().
    QMutex m_gate;
    Intake m_intake = Intake::Taking;
    QList<Request> m_held;
    // Where a retired worker of the same file sends what it is given.
    DBOperateThreadBase *m_successor = nullptr;
};
