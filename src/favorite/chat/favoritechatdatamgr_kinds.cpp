// FavoriteChatDataMgr: the message kinds that build no HTML (location, media,
// files, cards, votes, notices) and the notice texts.
#include "chat/favoritechatdatamgr.h"

#include "bodies/cardcasemessagecontent.h"
#include "bodies/cloudfilemessagecontent.h"
#include "bodies/filereceivedmessagecontent.h"
#include "bodies/locationmessagecontent.h"
#include "bodies/offlinefilemessagecontent.h"
#include "bodies/servicevcardmessagecontent.h"
#include "bodies/sharefilemessagecontent.h"
#include "bodies/videomessagecontent.h"
#include "bodies/voicemessagecontent.h"
#include "bodies/votemessagecontent.h"
#include "core/commonfun.h"
#include "core/currentusersettings.h"
#include "core/safebasename.h"
#include "records/messages/messagedata.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace {

// A media file named by a message, inside the user's folder of its kind;
// empty before login, so no path ever points beside the program.
QString mediaFilePath(const QString &kindFolder, const QString &name)
{
    // The folder comes from the current user's settings and the name from the message, so only the
    // name passes safeBaseName. An empty strUserDir ends the method before any joining, because
    // "/VideoMsgRec/" alone would become a path at the root of the drive.
    const UserSettingData *settings = currentUserSettings();
    if (settings->strUserDir.isEmpty())
        return QString();
    // Nothing adds separators here, so kindFolder has to bring its own at both ends, as
    // "/AudioMsgRec/" does. The file is not checked for existence; the result only says where it
    // belongs.
    return QFileInfo(settings->strUserDir + kindFolder + safeBaseName(name)).absoluteFilePath();
}

// The encoded bytes are plain ASCII, so fromLatin1 loses nothing, whatever script the text is in.
// An "@" becomes "%40", which turns a typed "@CONTENT@" into "%40CONTENT%40".
QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Leaves displayKind as the caller set it, unlike the location, media, file and card parsers
// below. The parsed notice is stored whole beside its title.
void FavoriteChatDataMgr::parseServiceNotice(MessageData &message) const
{
    MessageContentData notice;
    notice.parse(message.body);
    message.summary = notice.title; // the notice's display text
    message.noticeContent = notice;
}

// Display kind and summary are set before the body is read, so they stand whatever the JSON
// yields. The sender's name goes into the link title, so senderName must be filled before this
// call.
void FavoriteChatDataMgr::parseLocationMessage(MessageData &message) const
{
    message.displayKind = 2;
    message.summary = tr("personlocation");
    LocationMessageContent location;
    location.fromJson(message.body);
    // Format 'f' with 6 keeps six decimals and never switches to an exponent: 39.9 becomes
    // "39.900000". Here x is the latitude and y the longitude, and the assignments below depend on
    // that order.
    const QString x = QString::number(location.la, 'f', 6);
    const QString y = QString::number(location.lo, 'f', 6);
    // The title and address are percent-encoded before they go in, so neither
    // can name a placeholder of the template.
    QString link = location.mapUrlTemplate();
    link.replace(QLatin1String("@X@"), x).replace(QLatin1String("@Y@"), y);
    link.replace(QLatin1String("@TITLE@"), percentEncoded(message.senderName + tr("locations")))
        .replace(QLatin1String("@CONTENT@"), percentEncoded(location.ad));
    message.address = location.ad;
    message.longitudeText = y;
    message.latitudeText = x;
    message.locationLink = link;
}

void FavoriteChatDataMgr::parseVideoMessage(MessageData &message) const
{
    message.displayKind = 4;
    message.summary = tr("video");
    VideoMessageContent video;
    video.fromJson(message.body);
    message.mediaId = video.id;
    message.mediaName = video.n;
    // Readable text for display, whereas readSharedFile stores the bare number of bytes.
    message.mediaSizeText = CommonFun::formatFileSize(video.sz);
    message.mediaDuration = QString::number(video.du);
    message.videoRotation = QString::number(video.ro);
    message.posterId = video.pid;
    message.posterName = video.pn;
    // The clip and its poster share one folder, so only their names keep them apart. Both paths
    // are empty when no user folder is set.
    message.mediaLocalPath = mediaFilePath(QStringLiteral("/VideoMsgRec/"), video.n);
    message.posterLocalPath = mediaFilePath(QStringLiteral("/VideoMsgRec/"), video.pn);
}

void FavoriteChatDataMgr::parseAudioMessage(MessageData &message) const
{
    message.displayKind = 3;
    message.summary = tr("voiceAudio");
    VoiceMessageContent voice;
    voice.fromJson(message.body);
    message.mediaId = voice.id;
    message.mediaName = voice.n;
    // A voice body carries no size; the text is that of 0 bytes.
    message.mediaSizeText = CommonFun::formatFileSize(voice.sz);
    message.mediaDuration = QString::number(voice.du);
    message.mediaLocalPath = mediaFilePath(QStringLiteral("/AudioMsgRec/"), voice.n);
}

// Common end of the share, offline and cloud file parsers, which differ in body type, display kind
// and summary. The owner is taken from targetId and not from the body, so the caller must have
// filled that field.
void FavoriteChatDataMgr::readSharedFile(MessageData &message, const QString &id,
                                         const QString &name, qint64 size) const
{
    message.fileId = id;
    message.fileName = name;
    message.fileSizeText = QString::number(size); // bytes: the dialog reads a number
    message.fileOwnerId = message.targetId;
}

