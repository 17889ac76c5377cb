#pragma once

#include <QByteArray>
#include <QString>

// Judges the storage's answer to a download before any of its body goes into
// the file, so that a download reported done holds the file the service
// describes, whole. A 206 must continue the bytes held (its first byte is the
// offset asked for), reach the file's last byte, name a total that is the
// file's size where the request gives one, and carry a Content-Length that is
// its range's; a 200 is the whole file again, of the file's size where the
// request or its Content-Length gives one. end() is then the size the file
// has once the body is in, which the body must neither pass nor fall short of.
// A 206 whose total is unknown ("*") shows no end of the file: it is taken
// only where the request gives the file's size, or its hash, which proves the
// file whole at the end.
class DownloadAnswerCheck
{
public:
    // A body whose size neither the request nor the answer states (a chunked
    // 200) ends here.
    static constexpr qint64 kUnsizedBodyBytes = qint64(1) << 30;

    // `offset`: the bytes held, asked to be continued ("Range: bytes=<offset>-";
    // 0 when the whole file is asked for). `expectedSize`: the file's size as
    // the request gives it, -1 when it does not. `hashGiven`: the request
    // gives the file's hash, which the whole file is checked against.
    DownloadAnswerCheck(qint64 offset, qint64 expectedSize, bool hashGiven = false);

    // False with error() when the answer cannot go into the file.
    // `contentLength` is -1 when the answer has none.
    bool judge(int status, const QByteArray &contentRange, qint64 contentLength);

    // Where the body starts in the file: the offset, or 0 when a 200 starts
    // the file over.
    qint64 start() const { return m_start; }
    // The file's size once the whole body is in; -1 when nothing says.
    qint64 end() const { return m_end; }
    // The most the file may hold once the body is in, past which the body
    // stops: end(), or the cap where nothing states a size.
    qint64 bodyLimit() const { return m_end >= 0 ? m_end : kUnsizedBodyBytes; }
    QString error() const { return m_error; }

private:
    bool judgeRange(const QByteArray &contentRange, qint64 contentLength);
    bool refuse(const QString &error);

    qint64 m_offset = 0;
    qint64 m_expectedSize = -1;
    bool m_hashGiven = false;
    qint64 m_start = 0;
    qint64 m_end = -1;
    QString m_error;
};
