/*
 * Builds a gzip body by streaming it through zlib: the head, then the fill in pieces of at most 1
 * MiB, then the tail. One deflate stream runs through all of them, so the output is a single gzip
 * member and only that compressed output grows in memory.
 */
#include "gzipbody.h"

#include <zlib.h>

namespace {

const qint64 kFillPiece = 1024 * 1024;

bool deflatePiece(z_stream *stream, const QByteArray &piece, int flush, QByteArray *out)
{
    stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
    stream->avail_in = uInt(piece.size());
    char buffer[16384];
    // A full output buffer may mean more is pending, so the loop runs until deflate leaves room.
    // An extra call that finds nothing to do returns Z_BUF_ERROR, which is harmless and passes.
    do {
        stream->next_out = reinterpret_cast<Bytef *>(buffer);
        stream->avail_out = sizeof buffer;
        const int result = deflate(stream, flush);
        if (result == Z_STREAM_ERROR)
            return false;
        out->append(buffer, int(sizeof buffer - stream->avail_out));
    } while (stream->avail_out == 0);
    return true;
}

} // namespace

QByteArray GzipBody::make(const QByteArray &head, char fill, qint64 fillBytes,
                          const QByteArray &tail)
{
    z_stream stream {};
    // 16 + 15 window bits: the gzip wrapper, header and trailer included.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return QByteArray();
    QByteArray out;
    bool ok = deflatePiece(&stream, head, Z_NO_FLUSH, &out);
    const QByteArray piece(int(qMin(fillBytes, kFillPiece)), fill);
    for (qint64 left = fillBytes; ok && left > 0; left -= piece.size())
        ok = deflatePiece(&stream, left >= piece.size() ? piece : piece.left(int(left)), Z_NO_FLUSH,
                          &out);
    ok = ok && deflatePiece(&stream, tail, Z_FINISH, &out);
    deflateEnd(&stream);
    return ok ? out : QByteArray();
}
