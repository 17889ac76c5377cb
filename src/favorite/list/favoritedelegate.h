#pragma once

#include <QColor>
#include <QItemDelegate>

class QPainter;

// Paints the rows of the favourites list from their data roles
// (FavoriteRowRoles): background, round head, name, time and a body by the
// favourite's kind, then the separator. The skin's hover and selection
// colours are read at every paint. Decoded pictures are kept in
// QPixmapCache under their path, size and modification time, so a repaint
// decodes nothing that did not change.
class FavoriteDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit FavoriteDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    void setMouseInside(bool inside);

    void paintChatRow(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const;
    void paintDynamicRow(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;
    void paintServiceRow(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;
    void paintOtherRow(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;

private:
    struct SkinColours
    {
        QColor hover;
        QColor selected;
    };
    static SkinColours skinColours();
    void paintCommon(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index, const SkinColours &colours) const;
    void paintSeparator(QPainter *painter, const QStyleOptionViewItem &option,
                        const SkinColours &colours) const;
    void paintWrapped(QPainter *painter, const QRect &box, const QString &text, int width,
                      int maxLines, const QColor &colour, int pixelSize) const;

    bool m_mouseInside = false;
    QColor m_textColour;
    QColor m_timeColour;
    QColor m_background;
};
