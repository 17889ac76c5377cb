#pragma once

#include <QItemDelegate>

// Paints the cells of the theme and bubble grids: a heading's text, or a
// thumbnail with its name below it and, while the view is hovered, a frame
// around the thumbnail under the mouse. A cell whose thumbnail does not load
// stays blank.
class SkinChangeDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    // The data roles of a grid cell.
    enum Role {
        NameRole = Qt::UserRole + 1,
        HeaderFlagRole = Qt::UserRole + 7,
        IdentifierRole = Qt::UserRole + 64,
        PreviewRole = Qt::UserRole + 72,
        HeaderTextRole = Qt::UserRole + 171,
    };

    explicit SkinChangeDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Set by the view while the mouse is over it.
    bool hoverActive = false;
};
