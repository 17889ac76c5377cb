/*
 * Builds the rows of the favorites list in two steps and keeps their pictures current. The add
 * methods append a row holding little more than its kind, code and height; fillRow later picks a
 * fill method by that kind to supply names, texts and image paths. Where a picture has to be
 * downloaded, the row shows a placeholder, and the callback finds the row by favorite code in
 * m_itemMap, while m_picMap remembers which picture a chat or post row waits for. A favorite must
 * be in m_favoriteMap before its row is first read, because the fill looks it up there.
 */
#include "list/favoritelistview.h"

#include "bodies/picmessagecontent.h"
#include "chat/favoritechatdatamgr.h"
#include "constants/windowconstants.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "core/maineventprocess.h"
#include "core/safebasename.h"
#include "downloads/favoritedownloadpaths.h"
#include "downloads/favoriteservicepicdownload.h"
#include "downloads/favoritetransfers.h"
#include "downloads/sharemediadownload.h"
#include "list/favoriterowpicture.h"
#include "list/favoriterowroles.h"
#include "log/clogmanger.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "records/messages/messagedata.h"
#include "records/services/cservicenumdata.h"
#include "settings/usersettingdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>

using namespace FavoriteRowRoles;

namespace {

const QString kPictureDefault = QStringLiteral("Resources/images/favorite/icon_default.png");
const QString kServicePictureFailed = QLatin1String(kLinkPicturePlaceholder);
const QString kServicePortrait
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");

// Bounds the scans over a post's text: a text from the service could
// otherwise hold any number of marks.
constexpr int kMaxMarks = 1000;

// Empty when there are no settings; fillDynamicRow tests for that before it creates a folder below
// this path.
QString userDir()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    return settings ? settings->strUserDir : QString();
}

QString rowName(const QString &nickName, const QString &employeeCode)
{
    return nickName + QLatin1Char('(') + employeeCode + QLatin1Char(')');
}

// A post picture's object id: the id up to its last ".".
QString objectIdOf(const QString &pictureId)
{
    // Only the last dot counts: "a.b.jpg" gives "a.b", an id without a dot is returned whole, and
    // ".jpg" gives an empty id.
    const int dot = pictureId.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? pictureId : pictureId.left(dot);
}

// The local file name for a post picture. "a1.png" stays as it is in full size and becomes
// "a1.png.256x256.png" as a thumbnail; "a1", without a suffix, becomes "a1.jpg" or
// "a1.jpg.256x256.jpg". The lookup and the download both use this function, so a finished file is
// found again under the same name.
QString dynamicPicName(const QString &pictureId, bool thumbnail)
{
    const int dot = pictureId.lastIndexOf(QLatin1Char('.'));
    QString name;
    if (dot < 0)
        name = thumbnail ? pictureId + QStringLiteral(".jpg.256x256.jpg")
                         : pictureId + QStringLiteral(".jpg");
    else
        name = thumbnail ? pictureId + QStringLiteral(".256x256") + pictureId.mid(dot) : pictureId;
    return safeBaseName(name);
}

QString dynamicPicDir()
{
    const QString dir = CommonFun::getDynamicPicDir(QString());
    return dir;
}

// Each match of a minimal pattern replaced at its first occurrence in the
// text, the scan going on after the match.
QString replaceMarks(QString text, const QRegularExpression &pattern,
                     const std::function<QString(const QRegularExpressionMatch &)> &replacement)
{
    // Matching runs on a copy that shrinks after each match, so text put in by a replacement is
    // never matched again.
    QString scan = text;
    for (int marks = 0; marks < kMaxMarks; ++marks) {
        const QRegularExpressionMatch match = pattern.match(scan);
        if (!match.hasMatch())
            break;
        const QString found = match.captured(0);
        const int at = text.indexOf(found);
        if (at >= 0)
            text.replace(at, found.size(), replacement(match));
        scan = scan.mid(match.capturedEnd(0));
        // An empty match would leave the scan where it was, and the loop would repeat it until the
        // cap.
        if (found.isEmpty())
            break;
    }
    return text;
}

// Whether a post's row shows a picture: its first photo, or its video's
// preview. Known without the disk, so the row's height is too.
bool postShowsPicture(const DynamicResponseData &post)
{
    // A post of type "3" shows at least the default picture, even when its preview file is
    // missing.
    if (post.type == QLatin1String("3"))
        return true;
    if (post.pictures.isEmpty())
        return false;
    const QString first = post.pictures.first();
    // An id such as ".jpg" has nothing before its only dot and counts as no picture, the same rule
    // getDynamicPicPath applies.
    return !first.isEmpty() && first.lastIndexOf(QLatin1Char('.')) != 0;
}

} // namespace

