#pragma once

#include "records/contacts/vcardinfo.h"
#include "records/feed/appointdata.h"

#include <QList>

#include <json/value.h>

// The "data" objects of the booking replies, read into records. Every reader
// takes whatever the reply holds: a "data" that is no object reads as an
// empty one, a value of the wrong type as missing (an empty text, 0, false),
// so a hostile reply gives defaults, never an exception. Texts read from
// strings or numbers (a flag as "true" or "false"); a start time of 0 or less
// gives an empty beginDate, an end time of 0 or less an endDate of "-1".
namespace AppointReplyReader {

// A booked meeting's details: both room numbers from "meetingNumber", the
// room from "meetingId", password, watermark and free talk from a "setting"
// object (without one they keep the record's defaults).
AppointData meetingDetails(const Json::Value &data);
// A booked meeting's share-link summary: "meetingNumber" into meetingNumber
// only, the room from "meetingId".
AppointData meetingShareSummary(const Json::Value &data);

// A booked live broadcast's details.
AppointData liveDetails(const Json::Value &data);
// A booked live broadcast's share-link summary.
AppointData liveShareSummary(const Json::Value &data);

// The invited members of "data"'s "members" array, in its order: user id,
// nickname and photo (the default head picture when it has none). A
// "members" that is no array gives none; an element that is no object is
// skipped.
QList<VcardInfo> invitedMembers(const Json::Value &data);

} // namespace AppointReplyReader
