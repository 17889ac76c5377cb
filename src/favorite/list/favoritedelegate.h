#pragma once

#include <QCache>
#include <QColor>
#include <QHash>
#include <QItemDelegate>
#include <QPixmap>
#include <QString>

class QFontMetrics;
class QPainter;

// Paints the rows of the favourites list from their data roles
// (FavoriteRowRoles): background, round head, name, time and a body by the
// favourite's kind, then the separator. The skin's hover and selection
// colours are read at every paint. The pictures of the rows painted lately
// are kept decoded under their path, form, size and the modification time the
// list stored with the path (FavoriteRowPicture), so a repaint neither asks
// the disk nor decodes anything that did not change; elided and wrapped
// texts of the rows painted lately are kept too.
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
    QString elided(const QString &text, Qt::TextElideMode mode, int width,
                   const QFontMetrics &metrics, int pixelSize) const;
    // One of the program's own pictures (the video mark, file-type icons):
    // they do not change while it runs, so their time is read once.
    QPixmap programPicture(const QString &path) const;

    bool m_mouseInside = false;
    QColor m_textColour;
    QColor m_timeColour;
    QColor m_background;
    mutable QHash<QString, qint64> m_programStamps;
    // The texts of some hundred rows: many screens either way of the one shown.
    mutable QCache<QString, QString> m_texts { 1000 };
    // Pictures in KiB: a few screens of rows either way of the one shown,
    // rather than a share of the program's pixmap cache for a long list.
    mutable QCache<QString, QPixmap> m_pictures { 2048 };
};
