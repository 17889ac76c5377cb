#pragma once

#include "workers/dboperatethreadbase.h"

#include <QSqlDatabase>

class AppContext;
class DBSchemaScan;

// What every per-user file shares about its main connection: how it opens
// under its name prefix and how the file closes.
class DBMainConnection
{
public:
    using Getter = QSqlDatabase *(AppContext::*)() const;
    using Setter = void (AppContext::*)(QSqlDatabase *);

    // The closing pattern: the main connection the application context
    // points to is closed, the pointer cleared, the object emptied and its
    // name removed from Qt's list. Nothing for a closed file; true when a
    // connection was open and is now closed.
    static bool close(Getter getter, Setter setter);

    // A new "QSQLITE" connection on `path`, named `prefix` followed by the
    // local time as "hh:mm:ss.zzz" (never the name the previous opening of
    // that prefix had), open and able to read the file's schema. Invalid, its
    // name removed, when the file cannot be opened or read.
    static QSqlDatabase open(const QString &prefix, const QString &path);

    // The absolute folder `dirName` names under `rootDir` (the users' root
    // when empty), the name made safe first; empty for an empty name.
    static QString folderUnderRoot(const QString &dirName, const QString &rootDir);

    // One file as its closer sees it.
    struct File
    {
        DBOperateThreadBase::DatabaseFile workerFile;
        int poolKind;
        Getter getter;
        Setter setter;
        QSqlDatabase *object;
        DBSchemaScan *cache;                 // null: the file has none
        void (AppContext::*clearTables)();   // null: no known-table list
    };

    // Closes a file: its worker drained (every request queued before lands in
    // it), its open-file entry cleared, the main connection closed, the cache
    // and known-table list emptied, then its kind's pooled connections (the
    // caller's closed, the others' stale). True when it was open.
    static bool closeFile(const File &file);
};
