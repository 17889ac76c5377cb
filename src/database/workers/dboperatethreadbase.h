#pragma once

#include <QRecursiveMutex>
#include <QObject>

#include <functional>

class QThread;

// The base of the database workers: an object that lives on a QThread of its
// own and takes its requests as queued signals. There is one worker per
// database file; before a file closes its worker is drained: the end of its
// thread is queued behind every request already waiting, and the caller waits
// until the thread has run them and finished. Requests queued after that are
// never run, so none can reach a file opened later.
class DBOperateThreadBase : public QObject
{
    Q_OBJECT

public:
    enum DatabaseFile { BasicInfoFile, MessageRecordFile, SessionFile, DuuFile, AgentFile };

    // Starts the worker's thread and moves the object onto it.
    explicit DBOperateThreadBase(DatabaseFile file);
    // Drains the worker first.
    ~DBOperateThreadBase() override;

    DatabaseFile databaseFile() const { return m_file; }
    QThread *workerThread() const { return m_thread; }
    bool isRunning() const;

    // Runs every request queued so far, then ends the thread and waits for it.
    // Does not wait when called on the worker's own thread.
    void drainAndStop();

    // Every live worker, or those of one file, drained.
    static void drainAll();
    static void drainFile(DatabaseFile file);
    // Deletes the live workers of one file (drained first).
    static void deleteWorkersOf(DatabaseFile file);
    static int liveWorkerCount(DatabaseFile file);

    // How a file's opener makes its worker (none until one is set; the
    // worker-thread module sets them, tests set test workers).
    using Factory = std::function<DBOperateThreadBase *()>;
    static void setWorkerFactory(DatabaseFile file, Factory factory);
    // Sets it only while the file has none (the program's default).
    static void setDefaultWorkerFactory(DatabaseFile file, Factory factory);
    // Deletes the file's live workers (drained), then makes a new one by the
    // file's factory; null without a factory.
    static DBOperateThreadBase *replaceWorker(DatabaseFile file);

protected:
    // Held by a slot for the whole of one store call and over the emission of
    // a result signal; recursive, so a handler connected directly to a result
    // signal may call the worker again.
    QRecursiveMutex m_mutex;

private:
    DatabaseFile m_file;
    QThread *m_thread;
};
