/*
 * Saves a row by looking it up first and then running one of two statements the caller has
 * prepared, all on the one query the caller lends.
 */
#include "basicinfo/workbench/dbupsert.h"

#include "core/dbsql.h"

#include <QSqlQuery>

bool DBUpsert::isPresent(QSqlQuery &query, const Statement &lookup, int column, bool *lookupRan)
{
    const bool ran = DBSql::exec(query, lookup.sql, lookup.values);
    if (lookupRan)
        *lookupRan = ran;
    // The value is read before finish(), which gives up the row.
    const bool present = ran && query.next() && !query.value(column).toString().isEmpty();
    // No statement stays open on the connection: a transaction commits cleanly.
    query.finish();
    return present;
}

bool DBUpsert::save(QSqlQuery &query, const Statement &lookup, const Statement &update,
                    const Statement &insert, int column)
{
    const Statement &write = isPresent(query, lookup, column) ? update : insert;
    return DBSql::exec(query, write.sql, write.values);
}
