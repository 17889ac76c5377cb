#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

// Keeps the ".cfg" resume record of one download: an ini file (the settings
// reader's format, so QSettings reads it) with the download's values under
// "/FileInfo/...". The record is opened once, through its own handle and
// never through a symbolic link, and each write puts the record's own few
// hundred bytes in place over the handle, whatever the file held before.
// Writes go to the configuration writer's thread without piling up: a write
// that is still waiting is replaced by the newer state, never queued behind
// it, so at most one write of the file is pending at any time. finish()
// writes the final state on the caller's thread and makes sure no earlier
// write is applied after it.
class ResumeFileWriter
{
public:
    // A record is a few hundred bytes; a file at its name holding more than
    // this is no record of ours: it is not read, and is cut when written.
    static constexpr qint64 kMaxRecordBytes = 64 * 1024;

    explicit ResumeFileWriter(const QString &path);
    ~ResumeFileWriter();
    ResumeFileWriter(const ResumeFileWriter &) = delete;
    ResumeFileWriter &operator=(const ResumeFileWriter &) = delete;

    // Opens the record (made when missing). Anything but a download's own
    // file at the name (a symbolic link, a pipe, a second name of a file
    // elsewhere, another user's file) is removed, never read nor written, and
    // a record made anew takes its place. With `readHeld` the values it holds are read
    // (heldValue()) when it is within kMaxRecordBytes. False with
    // errorString() when no record can be kept (a folder at the name, a
    // folder that cannot be written).
    bool open(bool readHeld);
    // A value the record held when it was opened ("/FileInfo/validator");
    // empty when it held none.
    QString heldValue(const QString &key) const;
    QString path() const;
    QString errorString() const;

    // Queues `values` (keys such as "/FileInfo/TransferedSize").
    void update(const QVariantMap &values);
    // Writes `values` now; later updates are ignored.
    void finish(const QVariantMap &values);
    // Drops what is pending and removes the record, while its name still
    // names it; later updates are ignored.
    void discard();

    // The most writes of one file that were ever waiting at once (for the
    // benchmark; 1 when the writer keeps up or coalesces).
    static int longestQueue();

    // The record's text for `values`, and the values of such a text (what
    // the settings reader makes of it, for the strings written here).
    static QByteArray recordText(const QVariantMap &values);
    static QVariantMap recordValues(const QByteArray &text);

private:
    struct State;
    std::shared_ptr<State> m_state;
    QVariantMap m_held;
    QString m_error;
};
