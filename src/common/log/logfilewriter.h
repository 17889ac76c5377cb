#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>

class QFile;

// The program log: one UTF-8 text file, written by the log thread only, and
// rotated into numbered backups ("Debug.log.1" newest .. ".10" oldest) when it
// reaches its size limit. Every line reads "[time][LEVEL][location]: message".
//
// Lines wait in memory only until the next flush (the log thread flushes
// whenever it has written all that was queued) or an ERROR or FATAL line,
// which goes to the file at once. Two copies of the program share the file: it
// is opened for appending and every write to it holds whole lines only, so a
// line of one copy never splits a line of the other, and a copy that finds the
// file rotated away by the other follows it to the new file.
class LogFileWriter
{
public:
    explicit LogFileWriter(const QString &path);
    ~LogFileWriter();

    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    void open();
    void write(int level, const QString &location, const QString &message);
    // Hands the lines held in memory to the file.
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
    // All expect the mutex to be held.
    void openLocked();
    bool openFileLocked(); // expects no file open
    void closeLocked();
    void flushLocked();
    void rotateLocked();
    // The file at the path is no longer the one open: another copy rotated it.
    bool rotatedAwayLocked() const;
    // Opens the file now at the path in place of the one rotated away; false
    // (and closed) when it cannot be opened.
    bool followRotationLocked();

    const QString m_path;
    const int m_minLevel = 0;
    qint64 m_maxSize = 10 * 1024 * 1024;
    unsigned int m_backupCount = 10;
    QFile *m_file = nullptr;
    // UTF-8 of whole lines not yet written to the file.
    QByteArray m_pending;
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
