#pragma once

#include <QDateTime>

// "Now" for the relative time texts: the system's local time, or a fixed
// moment that a test has set.
class DisplayClock
{
public:
    static QDateTime now();
    // The same moment in milliseconds since the epoch, without a conversion to
    // local time.
    static qint64 nowMSecsSinceEpoch();
    static void setFixedNow(const QDateTime &moment);
    static void useSystemTime();
};
