#pragma once

#include <QByteArray>

// What the text of a schema entry defines. SQLite itself writes one CREATE
// statement per entry; an entry holding anything else (a second statement,
// a temporary or virtual table, no definition at all) was written by hand
// and is not rebuilt.
class DbMendDefinition
{
public:
    enum Kind {
        Table, // a table: made before its rows
        Late, // an index, view or trigger: made once every row is in
        Other, // not one definition of these
    };

    static Kind kindOf(const QByteArray &text);
};