// A row's skeleton: what lays the list out. The rest is filled by fillRow
// the first time the row is read.
FavoriteRowItem *FavoriteListView::newRow(const FavoriteData &favorite, const QString &kind,
                                          int height)
{
    // The row keeps a pointer to m_rowFiller, so that member has to outlive it. Kind and Code are
    // set here because both fillRow overloads depend on them to find the favorite and choose the
    // fill method.
    auto *row = new FavoriteRowItem(&m_rowFiller);
    row->setData(kind, Kind);
    row->setData(favorite.favoriteCode, Code);
    row->setSizeHint(QSize(FavoriteListViewConstants::ITEM_WIDTH, height));
    return row;
}

void FavoriteListView::appendRow(QStandardItem *item, qint64 favoriteCode)
{
    // The map entry is made first, so the code already leads to this row when the model announces
    // it. The model then owns the item; the map only points to it.
    m_itemMap.insert(favoriteCode, item);
    m_pModel->appendRow(item);
}

QString FavoriteListView::sharedText(const QString &text)
{
    // Returns the pooled copy of an equal string. Qt strings share their buffer when copied, so
    // many rows with the same name, date or head path hold one text between them.
    auto known = m_sharedTexts.constFind(text);
    if (known == m_sharedTexts.cend())
        known = m_sharedTexts.insert(text);
    return *known;
}

QString FavoriteListView::personHead(qint64 favoriteCode, const QString &photoName) const
{
    return MainEventProcess::getHeadImage(QString::number(favoriteCode),
                                          CommonFun::getHeadImagePath(photoName), 0, QString());
}

void FavoriteListView::fillPicture(FavoriteRowItem *row, int pathRole, const QString &path)
{
    // A path already present is kept, whether it came from an earlier fill or a finished download.
    // The stamp is written together with the path so that both belong to the same file.
    if (row->has(pathRole))
        return;
    row->fill(FavoriteRowPicture::stampRole(pathRole), FavoriteRowPicture::stampOf(path));
    row->fill(pathRole, path);
}

QString FavoriteListView::servicePicture(qint64 favoriteCode, const QString &pictureId)
{
    // Gives the local file when it exists. Otherwise it starts a download, unless the id is empty,
    // and returns the placeholder at once; slot_updateServiceImage puts the real path in later.
    // Callers should therefore ask only when the row has no picture yet.
    const QString path
        = FavoriteDownloadPaths::pictureDir() + FavoriteDownloadPaths::pictureFileName(pictureId);
    if (QFileInfo(path).isFile())
        return path;
    if (!pictureId.isEmpty())
        downloadServicePic(favoriteCode, pictureId);
    return kServicePictureFailed;
}

void FavoriteListView::fillRow(FavoriteRowItem *row)
{
    // If the code is not in m_favoriteMap the row stays a skeleton. FavoriteRowItem marks itself
    // filled before it calls the filler, so a later read does not try again.
    const qint64 code = row->data(Code).toLongLong();
    const auto favorite = m_favoriteMap.constFind(code);
    if (favorite != m_favoriteMap.cend())
        fillRow(row, *favorite);
}

void FavoriteListView::fillRow(FavoriteRowItem *row, const FavoriteData &favorite)
{
    const QString kind = row->data(Kind).toString();
    // An unsupported favorite gets only a fixed message and no time, name or picture.
    if (kind == QLatin1String(kInvalidKind)) {
        row->fill(Body, tr("favoriteNoSupport"));
        return;
    }
    row->fill(TimeText, sharedText(getTimeStr(favorite.createTime)));
    if (kind == QLatin1String("serviceMessage"))
        fillServiceRow(row, favorite);
    else if (kind == QLatin1String("serviceMixMessage"))
        fillServiceMixRow(row, favorite);
    else if (kind == QLatin1String("chatMessage"))
        fillChatRow(row, favorite);
    else if (kind == QLatin1String("dynamicMessage"))
        fillDynamicRow(row, favorite);
    else if (kind == QLatin1String("webMessage"))
        fillWebRow(row, favorite);
}

void FavoriteListView::addServiceItem(const FavoriteData &favorite)
{
    // No card, no row. fillServiceRow relies on this and uses the pointer without testing it.
    if (!favorite.getServiceData())
        return;
    appendRow(newRow(favorite, QStringLiteral("serviceMessage"),
                     FavoriteListViewConstants::DEFAULT_ITEM_HEIGHT),
              favorite.favoriteCode);
}

