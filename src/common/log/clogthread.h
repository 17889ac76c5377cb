#pragma once

#include "log/logentry.h"

#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>

class LogFileWriter;

// The one thread that writes log entries to the file. Every log statement, on
// any thread, ends in push(); the thread takes the entries in push order and
// hands them to the writer, so no caller ever waits for the disk. Whenever the
// queue is empty again it flushes the writer: a line reaches the file as soon
// as the thread has got to it.
class CLogThread : public QThread
{
    Q_OBJECT

public:
    CLogThread();
    ~CLogThread() override;

    void push(int level, const QString &location, const QString &message);
    void pushEntry(const LogEntry &entry);
    void setFileWriter(LogFileWriter *writer);
    LogFileWriter *fileWriter() const;

    // Asks the thread to end: it writes everything still queued, without its
    // pauses, and finishes. A thread stopped before it starts writes nothing.
    void stop();

protected:
    void run() override;

private:
    bool m_stopRequested = false;
    bool m_stoppedBeforeStart = false; // stop() came before start(): write nothing
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    QQueue<LogEntry> m_queue;
    LogFileWriter *m_fileWriter = nullptr;
};
