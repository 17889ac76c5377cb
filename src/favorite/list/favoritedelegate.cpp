/*
 * Paints the rows of the favourites list from the roles stored on each index. The kind role picks
 * the row painter; chat, dynamic and service rows first draw a shared background, head picture,
 * name and time, then their own body, and close with a separator strip, while other rows have only
 * text and the strip. Decoded pictures and laid-out texts are kept in two caches, which the const
 * paint methods fill as they go, so a repaint seldom has to decode or measure again. The row
 * painters save and restore the painter, because the helpers they call change its font and pen and
 * leave them so.
 */
#include "list/favoritedelegate.h"

#include "constants/windowconstants.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "list/favoriterowpicture.h"
#include "list/favoriterowroles.h"
#include "records/account/sysuidata.h"

#include <QFileInfo>
#include <QPainter>
#include <QStandardItemModel>

using namespace FavoriteRowRoles;

namespace {

int s(int value)
{
    return CommonFun::scaleByDpi(value);
}

// Expects a size already passed through s(). A pixel size, unlike a point size, is not scaled
// again by Qt, so text stays in step with the boxes around it.
QFont rowFont(int pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(QFont::Normal);
    font.setPixelSize(pixelSize);
    return font;
}

// The width the list counted a text-and-picture row's lines at (the row's
// design width less its margins). The view's scroll bar leaves the row a few
// pixels narrower; wrapped at that width the text could take a line more than
// the row has room for, and the last line would be cut.
int countedTextWidth()
{
    return FavoriteListViewConstants::ITEM_WIDTH - s(24);
}

// Plain ignores the requested size, Round uses only its width and Cropped uses both. The form is
// part of the cache key, so one file can be held in several forms at once.
enum class PictureForm { Plain, Round, Cropped };

// A picture file as the row shows it, decoded once per file version while it
// stays in `cache`: `stamp` is the file's modification time (0: no file).
QPixmap cachedPicture(QCache<QString, QPixmap> &cache, const QString &path, qint64 stamp,
                      PictureForm form, const QSize &size)
{
    // No path or no file gives a null pixmap, which callers test for before drawing or replace
    // with a placeholder.
    if (path.isEmpty() || stamp <= 0)
        return QPixmap();
    // A round head a.png at 20 by 20 with stamp 5000 has the key "a.png|1|20x20|5000"; a plain
    // picture has the default QSize and so "-1x-1". A changed file brings a new stamp and thus a
    // new key, and the old entry stays until the cache pushes it out.
    const QString key = path + QLatin1Char('|') + QString::number(int(form)) + QLatin1Char('|')
        + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height())
        + QLatin1Char('|') + QString::number(stamp);
    // The copy shares its pixel data with the cached pixmap and stays valid if that entry is
    // dropped later.
    if (const QPixmap *known = cache.object(key))
        return *known;
    QPixmap pixmap;
    switch (form) {
    case PictureForm::Plain:
        pixmap = BoundedImageReader::readPixmap(path);
        break;
    case PictureForm::Round: {
        // A picture caught while being written loads on the second try.
        QPixmap head = BoundedImageReader::readPixmap(path);
        if (head.isNull())
            head = BoundedImageReader::readPixmap(path);
        if (!head.isNull())
            pixmap = CommonFun::roundPixmap(head, size.width());
        break;
    }
    case PictureForm::Cropped:
        pixmap = CommonFun::cropPixmapToSize(path, size);
        break;
    }
    // A picture that did not decode is not cached, so the next paint tries it again.
    if (!pixmap.isNull()) {
        // The cost is the decoded size in KiB: 256 by 100 pixels at 32 bits is 102400 bytes, a
        // cost of 100. The minimum of 1 keeps tiny icons from counting as free. The cache owns its
        // own copy, since QCache deletes an object that costs more than its limit during insert,
        // and the caller's pixmap must survive that.
        const int kib = qMax(1, pixmap.width() * pixmap.height() * pixmap.depth() / 8 / 1024);
        cache.insert(key, new QPixmap(pixmap), kib);
    }
    return pixmap;
}

// The row's picture in `pathRole`, keyed by the stamp the list stored with
// it; a row written without one, or whose file was missing then, asks the disk.
QPixmap rowPicture(QCache<QString, QPixmap> &cache, const QModelIndex &index, int pathRole,
                   PictureForm form, const QSize &size = QSize())
{
    // A positive stored stamp saves a file lookup on each paint. In return, a cached picture can
    // stay in use after its file changes, until the list stores a new stamp.
    const QString path = index.data(pathRole).toString();
    qint64 stamp = index.data(FavoriteRowPicture::stampRole(pathRole)).toLongLong();
    if (stamp <= 0)
        stamp = FavoriteRowPicture::stampOf(path);
    return cachedPicture(cache, path, stamp, form, size);
}

} // namespace

