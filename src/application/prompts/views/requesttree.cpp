/*
 * Filters mouse events by the row under them and keeps the delete-area hover flag in the model.
 * Moves compare the position with the rectangle stored in the row and update the flag; a release
 * then reads that flag to decide whether the click was a delete. Presses and releases that find no
 * active row never reach QTreeView.
 */
#include "requesttree.h"

#include <QMouseEvent>
#include <QStandardItemModel>

ReQuestTree::ReQuestTree(QWidget *parent)
    : QTreeView(parent)
{
    setMouseTracking(true);
}

// The index is written in every case, even when the result is null.
QStandardItem *ReQuestTree::activeItemAt(const QPoint &position, QModelIndex *index) const
{
    *index = indexAt(position);
    const auto *standardModel = qobject_cast<QStandardItemModel *>(model());
    if (!index->isValid() || !standardModel)
        return nullptr;
    QStandardItem *item = standardModel->itemFromIndex(*index);
    // A row that never had InactiveRole set counts as active, because an empty variant reads as
    // false.
    if (!item || item->data(InactiveRole).toBool())
        return nullptr;
    return item;
}

void ReQuestTree::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(Qt::ArrowCursor);
    const QModelIndex index = indexAt(event->pos());
    if (index.row() == -1)
        return;
    if (const auto *standardModel = qobject_cast<QStandardItemModel *>(model())) {
        if (QStandardItem *item = standardModel->itemFromIndex(index);
            item && !item->data(InactiveRole).toBool()) {
            const bool over = item->data(DeleteAreaRole).toRect().contains(event->pos());
            // Written only on a change, so moves within the same area do not touch the model.
            if (item->data(DeleteHoverRole).toBool() != over)
                item->setData(over, DeleteHoverRole);
        }
    }
    QTreeView::mouseMoveEvent(event);
}

void ReQuestTree::mousePressEvent(QMouseEvent *event)
{
    QModelIndex index;
    if (!activeItemAt(event->pos(), &index))
        return;
    QTreeView::mousePressEvent(event);
}

void ReQuestTree::mouseReleaseEvent(QMouseEvent *event)
{
    QModelIndex index;
    if (!activeItemAt(event->pos(), &index))
        return;
    // A handler of the view's click may take the row away.
    const QPersistentModelIndex row(index);
    QTreeView::mouseReleaseEvent(event);
    // The base class has already run its click handlers, so a row they removed is invalid here and
    // is not reported.
    if (row.isValid() && row.data(DeleteHoverRole).toBool() && event->button() == Qt::LeftButton)
        emit signal_delindex(row);
}
