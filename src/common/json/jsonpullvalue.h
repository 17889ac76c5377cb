#pragma once

#include "json/jsonpullreader.h"

#include <QtGlobal>

// Reads the value at a JsonPullReader's position as the tree readers
// (JsonReader, JsonAccess's conversions) would read it from the parsed body,
// for readers that fill their records straight from the text. Each answers
// false, having read nothing it keeps, wherever the tree is to judge instead:
// a value of a kind the conversion refuses, or one the pull reader does not
// take. A null reads as the conversion's default: an empty text, 0, false.
class JsonPullValue
{
public:
    // A string, or an integer as its decimal text.
    static bool readText(JsonPullReader &json, QString *text);
    // An integer of at most 18 digits.
    static bool readInteger(JsonPullReader &json, qint64 *number);
    // An integer within int.
    static bool readInt(JsonPullReader &json, int *number);
    // true or false, or an integer, true when it is not 0.
    static bool readFlag(JsonPullReader &json, bool *flag);

    // Marks `bit` (0 to 63) of `seen`; false when it was marked already, for
    // readers that leave a key given twice to the tree (jsoncpp keeps the last).
    static bool firstTime(quint64 *seen, int bit);

    // An array whose elements `readElement` reads one by one; null reads as
    // an empty one.
    template<typename ReadElement>
    static bool readArray(JsonPullReader &json, ReadElement readElement)
    {
        if (json.peek() == JsonPullReader::Null)
            return json.skip();
        if (!json.enterArray())
            return false;
        while (json.nextElement()) {
            if (!readElement())
                return false;
        }
        return !json.failed();
    }

    // An object whose members `readMember` reads one by one, given each key.
    template<typename ReadMember>
    static bool readObject(JsonPullReader &json, ReadMember readMember)
    {
        if (!json.enterObject())
            return false;
        QLatin1String key;
        while (json.nextMember(&key)) {
            if (!readMember(key))
                return false;
        }
        return !json.failed();
    }
};
