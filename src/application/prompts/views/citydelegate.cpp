/*
 * Draws a city row in layers: background, remove icon, then the name cut to the free width.
 * Painting also writes to the model: the icon's rectangle is stored in the row's item, where
 * CityListView reads it on a mouse release. A row without a standard item is left undrawn.
 */
#include "citydelegate.h"

#include <QPainter>
#include <QStandardItemModel>

namespace {

const char kCityRemoveIcon[] = "Resources/images/weather/keim_cancle_normal.png";

} // namespace

CityDelegate::CityDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void CityDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    QStandardItem *item = model ? model->itemFromIndex(index) : nullptr;
    if (!item)
        return;

    painter->save();
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, QColor(QStringLiteral("#bee0a0")));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, QColor(QStringLiteral("#c8c8c8")));
    else
        painter->fillRect(row, painter->background());

    const QRect icon(row.right() - 20, row.top() + 7, 11, 11);
    if (model->rowCount() > 1)
        painter->drawPixmap(icon, QPixmap(QLatin1String(kCityRemoveIcon)));
    // Stored even when a single row shows no icon, so whoever hit-tests it must check the row
    // count too.
    item->setData(icon, IconRectRole);

    painter->setPen(option.state & QStyle::State_Selected ? Qt::white : Qt::black);
    // The text stops well short of the icon: in a row 200 wide starting at 0 it covers 5 to 124,
    // while the icon starts at 179.
    const QRect text(row.left() + 5, row.top(), row.width() - 80, row.height());
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(QFont::Normal);
    font.setPixelSize(14);
    painter->setFont(font);
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(name, Qt::ElideRight, text.width(),
                                                        Qt::TextSingleLine));
    painter->restore();
}
