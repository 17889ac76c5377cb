#pragma once

#include <QDateTime>
#include <QString>

// The end of a vote as the form composes it from its date, hour and minute
// texts (local time, seconds 00), and whether it already lies in the past.
// The comparison is in milliseconds, so the current minute is already past
// once a second of it has gone.
class VoteEndTime
{
public:
    static QDateTime compose(const QString &dateText, const QString &hourText,
                             const QString &minuteText);
    // True also for a moment that does not read as a date and time.
    static bool isPast(const QDateTime &end, const QDateTime &now);
};
