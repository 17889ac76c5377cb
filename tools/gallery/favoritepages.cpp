// The favourites' detail pages: the chat-message page with a text message with
// pictures and a mixed service message, the file card not downloaded,
// downloading and downloaded, and the link page loading and failed.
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

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace {

// Returns 1 when the chat page did not load and 0 otherwise. Pictures that could not be saved are
// left to the writer's own count, so the caller has to add the two.
int shootChatPage(GalleryWriter &writer, const QString &userDir)
{
    LoginUserInfo account;
    account.userId = QStringLiteral("u1");
    AppContext *context = CommonFun::getAppContext();
    // The context gets the address of a local object, so it must be cleared again before this
    // function returns.
    context->setLoginUserInfo(&account);
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = userDir;
    context->setUserSettings(settings);

    FavoriteChatMsgDialog *chat = FavoriteChatMsgDialog::instance();
    chat->resize(CommonFun::scaleSizeByDpi(QSize(560, 420)));
    chat->show();
    // Two pictures of the message, as the favourites' picture folder holds them.
    QDir().mkpath(userDir + QStringLiteral("/picFavorite"));
    QString pictures;
    // Each picture is named after its colour without the hash sign: QColor(0x34, 0xbb, 0x9c) has
    // the name "#34bb9c" and becomes 34bb9c.png. The loop also collects one image tag per file,
    // which is appended to the message body below.
    for (const QColor &colour : { QColor(0x34, 0xbb, 0x9c), QColor(0x24, 0x7e, 0xff) }) {
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(colour);
        QPainter painter(&picture);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(50, 40), 18, 18);
        painter.drawPolygon(QPolygon({ QPoint(20, 95), QPoint(75, 50), QPoint(120, 95) }));
        painter.end();
        // mid(1) drops the leading "#", which would otherwise start the fragment part of a URL.
        const QString path
            = userDir + QStringLiteral("/picFavorite/%1.png").arg(colour.name().mid(1));
        picture.save(path, "PNG");
        pictures += QStringLiteral("<img src=\"%1\" onload=\"javascript:ImgInit(this);\"/>")
                        .arg(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    }
    MessageData text;
    text.subtp = 1;
    text.body = QStringLiteral("下午三点在 3 楼开会，资料见 <a onfocus='this.blur()' "
                               "href='web://urllink//www.tovane.test'>www.tovane.test</a> "
                               "<a onfocus='this.blur()' href='metion://urllink//u2'>@李娜</a><br/>")
        + pictures;
    chat->showTextMessage(text);
    FavoriteServiceMixData mix;
    mix.title = QStringLiteral("本周值班安排");
    mix.content = QStringLiteral("请各位同事查看值班表{@img}如有调整请联系行政");
    PicMessageContent picture;
    picture.fid = QStringLiteral("duty-roster");
    mix.imgs = { picture };
    mix.at = QStringLiteral("{{@u2|李娜}} {{@u3|王强}}");
    chat->showServiceMixMessage(mix);
    // Both messages are handed over before this wait, so the page may still be loading when they
    // arrive. Everything that follows depends on the result: without a loaded page no picture is
    // taken, and only the clean-up at the end still runs.
    const bool loaded = WebPageWait::until([chat] { return chat->isPageLoaded(); }, 60000);
    WebPageWait::idle(800);
    if (loaded) {
        writer.save(chat, QStringLiteral("favoritechatmsgdialog-messages"));
        // The file card in its three states.
        MessageData file;
        file.subtp = 21;
        file.senderJid = QStringLiteral("u2");
        file.fileId = QStringLiteral("gallery-file");
        file.fileName = QStringLiteral("2026年第四季度销售报告.pdf");
        file.fileSizeText = QStringLiteral("3481216");
        // Empties the page of the two messages, so that the file card stands alone in the next
        // three pictures.
        chat->clearWeb();
        chat->showFileMessage(file);
        WebPageWait::idle(600);
        writer.save(chat, QStringLiteral("favoritechatmsgdialog-file-undownloaded"));
        // The same card is moved on from state to state instead of being shown again. Progress and
        // speed are sent after the status has changed to downloading.
        chat->updateFavoriteFileStatus(QStringLiteral("downloading"), QString());
        chat->updateFavoriteFileProgress(QStringLiteral("42"));
        chat->updateFavoriteFileSpeed(QStringLiteral("1.2MB/S"));
        WebPageWait::idle(600);
        writer.save(chat, QStringLiteral("favoritechatmsgdialog-file-downloading"));
        // Only this state passes a path. It is put together from the user's folder and the file
        // name; the file itself is not created here.
        chat->updateFavoriteFileStatus(QStringLiteral("downloaded"),
                                       userDir + QStringLiteral("/fileRec/") + file.fileName);
        WebPageWait::idle(600);
        writer.save(chat, QStringLiteral("favoritechatmsgdialog-file-downloaded"));
    } else {
        std::fprintf(stderr, "gallery favoritepages: the chat page did not load\n");
    }
    // The dialog goes first, while the settings and the account are still set; then the context
    // lets go of both, before the local account goes out of scope.
    delete chat;
    context->setUserSettings(nullptr);
    context->setLoginUserInfo(nullptr);
    return loaded ? 0 : 1;
}

} // namespace

int galleryFavoritePages(GalleryWriter &writer)
{
    QTemporaryDir scratch;
    // The chat page and the post page both work as user u1 but each in its own temporary folder,
    // so neither finds the pictures of the other. The folders are removed when this function
    // returns, after both pages are done.
    const int chatFailures = shootChatPage(writer, scratch.filePath(QStringLiteral("u1")));
    QTemporaryDir postScratch;
    const int postFailures
        = galleryFavoritePostPage(writer, postScratch.filePath(QStringLiteral("u1")));
    FavoriteUrlDialog *dialog = FavoriteUrlDialog::instance();
    dialog->resize(CommonFun::scaleSizeByDpi(QSize(640, 420)));
    QTemporaryDir folder;
    const QString page
        = QUrl::fromLocalFile(WebFixtures::writeTo(folder.path(), QStringLiteral("solid.html")))
              .toString();

    // The notice stays until the page reports; the picture is taken before.
    dialog->loadUrl(page);
    writer.save(dialog, QStringLiteral("favoriteurldialog-loading"));

    // Loads again, so that the failure follows a fresh start. The timeout slot is then called by
    // hand, which gives the failed page without waiting for a real timeout.
    dialog->loadUrl(page);
    dialog->slot_timeoutLoad();
    writer.save(dialog, QStringLiteral("favoriteurldialog-failed"));
    delete dialog;
    // The writer cannot know of a page that never loaded, so those failures are added: a chat page
    // that did not load gives 1 even if every attempted picture was saved.
    return writer.failures() + chatFailures + postFailures;
}
