#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// The bytes of a picture's headers, read from the picture's start through a
// window, so that walking many small blocks costs one read per window rather
// than one per block. A device that can seek is put back where it was
// whatever is read, so that the decoder goes on as if nothing had been read;
// on one that cannot, only the first bytes are seen (peeked, not read).
class PictureBytes
{
public:
    explicit PictureBytes(QIODevice *device);
    ~PictureBytes();
    PictureBytes(const PictureBytes &) = delete;
    PictureBytes &operator=(const PictureBytes &) = delete;

    bool usable() const;
    bool isSequential() const;
    // The bytes after the picture's start, -1 when a stream does not tell.
    qint64 size() const;

    // Exactly `count` bytes at `offset` from the start, or null when the
    // picture ends first. Valid until the next call.
    const uchar *at(qint64 offset, qint64 count);
    // The bytes from `offset` that one read brings in (at least one), or null
    // at the end.
    const uchar *run(qint64 offset, qint64 *length);

private:
    bool load(qint64 offset, qint64 count);

    QIODevice *m_device;
    qint64 m_start;
    QByteArray m_window;
    qint64 m_windowStart = 0;
    bool m_moved = false;
};
