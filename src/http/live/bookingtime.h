#pragma once

#include <QString>

// The times of a booking: the record holds local time as
// "yyyy-MM-dd hh:mm:ss.zzz", the service milliseconds since the epoch.
namespace BookingTime {

// The record's form of the booking times.
extern const QString kFormat;

// The epoch milliseconds of a record time read as local time; false when the
// text does not read in the record's form (or names no local time).
bool toEpochMs(const QString &localTime, qint64 *epochMs);

// A reply's start time: empty for a value of 0 or less.
QString beginDateText(qint64 epochMs);
// A reply's end time: "-1" for a value of 0 or less.
QString endDateText(qint64 epochMs);

} // namespace BookingTime
