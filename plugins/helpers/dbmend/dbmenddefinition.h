#pragma once

#include <QByteArray>

// What the text of a schema entry defines. SQLite itself writes one CREATE
// statement per entry; an entry holding anything else (a second statement,
// a temporary table, no definition at all) was written by hand and is not
// rebuilt, nor is a virtual table.
class DbMendDefinition
{
public:
    enum Kind {
        Table, // a table: made before its rows
        Late, // an index, view or trigger: made once every row is in
        Virtual, // a virtual table: its rows are in shadow tables of its module
        Other, // not one definition of these
    };

    static Kind kindOf(const QByteArray &text);
};