void FavoriteChatDataMgr::parseShareFileMessage(MessageData &message) const
{
    message.displayKind = 17;
    message.summary = tr("shareFile");
    ShareFileMessageContent file;
    file.fromJson(message.body);
    readSharedFile(message, file.id, file.n, file.sz);
}

void FavoriteChatDataMgr::parseOfflineFileMessage(MessageData &message) const
{
    message.displayKind = 1;
    message.summary = tr("offlineFile");
    OfflineFileMessageContent file;
    file.fromJson(message.body);
    readSharedFile(message, file.id, file.n, file.sz);
}

void FavoriteChatDataMgr::parseCloudFileMessage(MessageData &message) const
{
    message.displayKind = 14;
    message.summary = tr("cloudFile");
    CloudFileMessageContent file;
    file.fromJson(message.body);
    readSharedFile(message, file.id, file.n, file.sz);
    // The same id is kept twice: readSharedFile has put it in fileId, as for the other file kinds.
    message.cloudFileId = file.id;
}

// Does not go through readSharedFile: the id comes from fid and the size is stored as formatted
// text, not as a number of bytes.
void FavoriteChatDataMgr::parseFileReceivedMessage(MessageData &message) const
{
    message.displayKind = 21;
    FileReceivedMessageContent file;
    file.fromJson(message.body);
    const QString size = CommonFun::formatFileSize(file.sz);
    message.fileId = file.fid;
    message.fileName = file.n;
    message.fileSizeText = size;
    message.fileOwnerId = message.targetId;
    message.fileStatus = QStringLiteral("0");
    // The user's own file needs no notice that it arrived.
    const QString notice = isOwnMessage(message) ? QString()
                                                 : tr("otherGetYourFileSuccess")
            + QLatin1String(":\"") + file.n + QLatin1String("\"(") + size + QLatin1Char(')');
    // Replaces the JSON that fromJson read above, so the body cannot be parsed a second time. For
    // the user's own file both body and summary end up empty.
    message.body = notice;
    message.summary = notice;
}

void FavoriteChatDataMgr::parseCardMessage(MessageData &message) const
{
    message.displayKind = 5;
    message.summary = tr("cardcase");
    CardcaseMessageContent card;
    card.fromJson(message.body);
    // The file id serves as a file name in both branches below, so it is reduced once, before
    // either path is built.
    const QString picture = safeBaseName(card.fid);
    message.cardSystemAvatar = card.sys == 1;
    // A sys of 1 selects a picture from the program's own resources; any other value selects the
    // user's avatar folder.
    if (message.cardSystemAvatar) {
        message.cardPicture = QCoreApplication::applicationDirPath()
            + QLatin1String("/Resources/SystemAvatar/") + picture;
    } else {
        const QString avatarDir = currentUserSettings()->strDesignHeadImageDir;
        // The folder and name are joined without a separator, so the setting must end in one. An
        // unset folder gives an empty path rather than a bare file name.
        message.cardPicture = avatarDir.isEmpty() ? QString() : avatarDir + picture;
    }
    message.cardName = card.n;
    message.cardEnterpriseCode = card.ec;
    message.cardId = card.uid;
}

// Fills the same card fields as parseCardMessage, but cardPicture holds an id here and a local
// path there. Readers must look at displayKind, 40 or 5, before using it.
void FavoriteChatDataMgr::parseServiceCardMessage(MessageData &message) const
{
    message.displayKind = 40;
    message.summary = tr("serviceVcard");
    ServiceVcardMessageContent card;
    card.fromJson(message.body);
    message.cardId = card.sc;
    message.cardName = card.t;
    message.cardPicture = card.fid; // the picture's file id, fetched by the list
}

void FavoriteChatDataMgr::parseVoteMessage(MessageData &message) const
{
    message.displayKind = 42;
    message.summary = tr("vote");
    VoteMessageContent vote;
    vote.fromJson(message.body);
    message.voteContent = vote;
}

// The body is not parsed: the notice is built from recallType and the sender, which the caller
// must set first. Body and summary then receive the same text.
void FavoriteChatDataMgr::parseRecallNotice(MessageData &message) const
{
    message.displayKind = 41;
    QString notice;
    // Types 1 to 3 have a wording of their own; any other value, 0 included, falls to the general
    // notice.
    switch (message.recallType) {
    case 1:
        // The whole quoted name belongs to the second branch, since + binds tighter than the
        // conditional. The name is escaped because the notice becomes the body: A<b is stored as
        // A&lt;b.
        notice = isOwnMessage(message) ? tr("youNormal") + tr("recallOneMsg")
                                       : QLatin1Char('"') + message.senderName.toHtmlEscaped()
                + QLatin1Char('"') + tr("recallOneMsg");
        break;
    case 2:
        notice = tr("administrator") + tr("recallOneMsg");
        break;
    case 3:
        notice = tr("messageReported");
        break;
    default:
        notice = tr("msgIsRecalled");
        break;
    }
    message.body = notice;
    message.summary = notice;
}

// Returns the fragment and leaves the message unchanged, so the caller decides where it goes. The
// name is escaped because it is placed inside markup.
QString FavoriteChatDataMgr::buildSendNotice(const MessageData &message, const QString &name) const
{
    return QStringLiteral("<span style=\" font-family:'微软雅黑'; font-size:9pt; color:#7d7d7d;\">")
        + (isOwnMessage(message) ? tr("senda") : tr("sendyoua")) + name.toHtmlEscaped()
        + QLatin1String("!</span>");
}

// Changes only the display kind and the summary; the body stays as it was stored.
void FavoriteChatDataMgr::markUnsupported(MessageData &message) const
{
    message.displayKind = 43;
    message.summary = tr("unsupportedMessage");
}
