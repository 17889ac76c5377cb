#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class DBOperateThreadBase;

// The user's basic-information file "basicInfo.db": opening (creating it when
// asked), the schema pass that creates missing tables and brings older ones
// up to date, the schema scans, the connections, the self-test and closing,
// and the close of every per-user database.
class DB
{
public:
    // Opens the user's file under `rootDir` (the per-environment users' root
    // when empty). With `bCreate` the user directory and an empty owner-only
    // file are made when missing, "localDataNew.db" of the same directory is
    // opened and the full schema pass runs; without it a missing directory or
    // file gives false and only the saved-login table's step runs. Opening
    // another file closes the open one first.
    static bool openDB(const QString &userId, const QString &rootDir, bool bCreate);

    // The schema pass, steps 1 to 59, on the main connection.
    static void createTable();
    // One step of the pass on its own (1..59); false for another number.
    static bool createSchemaStep(int step);
    // The three application tables no step creates: each made when missing.
    static void createApplicationRecommendNewTable();
    static void createApplicationRoleRelationNewTable();
    static void createApplicationRoleVersionNewTable();

    // Fills the table-definition cache from the main connection, emptied
    // first so that it describes this file only.
    static void loadTableSql();
    // While the cache holds anything the answers come from it alone.
    static bool isTableExist(const QString &tableName);
    // The column is in the table's column list; names compare as SQLite
    // compares them (ASCII letters without case).
    static bool isColumnExist(const QString &tableName, const QString &columnName);
    // The index named table name + suffix exists on the table.
    static bool isIndexExist(const QString &tableName, const QString &indexSuffix);

    // Replaces `oldText` with `newText` in one column of every row.
    static bool replaceColumnText(const QSqlDatabase &db, const QString &tableName,
                                  const QString &columnName, const QString &oldText,
                                  const QString &newText);

    // The main connection on the thread that opened it; the caller's pooled
    // connection to the file on any other thread; invalid while closed.
    static QSqlDatabase getBasicInfoDB();
    // The calling thread's pooled connection; the main connection on the
    // thread running the schema pass, while it runs.
    static QSqlDatabase getBasicInfoThreadDB();

    // True when the file accepts the probe write on the calling thread's
    // pooled connection (a constraint failure counts as accepting).
    static bool checkBasicInfoDB();

    // Drains the file's worker, then closes the main connection and the
    // pooled connections and deletes the pool: no connection to a closed file
    // is handed out until the next opening.
    static void closeBasicInfoDB();
    // Drains every worker, then closes every per-user database and the
    // account index, each by its own closer, in the fixed order.
    static void closeAllDatabases();

    // What the application context needs of this module: the pool's deleter,
    // the five workers' factories and, unless one is set already, the openers'
    // worker hooks. Done once; openDB makes sure of it.
    static void registerWithAppContext();
    // How openDB makes the file's worker; registerWithAppContext sets the
    // program's own (a BasicInfoDBOperateThread the context holds) when none
    // is set.
    static void setBasicInfoWorkerFactory(std::function<DBOperateThreadBase *()> factory);

private:
    // True on the thread running the schema pass, while it runs.
    static bool &schemaPassRunningHere();
};
