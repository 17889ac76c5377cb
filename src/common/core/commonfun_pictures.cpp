// Head pictures and chat pictures: the chat picture folders, avatar paths,
// save-dialog filters, session-group icons and the round, rounded, cropped
// and masked pixmaps the windows show.
#include "core/commonfun.h"

#include "core/boundedimagereader.h"
#include "core/safebasename.h"
#include "settings/usersettingdata.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

const QLatin1String kAvatarDefaultHead("Resources/images/FriendDetail/defaultHead.png");

// The pixmap scaled to twice the wanted size, masked by a shape painted on a
// mask of that size, then scaled down: working large smooths the edge.
QPixmap maskedAtDoubleSize(const QPixmap &pixmap, const QSize &size,
                           const std::function<void(QPainter &, const QRect &)> &paintShape)
{
    if (pixmap.isNull() || size.width() <= 0 || size.height() <= 0)
        return QPixmap();
    const QSize doubled = size * 2;
    QBitmap mask(doubled);
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        // (Qt 5.15 folds the high-quality hint into this one.)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::color1, Qt::SolidPattern));
        paintShape(painter, mask.rect());
    }
    QPixmap large = pixmap.scaled(doubled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    large.setMask(mask);
    return large.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void paintEllipse(QPainter &painter, const QRect &rect)
{
    painter.drawEllipse(rect);
}

} // namespace

QString CommonFun::getChatPicDir(const QString &sub)
{
    const QString userDir = UserSettingData::instance()->strUserDir;
    // Before login there is no user folder; nothing is made anywhere.
    if (userDir.isEmpty())
        return QString();
    QString dir = QFileInfo(userDir).absoluteFilePath() + QLatin1String("/picRec/");
    if (sub.isEmpty())
        return dir;
    // The sub-folder name may come from the service.
    dir += safeBaseName(sub) + QLatin1Char('/');
    if (!QDir(dir).exists())
        QDir().mkpath(dir);
    return dir;
}

QString CommonFun::getChatPicRelDir(const QString &sub)
{
    QString dir = QLatin1String("../") + safeBaseName(UserSettingData::instance()->strUserId)
        + QLatin1String("/picRec/");
    if (!sub.isEmpty())
        dir += safeBaseName(sub) + QLatin1Char('/');
    return dir;
}

QString CommonFun::getFileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString CommonFun::getImageFileFilter(const QString &suffixOrName)
{
    const QString text = suffixOrName.toLower();
    if (text.contains(QLatin1String("png")))
        return QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)");
    if (text.contains(QLatin1String("jpg")) || text.contains(QLatin1String("jpeg")))
        return QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp)");
    if (text.contains(QLatin1String("bmp")))
        return QStringLiteral("BMP (*.bmp);;PNG (*.png);;JPEG (*.jpg *.jpeg)");
    if (text.contains(QLatin1String("gif")))
        return QStringLiteral("GIF (*.gif);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)");
    return QString();
}

QPixmap CommonFun::roundPixmapFromFile(const QString &path, int diameter)
{
    return roundPixmap(BoundedImageReader::readPixmap(path), diameter);
}

