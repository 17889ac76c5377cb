#include "transfer/resumefilewriter.h"

#include "log/clogmanger.h"
#include "settings/cmodifyconfigfile.h"
#include "transfer/exclusivedownloadfile.h"

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_longestRecordQueue { 0 };

// The key without the slash it may start with ("/FileInfo/size" is "FileInfo/size").
QString recordKey(const QString &key)
{
    return key.startsWith(QLatin1Char('/')) ? key.mid(1) : key;
}

bool isRecordHexDigit(ushort ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A value as the settings reader reads it back: quoted, with backslash,
// quote and control characters escaped (a digit after a "\x" escape escaped
// too, since the reader takes every hex digit that follows), text as UTF-8,
// and a leading "@" doubled (the reader's mark of a typed value).
QByteArray quotedRecordValue(const QString &value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out = "\"";
    QString plain;
    bool escapeHexDigit = false;
    const auto escape = [&](const QByteArray &escaped) {
        out += plain.toUtf8();
        plain.clear();
        out += escaped;
    };
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        if (escapeHexDigit && isRecordHexDigit(code)) {
            escape("\\x" + QByteArray::number(code, 16));
            continue;
        }
        escapeHexDigit = false;
        if (code == '"' || code == '\\') {
            escape(QByteArray("\\") + char(code));
        } else if (code < 0x20 || code == 0x7f) {
            escape("\\x" + QByteArray::number(code, 16));
            escapeHexDigit = true;
        } else {
            plain += ch;
        }
    }
    out += plain.toUtf8();
    out += '"';
    return out;
}

// A value as the settings reader reads it: quoted runs and bare runs, with
// backslash escapes in both (the way it writes a quote is "\"", unquoted).
QString unquotedRecordValue(const QByteArray &raw)
{
    const QByteArray text = raw.trimmed();
    QString value;
    QByteArray plain;
    const auto flush = [&] {
        value += QString::fromUtf8(plain);
        plain.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const char ch = text.at(i);
        if (ch == '"')
            continue;
        if (ch != '\\' || i + 1 >= text.size()) {
            plain += ch;
            continue;
        }
        const char next = text.at(++i);
        if (next == 'x') {
            uint code = 0;
            while (i + 1 < text.size() && isRecordHexDigit(uchar(text.at(i + 1))))
                code = code * 16 + uint(QByteArray(1, text.at(++i)).toUInt(nullptr, 16));
            flush();
            value += QChar(ushort(code));
        } else {
            plain += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        }
    }
    flush();
    return value.startsWith(QLatin1String("@@")) ? value.mid(1) : value;
}

QString recordSystemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

QByteArray ResumeFileWriter::recordText(const QVariantMap &values)
{
    QByteArray text;
    QString group;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString key = recordKey(it.key());
        const int slash = key.indexOf(QLatin1Char('/'));
        const QString keyGroup = slash > 0 ? key.left(slash) : QStringLiteral("General");
        const QString name = key.mid(slash + 1);
        if (name.isEmpty())
            continue;
        if (text.isEmpty() || keyGroup != group) {
            if (!text.isEmpty())
                text += '\n';
            group = keyGroup;
            text += '[' + group.toUtf8() + "]\n";
        }
        text += name.toUtf8() + '=' + quotedRecordValue(it.value().toString()) + '\n';
    }
    return text;
}

QVariantMap ResumeFileWriter::recordValues(const QByteArray &text)
{
    QVariantMap values;
    QString group;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = QString::fromUtf8(line.mid(1, line.size() - 2)).trimmed();
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(equals)).trimmed();
        const QString key = group.isEmpty() || group == QLatin1String("General")
            ? name
            : group + QLatin1Char('/') + name;
        values.insert(key, unquotedRecordValue(line.mid(equals + 1)));
    }
    return values;
}

struct ResumeFileWriter::State
{
    QString path;
    int handle = -1;
    qint64 written = 0; // the length of what the file holds
    QMutex mutex; // guards pending, scheduled and closed
    QMutex fileMutex; // held while the file is written, and guards values and handle
    QVariantMap pending;
    QVariantMap values; // the record as last written
    bool scheduled = false;
    bool closed = false;

    ~State() { closeHandle(); }

    void closeHandle()
    {
        if (handle >= 0)
            ::close(handle);
        handle = -1;
    }

    // Puts the record in place through the handle: its own bytes, and a cut
    // of whatever was longer. The caller holds fileMutex.
    void write(const QVariantMap &changes)
    {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            values.insert(recordKey(it.key()), it.value());
        if (handle < 0)
            return;
        const QByteArray text = recordText(values);
        qint64 done = 0;
        while (done < text.size()) {
            const ssize_t piece
                = ::pwrite(handle, text.constData() + done, size_t(text.size() - done), done);
            if (piece < 0 && errno == EINTR)
                continue;
            if (piece <= 0)
                break;
            done += piece;
        }
        if (done != text.size() || (written > done && ::ftruncate(handle, done) != 0)) {
            IMLOG_WARN << "resume record not written: " << path << ": " << recordSystemError(errno);
            return;
        }
        written = done;
    }

