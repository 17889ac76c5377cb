#pragma once

#include "records/account/emojipacketdetail.h"

#include <QList>
#include <QString>

#include <json/value.h>

// Reads the packs of the emoji-pack service's replies. Each read is all or
// nothing: a member of another type than the service's (an object where a
// text belongs, a "list" that is no array, an element that is no object) is
// a failure and leaves the output as it was.
class EmojiPacketReader
{
public:
    EmojiPacketReader() = delete;

    // One pack with its "emojies", as the add and detail replies carry it. A
    // null or empty object reads as the default record.
    static bool readPacket(const Json::Value &object, EmojiPacketDetail *packet);
    // The "list" of a pack-list reply: packs without emojis, each with
    // `status`; a missing or null list is an empty one.
    static bool readPacketList(const Json::Value &data, int status,
                               QList<EmojiPacketDetail> *packets);
    // The add and remove replies' "version": a JSON integer in decimal, "0"
    // when missing or null; false for any other value.
    static bool readCollectionVersion(const Json::Value &data, QString *version);
    // The pack list's "version": a JSON integer in decimal, else empty.
    static QString listVersion(const Json::Value &data);
};
