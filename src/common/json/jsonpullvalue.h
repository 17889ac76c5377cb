#pragma once

#include "json/jsonpullreader.h"

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// Reads the value at a JsonPullReader's position as the tree readers
// (JsonReader, JsonAccess's conversions) would read it from the parsed body,
// for readers that fill their records straight from the text. Each answers
// false wherever the tree is to judge instead: a value of a kind the
// conversion converts differently or refuses, or one the pull reader does not
// take. A caller then drops what it read and reads the parsed body.
namespace JsonPullValue {

// A string, or an integer as its decimal text (as JsonAccess::toText); null
// gives an empty text, never a null QString.
bool readText(JsonPullReader &json, QString *text);
// A string only; null gives an empty text.
bool readString(JsonPullReader &json, QString *text);
// An integer of at most 18 digits; null gives 0.
bool readInteger(JsonPullReader &json, qint64 *number);
// An integer within int; null gives 0.
bool readInt(JsonPullReader &json, int *number);
// An integer within int; null leaves *number as it is (the caller's default).
bool readOptionalInt(JsonPullReader &json, int *number);
// true or false, or an integer, true when it is not 0; null gives false.
bool readFlag(JsonPullReader &json, bool *flag);
// true or false only; null leaves *flag as it is (the caller's default).
bool readOptionalBool(JsonPullReader &json, bool *flag);

// Marks `bit` (0 to 63) of `seen`; false when it was marked already, for
// readers that leave a key given twice to the tree (jsoncpp keeps the last).
bool firstTime(quint64 *seen, int bit);

// An array whose elements `readElement` reads one by one; null reads as an
// empty one.
template<typename ReadElement> bool readArray(JsonPullReader &json, ReadElement readElement)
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
template<typename ReadMember> bool readObject(JsonPullReader &json, ReadMember readMember)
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

// A record's text field and the key that fills it.
template<typename Record> struct TextField
{
    const char *key;
    QString Record::*field;
};

// The fields empty, as the tree readers leave them when their keys are missing.
template<typename Record, std::size_t Count>
void clearTexts(const TextField<Record> (&fields)[Count], Record *record)
{
    for (const TextField<Record> &field : fields)
        record->*field.field = QLatin1String("");
}

// Reads the value of `key` as a string into the field it fills, marking field
// i as bit i of `seen`; nothing when no field has that key.
template<typename Record, std::size_t Count>
std::optional<bool> readTextField(JsonPullReader &json, QLatin1String key,
                                  const TextField<Record> (&fields)[Count], Record *record,
                                  quint64 *seen)
{
    static_assert(Count <= 64, "one bit per field");
    for (std::size_t i = 0; i < Count; ++i) {
        if (key == QLatin1String(fields[i].key))
            return firstTime(seen, int(i)) && readString(json, &(record->*fields[i].field));
    }
    return std::nullopt;
}

} // namespace JsonPullValue
