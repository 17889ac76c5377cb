#include "log/clogthread.h"

#include "log/logfilewriter.h"

#include <QMutexLocker>

#include <atomic>

namespace {

// Entries taken since the last pause, for the whole process: after every 100
// the thread rests 10 ms, so a burst of logging does not hold a core.
std::atomic<int> g_entriesSincePause { 0 };
constexpr int kEntriesPerPause = 100;
constexpr unsigned long kPauseMs = 10;

} // namespace

CLogThread::CLogThread()
    : QThread(nullptr)
{ }

CLogThread::~CLogThread()
{
    stop();
    wait();
}

void CLogThread::push(int level, const QString &location, const QString &message)
{
    QMutexLocker locker(&m_mutex);
    m_queue.enqueue(LogEntry { level, location, message });
    m_condition.wakeAll();
}

void CLogThread::pushEntry(const LogEntry &entry)
{
    push(entry.level, entry.location, entry.message);
}

void CLogThread::setFileWriter(LogFileWriter *writer)
{
    QMutexLocker locker(&m_mutex);
    m_fileWriter = writer;
}

LogFileWriter *CLogThread::fileWriter() const
{
    QMutexLocker locker(&m_mutex);
    return m_fileWriter;
}

void CLogThread::stop()
{
    QMutexLocker locker(&m_mutex);
    // A thread that was started but has not reached its loop yet still
    // drains its queue; only a stop before start() means nothing is written.
    if (!isRunning() && !isFinished())
        m_stoppedBeforeStart = true;
    m_stopRequested = true;
    m_condition.wakeAll();
}

void CLogThread::run()
{
    QMutexLocker locker(&m_mutex);
    if (m_stoppedBeforeStart)
        return;
    for (;;) {
        while (m_queue.isEmpty() && !m_stopRequested)
            m_condition.wait(&m_mutex);
        if (m_queue.isEmpty())
            return; // stopped, and everything queued is written
        // Take all that is queued at once; the file output runs without the
        // lock, so a push never waits for the disk.
        QQueue<LogEntry> batch;
        batch.swap(m_queue);
        LogFileWriter *writer = m_fileWriter;
        locker.unlock();

        for (const LogEntry &entry : qAsConst(batch)) {
            if (writer)
                writer->write(entry.level, entry.location, entry.message);
            if (++g_entriesSincePause >= kEntriesPerPause) {
                g_entriesSincePause = 0;
                locker.relock();
                const bool stopping = m_stopRequested;
                locker.unlock();
                if (!stopping) {
                    // What was written before the rest is in the file.
                    if (writer)
                        writer->flush();
                    msleep(kPauseMs);
                }
            }
        }
        // Everything queued is written: into the file with it, so the log
        // holds the last lines before whatever comes next.
        if (writer)
            writer->flush();
        locker.relock();
    }
}
