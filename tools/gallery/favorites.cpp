// The favourites panel: empty, loaded with every row kind (one hovered, one
// selected), scrolled to the link rows (one without a picture), no search result, the failure page,
// the busy notice and the row menu open, in two skins. The rows' pictures lie in the user's
// folders, so nothing is downloaded; TalkPanel's stand-in digests the chat messages.
#include "cmenuex.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/mainsignalsender.h"
#include "gallery.h"
#include "list/favoritelistview.h"
#include "noticewidget.h"
#include "panel/favoritewidget.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "settings/usersettingdata.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Writes a gradient with a pale disc and creates the folder first. The format is given as PNG, so
// the suffix of the path does not decide it.
void writePicture(const QString &path, const QColor &top, const QColor &bottom)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(240, 160, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 160);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(picture.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(170, 50), 22, 22);
    painter.end();
    picture.save(path, "PNG");
}

// Writes the pictures and returns one record for each row. The order matters: shoot() picks rows
// by position, not by code. Row 1 is the picture message, row 3 the service message and row 4 the
// first web link, so a record inserted before them shifts what the pictures show.
QList<FavoriteData> demoFavorites(const QString &userDir)
{
    const QString pictures = userDir + QStringLiteral("/picFavorite/");
    writePicture(pictures + QStringLiteral("team.png"), QColor("#7fb3d5"), QColor("#1f618d"));
    writePicture(pictures + QStringLiteral("card.png"), QColor("#f7dc6f"), QColor("#ca6f1e"));
    writePicture(pictures + QStringLiteral("release.png"), QColor("#a9dfbf"), QColor("#1e8449"));
    // The post below names its picture only "outing"; this longer file name is the one that has to
    // lie in the folder.
    writePicture(userDir + QStringLiteral("/dynamic/outing.jpg.256x256.jpg"), QColor("#f5b7b1"),
                 QColor("#922b21"));
    // Read once, so that all ages are counted from the same moment.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<FavoriteData> favorites;
    // A favourite's record: its code, its kind and how long ago it was saved.
    auto favoriteOf = [now](qint64 code, const QString &type, qint64 age) {
        FavoriteData favorite;
        favorite.favoriteCode = code;
        favorite.createTime = now - age;
        favorite.favoriteType = type;
        return favorite;
    };
    // Builds the chat payload and appends the finished record itself, so the order of the calls is
    // the order of the rows. The sender is the same for all chat rows.
    auto chat = [&](qint64 code, int subType, const QString &body, qint64 age) {
        FavoriteChatData data;
        data.subType = subType;
        data.body = body;
        data.creater = QStringLiteral("u-1002");
        data.nickName = QStringLiteral("李娜");
        data.employeeCode = QStringLiteral("E1002");
        FavoriteData favorite = favoriteOf(code, QStringLiteral("chatMessage"), age);
        favorite.setChatData(data);
        favorites << favorite;
    };
    chat(1, 1,
         QStringLiteral("明天上午十点评审新版界面，请带上设计稿。会后把意见汇总发到群里，"
                        "周五之前确定最终方案。"),
         0);
    // For this kind the body is JSON, not text. Its id is the name of the team.png written above.
    chat(2, 3,
         QString::fromUtf8(QJsonDocument(QJsonObject { { "id", "team.png" },
                                                       { "fid", "f-team" },
                                                       { "sz", 1000 },
                                                       { "tp", 0 } })
                               .toJson(QJsonDocument::Compact)),
         86400000LL * 3);
    // The ages are whole days in milliseconds. The LL is needed: 40 days are 3,456,000,000, more
    // than a 32-bit int can hold.
    chat(3, 23,
         QString::fromUtf8(
             QJsonDocument(
                 QJsonObject { { "id", "file-1" }, { "n", "季度报告.docx" }, { "sz", 48213 } })
                 .toJson(QJsonDocument::Compact)),
         86400000LL * 40);

    FavoriteServiceData service;
    service.iServiceCode = QStringLiteral("svc-hr");
    service.serviceName = QStringLiteral("人事服务");
    service.title = QStringLiteral("年假安排通知：请在本月底前提交明年的年假计划");
    service.img = QStringLiteral("card.png");
    service.hlink = QStringLiteral("https://hr.tovane.test/leave");
    FavoriteData serviceFavorite
        = favoriteOf(4, QStringLiteral("serviceMessage"), 86400000LL * 400);
    serviceFavorite.setServiceData(service);
    favorites << serviceFavorite;

    // Used twice, once with a picture name and once with an empty one.
    auto webLink = [&](qint64 code, const QString &title, const QString &picture,
                       const QString &link, qint64 age) {
        FavoriteWebData web;
        web.t = title;
        web.img = picture;
        web.hlk = link;
        web.nickName = QStringLiteral("王强");
        web.employeeCode = QStringLiteral("E1003");
        FavoriteData favorite = favoriteOf(code, QStringLiteral("webMessage"), age);
        favorite.setWebData(web);
        favorites << favorite;
    };
    webLink(5, QStringLiteral("TovaneIM 发布说明"), QStringLiteral("release.png"),
            QStringLiteral("https://docs.tovane.test/release-notes"), 86400000LL * 5);

    DynamicResponseData post;
    post.nick = QStringLiteral("张伟");
    post.employeeCode = QStringLiteral("E0001");
    // Two lines at the width the list counts them at, three at the row's
    // own: all of the text shows above the picture.
    post.content = QStringLiteral("出发前的合影视频，周末团建的照片也整理好了，欢迎大家来看！");
    post.pictures = QStringList { QStringLiteral("outing") };
    post.type = QStringLiteral("3");
    // Names the preview file written on the next line, which lies in the video folder and not with
    // the favourites' pictures.
    post.videoInfo.pn = QStringLiteral("outing-preview.jpg");
    writePicture(userDir + QStringLiteral("/VideoMsgRec/outing-preview.jpg"), QColor("#d7bde2"),
                 QColor("#6c3483"));
    FavoriteData postFavorite = favoriteOf(6, QStringLiteral("dynamicMessage"), 86400000LL * 8);
    postFavorite.setDynamicResponse(post);
    favorites << postFavorite;

    FavoriteServiceMixData mix;
    mix.iServiceCode = QStringLiteral("svc-news");
    mix.serviceName = QStringLiteral("公司新闻");
    mix.title = QStringLiteral("新办公室下月启用");
    PicMessageContent first;
    first.fid = QStringLiteral("team.png");
    // Uses team.png a second time, the picture the chat row already shows.
    mix.imgs << first;
    FavoriteData mixFavorite = favoriteOf(7, QStringLiteral("serviceMixMessage"), 86400000LL * 9);
    mixFavorite.setServiceMixData(mix);
    favorites << mixFavorite;

    // A link saved without a picture shows the link placeholder.
    webLink(9, QStringLiteral("客户端下载"), QString(),
            QStringLiteral("https://download.tovane.test"), 86400000LL * 10);

    // A record with a type but no payload and no time of its own, for the row of a kind that none
    // of the setters above serves.
    FavoriteData other;
    other.favoriteCode = 8;
    other.favoriteType = QStringLiteral("noteMessage");
    favorites << other;
    return favorites;
}

