#pragma once

#include <QString>

// SQLite's own verdict on one database file, read without creating or writing
// anything: the file is opened read-only under a connection name of the
// caller, "PRAGMA integrity_check" runs, and the connection is removed again.
class DBIntegrity
{
public:
    enum Verdict {
        Missing,  // nothing of that name
        Intact,   // the check answered exactly "ok"
        Damaged,  // unreadable, not a database, or any other answer
        Busy,     // still locked by another connection after `busyTimeoutMs`
    };

    static Verdict check(const QString &filePath, const QString &connectionName,
                         int busyTimeoutMs);
};
