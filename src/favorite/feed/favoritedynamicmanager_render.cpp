// FavoriteDynamicManager: a feed post rendered into the post template, its
// text turned into HTML, and the mention and topic links both renderers use.
#include "feed/favoritedynamicmanager.h"

#include "bodies/locationmessagecontent.h"
#include "core/boundedimagereader.h"
#include "common/favoritehtmltemplate.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/safebasename.h"
#include "downloads/favoritedownloadpaths.h"
#include "downloads/sharemediadownload.h"
#include "downloads/shareservicepicdownload.h"
#include "feed/feedhtmltext.h"
#include "records/account/sysuidata.h"
#include "records/contacts/frienddata.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

namespace {

using FeedValues = QHash<QString, QString>;

// The argument must begin with a slash, because applicationDirPath ends without one and nothing is
// put between the two parts.
QString feedProgramFile(const char *relative)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(relative);
}

// The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing. A "&" comes out as
// "%26" and a space as "%20".
QString feedPercentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The part of an id before its last ".", all of it without one.
QString feedIdStem(const QString &id)
{
    // Only the last dot counts: "a.b.mp4" gives "a.b", "clip" stays "clip", and ".jpg" gives an
    // empty stem.
    const int dot = id.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? id : id.left(dot);
}

// The arrow under the comment count moves right with each digit.
QString feedArrowOffset(int count)
{
    // One digit gives 60, two give 66, three 72 and four 78, each scaled to the screen. From 10000
    // on the result is empty, which showDynamic takes as "set no offset".
    if (count < 10)
        return QString::number(CommonFun::scaleByDpi(60));
    if (count < 100)
        return QString::number(CommonFun::scaleByDpi(66));
    if (count < 1000)
        return QString::number(CommonFun::scaleByDpi(72));
    if (count < 10000)
        return QString::number(CommonFun::scaleByDpi(78));
    return QString();
}

} // namespace

// The file is read on the first call and kept unscaled. A flag records the read instead of a test
// for empty text, so a read that gave nothing is not repeated for each post.
QString FavoriteDynamicManager::postTemplate()
{
    if (!m_postTemplateRead) {
        m_postTemplate = readTemplateFile(FavoriteHtmlTemplate::dynamicFavoritePath());
        m_postTemplateRead = true;
    }
    return m_postTemplate;
}

