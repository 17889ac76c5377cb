#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// Moves the rows an older program kept in "basicInfo.db" into a newer file,
// once: the old file is attached (its path bound), the columns both tables
// share are copied in one transaction together with the caller's own
// follow-up, and the old file is always detached again. A table missing on
// either side is skipped; any other failure rolls everything back and logs one
// ERROR line, so the next opening tries again.
class DBTakeOver
{
public:
    struct Table
    {
        QString name;
        // When not empty, only rows whose `keyColumn` is one of `keys`.
        QString keyColumn;
        QStringList keys;
        // A copied row replaces the file's row of the same key (with
        // `keyColumn` and `keys` only).
        bool replace = false;
    };

    // `operation` names the caller in the log line. `followUp` runs inside
    // the transaction after the copy; false from it rolls back as well.
    static bool run(const QSqlDatabase &db, const QString &sourcePath,
                    const QList<Table> &tables, const std::function<bool()> &followUp,
                    const char *operation);
};
