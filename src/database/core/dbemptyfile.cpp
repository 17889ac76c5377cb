/*
 * Makes a missing file with one exclusive create, so a file already there is never opened or
 * changed.
 */
#include "core/dbemptyfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool DBEmptyFile::ensure(const QString &dirPath, const QString &filePath)
{
    if (!QFileInfo(dirPath).isDir())
        QDir().mkpath(dirPath);
    if (QFileInfo::exists(filePath))
        return true;
    const QByteArray nativePath = QFile::encodeName(filePath);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    // Another process may create the file between the check above and this open; EEXIST then still
    // means it exists.
    if (fd < 0)
        return errno == EEXIST;
    // The umask may have taken bits of 0600 away; the owner keeps both.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}
