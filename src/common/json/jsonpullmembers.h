#pragma once

#include "json/jsonpullreader.h"

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <optional>

// Reads of members straight from the text that come out as the tree readers'
// (JsonReader over JsonAccess's conversions) for plain values: a value of the
// kind the record takes, or null, which reads as a missing member does. Each
// answers false wherever the tree reading is to judge the reply instead: a
// value of another kind (which the tree converts or refuses), a key given
// twice (the tree keeps the last), anything the pull reader does not take. A
// caller then drops what it read and reads the parsed body.
namespace JsonPullMembers {

// A string; null gives an empty text, never a null QString.
bool readText(JsonPullReader &json, QString *text);
// An integer within int; null leaves *number as it is (the caller's default).
bool readInt(JsonPullReader &json, int *number);
// true or false; null leaves *flag as it is. `key` is the view nextMember()
// gave for this value: the pull reader tells a flag's kind, and its value is
// the first letter past the key, its closing quote, blanks and colon.
bool readBool(JsonPullReader &json, QLatin1String key, bool *flag);

// Marks `bit` of `seen`; false when it was marked already.
bool firstTime(unsigned *seen, unsigned bit);

// An array whose elements `readElement` reads one by one; null reads as empty.
template<typename ReadElement> bool readArray(JsonPullReader &json, ReadElement readElement)
{
    if (json.peek() == JsonPullReader::Null)
        return json.skip();
    if (!json.enterArray())
        return false;
    bool ok = true;
    while (ok && json.nextElement())
        ok = readElement();
    return ok && !json.failed();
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

// Reads the value of `key` into the field it fills, marking field i as bit i
// of `seen`; nothing when no field has that key.
template<typename Record, std::size_t Count>
std::optional<bool> readTextField(JsonPullReader &json, QLatin1String key,
                                  const TextField<Record> (&fields)[Count], Record *record,
                                  unsigned *seen)
{
    static_assert(Count <= 32, "one bit per field");
    for (std::size_t i = 0; i < Count; ++i) {
        if (key == QLatin1String(fields[i].key))
            return firstTime(seen, 1u << i) && readText(json, &(record->*fields[i].field));
    }
    return std::nullopt;
}

} // namespace JsonPullMembers
