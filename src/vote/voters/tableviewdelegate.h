#pragma once

#include <QItemDelegate>

// Paints one voter cell of the voters window: the round head picture, the
// name and the time of voting, read from the cell's roles. No selection or
// focus marks.
class TableViewDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    // The roles a voter cell holds its values under.
    enum Role {
        NameRole = Qt::UserRole + 1, // 257, userName
        TimeRole = Qt::UserRole + 83, // 339, time of voting as text
        UserIdRole = Qt::UserRole + 90, // 346, userId
        HeadPathRole = Qt::UserRole + 94, // 350, local path of the head picture
    };

    explicit TableViewDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