FavoriteDelegate::FavoriteDelegate(QObject *parent)
    : QItemDelegate(parent)
    , m_textColour(QStringLiteral("#666666"))
    , m_timeColour(QStringLiteral("#999999"))
    , m_background(QStringLiteral("#ffffff"))
{ }

// For pictures named by path rather than by a row's role. The stamp is looked up at the first use
// of a path and then kept, even when it is 0, so a file missing at that moment stays missing here
// although it appears later.
QPixmap FavoriteDelegate::programPicture(const QString &path) const
{
    auto stamp = m_programStamps.constFind(path);
    if (stamp == m_programStamps.cend())
        stamp = m_programStamps.insert(path, FavoriteRowPicture::stampOf(path));
    return cachedPicture(m_pictures, path, stamp.value(), PictureForm::Plain, QSize());
}

// The metrics must belong to rowFont(pixelSize): the key holds only the pixel size, so other
// metrics would get back a text cut for the wrong font.
QString FavoriteDelegate::elided(const QString &text, Qt::TextElideMode mode, int width,
                                 const QFontMetrics &metrics, int pixelSize) const
{
    // The leading 'e' keeps these entries apart from the 'w' entries of paintWrapped in the same
    // cache. The text comes last, so a '|' inside it cannot be taken for one of the separators
    // before it.
    const QString key = QLatin1Char('e') + QString::number(int(mode)) + QLatin1Char('|')
        + QString::number(width) + QLatin1Char('|') + QString::number(pixelSize) + QLatin1Char('|')
        + text;
    if (const QString *known = m_texts.object(key))
        return *known;
    const QString result = metrics.elidedText(text, mode, width);
    // Inserted at QCache's default cost of 1, so the limit of m_texts counts entries, not bytes.
    m_texts.insert(key, new QString(result));
    return result;
}

void FavoriteDelegate::setMouseInside(bool inside)
{
    m_mouseInside = inside;
}

// Asked for while a row is painted and handed on to the helpers, so no copy is kept here that a
// change of skin would leave out of date.
FavoriteDelegate::SkinColours FavoriteDelegate::skinColours()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    return { QColor(skin.color11), QColor(skin.color12) };
}

// The base class's paint is not called, so selection and hover show only where the row painters
// draw them. A kind that is not listed, an empty one included, is painted as plain text by
// paintOtherRow.
void FavoriteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const QString kind = index.data(Kind).toString();
    if (kind == QLatin1String("serviceMessage") || kind == QLatin1String("webMessage"))
        paintServiceRow(painter, option, index);
    else if (kind == QLatin1String("chatMessage") || kind == QLatin1String("serviceMixMessage"))
        paintChatRow(painter, option, index);
    else if (kind == QLatin1String("dynamicMessage"))
        paintDynamicRow(painter, option, index);
    else
        paintOtherRow(painter, option, index);
}

// Fills the whole row, so it has to run before anything else is drawn there. It leaves its font
// and pen set on the painter.
void FavoriteDelegate::paintCommon(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index, const SkinColours &colours) const
{
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Selection wins over hover when a row has both states.
    painter->fillRect(rect, selected ? colours.selected : hovered ? colours.hover : m_background);

    const int headSize = s(20);
    const QPixmap head
        = rowPicture(m_pictures, index, HeadPath, PictureForm::Round, QSize(headSize, headSize));
    if (!head.isNull())
        painter->drawPixmap(QRect(rect.x() + s(12), rect.y() + s(12), headSize, headSize), head);

    // The font is set before the metrics are taken from the painter; the other way round the texts
    // would be cut for the previous font.
    painter->setFont(rowFont(s(12)));
    const QFontMetrics metrics(painter->font());
    painter->setPen(m_textColour);
    // The name starts at 38: the margin of 12, the head of 20 and a gap of 6. A missing head
    // leaves its place empty and the name does not move.
    painter->drawText(QRect(rect.x() + s(38), rect.y() + s(12), s(125), s(20)),
                      Qt::AlignLeft | Qt::AlignTop,
                      elided(index.data(Name).toString(), Qt::ElideRight, s(125), metrics, s(12)));
    // On a selected row the time takes the darker text colour.
    painter->setPen(selected ? m_textColour : m_timeColour);
    // Eliding on the left keeps the end of a time text that is too long.
    painter->drawText(
        QRect(rect.right() - s(80), rect.y() + s(12), s(70), s(20)), Qt::AlignRight | Qt::AlignTop,
        elided(index.data(TimeText).toString(), Qt::ElideLeft, s(70), metrics, s(12)));
}

