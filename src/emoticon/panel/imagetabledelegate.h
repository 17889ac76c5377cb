#pragma once

#include <QStyledItemDelegate>

// Paints an emoticon cell: the cell's picture at its own size when it fits,
// centred, else scaled into the cell less the shared margin. No selection or
// focus is drawn.
class ImageTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ImageTableDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
