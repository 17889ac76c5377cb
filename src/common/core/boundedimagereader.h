#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QIODevice;
class QImageReader;

// The one way a picture from outside (a pack entry, a download, a peer's head
// picture, a picture the user adds) is decoded. A few kilobytes of PNG or GIF
// can declare a picture of billions of pixels, which a whole decode would
// allocate. The size is read from the header first and a picture beyond the
// bounds is never decoded: each side at most kMaxSide pixels, at most
// kMaxPixels pixels (256 MiB once shown at 32 bits per pixel), and at most
// kMaxBytes for the decoded picture, its depth counted (a 16-bit PNG takes 8
// bytes a pixel). (Qt 5.15 has no QImageReader::setAllocationLimit.)
//
// Only the formats the program shows are read: PNG, JPEG, GIF, BMP, ICO and
// WebP, and XPM besides for a picture the user adds of their own. The format
// is known by the picture's first bytes before any decoder is asked; any other
// content is refused without asking Qt's handlers or plug-ins, some of which
// decode a whole picture only to tell whether they can read it. A file's
// suffix never chooses the decoder.
//
// The size that counts is the one the decoder allocates, which a container's
// own header does not always tell: an icon's directory names a size while its
// entry holds a PNG of any size, and a GIF's decoder allocates its logical
// screen whatever size its first frame is said to have. Those headers are
// walked here, every entry of an icon included, and the walk reads a file as
// the decoder does or refuses it: an ambiguity is a refusal. So a GIF whose
// graphic control or application extension begins with an empty sub-block
// (Qt's decoder takes the byte after it for one more block's size), a GIF
// without a frame, an icon of more than kMaxIconEntries entries or whose
// entries lie in its directory, past the file's end or over each other, a
// WebP whose extended header is not its first chunk and an XPM whose values
// are not where Qt's handler reads them are refused.
//
// The decoder's own work is bounded too, before it starts: what it holds
// besides the picture (a progressive JPEG's coefficients, a WebP's planes)
// counts in the decoded bytes; a JPEG of more than kMaxJpegScans scans or
// kMaxJpegSegments segments, a PNG or WebP of more than kMaxChunks chunks and
// an XPM of more than kMaxXpmColours colours are refused. Headers are read
// through a window of bytes, so that a GIF's blocks are walked once in a few
// reads.
//
// What a decoder keeps of a picture besides its pixels is bounded the same
// way, as the decoder holds it: a PNG's texts (zTXt and compressed iTXt
// inflated), its colour profile (iCCP, inflated), suggested palettes and
// EXIF, every PNG entry of an icon included; a JPEG's comments, EXIF and XMP
// (APP1) and colour profile (APP2); a WebP's colour profile, EXIF and XMP.
// A picture that keeps more than kMaxMetadataBytes of them is refused, so a
// few kilobytes of zTXt inflating to gigabytes are never handed to the
// decoder; a compressed chunk is inflated here only as far as that limit,
// and is not kept. A short comment or an ordinary colour profile passes.
// A stream (a device that cannot seek) is seen only through its first bytes:
// a PNG, JPEG or WebP whose chunks go on past them is refused.
//
// An animation (GIF, WebP) is played only when playing it fits the same bound:
// its canvas counts once for each copy a player holds (the picture it draws
// on, the disposal buffer, the frame it hands over and the pixmap made of it),
// and its canvas has at most kMaxAnimationPixels, so that no frame keeps the
// GUI thread that draws it for long.
class BoundedImageReader
{
public:
    BoundedImageReader() = delete;

    // Where a picture comes from, which decides the formats it is read in.
    enum Origin {
        FromOutside, // PNG, JPEG, GIF, BMP, ICO, WebP
        AddedByUser, // the same and XPM
    };

    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(8192) * 8192;
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;
    // Encoders write about ten scans for a progressive picture; each scan is
    // one more pass of the decoder over the whole picture.
    static constexpr int kMaxJpegScans = 64;
    // Empty segments and chunks take a few bytes each but cost the decoder
    // as much as full ones: libjpeg walks the list of the segments it keeps
    // (comments, EXIF, colour profiles) for each new one, libwebp's demuxer
    // keeps a record of every chunk and Qt reads the chunks after a PNG's
    // picture one at a time. A photo has a few dozen JPEG segments, its scans
    // and tables included; a WebP a few chunks and an animation one a frame;
    // a PNG within the bounds fewer than 33,000 (8 KiB of picture data each).
    static constexpr int kMaxJpegSegments = 1024;
    static constexpr int kMaxChunks = 65536; // of a PNG or WebP
    // Icons hold a few sizes of one picture.
    static constexpr int kMaxIconEntries = 64;
    // Qt's handler parses each colour's name in turn; two characters a pixel
    // name fewer than 9,000 colours.
    static constexpr int kMaxXpmColours = 8192;
    // Each frame is converted and scaled on the GUI thread: one of this many
    // pixels takes some ten milliseconds there, 64 times as many over a second.
    static constexpr qint64 kMaxAnimationPixels = qint64(1024) * 1024;
    // Texts, colour profiles and EXIF of a photo take some kilobytes, an
    // editor's XMP or a camera's depth map in XMP a few megabytes.
    static constexpr qint64 kMaxMetadataBytes = qint64(4) * 1024 * 1024;

    // The bytes a picture of this size and format takes once decoded; -1 for
    // an empty size or an unknown format. (The path form below counts what the
    // decoder holds besides as well.)
    static qint64 decodedBytes(const QSize &size, QImage::Format format);
    static bool fitsBounds(const QSize &size, QImage::Format format = QImage::Format_ARGB32);

    // The format the file's first bytes name among those read for `origin`
    // ("png", "jpeg", "gif", "bmp", "ico", "webp", "xpm"), or an empty one.
    static QByteArray formatOf(const QString &path, Origin origin = FromOutside);
    // The same for the bytes an open device holds from its position, which
    // is left where it was.
    static QByteArray formatOf(QIODevice *device, Origin origin = FromOutside);

    // Whether the reader's picture is in a format read for `origin` and
    // declares a size within the bounds. The reader, not yet used, is set to
    // decode the format its device's content names, whatever it was given.
    static bool fitsBounds(QImageReader *reader, Origin origin = FromOutside);
    // The same for a file.
    static bool fitsBounds(const QString &path, Origin origin = FromOutside);

    // The bytes decoding the file's picture allocates, the picture and what
    // the decoder holds besides: -1 when it is no picture read for `origin`,
    // its size cannot be known, or it lies beyond the bounds.
    static qint64 decodedBytes(const QString &path, Origin origin = FromOutside);

    // True only for a picture whose header declares a size or work beyond the
    // bounds, or that is refused as ambiguous: a file that is no picture, or
    // whose size is unknown, is not "oversized".
    static bool isOversized(const QString &path, Origin origin = FromOutside);

    // The format ("gif" or "webp") to play the file's animation in, to be
    // given to the player; empty when it is no animation or playing it does
    // not fit the bounds.
    static QByteArray playableFormat(const QString &path, Origin origin = FromOutside);

    // The decoded picture, or a null one when it cannot be read, is in no
    // format read for `origin`, or declares a size beyond the bounds. A
    // non-empty `format` ("jpg" is "jpeg") must be the one the content names.
    static QImage read(QImageReader *reader, Origin origin = FromOutside);
    static QImage read(const QString &path, const QByteArray &format = QByteArray(),
                       Origin origin = FromOutside);
    static QPixmap readPixmap(const QString &path, Origin origin = FromOutside);
};