void FavoriteDelegate::paintSeparator(QPainter *painter, const QStyleOptionViewItem &option,
                                      const SkinColours &colours) const
{
    const QRect rect = option.rect;
    // QRect::bottom() is the last pixel row inside the rectangle, so at scale 1 a row covering 0
    // to 99 gets its strip at 95 to 99. Painters call this last, which puts the strip over content
    // that reaches that far down. It has the hover colour and therefore merges with the background
    // of a hovered row.
    painter->fillRect(QRect(rect.x(), rect.bottom() - s(4), rect.width(), s(5)), colours.hover);
}

// Breaks the text at `width` beforehand and uses `box` only to place the result. The default
// QTextOption wraps at words too, so a box narrower than `width` would break the finished lines a
// second time; callers pass the same width for both.
void FavoriteDelegate::paintWrapped(QPainter *painter, const QRect &box, const QString &text,
                                    int width, int maxLines, const QColor &colour,
                                    int pixelSize) const
{
    painter->setFont(rowFont(pixelSize));
    painter->setPen(colour);
    // Colour and box are not in the key because the line breaks do not depend on them.
    const QString key = QLatin1Char('w') + QString::number(width) + QLatin1Char('|')
        + QString::number(maxLines) + QLatin1Char('|') + QString::number(pixelSize)
        + QLatin1Char('|') + text;
    QString *wrapped = m_texts.object(key);
    if (!wrapped) {
        wrapped = new QString(
            CommonFun::wrapTextToWidth(width, text, QFontMetrics(painter->font()), maxLines));
        m_texts.insert(key, wrapped);
    }
    painter->drawText(QRectF(box), *wrapped, QTextOption());
}