void FavoriteListView::fillServiceRow(FavoriteRowItem *row, const FavoriteData &favorite)
{
    const FavoriteServiceData *card = favorite.getServiceData();
    const qint64 code = favorite.favoriteCode;
    row->fill(Qt::DisplayRole, tr("commonConatct"));
    // The test has to stand outside fillPicture: its arguments are evaluated first, so
    // servicePicture could start a download even though the result would then be dropped.
    if (!row->has(PicturePath))
        fillPicture(row, PicturePath, servicePicture(code, card->img));
    fillPicture(row, HeadPath, sharedText(personHead(code, card->serviceIcon)));
    row->fill(Name, card->serviceName);
    row->fill(Body, card->title);
    row->fill(ServiceCode, card->iServiceCode);
    // hlink wins when both links are present; plink is the fallback.
    row->fill(Link, card->hlink.isEmpty() ? card->plink : card->hlink);
    row->fill(NoShare, card->se);
}

void FavoriteListView::addServiceMixItem(const FavoriteData &favorite)
{
    const FavoriteServiceMixData *mix = favorite.getServiceMixData();
    if (!mix)
        return;
    // The title's lines set the row's height: measured now.
    const int lines = countTextLines(mix->title);
    // Two title lines give scaleByDpi(40) plus the fixed height of the second part.
    FavoriteRowItem *row = newRow(favorite, QStringLiteral("serviceMixMessage"),
                                  CommonFun::scaleByDpi(20 * lines)
                                      + FavoriteListViewConstants::FEED_SECOND_PART_HEIGHT);
    // Stored now because fillServiceMixRow does not set the line count itself.
    row->setData(lines, TextLines);
    row->setData(int(TextAndPictureBody), BodyKind);
    appendRow(row, favorite.favoriteCode);
}

void FavoriteListView::fillServiceMixRow(FavoriteRowItem *row, const FavoriteData &favorite)
{
    const FavoriteServiceMixData *mix = favorite.getServiceMixData();
    const qint64 code = favorite.favoriteCode;
    row->fill(Qt::DisplayRole, tr("commonConatct"));
    // Without images PicturePath stays unset, and with a path already stored neither the disk nor
    // the network is touched again.
    if (!mix->imgs.isEmpty() && !row->has(PicturePath)) {
        const QString failed = QFileInfo(kServicePictureFailed).absoluteFilePath();
        const QString pictureId = mix->imgs.first().fid;
        const QString path = FavoriteDownloadPaths::pictureDir()
            + FavoriteDownloadPaths::pictureFileName(pictureId);
        // A file that exists but whose image format is not recognized shows the failure picture
        // and is not downloaded again. Only a missing file with a non-empty id starts a download.
        if (QFileInfo(path).isFile()) {
            fillPicture(row, PicturePath, !BoundedImageReader::formatOf(path).isEmpty() ? path : failed);
        } else {
            fillPicture(row, PicturePath, failed);
            if (!pictureId.isEmpty())
                downloadServicePic(code, pictureId);
        }
    }
    QString head;
    if (!mix->iServiceCode.isEmpty() && mix->serviceIcon.isEmpty())
        head = MainEventProcess::getServiceNumData(mix->iServiceCode).photoPath;
    // Still empty when the lookup was skipped or the service has no photo path; the generic
    // portrait then stands in.
    if (head.isEmpty())
        head = QFileInfo(kServicePortrait).absoluteFilePath();
    fillPicture(row, HeadPath, sharedText(head));
    row->fill(Name, mix->serviceName);
    row->fill(Body, mix->title);
}

void FavoriteListView::addChatItem(const FavoriteData &favorite)
{
    const FavoriteChatData *chat = favorite.getChatData();
    if (!chat)
        return;
    const qint64 code = favorite.favoriteCode;
    int kind = 0;
    int height = 0;
    // Maps the message subtype to a body layout and a row height. Subtypes 1 and 2 share the text
    // layout, and 21, 22, 23 and 25 the file layout; a subtype not listed, 24 for instance,
    // becomes an unsupported row.
    switch (chat->subType) {
    case 1:
    case 2:
        kind = TextBody;
        height = FavoriteListViewConstants::TYPE_1_2_HEIGHT;
        break;
    case 3:
        kind = PictureBody;
        height = FavoriteListViewConstants::TYPE_3_HEIGHT;
        break;
    case 4:
        // The height stays 0 for the moment; fillChatRow sets the real one before the row is
        // appended.
        kind = TextAndPictureBody;
        break;
    case 21:
    case 22:
    case 23:
    case 25:
        kind = FileBody;
        height = FavoriteListViewConstants::TYPE_4_HEIGHT;
        break;
    default:
        addUnsupportedItem(favorite);
        return;
    }
    // A favorite already listed gets no second row. Testing before newRow means no item has been
    // allocated yet that would need deleting.
    if (m_itemMap.contains(code))
        return;
    FavoriteRowItem *row = newRow(favorite, QStringLiteral("chatMessage"), height);
    // Must precede the fill below, since fillChatRow reads BodyKind to choose the text and to
    // decide whether a picture is needed.
    row->setData(kind, BodyKind);
    // A text with pictures is as tall as its summary's lines: the row is
    // filled now, which renders the message.
    if (kind == TextAndPictureBody)
        fillRow(row, favorite);
    appendRow(row, code);
}

