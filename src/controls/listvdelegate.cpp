/*
 * Paints one popup row in a layout chosen by its Reply data. An empty reply draws the row's Text,
 * one of the two translated add texts draws a glyph with a label, and any other reply is drawn as
 * text, with the edit and discard glyphs added on hover. The reply and those two glyphs are placed
 * by ListV's area functions, which keeps them aligned with its hit tests.
 */
#include "listvdelegate.h"

#include "core/commonfun.h"
#include "listv.h"

#include <QPainter>

namespace {

const QColor kTextColour(QStringLiteral("#333333"));
const QColor kGlyphColour(QStringLiteral("#7c7c7c"));
const QColor kHoverColour(QStringLiteral("#e0e0e0"));
const QString kAddGlyph(QChar(0xE609));
const QString kEditGlyph(QChar(0xE683));
const QString kDiscardGlyph(QChar(0xE622));

} // namespace

ListvDelegate::ListvDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_glyphFont(CommonFun::getIconFont())
{
}

void ListvDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    const QRect row = option.rect;
    const QString text = index.data(ListRoles::Text).toString();
    const QString reply = index.data(ListRoles::Reply).toString();
    const QRect textRect(row.x() + 5, row.y(), row.width() - 5, row.height());
    const QRect replyRect = ListV::textArea(row);
    // Taken from the font the painter arrives with, before textFont is set; moving this below
    // setFont would change where texts are cut.
    const QFontMetrics handedMetrics(painter->font());
    const QString elidedText = handedMetrics.elidedText(text, Qt::ElideRight, textRect.width());
    const QString elidedReply = handedMetrics.elidedText(reply, Qt::ElideRight, replyRect.width());

    QFont textFont(QStringLiteral("微软雅黑"));
    textFont.setPixelSize(CommonFun::scaleByDpi(12));
    // A copy, so the cached font keeps its own size, which the add row uses at rest.
    QFont hoverGlyphFont = m_glyphFont;
    hoverGlyphFont.setPixelSize(CommonFun::scaleByDpi(14));
    const int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const bool hovered = option.state & QStyle::State_MouseOver;

    painter->save();
    painter->setFont(textFont);
    // Filled before any drawing, or it would cover the text.
    if (hovered)
        painter->fillRect(row, kHoverColour);
    painter->setPen(kTextColour);
    const QString addText = QObject::tr("addnewreply");
    const QString notAddText = QObject::tr("notaddnewreply");
    if (reply.isEmpty()) {
        painter->drawText(textRect, alignment, elidedText);
    } else if (reply == addText || reply == notAddText) {
        // Only the add row switches fonts on hover; the not-add row has the hover size throughout.
        const QFont glyphFont = (hovered || reply == notAddText) ? hoverGlyphFont : m_glyphFont;
        const int side = QFontMetrics(glyphFont).height();
        painter->setFont(glyphFont);
        painter->setPen(kGlyphColour);
        painter->drawText(QRect(row.x() + CommonFun::scaleByDpi(15), row.y() + CommonFun::scaleByDpi(6),
                                side, side),
                          alignment, kAddGlyph);
        painter->setFont(textFont);
        painter->setPen(kTextColour);
        // Both rows show the add text. The not-add text is just a marker in the data and is not
        // painted.
        const QString label = reply == addText
            ? elidedReply
            : handedMetrics.elidedText(addText, Qt::ElideRight, replyRect.width());
        // Example with side 16, no DPI scaling and a row 300 wide at x 0: the glyph covers 15 to
        // 30 and the label starts at 36 with width 264, ending at the row's right edge.
        painter->drawText(QRect(row.x() + side + CommonFun::scaleByDpi(20), row.y(),
                                row.width() - CommonFun::scaleByDpi(20) - side, row.height()),
                          alignment, label);
    } else {
        painter->drawText(replyRect, alignment, elidedReply);
        if (hovered) {
            painter->setFont(hoverGlyphFont);
            painter->setPen(kGlyphColour);
            painter->drawText(ListV::editArea(row), alignment, kEditGlyph);
            // A kept row still gets its edit glyph; only the discard glyph is left out.
            if (index.data(ListRoles::Discard).toString() != QLatin1String("can_not_del"))
                painter->drawText(ListV::discardArea(row), alignment, kDiscardGlyph);
        }
    }
    painter->restore();
}