QPixmap CommonFun::roundPixmapFromImageFile(const QString &path, int diameter)
{
    const QImage image = BoundedImageReader::read(path);
    if (image.isNull())
        return QPixmap();
    if (diameter <= 0)
        return QPixmap();
    const QSize doubled(2 * diameter, 2 * diameter);
    return roundPixmap(
        QPixmap::fromImage(image.scaled(doubled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
        diameter);
}

QPixmap CommonFun::roundPixmap(QPixmap pixmap, int diameter)
{
    return maskedAtDoubleSize(pixmap, QSize(diameter, diameter), paintEllipse);
}

QPixmap CommonFun::roundedRectPixmapFromFile(const QString &path, const QSize &size, int radius)
{
    return roundedRectPixmap(BoundedImageReader::readPixmap(path), size, radius);
}

QPixmap CommonFun::roundedRectPixmap(QPixmap pixmap, const QSize &size, int radius)
{
    return maskedAtDoubleSize(pixmap, size, [radius](QPainter &painter, const QRect &rect) {
        painter.drawRoundedRect(rect, 2 * radius, 2 * radius, Qt::AbsoluteSize);
    });
}

QPixmap CommonFun::cropPixmapToSize(const QString &path, const QSize &targetSize)
{
    const int tw = targetSize.width();
    const int th = targetSize.height();
    // A zero side would divide by zero below, and there is nothing to show.
    if (tw <= 0 || th <= 0)
        return QPixmap();
    // Decoded within the bounds, and kept out of the program's pixmap cache:
    // the caller keeps what it shows.
    QPixmap picture = BoundedImageReader::readPixmap(path);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return picture;
    const int W = picture.width();
    const int H = picture.height();
    if (W > tw && H <= th)
        return picture.copy((W - tw) / 2, 0, tw, H);
    if (W > tw && H > th) {
        const double ratio = double(tw) / double(th);
        const int cutWidth = int(H * ratio);
        QPixmap cut;
        if (cutWidth < W) {
            cut = picture.copy((W - cutWidth) / 2, 0, cutWidth, H);
        } else {
            const int cutHeight = int(double(W) * th / tw);
            cut = picture.copy(0, (H - cutHeight) / 2, W, cutHeight);
        }
        return cut.scaled(tw, th, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    if (H > th)
        return picture.copy(0, (H - th) / 2, W, th);
    return picture;
}

QString CommonFun::getSessionGroupIcon(qint64 groupIndex)
{
    const qint64 number = groupIndex >= 0 && groupIndex <= 3 ? groupIndex + 1 : 1;
    return QStringLiteral("Resources/images/SessionGroupIcon/SessionGroup%1.png").arg(number);
}

QString CommonFun::getAvatarPath(const QString &name, int kind, const QString &tag)
{
    // The name comes from the service: one that could leave the folder gives
    // the default picture, as getHeadImagePath does.
    if (name.isEmpty() || tag.isEmpty() || !isPlainFileName(name))
        return QString(kAvatarDefaultHead);
    QString fileName = name;
    if (!fileName.contains(QLatin1Char('.')))
        fileName += QLatin1String(".jpg");

    const UserSettingData *settings = UserSettingData::instance();
    const QString base = QFileInfo::exists(settings->getAbsoluteDataPath())
        ? settings->strUserDir + QLatin1String("/designHeadImage")
        : getUserFilesRootDir() + QLatin1Char('/') + safeBaseName(settings->strUserId)
            + QLatin1String("/designHeadImage");
    switch (kind) {
    case 0: {
        const QString shipped = QLatin1String("Resources/SystemAvatar/") + fileName;
        if (QFileInfo::exists(QCoreApplication::applicationDirPath() + QLatin1Char('/') + shipped))
            return shipped;
        return base + QLatin1Char('/') + fileName;
    }
    case 1:
        return base + QLatin1String("/hf") + fileName;
    case 2:
        return base + QLatin1String("/hs") + fileName;
    default:
        return QString();
    }
}

QString CommonFun::checkAvatarPicture(const QByteArray &bytes, const QString &name)
{
    if (bytes.size() < 4 || name.isEmpty())
        return QString(kAvatarDefaultHead);
    QDir().mkdir(getUserFilesRootDir());
    return getImageType(bytes) != 0 ? QString() : QString(kAvatarDefaultHead);
}

QPixmap CommonFun::topicMaskPixmap(const QString &picturePath, int size)
{
    const QPixmap maskSource(QStringLiteral("Resources/images/Dynamic/topic_mask.png"));
    const QPixmap source = BoundedImageReader::readPixmap(picturePath);
    if (maskSource.isNull() || source.isNull() || size <= 0)
        return QPixmap();
    const QPixmap mask
        = maskSource.scaled(2 * size, 2 * size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap picture = source.scaled(mask.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A picture of other proportions comes out smaller than the mask; the
    // mask is cut to it, as setMask needs one of the picture's size.
    const QPixmap shape = mask.copy(QRect(QPoint(0, 0), picture.size()));
    // A mask drawn with transparency gives its shape by alpha; an opaque one
    // by colour (black shows the picture).
    picture.setMask(shape.hasAlphaChannel() ? shape.mask() : QBitmap(shape));
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