// Takes all pictures of one skin. The steps build on each other: the list is filled once and then
// stays filled for the scrolled pictures, the notice and the menu. The panel is deleted at the
// end, so nothing of it is carried into the next skin.
void shoot(GalleryWriter &writer, const QString &skin)
{
    FavoriteWidget *panel = FavoriteWidget::instance();
    panel->resize(CommonFun::scaleByDpi(917), CommonFun::scaleByDpi(544));
    auto *pages = panel->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    FavoriteListView *list = panel->initListView();

    panel->slot_switchStackPage(0);
    writer.save(panel, QStringLiteral("empty-") + skin);

    // The slot's number is not the index in the stack. Slot 0 gave the empty page above, while
    // index 0 of the stack is the page that holds the list, so the list is brought back here
    // directly.
    pages->setCurrentIndex(0);
    list->slot_showServerSearchedResult(demoFavorites(UserSettingData::instance()->strUserDir));
    panel->show();
    // Lets the shown panel finish its layout, as the row's rectangle is read below.
    QApplication::processEvents();
    // Row 1 is selected and row 0 hovered, so one picture shows both states.
    const QModelIndex selected = list->rowModel()->index(1, 0);
    list->setCurrentIndex(selected);
    // Hover the first row as the mouse would.
    const QRect firstRow = list->visualRect(list->rowModel()->index(0, 0));
    // visualRect() answers in the viewport's coordinates, so the centre can be used as it is and
    // the event must go to the viewport, not to the list. No button is pressed, which makes it a
    // hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, firstRow.center(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    writer.save(panel, QStringLiteral("loaded-") + skin);
    // Puts the service row at the top, with the first web link right below it.
    list->scrollTo(list->rowModel()->index(3, 0), QAbstractItemView::PositionAtTop);
    writer.save(panel, QStringLiteral("loaded-links-") + skin);
    list->scrollToBottom();
    writer.save(panel, QStringLiteral("loaded-bottom-") + skin);

    panel->slot_switchStackPage(3);
    writer.save(panel, QStringLiteral("no-result-") + skin);
    panel->slot_switchStackPage(5);
    writer.save(panel, QStringLiteral("failure-") + skin);

    // The busy notice over the right pane.
    pages->setCurrentIndex(0);
    panel->slot_switchStackPage(6);
    QApplication::processEvents();
    // The notice is a window of its own, so grabbing the panel does not include it. It is searched
    // for among the top-level widgets and painted onto the panel's picture. If no notice is
    // visible, no picture is saved.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *notice = qobject_cast<NoticeWidget *>(widget); notice && notice->isVisible()) {
            QPixmap shot = panel->grab();
            QPainter painter(&shot);
            // The position of a window is given on the screen; mapping it into the panel puts the
            // notice where the user would see it.
            painter.drawPixmap(panel->mapFromGlobal(notice->pos()), notice->grab());
            painter.end();
            writer.savePicture(shot, QStringLiteral("busy-notice-") + skin);
            notice->slot_showTimeout();
        }
    }

    // The row menu of the web link, as prepared for a right click.
    list->scrollToTop();
    // Row 4 is the link with code 5, since codes start at 1 and rows at 0.
    const QModelIndex web = list->rowModel()->index(4, 0);
    list->prepareMenu(web);
    CMenuEx *menu = list->menu();
    // popup() returns at once, where exec() would wait for the user's choice. The events are then
    // processed so that the menu is on the screen before it is grabbed.
    menu->popup(panel->mapToGlobal(QPoint(CommonFun::scaleByDpi(120), CommonFun::scaleByDpi(200))));
    QApplication::processEvents();
    QPixmap shot = panel->grab();
    QPainter painter(&shot);
    // Like the notice, the menu is a separate window and has to be painted on.
    painter.drawPixmap(panel->mapFromGlobal(menu->pos()), menu->grab());
    painter.end();
    writer.savePicture(shot, QStringLiteral("menu-") + skin);
    menu->hide();
    delete panel;
}

} // namespace

