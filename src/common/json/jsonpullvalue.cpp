/*
 * Adds rules for null and for mixed kinds on top of JsonPullReader: each read peeks first, settles
 * null by itself and passes other values on. A false answer need not mean that the reader has
 * stopped: an integer outside int, or a text where a flag is due, leaves failed() clear, so
 * callers must heed the returned value.
 */
#include "json/jsonpullvalue.h"

#include <limits>

namespace JsonPullValue {

bool readText(JsonPullReader &json, QString *text)
{
    if (json.peek() == JsonPullReader::Number) {
        qint64 number = 0;
        if (!json.readInteger(&number))
            return false;
        *text = QString::number(number);
        return true;
    }
    return readString(json, text);
}

bool readString(JsonPullReader &json, QString *text)
{
    if (json.peek() == JsonPullReader::Null) {
        *text = QLatin1String("");
        return json.skip();
    }
    return json.readText(text);
}

bool readInteger(JsonPullReader &json, qint64 *number)
{
    if (json.peek() == JsonPullReader::Null) {
        *number = 0;
        return json.skip();
    }
    return json.readInteger(number);
}

bool readInt(JsonPullReader &json, int *number)
{
    if (json.peek() == JsonPullReader::Null) {
        *number = 0;
        return json.skip();
    }
    return readOptionalInt(json, number);
}

bool readOptionalInt(JsonPullReader &json, int *number)
{
    if (json.peek() == JsonPullReader::Null)
        return json.skip();
    qint64 wide = 0;
    // 2147483648 is read without trouble as a qint64 but is one above the int maximum, so it
    // answers false with the number already consumed.
    if (!json.readInteger(&wide) || wide < std::numeric_limits<int>::min()
        || wide > std::numeric_limits<int>::max())
        return false;
    *number = int(wide);
    return true;
}

bool readFlag(JsonPullReader &json, bool *flag)
{
    switch (json.peek()) {
    case JsonPullReader::Null:
    case JsonPullReader::Number: {
        qint64 number = 0;
        // This is the namespace's own readInteger(), which turns null into 0 and so into false.
        if (!readInteger(json, &number))
            return false;
        *flag = number != 0;
        return true;
    }
    case JsonPullReader::Bool:
        return json.readBool(flag);
    default:
        return false;
    }
}

bool readOptionalBool(JsonPullReader &json, bool *flag)
{
    if (json.peek() == JsonPullReader::Null)
        return json.skip();
    return json.readBool(flag);
}

bool firstTime(quint64 *seen, int bit)
{
    // The cast comes before the shift because an int could not hold bits up to 63.
    const quint64 mask = quint64(1) << bit;
    if (*seen & mask)
        return false;
    *seen |= mask;
    return true;
}

} // namespace JsonPullValue
