#pragma once

#include <QString>

class QSqlDatabase;

// The self-test of a file: a probe row "checkid" written into a table and
// taken out again. A constraint failure still proves the file takes writes;
// anything else (read-only, I/O, busy, no file) fails. The error text depends
// on locale and SQLite version and is not read.
class DBWriteProbe
{
public:
    // `tableName` and `keyColumn` are fixed names of the caller.
    static bool accepts(const QSqlDatabase &db, const QString &tableName,
                        const QString &keyColumn);
};