void FavoriteListView::fillChatRow(FavoriteRowItem *row, const FavoriteData &favorite)
{
    // Rebuilds a message from the stored favorite: three fields are copied in, and
    // parseChatMessage has to run before the summary, picture names and file fields are read. The
    // method can run twice for one row, because the direct call from addChatItem does not mark the
    // item as filled; the has() tests then prevent a second download.
    const FavoriteChatData *chat = favorite.getChatData();
    const qint64 code = favorite.favoriteCode;
    MessageData message;
    message.subtp = chat->subType;
    message.body = chat->body;
    message.senderJid = chat->creater;
    FavoriteChatDataMgr::instance()->parseChatMessage(message);

    const int kind = row->data(BodyKind).toInt();
    QString text;
    switch (kind) {
    case TextBody:
        text = message.summary;
        break;
    case PictureBody:
        text = message.summary.trimmed();
        break;
    case TextAndPictureBody: {
        text = message.summary.trimmed();
        const int lines = countTextLines(text);
        row->fill(TextLines, lines);
        // Replaces the height of 0 given by addChatItem. fill could not do this, as it leaves a
        // role that already has a value alone. Three lines give scaleByDpi(60) plus TYPE_3_HEIGHT.
        row->setSizeHint(
            QSize(FavoriteListViewConstants::ITEM_WIDTH,
                  CommonFun::scaleByDpi(20 * lines) + FavoriteListViewConstants::TYPE_3_HEIGHT));
        break;
    }
    case FileBody: {
        // Only the last component of the name is kept, so a stored path does not show in the row.
        // A size text that is not a number is formatted as 0.
        const QString name = QFileInfo(message.fileName).fileName();
        const QString size = CommonFun::formatFileSize(message.fileSizeText.toLongLong());
        // Body carries three parts here, icon, name and size, joined by kFileSeparator. Code that
        // reads a file row's Body depends on this order.
        text = CommonFun::getFileTypeIcon(name, 48) + QLatin1String(kFileSeparator) + name
            + QLatin1String(kFileSeparator) + size;
        break;
    }
    default:
        break;
    }
    if ((kind == PictureBody || kind == TextAndPictureBody) && !row->has(PicturePath))
        chatPicture(row, code, message, chat->subType, chat->body);
    // Tested outside fillPicture so that the head's file is not looked at again when the row
    // already has one.
    if (!row->has(HeadPath))
        fillPicture(row, HeadPath, checkedHead(personHead(code, chat->photoName)));
    row->fill(Name, sharedText(rowName(chat->nickName, chat->employeeCode)));
    row->fill(Body, text);
}

QString FavoriteListView::checkedHead(const QString &path)
{
    // Rows of one person share a head: its file is checked once per version.
    const QString key
        = path + QLatin1Char('|') + QString::number(FavoriteRowPicture::stampOf(path));
    // The stamp is part of the key, so a head file with a new stamp is checked afresh instead of
    // reusing the earlier answer. The result goes through sharedText, and rows of one person share
    // the string.
    auto checked = m_checkedHeads.constFind(key);
    if (checked == m_checkedHeads.cend())
        checked = m_checkedHeads.insert(
            key, sharedText(CommonFun::fixImageSuffix(path, kDefaultHead, true)));
    return *checked;
}
// Looks up the download key by picture name, the reverse of how picDownloads is stored. With
// picNames "a.png,b.png" and the entries k1 to "b.png" and k2 to "a.png", the key is k2. Only the
// first name counts, and *key is left untouched when the result is false.
bool FavoriteListView::findPicDownloadKey(const MessageData &message, QString *key)
{
    if (message.picNames.isEmpty())
        return false;
    const QString first = message.picNames.split(QLatin1Char(',')).first();
    for (auto it = message.picDownloads.cbegin(); it != message.picDownloads.cend(); ++it) {
        if (it.value() == first) {
            *key = it.key();
            return true;
        }
    }
    return false;
}

