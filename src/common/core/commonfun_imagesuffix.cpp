// Picture files whose suffix does not fit their content: one sniffing of the
// first bytes and one copy step, shared by the three suffix operations.
#include "core/boundedimagereader.h"
#include "core/commonfun.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QLatin1String kSuffixDefaultHead("Resources/images/FriendDetail/defaultHead.png");

// True when the file's content is a picture of the format its own suffix
// names, and decodes. A file without a suffix has no such format; a picture
// whose header declares a size beyond the decoding bounds is not decoded.
bool decodesUnderOwnSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return !suffix.isEmpty() && !BoundedImageReader::read(path, suffix.toLatin1()).isNull();
}

// Up to the first eight bytes of the file; false when it cannot be opened.
bool readFileHead(const QString &path, QByteArray *head)
{
    // No file: not even an attempt, which Qt reports on standard error.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *head = file.peek(8);
    return true;
}

// The suffix of the picture kind the bytes begin with, or an empty text.
QString sniffedImageSuffix(const QByteArray &head)
{
    switch (CommonFun::getImageType(head)) {
    case 1:
        return QStringLiteral("bmp");
    case 2:
        return QStringLiteral("jpg");
    case 3:
        return QStringLiteral("gif");
    case 4:
        return QStringLiteral("png");
    default:
        return QString();
    }
}

// The path with its suffix replaced; a file name without "." gets "." and
// the suffix, so the result stays in the same folder.
QString pathWithSuffix(const QString &path, const QString &suffix)
{
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path + QLatin1Char('.') + suffix;
    return path.left(path.lastIndexOf(QLatin1Char('.')) + 1) + suffix;
}

// Puts the file's content at target unless a file is there already. The
// source goes only after a successful copy. False when nothing is at target.
bool copyToSuffixPath(const QString &source, const QString &target, bool removeSource)
{
    if (QFileInfo::exists(target))
        return true;
    if (!QFile::copy(source, target))
        return false;
    if (removeSource)
        QFile::remove(source);
    return true;
}

} // namespace

QString CommonFun::fixImageSuffix(const QString &path, const QString &fallbackPath,
                                  bool removeSource)
{
    if (decodesUnderOwnSuffix(path))
        return path;
    QByteArray head;
    if (!readFileHead(path, &head) || head.isEmpty())
        return fallbackPath;
    const QString current = QFileInfo(path).suffix();
    QString sniffed = sniffedImageSuffix(head);
    if (sniffed.isEmpty())
        sniffed = current;
    if (current.toLower() == QLatin1String("jpeg") && sniffed == QLatin1String("jpg"))
        return path;
    if (current == sniffed)
        return path;
    const QString target = pathWithSuffix(path, sniffed);
    return copyToSuffixPath(path, target, removeSource) ? target : path;
}

QString CommonFun::detectImageSuffix(const QString &path)
{
    const QString own = QFileInfo(path).suffix();
    if (!own.isEmpty() && decodesUnderOwnSuffix(path))
        return own;
    QByteArray head;
    if (!readFileHead(path, &head))
        return own;
    const QString sniffed = sniffedImageSuffix(head);
    if (sniffed.isEmpty())
        return own;
    if (own.toLower() == QLatin1String("jpeg") && sniffed == QLatin1String("jpg"))
        return own;
    return sniffed;
}

bool CommonFun::fixImageFileSuffix(QString &path)
{
    if (decodesUnderOwnSuffix(path))
        return false;
    QByteArray head;
    if (!readFileHead(path, &head) || head.isEmpty()) {
        path = QString(kSuffixDefaultHead);
        return false;
    }
    const QString own = QFileInfo(path).suffix().toLower();
    QString kind = sniffedImageSuffix(head);
    if (kind.isEmpty())
        kind = own;
    if ((own == QLatin1String("jpeg") && kind == QLatin1String("jpg")) || own == kind)
        return false;
    const QString target = pathWithSuffix(path, kind);
    if (!copyToSuffixPath(path, target, true))
        return false;
    path = target;
    return true;
}
