/*
 * Draws one cell of the voters table by hand: the head picture on the left, the name above the
 * time to its right. paint() works out each rectangle from the one before it, starting at the
 * cell's top left corner, and reads its values from the index by role. It keeps no state between
 * cells.
 */
#include "voters/tableviewdelegate.h"

#include "core/commonfun.h"

#include <QPainter>
#include <QStandardItemModel>

TableViewDelegate::TableViewDelegate(QObject *parent)
    : QItemDelegate(parent)
{ }

void TableViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!qobject_cast<const QStandardItemModel *>(index.model()))
        return;
    const QRect cell = option.rect;
    const QRect head(
        QPoint(cell.x() + CommonFun::scaleByDpi(10), cell.y() + CommonFun::scaleByDpi(10)),
        CommonFun::scaleSizeByDpi(QSize(40, 40)));
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap round = CommonFun::roundPixmapFromFile(index.data(HeadPathRole).toString(),
                                                         CommonFun::scaleByDpi(40));
    if (!round.isNull())
        painter->drawPixmap(head, round);

    // right() is the last pixel inside a QRect. Unscaled, a cell at x 0 and 160 wide has
    // head.right() 49 and textWidth 101, so the text spans 59 to 159, the cell's last pixel.
    const int textWidth = cell.x() + cell.width() - head.right() - CommonFun::scaleByDpi(10);
    const QRect name(head.right() + CommonFun::scaleByDpi(10),
                     head.top() + CommonFun::scaleByDpi(4), textWidth, CommonFun::scaleByDpi(16));
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(CommonFun::scaleByDpi(12));
    painter->setFont(font);
    painter->setPen(QColor(35, 35, 35));
    painter->drawText(name, index.data(NameRole).toString());

    const QRect time(name.left(), name.bottom() + CommonFun::scaleByDpi(2), textWidth,
                     CommonFun::scaleByDpi(14));
    font.setPixelSize(CommonFun::scaleByDpi(11));
    painter->setFont(font);
    painter->setPen(QColor(143, 143, 143));
    painter->drawText(time, index.data(TimeRole).toString());
    painter->restore();
}
