#include "log/logfilewriter.h"

#include "constants/sharedconstants.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>

#include <algorithm>

#include <sys/stat.h>

namespace {

// ERROR and FATAL lines go to the file as they are written.
constexpr int kWrittenAtOnceLevel = 5;
// Lines held in memory between flushes, at most.
constexpr int kPendingLimit = 16 * 1024;
// How long a rotation waits for the other copy's.
constexpr int kRotationLockWaitMs = 2000;

QString readWholeUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

LogFileWriter::LogFileWriter(const QString &path)
    : m_path(path)
{
    open();
}

LogFileWriter::~LogFileWriter()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
}

void LogFileWriter::open()
{
    QMutexLocker locker(&m_mutex);
    openLocked();
}

void LogFileWriter::openLocked()
{
    closeLocked();
    openFileLocked();
}

bool LogFileWriter::openFileLocked()
{
    auto *file = new QFile(m_path);
    // Appending keeps what earlier runs wrote, and every write lands at the
    // end even when another copy wrote since; a line ends in "\n" alone.
    // Unbuffered: each write of whole lines is one write to the file.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        delete file;
        return false;
    }
    m_file = file;
    m_isOpen.store(true);
    return true;
}

void LogFileWriter::closeLocked()
{
    if (!m_file)
        return;
    flushLocked();
    m_isOpen.store(false);
    delete m_file; // closes it
    m_file = nullptr;
    m_pending.clear();
}

void LogFileWriter::flushLocked()
{
    if (!m_file || m_pending.isEmpty())
        return;
    // The lines belong in the active file, not in the other copy's backup.
    if (rotatedAwayLocked() && !followRotationLocked()) {
        m_pending.clear();
        return;
    }
    m_file->write(m_pending);
    m_pending.clear();
}

bool LogFileWriter::followRotationLocked()
{
    delete m_file;
    m_file = nullptr;
    if (openFileLocked())
        return true;
    m_isOpen.store(false);
    return false;
}

bool LogFileWriter::rotatedAwayLocked() const
{
    struct stat atPath = {};
    struct stat written = {};
    if (::fstat(m_file->handle(), &written) != 0)
        return false;
    if (::stat(QFile::encodeName(m_path).constData(), &atPath) != 0)
        return true;
    return atPath.st_dev != written.st_dev || atPath.st_ino != written.st_ino;
}

void LogFileWriter::write(int level, const QString &location, const QString &message)
{
    if (!m_isOpen.load() || level < m_minLevel)
        return;
    // Prepared before the lock, so a flush from the main thread waits only for
    // the line's append.
    const QString time
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QString name = levelName(level);

    QMutexLocker locker(&m_mutex);
    if (!m_file)
        return;
    m_pending += formatLogLine(time, name, location, message).toUtf8();
    // A failure is on the disk before anything else can happen.
    if (level >= kWrittenAtOnceLevel || m_pending.size() >= kPendingLimit)
        flushLocked();
    // Lines still held in memory do not count: the size is the file's as
    // written so far. A file the other copy has just rotated away is not
    // rotated again: the next flush follows it to the new one.
    if (m_file && m_file->size() >= m_maxSize && !rotatedAwayLocked())
        rotateLocked();
}

void LogFileWriter::flush()
{
    QMutexLocker locker(&m_mutex);
    flushLocked();
}

void LogFileWriter::close()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
}

void LogFileWriter::clear()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
    QFile::remove(m_path);
    openLocked();
}

void LogFileWriter::rotate()
{
    QMutexLocker locker(&m_mutex);
    rotateLocked();
}

void LogFileWriter::rotateLocked()
{
    // Two copies of the program may share the file: one rotates at a time,
    // and one that finds the file already rotated by the other follows it to
    // the new file instead of rotating that one too. A lock held too long
    // (a copy stuck) delays the rotation only so long.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.tryLock(kRotationLockWaitMs);
    if (m_file && rotatedAwayLocked()) {
        followRotationLocked();
        flushLocked();
        return;
    }
    // Closing writes the buffered text into the file before it is renamed.
    closeLocked();
    if (m_backupCount > 0) {
        const QString base = m_path + QLatin1Char('.');
        QString target = base + QString::number(m_backupCount);
        if (QFile::exists(target))
            QFile::remove(target);
        for (unsigned int i = m_backupCount - 1; i >= 1; --i) {
            const QString source = base + QString::number(i);
            if (QFile::exists(source))
                QFile::rename(source, target);
            target = source;
        }
        // A file that could not take its backup name keeps its lines and is
        // appended to; the next line that finds the limit reached tries again.
        QFile::rename(m_path, target);
    } else {
        QFile::remove(m_path); // no backups: the log starts again empty
    }
    openLocked();
}

void LogFileWriter::setMaxSizeKb(qint64 kib)
{
    QMutexLocker locker(&m_mutex);
    m_maxSize = kib * 1024;
}

void LogFileWriter::setBackupCount(unsigned int count)
{
    QMutexLocker locker(&m_mutex);
    m_backupCount = count;
}

bool LogFileWriter::isLevelEnabled(int level) const
{
    return m_minLevel <= level;
}

QString LogFileWriter::fileName() const
{
    return QFileInfo(m_path).fileName();
}

QString LogFileWriter::levelName(int level)
{
    return logLevelName(level);
}

namespace {

// NUL, CR and LF from a value would cut the line or forge another entry.
QString escapeLogMessage(const QString &message)
{
    const auto breaksLine = [](QChar c) {
        return c == QLatin1Char('\0') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (std::none_of(message.cbegin(), message.cend(), breaksLine))
        return message;
    QString escaped;
    escaped.reserve(message.size() + 8);
    for (const QChar c : message) {
        if (c == QLatin1Char('\0'))
            escaped += QLatin1String("\\0");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QString formatLogLine(const QString &time, const QString &level, const QString &location,
                      const QString &message)
{
    return QLatin1Char('[') + time + QLatin1String("][") + level + QLatin1String("][") + location
        + QLatin1String("]: ") + escapeLogMessage(message) + QLatin1Char('\n');
}

QString readCustomLogHeader()
{
    return readWholeUtf8(QStringLiteral("Resources/CustomLog/LogHeader.txt"));
}

QString readCustomLogTemplate()
{
    return readWholeUtf8(QStringLiteral("Resources/CustomLog/LogTemplate.txt"));
}

QString formatCustomLogLine(const QString &v1, const QString &v2, const QString &v3,
                            const QString &v4, const QString &v5, const QString &v6,
                            const QString &v7, const QString &v8, const QString &v9)
{
    // Read once; a template that appears later is not picked up.
    static const QString logTemplate = readCustomLogTemplate();
    if (logTemplate.isEmpty())
        return QString();
    QString escaped = v8;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return logTemplate.arg(v1, v2, v3, v4, v5, v6, v7, escaped, v9);
}
