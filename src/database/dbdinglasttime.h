#pragma once

#include <QString>

// The time row of the DING list: "all_dingsession" in "dingmsglasttime".
class DBDingLastTime
{
public:
    // Inserts the row on the calling thread's pooled connection; the schema
    // pass puts the first row in this way. Failures are logged.
    static void saveLastTime(const QString &strLastTime);
};