    // Runs on the writer's thread: applies the newest state, if still wanted.
    void applyPending()
    {
        QMutexLocker fileLock(&fileMutex);
        QVariantMap changes;
        {
            QMutexLocker lock(&mutex);
            scheduled = false;
            if (closed)
                return;
            changes.swap(pending);
        }
        if (!changes.isEmpty())
            write(changes);
    }
};

ResumeFileWriter::ResumeFileWriter(const QString &path)
    : m_state(std::make_shared<State>())
{
    m_state->path = path;
}

ResumeFileWriter::~ResumeFileWriter()
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->closed = true;
    }
    QMutexLocker fileLock(&m_state->fileMutex);
    m_state->closeHandle();
}

bool ResumeFileWriter::open(bool readHeld)
{
    const QByteArray name = QFile::encodeName(m_state->path);
    // Once something planted is removed, the record is made anew: whatever
    // is put back at the name meanwhile is found, not opened.
    bool makeAnew = false;
    // Something put back at the name after we removed it is removed in turn;
    // a few turns are plenty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Never through a link: the file it names is not ours to rewrite. Not
        // blocking, should the name be a pipe.
        const int handle = ::open(
            name.constData(),
            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (makeAnew ? O_EXCL : 0), 0666);
        if (handle < 0 && (errno == ELOOP || errno == EEXIST)) {
            if (errno == ELOOP)
                ::unlink(name.constData());
            makeAnew = true;
            continue;
        }
        if (handle < 0) {
            m_error = recordSystemError(errno);
            return false;
        }
        struct stat opened = {};
        if (::fstat(handle, &opened) != 0 || !ExclusiveDownloadFile::isOwnSingleFile(opened)) {
            // Planted (a pipe, a second name of a file elsewhere, another
            // user's file): never read nor written; its name goes, while it
            // still names what was opened, and a record of our own takes it.
            ::close(handle);
            ExclusiveDownloadFile::removeNameOf(name, opened);
            makeAnew = true;
            continue;
        }
        ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
        if (readHeld && opened.st_size <= kMaxRecordBytes) {
            QByteArray text(int(opened.st_size), Qt::Uninitialized);
            const ssize_t read = ::pread(handle, text.data(), size_t(text.size()), 0);
            if (read >= 0) {
                text.truncate(int(read));
                m_held = recordValues(text);
            }
        } else if (readHeld) {
            IMLOG_WARN << "resume record of " << qint64(opened.st_size)
                       << " bytes is no record, written afresh: " << m_state->path;
        }
        QMutexLocker fileLock(&m_state->fileMutex);
        m_state->closeHandle();
        m_state->handle = handle;
        m_state->written = opened.st_size;
        return true;
    }
    m_error = QStringLiteral("the resume record kept changing while it was opened");
    return false;
}

QString ResumeFileWriter::heldValue(const QString &key) const
{
    return m_held.value(recordKey(key)).toString();
}

QString ResumeFileWriter::path() const
{
    return m_state->path;
}

QString ResumeFileWriter::errorString() const
{
    return m_error;
}

void ResumeFileWriter::update(const QVariantMap &values)
{
    CModifyConfigFile *writer = CModifyConfigFile::instance();
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->closed)
            return;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_state->pending.insert(it.key(), it.value());
        if (m_state->scheduled)
            return; // the waiting write takes the newer values
        if (writer)
            m_state->scheduled = true;
    }
    if (!writer) {
        m_state->applyPending();
        return;
    }
    g_longestRecordQueue = std::max(g_longestRecordQueue.load(), 1);
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        writer, [state] { state->applyPending(); }, Qt::QueuedConnection);
}

void ResumeFileWriter::finish(const QVariantMap &values)
{
    QMutexLocker fileLock(&m_state->fileMutex);
    QVariantMap all;
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->closed)
            return;
        m_state->closed = true;
        all.swap(m_state->pending);
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        all.insert(it.key(), it.value());
    m_state->write(all);
    m_state->closeHandle();
}

void ResumeFileWriter::discard()
{
    QMutexLocker fileLock(&m_state->fileMutex);
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->closed = true;
        m_state->pending.clear();
    }
    // Only our record goes: whatever took its name meanwhile stays.
    struct stat opened = {};
    if (m_state->handle >= 0 && ::fstat(m_state->handle, &opened) == 0)
        ExclusiveDownloadFile::removeNameOf(QFile::encodeName(m_state->path), opened);
    m_state->closeHandle();
}

int ResumeFileWriter::longestQueue()
{
    return g_longestRecordQueue.load();
}
