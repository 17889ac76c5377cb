/*
 * Draws a company row from the data roles of its QStandardItem, which have to be filled before the
 * row is painted. paint() chains its rectangles, the name starting from the picture's edge and the
 * code and glyph from the name's, with lengths shared by all rows. The pen set for the name is
 * carried on to the code and the glyph unless it is changed on the way.
 */
#include "multicompanylistviewdelegate.h"
#include "multicompanylistview.h"

#include "core/commonfun.h"

#include <QPainter>
#include <QStandardItemModel>

namespace {

const QString kCompanyPicture = QStringLiteral("Resources/images/LoginWindow/icon_company.png");
const QString kCompanyPictureFallback
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
const QString kCurrentCompanyColour = QStringLiteral("#34BB9C");
const QString kCompanyNameColour = QStringLiteral("#333333");
const QString kCompanyCodeColour = QStringLiteral("#999999");
const QChar kCurrentCompanyGlyph(0xF6A0);
const QChar kOtherCompanyGlyph(0xF639);
const int kTooltipWrapWidth = 50;

// The row's lengths, scaled once for the screen.
struct CompanyRowMetrics
{
    int pictureTop = CommonFun::scaleByDpi(12);
    int picture = CommonFun::scaleByDpi(30);
    int gap = CommonFun::scaleByDpi(8);
    int nameTop = CommonFun::scaleByDpi(8);
    int textWidth = CommonFun::scaleByDpi(200);
    int nameHeight = CommonFun::scaleByDpi(20);
    int codeHeight = CommonFun::scaleByDpi(17);
    int glyphGap = CommonFun::scaleByDpi(10);
    int glyphTop = CommonFun::scaleByDpi(24);
    int glyph = CommonFun::scaleByDpi(16);
};

const CompanyRowMetrics &rowMetrics()
{
    // Built at the first call, so scaleByDpi() runs when a row is painted and not while the
    // program's globals are being set up.
    static const CompanyRowMetrics metrics;
    return metrics;
}

} // namespace

MultiCompanyListViewDelegate::MultiCompanyListViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

MultiCompanyListViewDelegate::~MultiCompanyListViewDelegate() = default;

void MultiCompanyListViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // The row needs the item itself, for its roles and its tooltip. An index from another kind of
    // model, such as a proxy, fails the cast and leaves the row blank.
    const auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    if (!model)
        return;
    QStandardItem *item = model->itemFromIndex(index);
    if (!item)
        return;
    const CompanyRowMetrics &metrics = rowMetrics();
    const QRect &row = option.rect;

    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // A picture that failed to load stays null, so the next row painted tries again.
    if (m_companyPicture.isNull()) {
        const QString path = CommonFun::fixImageSuffix(kCompanyPicture, kCompanyPictureFallback,
                                                       false);
        m_companyPicture = CommonFun::roundPixmapFromFile(path, metrics.picture);
    }
    const QRect pictureRect(row.x(), row.y() + metrics.pictureTop, metrics.picture,
                            metrics.picture);
    painter->drawPixmap(pictureRect, m_companyPicture);

    QFont font(QStringLiteral("微软雅黑"));
    const bool current = item->data(MultiCompanyListView::CurrentCompanyRole).toBool();
    const QString code = item->data(MultiCompanyListView::CompanyCodeRole).toString();

    painter->setPen(QColor(current ? kCurrentCompanyColour : kCompanyNameColour));
    font.setPixelSize(CommonFun::scaleByDpi(14));
    painter->setFont(font);
    const QString name = item->data(MultiCompanyListView::CompanyNameRole).toString();
    // QRect::right() is the last pixel inside, x + width - 1. With unscaled lengths the picture
    // ends at x + 29, the name runs from x + 37 to x + 236, and the glyph starts at x + 246.
    const QRect nameRect(pictureRect.right() + metrics.gap, row.y() + metrics.nameTop,
                         metrics.textWidth, metrics.nameHeight);
    // The row may elide the name, so the tooltip carries it in full. Setting an unchanged value on
    // a QStandardItem emits nothing, so doing this in paint() does not cause endless repaints.
    item->setToolTip(
        CommonFun::escapeLessThan(CommonFun::wrapTextByDisplayWidth(name, kTooltipWrapWidth)));
    // An empty code marks the personal account: fixed words stand in for both the name and the
    // code.
    if (code.isEmpty()) {
        painter->drawText(QRectF(nameRect), tr("personalAccount"));
    } else {
        painter->drawText(QRectF(nameRect),
                          QFontMetrics(font).elidedText(name, Qt::ElideRight, nameRect.width()));
    }

    font.setPixelSize(CommonFun::scaleByDpi(12));
    painter->setFont(font);
    // The current row keeps the accent pen set above; other rows turn grey here, and the glyph
    // uses whichever pen is left.
    if (!current)
        painter->setPen(QColor(kCompanyCodeColour));
    const QRect codeRect(pictureRect.right() + metrics.gap, nameRect.bottom(), metrics.textWidth,
                         metrics.codeHeight);
    if (code.isEmpty()) {
        painter->drawText(QRectF(codeRect), QStringLiteral("user"));
    } else {
        painter->drawText(QRectF(codeRect),
                          QFontMetrics(font).elidedText(code, Qt::ElideRight, codeRect.width()));
    }

    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(CommonFun::scaleByDpi(14));
    painter->setFont(iconFont);
    const QRect glyphRect(nameRect.right() + metrics.glyphGap, row.y() + metrics.glyphTop,
                          metrics.glyph, metrics.glyph);
    painter->drawText(QRectF(glyphRect),
                      QString(current ? kCurrentCompanyGlyph : kOtherCompanyGlyph));
    painter->restore();
}
