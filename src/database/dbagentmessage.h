#pragma once

#include <QSqlDatabase>
#include <QString>

// "agentDataNew.db", the customer-service desk of a user who works as an
// agent: opening (creating it when missing), its schema pass, the known agent
// tables, its schema scans and closing. Readers and writers share the main
// connection on the thread that opened it; any other thread gets its own
// pooled connection to the same file. The agent worker is made by the
// application context on first use; opening another file and closing delete
// it once it has drained.
class DBAgentMessage
{
public:
    // Opens the file of `dirName` under `rootDir` (the users' root when
    // empty). The same file already open is left alone (no schema step); the
    // path is recorded in the settings record once its file is open.
    static void openAgentDB(const QString &dirName, const QString &rootDir);
    static void closeAgentDB();

    static void createTables();
    static void createLatestFriendTable();
    static void createUncloseSessionTable();
    static void createAgentMessageTable();
    static void createFileReceiveStatusTable();
    static void createFileStatusLocalInfoTable();
    static void createVideoInfoTable();
    static void createFileDisplayInfoTable();

    static void loadTableSql();
    static bool isTableExist(const QString &tableName);
    static bool isColumnExist(const QString &tableName, const QString &columnName);
    static bool isIndexExist(const QString &tableName, const QString &indexSuffix);

    // Table present, from the known agent tables when they have the name
    // (bare or in double quotes); a table found in the file is remembered.
    static bool isMessageTableExist(const QString &tableName);
    static void addMessageTable(const QString &tableName);

    // Invalid while the file is closed.
    static QSqlDatabase getAgentDB();
    static QSqlDatabase getAgentReadDB();
};
