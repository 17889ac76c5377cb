/*
 * Turns the parsed JSON of the emoji-pack service into pack records. Members are read by name
 * through JsonReader, and one failed() check after a group of reads stands for the whole group.
 * The pack and list readers build into a local value and assign it to the output at the end, so a
 * wrong type found late, say in the tenth emoji, leaves the caller's value as it was. The two
 * version readers share integerText(), but one reports a wrong type while the other just gives an
 * empty text.
 */
#include "emoji/emojipacketreader.h"

#include "json/jsonreader.h"

namespace {

// A JSON integer that fits 64 bits, in decimal.
bool integerText(const Json::Value &value, QString *text)
{
    // isInt64() turns down an unsigned value of 2^63 or more, on which asInt64() would throw.
    // Checking the type as well keeps out a real such as 5.0, which isInt64() alone accepts.
    if (value.type() == Json::intValue || (value.type() == Json::uintValue && value.isInt64())) {
        *text = QString::number(value.asInt64());
        return true;
    }
    return false;
}

bool readEmojis(const Json::Value &array, const QString &packetId, QList<EmojiDetail> *emojis)
{
    QList<EmojiDetail> read;
    read.reserve(int(array.size()));
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        if (!array[i].isObject())
            return false;
        JsonReader item(array[i]);
        EmojiDetail emoji;
        // The place in the array, from 0, is the emoji's index; no member of the reply gives it.
        emoji.index = int(i);
        emoji.packetId = packetId;
        emoji.emojiId = item.readText("emojiId");
        emoji.emojiName = item.readText("emojiName");
        emoji.thumbnailId = item.readText("thumbnailId");
        emoji.thumbnailName = item.readText("thumbnailName");
        if (item.failed())
            return false;
        read.append(emoji);
    }
    *emojis = read;
    return true;
}

} // namespace

bool EmojiPacketReader::readPacket(const Json::Value &object, EmojiPacketDetail *packet)
{
    if (object.isNull()) {
        *packet = EmojiPacketDetail();
        return true;
    }
    if (!object.isObject())
        return false;
    JsonReader reader(object);
    EmojiPacketDetail read;
    read.packetId = reader.readText("emojiPacketId");
    read.name = reader.readText("name");
    read.backgroundId = reader.readText("backgroundId");
    read.backgroundName = reader.readText("backgroundName");
    read.diagramId = reader.readText("diagramId");
    read.diagramName = reader.readText("diagramName");
    read.coverId = reader.readText("coverId");
    read.coverName = reader.readText("coverName");
    read.introduction = reader.readText("introduction");
    read.description = reader.readText("description");
    const Json::Value &emojis = reader.readArray("emojies");
    // The emojis are read once the pack's own members have passed, and each gets the pack's id,
    // which its own object is not asked for.
    if (reader.failed() || !readEmojis(emojis, read.packetId, &read.emojis))
        return false;
    *packet = read;
    return true;
}

bool EmojiPacketReader::readPacketList(const Json::Value &data, int status,
                                       QList<EmojiPacketDetail> *packets)
{
    if (data.isNull()) {
        packets->clear();
        return true;
    }
    if (!data.isObject())
        return false;
    JsonReader reader(data);
    const Json::Value &list = reader.readArray("list");
    if (reader.failed())
        return false;
    QList<EmojiPacketDetail> read;
    read.reserve(int(list.size()));
    for (const Json::Value &element : list) {
        if (!element.isObject())
            return false;
        JsonReader item(element);
        EmojiPacketDetail packet;
        packet.packetId = item.readText("emojiPacketId");
        packet.name = item.readText("name");
        packet.coverId = item.readText("coverId");
        packet.coverName = item.readText("coverName");
        packet.introduction = item.readText("introduction");
        packet.description = item.readText("description");
        // The status comes from the caller; the reply is not consulted for it.
        packet.status = status;
        if (item.failed())
            return false;
        read.append(packet);
    }
    *packets = read;
    return true;
}

bool EmojiPacketReader::readCollectionVersion(const Json::Value &data, QString *version)
{
    if (!data.isNull() && !data.isObject())
        return false;
    // The key is looked up on an object alone, since JsonCpp does not allow it on other types.
    // Null data stands in for its own missing version and so gives "0" too.
    const Json::Value &value = data.isObject() ? data["version"] : data;
    if (value.isNull()) {
        *version = QStringLiteral("0");
        return true;
    }
    return integerText(value, version);
}

QString EmojiPacketReader::listVersion(const Json::Value &data)
{
    QString version;
    // integerText() writes only when it succeeds, so a version such as "7", a text, leaves this
    // one empty; its result needs no check.
    if (data.isObject())
        integerText(data["version"], &version);
    return version;
}
