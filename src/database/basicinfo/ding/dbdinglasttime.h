#pragma once

#include <QString>

// The time row of the DING list: "all_dingsession" in "dingmsglasttime".
class DBDingLastTime
{
public:
    // Inserts the row on the calling thread's pooled connection; the schema
    // pass puts the first row in this way. Failures are logged.
    static void saveLastTime(const QString &strLastTime);
    // Updates the row on the calling thread's pooled connection; failures
    // are logged.
    static void updateLastTime(const QString &strLastTime);
    // The row's time; "-1" without the row or for an empty time.
    static QString getLastTime();
};
