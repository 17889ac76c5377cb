#pragma once

#include "records/messages/sessiondata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class DBOperateThreadBase;

// "sessionManager.db", the state of the user's conversation list: opening
// (creating it when missing), its schema pass, the one-time take-over of the
// session rows an older program kept in "basicInfo.db", its schema scans,
// closing, and the connections: the main connection for readers, the calling
// thread's pooled one for writers.
//
// The rows of message_session (dbsession_rows.cpp): each session's read,
// delete and recall ranges in their text form ("3,5-9"), its sequence numbers
// as decimal text, its notice and its mentions.
class DBSession
{
public:
    // Inserts or updates one row per record, in one transaction; a failing
    // record is skipped. bSaveRightNow writes on DBSession::getDB (on a
    // worker thread its own connection), otherwise on getThreadDB; either way
    // every reader sees the batch once the call returns.
    static void batchSaveSession(const QList<SessionData> &listSessionData, bool bSaveRightNow);
    // Nothing for the empty id; a failure is logged.
    static void deleteSession(const QString &strSessionId);
    static QList<SessionData> getAllSession();
    // A default record (empty id) when there is no such session.
    static SessionData getSessionById(const QString &strSessionId);
    // The sessions among the ids that have a row; nothing for no id.
    static QList<SessionData> getSessionListByIds(const QStringList &listSessionId);
    // True when the locally read ranges are two or more and the last ends at
    // `nSeq`.
    static bool isLastLocalReadSeq(const QString &strSessionId, qint64 nSeq);

    // Opens the file of `userDirName` under `rootDir` (the users' root when
    // empty), replaces its worker, runs the schema pass, takes over the old
    // rows while the file has never held any, and seeds "all_session".
    static void openSessionDB(const QString &userDirName, const QString &rootDir);
    // Drains the worker, then closes the file and its pooled connections.
    static void closeSessionDB();

    static void createTables();
    static void createLastTimeTable();
    static void createUnreadSessionTable();
    static void createMessageSessionTable();
    static void createSessionsInsideGroupTable();
    static void createSessionSettingTable();
    static void createSessionGroupsTable();

    static void loadTableSql();
    static bool isTableExist(const QString &tableName);
    static bool isColumnExist(const QString &tableName, const QString &columnName);
    static bool isIndexExist(const QString &tableName, const QString &indexSuffix);

    // Copies the session rows of the "basicInfo.db" at `basicInfoPath` and
    // seeds "all_session" when missing, all in one transaction; false, with
    // one ERROR line and nothing changed, on failure.
    static bool importFromBasicInfo(const QString &basicInfoPath);

    static QSqlDatabase getDB();
    static QSqlDatabase getThreadDB();

    // How the opener makes the file's worker.
    static void setSessionWorkerFactory(std::function<DBOperateThreadBase *()> factory);
};
