#include "requestlistdelegate.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "unreadentryroles.h"

#include <QFileInfo>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextDocument>

namespace {

const char kDefaultHead[] = "Resources/images/FriendDetail/defaultHead.png";

} // namespace

void RequestListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // Hover wins over selection.
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, QColor(QStringLiteral("#c8c8c8")));
    else if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor(QStringLiteral("#bee0a0")));
    else
        painter->fillRect(option.rect, painter->background());

    const QRect avatarRect
        = CommonFun::scaleRectByDpi(QRect(10, 2, 26, 26)).translated(option.rect.topLeft());
    auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    if (!model)
        return;

    QFont font = painter->font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    painter->setFont(font);

    QString avatarPath = index.data(UnreadEntryRole::Avatar).toString();
    if (avatarPath.isEmpty() || !QFileInfo::exists(avatarPath))
        avatarPath = QString::fromLatin1(kDefaultHead);
    QPixmap avatar = BoundedImageReader::readPixmap(avatarPath);
    if (!index.data(UnreadEntryRole::SquareAvatar).toBool())
        avatar = CommonFun::roundPixmap(avatar, avatarRect.width());
    painter->drawPixmap(avatarRect, avatar.scaled(avatarRect.size(), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation));

    QFont textFont;
    textFont.setPixelSize(CommonFun::scaleByDpi(12));
    textFont.setFamily(tr("microsoftyahei"));
    painter->setFont(textFont);
    // The count starts at 236; a count wider than what is left of the row,
    // "(999+)" at most, ends at the row's edge instead of being cut, and the
    // name gives way to it.
    const QString count = index.data(UnreadEntryRole::Count).toString();
    const int countWidth = painter->fontMetrics().horizontalAdvance(count);
    const int countX = qMin(option.rect.x() + CommonFun::scaleByDpi(236),
                            option.rect.right() + 1 - countWidth - CommonFun::scaleByDpi(2));
    const int nameX = option.rect.x() + CommonFun::scaleByDpi(46);
    const QRect nameRect(
        nameX, option.rect.y(),
        qMin(CommonFun::scaleByDpi(190), countX - CommonFun::scaleByDpi(4) - nameX),
        option.rect.height());
    const QString name = painter->fontMetrics().elidedText(
        index.data(UnreadEntryRole::Name).toString(), Qt::ElideRight, nameRect.width());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    // Names come from other people: escaped, so a name shows as typed and is
    // never read as markup. Set only when it changed, as setting repaints.
    const QString toolTip = Qt::convertFromPlainText(name);
    QStandardItem *item = model->itemFromIndex(index);
    if (item && item->toolTip() != toolTip)
        item->setToolTip(toolTip);

    const QRect countRect(countX, option.rect.y(), qMax(CommonFun::scaleByDpi(40), countWidth),
                          option.rect.height());
    painter->drawText(countRect, Qt::AlignLeft | Qt::AlignVCenter, count);
}
