/*
 * Draws one row of a pack list from the data roles of its QStandardItem. The row's state passes
 * through buttonLook, which answers with colours and a label or with no outline, and paint then
 * draws a button, a download bar or neither. Cover pictures come from a cache that checks the
 * file's time and size on each paint. The painting also writes back to the item: the clickable
 * rectangle goes into HitRectRole, so it is as fresh as the last paint.
 */
#include "packwindow/cloudemoticonmanagerlistviewdelegate.h"

#include "constants/windowconstants.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "packwindow/cloudemoticonmanagerlistview.h"

#include <QFileInfo>
#include <QPainter>
#include <QStandardItemModel>

namespace ListConstants = CloudEmoticonManagerListViewConstants;
using Row = CloudEmoticonManagerListView;

namespace {

// Enough for the service's whole listing.
constexpr int kCachedCovers = 256;

// The colours are string literals, so the pointers stay valid for as long as the program runs.
struct ButtonLook
{
    const char *outline = nullptr; // null: the row has no button
    const char *text = nullptr;
    QString label;
};

// Maps a row state to its button. The mode matters for StateAdded alone: with removeMode true the
// row offers a red "remove", with false a grey "added" that paint leaves without a hit rectangle.
ButtonLook buttonLook(int state, bool removeMode)
{
    switch (state) {
    case Row::StateAdd:
        return { "#34BB9C", "#34BB9C", CloudEmoticonManagerListViewDelegate::tr("add") };
    case Row::StateAdded:
        return removeMode ? ButtonLook { "#FEC5C5", "#FF5858",
                                         CloudEmoticonManagerListViewDelegate::tr("remove") }
                          : ButtonLook { "#BBBBBB", "#999999",
                                         CloudEmoticonManagerListViewDelegate::tr("added") };
    case Row::StateRetry:
        return { "#34BB9C", "#34BB9C", CloudEmoticonManagerListViewDelegate::tr("retry") };
    // StateDownloading ends here too: the null outline sends paint to its progress bar branch.
    default:
        return {};
    }
}

} // namespace

// Entries go in at QCache's default cost of 1, so the limit counts covers: the 257th pushes out
// the least recently used one.
CloudEmoticonManagerListViewDelegate::CloudEmoticonManagerListViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_covers(kCachedCovers)
{ }

