#include "core/dbcheckcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kCompanions[] = { "-journal", "-wal", "-shm" };

QString copyPrefix(const QString &filePath)
{
    return QLatin1Char('.') + QFileInfo(filePath).fileName() + QStringLiteral(".check-");
}

// A copy's name: the prefix and the six characters mkstemp chooses.
QRegularExpression copyName(const QString &filePath, bool companion)
{
    return QRegularExpression(QLatin1Char('^')
                              + QRegularExpression::escape(copyPrefix(filePath))
                              + QStringLiteral("[A-Za-z0-9]{6}")
                              + (companion ? QStringLiteral("-(journal|wal|shm)") : QString())
                              + QLatin1Char('$'));
}

bool removeFile(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

int removeCompanions(const QString &copyPath)
{
    int removed = 0;
    for (const char *companion : kCompanions)
        removed += removeFile(copyPath + QLatin1String(companion)) ? 1 : 0;
    return removed;
}

// Whether the descriptor still is the file of that name: a check that
// removed it as a leftover in the moment before it was locked has not.
bool namesDescriptor(const QString &path, int descriptor)
{
    struct stat byName {};
    struct stat byDescriptor {};
    return ::stat(QFile::encodeName(path).constData(), &byName) == 0
        && ::fstat(descriptor, &byDescriptor) == 0 && byName.st_dev == byDescriptor.st_dev
        && byName.st_ino == byDescriptor.st_ino;
}

} // namespace

DBCheckCopy::DBCheckCopy(const QString &filePath)
{
    const QString base = QFileInfo(filePath).absolutePath() + QLatin1Char('/')
        + copyPrefix(filePath) + QStringLiteral("XXXXXX");
    // A few tries: another check may take a fresh copy for a leftover.
    for (int attempt = 0; attempt < 3 && m_descriptor < 0; ++attempt) {
        QByteArray name = QFile::encodeName(base);
        // mkstemp makes the file owner-only and never opens one that exists.
        const int descriptor = ::mkstemp(name.data());
        if (descriptor < 0)
            return;
        const QString path = QFile::decodeName(name);
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && namesDescriptor(path, descriptor)) {
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
            m_descriptor = descriptor;
            m_path = path;
            return;
        }
        ::close(descriptor);
    }
}

DBCheckCopy::~DBCheckCopy()
{
    if (m_descriptor < 0)
        return;
    // Removed while still held, so that no other check takes it for a leftover.
    removeCompanions(m_path);
    removeFile(m_path);
    ::close(m_descriptor);
}

int DBCheckCopy::removeLeftovers(const QString &filePath)
{
    const QDir dir = QFileInfo(filePath).absoluteDir();
    const QStringList names = dir.entryList({ copyPrefix(filePath) + QLatin1Char('*') },
                                            QDir::Files | QDir::Hidden | QDir::System);
    const QRegularExpression copy = copyName(filePath, false);
    const QRegularExpression companion = copyName(filePath, true);
    int removed = 0;
    for (const QString &name : names) {
        if (!copy.match(name).hasMatch())
            continue;
        const QString path = dir.absoluteFilePath(name);
        const int descriptor = ::open(QFile::encodeName(path).constData(),
                                      O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0)
            continue;
        struct stat status {};
        // Held: a check is reading it now.
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
            && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && namesDescriptor(path, descriptor)) {
            removed += removeCompanions(path);
            removed += removeFile(path) ? 1 : 0;
        }
        ::close(descriptor);
    }
    // Companions whose copy is gone (a check's copy goes after them).
    for (const QString &name : names) {
        const QRegularExpressionMatch match = companion.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.absoluteFilePath(name);
        const QString copyPath = path.left(path.size() - match.capturedLength(1) - 1);
        if (!QFileInfo::exists(copyPath) && !QFileInfo(path).isSymLink())
            removed += removeFile(path) ? 1 : 0;
    }
    return removed;
}
