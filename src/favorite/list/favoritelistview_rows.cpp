#include "list/favoritelistview.h"

#include "bodies/picmessagecontent.h"
#include "chat/favoritechatdatamgr.h"
#include "constants/windowconstants.h"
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
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>

using namespace FavoriteRowRoles;

namespace {

const QString kPictureDefault = QStringLiteral("Resources/images/favorite/icon_default.png");
const QString kServicePictureFailed
    = QStringLiteral("Resources/images/favorite/serviceMsgPicFailed.png");
const QString kServicePortrait
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");

// Bounds the scans over a post's text: a text from the service could
// otherwise hold any number of marks.
constexpr int kMaxMarks = 1000;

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
    const int dot = pictureId.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? pictureId : pictureId.left(dot);
}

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
        if (found.isEmpty())
            break;
    }
    return text;
}

} // namespace

QStandardItem *FavoriteListView::newRow(const FavoriteData &favorite, const QString &kind)
{
    auto *item = new QStandardItem;
    item->setData(kind, Kind);
    item->setData(favorite.favoriteCode, Code);
    item->setData(getTimeStr(favorite.createTime), TimeText);
    return item;
}

void FavoriteListView::appendRow(QStandardItem *item, qint64 favoriteCode)
{
    m_itemMap.insert(favoriteCode, item);
    m_pModel->appendRow(item);
}

