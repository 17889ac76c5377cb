#include "qcefview/pictureexport.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/wholefilecommit.h"
#include "log/clogmanger.h"
#include "qcefview/cefviewbrowserapp/localpicturefolders.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The source opened once, never through a link in its last part, and checked
// as it was opened: a regular file whose real path lies below one of the
// folders. Everything after reads this open file, whatever the path names by
// then. A relative path would name a file of whatever folder the program runs
// in: refused.
bool openInReach(const QString &source, const QStringList &reach, QFile *file)
{
    if (!QFileInfo(source).isAbsolute())
        return false;
    const int descriptor = ::open(QFile::encodeName(source).constData(),
                                  O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status = {};
    const QString opened
        = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || !LocalPictureFolders::isBelowAny(opened, reach)
        || !file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

// The picture type the bytes hold by their first bytes; empty for no picture
// the page can show. No image handler is asked.
QByteArray pictureFormat(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return BoundedImageReader::formatOf(&buffer);
}

QImage decoded(QByteArray *bytes, const QByteArray &format)
{
    QBuffer buffer(bytes);
    QImageReader reader(&buffer, format);
    return BoundedImageReader::read(&reader);
}

} // namespace

void PictureExport::saveShownPicture(const QString &address, const QStringList &pageFolders)
{
    const QString source = sourcePath(address);
    const QString suffix = suffixOf(source);
    const QString proposed = QObject::tr("lumexPhoto")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + suffix;
    // Qt's own dialog, the same on every desktop.
    const QString target = QFileDialog::getSaveFileName(nullptr, QObject::tr("saveas"), proposed,
                                                        CommonFun::getImageFileFilter(suffix),
                                                        nullptr, QFileDialog::DontUseNativeDialog);
    if (target.isEmpty())
        return;
    writePicture(source, target, suffix, pageFolders + LocalPictureFolders::folders());
}

QString PictureExport::sourcePath(const QString &address)
{
    // As UTF-8, so a name the page did not percent-encode keeps its characters.
    QString path = QUrl::fromPercentEncoding(address.toUtf8());
    // "file:///home/x" names "/home/x": removing the prefix would make it relative.
    path.replace(QStringLiteral("file:///"), QStringLiteral("/"));
    return path;
}

QString PictureExport::suffixOf(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot);
}

bool PictureExport::writePicture(const QString &source, const QString &target,
                                 const QString &suffix, const QStringList &reach)
{
    QFile file;
    QByteArray bytes;
    if (openInReach(source, reach, &file))
        bytes = file.readAll();
    const QByteArray format = file.error() == QFileDevice::NoError ? pictureFormat(bytes)
                                                                   : QByteArray();
    const bool animated = suffix.toLower().contains(QLatin1String("gif")) || format == "gif";
    const QImage picture = format.isEmpty() || animated ? QImage() : decoded(&bytes, format);
    bool written = false;
    if (format.isEmpty()) {
        // Not a picture the page can show: nothing is copied.
    } else if (!picture.isNull()) {
        // The type follows the chosen name, as QImage::save(fileName) picks it.
        QByteArray converted;
        QBuffer buffer(&converted);
        const QByteArray chosen = QFileInfo(target).suffix().toLatin1();
        written = buffer.open(QIODevice::WriteOnly)
            && picture.save(&buffer, chosen.isEmpty() ? nullptr : chosen.constData())
            && writeWholeFile(target, converted);
    } else {
        written = writeWholeFile(target, bytes);
    }
    if (!written)
        IMLOG_WARN << QStringLiteral("picture not saved to %1").arg(QFileInfo(target).fileName());
    return written;
}
