#pragma once

#include <QMutex>
#include <QString>

#include <atomic>

class QFile;
class QTextStream;

// The program log: one UTF-8 text file, written by the log thread only, and
// rotated into numbered backups ("Debug.log.1" newest .. ".10" oldest) when it
// reaches its size limit. Every line reads "[time][LEVEL][location]: message".
class LogFileWriter
{
public:
    explicit LogFileWriter(const QString &path);
    ~LogFileWriter();

    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    void open();
    void write(int level, const QString &location, const QString &message);
    void flush();
    void close();
    // Starts the log again, empty.
    void clear();
    void rotate();

    void setMaxSizeKb(qint64 kib);
    void setBackupCount(unsigned int count);
    bool isLevelEnabled(int level) const;
    QString fileName() const;

    static QString levelName(int level);

private:
    // Both expect the mutex to be held.
    void openLocked();
    void closeLocked();
    void rotateLocked();

    const QString m_path;
    const int m_minLevel = 0;
    qint64 m_maxSize = 10 * 1024 * 1024;
    unsigned int m_backupCount = 10;
    QFile *m_file = nullptr;
    QTextStream *m_stream = nullptr;
    // Read without the mutex by write(), so a closed writer costs nothing.
    std::atomic<bool> m_isOpen { false };
    mutable QMutex m_mutex;
};

// One log line: "[time][level][location]: message\n". The message goes in
// last, so a "%1" inside it stays as it is, and on one line: its NUL, carriage
// return and line feed are written as "\0", "\r" and "\n" (a backslash and a
// letter), so a logged value can neither cut the line nor forge an entry.
QString formatLogLine(const QString &time, const QString &level, const QString &location,
                      const QString &message);

// The custom log templates under "Resources/CustomLog/" of the current
// directory. The header and template readers read the file on every call; an
// unreadable file gives an empty text.
QString readCustomLogHeader();
QString readCustomLogTemplate();

// Fills %1..%9 of the custom template, read once per process, with the nine
// values in one pass. The eighth value is escaped: a double quote is doubled
// and a line feed becomes the two characters "\n".
QString formatCustomLogLine(const QString &v1, const QString &v2, const QString &v3,
                            const QString &v4, const QString &v5, const QString &v6,
                            const QString &v7, const QString &v8, const QString &v9);
