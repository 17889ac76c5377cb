#include "log/logfilewriter.h"

#include "constants/sharedconstants.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextStream>

#include <algorithm>

namespace {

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
    auto *file = new QFile(m_path);
    // Appending keeps what earlier runs wrote; a line ends in "\n" alone.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return;
    }
    m_file = file;
    m_stream = new QTextStream(m_file);
    m_stream->setCodec("UTF-8");
    m_isOpen.store(true);
}

void LogFileWriter::closeLocked()
{
    if (!m_file)
        return;
    m_isOpen.store(false);
    m_stream->flush();
    m_file->close();
    delete m_stream;
    delete m_file;
    m_stream = nullptr;
    m_file = nullptr;
}

void LogFileWriter::write(int level, const QString &location, const QString &message)
{
    if (!m_isOpen.load() || level < m_minLevel)
        return;
    // Prepared before the lock, so a flush from the main thread waits only for
    // the stream write.
    const QString time
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QString name = levelName(level);

    QMutexLocker locker(&m_mutex);
    if (!m_file || !m_stream)
        return;
    *m_stream << formatLogLine(time, name, location, message);
    // Text still in the stream's buffer does not count: the size is the
    // file's as written so far.
    if (m_file->size() >= m_maxSize)
        rotateLocked();
}

void LogFileWriter::flush()
{
    QMutexLocker locker(&m_mutex);
    if (m_stream)
        m_stream->flush();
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
    // Closing writes the buffered text into the file before it is renamed.
    closeLocked();
    bool activeMoved = true;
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
        activeMoved = QFile::rename(m_path, target);
    }
    // A file that could not take its backup name keeps its lines and is
    // appended to; the next line that finds the limit reached tries again.
    if (activeMoved)
        QFile::remove(m_path);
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
