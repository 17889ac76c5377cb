/*
 * Writes an appointment as the compact JSON body of a chat message; copying is plain memberwise.
 * The type picks the room keys: 2 takes the live room's, other values the meeting's. Both dates
 * are optional, and an end date of "-1" counts as none.
 */
#include "records/feed/appointdata.h"

#include "json/bodyjson.h"

AppointData::AppointData() = default;
AppointData::AppointData(const AppointData &other) = default;
AppointData &AppointData::operator=(const AppointData &other) = default;
AppointData::~AppointData() = default;

QString AppointData::toJson() const
{
    Json::Value root(Json::objectValue);
    if (type == 2) {
        root["rId"] = JsonAccess::fromText(roomId);
        root["rN"] = JsonAccess::fromText(roomNumber);
    } else {
        root["mId"] = JsonAccess::fromText(roomId);
        root["mN"] = JsonAccess::fromText(meetingNumber);
    }
    root["s"] = JsonAccess::fromText(preId);
    root["r"] = "";
    root["ctr"] = JsonAccess::fromText(creator);
    root["ctrN"] = JsonAccess::fromText(creatorName);
    // Type 3 is sent as 2 although it took the meeting keys above; other values go out unchanged.
    root["tp"] = type == 3 ? 2 : type;
    root["rt"] = roomType;
    root["md"] = mode;
    if (!beginDate.isEmpty())
        BodyJson::putLocalTimeMsecs(&root, "st", beginDate);
    if (!endDate.isEmpty() && endDate != QLatin1String("-1"))
        BodyJson::putLocalTimeMsecs(&root, "et", endDate);
    return JsonAccess::writeCompact(root);
}