// Builds one table of placeholder values for the post, fills the template with it and hands the
// HTML to the page. On the way it updates the praise cache, and through fillCards and cardPicture
// it may start downloads. These effects happen even when no page is there to take the HTML.
void FavoriteDynamicManager::showDynamic(const DynamicResponseData &data, bool prepend,
                                         bool isDetail)
{
    const FriendData me = MainEventProcess::getMyFriendData();
    const QString ownId = me.card.userId;
    const QString ownName = me.getShowName();
    const QString ownHead = CommonFun::toFileUrl(QFileInfo(me.card.photoPath).absoluteFilePath());

    const QString statusId = data.statusId;
    const QString uid = data.uid;
    QString nick = data.nick;
    // A post without a usable name takes the one from the friend record. This has to come first,
    // since the name goes into the title, the author line and the title of the map link.
    if (isMissingNick(nick, uid))
        nick = MainEventProcess::getFriendData(uid).getShowName();

    const QString contentHtml = dynamicTextToHtml(data.content);
    // The split works on finished HTML, not on the raw text, so both parts can go into the page
    // without further conversion.
    const QStringList folded = splitContent(contentHtml);
    const QString timeText = CommonFun::getAgeText(data.create);
    const QString commentCount = QString::number(data.countComment);

    QList<DynamicPraiseData> praises = data.praises;
    // hasMyPraise is given only the post id, so this post's praises are put into the cache before
    // it is asked.
    m_praiseCache.insert(statusId, praises);
    // The post can be marked as praised by the user while its list lacks the user's own entry.
    // That entry is then added at the end, and the longer list is stored again because append
    // changed only the local copy.
    if (data.praiseFlag && !hasMyPraise(statusId)) {
        DynamicPraiseData mine;
        mine.uid = ownId;
        mine.nick = ownName;
        praises.append(mine);
        m_praiseCache.insert(statusId, praises);
    }

    // Scaling runs on the template before any value is in it, so sizes that happen to appear in a
    // post's text are not changed.
    const QString working = CommonFun::scaleStyleSheetByDpi(postTemplate());
    const QString headUrl = getHeadUrl(uid);
    // Texts from the post or the user pass through this escape. Values inserted without it are
    // numbers, fixed strings, or HTML already built, such as contentHtml and the praise list,
    // whose tags would otherwise show as text.
    const auto e = &FeedHtmlText::escaped;

    // Chat and delete exclude each other: on the user's own post chat is "none" and delete is
    // "block", on another person's post it is the other way round. The icon codes stay unescaped
    // so that they still work as entities.
    FeedValues values {
        { QStringLiteral("@PRAISE_STATU@"),
          data.praiseFlag ? QStringLiteral("&#xe601;") : QStringLiteral("&#xe630;") },
        { QStringLiteral("@PRAISE_STATU_COLOR@"),
          data.praiseFlag ? QStringLiteral("#fc7143") : QStringLiteral("#999999") },
        { QStringLiteral("@NOTICE_INFO@"), QString() },
        { QStringLiteral("@NOTICE_TIME@"), QString() },
        { QStringLiteral("@DYNAMIC_OWNER@"), QString() },
        { QStringLiteral("@CHAT_DISPLAY@"),
          uid == ownId ? QStringLiteral("none") : QStringLiteral("block") },
        { QStringLiteral("@DELETE_DIPLAY@"),
          uid == ownId ? QStringLiteral("block") : QStringLiteral("none") },
        { QStringLiteral("@STATUSID@"), e(statusId) },
        { QStringLiteral("@TITLE_UID@"), e(uid) },
        { QStringLiteral("@TITLE_HEAD@"), e(headUrl) },
        { QStringLiteral("@TITLE_NICKNAME@"), e(nick) },
        { QStringLiteral("@UID@"), e(uid) },
        { QStringLiteral("@USER_HEAD@"), e(headUrl) },
        { QStringLiteral("@NICKNAME@"), e(nick) },
        { QStringLiteral("@COMMNET_UID@"), e(ownId) },
        { QStringLiteral("@COMMNET_NICKNAME@"), e(ownName) },
        { QStringLiteral("@COMMNET_HEAD@"), e(ownHead) },
    };
    // Adds the values of the attached card to the same table and hides the other card kinds, so it
    // has to run before the template is filled.
    fillCards(data, values);

    // The text, folded to its beginning in a list entry.
    values.insert(QStringLiteral("@COMMENT_DISPLAY@"), QStringLiteral("display"));
    // The detail view shows the whole text and no link to unfold it. Only the list entry, in the
    // other branch, goes on to hide the text area.
    if (isDetail) {
        values.insert(QStringLiteral("@HREF_DISPLAY@"), QStringLiteral("none"));
        values.insert(QStringLiteral("@DYNAMIC_CONTENT@"), contentHtml);
    } else {
        // value() gives an empty string for a part that is not there, where an index would be out
        // of range. An empty split therefore compares equal below, and the text is shown whole.
        const QString &beginning = folded.value(0);
        const QString &full = folded.value(1);
        // A full text that only adds one line break hides nothing worth unfolding: "Hi" against
        // "Hi<br>" is shown whole, without the link.
        if (beginning == full || beginning + QLatin1String("<br>") == full) {
            values.insert(QStringLiteral("@HREF_DISPLAY@"), QStringLiteral("none"));
            values.insert(QStringLiteral("@DYNAMIC_CONTENT@"), contentHtml);
        } else {
            // The full text goes into the page next to its beginning, so the page holds both
            // versions. The dots mark the shown one as cut.
            values.insert(QStringLiteral("@DYNAMIC_CONTENT2@"), full);
            values.insert(QStringLiteral("@HREF_DISPLAY@"), QStringLiteral("dispaly"));
            values.insert(QStringLiteral("@DYNAMIC_CONTENT@"), beginning + QLatin1String("......"));
        }
        values.insert(QStringLiteral("@TEXTAREA_DISPLAY@"), QStringLiteral("none"));
    }

    values.insert(QStringLiteral("@DYNAMIC_TIME@"), e(timeText));
    // Read back from the cache so that the user's own entry added above is in the list. The number
    // next to it comes from the post's countPraise, not from the length of this list, so the two
    // can differ.
    const QList<DynamicPraiseData> cached = m_praiseCache.value(statusId);
    values.insert(QStringLiteral("@PRAISE_COUNT@"),
                  cached.isEmpty() ? QString() : praiseListHtml(cached, data.countPraise));
    values.insert(QStringLiteral("@PRAISELIST@"),
                  cached.isEmpty() ? QStringLiteral("none") : QStringLiteral("block"));
    values.insert(QStringLiteral("@P_COUNT@"),
                  data.countPraise != 0 ? QString::number(data.countPraise) : QString());
    values.insert(QStringLiteral("@C_COUNT@"),
                  commentCount == QLatin1String("0") ? QString() : commentCount);
    // The line for further comments counts those beyond the first 20: 25 comments give the number
    // 5, 21 give 1, and 20 or fewer leave it empty.
    values.insert(
        QStringLiteral("@Comment_Count@"),
        data.countComment >= 21
            ? e(tr("withmore") + QString::number(data.countComment - 20) + tr("commentnumclick"))
            : QString());
    values.insert(QStringLiteral("@IMG_BOX@"), pictureBoxHtml(data.pictures));

    // Without comments the arrow is hidden, yet it still gets an offset of 54, one step of 6 below
    // the 60 used for a single digit.
    if (commentCount == QLatin1String("0")) {
        values.insert(QStringLiteral("@ARROW_DISPLAY@"), QStringLiteral("none"));
        values.insert(QStringLiteral("@ARROW_COUNT@"), QString::number(CommonFun::scaleByDpi(54)));
    } else {
        values.insert(QStringLiteral("@ARROW_DISPLAY@"), QString());
        const QString offset = feedArrowOffset(data.countComment);
        // With 10000 comments or more the key stays out of the table altogether, which is not the
        // same as inserting an empty value.
        if (!offset.isEmpty())
            values.insert(QStringLiteral("@ARROW_COUNT@"), offset);
    }

    const QString &address = data.location.address;
    if (address.isEmpty()) {
        values.insert(QStringLiteral("@ADDRESS_DISPLAY@"), QStringLiteral("none"));
    } else {
        // Coordinates in full precision; the texts percent-encoded, so a "&"
        // or "#" in a name cannot break the link.
        QString link = mapUrlTemplate(1);
        // Latitude goes to X and longitude to Y, with six decimals, so 31.2 is written
        // "31.200000". The two texts come last and in encoded form: their "@" turns into "%40", so
        // a name containing "@CONTENT@" is not taken for the next placeholder.
        link.replace(QLatin1String("@X@"), QString::number(data.location.lat, 'f', 6))
            .replace(QLatin1String("@Y@"), QString::number(data.location.lng, 'f', 6))
            .replace(QLatin1String("@TITLE@"), feedPercentEncoded(nick + QStringLiteral("的位置")))
            .replace(QLatin1String("@CONTENT@"), feedPercentEncoded(address));
        values.insert(QStringLiteral("@ADDRESS_DISPLAY@"), QStringLiteral("block"));
        // Percent-encoding protects the parts inside the link; this second escape protects the
        // link as a whole inside the HTML, where a "&" between parameters must be written "&amp;".
        values.insert(QStringLiteral("@ADDRESS_HREF@"), e(link));
        values.insert(QStringLiteral("@LOCATION@"), e(address));
    }

    values.insert(QStringLiteral("@ID@"), e(statusId));
    values.insert(QStringLiteral("@strViewDetail@"), e(tr("viewdetail")));
    values.insert(QStringLiteral("@strInviteChat@"), e(tr("invitechat")));
    values.insert(QStringLiteral("@strLookupAll@"), e(tr("lookupAll")));
    values.insert(QStringLiteral("@strNoCommentSofa@"), e(tr("nocommentsofa")));
    values.insert(QStringLiteral("@strCheckMoreComment@"), e(tr("checkMoreComment")));
    values.insert(QStringLiteral("@strDelete@"), e(tr("delete")));
    values.insert(QStringLiteral("@strComment@"), e(tr("comment")));
    values.insert(QStringLiteral("@strSupport@"), e(tr("praise")));
    values.insert(QStringLiteral("@strEmotion@"), e(tr("emotion")));
    values.insert(QStringLiteral("@strFriend@"), e(tr("friends")));
    // A negative read count is shown as 0.
    values.insert(QStringLiteral("@READ_COUNT@"),
                  e(QString::number(qMax<qint64>(data.readCount, 0)) + tr("dynamicRead")));
    const SysUIData skin = CommonFun::getCurrentSkin();
    // These two themes get a fixed green; any other takes color4 of the current skin.
    const bool greenish = skin.themeTitle == QLatin1String("ThemeGreen")
        || skin.themeTitle == QLatin1String("ThemeGrey");
    values.insert(QStringLiteral("@UNIT_COLOR@"),
                  e(greenish ? QStringLiteral("#34BB9C") : skin.color4));

    const QString html = FavoriteHtmlTemplate::fill(working, values);
    // Prepending makes the page if there is none. The other way only reaches a page that is
    // already shown, and without one the HTML is dropped.
    if (prepend) {
        if (FavoriteDynamicPage *target
            = page(FavoriteDynamicPage::Reach::CreateIfMissing, "prependMessage"))
            target->prependMessage(html);
    } else if (FavoriteDynamicPage *target
               = page(FavoriteDynamicPage::Reach::IfShown, "showDynamicResult")) {
        // The post id goes along with the HTML. The remaining arguments report success, no last id
        // and no access error.
        target->showDynamicResult(html, statusId, true, QString(), false);
    }
}

