#pragma once

#include <QString>

// The user's special-attention list: one "myconcernjidlist" row per user with
// the list's version and the ids joined by ",".
class DBConcernJidList
{
public:
    // The stored ids, empty without a row (main connection).
    static QString getConcernJids(const QString &uid);
    // The stored version, "0" without a row or when empty (main connection).
    static QString getVersion(const QString &uid);
    // Inserts the user's row on the main connection; failures are logged.
    static void saveTimeAndJids(const QString &uid, const QString &version, const QString &jids);
    // Updates the user's row on the calling thread's pooled connection; never
    // inserts.
    static void updateTimeAndJids(const QString &uid, const QString &version, const QString &jids);
};