// Returns the cover scaled to the row's size, or a null pixmap when the default cannot be loaded
// either. Decoding and smooth scaling happen on a cache miss; a hit costs one look at the file's
// attributes.
QPixmap CloudEmoticonManagerListViewDelegate::cover(const QString &path) const
{
    const QFileInfo info(path);
    // For a missing file the time is invalid and the size 0. The default picture is then cached
    // under that stamp, and once the file appears the stamp differs and the cover is read anew.
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    if (const Cover *known = m_covers.object(path)) {
        if (known->modified == modified && known->size == size)
            return known->picture;
    }
    // A cover that cannot be read is painted as the default one.
    const QString readable = CommonFun::fixImageSuffix(path, ListConstants::DEFAULT_COVER, false);
    QPixmap picture = BoundedImageReader::readPixmap(readable);
    // The comparison avoids a second attempt when the default itself was what could not be read.
    if (picture.isNull() && readable != ListConstants::DEFAULT_COVER)
        picture.load(ListConstants::DEFAULT_COVER);
    if (!picture.isNull()) {
        const int side = ListConstants::COVER_SIZE;
        // The aspect ratio is ignored, so a 200 by 100 picture is squeezed into the square instead
        // of leaving a margin.
        picture = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The cache takes ownership of the new Cover and may delete it at a later insert. The caller
    // gets the local pixmap, which shares its data and does not depend on the entry's life.
    m_covers.insert(path, new Cover { modified, size, picture });
    return picture;
}

// Draws from left to right: background, cover, texts, then the button or the bar. The item is
// needed rather than just the index, because the hit rectangle is written back through it.
void CloudEmoticonManagerListViewDelegate::paint(QPainter *painter,
                                                 const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    // An index from another kind of model, such as a proxy, gives null here and the row stays
    // unpainted. This return comes before save, so save and restore stay paired.
    const auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    QStandardItem *item = model ? model->itemFromIndex(index) : nullptr;
    if (!item)
        return;
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillRect(row, QColor(option.state & QStyle::State_MouseOver ? "#fafbfc" : "#ffffff"));

    const QRect coverRect(row.x() + ListConstants::COVER_X, row.y() + ListConstants::COVER_Y,
                          ListConstants::COVER_SIZE, ListConstants::COVER_SIZE);
    const QPixmap picture = cover(item->data(Row::CoverRole).toString());
    if (!picture.isNull())
        painter->drawPixmap(coverRect, picture);

    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(CommonFun::scaleByDpi(14));
    painter->setFont(font);
    painter->setPen(QColor("#444444"));
    // QRect::right() is x + width - 1: a cover at x 10 with width 40 ends at 49, and the gap is
    // counted from there.
    const int textX = coverRect.right() + ListConstants::COVER_TEXT_GAP;
    const QRect nameRect(textX, row.y() + ListConstants::NAME_Y, ListConstants::TEXT_WIDTH,
                         ListConstants::NAME_HEIGHT);
    painter->drawText(nameRect,
                      painter->fontMetrics().elidedText(item->data(Row::NameRole).toString(),
                                                        Qt::ElideRight, nameRect.width()),
                      QTextOption());
    // The font set here also stays on the painter for measuring the button's label further down.
    font.setPixelSize(CommonFun::scaleByDpi(13));
    painter->setFont(font);
    painter->setPen(QColor("#999999"));
    const QRect introductionRect(
        textX, nameRect.y() + nameRect.height() + ListConstants::NAME_DESCRIPTION_GAP,
        ListConstants::TEXT_WIDTH, ListConstants::DESCRIPTION_HEIGHT);
    painter->drawText(
        introductionRect,
        painter->fontMetrics().elidedText(item->data(Row::IntroductionRole).toString(),
                                          Qt::ElideRight, introductionRect.width()),
        QTextOption());

    painter->setBrush(Qt::NoBrush);
    const int state = item->data(Row::StateRole).toInt();
    const bool removeMode = item->data(Row::RemoveModeRole).toInt() != 0;
    // Counted from the row's right edge and centred in its height: a 24 pixel button in a 60 pixel
    // row starts 18 below the top.
    const QRect button(row.x() + row.width() - ListConstants::RIGHT_MARGIN
                           - ListConstants::BUTTON_WIDTH,
                       row.y() + (row.height() - ListConstants::BUTTON_HEIGHT) / 2,
                       ListConstants::BUTTON_WIDTH, ListConstants::BUTTON_HEIGHT);
    const ButtonLook look = buttonLook(state, removeMode);
    // Starts empty and is stored whichever branch runs, so a row that turns from a button into a
    // bar loses its old clickable area.
    QRect hit;
    if (look.outline) {
        painter->setPen(QColor(look.outline));
        painter->drawRoundedRect(button, ListConstants::BUTTON_RADIUS,
                                 ListConstants::BUTTON_RADIUS);
        const QString &label = look.label;
        // Measured in the introduction's font, drawn in the label's.
        const QFontMetrics metrics = painter->fontMetrics();
        // A default QTextOption draws from the top left, so the label is centred by placing its
        // rectangle, not by an alignment flag.
        const int labelWidth = metrics.horizontalAdvance(label);
        const int labelHeight = metrics.height();
        const QRect labelRect(button.x() + (ListConstants::BUTTON_WIDTH - labelWidth) / 2,
                              button.y() + (ListConstants::BUTTON_HEIGHT - labelHeight) / 2,
                              labelWidth, labelHeight);
        font.setPixelSize(CommonFun::scaleByDpi(12));
        painter->setFont(font);
        painter->setPen(QColor(look.text));
        painter->drawText(labelRect, label, QTextOption());
        // The grey "added" is drawn like a button but gets no clickable area.
        if (state != Row::StateAdded || removeMode)
            hit = button;
    } else if (state == Row::StateDownloading) {
        painter->setPen(Qt::NoPen);
        const QRect track(row.x() + row.width() - ListConstants::PROGRESS_WIDTH
                              - ListConstants::RIGHT_MARGIN,
                          row.y() + (row.height() - ListConstants::PROGRESS_HEIGHT) / 2,
                          ListConstants::PROGRESS_WIDTH, ListConstants::PROGRESS_HEIGHT);
        painter->setBrush(QColor("#F2F2F2"));
        painter->drawRoundedRect(track, ListConstants::PROGRESS_RADIUS,
                                 ListConstants::PROGRESS_RADIUS);
        // Clamped so that the bar cannot leave its track: 1.2 is drawn as full, and 0.25 on a
        // track of 200 gives a bar of 50.
        const double progress = qBound(0.0, item->data(Row::ProgressRole).toDouble(), 1.0);
        const QRect bar(track.topLeft(),
                        QSize(int(ListConstants::PROGRESS_WIDTH * progress), track.height()));
        painter->setBrush(QColor("#34BB9C"));
        painter->drawRoundedRect(bar, ListConstants::PROGRESS_RADIUS,
                                 ListConstants::PROGRESS_RADIUS);
    }
    // Unchanged values are not written again, so painting starts no repaint.
    item->setData(hit, Row::HitRectRole);

    // The line lies on the row's own top edge, so row 0 goes without one and no line is drawn
    // below the last row.
    if (index.row() != 0) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor("#f2f3f5")));
        painter->drawLine(row.topLeft(), row.topRight());
    }
    painter->restore();
}
