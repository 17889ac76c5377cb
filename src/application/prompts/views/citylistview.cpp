/*
 * Turns mouse events on city rows into an icon hover flag and a click signal. At most one row is
 * remembered as hovered, and the flag itself lives in the model's item under IconHoverRole. Moves
 * and presses use a rectangle computed from the row, while a release uses the one CityDelegate
 * stored when painting.
 */
#include "citylistview.h"

#include "citydelegate.h"

#include <QMouseEvent>
#include <QStandardItemModel>

CityListView::CityListView(QWidget *parent)
    : QListView(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
}

QRect CityListView::iconRect(const QModelIndex &index) const
{
    const QRect row = visualRect(index);
    return QRect(row.left() + row.width() - 20, row.top() + 7, 11, 11);
}

void CityListView::setHover(const QModelIndex &index, bool over)
{
    if (auto *standardModel = qobject_cast<QStandardItemModel *>(model())) {
        if (QStandardItem *item = standardModel->itemFromIndex(index))
            item->setData(over, IconHoverRole);
    }
    viewport()->update();
}

void CityListView::clearHover()
{
    if (m_hoverIndex.isValid())
        setHover(m_hoverIndex, false);
    m_hoverIndex = QPersistentModelIndex();
}

void CityListView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    const bool overIcon = index.isValid() && iconRect(index).contains(event->pos());
    // Still on the remembered row: the flag is dropped once the mouse leaves the icon, and nothing
    // else needs to change.
    if (m_hoverIndex.isValid() && m_hoverIndex == index) {
        if (!overIcon)
            clearHover();
        return;
    }
    if (m_hoverIndex.isValid())
        clearHover();
    if (overIcon) {
        m_hoverIndex = index;
        setHover(index, true);
    }
    QListView::mouseMoveEvent(event);
}

void CityListView::leaveEvent(QEvent *event)
{
    clearHover();
    QListView::leaveEvent(event);
}

void CityListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // A press on the icon is kept from the base class, so it does not select the row.
    if (index.isValid() && iconRect(index).contains(event->pos()))
        return;
    QAbstractItemView::mousePressEvent(event);
}

void CityListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        const bool onIcon
            = index.data(CityDelegate::IconRectRole).toRect().contains(event->pos());
        // The last city cannot be removed, so a click on its icon is reported with false.
        const bool removable = model()->rowCount() > 1;
        if (!onIcon || removable)
            m_hoverIndex = QPersistentModelIndex();
        emit signal_remove(index, onIcon && removable);
    }
    QListView::mouseReleaseEvent(event);
}