void FavoriteDelegate::paintChatRow(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    painter->save();
    const SkinColours colours = skinColours();
    paintCommon(painter, option, index, colours);
    const QRect rect = option.rect;
    const int w = rect.width();
    const QString body = index.data(Body).toString();
    // The row's width less a margin of 12 on both sides: 236 by 100 for a row 260 wide at scale 1.
    // The size is in the picture's cache key, so a row of another width gets a newly cropped
    // picture.
    const QSize pictureBox((w - s(24)), s(100));
    switch (index.data(BodyKind).toInt()) {
    case TextBody:
        paintWrapped(painter, QRect(rect.x() + s(12), rect.y() + s(42), (w - s(24)), s(70)), body,
                     (w - s(24)), 3, m_textColour, s(14));
        break;
    case PictureBody: {
        // Already cropped to the box, so it is drawn at a point without scaling.
        const QPixmap picture
            = rowPicture(m_pictures, index, PicturePath, PictureForm::Cropped, pictureBox);
        if (!picture.isNull())
            painter->drawPixmap(rect.x() + s(12), rect.y() + s(42), picture);
        break;
    }
    case TextAndPictureBody: {
        // The line count comes from the list and sets where the picture starts, at 20 a line. With
        // two lines the text takes 42 to 82 and the picture starts at 20 * 2 + 47 = 87, a gap of
        // 5. The wrapping here has to use the list's width, or the text could outgrow the room
        // counted for it.
        const int lines = index.data(TextLines).toInt();
        paintWrapped(painter,
                     QRect(rect.x() + s(12), rect.y() + s(42), countedTextWidth(), s(20 * lines)),
                     body, countedTextWidth(), 3, m_textColour, s(14));
        const QPixmap picture
            = rowPicture(m_pictures, index, PicturePath, PictureForm::Cropped, pictureBox);
        if (!picture.isNull())
            painter->drawPixmap(rect.x() + s(12), rect.y() + s(20 * lines + 47), picture);
        break;
    }
    case FileBody: {
        const QRect box(rect.x() + s(12), rect.y() + s(47), w - s(24), s(52));
        painter->setPen(QPen(colours.hover, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(QColor(QStringLiteral("#f0f0f0")));
        painter->drawRect(box);
        if (option.state & QStyle::State_Selected)
            painter->fillRect(box, QColor(QStringLiteral("#f0f0f0")));
        // The body is three parts joined by kFileSeparator: the path of an icon, then the upper
        // and the lower line of text. With more or fewer parts only the empty box is shown.
        const QStringList parts = body.split(QLatin1String(kFileSeparator));
        if (parts.size() == 3) {
            const QPixmap icon = programPicture(parts.at(0));
            if (!icon.isNull())
                painter->drawPixmap(QRect(rect.x() + s(15), rect.y() + s(53), s(40), s(40)), icon);
            painter->setFont(rowFont(s(12)));
            painter->setPen(m_textColour);
            const QFontMetrics metrics(painter->font());
            painter->drawText(QRect(rect.x() + s(72), rect.y() + s(53), s(160), s(20)),
                              Qt::AlignLeft | Qt::AlignTop,
                              elided(parts.at(1), Qt::ElideRight, s(160), metrics, s(12)));
            painter->drawText(QRect(rect.x() + s(72), rect.y() + s(77), s(160), s(20)),
                              Qt::AlignLeft | Qt::AlignTop,
                              elided(parts.at(2), Qt::ElideRight, s(160), metrics, s(12)));
        }
        break;
    }
    // An unknown body kind leaves just the common part and the separator.
    default:
        break;
    }
    paintSeparator(painter, option, colours);
    painter->restore();
}

void FavoriteDelegate::paintDynamicRow(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    painter->save();
    const SkinColours colours = skinColours();
    paintCommon(painter, option, index, colours);
    const QRect rect = option.rect;
    const int w = rect.width();
    const QString body = index.data(Body).toString();
    // Attachment type "3" is what puts the video mark on the picture.
    const bool video = index.data(AttachmentType).toString() == QLatin1String("3");
    const QSize pictureSize((w - s(24)), s(100));
    const QString videoMark = QStringLiteral("Resources/images/favorite/iconVedio.png");
    switch (index.data(BodyKind).toInt()) {
    case TextBody:
        paintWrapped(painter, QRect(rect.x() + s(12), rect.y() + s(42), (w - s(24)), s(70)), body,
                     (w - s(24)), 3, m_textColour, s(14));
        break;
    case PictureBody: {
        // Unlike in a chat row, the picture is decoded whole and scaled into pictureSize when
        // drawn, so its proportions follow the box.
        const QPixmap picture = rowPicture(m_pictures, index, PicturePath, PictureForm::Plain);
        if (!picture.isNull())
            painter->drawPixmap(QRect(QPoint(rect.x() + s(12), rect.y() + s(42)), pictureSize),
                                picture);
        // The mark does not depend on the picture: when that is missing, the mark is still drawn
        // in its place.
        if (video)
            painter->drawPixmap(QRect(rect.right() - s(31), rect.y() + s(121), s(16), s(16)),
                                programPicture(videoMark));
        break;
    }
    case TextAndPictureBody: {
        const int lines = index.data(TextLines).toInt();
        paintWrapped(painter,
                     QRect(rect.x() + s(12), rect.y() + s(42), countedTextWidth(), s(20 * lines)),
                     body, countedTextWidth(), 3, m_textColour, s(14));
        const QPixmap picture = rowPicture(m_pictures, index, PicturePath, PictureForm::Plain);
        if (!picture.isNull())
            painter->drawPixmap(
                QRect(QPoint(rect.x() + s(12), rect.y() + s(20 * lines + 47)), pictureSize),
                picture);
        // The mark keeps the same place on the picture as in the picture-only case, 79 below its
        // top: 121 - 42 there, 126 - 47 here.
        if (video)
            painter->drawPixmap(
                QRect(rect.right() - s(31), rect.y() + s(20 * lines + 126), s(16), s(16)),
                programPicture(videoMark));
        break;
    }
    default:
        break;
    }
    paintSeparator(painter, option, colours);
    painter->restore();
}

void FavoriteDelegate::paintServiceRow(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // Only rows straight from a QStandardItemModel are painted; behind a proxy model the cast
    // gives null and the row gets not even a background. The return comes before save(), so the
    // painter's saved states stay balanced.
    const auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    if (!model || !model->itemFromIndex(index))
        return;
    painter->save();
    const SkinColours colours = skinColours();
    paintCommon(painter, option, index, colours);
    const QRect rect = option.rect;
    // A link picture that is gone or does not decode shows the link
    // placeholder, as one still on its way does.
    QPixmap picture = rowPicture(m_pictures, index, PicturePath, PictureForm::Plain);
    if (picture.isNull())
        picture = programPicture(QLatin1String(kLinkPicturePlaceholder));
    if (!picture.isNull())
        painter->drawPixmap(QRect(rect.x() + s(12), rect.y() + s(44), s(60), s(60)), picture);
    // The text starts at 82, which is the margin of 12, the picture of 60 and a gap of 10, and its
    // box is as tall as the picture.
    paintWrapped(painter, QRect(rect.x() + s(82), rect.y() + s(44), s(125), s(60)),
                 index.data(Body).toString(), s(125), 0, m_textColour, s(14));
    paintSeparator(painter, option, colours);
    painter->restore();
}

// Skips paintCommon, so the background stays as the view left it, and neither selection nor hover
// shows. With no head or name above it, the text starts higher, at 26 instead of 42.
void FavoriteDelegate::paintOtherRow(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    painter->save();
    const QRect rect = option.rect;
    const int w = rect.width();
    paintWrapped(painter, QRect(rect.x() + s(12), rect.y() + s(26), w - s(24), s(70)),
                 index.data(Body).toString(), (w - s(24)), 3, m_timeColour, s(14));
    paintSeparator(painter, option, skinColours());
    painter->restore();
}
