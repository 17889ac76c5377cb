// The favourites' detail pages built so far: the chat-message page with a text
// message and a mixed service message, and the link page loading and failed.
#include "gallery.h"

#include "chat/favoritechatmsgdialog.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "link/favoriteurldialog.h"
#include "records/account/loginuserinfo.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/messages/messagedata.h"
#include "settings/usersettingdata.h"
#include "webfixtures.h"
#include "webpagewait.h"

#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace {

int shootChatPage(GalleryWriter &writer, const QString &userDir)
{
    LoginUserInfo account;
    account.userId = QStringLiteral("u1");
    AppContext *context = CommonFun::getAppContext();
    context->setLoginUserInfo(&account);
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = userDir;
    context->setUserSettings(settings);

    FavoriteChatMsgDialog *chat = FavoriteChatMsgDialog::instance();
    chat->resize(560, 420);
    chat->show();
    MessageData text;
    text.subtp = 1;
    text.body = QStringLiteral("下午三点在 3 楼开会，资料见 <a onfocus='this.blur()' "
                               "href='web://urllink//www.tovane.test'>www.tovane.test</a>");
    chat->showTextMessage(text);
    FavoriteServiceMixData mix;
    mix.title = QStringLiteral("本周值班安排");
    mix.content = QStringLiteral("请各位同事查看值班表{@img}如有调整请联系行政");
    PicMessageContent picture;
    picture.fid = QStringLiteral("duty-roster");
    mix.imgs = { picture };
    mix.at = QStringLiteral("{{@u2|李娜}} {{@u3|王强}}");
    chat->showServiceMixMessage(mix);
    const bool loaded = WebPageWait::until([chat] { return chat->isPageLoaded(); }, 60000);
    WebPageWait::idle(800);
    if (loaded)
        writer.save(chat, QStringLiteral("favoritechatmsgdialog-messages"));
    else
        std::fprintf(stderr, "gallery favoritepages: the chat page did not load\n");
    delete chat;
    context->setUserSettings(nullptr);
    context->setLoginUserInfo(nullptr);
    return loaded ? 0 : 1;
}

} // namespace

int galleryFavoritePages(GalleryWriter &writer)
{
    QTemporaryDir scratch;
    const int chatFailures = shootChatPage(writer, scratch.filePath(QStringLiteral("u1")));
    QTemporaryDir postScratch;
    const int postFailures
        = galleryFavoritePostPage(writer, postScratch.filePath(QStringLiteral("u1")));
    FavoriteUrlDialog *dialog = FavoriteUrlDialog::instance();
    dialog->resize(640, 420);
    QTemporaryDir folder;
    const QString page
        = QUrl::fromLocalFile(WebFixtures::writeTo(folder.path(), QStringLiteral("solid.html")))
              .toString();

    // The notice stays until the page reports; the picture is taken before.
    dialog->loadUrl(page);
    writer.save(dialog, QStringLiteral("favoriteurldialog-loading"));

    dialog->loadUrl(page);
    dialog->slot_timeoutLoad();
    writer.save(dialog, QStringLiteral("favoriteurldialog-failed"));
    delete dialog;
    return writer.failures() + chatFailures + postFailures;
}
