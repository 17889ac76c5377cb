#pragma once

#include <QString>

// The scratch copy an integrity check reads instead of the file itself:
// ".<file name>.check-XXXXXX" beside the file, owner-only, held by an
// advisory lock for as long as its check lives. When it goes it removes
// itself with what SQLite may have made beside it ("-journal", "-wal",
// "-shm"). A copy that no check holds is what a killed check left: the next
// check of the same file removes it (removeLeftovers), and nothing else.
class DBCheckCopy
{
public:
    explicit DBCheckCopy(const QString &filePath);
    ~DBCheckCopy();
    DBCheckCopy(const DBCheckCopy &) = delete;
    DBCheckCopy &operator=(const DBCheckCopy &) = delete;

    // False when the copy could not be made (a full disk, a folder that
    // cannot be written).
    bool isMade() const { return m_descriptor >= 0; }
    QString path() const { return m_path; }

    // Removes the copies of `filePath` no check holds and their companions;
    // returns how many files went.
    static int removeLeftovers(const QString &filePath);

private:
    QString m_path;
    int m_descriptor = -1;
};
