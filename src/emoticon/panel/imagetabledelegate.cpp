/*
 * Draws one grid cell from its model item: it picks a picture, works out where it goes and paints
 * it without the base class's painting. The picture comes from the item itself or, failing that,
 * from a still file read through the grid, so that the grid's origin setting applies. An item
 * without a readable picture leaves its cell unpainted.
 */
#include "panel/imagetabledelegate.h"

#include "constants/windowconstants.h"
#include "core/boundedimagereader.h"
#include "panel/cimagetable.h"

#include <QPainter>
#include <QStandardItemModel>

ImageTableDelegate::ImageTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

void ImageTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    const QStandardItem *item = model ? model->itemFromIndex(index) : nullptr;
    if (!item)
        return;
    // A picture held by the item wins over the still file. The delegate keeps no copy of a still
    // it reads, so the next paint asks for it again.
    QPixmap picture = item->data(Qt::DecorationRole).value<QPixmap>();
    if (picture.isNull()) {
        const QString still = item->data(CImageTable::StillPathRole).toString();
        const auto *grid = qobject_cast<const CImageTable *>(option.widget);
        picture = grid ? grid->stillPicture(still) : BoundedImageReader::readPixmap(still);
    }
    if (picture.isNull())
        return;

    const QRect cell = option.rect;
    QRect target;
    // Both sides must fit for the picture to keep its size: 60 by 40 in an 80 by 80 cell is drawn
    // 10 pixels in and 20 down.
    if (cell.width() >= picture.width() && cell.height() >= picture.height()) {
        target = QRect(cell.x() + (cell.width() - picture.width()) / 2,
                       cell.y() + (cell.height() - picture.height()) / 2, picture.width(),
                       picture.height());
    } else {
        const int inset = CImageTableConstants::PICTURE_INSET;
        target = cell.adjusted(inset, inset, -inset, -inset);
    }

    // The view uses the same painter for other cells, so pen, brush and hint are put back at the
    // end.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::transparent);
    painter->drawRect(cell);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Proportions are kept: a 200 by 100 picture for a 70 by 70 target becomes 70 by 35.
    const QPixmap scaled = picture.size() == target.size()
        ? picture
        : picture.scaled(target.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter->drawPixmap(target.topLeft(), scaled);
    painter->restore();
}
