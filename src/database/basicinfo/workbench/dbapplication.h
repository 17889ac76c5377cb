#pragma once

#include "records/feed/dbapplicationdatanew.h"
#include "records/feed/deskbrowserhistorydata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class QSqlQuery;

// A page of the workbench's browse history, under the name the application
// tables use for it.
using DBBrowerHistoryData = DeskBrowserHistoryData;

// The workbench's local caches in basicInfo.db: the application catalogue
// (applicationinfonew), the application accounts and their version, the
// task-menu map, the five my-desk lists with their versions and the browse
// history. Writers run on the calling thread's pooled connection, readers on
// DB::getBasicInfoDB(). Nothing here logs.
class DBApplication
{
public:
    DBApplication() = delete;

    // Updates the application's applicationinfonew row or inserts it, on the
    // given query's connection (inside the caller's transaction).
    static bool saveApplicationInfo(QSqlQuery &query, const DBApplicationDataNew &app);

    // The application accounts, in stored order.
    static QVector<DBApplicationDataNew> getAppNumberCommonList();
    static bool updateApplication(const QString &strAppCode, bool bIsTip);
    // Marks the account deleted and clears its tip.
    static bool updateAppNumberDeleted(const QString &strAppCode);
    // "-1" without a row; a stored empty version reads as it is.
    static QString getAppNumberInfoVersion(const QString &strMyJid);
    static void saveAppNumberInfoVersion(const QString &strMyJid, const QString &strVersion);

    // Application code -> task-menu name.
    static QMap<QString, QString> getApplicationTaskList();
    static bool isApplicationTaskExist(const QString &strAppCode);
    // Entries with an empty code or menu name are skipped; one transaction.
    static void saveApplicationTaskList(const QMap<QString, QString> &mapAppTaskList);
    // Empty codes are skipped; one transaction.
    static void delApplicationTaskList(const QStringList &appTaskList);

    // The list saves: each brings its list in line with the records, writes
    // the list's version when given, and keeps all of it or nothing.
    static void batchSaveAllCenterAppList(const QList<DBApplicationDataNew> &appDataList,
                                          const QList<DBApplicationDataNew> &delAppDataList,
                                          const QString &strAllCenterVersion);
    // Records with inintellect false are removed from the role's list.
    static void batchSaveIntelligentAppList(const QString &strRoleId,
                                            const QList<DBApplicationDataNew> &appDataList,
                                            const QString &strSysVersion,
                                            const QString &strUserVersion);
    // Records with inpopular false are removed from the list.
    static void batchSavePopularAppList(const QList<DBApplicationDataNew> &appDataList,
                                        const QString &strPopularVersion);
    static void batchSaveRecommendAppList(const QString &strRoleId,
                                          const QList<DBApplicationDataNew> &appDataList,
                                          const QList<DBApplicationDataNew> &delAppDataList,
                                          const QString &strRecommendVersion);
    static void batchSaveRoleCenterAppList(const QString &strRoleId,
                                           const QList<DBApplicationDataNew> &appDataList,
                                           const QList<DBApplicationDataNew> &delAppDataList,
                                           const QString &strCenterVersion);
    // Sets the tip of an existing (role, application) row; false without one.
    static bool updateApplicationTip(const QString &strRoleId, const QString &strAppCode,
                                     bool bIsTip);
    static bool deleteAllPopularApp();

    // The version writers of the list saves, on the list save's query.
    static bool saveAllCenterVersion(QSqlQuery &query, const QString &strVersion);
    static bool saveIntelligentVersion(QSqlQuery &query, const QString &strRoleId,
                                       const QString &strSysVersion, const QString &strUserVersion);
    static bool savePopularVersion(QSqlQuery &query, const QString &strVersion);
    static bool saveRecommendVersion(QSqlQuery &query, const QString &strRoleId,
                                     const QString &strVersion);
    static bool saveRoleCenterVersion(QSqlQuery &query, const QString &strRoleId,
                                      const QString &strVersion);

    // The list readers join applicationinfonew, so a list row whose
    // application row is missing drops out (the recommended list keeps its
    // own names and reads alone). An empty role id gives an empty list.
    static QVector<DBApplicationDataNew> getAllCenterAppList();
    static QVector<DBApplicationDataNew> getIntelligentAppList(const QString &strRoleId);
    static QVector<DBApplicationDataNew> getPopularAppList();
    static QVector<DBApplicationDataNew> getRecommendAppList(const QString &strRoleId);
    static QVector<DBApplicationDataNew> getRoleCenterAppList(const QString &strRoleId);

    // The versions read "-1" when absent or empty.
    static QString getAllCenterVersion();
    static QString getPopularVersion();
    // Empty, or the system version then the user version.
    static QStringList getIntelligentVersion(const QString &strRoleId);
    static QString getRecommendVersion(const QString &strRoleId);
    static QString getRoleCenterVersion(const QString &strRoleId);

    // The ten pages with the greatest date text, greatest first.
    static QList<DBBrowerHistoryData> getBrowerHistoryList();
    // A page already stored gets its title and date replaced.
    static void saveBrowerHistoryList(const QList<DBBrowerHistoryData> &historyList);
};
