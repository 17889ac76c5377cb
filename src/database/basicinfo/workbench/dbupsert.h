#pragma once

#include <QString>
#include <QVariantList>

class QSqlQuery;

// The insert-or-update of the workbench caches, on the caller's query: a row
// counts as present when the lookup yields one whose selected value is
// non-empty text; a present row gets the UPDATE, an absent one the INSERT.
class DBUpsert
{
public:
    struct Statement
    {
        QString sql;
        QVariantList values;
    };

    // Whether the lookup found a present row (in `column` of its first row).
    // `lookupRan`, when given, tells whether the lookup itself succeeded.
    static bool isPresent(QSqlQuery &query, const Statement &lookup, int column = 0,
                          bool *lookupRan = nullptr);
    // The outcome of the UPDATE or the INSERT; a failed lookup leads to the
    // INSERT.
    static bool save(QSqlQuery &query, const Statement &lookup, const Statement &update,
                     const Statement &insert, int column = 0);
};
