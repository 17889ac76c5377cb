#include "transfer/exclusivedownloadfile.h"

#include "log/clogmanger.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `path` itself (not what a link there names) is the regular file
// open as `handle`: the holder may have renamed or removed it between our
// open and our hold, or someone put another file in its place.
bool namesOpenFile(const QByteArray &path, int handle)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(handle, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && S_ISREG(opened.st_mode) && sameFile(opened, named);
}

bool namesOpenFile(const QString &path, int handle)
{
    return namesOpenFile(QFile::encodeName(path), handle);
}

} // namespace

bool ExclusiveDownloadFile::isOwnSingleFile(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid();
}

void ExclusiveDownloadFile::removeNameOf(const QByteArray &path, const struct stat &status)
{
    struct stat named = {};
    if (::lstat(path.constData(), &named) == 0 && sameFile(named, status))
        ::unlink(path.constData());
}

ExclusiveDownloadFile::ExclusiveDownloadFile(const QString &path)
    : m_path(path)
{ }

ExclusiveDownloadFile::~ExclusiveDownloadFile()
{
    close();
}

ExclusiveDownloadFile::Opening ExclusiveDownloadFile::open(qint64 keepAtMost)
{
    return openName(true, keepAtMost);
}

ExclusiveDownloadFile::Opening ExclusiveDownloadFile::openFinished()
{
    return openName(false, std::numeric_limits<qint64>::max());
}

ExclusiveDownloadFile::Opening ExclusiveDownloadFile::openName(bool create, qint64 keepAtMost)
{
    close();
    const QByteArray name = QFile::encodeName(m_path);
    // Once a planted name is removed, the file is made anew: whatever is put
    // back at the name meanwhile is found, not opened.
    bool makeAnew = false;
    // A file renamed away under us is opened again by its name; a few turns
    // are plenty, since each one means another transfer has just finished or
    // something was planted again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Never through a link planted at the name: its target is not ours to
        // cut. Not blocking, should the name be a pipe.
        int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        if (create)
            flags |= makeAnew ? O_CREAT | O_EXCL : O_CREAT;
        const int handle = ::open(name.constData(), flags, 0666);
        if (handle < 0 && create && (errno == ELOOP || errno == EEXIST)) {
            // A link is no download of ours: it goes, and a file of our own
            // takes its name.
            if (errno == ELOOP)
                ::unlink(name.constData());
            makeAnew = true;
            continue;
        }
        if (handle < 0) {
            m_error = errno == ELOOP ? QStringLiteral("the temporary file is a link")
                                     : systemError(errno);
            return Opening::Failed;
        }
        struct stat opened = {};
        if (::fstat(handle, &opened) != 0) {
            m_error = systemError(errno);
            ::close(handle);
            return Opening::Failed;
        }
        if (!isOwnSingleFile(opened)) {
            ::close(handle);
            if (!create) {
                m_error = QStringLiteral("the temporary file is no file of a download");
                return Opening::Failed;
            }
            // Planted: its name goes (while it still names what was opened)
            // and a file of our own takes it; the planted file stays as it is.
            removeNameOf(name, opened);
            makeAnew = true;
            continue;
        }
        ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
        auto file = std::make_unique<QFile>(m_path);
        if (!file->open(handle, QIODevice::ReadWrite | QIODevice::Unbuffered,
                        QFileDevice::AutoCloseHandle)) {
            ::close(handle);
            m_error = file->errorString();
            return Opening::Failed;
        }
        int lockError = 0;
        do {
            lockError = ::flock(file->handle(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        } while (lockError == EINTR);
        if (lockError == EWOULDBLOCK)
            return Opening::HeldByAnother;
        // A file system that takes no locks at all still gets its download,
        // written as it always was.
        if (lockError != 0)
            IMLOG_WARN << "ExclusiveDownloadFile: no hold on " << m_path << ": "
                       << systemError(lockError);
        if (!namesOpenFile(name, file->handle())) {
            if (!create) {
                m_error = QStringLiteral("the temporary file was replaced");
                return Opening::Failed;
            }
            makeAnew = false;
            continue;
        }
        // Only what lies past the bytes kept is cut. A file cut to nothing is
        // one ext4 writes out whole when it is closed (its guard for files
        // rewritten in place): cutting a file just made would cost the end of
        // every download.
        const qint64 kept = qBound<qint64>(0, keepAtMost, file->size());
        if ((file->size() > kept && !file->resize(kept)) || !file->seek(kept)) {
            m_error = file->errorString();
            return Opening::Failed;
        }
        m_file = std::move(file);
        return Opening::Opened;
    }
    m_error = QStringLiteral("the file kept changing while it was opened");
    return Opening::Failed;
}

bool ExclusiveDownloadFile::isAtItsName() const
{
    return m_file && namesOpenFile(m_path, m_file->handle());
}

bool ExclusiveDownloadFile::moveOnto(const QString &target)
{
    if (!isAtItsName()) {
        m_error = QStringLiteral("the temporary file was replaced");
        return false;
    }
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(target);
    if (!moveByExchange(from, to))
        return false;
    m_path = target;
    return true;
}

bool ExclusiveDownloadFile::moveByExchange(const QByteArray &from, const QByteArray &to)
{
    // A target that comes or goes meanwhile is looked at again; a few turns
    // are plenty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat previous = {};
        const bool targetThere = ::lstat(to.constData(), &previous) == 0;
        if (targetThere && S_ISDIR(previous.st_mode)) {
            m_error = systemError(EISDIR);
            return false;
        }
        // The old target, if any, takes the path's name and stays there until
        // the open file is proven at the target.
        const unsigned int how = targetThere ? RENAME_EXCHANGE : RENAME_NOREPLACE;
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), how) != 0) {
            const int moveError = errno;
            if ((targetThere && moveError == ENOENT) || (!targetThere && moveError == EEXIST))
                continue;
            if (moveError != EINVAL && moveError != ENOSYS) {
                m_error = systemError(moveError);
                return false;
            }
            // A file system that cannot exchange names: a plain rename, which
            // replaces the old target at once (docs/http-clients.md names the
            // race this leaves open).
            if (::rename(from.constData(), to.constData()) != 0) {
                m_error = systemError(errno);
                return false;
            }
            if (!namesOpenFile(to, m_file->handle())) {
                // What the rename put there is not ours, and not ours to remove.
                m_error = QStringLiteral("the temporary file was replaced");
                return false;
            }
            return true;
        }
        if (!namesOpenFile(to, m_file->handle())) {
            // The path was exchanged for another file between the check and
            // the move: the move is undone, and nothing is removed.
            ::renameat2(AT_FDCWD, to.constData(), AT_FDCWD, from.constData(), how);
            m_error = QStringLiteral("the temporary file was replaced");
            return false;
        }
        // Proven in place: the old target goes, while it is still what the
        // exchange put at the path.
        if (targetThere)
            removeNameOf(from, previous);
        return true;
    }
    m_error = QStringLiteral("the target kept changing while the file was moved");
    return false;
}

void ExclusiveDownloadFile::removeName()
{
    if (isAtItsName())
        ::unlink(QFile::encodeName(m_path).constData());
}

void ExclusiveDownloadFile::close()
{
    if (m_file)
        m_file->close();
    m_file.reset();
}
