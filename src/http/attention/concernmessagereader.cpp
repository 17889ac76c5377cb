/*
 * Converts a message list into records, with one routine serving two JSON layouts that differ only
 * in the keys passed in. Elements are gathered in a local list and handed over once all of them
 * have been read, so one bad element rejects the whole list.
 */
#include "attention/concernmessagereader.h"

#include "json/jsonaccess.h"
#include "json/jsonreader.h"

const ConcernMessageReader::Keys ConcernMessageReader::kAttention { "userId", "timeStamp", true };
const ConcernMessageReader::Keys ConcernMessageReader::kMention { "creator", "timestamp", false };

bool ConcernMessageReader::read(const Json::Value &data, const Keys &keys,
                                QList<ConcernMessageData> *messages, QString *error)
{
    // Succeeds without touching the error text, so a caller can take a non-empty error as a sign
    // of failure.
    if (data.isNull())
        return true;
    if (!data.isArray()) {
        *error = QStringLiteral("\"data\" is %1, not an array").arg(JsonAccess::typeName(data));
        return false;
    }
    QList<ConcernMessageData> read;
    read.reserve(int(data.size()));
    for (const Json::Value &element : data) {
        JsonReader reader(element);
        ConcernMessageData message;
        message.userId = reader.readText(keys.sender);
        message.sessionId = reader.readText("sessionId");
        message.seq = reader.readInt64("seq");
        message.timeStamp = reader.readInt64(keys.time);
        message.body = reader.readText("body");
        // Read as an integer and then stored as text, so 1 becomes "1".
        message.read = QString::number(reader.readInt("read"));
        message.top = QString::number(reader.readInt("top"));
        message.subType = reader.readText("subType");
        // The flag is tested first: when it is false the member is not read, and an odd value
        // there cannot fail the element.
        message.burnAfterRead = keys.burnAfterRead && reader.readBool("burnAfterRead");
        if (reader.failed()) {
            *error = QStringLiteral("data: ") + reader.error();
            return false;
        }
        read.append(message);
    }
    *messages += read;
    return true;
}
