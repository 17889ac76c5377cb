#pragma once

#include <QString>

#include <functional>

// Ends the process at once with exit code 0 after a helper program took over
// (the updater, the database repair): what the settings writer and the log
// still hold is written first, then nothing else runs. Tests set a hook that
// is called instead.
class ProgramEnd
{
public:
    // `location` and `lastLine` make the log's last entry.
    static void now(const QString &location, const QString &lastLine);
    // Empty restores the real end.
    static void setHookForTests(std::function<void(const QString &lastLine)> hook);
};