void FavoriteListView::chatPicture(FavoriteRowItem *row, qint64 code, const MessageData &message,
                                   int subType, const QString &storedBody)
{
    // The name becomes part of local paths below, so it passes through safeBaseName first.
    // findPicDownloadKey compares the name as the message gives it.
    const QString first = message.picNames.isEmpty()
        ? QString()
        : safeBaseName(message.picNames.split(QLatin1Char(',')).first());
    QString key;
    if (findPicDownloadKey(message, &key)) {
        // Recorded before the signal goes out: updateChatPicture ignores a result whose code and
        // key are not in m_picMap, which would matter if a slot answered directly.
        m_picMap.insert(code, key);
        QString name = first;
        emit signal_downMessageDataPic(code, key, name);
        fillPicture(row, PicturePath, kPictureDefault);
        return;
    }
    QString path = first.isEmpty()
        ? QString()
        : CommonFun::fixImageSuffix(FavoriteDownloadPaths::pictureDir() + first, QString(), true);
    // Reached with an empty path when the message names no picture or fixImageSuffix returned
    // nothing for it. The picture is then looked for among the emotion files.
    if (path.isEmpty()) {
        PicMessageContent picture;
        // The stored body is parsed only for subtype 3. If its tp is 3, the file is sought in the
        // folder of its pkid; every other case falls to the current user's own folder.
        if (subType == 3 && picture.fromJson(storedBody) && picture.tp == 3) {
            path = CommonFun::getDesignEmotionDir(safeBaseName(picture.pkid)) + first;
        } else {
            path = QStandardPaths::writableLocation(QStandardPaths::DataLocation)
                + QStringLiteral("/designEmotion/") + safeBaseName(CommonFun::getCurrentUserId())
                + QStringLiteral("/promption/") + first;
        }
        // Without a name the path would be just a folder, and a name alone does not prove the file
        // is there; both cases end in the default picture.
        if (first.isEmpty() || !QFileInfo(path).isFile())
            path = kPictureDefault;
    }
    fillPicture(row, PicturePath, path);
}

bool FavoriteListView::getDynamicPicPath(const QString &pictureId, QString &path)
{
    // True means there is nothing to fetch, either because the id names no picture, which leaves
    // the path empty, or because the thumbnail is on disk. False means the caller should download
    // it, and the path says where it was expected.
    if (pictureId.isEmpty() || pictureId.lastIndexOf(QLatin1Char('.')) == 0) {
        path.clear();
        return true;
    }
    path = dynamicPicDir() + dynamicPicName(pictureId, true);
    return QFileInfo(path).isFile();
}

QString FavoriteListView::postText(const DynamicResponseData &post) const
{
    // Type "3" with the content "Hello" gives "Hello[video]", the word being translated; types
    // other than "1" to "5" add nothing. Measuring and filling both use this function, so the
    // counted lines belong to the text that is shown.
    QString text = convertDynamicText(post.content.trimmed());
    if (post.type == QLatin1String("1"))
        text += QLatin1Char('[') + tr("topic") + QLatin1Char(']');
    else if (post.type == QLatin1String("2"))
        text += QLatin1Char('[') + tr("service") + QLatin1Char(']');
    else if (post.type == QLatin1String("3"))
        text += QLatin1Char('[') + tr("video") + QLatin1Char(']');
    else if (post.type == QLatin1String("4"))
        text += QLatin1Char('[') + tr("vote") + QLatin1Char(']');
    else if (post.type == QLatin1String("5"))
        text += QLatin1Char('[') + tr("webmessage") + QLatin1Char(']');
    return text;
}

void FavoriteListView::addDynamicItem(const FavoriteData &favorite)
{
    const DynamicResponseData *post = favorite.getDynamicResponse();
    if (!post)
        return;
    const bool picture = postShowsPicture(*post);
    // No picture gives a text row; a picture gives a picture row when the content is empty and a
    // mixed row otherwise.
    const int kind
        = picture ? (post->content.isEmpty() ? PictureBody : TextAndPictureBody) : TextBody;
    int height = FavoriteListViewConstants::FEED_OTHER_HEIGHT;
    if (kind == PictureBody)
        height = FavoriteListViewConstants::FEED_SECOND_PART_HEIGHT;
    QString text;
    int lines = 0;
    if (kind == TextAndPictureBody) {
        // The text's lines set the row's height: measured now.
        text = postText(*post);
        lines = countTextLines(text);
        height = CommonFun::scaleByDpi(20 * lines)
            + FavoriteListViewConstants::FEED_SECOND_PART_HEIGHT;
    }
    FavoriteRowItem *row = newRow(favorite, QStringLiteral("dynamicMessage"), height);
    row->setData(kind, BodyKind);
    // The text was already converted for measuring, so it is stored now, and fillDynamicRow skips
    // that work when it finds Body set.
    if (kind == TextAndPictureBody) {
        row->setData(lines, TextLines);
        row->setData(text, Body);
    }
    appendRow(row, favorite.favoriteCode);
}

