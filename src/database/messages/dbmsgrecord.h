#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class DBOperateThreadBase;

// "localDataNew.db", the user's chat messages: opening (creating it when
// missing), the table `msgrecord`, the known message tables, the self-test,
// closing, and the connections: the main connection for readers, the calling
// thread's pooled one for writers.
class DBMsgRecord
{
public:
    // Opens "localDataNew.db" of the user directory, creating directory and
    // file when missing, brings `msgrecord` up to date and replaces the
    // file's worker. An open file is closed first.
    static void initOpenMsgDataBase(const QString &userDir);
    // Drains the worker, then closes the file and its pooled connections.
    static void closeMsgDataBase();
    // Creates `msgrecord`, or adds its column `bIsSecurity`; either way it
    // gets the chat-and-time index the history pages read it by.
    static void createMsgRecordTable();

    // Table present on the main connection; logs two INFO lines.
    static bool isExistTable(const QString &tableName);
    // Table present, from the known-table list when it has the name (bare or
    // in double quotes); a table found in the file is remembered.
    static bool isMessageTableExist(const QString &tableName);
    static void addMessageTable(const QString &tableName);
    // Always asked of the file (there is no cache).
    static bool isColumnExist(const QString &tableName, const QString &columnName);
    static bool isIndexExist(const QString &tableName, const QString &indexSuffix);

    // The self-test on the calling thread's pooled connection.
    static bool checkMsgRecordDB();

    static QSqlDatabase getDB();
    static QSqlDatabase getThreadDB();

    // Opens `db` read-only; true when the open FAILS.
    static bool openReadOnly(QSqlDatabase &db);
    // DB::replaceColumnText.
    static bool replaceColumnText(const QSqlDatabase &db, const QString &tableName,
                                  const QString &columnName, const QString &oldText,
                                  const QString &newText);

    // How the opener makes the file's worker.
    static void setMessageWorkerFactory(std::function<DBOperateThreadBase *()> factory);
};
