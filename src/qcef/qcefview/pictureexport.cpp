#include "qcefview/pictureexport.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "qcefview/cefviewbrowserapp/localpicturefolders.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>
#include <QPixmap>
#include <QSaveFile>
#include <QUrl>

namespace {

// The whole file written to a temporary beside the target, then renamed over it.
bool writeAtomically(const QString &target, const QByteArray &bytes)
{
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool readWhole(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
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

QByteArray PictureExport::pictureFormat(const QString &source, const QStringList &reach)
{
    // An absolute path only: a relative one would name a file of whatever
    // folder the program runs in. Links and ".." resolved before the test.
    if (!QFileInfo(source).isAbsolute()
        || !LocalPictureFolders::isBelowAny(LocalPictureFolders::canonicalFile(source), reach))
        return {};
    QImageReader reader(source);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() ? reader.format() : QByteArray();
}

bool PictureExport::writePicture(const QString &source, const QString &target,
                                 const QString &suffix, const QStringList &reach)
{
    QByteArray bytes;
    bool written = false;
    const QByteArray format = pictureFormat(source, reach);
    const bool animated = suffix.toLower().contains(QLatin1String("gif")) || format == "gif";
    const QPixmap picture = format.isEmpty() || animated ? QPixmap()
                                                         : BoundedImageReader::readPixmap(source);
    if (format.isEmpty()) {
        // Not a picture the page can show: nothing is copied.
    } else if (!picture.isNull()) {
        // The type follows the chosen name, as QPixmap::save(fileName) picks it.
        QBuffer buffer(&bytes);
        const QByteArray chosen = QFileInfo(target).suffix().toLatin1();
        written = buffer.open(QIODevice::WriteOnly)
            && picture.save(&buffer, chosen.isEmpty() ? nullptr : chosen.constData())
            && writeAtomically(target, bytes);
    } else if (readWhole(source, &bytes)) {
        written = writeAtomically(target, bytes);
    }
    if (!written)
        IMLOG_WARN << QStringLiteral("picture not saved to %1").arg(QFileInfo(target).fileName());
    return written;
}
