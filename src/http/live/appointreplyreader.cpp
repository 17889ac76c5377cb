/*
 * Turns the JSON "data" of booking replies into AppointData and VcardInfo records. The two detail
 * readers go through readAppointDetails(), which itself starts with readAppointSummary(), while
 * the share-link readers use the summary alone; each then adds the keys of its own kind of
 * booking. A field that a reader does not set keeps the record's default, so a share-link record
 * is not a full booking.
 */
#include "live/appointreplyreader.h"

#include "live/bookingtime.h"
#include "json/jsonreader.h"

namespace AppointReplyReader {

namespace {

// The times and the fields both share-link summaries read.
void readAppointSummary(JsonReader &reader, AppointData *record)
{
    record->creator = reader.readText("creator");
    record->creatorName = reader.readText("creatorName");
    record->subject = reader.readText("subject");
    record->beginDate = BookingTime::beginDateText(reader.readInt64("beginDate"));
    record->endDate = BookingTime::endDateText(reader.readInt64("endDate"));
}

// The fields both booking details read besides the summary.
void readAppointDetails(JsonReader &reader, AppointData *record)
{
    readAppointSummary(reader, record);
    record->detail = reader.readText("detail");
    record->status = reader.readInt("status");
    record->preId = reader.readText("preId");
    record->remindTime = reader.readInt("remindTime");
    record->guestCount = reader.readInt("guestCount");
    record->source = reader.readInt("source");
}

} // namespace

AppointData meetingDetails(const Json::Value &data)
{
    AppointData record;
    JsonReader reader(data);
    readAppointDetails(reader, &record);
    record.meetingNumber = reader.readText("meetingNumber");
    // Copied rather than read, as a meeting takes both numbers from one key; liveDetails() reads
    // "roomNumber" and leaves meetingNumber alone.
    record.roomNumber = record.meetingNumber;
    record.roomId = reader.readText("meetingId");
    record.type = reader.readInt("type");
    record.roomType = reader.readInt("roomType");
    record.mode = reader.readInt("mode");
    const Json::Value &setting = reader.value("setting");
    // The defaults survive only when there is no object at all. An empty one, {}, still goes
    // through the three reads, which overwrite the fields with an empty password and two false
    // values.
    if (setting.isObject()) {
        JsonReader settingReader(setting);
        record.password = settingReader.readText("password");
        record.watermark = settingReader.readBool("watermark");
        record.freeTalk = settingReader.readBool("freeTalk");
    }
    return record;
}

AppointData meetingShareSummary(const Json::Value &data)
{
    AppointData record;
    JsonReader reader(data);
    readAppointSummary(reader, &record);
    record.meetingNumber = reader.readText("meetingNumber");
    record.roomId = reader.readText("meetingId");
    return record;
}

AppointData liveDetails(const Json::Value &data)
{
    AppointData record;
    JsonReader reader(data);
    readAppointDetails(reader, &record);
    record.roomNumber = reader.readText("roomNumber");
    record.roomId = reader.readText("roomId");
    record.locked = reader.readBool("locked");
    record.sendMsgEnable = reader.readBool("sendMsgEnable");
    record.videoRecord = reader.readBool("videoRecord");
    record.rewardEnable = reader.readBool("rewardEnable");
    return record;
}

AppointData liveShareSummary(const Json::Value &data)
{
    AppointData record;
    JsonReader reader(data);
    readAppointSummary(reader, &record);
    record.roomNumber = reader.readText("roomNumber");
    record.roomId = reader.readText("roomId");
    return record;
}

QList<VcardInfo> invitedMembers(const Json::Value &data)
{
    QList<VcardInfo> members;
    JsonReader reader(data);
    const Json::Value &array = reader.readArray("members");
    for (const Json::Value &element : array) {
        if (!element.isObject())
            continue;
        JsonReader member(element);
        VcardInfo card;
        // Nothing checks the id: an element {} gives a card with an empty userId and is still
        // appended, so the list is as long as the number of object elements.
        card.userId = member.readText("userId");
        card.nickName = member.readText("nickName");
        // Goes through the setter and not straight into a field, so that a missing picture, which
        // reads as an empty text, ends up as the default one.
        card.setPhotoName(member.readText("picture"));
        members.append(card);
    }
    return members;
}

} // namespace AppointReplyReader
