#pragma once

#include <QDateTime>

// "Now" for the relative time texts: the system's local time, or a fixed
// moment that a test has set.
class DisplayClock
{
public:
    static QDateTime now();
    static void setFixedNow(const QDateTime &moment);
    static void useSystemTime();
};