// Gives a usable picture URL in every case: the stored file if it is there, otherwise a
// placeholder, with a download started in the background. `missing` must point to a bool, as it is
// written without a check; the caller uses it to put the picture's name into the page as well.
QString FavoriteDynamicManager::cardPicture(const QString &img, bool *missing)
{
    const QString path
        = FavoriteDownloadPaths::pictureDir() + FavoriteDownloadPaths::pictureFileName(img);
    *missing = !QFileInfo(path).isFile();
    if (!*missing)
        return CommonFun::toFileUrl(path);
    auto *download = new ShareServicePicDownload;
    // Connected before the download starts, so its result cannot arrive before there is a
    // receiver.
    connect(download, &ShareServicePicDownload::signal_downloadServicePhotoSucess, this,
            &FavoriteDynamicManager::slot_downloadServicePhotoSucess);
    download->downloadServicePicture(QString(), img);
    return CommonFun::toFileUrl(
        feedProgramFile("/Resources/images/favorite/serviceMsgPicFailed.png"));
}

// The type is a digit kept as text, "1" to "5", and selects at most one card. Each block either
// fills its own card or sets its display to "none", so a post of another type ends with all five
// hidden. Keep the else branches when changing a block, or the display value is left unset for
// other posts.
void FavoriteDynamicManager::fillCards(const DynamicResponseData &data, FeedValues &values)
{
    const auto e = &FeedHtmlText::escaped;
    const QString &type = data.type;

    if (type == QLatin1String("1")) {
        const DynamicTopicCard &topic = data.topicCard;
        values.insert(QStringLiteral("@TOPIC_DIPLAY@"), QString());
        values.insert(QStringLiteral("@TOPIC_NAME@"),
                      e(QLatin1Char('#') + topic.name + QLatin1Char('#')));
        values.insert(QStringLiteral("@TOPIC_DESCRIBE@"), e(topic.desc));
        values.insert(QStringLiteral("@TOPIC_COUNT@"),
                      e(topic.partakeNum + QStringLiteral("讨论")));
        values.insert(QStringLiteral("@TOPIC_ID@"), e(topic.topicId));
        values.insert(QStringLiteral("@TOPIC_NAME_TOOLTIP@"), e(topic.name));
        // The avatar under the picture id itself, or under the name its
        // download gives it (".jpg" added to an id without one).
        QString avatar = postPictureDir() + safeBaseName(topic.photoId);
        if (!QFileInfo(avatar).isFile())
            avatar = topicAvatarPath(topic.photoId);
        // No file under either name: the photo id goes into the page, the download starts, and the
        // cleared path leads to the built-in icon below.
        if (!QFileInfo(avatar).isFile()) {
            values.insert(QStringLiteral("@TOPIC_HEAD_NAME@"), e(topic.photoId));
            downloadTopicAvatar(topic.topicId, topic.photoId);
            avatar.clear();
        }
        // A file that exists but cannot be read as an image also falls back to the icon; in that
        // case no download is started. The empty test comes first so that no read is tried without
        // a path.
        if (avatar.isEmpty() || BoundedImageReader::read(avatar).isNull())
            avatar = feedProgramFile("/Resources/images/Dynamic/head_icon_hot_topic.png");
        values.insert(QStringLiteral("@TOPIC_HEAD@"),
                      e(CommonFun::toFileUrl(QFileInfo(avatar).absoluteFilePath())));
    } else {
        values.insert(QStringLiteral("@TOPIC_DIPLAY@"), QStringLiteral("none"));
    }

    if (type == QLatin1String("2")) {
        const DynamicServiceCard &service = data.serviceCard;
        values.insert(QStringLiteral("@SERVICE_DIPLAY@"), QString());
        // The title is preferred; a card without one shows its content text instead.
        values.insert(QStringLiteral("@SERVICE_CONTENT@"),
                      e(service.title.isEmpty() ? service.content : service.title));
        bool missing = false;
        values.insert(QStringLiteral("@SERVICE_HEAD@"), e(cardPicture(service.img, &missing)));
        // The picture name is set only while the placeholder is showing. With the stored picture
        // in place the key stays out of the table.
        if (missing)
            values.insert(QStringLiteral("@SERVICE_HEAD_NAME@"), e(service.img));
        // hlink wins over plink. When both are empty the link value is not set at all.
        const QString link = service.hlink.isEmpty() ? service.plink : service.hlink;
        if (!link.isEmpty())
            values.insert(QStringLiteral("@SERVICE_LINK@"), e(link));
    } else {
        values.insert(QStringLiteral("@SERVICE_DIPLAY@"), QStringLiteral("none"));
    }

    if (type == QLatin1String("3")) {
        const DynamicVideoInfo &video = data.videoInfo;
        // The ids lose their extension here, while the file names n and pn keep theirs. Downloads
        // are asked for by stem and saved under the full name, so "v1.mp4" is requested as "v1".
        const QString idStem = feedIdStem(video.id);
        const QString previewStem = feedIdStem(video.pid);
        values.insert(QStringLiteral("@VEDIO_DIPLAY@"), QString());
        values.insert(QStringLiteral("@VEDIO_ID@"), e(idStem));
        values.insert(QStringLiteral("@VEDIO_NAME@"), e(video.n));
        values.insert(QStringLiteral("@VEDIO_PID@"), e(previewStem));
        values.insert(QStringLiteral("@VEDIO_PNAME@"), e(video.pn));
        const UserSettingData *settings = CommonFun::getUserSettings();
        const QString folder
            = QFileInfo(settings ? settings->strUserDir : QString()).absoluteFilePath()
            + QLatin1String("/VideoMsgRec/");
        // The folder has to exist before the downloads below write into it; mkpath also succeeds
        // when it is already there.
        QDir().mkpath(folder);
        const QString videoPath = folder + safeBaseName(video.n);
        const QString previewPath = folder + safeBaseName(video.pn);
        values.insert(QStringLiteral("@VEDIO_PATH@"), e(videoPath));
        values.insert(QStringLiteral("@VEDIO_ROTATE@"), QString::number(video.ro));
        // The preview decides what is fetched. If it is on disk, nothing is downloaded here, even
        // when the video itself is not. If it is not, the image is hidden, the preview is
        // requested, and the video too unless its file exists.
        if (QFileInfo(previewPath).isFile()) {
            values.insert(QStringLiteral("@VEDIO_HEAD@"), e(CommonFun::toFileUrl(previewPath)));
            values.insert(QStringLiteral("@VEDIOIMG_DISPLAY@"), QString());
        } else {
            values.insert(QStringLiteral("@VEDIOIMG_DISPLAY@"), QStringLiteral("none"));
            downloadVideoPhoto(previewStem, previewPath);
            if (!QFileInfo(videoPath).isFile())
                downloadVideoPhoto(idStem, videoPath);
        }
    } else {
        values.insert(QStringLiteral("@VEDIO_DIPLAY@"), QStringLiteral("none"));
    }

    if (type == QLatin1String("4")) {
        const DynamicVoteCard &vote = data.voteCard;
        values.insert(QStringLiteral("@VOTE_ID@"), e(vote.vid));
        values.insert(QStringLiteral("@VOTE_NAME@"), e(vote.t));
        // The user's own vote shows the translated word for "me" in place of the stored name.
        values.insert(QStringLiteral("@VOTE_DESCRIBE@"),
                      e(vote.uid == CommonFun::getCurrentUserId() ? tr("me") : vote.n));
        values.insert(QStringLiteral("@VOTE_UID@"), e(vote.uid));
        values.insert(QStringLiteral("@VOTE_SHAREMODE@"),
                      vote.sm ? QStringLiteral("1") : QStringLiteral("0"));
        values.insert(QStringLiteral("@strLaunch@"), e(tr("launch")));
        values.insert(QStringLiteral("@stVoteBtn@"), e(tr("voteRightAway")));
        values.insert(QStringLiteral("@VOTE_DIPLAY@"), QString());
    } else {
        values.insert(QStringLiteral("@VOTE_DIPLAY@"), QStringLiteral("none"));
    }

    if (type == QLatin1String("5")) {
        const DynamicLinkCard &link = data.linkCard;
        values.insert(QStringLiteral("@LINKSHARE_DIPLAY@"), QString());
        // The fallback title is a fixed text and needs no escape; a title from the post does.
        values.insert(QStringLiteral("@LINKSHARE_CONTENT@"),
                      link.t.isEmpty() ? QStringLiteral("链接分享") : e(link.t));
        bool missing = false;
        values.insert(QStringLiteral("@LINKSHARE_HEAD@"), e(cardPicture(link.img, &missing)));
        if (missing)
            values.insert(QStringLiteral("@LINKSHARE_HEAD_NAME@"), e(link.img));
        // An empty address leaves the link value unset, while the card itself is still shown.
        if (!link.hlk.isEmpty())
            values.insert(QStringLiteral("@LINKSHARE@"), e(link.hlk));
    } else {
        values.insert(QStringLiteral("@LINKSHARE_DIPLAY@"), QStringLiteral("none"));
    }
}