QString FavoriteListView::sharedText(const QString &text)
{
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

QString FavoriteListView::servicePicture(qint64 favoriteCode, const QString &pictureId)
{
    const QString path
        = FavoriteDownloadPaths::pictureDir() + FavoriteDownloadPaths::pictureFileName(pictureId);
    if (QFileInfo(path).isFile())
        return path;
    if (!pictureId.isEmpty())
        downloadServicePic(favoriteCode, pictureId);
    return kServicePictureFailed;
}

void FavoriteListView::addServiceItem(const FavoriteData &favorite)
{
    const FavoriteServiceData *card = favorite.getServiceData();
    if (!card)
        return;
    const qint64 code = favorite.favoriteCode;
    QStandardItem *item = newRow(favorite, QStringLiteral("serviceMessage"));
    item->setText(tr("commonConatct"));
    item->setSizeHint(QSize(FavoriteListViewConstants::ITEM_WIDTH,
                            FavoriteListViewConstants::DEFAULT_ITEM_HEIGHT));
    FavoriteRowPicture::set(item, PicturePath, servicePicture(code, card->img));
    FavoriteRowPicture::set(item, HeadPath, sharedText(personHead(code, card->serviceIcon)));
    item->setData(card->serviceName, Name);
    item->setData(card->title, Body);
    item->setData(card->iServiceCode, ServiceCode);
    item->setData(card->hlink.isEmpty() ? card->plink : card->hlink, Link);
    item->setData(card->se, NoShare);
    appendRow(item, code);
}

void FavoriteListView::addServiceMixItem(const FavoriteData &favorite)
{
    const FavoriteServiceMixData *mix = favorite.getServiceMixData();
    if (!mix)
        return;
    const qint64 code = favorite.favoriteCode;
    const QString failed = QFileInfo(kServicePictureFailed).absoluteFilePath();
    QStandardItem *item = newRow(favorite, QStringLiteral("serviceMixMessage"));
    item->setText(tr("commonConatct"));
    if (!mix->imgs.isEmpty()) {
        const QString pictureId = mix->imgs.first().fid;
        const QString path = FavoriteDownloadPaths::pictureDir()
            + FavoriteDownloadPaths::pictureFileName(pictureId);
        if (QFileInfo(path).isFile()) {
            FavoriteRowPicture::set(item, PicturePath,
                                    QImageReader(path).canRead() ? path : failed);
        } else {
            FavoriteRowPicture::set(item, PicturePath, failed);
            if (!pictureId.isEmpty())
                downloadServicePic(code, pictureId);
        }
    }
    QString head;
    if (!mix->iServiceCode.isEmpty() && mix->serviceIcon.isEmpty())
        head = MainEventProcess::getServiceNumData(mix->iServiceCode).photoPath;
    if (head.isEmpty())
        head = QFileInfo(kServicePortrait).absoluteFilePath();
    FavoriteRowPicture::set(item, HeadPath, head);
    item->setData(mix->serviceName, Name);
    const int lines = countTextLines(mix->title);
    item->setData(lines, TextLines);
    item->setSizeHint(QSize(FavoriteListViewConstants::ITEM_WIDTH,
                            CommonFun::scaleByDpi(20 * lines)
                                + FavoriteListViewConstants::FEED_SECOND_PART_HEIGHT));
    item->setData(mix->title, Body);
    item->setData(int(TextAndPictureBody), BodyKind);
    appendRow(item, code);
}

void FavoriteListView::addChatItem(const FavoriteData &favorite)
{
    const FavoriteChatData *chat = favorite.getChatData();
    if (!chat)
        return;
    const qint64 code = favorite.favoriteCode;
    MessageData message;
    message.subtp = chat->subType;
    message.body = chat->body;
    message.senderJid = chat->creater;
    FavoriteChatDataMgr::instance()->parseChatMessage(message);

    int kind = 0;
    int height = 0;
    QString text;
    switch (chat->subType) {
    case 1:
    case 2:
        kind = TextBody;
        text = message.summary;
        height = FavoriteListViewConstants::TYPE_1_2_HEIGHT;
        break;
    case 3:
        kind = PictureBody;
        text = message.summary.trimmed();
        height = FavoriteListViewConstants::TYPE_3_HEIGHT;
        break;
    case 4:
        kind = TextAndPictureBody;
        text = message.summary.trimmed();
        break;
    case 21:
    case 22:
    case 23:
    case 25: {
        kind = FileBody;
        const QString name = QFileInfo(message.fileName).fileName();
        const QString size = CommonFun::formatFileSize(message.fileSizeText.toLongLong());
        text = CommonFun::getFileTypeIcon(name, 48) + QLatin1String(kFileSeparator) + name
            + QLatin1String(kFileSeparator) + size;
        height = FavoriteListViewConstants::TYPE_4_HEIGHT;
        break;
    }
    default:
        addUnsupportedItem(favorite);
        return;
    }
    if (m_itemMap.contains(code))
        return;

    QStandardItem *item = newRow(favorite, QStringLiteral("chatMessage"));
    if (kind == TextAndPictureBody) {
        const int lines = countTextLines(text);
        item->setData(lines, TextLines);
        height = CommonFun::scaleByDpi(20 * lines) + FavoriteListViewConstants::TYPE_3_HEIGHT;
    }
    if (kind == PictureBody || kind == TextAndPictureBody)
        chatPicture(item, code, message, chat->subType, chat->body);
    FavoriteRowPicture::set(item, HeadPath,
                            sharedText(CommonFun::fixImageSuffix(personHead(code, chat->photoName),
                                                                 kDefaultHead, true)));
    item->setData(sharedText(rowName(chat->nickName, chat->employeeCode)), Name);
    item->setSizeHint(QSize(FavoriteListViewConstants::ITEM_WIDTH, height));
    item->setData(text, Body);
    item->setData(kind, BodyKind);
    appendRow(item, code);
}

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

void FavoriteListView::chatPicture(QStandardItem *item, qint64 code, const MessageData &message,
                                   int subType, const QString &storedBody)
{
    const QString first = message.picNames.isEmpty()
        ? QString()
        : safeBaseName(message.picNames.split(QLatin1Char(',')).first());
    QString key;
    if (findPicDownloadKey(message, &key)) {
        m_picMap.insert(code, key);
        QString name = first;
        emit signal_downMessageDataPic(code, key, name);
        FavoriteRowPicture::set(item, PicturePath, kPictureDefault);
        return;
    }
    QString path = first.isEmpty()
        ? QString()
        : CommonFun::fixImageSuffix(FavoriteDownloadPaths::pictureDir() + first, QString(), true);
    if (path.isEmpty()) {
        PicMessageContent picture;
        if (subType == 3 && picture.fromJson(storedBody) && picture.tp == 3) {
            path = CommonFun::getDesignEmotionDir(safeBaseName(picture.pkid)) + first;
        } else {
            path = QStandardPaths::writableLocation(QStandardPaths::DataLocation)
                + QStringLiteral("/designEmotion/") + safeBaseName(CommonFun::getCurrentUserId())
                + QStringLiteral("/promption/") + first;
        }
        if (first.isEmpty() || !QFileInfo(path).isFile())
            path = kPictureDefault;
    }
    FavoriteRowPicture::set(item, PicturePath, path);
}

bool FavoriteListView::getDynamicPicPath(const QString &pictureId, QString &path)
{
    if (pictureId.isEmpty() || pictureId.lastIndexOf(QLatin1Char('.')) == 0) {
        path.clear();
        return true;
    }
    path = dynamicPicDir() + dynamicPicName(pictureId, true);
    return QFileInfo(path).isFile();
}

void FavoriteListView::addDynamicItem(const FavoriteData &favorite)
{
    const DynamicResponseData *post = favorite.getDynamicResponse();
    if (!post)
        return;
    const qint64 code = favorite.favoriteCode;
    QStandardItem *item = newRow(favorite, QStringLiteral("dynamicMessage"));
    FavoriteRowPicture::set(item, HeadPath, sharedText(personHead(code, post->createrPhotoName)));
    item->setData(sharedText(rowName(post->nick, post->employeeCode)), Name);
    item->setData(post->type, AttachmentType);

    QString picture;
    if (!post->pictures.isEmpty()) {
        const QString first = post->pictures.first();
        if (!getDynamicPicPath(first, picture)) {
            picture = kPictureDefault;
            m_picMap.insert(code, first);
            downloadDynamicFirstPic(first, true);
        }
    }
    if (post->type == QLatin1String("3")) {
        const QString folder = userDir() + QStringLiteral("/VideoMsgRec/");
        const QString preview = folder + safeBaseName(post->videoInfo.pn);
        if (!post->videoInfo.pn.isEmpty() && QFileInfo(preview).isFile()) {
            picture = preview;
        } else {
            picture = kPictureDefault;
            const QString key = objectIdOf(post->videoInfo.pid);
            m_picMap.insert(code, key);
            if (!post->videoInfo.pn.isEmpty() && !userDir().isEmpty()) {
                QDir().mkpath(folder);
                auto *download = new ShareMediaDownload;
                connect(download, &ShareMediaDownload::singal_downloadFinished, this,
                        &FavoriteListView::slot_downDynamicVedioImgFinished);
                download->download(QString::number(code), QString(), MediaFilePicture, preview,
                                   key);
            }
        }
    }
    FavoriteRowPicture::set(item, PicturePath, picture);

    const QString content = post->content;
    const int kind
        = !picture.isEmpty() ? (content.isEmpty() ? PictureBody : TextAndPictureBody) : TextBody;
    item->setData(kind, BodyKind);

    QString text = convertDynamicText(content.trimmed());
    if (post->type == QLatin1String("1"))
        text += QLatin1Char('[') + tr("topic") + QLatin1Char(']');
    else if (post->type == QLatin1String("2"))
        text += QLatin1Char('[') + tr("service") + QLatin1Char(']');
    else if (post->type == QLatin1String("3"))
        text += QLatin1Char('[') + tr("video") + QLatin1Char(']');
    else if (post->type == QLatin1String("4"))
        text += QLatin1Char('[') + tr("vote") + QLatin1Char(']');
    else if (post->type == QLatin1String("5"))
        text += QLatin1Char('[') + tr("webmessage") + QLatin1Char(']');

    const int lines = countTextLines(text);
    item->setData(lines, TextLines);
    int height = FavoriteListViewConstants::FEED_OTHER_HEIGHT;
    if (kind == TextAndPictureBody)
        height = CommonFun::scaleByDpi(20 * lines)
            + FavoriteListViewConstants::FEED_SECOND_PART_HEIGHT;
    else if (kind == PictureBody)
        height = FavoriteListViewConstants::FEED_SECOND_PART_HEIGHT;
    item->setSizeHint(QSize(FavoriteListViewConstants::ITEM_WIDTH, height));
    item->setData(text, Body);
    appendRow(item, code);
}

void FavoriteListView::addWebItem(const FavoriteData &favorite)
{
    const FavoriteWebData *web = favorite.getWebData();
    if (!web)
        return;
    const qint64 code = favorite.favoriteCode;
    QStandardItem *item = newRow(favorite, QStringLiteral("webMessage"));
    item->setText(tr("commonConatct"));
    item->setSizeHint(QSize(FavoriteListViewConstants::ITEM_WIDTH,
                            FavoriteListViewConstants::DEFAULT_ITEM_HEIGHT));
    FavoriteRowPicture::set(item, HeadPath, sharedText(personHead(code, web->photoName)));
    item->setData(sharedText(rowName(web->nickName, web->employeeCode)), Name);
    FavoriteRowPicture::set(item, PicturePath, servicePicture(code, web->img));
    item->setData(web->t, Body);
    item->setData(web->hlk, Link);
    appendRow(item, code);
}

void FavoriteListView::addUnsupportedItem(const FavoriteData &favorite)
{
    auto *item = new QStandardItem;
    item->setData(QString::fromLatin1(kInvalidKind), Kind);
    item->setSizeHint(
        QSize(FavoriteListViewConstants::ITEM_WIDTH, FavoriteListViewConstants::TYPE_1_2_HEIGHT));
    item->setData(tr("favoriteNoSupport"), Body);
    item->setData(favorite.favoriteCode, Code);
    appendRow(item, favorite.favoriteCode);
}

QString FavoriteListView::getTimeStr(qint64 msecs) const
{
    const QDateTime now = DisplayClock::now();
    const QString date
        = QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd"));
    IMLOG_DEBUG << "entry fun FavoriteListView::getTimeStr,secs" << QString::number(msecs)
                << "msg_date:" << date;
    if (date == now.toString(QStringLiteral("yyyy-MM-dd")))
        return tr("lgToday");
    QString shown = date;
    if (date.left(4) == now.toString(QStringLiteral("yyyy")))
        shown = date.right(5);
    return shown.replace(QLatin1Char('-'), QLatin1Char('/'));
}

int FavoriteListView::countTextLines(const QString &text) const
{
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
        QString rest = text;
        QString output;
        for (int links = 0; links < kMaxMarks; ++links) {
            const QRegularExpressionMatch match = link.match(rest);
            if (!match.hasMatch() || match.capturedLength(0) == 0)
                break;
            output += rest.left(match.capturedStart(0)) + tr("networkLink");
            rest = rest.mid(match.capturedEnd(0));
        }
        if (!output.isEmpty() && !rest.isEmpty())
            output += rest;
        if (!output.isEmpty())
            text = output;
    }
    static const QRegularExpression mention(QStringLiteral("\\{\\{@(.*)\\|(.*)\\}\\}"),
                                            QRegularExpression::InvertedGreedinessOption);
    text = replaceMarks(text, mention, [](const QRegularExpressionMatch &match) {
        return match.captured(1).isEmpty() ? QString() : QLatin1Char('@') + match.captured(2);
    });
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
    const QString dir = dynamicPicDir();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    HttpTransferRequest request;
    request.setType(5);
    request.objectId = objectIdOf(pictureId);
    request.isThumbnail = thumbnail;
    request.fileName = dynamicPicName(pictureId, thumbnail);
    request.localPath = dir + request.fileName;
    request.transferId = pictureId;
    FavoriteTransfers::instance()->fetch(request, this, [this](const HttpResponseData &result) {
        slot_downDynamicFirstPicDone(result);
    });
}

