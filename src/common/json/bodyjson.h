#pragma once

#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <QList>
#include <QString>

#include <exception>
#include <utility>

// What the chat message-body readers and writers share. A body comes from a
// peer or the server, so every read goes through the safe JSON layer and is
// all or nothing: the reader fills a copy of the value and the copy replaces
// the value only when every member could be read.
class BodyJson
{
public:
    BodyJson() = delete;

    // Parses `body` as a JSON object and hands a reader over it and a copy of
    // *target to `fill`, which answers whether its own rules held. The copy is
    // kept when it did and no read failed; otherwise *target is untouched and
    // the answer is false.
    template<typename T, typename Fill> static bool read(const QString &body, T *target, Fill fill)
    {
        try {
            Json::Value root;
            if (!JsonAccess::parseObject(body, &root))
                return false;
            JsonReader reader(root);
            T value(*target);
            if (!fill(reader, value) || reader.failed())
                return false;
            *target = std::move(value);
            return true;
        } catch (const std::exception &) {
            // The layer below throws nothing; this is only the last guard.
            return false;
        }
    }

    // Runs `each` with a reader over every element of the array under `key`,
    // in order. False when the key holds no array (null and a missing key
    // are an empty one) or an element is not an object or fails to read.
    template<typename Each>
    static bool forEachObject(JsonReader &reader, const char *key, Each each)
    {
        const Json::Value &array = reader.readArray(key);
        if (reader.failed())
            return false;
        for (const Json::Value &element : array) {
            JsonReader item(element);
            if (!each(item) || item.failed())
                return false;
        }
        return true;
    }

    // The compact body text: no blanks, keys ascending, no final line feed.
    static QString write(const Json::Value &root) { return JsonAccess::writeCompact(root); }
    static Json::Value text(const QString &value) { return JsonAccess::fromText(value); }

    // A JSON array of one entry per element, or null for an empty list.
    template<typename T, typename Make> static Json::Value array(const QList<T> &list, Make make)
    {
        if (list.isEmpty())
            return Json::Value();
        Json::Value out(Json::arrayValue);
        for (const T &element : list)
            out.append(make(element));
        return out;
    }

    // Qt's HTML escaping: <, >, & and " become entities. A null text stays
    // null.
    static QString escaped(const QString &text)
    {
        return text.isNull() ? text : text.toHtmlEscaped();
    }

    // A text value read by its decimal value: "12" gives 12; a text that is
    // not a number, or a value that is no text, gives 0.
    static int decimalValue(const Json::Value &value);
    // An integral JSON number within the range of int or qint64; false for
    // anything else (a text, a fraction, a flag).
    static bool integerValue(const Json::Value &value, int *out);
    static bool integerValue(const Json::Value &value, qint64 *out);

    // Local time texts of the bodies and milliseconds since the epoch.
    static QString localTimeText(qint64 msecs, const QString &format);
    // Writes `key` as the decimal text of the milliseconds of a local
    // "yyyy-MM-dd hh:mm:ss.zzz" time; a time that does not read is left out
    // rather than written as a meaningless number.
    static void putLocalTimeMsecs(Json::Value *root, const char *key, const QString &time);
};