int galleryFavorites(GalleryWriter &writer)
{
    QTemporaryDir scratch;
    const QString fixturePath = scratch.filePath(QStringLiteral("fixture.json"));
    QFile file(fixturePath);
    // Leaves before the environment, the plugins or the context have been touched, so there is
    // nothing to undo.
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "gallery: cannot write the stand-ins' fixture\n");
        return 1;
    }
    const QJsonObject fixture {
        { "TalkPanel",
          QJsonObject { { "replies",
                          QJsonObject { { "4260", QJsonObject { { "plainText", true } } },
                                        { "4261", QJsonObject { { "echo", true } } } } } } }
    };
    file.write(QJsonDocument(fixture).toJson());
    // Closing writes out what is still buffered, so the plugin finds the whole file.
    file.close();
    // Set before the plugins are loaded, so that the path is there from their first moment.
    qputenv("TOVANE_STANDIN_FIXTURE", QFile::encodeName(fixturePath));
    PluginManager::setPluginsDirectory(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/plugins"));
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));

    LoginUserInfo account;
    account.userId = QStringLiteral("u1");
    AppContext *context = CommonFun::getAppContext();
    context->setLoginUserInfo(&account);
    context->setConnected(true);
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = scratch.filePath(QStringLiteral("u1"));
    context->setUserSettings(settings);

    const SysUIData blue = galleryBlueTheme();
    // Copied before the loop changes the current skin; it is needed again to restore it.
    const SysUIData green = CommonFun::getCurrentSkin();
    for (const SysUIData &skin : { green, blue }) {
        CommonFun::setCurrentSkin(skin);
        // Sent after the skin is set, so a receiver that asks for the current skin already gets
        // the new one.
        emit MainSignalSender::instance()->signal_skinChange(skin);
        shoot(writer, skin.themeName);
    }
    CommonFun::setCurrentSkin(green);

    // The account is a local object, so the context must let go of it before the return.
    context->setUserSettings(nullptr);
    context->setLoginUserInfo(nullptr);
    // The panels are deleted in shoot(), so none of them is left when the plugins are unloaded.
    PluginManager::instance()->unloadAll();
    // The fixture vanishes with the temporary folder, so the variable must not go on naming it.
    qunsetenv("TOVANE_STANDIN_FIXTURE");
    return writer.failures();
}
