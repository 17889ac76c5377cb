#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One trimming pass over a cache folder: walks it (sub-folders included, in
// name order without regard to case, hidden entries skipped), counts every
// file not excluded, and deletes the files beyond the count to keep. Symbolic
// links are neither followed, counted nor deleted, so nothing outside the
// folder is touched. A file that cannot be deleted stays, silently.
class CacheTrimPass
{
public:
    struct Rule
    {
        // Files kept: the last `keep` of the list.
        int keep = 0;
        // Trim only when the files' total size is above this; negative: always.
        qint64 sizeAbove = -1;
        // Oldest first (by last change) instead of the walk's order.
        bool oldestFirst = false;
    };

    // `excluded` holds full paths or bare file names, matched exactly.
    CacheTrimPass(const QString &folder, const Rule &rule, const QStringList &excluded);

    // Walks, then deletes; returns how many files were deleted. `between` runs
    // after every fiftieth deletion (the first included).
    int run(void (*between)() = nullptr);

private:
    struct CachedFile
    {
        QString path;
        qint64 modifiedMs = 0;
    };
    void walk(const QString &folder, int depth);

    QString m_folder;
    Rule m_rule;
    const QStringList &m_excluded;
    QVector<CachedFile> m_files;
    qint64 m_totalSize = 0;
};
