#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Paints the rows of the combo's popup list: a plain text row, or in the
// quick-reply list a reply with its edit and discard glyphs on hover and the
// add row with its plus glyph. No selection or focus decoration.
class ListvDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ListvDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QFont m_glyphFont;
};
