// FavoriteChatDataMgr: picture and mixed messages, where their pictures live
// and their img tags.
#include "chat/favoritechatdatamgr.h"

#include "bodies/picmessagecontent.h"
#include "bodies/textmessagecontent.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/safebasename.h"
#include "records/messages/messagedata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The kinds of "tp" with a place of their own.
constexpr qint64 kPromotionEmoticon = 2;
constexpr qint64 kDesignedEmoticon = 3;
// For display this kind is handled like an ordinary picture. Only the transmit route treats it
// apart, by first trying a copy from the cloud store.
constexpr qint64 kCloudEmoticon = 1;

const QLatin1String kBurnPrefix("burn_");
// Goes before the file id in a promotion emoticon's download key, so an fid of 77 gives
// "promption77". The tag's fileid carries the same key, which lets the two be matched.
const QLatin1String kPromotionKeyPrefix("promption");
// The text of a mixed message is split at this marker after it has been marked up, so escaping
// must leave the marker intact.
const QLatin1String kImageMarker("{@img}");

// A value placed in a double-quoted attribute: both quote kinds are escaped,
// so a crafted id adds no attribute and no tag.
QString pictureAttributeText(const QString &value)
{
    // The order matters: toHtmlEscaped handles the double quote but not the single one, and it
    // also escapes "&". Replacing the single quote first would turn "&#39;" into "&amp;#39;".
    QString text = value.toHtmlEscaped();
    return text.replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// The user's emoticon folders below the writable data location.
QString designEmotionRoot()
{
    // The user id is a folder of the path, which keeps the emoticons of different accounts apart.
    // The result has no trailing slash, so both callers begin their part with one.
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
               .absoluteFilePath()
        + QLatin1String("/designEmotion/") + safeBaseName(CommonFun::getCurrentUserId());
}

QString promotionDir()
{
    // Creates the folder on first use and returns it without a trailing slash; renderPicture adds
    // that. cloudEmotionDir differs on both points: it creates nothing and ends in a slash.
    const QString dir = designEmotionRoot() + QLatin1String("/promption");
    if (!QDir(dir).exists())
        QDir().mkpath(dir);
    return dir;
}

QString cloudEmotionDir()
{
    return designEmotionRoot() + QLatin1String("/cloud/");
}

// A picture's file in a folder, absolute; nothing without the folder (before
// login), so no picture is ever looked up or written beside the program.
QString pictureFileIn(const QString &dir, const QString &name)
{
    return dir.isEmpty() ? QString() : QFileInfo(dir + name).absoluteFilePath();
}

bool pictureFileExists(const QString &path)
{
    // An empty path counts as a missing file, so a picture without a folder is queued for
    // download.
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

QString FavoriteChatDataMgr::picImgHtml(const QString &src, const QString &name,
                                        const QString &fileid) const
{
    return QLatin1String("<img src=\"") + pictureAttributeText(src) + QLatin1String("\" name=\"")
        + pictureAttributeText(name) + QLatin1String("\" fileid=\"") + pictureAttributeText(fileid)
        + QLatin1String("\" onload=\"javascript:resizeImg(this);\" onerror = "
                        "\"javascript:replaceErrImg(this);\"/>");
}

QString FavoriteChatDataMgr::picImgHtmlWithSubdir(const QString &path, const QString &name,
                                                  const QString &fileid,
                                                  const QString &subdir) const
{
    // Takes a local path and turns it into a URL itself, whereas picImgHtml uses src as given. The
    // subdir is the month folder of a forwarded picture and is empty for a favourite.
    return QLatin1String("<img src=\"") + pictureAttributeText(CommonFun::toFileUrl(path))
        + QLatin1String("\" name=\"") + pictureAttributeText(name) + QLatin1String("\" fileid=\"")
        + pictureAttributeText(fileid) + QLatin1String("\" subdir=\"")
        + pictureAttributeText(subdir)
        + QLatin1String("\" onload=\"javascript:resizeImg(this);\" "
                        "onerror=\"javascript:replaceErrImg(this);\"/>");
}

QString FavoriteChatDataMgr::emotionImgHtml(const PicMessageContent &picture, const QString &src,
                                            const QString &name, const QString &fileid,
                                            const QString &sequence) const
{
    // One scaled length serves as both width and height, so emoticons are laid out as squares.
    const QString width = QString::number(CommonFun::scaleByDpi(120));
    // The page fetches nothing for a tag marked "nodown".
    const bool present = pictureFileExists(src.mid(8)); // without "file:///"
    // Both alternatives of the conditional close the sequence attribute and end by opening width.
    // A change to one must keep these two ends, or the tag breaks in only one of the cases.
    return QLatin1String("<img src=\"") + pictureAttributeText(src) + QLatin1String("\" name=\"")
        + pictureAttributeText(name) + QLatin1String("\" fileid=\"") + pictureAttributeText(fileid)
        + QLatin1String("\" sequence=\"") + pictureAttributeText(sequence)
        + (present ? QLatin1String("\" onload=\"javascript:ImgInit(this);\" onerror = "
                                   "\"javascript:replaceErrImg(this);\" width=\"")
                   : QLatin1String("\" nodown=\"1\" onload=\"javascript:ImgInit(this);\" onerror = "
                                   "\"javascript:replaceErrImg(this);\" width=\""))
        + width + QLatin1String("px\" height=\"") + width + QLatin1String("px\" size=\"")
        + QString::number(picture.sz) + QLatin1String("\"/>");
}

// Differs from emotionImgHtml in taking a path instead of a URL and in not testing for the file,
// so this form never carries "nodown".
QString FavoriteChatDataMgr::emotionFileImgHtml(const PicMessageContent &picture,
                                                const QString &path, const QString &name,
                                                const QString &fileid,
                                                const QString &sequence) const
{
    const QString width = QString::number(CommonFun::scaleByDpi(120));
    return QLatin1String("<img src=\"") + pictureAttributeText(CommonFun::toFileUrl(path))
        + QLatin1String("\" name=\"") + pictureAttributeText(name) + QLatin1String("\" fileid=\"")
        + pictureAttributeText(fileid) + QLatin1String("\" sequence=\"")
        + pictureAttributeText(sequence)
        + QLatin1String("\" onload=\"javascript:ImgInit(this);\" "
                        "onerror=\"javascript:replaceErrImg(this);\" width=\"")
        + width + QLatin1String("px\" height=\"") + width + QLatin1String("px\" size=\"")
        + QString::number(picture.sz) + QLatin1String("\"/>");
}

// Builds both tags of one picture and adds its name, and its download if one is needed, to the
// set. The set must not be null. parseMixed passes the same set for each picture of a message, so
// the entries add up.
FavoriteChatDataMgr::PictureForms
FavoriteChatDataMgr::renderPicture(const PicMessageContent &picture, const MessageData &message,
                                   Route route, PictureSet *pictures) const
{
    // The first name given for a key stays. A picture that appears twice in a message is therefore
    // queued once, though its name is listed twice.
    const auto fetch = [pictures](const QString &key, const QString &name) {
        if (!pictures->downloads.contains(key))
            pictures->downloads.insert(key, name);
    };
    PictureForms forms;
    QString name;
    // These two kinds live in emoticon folders, so the route plays no part: nothing is copied for
    // forwarding and no burn prefix is added.
    if (picture.tp == kPromotionEmoticon || picture.tp == kDesignedEmoticon) {
        name = safeBaseName(picture.id);
        const bool promotion = picture.tp == kPromotionEmoticon;
        const QString file = promotion ? promotionDir() + QLatin1Char('/') + name
                                       : CommonFun::getDesignEmotionDir(picture.pkid) + name;
        // The key goes into the tags and the download map alike, so both must use this one value.
        const QString key = promotion ? kPromotionKeyPrefix + picture.fid : picture.fid;
        forms.first
            = emotionImgHtml(picture, CommonFun::toFileUrl(file), name, key, message.sequence);
        forms.second = emotionFileImgHtml(picture, file, name, key, message.sequence);
        if (!pictureFileExists(file))
            fetch(key, name);
    } else {
        const bool transmit = route == Route::Transmit;
        // The month is read once and passed on, so the folder, the relative path and the subdir
        // attribute agree even if the month changes during the call.
        const QString subdir = transmit ? CommonFun::getMonthStamp() : QString();
        const QString dir
            = transmit ? CommonFun::getChatPicDir(subdir) : CommonFun::getFavoritePicDir(QString());
        const QString relativeDir = transmit ? CommonFun::getChatPicRelDir(subdir)
                                             : CommonFun::getFavoritePicRelDir(QString());
        name = safeBaseName(picture.id);
        // The prefix is added only once: "a.png" becomes "burn_a.png", and a name that already has
        // it stays. This comes before any path is built, so the file, both tags, the name list and
        // the download entry use the same name.
        if (message.burnAfterRead && !name.startsWith(kBurnPrefix))
            name.prepend(kBurnPrefix);
        const QString file = pictureFileIn(dir, name);
        const QString &key = picture.fid;
        // The first form points to the picture by relative folder, the second by absolute file
        // URL. Both are built before the file is known to exist, and a missing one is queued
        // below.
        forms.first = picImgHtml(relativeDir + name, name, key);
        forms.second = picImgHtmlWithSubdir(file, name, key, subdir);
        if (!transmit) {
            if (!pictureFileExists(file))
                fetch(key, name);
        } else {
            // QFile::copy never overwrites; a copy that fails leaves the target
            // missing.
            if (picture.tp == kCloudEmoticon && !file.isEmpty())
                QFile::copy(cloudEmotionDir() + name, file);
            // Without a favourites copy the picture is queued, even if the target is already
            // there. With one, an existing target needs nothing, and a missing target is copied;
            // the download is queued only if there is no target path or the copy fails.
            const QString saved = pictureFileIn(CommonFun::getFavoritePicDir(QString()), name);
            if (!pictureFileExists(saved))
                fetch(key, name);
            else if (!pictureFileExists(file) && (file.isEmpty() || !QFile::copy(saved, file)))
                fetch(key, name);
        }
    }
    // Reached on both branches, so the list has one name per rendered picture, in order and with
    // repeats.
    pictures->names.append(name);
    return forms;
}

// The names are joined as "a.png,b.png" and always replace picNames. picDownloads is written only
// when something must be fetched; otherwise it keeps the value the caller gave it.
void FavoriteChatDataMgr::keepPictures(MessageData &message, const PictureSet &pictures) const
{
    message.picNames = pictures.names.join(QLatin1Char(','));
    if (!pictures.downloads.isEmpty())
        message.picDownloads = pictures.downloads;
}

void FavoriteChatDataMgr::parsePicMessage(MessageData &message) const
{
    parsePicture(message, Route::Favorites);
}

void FavoriteChatDataMgr::parsePicMessageForTransmit(MessageData &message) const
{
    parsePicture(message, Route::Transmit);
}

void FavoriteChatDataMgr::parsePicture(MessageData &message, Route route) const
{
    message.displayKind = 0;
    // A body that is no JSON gives a picture with empty name and file id.
    PicMessageContent picture;
    // The JSON has to be read before the body is overwritten with the second form below, so a
    // message can go through this only once.
    picture.fromJson(message.body);
    PictureSet pictures;
    const PictureForms forms = renderPicture(picture, message, route, &pictures);
    message.body = forms.second;
    message.altHtml = forms.first;
    // Only the promotion kind gets a summary of its own, worded by route; a designed emoticon is
    // summed up as a picture.
    if (picture.tp == kPromotionEmoticon)
        message.summary
            = route == Route::Favorites ? QStringLiteral("动画表情") : tr("enimatedemotion");
    else
        message.summary = tr("pic");
    keepPictures(message, pictures);
}

void FavoriteChatDataMgr::parseMixedMessage(MessageData &message) const
{
    parseMixed(message, Route::Favorites);
}

void FavoriteChatDataMgr::parseMixedMessageForTransmit(MessageData &message) const
{
    parseMixed(message, Route::Transmit);
}

void FavoriteChatDataMgr::parseMixed(MessageData &message, Route route) const
{
    message.displayKind = 0;
    TextMessageContent content;
    content.fromJson(message.body);
    const QString style = messageFontStyle(content.t, content.ff, content.fs, content.cl,
                                           content.fw, content.st, content.td);
    // The whole text is marked up before it is split, so the font style and the links are worked
    // out once and not per part.
    const QString text = markedUpText(message, content.t, style);
    // The style is escaped because it stands in a double-quoted attribute, where a quoted font
    // name would end it early. The part itself is already HTML and must not be escaped again.
    const auto inPart = [&style](const QString &part) -> QString {
        if (style.isEmpty())
            return QLatin1String("<span>") + part + QLatin1String("</span>");
        return QLatin1String("<span style=\"") + style.toHtmlEscaped() + QLatin1String("\">") + part
            + QLatin1String("</span>");
    };

    // Each picture stands where its marker stood; text past the last picture
    // that still has a marker before it is dropped, the text after the last
    // marker kept.
    const QStringList parts = text.split(kImageMarker, Qt::KeepEmptyParts);
    QString alternative;
    QString shown;
    PictureSet pictures;
    // Splitting gives one part more than there are markers: "Hi{@img}{@img}bye" gives "Hi", an
    // empty part and "bye", so two pictures follow "Hi" and "bye" remains. With three pictures and
    // one marker there are two parts, so the third picture is neither shown nor queued.
    for (int i = 0; i < content.img.size() && i < parts.size(); ++i) {
        // Adjacent markers, or one at the start, leave an empty part; it keeps the indexes aligned
        // but gets no empty span.
        const QString part = parts.at(i).isEmpty() ? QString() : inPart(parts.at(i));
        const PictureForms forms = renderPicture(content.img.at(i), message, route, &pictures);
        alternative += part + forms.first;
        shown += part + forms.second;
    }
    // The size test keeps the last part from appearing twice: with as many pictures as parts, the
    // loop has already used it. A message without pictures skips the loop, and text without
    // markers is added here whole.
    if (parts.size() > content.img.size() && !parts.last().isEmpty()) {
        alternative += inPart(parts.last());
        shown += inPart(parts.last());
    }
    CommonFun::newlinesToBr(alternative);
    CommonFun::newlinesToBr(shown);
    message.body = shown;
    message.altHtml = alternative;
    // The summary is asked for with the finished HTML, so the body must be stored before this
    // line.
    message.summary = MainEventProcess::queryEvent4260(message.body);
    keepPictures(message, pictures);
}
