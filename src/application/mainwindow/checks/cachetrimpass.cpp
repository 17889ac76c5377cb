#include "cachetrimpass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Deeper than any cache the program writes; a loop cannot arise without
// links, which are not followed, but the walk stays bounded regardless.
const int kMaxDepth = 64;

} // namespace

CacheTrimPass::CacheTrimPass(const QString &folder, const Rule &rule, const QStringList &excluded)
    : m_folder(folder)
    , m_rule(rule)
    , m_excluded(excluded)
{ }

void CacheTrimPass::walk(const QString &folder, int depth)
{
    // One status read per entry, of the entry itself: a link is seen as a
    // link and never followed. Hidden entries are skipped, as a listing does.
    const QByteArray encodedFolder = QFile::encodeName(folder);
    DIR *dir = ::opendir(encodedFolder.constData());
    if (!dir)
        return;
    struct Entry
    {
        QString name;
        bool isDir;
        qint64 size;
        qint64 modifiedMs;
    };
    QVector<Entry> entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent *found = ::readdir(dir)) {
        if (found->d_name[0] == '.')
            continue;
        struct stat status;
        if (::fstatat(dirFd, found->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isDir = S_ISDIR(status.st_mode);
        if (!isDir && !S_ISREG(status.st_mode))
            continue;
        entries.append({ QFile::decodeName(found->d_name), isDir, qint64(status.st_size),
                         qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000 });
    }
    ::closedir(dir);
    // The order of a listing: by name, without regard to case.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (const Entry &entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry.name;
        if (entry.isDir) {
            if (depth < kMaxDepth)
                walk(path, depth + 1);
            continue;
        }
        if (m_excluded.contains(path) || m_excluded.contains(entry.name))
            continue;
        m_totalSize += entry.size;
        m_files.append({ path, entry.modifiedMs });
    }
}

int CacheTrimPass::run(void (*between)())
{
    m_files.clear();
    m_totalSize = 0;
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return 0;
    walk(QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath()), 0);
    if (m_rule.sizeAbove >= 0 && m_totalSize <= m_rule.sizeAbove)
        return 0;
    if (m_files.size() <= m_rule.keep)
        return 0;
    if (m_rule.oldestFirst) {
        std::stable_sort(
            m_files.begin(), m_files.end(),
            [](const CachedFile &a, const CachedFile &b) { return a.modifiedMs < b.modifiedMs; });
    }
    const int surplus = m_files.size() - m_rule.keep;
    int deleted = 0;
    for (int i = 0; i < surplus; ++i) {
        // Removing a path never follows a link that replaced the file since.
        if (QFile::remove(m_files.at(i).path))
            ++deleted;
        if (between && i % 50 == 0)
            between();
    }
    return deleted;
}
