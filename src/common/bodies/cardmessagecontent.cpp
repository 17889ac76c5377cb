/*
 * Reads and writes a card message: a head with its links, then a list of elements whose tp decides
 * which part of an item is used. Reading runs from fromJson through readItem, writing from toJson
 * through itemValue. Both branch on the same kinds, so a kind added to one needs its branch in the
 * other. A failure in a nested reader makes the whole read fail.
 */
#include "bodies/cardmessagecontent.h"

#include "json/bodyjson.h"

#include <limits>

namespace {

// Serves two places: for a "text" element the reader is the element itself, for a "mixed" one it
// is the nested c_text object. The part's size is not taken from the JSON and keeps its default.
void readTextPart(JsonReader &r, CardTextPart *part)
{
    part->text = r.readText("text");
    part->bold = r.readBool("bold");
    part->color = r.readText("color");
}

// A picture of a "mixed" element: its id, and its style, 1 when not given.
bool readImagePart(JsonReader &element, const char *key, CardImagePart *part)
{
    if (!element.has(key))
        return true;
    JsonReader r(element.readObject(key));
    part->id = r.readText("id");
    const int style = r.has("style") ? r.readInt("style") : 1;
    // The style is held in 16 bits, so 40000 would change its value when narrowed. Such a style
    // fails the element, and with it the card.
    if (style < std::numeric_limits<qint16>::min() || style > std::numeric_limits<qint16>::max())
        return false;
    part->style = qint16(style);
    // The nested reader exists only in this function, so its failure has to be handed on through
    // the result.
    return !r.failed();
}

// Sets tp first, then fills the one part that belongs to it. False means that the element could
// not be read, not that its kind is unknown.
bool readItem(JsonReader &r, CardMessageItem *item)
{
    item->tp = r.readText("tp");
    if (item->tp == QLatin1String("text")) {
        readTextPart(r, &item->text);
    } else if (item->tp == QLatin1String("mixed")) {
        // A picture that is absent counts as read, so an element with only one of the two is
        // accepted and the other part keeps its defaults.
        if (!readImagePart(r, "l_img", &item->l_img) || !readImagePart(r, "r_img", &item->r_img))
            return false;
        if (r.has("c_text")) {
            JsonReader text(r.readObject("c_text"));
            readTextPart(text, &item->c_text);
            return !text.failed();
        }
    } else if (item->tp == QLatin1String("time")) {
        item->time.ts = r.readText("ts");
        item->time.remarks = r.readText("remarks");
    } else if (item->tp == QLatin1String("file")) {
        item->file.id = r.readText("id");
        item->file.name = r.readText("name");
        item->file.size = r.readText("size");
        item->file.docId = r.readText("docId");
    } else if (item->tp == QLatin1String("button")) {
        item->button.text = r.readText("text");
        JsonReader uri(r.readObject("multi_uri"));
        item->button.uri = uri.readText("uri");
        return !uri.failed();
    } else if (item->tp == QLatin1String("image")) {
        item->image.id = r.readText("id");
    } else {
        // Newer clients add kinds: kept whole, so the card survives being
        // stored and read again.
        item->json = JsonAccess::writeCompact(r.object());
    }
    return true;
}

// A null tp leaves the key out: a "text" element gets its tp at the end of itemValue, while the
// c_text inside a "mixed" element must bring its own.
Json::Value textPartValue(const char *tp, const CardTextPart &part)
{
    Json::Value out(Json::objectValue);
    if (tp)
        out["tp"] = tp;
    out["text"] = BodyJson::text(part.text);
    out["color"] = BodyJson::text(part.color);
    out["bold"] = part.bold;
    out["size"] = part.size;
    return out;
}

Json::Value imagePartValue(const CardImagePart &part)
{
    Json::Value out(Json::objectValue);
    out["tp"] = "img";
    out["id"] = BodyJson::text(part.id);
    out["style"] = int(part.style);
    return out;
}

// The counterpart of readItem. Each known kind fills its keys, and the shared end adds tp, so a
// branch that returns early has to supply tp itself.
Json::Value itemValue(const CardMessageItem &item)
{
    // Starts as a null value, which jsoncpp turns into an object at the first access by key; the
    // "time", "file", "button" and "image" branches rely on that.
    Json::Value out;
    if (item.tp == QLatin1String("text")) {
        out = textPartValue(nullptr, item.text);
    } else if (item.tp == QLatin1String("mixed")) {
        out = Json::Value(Json::objectValue);
        out["l_img"] = imagePartValue(item.l_img);
        out["r_img"] = imagePartValue(item.r_img);
        out["c_text"] = textPartValue("text", item.c_text);
    } else if (item.tp == QLatin1String("time")) {
        out["ts"] = BodyJson::text(item.time.ts);
        out["remarks"] = BodyJson::text(item.time.remarks);
    } else if (item.tp == QLatin1String("file")) {
        out["id"] = BodyJson::text(item.file.id);
        out["name"] = BodyJson::text(item.file.name);
        out["size"] = BodyJson::text(item.file.size);
        out["docId"] = BodyJson::text(item.file.docId);
    } else if (item.tp == QLatin1String("button")) {
        out["text"] = BodyJson::text(item.button.text);
        out["multi_uri"]["uri"] = BodyJson::text(item.button.uri);
    } else if (item.tp == QLatin1String("image")) {
        out["id"] = BodyJson::text(item.image.id);
    } else {
        // An element of another kind goes out as it came in; one made here
        // without its JSON still reads back as an item of its kind.
        if (!item.json.isEmpty() && JsonAccess::parseObject(item.json, &out))
            return out;
        // Starts again from an empty object, so nothing from a failed parse is left beside tp.
        out = Json::Value(Json::objectValue);
    }
    out["tp"] = BodyJson::text(item.tp);
    return out;
}

} // namespace

bool CardMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, CardMessageContent &v) {
        JsonReader head(r.readObject("head"));
        v.title = head.readText("title");
        v.bg_color = head.readText("bg_color");
        JsonReader links(head.readObject("multi_uri"));
        v.uri = links.readText("uri");
        v.pc = links.readText("pc");
        v.mobile = links.readText("mobile");
        // The head and its links have readers of their own, so both are checked here, before an
        // element is added to the body.
        if (head.failed() || links.failed())
            return false;
        return BodyJson::forEachObject(r, "body", [&v](JsonReader &element) {
            CardMessageItem item;
            if (!readItem(element, &item))
                return false;
            v.body.append(item);
            return true;
        });
    });
}

QString CardMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    // A reference into root, so what is set on it lands in the object written below. The nested
    // "multi_uri" object comes into being at its first key.
    Json::Value &head = root["head"];
    head["title"] = BodyJson::text(title);
    head["bg_color"] = BodyJson::text(bg_color);
    head["multi_uri"]["uri"] = BodyJson::text(uri);
    head["multi_uri"]["pc"] = BodyJson::text(pc);
    head["multi_uri"]["mobile"] = BodyJson::text(mobile);
    root["body"] = BodyJson::array(body, itemValue);
    return BodyJson::write(root);
}
