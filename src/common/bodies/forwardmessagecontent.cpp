/*
 * Reads and writes a merged forward and builds the short texts that preview it. Each sub-message
 * keeps its own body as text in bd, which is parsed again by subtp whenever picture ids or a
 * digest are wanted. Reading gathers the picture ids along the way; digests are made only on
 * request and are not written by toJson.
 */
#include "bodies/forwardmessagecontent.h"

#include "bodies/fonttextmessagecontent.h"
#include "bodies/picmessagecontent.h"
#include "bodies/textmessagecontent.h"
#include "json/bodyjson.h"

namespace {

constexpr int kDigestCount = 4;
const QString kImagePlaceholder = QStringLiteral("{@img}");

QString pictureWord(qint64 type)
{
    return type == 2 ? QStringLiteral("[动画表情]") : QStringLiteral("[图片]");
}

// The file ids of the pictures in a sub-message's own body, in order.
QStringList pictureFileIds(const ForwardSubMessage &message)
{
    QStringList ids;
    if (message.subtp == 3) {
        PicMessageContent picture;
        if (picture.fromJson(message.bd))
            ids << picture.fid;
    } else if (message.subtp == 4) {
        TextMessageContent text;
        if (text.fromJson(message.bd)) {
            // qAsConst keeps the range loop from detaching, and so copying, the shared list.
            for (const PicMessageContent &picture : qAsConst(text.img))
                ids << picture.fid;
        }
    }
    // Pictures without a file id are dropped, so a body with only such pictures counts as having
    // none.
    ids.removeAll(QString());
    return ids;
}

// Gives the display text by kind: the text itself, a word for a picture, or text with words in
// place of its pictures. A sub-message of another kind shows its raw body.
QString digestOf(const ForwardSubMessage &message)
{
    switch (message.subtp) {
    case 2: {
        FontTextMessageContent text;
        text.fromJson(message.bd);
        return text.t;
    }
    case 3: {
        PicMessageContent picture;
        picture.fromJson(message.bd);
        return pictureWord(picture.tp);
    }
    case 4: {
        TextMessageContent text;
        text.fromJson(message.bd);
        QString digest = text.t.trimmed();
        for (const PicMessageContent &picture : qAsConst(text.img)) {
            // The inserted word holds no placeholder, so searching from the start finds the next
            // one each time: "a{@img}b{@img}" with picture types 2 and 1 becomes "a[动画表情]b[图片]".
            // Pictures beyond the last placeholder add nothing.
            const int at = digest.indexOf(kImagePlaceholder);
            if (at >= 0)
                digest.replace(at, kImagePlaceholder.size(), pictureWord(picture.tp));
        }
        return digest;
    }
    default:
        return message.bd;
    }
}

} // namespace

void ForwardMessageContent::fromJson(const QString &body)
{
    // Collected outside the record and assigned only after the whole read has succeeded, so a
    // failure in a later sub-message cannot replace picFileIds with a partial list.
    QStringList ids;
    const bool read = BodyJson::read(body, this, [&ids](JsonReader &r, ForwardMessageContent &v) {
        const Json::Value &title = r.value("tt");
        // A title of another JSON type is passed over without failing the read.
        if (title.isString())
            v.tt = JsonAccess::toText(title);
        return BodyJson::forEachObject(r, "subMsgs", [&](JsonReader &item) {
            ForwardSubMessage message;
            message.ctr = item.readText("ctr");
            message.ctrNn = item.readText("ctrNn");
            message.subtp = item.readInt("subtp");
            message.ct = item.readInt64("ct");
            message.bd = item.readText("bd");
            ids << pictureFileIds(message);
            v.subMsgs.append(message);
            return true;
        });
    });
    if (read && !ids.isEmpty())
        picFileIds = ids;
}

QString ForwardMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["tt"] = BodyJson::text(tt);
    root["subMsgs"] = BodyJson::array(subMsgs, [](const ForwardSubMessage &message) {
        Json::Value item(Json::objectValue);
        item["ctr"] = BodyJson::text(message.ctr);
        item["ctrNn"] = BodyJson::text(message.ctrNn);
        item["subtp"] = message.subtp;
        item["ct"] = Json::Int64(message.ct);
        item["bd"] = BodyJson::text(message.bd);
        return item;
    });
    return BodyJson::write(root);
}

QList<ForwardSubMessage> ForwardMessageContent::digestSubMessages() const
{
    // mid returns what there is when the list holds fewer than four. The digests are set on these
    // copies, so subMsgs stays unchanged.
    QList<ForwardSubMessage> digests = subMsgs.mid(0, kDigestCount);
    for (ForwardSubMessage &message : digests)
        message.digest = digestOf(message);
    return digests;
}