void FavoriteListView::fillDynamicRow(FavoriteRowItem *row, const FavoriteData &favorite)
{
    // Not null here, because addDynamicItem makes no row without a post.
    const DynamicResponseData *post = favorite.getDynamicResponse();
    const qint64 code = favorite.favoriteCode;
    fillPicture(row, HeadPath, sharedText(personHead(code, post->createrPhotoName)));
    row->fill(Name, sharedText(rowName(post->nick, post->employeeCode)));
    row->fill(AttachmentType, post->type);
    // The whole block is skipped once a path is stored, since it may start downloads and change
    // m_picMap.
    if (!row->has(PicturePath)) {
        QString picture;
        if (!post->pictures.isEmpty()) {
            const QString first = post->pictures.first();
            // The default picture stands in while the thumbnail is fetched. The full picture id is
            // remembered, as the finished transfer reports that same id.
            if (!getDynamicPicPath(first, picture)) {
                picture = kPictureDefault;
                m_picMap.insert(code, first);
                downloadDynamicFirstPic(first, true);
            }
        }
        // A video's preview takes the place of a photo chosen above, and its key replaces the
        // photo's entry in m_picMap for this row.
        if (post->type == QLatin1String("3")) {
            const QString folder = userDir() + QStringLiteral("/VideoMsgRec/");
            const QString preview = folder + safeBaseName(post->videoInfo.pn);
            // With an empty name the preview path would be the folder itself, so the name is
            // tested as well as the file.
            if (!post->videoInfo.pn.isEmpty() && QFileInfo(preview).isFile()) {
                picture = preview;
            } else {
                picture = kPictureDefault;
                const QString key = objectIdOf(post->videoInfo.pid);
                m_picMap.insert(code, key);
                // Without a user directory the folder would start at the root of the file system,
                // so nothing is created or fetched and the default picture stays.
                if (!post->videoInfo.pn.isEmpty() && !userDir().isEmpty()) {
                    QDir().mkpath(folder);
                    auto *download = new ShareMediaDownload;
                    // Connected before the download starts, so that its finished signal cannot be
                    // missed.
                    connect(download, &ShareMediaDownload::singal_downloadFinished, this,
                            &FavoriteListView::slot_downDynamicVedioImgFinished);
                    // The favorite code travels as the session id, and
                    // slot_downDynamicVedioImgFinished turns it back into a number to find the
                    // row.
                    download->download(QString::number(code), QString(), MediaFilePicture, preview,
                                       key);
                }
            }
        }
        fillPicture(row, PicturePath, picture);
    }
    // Still to do for rows with only text or only a picture, whose heights are fixed and needed no
    // measuring.
    if (!row->has(Body)) {
        const QString text = postText(*post);
        row->fill(TextLines, countTextLines(text));
        row->fill(Body, text);
    }
}

void FavoriteListView::addWebItem(const FavoriteData &favorite)
{
    // As with service cards, missing data means no row, which lets fillWebRow use the pointer
    // directly.
    if (!favorite.getWebData())
        return;
    appendRow(newRow(favorite, QStringLiteral("webMessage"),
                     FavoriteListViewConstants::DEFAULT_ITEM_HEIGHT),
              favorite.favoriteCode);
}

void FavoriteListView::fillWebRow(FavoriteRowItem *row, const FavoriteData &favorite)
{
    const FavoriteWebData *web = favorite.getWebData();
    const qint64 code = favorite.favoriteCode;
    row->fill(Qt::DisplayRole, tr("commonConatct"));
    fillPicture(row, HeadPath, sharedText(personHead(code, web->photoName)));
    row->fill(Name, sharedText(rowName(web->nickName, web->employeeCode)));
    // Guarded here because servicePicture may start a download before fillPicture gets to make its
    // own test.
    if (!row->has(PicturePath))
        fillPicture(row, PicturePath, servicePicture(code, web->img));
    row->fill(Body, web->t);
    row->fill(Link, web->hlk);
}

void FavoriteListView::addUnsupportedItem(const FavoriteData &favorite)
{
    // The kind alone is enough: fillRow supplies the fixed text when the row is read.
    appendRow(newRow(favorite, QString::fromLatin1(kInvalidKind),
                     FavoriteListViewConstants::TYPE_1_2_HEIGHT),
              favorite.favoriteCode);
}

FavoriteListView::LocalDay FavoriteListView::localDayOf(qint64 msecs)
{
    // The end is the midnight of the next calendar date, not the start plus 24 hours, so a day on
    // which the clocks change keeps its true length.
    const QDate date = QDateTime::fromMSecsSinceEpoch(msecs).date();
    return { QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch(),
             QDateTime(date.addDays(1), QTime(0, 0)).toMSecsSinceEpoch(),
             date.toString(QStringLiteral("yyyy-MM-dd")) };
}

