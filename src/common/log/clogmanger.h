#pragma once

#include "log/clogstatement.h"
#include "log/logtext.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class CLogThread;
class LogFileWriter;

// The process-wide log front end. Call sites log through the IMLOG_* macros
// below, one per level; each statement builds its own entry and hands it over
// with write() in one call:
//
//     IMLOG_WARN << "upload failed, code " << code;
//
// The stream operators keep one pending entry shared by all threads, ended by
// a "\n" piece; they stay for code that sets level and location itself.
class CLogManger : public QObject
{
    Q_OBJECT

public:
    // Created on first use with the log writer and thread that the
    // application context holds. Entries logged before start-up has stored
    // them are dropped; the first entry after that finds them.
    static CLogManger *instance();

    void setLevel(int level);
    void setLocation(const QString &location);

    // A text that is exactly "\n" hands the pending entry to the log thread
    // and empties it, keeping level and location; any other piece is appended.
    CLogManger &operator<<(const char *text);
    template<typename T> CLogManger &operator<<(const T &piece)
    {
        QMutexLocker locker(&m_mutex);
        LogText::append(m_message, piece);
        return *this;
    }

    // Hands one complete entry to the log thread; the pending entry is not
    // touched. Safe from any thread.
    void write(int level, const QString &location, const QString &message);
    void flush();
    void clear();
    LogFileWriter *fileWriter() const;

    // The end of the log at exit: writes the exit line at INFO, lets the log
    // thread write everything still queued and waits for it to end, then
    // flushes and closes the file. Nothing logged before this call is lost.
    static void shutdown(const QString &exitLocation, const QString &exitLine);

private:
    CLogManger();
    CLogThread *logThread();

    std::atomic<LogFileWriter *> m_fileWriter { nullptr };
    std::atomic<CLogThread *> m_logThread { nullptr };
    int m_level = 2;
    QString m_location;
    QString m_message;
    QMutex m_mutex;
    QMutex m_bindMutex;
};

// The location text of the statement that expands it, made once per call site.
#define IMLOG_LOCATION                                                                             \
    ([]() -> const QString & {                                                                     \
        static const QString location = CLogStatement::locationText(__FILE__, __LINE__);           \
        return location;                                                                           \
    }())

#define IMLOG_AT(level) CLogStatement((level), IMLOG_LOCATION)
#define IMLOG_TRACE IMLOG_AT(1)
#define IMLOG_DEBUG IMLOG_AT(2)
#define IMLOG_INFO IMLOG_AT(3)
#define IMLOG_WARN IMLOG_AT(4)
#define IMLOG_ERROR IMLOG_AT(5)
#define IMLOG_FATAL IMLOG_AT(6)
