#include "json/jsonpullvalue.h"

#include <QString>

#include <limits>

bool JsonPullValue::readText(JsonPullReader &json, QString *text)
{
    switch (json.peek()) {
    case JsonPullReader::Null:
        *text = QLatin1String("");
        return json.skip();
    case JsonPullReader::Number: {
        qint64 number = 0;
        if (!json.readInteger(&number))
            return false;
        *text = QString::number(number);
        return true;
    }
    default:
        return json.readText(text);
    }
}

bool JsonPullValue::readInteger(JsonPullReader &json, qint64 *number)
{
    if (json.peek() == JsonPullReader::Null) {
        *number = 0;
        return json.skip();
    }
    return json.readInteger(number);
}

bool JsonPullValue::readInt(JsonPullReader &json, int *number)
{
    qint64 wide = 0;
    if (!readInteger(json, &wide) || wide < std::numeric_limits<int>::min()
        || wide > std::numeric_limits<int>::max())
        return false;
    *number = int(wide);
    return true;
}

bool JsonPullValue::readFlag(JsonPullReader &json, bool *flag)
{
    switch (json.peek()) {
    case JsonPullReader::Null:
    case JsonPullReader::Number: {
        qint64 number = 0;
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

bool JsonPullValue::firstTime(quint64 *seen, int bit)
{
    const quint64 mask = quint64(1) << bit;
    if (*seen & mask)
        return false;
    *seen |= mask;
    return true;
}
