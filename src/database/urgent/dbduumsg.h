#pragma once

#include "records/urgent/creatermsgcount.h"
#include "records/urgent/duumsgdata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class DBOperateThreadBase;
class QSqlQuery;

// "duuInfo.db", the user's urgent messages: opening (creating it when
// missing), its tables, the one-time take-over of the urgent-message rows an
// older program kept in "basicInfo.db", its schema scans and closing. Readers
// and writers share the main connection on the thread that opened it; any
// other thread gets its own pooled connection to the same file.
//
// The store itself: whole duumsginfo rows (dbduumsg_rows.cpp), single-field
// updates and the attachment paths of duumsgfileoinfo (dbduumsg_fields.cpp),
// and the badge counts, lists and search (dbduumsg_queries.cpp). Every value
// is bound; search keywords match literally.
class DBDuuMsg
{
public:
    // A second save of a session id fails (logged; the stored row stays).
    static void saveDuuMsg(const DuuMsgData &data);
    // In one transaction; a failing record is skipped, nothing is logged.
    static void batchSaveDuuMsg(const QList<DuuMsgData> &dataList);
    // Every column but buttonAcked, which only updateDuuMsgRequest writes.
    static void updateDuuMsg(const DuuMsgData &data);
    static void batchUpdateDuuMsg(const QList<DuuMsgData> &dataList);
    // A default record when there is no such message.
    static DuuMsgData getDuuMsg(const QString &strSessionId);
    static QList<DuuMsgData> getAllDuuMsg();
    // "a:1,b:x": `methods` the items, `methodValues` name -> number.
    static void parseMethods(DuuMsgData &data, const QString &strMethods);
    // "id:text:number,...": `buttons` the items, the request its id and the
    // items of exactly three pieces.
    static void parseButtons(DuuMsgData &data, const QString &strButtons,
                             const QString &strRequestId);

    static void updateDuuMsgReadSeq(qint64 nReadSeq, const QString &strSessionId);
    static void updateDuuMsgReplyCountSeq(qint64 nMaxSeq, const QString &strSessionId);
    // `isMyAckFlag` 1 once the signed-in user is no longer an item of the
    // unconfirmed list (0 without a signed-in user).
    static void updateDuuMsgConfirm(const QString &unAckJidList, const QString &ackJidList,
                                    const QString &strSessionId);
    // `isAtMyFlag` 0 when read, 1 when not.
    static void updateDuuMsgAtReply(bool bReaded, const QString &strSessionId);
    static void updateDuuMsgRplyed(bool bReplyed, const QString &strSessionId);
    static void updateDuuMsgCategory(bool bCategory, const QString &strSessionId);
    static void updateDuuMsgMethods(const QString &strSessionId, const QString &methodlist);
    static void updateDuuRplyDeleteSeqs(const QString &strSessionId,
                                        const QString &strDeleteSeqs);
    static void updateDuuMsgRequest(const QString &strSessionId, const QString &requestId,
                                    bool buttonAcked);
    // False, with both texts as they were, when there is no such message.
    static bool getAckUserLists(QString &ackUserIdList, QString &unAckUserIdList,
                                const QString &strSessionId);
    static bool isExistDuuMsg(const QString &strSessionId);

    // False when the file id already has a path (the first stays).
    static bool saveDuuMsgFileInfo(const QString &strFileId, const QString &strFilePath);
    static bool deleteDuuMsgFileInfo(const QString &strFileId);
    // Empty when none.
    static QString getDuuMsgFilePath(const QString &strFileId);

    // Kinds 0, 1, 2 and 7 (see the source); false for others, without a query.
    static bool hasDuuMsg(int nType);
    // Received, unconfirmed, first category.
    static int getUnconfirmedCount();
    // Unconfirmed, first category, the user's own included.
    static QStringList getUnconfirmedSessionIds();
    static QStringList getUnreadReplySessionIds();
    // The sum of countUnreadReplies over the first category's messages.
    static int getUnreadReplyCount();
    // How many of the replies readSeq+1 .. maxSeq the deleted-reply text
    // ("n,a-b,...") does not list; never below 0, at most the int maximum.
    static int countUnreadReplies(qint64 readSeq, qint64 maxSeq, const QString &strDeleteSeqs);
    // Kinds 0 to 7 (see the source); kinds 0 to 6 with a time text list only
    // messages whose time sorts below it. Another kind appends nothing. The
    // lists are appended to. Always true.
    static bool getDuuMsgList(int nType, const QString &strTime, int nLimit,
                              QList<DuuMsgData> &list);
    // Pages count from 1.
    static bool getDuuMsgByCreater(int nPage, int nPageSize, const QString &strCreaterJid,
                                   QList<DuuMsgData> &list);
    // Messages whose text, sender id or sender name contains the keyword,
    // and per-sender counts of the senders whose id or name contains it.
    static bool searchDuuMsg(int nPage, int nPageSize, const QString &strKeyword,
                             QList<DuuMsgData> &list, QList<CreaterMsgCount> &createrList);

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

private:
    // A record from the 29 columns of the query's current row.
    static DuuMsgData rowToDuuMsg(const QSqlQuery &query);
    // Runs the select of the 29 columns followed by `tail` (its condition and
    // order) on the reading connection and appends its rows; `keep` (when
    // set) decides which records are kept.
    static void appendDuuRows(const QString &tail, const QVariantList &values,
                              QList<DuuMsgData> &list,
                              const std::function<bool(const DuuMsgData &)> &keep = {});
};