void FavoriteListView::downloadServicePic(qint64 favoriteCode, const QString &pictureId)
{
    auto *download = new FavoriteServicePicDownload;
    download->downloadServicePicture(favoriteCode, pictureId);
    connect(download, &FavoriteServicePicDownload::signal_downloadFinished, this,
            &FavoriteListView::slot_updateServiceImage);
}

void FavoriteListView::setRowPicture(qint64 favoriteCode, const QString &path)
{
    if (QStandardItem *item = m_itemMap.value(favoriteCode))
        FavoriteRowPicture::set(item, PicturePath, path);
}

void FavoriteListView::updateChatPicture(const QString &favoriteCode, const QString &key,
                                         const QString &path)
{
    bool ok = false;
    const qint64 code = favoriteCode.toLongLong(&ok);
    if (!ok || !m_picMap.contains(code) || m_picMap.value(code) != key)
        return;
    setRowPicture(code, path);
    m_picMap.remove(code);
}

void FavoriteListView::slot_downDynamicFirstPicDone(HttpResponseData repData)
{
    if (!repData.errorMsg.isEmpty())
        return;
    const QString reported = QFileInfo(repData.filePath).absoluteFilePath();
    const QString finished = FavoriteDownloadPaths::finishedPath(reported);
    if (reported != finished && QFile::exists(reported)) {
        QFile::remove(finished);
        QFile::rename(reported, finished);
    }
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
    if (favoriteCode.isEmpty() || !ok)
        return;
    if (QStandardItem *item = m_itemMap.value(code))
        FavoriteRowPicture::set(item, HeadPath, path);
}
