/*
 * Passes log entries from any thread to the log thread's queue, and flush or clear requests
 * straight to the file writer. Both are taken from the application context on first success and
 * then cached in atomics, so later calls bind without a lock. The stream operators build their
 * shared entry under m_mutex, while write() bypasses it.
 */
#include "log/clogmanger.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"

#include <QMutexLocker>

#include <cstring>

CLogManger::CLogManger()
    : QObject(nullptr)
{
    logThread();
}

CLogManger *CLogManger::instance()
{
    // Never deleted: any thread may log until the process ends.
    static CLogManger *const manager = new CLogManger;
    return manager;
}

CLogThread *CLogManger::logThread()
{
    if (CLogThread *thread = m_logThread.load(std::memory_order_acquire))
        return thread;
    // Not bound yet: look in the context once more. Once bound, never again.
    QMutexLocker locker(&m_bindMutex);
    // Another thread may have bound while this one waited for the mutex.
    if (CLogThread *thread = m_logThread.load(std::memory_order_acquire))
        return thread;
    const AppContext *context = CommonFun::getAppContext();
    CLogThread *thread = context ? context->getLogThread() : nullptr;
    if (!thread)
        return nullptr;
    LogFileWriter *writer = context->getLogFileWriter();
    // The thread pointer is stored last: whoever sees it through the fast path also finds the
    // writer set.
    thread->setFileWriter(writer);
    m_fileWriter.store(writer, std::memory_order_release);
    m_logThread.store(thread, std::memory_order_release);
    return thread;
}

void CLogManger::setLevel(int level)
{
    QMutexLocker locker(&m_mutex);
    m_level = level;
}

void CLogManger::setLocation(const QString &location)
{
    QMutexLocker locker(&m_mutex);
    m_location = location;
}

CLogManger &CLogManger::operator<<(const char *text)
{
    QMutexLocker locker(&m_mutex);
    if (text && std::strcmp(text, "\n") == 0) {
        // Binding here locks m_bindMutex while m_mutex is held, so logThread() must not take
        // m_mutex.
        if (CLogThread *thread = logThread())
            thread->push(m_level, m_location, m_message);
        m_message.clear();
    } else {
        LogText::append(m_message, text);
    }
    return *this;
}

void CLogManger::write(int level, const QString &location, const QString &message)
{
    if (CLogThread *thread = logThread())
        thread->push(level, location, message);
}

void CLogManger::flush()
{
    logThread();
    if (LogFileWriter *writer = m_fileWriter.load(std::memory_order_acquire))
        writer->flush();
}

void CLogManger::clear()
{
    logThread();
    if (LogFileWriter *writer = m_fileWriter.load(std::memory_order_acquire))
        writer->clear();
}

LogFileWriter *CLogManger::fileWriter() const
{
    return m_fileWriter.load(std::memory_order_acquire);
}

void CLogManger::shutdown(const QString &exitLocation, const QString &exitLine)
{
    const AppContext *context = CommonFun::getAppContext();
    if (!context)
        return;
    instance()->write(3, exitLocation, exitLine);
    // The thread has to end before the writer closes, because a closed writer drops the lines it
    // is given.
    if (CLogThread *thread = context->getLogThread()) {
        thread->stop();
        thread->wait();
    }
    if (LogFileWriter *writer = context->getLogFileWriter()) {
        writer->flush();
        writer->close();
    }
}
