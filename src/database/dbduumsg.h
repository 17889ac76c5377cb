#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class DBOperateThreadBase;

// "duuInfo.db", the user's urgent messages: opening (creating it when
// missing), its tables, the one-time take-over of the urgent-message rows an
// older program kept in "basicInfo.db", its schema scans and closing. Readers
// and writers share the main connection on the thread that opened it; any
// other thread gets its own pooled connection to the same file.
class DBDuuMsg
{
public:
    // Opens the file of `userDirName` under `rootDir` (the users' root when
    // empty), replaces its worker, creates or upgrades its tables and takes
    // over the old rows while the file has never held any. Seeds nothing.
    static void openDuuDB(const QString &userDirName, const QString &rootDir);
    // Drains the worker, then closes the file and its pooled connections.
    static void closeDuuDB();

    // `duumsginfo` (with `duumsgfileoinfo` and its indexes when new), then
    // the repair of empty flags.
    static void createDuuMsgTables();
    static void createLastTimeTable();
    static void createTables();

    static void loadTableSql();
    static bool isTableExist(const QString &tableName);
    static bool isColumnExist(const QString &tableName, const QString &columnName);
    static bool isIndexExist(const QString &tableName, const QString &indexSuffix);

    // Copies the urgent-message rows of the "basicInfo.db" at `basicInfoPath`
    // and repairs their flags, in one transaction; false, with one ERROR line
    // and nothing changed, on failure.
    static bool importFromBasicInfo(const QString &basicInfoPath);

    // Invalid while the file is closed.
    static QSqlDatabase getDuuDB();
    static QSqlDatabase getDuuReadDB();

    // How the opener makes the file's worker.
    static void setDuuWorkerFactory(std::function<DBOperateThreadBase *()> factory);
};
