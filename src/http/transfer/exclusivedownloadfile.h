#pragma once

#include <QString>

#include <memory>

class QFile;
struct stat;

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
    // kept (the file's pos()). Only a download's own file is written: one
    // regular file of the user under this one name. Anything else found at
    // the name (a link, a second name of another file, another user's file,
    // a pipe) is planted: the name is removed and a new file made in its
    // place, and what was there is never written.
    Opening open(qint64 keepAtMost);
    // Opens the file a finished download left at the name, to move it: only
    // a download's own file (as above) that no transfer holds; nothing is
    // made, cut or removed. Failed when the name holds anything else.
    Opening openFinished();
    // The open file; null before open() succeeds and after close().
    QFile *file() const { return m_file.get(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // Whether the path still names the open file, a regular file: another
    // process may have put something else (a link, a folder, a pipe, another
    // file) in its place.
    bool isAtItsName() const;
    // Moves the open file over `target` only while the path still names it.
    // The file that was at the target stays until the open file is proven in
    // its place: the two names are exchanged in one step (renameat2), and
    // what was at the target is removed afterwards only while it is still
    // what the exchange put at the path. Should the path have been exchanged
    // for another file between the check and the move, the move is undone and
    // nothing is removed. The path is then `target`. False with errorString()
    // when the name holds another file or the move fails; a folder at the
    // target is never replaced.
    bool moveOnto(const QString &target);
    // Removes the path only while it names the open file: whatever else took
    // its place is not ours to remove.
    void removeName();
    // Closes the file, which ends the hold.
    void close();

    // Whether a file so described is one a download may write: a regular
    // file of the user under one name only (a second name is a way into a
    // file elsewhere; another user's file is theirs).
    static bool isOwnSingleFile(const struct stat &status);
    // Removes `path` only while it names the file so described (device and
    // inode): whatever took its name meanwhile stays.
    static void removeNameOf(const QByteArray &path, const struct stat &status);

private:
    Opening openName(bool create, qint64 keepAtMost);
    bool moveByExchange(const QByteArray &from, const QByteArray &to);

    QString m_path;
    std::unique_ptr<QFile> m_file;
    QString m_error;
};
