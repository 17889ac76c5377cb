#include "transfer/exclusivedownloadfile.h"

#include "log/clogmanger.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Whether `path` itself (not what a link there names) is the regular file
// open as `handle`: the holder may have renamed or removed it between our
// open and our hold, or someone put another file in its place.
bool namesOpenFile(const QString &path, int handle)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(handle, &opened) == 0
        && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && S_ISREG(opened.st_mode)
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

ExclusiveDownloadFile::ExclusiveDownloadFile(const QString &path)
    : m_path(path)
{ }

ExclusiveDownloadFile::~ExclusiveDownloadFile()
{
    close();
}

ExclusiveDownloadFile::Opening ExclusiveDownloadFile::open(qint64 keepAtMost)
{
    close();
    // A file renamed away under us is opened again by its name; a few turns
    // are plenty, since each one means another transfer has just finished.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Never through a link planted at the name: its target is not ours to cut.
        const int handle = ::open(QFile::encodeName(m_path).constData(),
                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (handle < 0 && errno == ELOOP) {
            // A link is no download of ours: it goes, and a file of our own
            // takes its name.
            QFile::remove(m_path);
            continue;
        }
        if (handle < 0) {
            m_error = systemError(errno);
            return Opening::Failed;
        }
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
        if (!namesOpenFile(m_path, file->handle())) {
            struct stat opened = {};
            if (::fstat(file->handle(), &opened) == 0 && !S_ISREG(opened.st_mode)) {
                // A pipe or a device at the name is nothing to write a file into.
                m_error = QStringLiteral("the temporary file is no regular file");
                return Opening::Failed;
            }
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
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData())
        != 0) {
        m_error = systemError(errno);
        return false;
    }
    m_path = target;
    if (!isAtItsName()) {
        // The name was swapped between the check and the rename: what the
        // rename put at the target is not the file written, and goes.
        ::unlink(QFile::encodeName(target).constData());
        m_error = QStringLiteral("the temporary file was replaced");
        return false;
    }
    return true;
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