// Turns the raw text of a post into HTML. Only "<" and line breaks are treated here: "a<b", a line
// break and "c" become "a&lt;b<br>c". A "&" is left alone, so an entity typed into the post shows
// as its character.
QString FavoriteDynamicManager::dynamicTextToHtml(const QString &content)
{
    QString html = content;
    // Must come before the line breaks are replaced, or the "<" of each new "<br>" would be
    // escaped too.
    html.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return convertedText(html);
}

// Emoticons, web addresses, mentions and topics of a text already escaped.
QString FavoriteDynamicManager::convertedText(const QString &text)
{
    // The steps run on each other's output, in place after the first. A mention or topic name can
    // therefore already hold markup from an emoticon or web address; its angle brackets and quotes
    // are escaped when the name goes into its link.
    QString html = CommonFun::emoticonCodesToHtml(text, false, 0);
    CommonFun::linkifyUrls(html, QString());
    replaceFriendLinks(html);
    replaceTopicLinks(html);
    return html;
}

// Each match is replaced where it was found; what replaced it is not
// searched again.
void FavoriteDynamicManager::replaceFriendLinks(QString &text)
{
    if (text.isEmpty())
        return;
    // The option turns the greedy ".*" into the shortest match, so "{{@1|A}} {{@2|B}}" is found as
    // two mentions and not as one long one. The pattern is compiled once and shared by later
    // calls.
    static const QRegularExpression mention(QStringLiteral("\\{\\{@(.*)\\|(.*)\\}\\}"),
                                            QRegularExpression::InvertedGreedinessOption);
    QString result;
    int copied = 0;
    QRegularExpressionMatchIterator matches = mention.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Copies the plain text between the previous match and this one. Positions refer to the
        // unchanged input, which is why `text` is assigned only after the loop.
        result += text.midRef(copied, match.capturedStart() - copied);
        const QString id = FeedHtmlText::escapedKeepingEntities(match.captured(1));
        const QString name = FeedHtmlText::escapedKeepingEntities(match.captured(2));
        // A mention without an id has nothing to link to: "{{@|Ann}}" leaves just "Ann", without
        // the "@".
        if (id.isEmpty())
            result += name;
        else
            result += QLatin1String("<a onfocus='this.blur()' href='dynamic://firendlink//") + id
                + QLatin1Char('|') + name + QLatin1String("' >@") + name + QLatin1String("</a>");
        copied = match.capturedEnd();
    }
    // Adds what follows the last match; with no match at all this is the whole text, unchanged.
    result += text.midRef(copied);
    text = result;
}

void FavoriteDynamicManager::replaceTopicLinks(QString &text)
{
    if (text.isEmpty())
        return;
    static const QRegularExpression topic(
        QStringLiteral("\\{\\{#(.*)#\\|([A-Za-z0-9]{1,20})\\}\\}"),
        QRegularExpression::InvertedGreedinessOption);
    QString result;
    int copied = 0;
    QRegularExpressionMatchIterator matches = topic.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(copied, match.capturedStart() - copied);
        const QString name = FeedHtmlText::escapedKeepingEntities(match.captured(1));
        // The pattern admits only 1 to 20 ASCII letters and digits as an id, so it can go into the
        // link without an escape. Widening the pattern would make one necessary.
        const QString id = match.captured(2);
        result += QLatin1String("<a onfocus='this.blur()' href='dynamic://topiclink//") + id
            + QLatin1Char('|') + name + QLatin1String("' >#") + name + QLatin1String("#</a>");
        copied = match.capturedEnd();
    }
    result += text.midRef(copied);
    text = result;
}
