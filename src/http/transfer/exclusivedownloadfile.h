#pragma once

#include <QString>

#include <memory>

class QFile;

// The file a download writes (the target's ".tmp"), open for one transfer at
// a time. A second transfer of the same target finds it held and is told so,
// instead of cutting, removing or renaming the file the first one is still
// writing. The hold is flock(2) on the open file: it stays with the file when
// its holder renames or removes it, and ends when the file is closed (or the
// process ends), so nothing is left behind to clean up.
class ExclusiveDownloadFile
{
public:
    enum class Opening { Opened, HeldByAnother, Failed };

    explicit ExclusiveDownloadFile(const QString &path);
    ~ExclusiveDownloadFile();
    ExclusiveDownloadFile(const ExclusiveDownloadFile &) = delete;
    ExclusiveDownloadFile &operator=(const ExclusiveDownloadFile &) = delete;

    // Opens the file (made when missing, never through a symbolic link,
    // unbuffered, so a failed write shows at once), takes the hold, keeps no
    // more than its first `keepAtMost` bytes and stands at the end of what it
    // kept (the file's pos()).
    Opening open(qint64 keepAtMost);
    // The open file; null before open() succeeds and after close().
    QFile *file() const { return m_file.get(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // Whether the path still names the open file, a regular file: another
    // process may have put something else (a link, a folder, a pipe, another
    // file) in its place.
    bool isAtItsName() const;
    // Moves the open file over `target` (rename(2), the old target stays when
    // it fails) only while the path still names it, and checks that `target`
    // names it afterwards; the path is then `target`. False with
    // errorString() when the name holds another file or the rename fails.
    bool moveOnto(const QString &target);
    // Removes the path only while it names the open file: whatever else took
    // its place is not ours to remove.
    void removeName();
    // Closes the file, which ends the hold.
    void close();

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
    QString m_error;
};
