// The editable list combo closed and open, plain and quick-reply, with a
// hovered row; the web-backed windows' own chrome (page content is not
// pictured).
#include "captchaplatformwidget.h"
#include "cinnerbrowner.h"
#include "cmenuex.h"
#include "comboboxex.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "innerbrowserwithnobtn.h"
#include "listv.h"

#include <QApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QListView>
#include <QNetworkProxy>
#include <QPainter>

#include <memory>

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
    // Scaled as the forms that hold the combos scale them.
    ComboboxEx plain;
    CommonFun::scaleWidgetByDpi(&plain);
    plain.addItems({QStringLiteral("互联网"), QStringLiteral("金融服务与保险业"), QStringLiteral("制造业"),
                    QStringLiteral("教育培训")});
    plain.setCurrentIndex(1);
    writer.save(&plain, QStringLiteral("combo-plain-closed"));
    saveOpen(writer, plain, 2, QStringLiteral("combo-plain-open"));

    ComboboxEx replies;
    CommonFun::scaleWidgetByDpi(&replies);
    replies.setWidth(CommonFun::scaleByDpi(260));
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

// The captcha page waiting for its ticket and after a failure. The ticket
// request goes to a closed local port, so nothing leaves the machine.
void captcha(GalleryWriter &writer)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    auto *widget = new CaptchaPlatformWidget;
    // Scaled as the dialogs that show the captcha page scale it.
    CommonFun::scaleWidgetByDpi(widget);
    widget->resize(CommonFun::scaleSizeByDpi(widget->size()));
    std::unique_ptr<CaptchaPlatformWidget> owner(widget);
    widget->getVerifyCodeTicket(0);
    writer.save(widget, QStringLiteral("captcha-loading"));
    widget->slot_getVerifyCodeTicketTimeOut();
    writer.save(widget, QStringLiteral("captcha-error"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// The in-app browser's chrome without a page: loading with its tool bar,
// the failure page, and the more menu.
void browser(GalleryWriter &writer)
{
    CInnerBrowner browser;
    browser.resize(CommonFun::scaleSizeByDpi(QSize(600, 400)));
    browser.setTransmitActionVisible(true);
    browser.setFavoriteActionVisible(true);
    browser.setShareToFriendsActionVisible(true);
    browser.setShareToForumActionVisible(true);
    browser.updateMenuButton();
    browser.show();
    browser.slot_titleChanged(QStringLiteral("企业公告：关于年度信息安全培训的通知与报名安排"));
    browser.slot_loadStarted();
    browser.slot_loadProgress(40);
    writer.save(&browser, QStringLiteral("browser-loading"));
    browser.slot_loadTimeOut();
    writer.save(&browser, QStringLiteral("browser-failed"));
    if (auto *menu = browser.findChild<CMenuEx *>()) {
        menu->adjustSize();
        writer.save(menu, QStringLiteral("browser-moremenu"));
        menu->hide();
    }
}

// The frameless web window with its foot bar and without it.
void webWindows(GalleryWriter &writer)
{
    for (bool withoutButtons : {false, true}) {
        auto *window = new InnerBrowserWithNoBtn(withoutButtons);
        std::unique_ptr<InnerBrowserWithNoBtn> owner(window);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        writer.save(window, withoutButtons ? QStringLiteral("webwindow-plain") : QStringLiteral("webwindow-buttons"));
    }
}

} // namespace

int galleryWebControls(GalleryWriter &writer)
{
    combos(writer);
    captcha(writer);
    browser(writer);
    webWindows(writer);
    return writer.failures();
}
