#pragma once

#include <QItemDelegate>

// Paints a row of the chosen cities: the name on a plain, hovered or selected
// background and, while more than one city is chosen, a remove icon at the
// row's right end. The icon's rectangle goes into the row at every paint
// (role IconRectRole) for the view to hit-test. The model must be a
// QStandardItemModel.
class CityDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    enum Roles {
        IconRectRole = Qt::UserRole + 10, // QRect
    };

    explicit CityDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
