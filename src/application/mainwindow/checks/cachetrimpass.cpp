#include "cachetrimpass.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Deeper than any cache the program writes; a loop cannot arise without
// links, which are not followed, but the walk stays bounded regardless.
const int kMaxDepth = 64;

} // namespace

CacheTrimPass::CacheTrimPass(const QString &folder, const Rule &rule,
                             const QStringList &excluded)
    : m_folder(folder)
    , m_rule(rule)
    , m_excluded(excluded)
{
}

void CacheTrimPass::walk(const QString &folder, int depth)
{
    const QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                            QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (depth < kMaxDepth)
                walk(entry.absoluteFilePath(), depth + 1);
            continue;
        }
        if (!entry.isFile())
            continue;
        const QString path = entry.absoluteFilePath();
        if (m_excluded.contains(path) || m_excluded.contains(entry.fileName()))
            continue;
        m_totalSize += entry.size();
        m_files.append({ path, entry.lastModified().toMSecsSinceEpoch() });
    }
}

int CacheTrimPass::run(void (*between)())
{
    m_files.clear();
    m_totalSize = 0;
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return 0;
    walk(QFileInfo(m_folder).absoluteFilePath(), 0);
    if (m_rule.sizeAbove >= 0 && m_totalSize <= m_rule.sizeAbove)
        return 0;
    if (m_files.size() <= m_rule.keep)
        return 0;
    if (m_rule.oldestFirst) {
        std::stable_sort(m_files.begin(), m_files.end(),
                         [](const CachedFile &a, const CachedFile &b) {
                             return a.modifiedMs < b.modifiedMs;
                         });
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
