#pragma once

#include <QStyledItemDelegate>

// Paints one row of the unread box: background by hover and selection, the
// avatar (a circle unless the row says square), the name elided to its column
// and the unread count. The row's height is the item's size hint.
class RequestListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
