#include "json/jsonpullmembers.h"

#include <limits>

namespace JsonPullMembers {

bool readText(JsonPullReader &json, QString *text)
{
    if (json.peek() == JsonPullReader::Null) {
        *text = QLatin1String("");
        return json.skip();
    }
    return json.readText(text);
}

bool readInt(JsonPullReader &json, int *number)
{
    if (json.peek() == JsonPullReader::Null)
        return json.skip();
    qint64 wide = 0;
    if (!json.readInteger(&wide) || wide < std::numeric_limits<int>::min()
        || wide > std::numeric_limits<int>::max())
        return false;
    *number = int(wide);
    return true;
}

bool readBool(JsonPullReader &json, QLatin1String key, bool *flag)
{
    switch (json.peek()) {
    case JsonPullReader::Null:
        return json.skip();
    case JsonPullReader::Bool: {
        // Only a closing quote, blanks and a colon lie between the key and
        // the value the reader has found to begin with 't' or 'f'.
        const char *at = key.data() + key.size();
        while (*at != 't' && *at != 'f')
            ++at;
        *flag = *at == 't';
        return json.skip();
    }
    default:
        return false;
    }
}

bool firstTime(unsigned *seen, unsigned bit)
{
    if (*seen & bit)
        return false;
    *seen |= bit;
    return true;
}

} // namespace JsonPullMembers
