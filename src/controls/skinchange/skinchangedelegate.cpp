/*
 * Draws a grid cell entirely from the data roles of its index, without calling the base class's
 * painting, so no selection or focus mark appears. Every path through paint ends with the painter
 * restored, as the view goes on using it for other cells. Previews come through the pixmap cache.
 */
#include "skinchange/skinchangedelegate.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace {

const QColor kTextColour(QStringLiteral("#666666"));

QFont cellFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(CommonFun::scaleByDpi(15));
    return font;
}

// A skin's preview, decoded within the picture bounds once for each version
// of its file and kept in the pixmap cache, as a cell is painted often.
QPixmap previewPicture(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    // Time and size are part of the key, so a replaced file gets a new entry; the old one is left
    // for the cache to evict.
    const QFileInfo file(path);
    const QString key = QStringLiteral("skin-preview:%1:%2:%3")
                            .arg(file.absoluteFilePath())
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = BoundedImageReader::readPixmap(path);
        // A picture that fails to load is not cached and is tried again at the next paint.
        if (!picture.isNull())
            QPixmapCache::insert(key, picture);
    }
    return picture;
}

} // namespace

SkinChangeDelegate::SkinChangeDelegate(QObject *parent)
    : QItemDelegate(parent)
{ }

void SkinChangeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect cell = option.rect;
    painter->save();
    painter->setFont(cellFont());
    painter->setPen(kTextColour);
    painter->setBrush(Qt::NoBrush);
    if (index.data(HeaderFlagRole).toBool()) {
        painter->drawText(cell, Qt::AlignTop | Qt::AlignLeft,
                          index.data(HeaderTextRole).toString());
        painter->restore();
        return;
    }
    const QString preview = index.data(PreviewRole).toString();
    const QPixmap picture = previewPicture(preview);
    if (picture.isNull()) {
        painter->restore();
        return;
    }
    // For an unscaled cell of 190 by 180 at (0, 0) the bottom right is (189, 179), so the picture
    // is stretched over (0, 0) to (179, 149), which is 180 by 150. The name then gets the strip
    // from y = 149 to 169.
    const QRect pictureRect(cell.topLeft(),
                            cell.bottomRight()
                                - QPoint(CommonFun::scaleByDpi(10), CommonFun::scaleByDpi(30)));
    painter->drawPixmap(pictureRect, picture);
    const QRect nameRect(pictureRect.bottomLeft(),
                         cell.bottomRight()
                             - QPoint(CommonFun::scaleByDpi(10), CommonFun::scaleByDpi(10)));
    painter->drawText(nameRect, Qt::AlignBottom, index.data(NameRole).toString());
    if ((option.state & QStyle::State_MouseOver) && hoverActive) {
        // The inset is about half the pen width, which keeps the outer half of the stroke over the
        // picture.
        const int inset = CommonFun::scaleByDpi(2);
        painter->setPen(QPen(kTextColour, CommonFun::scaleByDpi(5)));
        painter->drawRect(pictureRect.adjusted(inset, inset, -inset, -inset));
    }
    painter->restore();
}
