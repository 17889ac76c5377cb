// The editable list combo closed and open, plain and quick-reply, with a
// hovered row; the web-backed windows' own chrome (page content is not
// pictured).
#include "comboboxex.h"
#include "gallery.h"
#include "listv.h"

#include <QApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>

namespace {

// The combo with its open popup drawn under it, as the user sees them.
void saveOpen(GalleryWriter &writer, ComboboxEx &combo, int hoveredRow, const QString &name)
{
    combo.slot_listViewShow();
    QListView *list = combo.view();
    QApplication::processEvents();
    const QPoint at = list->visualRect(combo.model()->index(hoveredRow, 0)).center();
    QHoverEvent move(QEvent::HoverMove, at, QPoint(-1, -1));
    QApplication::sendEvent(list->viewport(), &move);
    const QPixmap closed = combo.grab();
    const QPixmap popup = list->grab();
    QPixmap both(qMax(closed.width(), popup.width()), closed.height() + popup.height());
    both.setDevicePixelRatio(closed.devicePixelRatio());
    both.fill(Qt::white);
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, closed);
        painter.drawPixmap(0, combo.height(), popup);
    }
    list->hide();
    QLabel picture;
    picture.setPixmap(both);
    picture.setFixedSize(both.size() / both.devicePixelRatio());
    writer.save(&picture, name);
}

void combos(GalleryWriter &writer)
{
    ComboboxEx plain;
    plain.addItems({QStringLiteral("互联网"), QStringLiteral("金融服务与保险业"), QStringLiteral("制造业"),
                    QStringLiteral("教育培训")});
    plain.setCurrentIndex(1);
    writer.save(&plain, QStringLiteral("combo-plain-closed"));
    saveOpen(writer, plain, 2, QStringLiteral("combo-plain-open"));

    ComboboxEx replies;
    replies.setWidth(260);
    replies.setListMode(ListV::QuickReplyList);
    const QStringList texts{QObject::tr("addnewreply"), QStringLiteral("好的，我马上处理"),
                            QStringLiteral("正在开会，稍后回复"), QStringLiteral("收到，谢谢")};
    for (int row = 0; row < texts.size(); ++row) {
        replies.addItem(texts.at(row), ListRoles::Text);
        replies.setItemData(row, texts.at(row), ListRoles::Reply);
    }
    replies.setItemData(3, QStringLiteral("can_not_del"), ListRoles::Discard);
    replies.setLineEditText(texts.at(1));
    writer.save(&replies, QStringLiteral("combo-quickreply-closed"));
    saveOpen(writer, replies, 1, QStringLiteral("combo-quickreply-open"));
    saveOpen(writer, replies, 3, QStringLiteral("combo-quickreply-open-kept"));
}

} // namespace

int galleryWebControls(GalleryWriter &writer)
{
    combos(writer);
    return writer.failures();
}