QString FavoriteListView::getTimeStr(qint64 msecs) const
{
    // Converting a time to the local date is slow: the last day seen and
    // today are kept with their bounds, and consecutive rows mostly share one.
    const qint64 now = DisplayClock::nowMSecsSinceEpoch();
    // The kept day is replaced once the current time falls outside it, so "today" moves on after
    // midnight while the list stays open.
    if (!m_today.contains(now))
        m_today = localDayOf(now);
    if (!m_lastDay.contains(msecs))
        m_lastDay = localDayOf(msecs);
    const QString date = m_lastDay.text;
    IMLOG_DEBUG << "entry fun FavoriteListView::getTimeStr,secs" << QString::number(msecs)
                << "msg_date:" << date;
    if (date == m_today.text)
        return tr("lgToday");
    QString shown = date;
    // The text has the form yyyy-MM-dd: the first four characters are the year and the last five
    // are MM-dd. A day in the current year therefore shows as MM/dd, and one in another year as
    // yyyy/MM/dd.
    if (date.left(4) == m_today.text.left(4))
        shown = date.right(5);
    return shown.replace(QLatin1Char('-'), QLatin1Char('/'));
}

int FavoriteListView::countTextLines(const QString &text) const
{
    // Counts the lines by really wrapping the text, at the item width less a scaled 24 pixels and
    // in a 14 pixel font. Row heights come from this result, so font and width must agree with how
    // the text is drawn. An empty result still counts as one line, because split returns one part.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(QFont::Normal);
    font.setPixelSize(CommonFun::scaleByDpi(14));
    const QString wrapped = CommonFun::wrapTextToWidth(FavoriteListViewConstants::ITEM_WIDTH
                                                           - CommonFun::scaleByDpi(24),
                                                       text, QFontMetrics(font), 3);
    return wrapped.split(QLatin1Char('\n')).size();
}

QString FavoriteListView::convertDynamicText(const QString &input) const
{
    QString text = MainEventProcess::queryEvent4261(input);
    if (!text.isEmpty()) {
        static const QRegularExpression link(
            QStringLiteral("((http|https|ftp)://|(www)\\.)(\\w+)(\\.?[\\.a-z0-9/:?%&=\\-_+#;,]*)"));
        // Each round moves the text before a link, plus the link's label, to output and goes on
        // behind the link. "See", a link and "now" thus come out as "See", the label and "now".
        // Links beyond the cap stay as they are.
        QString rest = text;
        QString output;
        for (int links = 0; links < kMaxMarks; ++links) {
            const QRegularExpressionMatch match = link.match(rest);
            if (!match.hasMatch() || match.capturedLength(0) == 0)
                break;
            output += rest.left(match.capturedStart(0)) + tr("networkLink");
            rest = rest.mid(match.capturedEnd(0));
        }
        // Empty output means no link was replaced, and the text is then left unchanged.
        if (!output.isEmpty() && !rest.isEmpty())
            output += rest;
        if (!output.isEmpty())
            text = output;
    }
    // "{{@42|Ann}}" becomes "@Ann", and a mark with an empty first part is removed altogether.
    // Inverted greediness makes ".*" stop at the nearest end, so two marks on one line are not
    // taken for a single one.
    static const QRegularExpression mention(QStringLiteral("\\{\\{@(.*)\\|(.*)\\}\\}"),
                                            QRegularExpression::InvertedGreedinessOption);
    text = replaceMarks(text, mention, [](const QRegularExpressionMatch &match) {
        return match.captured(1).isEmpty() ? QString() : QLatin1Char('@') + match.captured(2);
    });
    // "{{#News#|a1}}" becomes "#News#". The part after the bar must be 1 to 20 letters or digits,
    // otherwise the mark stays in the text.
    static const QRegularExpression topic(
        QStringLiteral("\\{\\{#(.*)#\\|([A-Za-z0-9]{1,20})\\}\\}"),
        QRegularExpression::InvertedGreedinessOption);
    text = replaceMarks(text, topic, [](const QRegularExpressionMatch &match) {
        return QLatin1Char('#') + match.captured(1) + QLatin1Char('#');
    });
    return text;
}

void FavoriteListView::downloadDynamicFirstPic(const QString &pictureId, bool thumbnail)
{
    // Without a picture directory nothing is fetched, and the row keeps its default picture.
    const QString dir = dynamicPicDir();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    HttpTransferRequest request;
    request.setType(5);
    request.objectId = objectIdOf(pictureId);
    request.isThumbnail = thumbnail;
    // Has to be the name getDynamicPicPath looks for, or the thumbnail would be fetched again for
    // the next row that needs it.
    request.fileName = dynamicPicName(pictureId, thumbnail);
    request.localPath = dir + request.fileName;
    // The id with its suffix, unlike objectId: slot_downDynamicFirstPicDone compares it with the
    // values in m_picMap.
    request.transferId = pictureId;
    FavoriteTransfers::instance()->fetch(request, this, [this](const HttpResponseData &result) {
        slot_downDynamicFirstPicDone(result);
    });
}

