// CommonFun: the pictures of a message body, with their transfer attributes
// or as local paths.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/currentusersettings.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/messageimageinfo.h"
#include "settings/usersettingdata.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <array>

namespace {

using PictureAttributeNames = std::array<QLatin1String, 3>;

// The body of a message as the greedy "<body(.*)*</body>" finds it: from the
// first "<body" to the end of the last "</body>" behind it. Found by string
// search, so no body costs more than one pass.
QStringRef messageBodyOf(const QString &html)
{
    const int start = html.indexOf(QLatin1String("<body"));
    if (start < 0)
        return QStringRef();
    const int end = html.lastIndexOf(QLatin1String("</body>"));
    if (end < start + 5)
        return QStringRef();
    return html.midRef(start, end + 7 - start);
}

// True when the inside of a tag holds three double-quoted values of the given
// attributes one after the other (the same name may repeat), which is what the
// tag patterns "(src|name|fileid){1,1}=\"([^>]*)\"" three times ask for. The
// earliest opening and closing quotes leave the most room for the rest, so
// one forward pass decides.
bool holdsThreeValues(const QStringRef &inside, const PictureAttributeNames &names)
{
    int from = 0;
    for (int value = 0; value < 3; ++value) {
        int opened = -1; // just behind the value's opening quote
        for (const QLatin1String &name : names) {
            const int at = inside.indexOf(QString(name) + QLatin1String("=\""), from);
            if (at >= 0 && (opened < 0 || at + name.size() + 2 < opened))
                opened = at + name.size() + 2;
        }
        if (opened < 0)
            return false;
        const int closed = inside.indexOf(QLatin1Char('"'), opened);
        if (closed < 0)
            return false;
        from = closed + 1;
    }
    return true;
}

// Calls `visit` with each img tag of the body, from "<img" to the first ">"
// behind it, that holds three values of the given attributes. A tag that does
// not is passed over whole: a later "<img" inside it would close at the same
// ">" with less text. Every character is looked at a bounded number of times.
template<typename Visit>
void forEachPictureTag(const QStringRef &body, const PictureAttributeNames &names, Visit visit)
{
    int from = 0;
    for (;;) {
        const int open = body.indexOf(QLatin1String("<img"), from);
        if (open < 0)
            return;
        const int close = body.indexOf(QLatin1Char('>'), open + 4);
        if (close < 0)
            return;
        if (holdsThreeValues(body.mid(open + 4, close - open - 4), names))
            visit(body.mid(open, close - open + 1));
        from = close + 1;
    }
}

// The attributes of the tag when it is one well-formed XML element; none
// (every attribute empty) when it is not.
QXmlStreamAttributes pictureAttributesOf(const QStringRef &tag)
{
    QXmlStreamReader reader(tag.toString());
    // Read as a plain element: a prefixed name needs no namespace declaration.
    reader.setNamespaceProcessing(false);
    QXmlStreamAttributes attributes;
    bool started = false;
    bool isImage = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && !started) {
            started = true;
            isImage = reader.name() == QLatin1String("img");
            attributes = reader.attributes();
        }
    }
    if (reader.hasError() || !isImage)
        return QXmlStreamAttributes();
    return attributes;
}

// The sequence id of a stored message: customer-service chats are kept in the
// agent store, all others in the message store.
QString storedSequenceId(const QString &chatId, const QString &messageId)
{
    const AppContext::DatabaseFactories stores = AppContext::registeredDatabaseFactories();
    const AppContext::DatabaseFactories::StoredMessageLookup &lookup
        = chatId.startsWith(QLatin1String("KFCNL")) ? stores.agentMessageLookup
                                                    : stores.messageLookup;
    return lookup ? lookup(chatId, messageId).sequenceId : QString();
}

// The folder below "picRec" that "src" names, when the picture is not
// directly in "picRec".
QString picRecSubDir(const QString &source)
{
    if (!source.contains(QLatin1String("picRec")))
        return QString();
    const QStringList parts = source.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.at(parts.size() - 2) == QLatin1String("picRec"))
        return QString();
    return parts.at(parts.size() - 2);
}

} // namespace

QMap<QString, MessageImageInfo> CommonFun::collectMessageImages(const QString &html,
                                                                const QString &chatId)
{
    static const PictureAttributeNames names
        = { QLatin1String("src"), QLatin1String("name"), QLatin1String("fileid") };
    QMap<QString, MessageImageInfo> images;
    forEachPictureTag(messageBodyOf(html), names, [&](const QStringRef &tag) {
        const QXmlStreamAttributes image = pictureAttributesOf(tag);
        QString name = image.value(QLatin1String("name")).toString();
        // The placeholder of a failed download.
        if (name.contains(QLatin1String("downagain.png")))
            return;
        MessageImageInfo info;
        info.fileId = image.value(QLatin1String("fileid")).toString();
        info.sequenceId = image.value(QLatin1String("sequence")).toString();
        info.trueHeight = image.value(QLatin1String("trueheight")).toString();
        info.trueWidth = image.value(QLatin1String("truewidth")).toString();
        info.subDir = image.value(QLatin1String("subdir")).toString();
        if (info.subDir.isEmpty())
            info.subDir = picRecSubDir(image.value(QLatin1String("src")).toString());
        if (info.sequenceId.isEmpty())
            info.sequenceId
                = storedSequenceId(chatId, image.value(QLatin1String("msgid")).toString());
        name.remove(QLatin1String("file:///"));
        if (!name.contains(QLatin1Char('.')))
            name += QLatin1String(".jpg");
        images.insert(name, info);
    });
    return images;
}

QStringList CommonFun::collectMessageImagePaths(const QString &html, bool includeEmoticons)
{
    static const PictureAttributeNames names
        = { QLatin1String("src"), QLatin1String("type"), QLatin1String("style") };
    QStringList paths;
    forEachPictureTag(messageBodyOf(html), names, [&](const QStringRef &tag) {
        QString source = pictureAttributesOf(tag).value(QLatin1String("src")).toString();
        if (source.isEmpty())
            return;
        if (source.startsWith(QLatin1String("file:///")))
            source.remove(0, 8);
        // A path relative to the embedded pages, which lie one folder below
        // the message-file root.
        const QString root = currentUserSettings()->strMsgFilePath;
        if (source.startsWith(QLatin1String("../")) && !root.isEmpty())
            source.replace(0, 2, QFileInfo(root).absoluteFilePath());
        if (source.contains(QLatin1String("failed.png"))
            || source.contains(QLatin1String("downagain.png")))
            return;
        if (!includeEmoticons && source.contains(QLatin1String("Emotion")))
            return;
        paths.append(source);
    });
    return paths;
}
