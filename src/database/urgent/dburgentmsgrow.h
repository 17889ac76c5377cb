#pragma once

#include <QVariantList>

class QSqlQuery;
struct UrgentMsgCore;

// The 22 leading columns that dingmsginfo and duumsginfo share, in their
// order (sessionId ... updateTime), in the stored forms both stores use:
// flags as the integers 1 and 0, list columns in the record's text forms.
class DBUrgentMsgRow
{
public:
    // The 22 values to bind, key first. Neither the key nor a list column is
    // NULL: a message of the empty id is found again, an empty list is the
    // empty text.
    static QVariantList values(const UrgentMsgCore &data);
    // Columns 0 to 21 of the query's current row into the record. Both forms
    // of the newest-reply time are filled (0 when the column is not a
    // number), so that a record read and written back keeps it.
    static void read(const QSqlQuery &query, UrgentMsgCore &data);
};