void FavoriteListView::downloadServicePic(qint64 favoriteCode, const QString &pictureId)
{
    // Needs no entry in m_picMap, as the finished signal itself carries the favorite code.
    auto *download = new FavoriteServicePicDownload;
    download->downloadServicePicture(favoriteCode, pictureId);
    connect(download, &FavoriteServicePicDownload::signal_downloadFinished, this,
            &FavoriteListView::slot_updateServiceImage);
}

void FavoriteListView::setRowPicture(qint64 favoriteCode, const QString &path)
{
    // A code without a row yields a null pointer and is ignored. FavoriteRowPicture::set is used,
    // not fillPicture, because the row already holds a placeholder that a fill would keep.
    if (QStandardItem *item = m_itemMap.value(favoriteCode))
        FavoriteRowPicture::set(item, PicturePath, path);
}

void FavoriteListView::updateChatPicture(const QString &favoriteCode, const QString &key,
                                         const QString &path)
{
    bool ok = false;
    const qint64 code = favoriteCode.toLongLong(&ok);
    // The key must still be the one the row waits for, so a result for another picture is dropped.
    // Once the path is set the entry goes, and a repeated result has no effect.
    if (!ok || !m_picMap.contains(code) || m_picMap.value(code) != key)
        return;
    setRowPicture(code, path);
    m_picMap.remove(code);
}

void FavoriteListView::slot_downDynamicFirstPicDone(HttpResponseData repData)
{
    // After an error the row keeps its placeholder and its entry in m_picMap.
    if (!repData.errorMsg.isEmpty())
        return;
    const QString reported = QFileInfo(repData.filePath).absoluteFilePath();
    const QString finished = FavoriteDownloadPaths::finishedPath(reported);
    if (reported != finished && QFile::exists(reported)) {
        // QFile::rename does not overwrite an existing file, so an older copy has to go first.
        QFile::remove(finished);
        QFile::rename(reported, finished);
    }
    // Several favorites may wait for the same picture, so the whole map is searched. erase returns
    // the next entry; the iterator must not be advanced after its entry is gone.
    for (auto it = m_picMap.begin(); it != m_picMap.end();) {
        if (it.value() == repData.transferId) {
            setRowPicture(it.key(), finished);
            it = m_picMap.erase(it);
        } else {
            ++it;
        }
    }
}

void FavoriteListView::slot_downDynamicVedioImgFinished(bool bSuccess, QString strSessionId,
                                                        QString, MediaFileType, QString strFilePath,
                                                        QString)
{
    bool ok = false;
    const qint64 code = strSessionId.toLongLong(&ok);
    // A failed download, a session id that is not a number or a row no longer waiting leaves
    // everything as it is.
    if (!bSuccess || !ok || !m_picMap.contains(code))
        return;
    setRowPicture(code, strFilePath);
    m_picMap.remove(code);
}

void FavoriteListView::slot_updateServiceImage(bool bRes, qlonglong nFavoriteCode,
                                               QString &strObjectId, QString &strPath)
{
    IMLOG_DEBUG << "enter  fun SearchListView::slot_updateServiceImage bRes " << bRes
                << " strObjectId " << strObjectId << " path " << strPath;
    if (!bRes || !m_itemMap.contains(nFavoriteCode))
        return;
    // The path is built from the object id exactly as servicePicture builds it, so this row and
    // later lookups use the same file.
    setRowPicture(nFavoriteCode,
                  FavoriteDownloadPaths::pictureDir()
                      + FavoriteDownloadPaths::pictureFileName(strObjectId));
    viewport()->update();
}

void FavoriteListView::slot_notifyDownloadServiceIconResult(QString strServiceCode,
                                                            QString strIconPath)
{
    updateServiceIcon(strServiceCode, strIconPath);
}

void FavoriteListView::updateServiceIcon(const QString &favoriteCode, const QString &path)
{
    IMLOG_DEBUG << "enter  fun FavoriteListView::updateServiceIcon strFavoriteCode " << favoriteCode
                << " strPath " << path;
    bool ok = false;
    const qint64 code = favoriteCode.toLongLong(&ok);
    // Only text that converts fully to a number can name a row; empty or other text is ignored.
    if (favoriteCode.isEmpty() || !ok)
        return;
    if (QStandardItem *item = m_itemMap.value(code))
        FavoriteRowPicture::set(item, HeadPath, path);
}
