#pragma once

#include "dbmendsource.h"

#include <QString>

// Whether a rebuilt file holds every row the damaged file can read, value
// for value: for each table the rebuild copied, each row read from the
// damaged file (as the rebuild read it) is looked for in the rebuilt one by
// its key (its rowid, or the primary key of a table WITHOUT ROWID) and
// compared column by column, type and bytes; the rebuilt table may hold no
// other rows. Neither file is read through an index.
class DbMendRowComparison
{
public:
    DbMendRowComparison(DbMendSource *damaged, sqlite3 *rebuilt);

    // False, with `error` naming the first table that differs.
    bool compare(const DbMendSource::Table &table, QString *error);

private:
    DbMendSource *m_damaged;
    sqlite3 *m_rebuilt;
};
