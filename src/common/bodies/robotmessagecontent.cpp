/*
 * Reads a robot answer from its JSON body into lists of items and pictures, escaping the texts.
 * One helper, readItems(), serves all the item lists, and the first list that fails refuses the
 * body. The plain text is built from `content` alone.
 */
#include "bodies/robotmessagecontent.h"

#include "json/bodyjson.h"

namespace {

// Whether an item has an event only when its "event" is not empty, or in any case.
enum class EventRule { WhenGiven, Always };

bool readItems(JsonReader &r, const char *key, EventRule rule, QList<RobotItem> *items)
{
    return BodyJson::forEachObject(r, key, [&](JsonReader &element) {
        RobotItem item;
        item.text = BodyJson::escaped(element.readText("text"));
        JsonReader event(element.readObject("event"));
        const bool hasEvent = !element.value("event").empty();
        if (hasEvent) {
            item.type = BodyJson::escaped(event.readText("type"));
            item.url = BodyJson::escaped(event.readText("url"));
            item.sendText = BodyJson::escaped(event.readText("sendText"));
        }
        item.hasEvent = rule == EventRule::Always || hasEvent;
        items->append(item);
        // The nested event has a reader of its own, so its failure must be passed on here to fail
        // the list.
        return !event.failed();
    });
}

} // namespace

bool RobotMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, RobotMessageContent &v) {
        // Taken only from an integer; anything else leaves it as it was.
        BodyJson::integerValue(r.value("tp"), &v.tp);
        if (!readItems(r, "content", EventRule::WhenGiven, &v.content)
            || !readItems(r, "hint", EventRule::WhenGiven, &v.hint)
            || !readItems(r, "linkedList", EventRule::Always, &v.linkedList))
            return false;
        return BodyJson::forEachObject(r, "rList", [&v](JsonReader &element) {
            // Without this the items of the top-level "content" and of earlier entries would pile
            // up; `rList` keeps the pictures of the earlier entries.
            v.content.clear();
            if (!readItems(element, "content", EventRule::WhenGiven, &v.content))
                return false;
            JsonReader img(element.readObject("img"));
            RobotListEntry entry;
            entry.src = BodyJson::escaped(img.readText("src"));
            entry.alt = BodyJson::escaped(img.readText("alt"));
            v.rList.append(entry);
            return !img.failed();
        });
    });
}

QString RobotMessageContent::plainText() const
{
    QString text;
    for (const RobotItem &item : content)
        text += item.text;
    return text;
}
