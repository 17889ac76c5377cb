#pragma once

#include <QString>

// One log entry on its way to the log file.
struct LogEntry
{
    int level = 2; // DEBUG
    QString location;
    QString message;
};
