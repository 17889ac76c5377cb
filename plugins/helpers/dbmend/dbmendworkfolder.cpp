#include "dbmendworkfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrefix[] = ".dbmend-";

// The folder's name: the prefix and the six characters mkdtemp chooses.
bool isFolderName(const QString &name)
{
    static const QRegularExpression folder(QStringLiteral("^\\.dbmend-[A-Za-z0-9]{6}$"));
    return folder.match(name).hasMatch();
}

// What a repair makes in its folder: the working copy and the rebuilt file
// with SQLite's side files, the integrity check's copies of either, and the
// temporary file a copy is written to before it takes its name.
bool isEntryName(const QString &name)
{
    static const QRegularExpression entry(
        QStringLiteral("^((copy|rebuilt)\\.db|\\.(copy|rebuilt)\\.db\\.check-[A-Za-z0-9]{6})"
                       "(-journal|-wal|-shm)?$|^qt_temp\\.[A-Za-z0-9]{6}$"));
    return entry.match(name).hasMatch();
}

// Whether the descriptor still is the folder of that name: a folder another
// run removed as a leftover before it was locked is not.
bool namesDescriptor(const QString &path, int descriptor)
{
    struct stat byName {};
    struct stat byDescriptor {};
    return ::lstat(QFile::encodeName(path).constData(), &byName) == 0
        && ::fstat(descriptor, &byDescriptor) == 0 && byName.st_dev == byDescriptor.st_dev
        && byName.st_ino == byDescriptor.st_ino;
}

// The entries of the folder open at `descriptor` when every one is a
// regular file a repair makes; false otherwise.
bool repairEntries(int descriptor, QStringList *entries)
{
    const int listing = ::dup(descriptor);
    DIR *folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!folder) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    bool ours = true;
    while (const dirent *entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        struct stat status {};
        ours = ::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && isEntryName(name);
        if (!ours)
            break;
        entries->append(name);
    }
    ::closedir(folder);
    return ours;
}

} // namespace

DbMendWorkFolder::DbMendWorkFolder(const QString &besideFile)
{
    const QString base = QFileInfo(besideFile).absolutePath() + QLatin1Char('/')
        + QLatin1String(kPrefix) + QStringLiteral("XXXXXX");
    // A few tries: another run may take a fresh folder for a leftover.
    for (int attempt = 0; attempt < 3 && m_descriptor < 0; ++attempt) {
        QByteArray name = QFile::encodeName(base);
        // mkdtemp makes the folder owner-only and never takes one that exists.
        if (!::mkdtemp(name.data()))
            return;
        const QString path = QFile::decodeName(name);
        const int descriptor = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
            && namesDescriptor(path, descriptor)) {
            m_descriptor = descriptor;
            m_path = path;
            return;
        }
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

DbMendWorkFolder::~DbMendWorkFolder()
{
    if (m_descriptor < 0)
        return;
    // Removed while still held, so that no other run takes it for a leftover.
    QDir(m_path).removeRecursively();
    ::close(m_descriptor);
}

int DbMendWorkFolder::removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names
        = dir.entryList({ QLatin1String(kPrefix) + QLatin1Char('*') },
                        QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString &name : names) {
        if (!isFolderName(name))
            continue;
        const QString path = dir.absoluteFilePath(name);
        // A link is not followed: only a folder of that name is a leftover.
        const int descriptor = ::open(QFile::encodeName(path).constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat status {};
        QStringList entries;
        // Held: a repair works in it now.
        if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == ::geteuid() && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
            && namesDescriptor(path, descriptor) && repairEntries(descriptor, &entries)) {
            for (const QString &entry : qAsConst(entries))
                ::unlinkat(descriptor, QFile::encodeName(entry).constData(), 0);
            removed += ::rmdir(QFile::encodeName(path).constData()) == 0 ? 1 : 0;
        }
        ::close(descriptor);
    }
    return removed;
}
