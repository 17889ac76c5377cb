/*
 * Turns the JSON of a started meeting room into one record, working from the outside in: the time
 * on the outer object first, then the room object, then the settings object inside that. Local
 * helpers read what the plain reader calls do not cover: times, lists of texts and the role map.
 * Each field is read on its own and no failure is reported, so a damaged reply still gives a room,
 * with defaults in the gaps.
 */
#include "live/meetingroomreader.h"

#include "json/jsonaccess.h"
#include "json/jsonreader.h"

namespace MeetingRoomReader {

namespace {

// A time as the service gives it: a JSON integer of 0 or more, else 0.
quint64 roomTime(const Json::Value &value)
{
    // A whole number can be held as either integer type, so both are tested. 5 held as intValue
    // passes the second test; -5 fails both and gives 0 instead of wrapping to a huge unsigned
    // value.
    if (value.type() == Json::uintValue)
        return value.asUInt64();
    if (value.type() == Json::intValue && value.asInt64() >= 0)
        return quint64(value.asInt64());
    return 0;
}

// Every element of an array as text, in order; elements that read as no
// text (objects, arrays) are skipped.
QStringList roomTexts(const Json::Value &array)
{
    QStringList list;
    for (const Json::Value &element : array) {
        bool failed = false;
        const QString text = JsonAccess::toText(element, QString(), &failed);
        if (!failed)
            list.append(text);
    }
    return list;
}

// Each element's members as user id -> role; a later element's role of the
// same user wins.
QMap<QString, int> roomRoles(const Json::Value &array)
{
    QMap<QString, int> members;
    for (const Json::Value &element : array) {
        // getMemberNames accepts only an object or null, so other elements are left out before it
        // is called.
        if (!element.isObject())
            continue;
        for (const std::string &name : element.getMemberNames()) {
            const Json::Value *role = element.find(name.data(), name.data() + name.size());
            // insert replaces the value of a known key: [{"a":1},{"a":2,"b":3}] gives a=2 and b=3.
            members.insert(QString::fromStdString(name), role ? JsonAccess::toInt(*role) : 0);
        }
    }
    return members;
}

} // namespace

CMultiMeeingInfo read(const Json::Value &data)
{
    CMultiMeeingInfo room;
    JsonReader dataReader(data);
    room.timestamp = roomTime(dataReader.value("timestamp"));

    JsonReader reader(dataReader.readObject("roomInfo"));
    room.meetingId = reader.readText("meetingId");
    room.meetingNumber = reader.readText("meetingNumber");
    room.roomKey = reader.readText("roomKey");
    room.creator = reader.readText("creator");
    room.subject = reader.readText("subject");
    room.createDate = roomTime(reader.value("createDate"));
    room.lastModifyDate = roomTime(reader.value("lastModifyDate"));
    room.dismissed = reader.readBool("dismissed");
    room.owner = reader.readText("owner");
    room.members = roomRoles(reader.readArray("members"));
    room.locked = reader.readBool("locked");
    room.type = reader.readInt("type");
    room.mode = reader.readInt("mode");
    room.roomType = reader.readInt("roomType");
    room.applyingSpeakUsers = roomTexts(reader.readArray("applyingSpeakUsers"));
    room.speakers = roomTexts(reader.readArray("speakers"));
    room.memberIds = roomTexts(reader.readArray("memberIds"));
    room.hosts = roomTexts(reader.readArray("hosts"));
    room.talkers = roomTexts(reader.readArray("talkers"));

    JsonReader setting(reader.readObject("setting"));
    room.watermark = setting.readBool("watermark");
    room.freeTalk = setting.readBool("freeTalk");
    room.password = setting.readText("password");
    return room;
}

} // namespace MeetingRoomReader
