/*
 * Turns an appointment into compact JSON with short keys. The type decides which keys hold the
 * room's id and number, and the dates go in only when present and readable.
 */
#include "appointdata.h"

#include "jsonaccess.h"

#include <QDateTime>

namespace {

// Writes `key` as the date's milliseconds since the epoch; a date that does
// not read is left out rather than written as a meaningless number.
void putDate(Json::Value *root, const char *key, const QString &date)
{
    // The text is read as local time and must include milliseconds; one that ends at the seconds
    // is invalid, so its key is left out.
    const QDateTime time = QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (time.isValid())
        (*root)[key] = JsonAccess::fromText(QString::number(time.toMSecsSinceEpoch()));
}

} // namespace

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
    // Type 3 is sent as 2, yet it keeps the "mId" and "mN" keys, because the branch above tests
    // the unchanged type.
    root["tp"] = type == 3 ? 2 : type;
    root["rt"] = roomType;
    root["md"] = mode;
    if (!beginDate.isEmpty())
        putDate(&root, "st", beginDate);
    // An end date of "-1" counts as none.
    if (!endDate.isEmpty() && endDate != QLatin1String("-1"))
        putDate(&root, "et", endDate);
    return JsonAccess::writeCompact(root);
}
