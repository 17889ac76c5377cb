#pragma once

#include "core/chttpsession.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "records/feed/capplicationdatanew.h"
#include "records/feed/myupcomingdata.h"
#include "records/feed/roleinfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class HttpReplyReader;
class QNetworkReply;

namespace Json {
class Value;
}

// The client of the workbench administration API (the application centre).
// One object serves one operation: the caller connects the result signal it
// needs and calls one operation; the object posts one form request, answers
// with exactly one result signal (success, failure or time-out within 10 s,
// scaled by TimeoutScale) and then deletes itself with its reply. A second
// operation on the same object is refused and sends nothing.
//
// Every request is a form POST ("PcClient" agent, the session cookie), timed
// as a monitor sample; a reply the operation cannot use is reported as a
// business error tagged "lumex-workBench-20001". A 302 reply asks the passport
// holder to refresh the login, a 480 reply tells it the login has expired;
// both end in the operation's failure signal. The centre's tree, its list and
// the search read every status alike: anything but a usable 200 answer is a
// failure with a business error, and the passport holder is not told.
//
// The one exception to one request per object is the role list, which asks
// again at once, up to three requests, while the service answers 200 with a
// body it cannot use.
class CHttpApplicationOperationNew : public QObject
{
    Q_OBJECT

public:
    explicit CHttpApplicationOperationNew(QObject *parent = nullptr);
    ~CHttpApplicationOperationNew() override;

    // Applications the caller already knows, for the version reminder of the
    // records the lists deliver.
    void setKnownApps(QMap<QString, CApplicationDataNew> apps);

    // Adding and removing applications of the user's own and popular lists;
    // the role ids are only logged, `nWidgetType` comes back unchanged.
    void addApp(QString roleId, QString appCode, int nWidgetType);
    // `appData` comes back unchanged in the result.
    void addPopularApp(QString roleId, QString appCode, CApplicationDataNew appData,
                       int nWidgetType);
    void removeApp(QString roleId, QString appCode, int nWidgetType);
    void removePopularApp(QString roleId, QString appCode, int nWidgetType);
    // Stores the order of the popular applications: the caller's text as it is.
    void savePopularAppList(QString roleId, QString popularList);

    // The lists of the workbench's first page; each reply's version comes back.
    void getMyCommonApplication(QString roleId, QString version);
    // The role id is only logged.
    void getPopularAppList(const QString &roleId, const QString &version);
    void getRecommendedAppList(const QString &roleId, const QString &version);
    void getIntelligentAppList(const QString &roleId, const QString &sysVersion,
                               const QString &userVersion);

    // The application centre: its tree, its list, one group expanded (its
    // record read with `readerKind`), a group's tree from the IM centre host,
    // and the search by name (the role id only logged).
    void listAppCenterTree(QString roleId, QString version);
    void listAppsInCenterRequest(QString roleId);
    void listGroupApplication(QString roleId, QString groupId, int readerKind);
    void listGroupTreeApplication(QString groupId);
    void searchRequest(QString roleId, QString searchKey);

    // The user's workbench roles.
    void getRoleList();
    // One page of the to-do list after the process `strLastProcessId`.
    void getWorkBenchAgencyInfo(int strLastProcessId, int nPageSize);
    // The user's decision on a process; the advice text is never logged.
    void submitApproveProcess(QString strProcessId, QString strAdviceContentTemp,
                              QString strProcessStatusTemp);
    // Reports the use of an application; no result.
    void submitIappStatLogger(const QString &strAppCode, const QString &strClientSource);

    // The details of one application; the role id is only logged.
    void getApplicationInfo(QString roleId, QString appCode);
    // Whether the workbench of `version` must be updated.
    void checkWorkBenchStatus(const QString &version);
    // The menu name of each application that has tasks, by application code.
    void getAppTaskList();
    // The current activity entry.
    void getEventInfo();

signals:
    void signal_addPopularAppFinish(bool bSuccess, QString strAppCode,
                                    CApplicationDataNew m_searchAppData, int nWidgetType);
    void signal_removePopularAppFinish(bool bSuccess, QString strAppCode, int nWidgetType);
    void signal_addAppFinish(bool bSuccess, QString strAppCode, CApplicationDataNew groupAppData,
                             int nWidgetType);
    void signal_removeAppFinish(bool bSuccess, QString strAppCode, int nWidgetType);
    // Declared for the plug-ins; no operation emits it.
    void signal_myNewApplications(CApplicationDataNew recommendAppInfo,
                                  QList<CApplicationDataNew> commonAppList, QString strVersion,
                                  CApplicationDataNew eventData);
    void signal_getMyCommonApplicationFinish(QString strCode,
                                             QList<CApplicationDataNew> commonAppList,
                                             QString strVersion);
    void signal_getMyApplicationFail();
    void signal_getNewApplicationInfo(bool bSuccess, CApplicationDataNew appInfo);
    void signal_applicationSearchFinish(bool bSuccess, QList<CApplicationDataNew> applicationList);
    void signal_listAppCenterTreeFinish(QString strCode, QList<CApplicationDataNew> commonAppList,
                                        QString strVersion);
    void signal_listAppCenterTreeFail();
    void signal_listAppsInCenterFinish(bool bSuccess, QList<CApplicationDataNew> applicationList);
    void signal_listGroupApplicationFinish(bool bSuccess, QString strGroupId,
                                           CApplicationDataNew appInfo);
    void signal_listGroupTreeApplicationFinish(bool bSuccess, QString strGroupId,
                                               QList<CApplicationDataNew> applicationList);
    void signal_applicationStatusFinish(bool bNeedUpdated);
    void signal_getAppTaskListFinish(bool bSuccess, QMap<QString, QString> mapAppList);
    void signal_getEventinfoFinish(bool bSuccess, CApplicationDataNew eventData);
    void signal_getRoleListFinish(bool bSuccess, QList<RoleInfo> roleInfoList);
    void signal_getIntelligentAppListFinish(bool bSuccess, QString strCode,
                                            QList<CApplicationDataNew> popularAppList,
                                            QString strNewSysVersion, QString strNewUserVersion);
    void signal_getRecommendedApplicationFinish(bool bSuccess, QString strCode,
                                                QList<CApplicationDataNew> recommededAppList,
                                                QString strNewVersion);
    void signal_getPopularAppListFinish(bool bSuccess, QString strCode,
                                        QList<CApplicationDataNew> popularAppList,
                                        QString strNewVersion);
    void signal_savePopularAppListFinish(bool bSuccess, QString strRid);
    void signal_getWorkBenchAgencyInfo(bool bSuccess, MyUpcomingData datalist);
    void signal_submitApproveProcess(bool bSuccess, QString strMsg);

private slots:
    void slot_addPopularAppFinish(QNetworkReply *pReply);
    void slot_removePopularAppFinish(QNetworkReply *pReply);
    void slot_addAppFinish(QNetworkReply *pReply);
    void slot_removeAppFinish(QNetworkReply *pReply);
    void slot_getApplicationInfoFinish(QNetworkReply *pReply);
    void slot_searchRequestFinish(QNetworkReply *pReply);
    void slot_listAppCenterTreeFinish(QNetworkReply *pReply);
    void slot_listAppsInCenterFinish(QNetworkReply *pReply);
    void slot_listGroupApplicationFinish(QNetworkReply *pReply);
    void slot_getMyCommonApplication(QNetworkReply *);
    void slot_listGroupTreeApplicationFinish(QNetworkReply *pReply);
    void slot_checkWorkBenchStatusFinish(QNetworkReply *pReply);
    void slot_ReplyTimeOut();
    void slot_submitIappStatLogger(QNetworkReply *pReply);
    void slot_getAppTaskList(QNetworkReply *pReply);
    void slot_getEventInfo(QNetworkReply *pReply);
    void slot_getRoleList(QNetworkReply *pReply);
    void slot_getIntelligentAppList(QNetworkReply *pReply);
    void slot_getRecommendedApplication(QNetworkReply *pReply);
    void slot_getPopularAppList(QNetworkReply *pReply);
    void slot_savePopularAppList(QNetworkReply *pReply);
    void slot_getWorkBenchAgencyInfo(QNetworkReply *pReply);
    void slot_submitApproveProcess(QNetworkReply *pReply);

private:
    using ReplySlot = void (CHttpApplicationOperationNew::*)(QNetworkReply *);

    // What one builder posts.
    struct Operation
    {
        const char *name; // the builder, for the line that refuses a second operation
        QString entryLine;
        QString endpoint;
        std::optional<int> operateType; // none: left as it is
        ReplySlot replySlot;
        QString body; // form text, every value percent-encoded
        std::function<void()> emitFailure; // the operation's failure signal
        bool reportsBusinessErrors = true;
        bool guarded = true; // bounded by replyTimer
        // A time-out fails as a reply without status does: with its
        // business error.
        bool timeOutReportsBusinessError = false;
    };

    // The request steps every operation shares; `keep` stores what the reply
    // needs. False (nothing sent) when this client has posted already, unless
    // this is the role list asking again (`retry`).
    bool postOperation(const Operation &operation, const std::function<void()> &keep = {},
                       bool retry = false);
    // The start of every reply slot: stops the timer, reads the reply, fills
    // the sample and schedules the release of reply and client (of the client
    // only with `ReleaseClient`; the role list decides after reading).
    // Nothing when the request ended by a time-out (the failure signal is then
    // out, the sample reported, the client released).
    enum Release { ReleaseClient, KeepClient };
    std::optional<HttpReplyReader> takeReply(QNetworkReply *reply, const QString &statusLabel,
                                             Release release = ReleaseClient);
    // Status 200 with the whole body: the operation reads it.
    static bool hasReadableBody(const HttpReplyReader &reader);
    // 302, 480 and every other status: the passport holder told, the failure
    // signal, and for `businessError` the error report (after the signal with
    // `SignalFirst`).
    enum ErrorOrder { ErrorFirst, SignalFirst };
    void failOnStatus(const HttpReplyReader &reader, bool withBusinessError,
                      ErrorOrder order = ErrorFirst);
    // A business failure: the error report and the failure signal.
    void failBusiness(const HttpReplyReader &reader, ErrorOrder order = ErrorFirst);

    // A 200 reply of the lists of the first page: false (business error
    // reported) when it is no object, its "code" is a string other than "0"
    // and "4", or a value has a type its field cannot take; else the code as
    // text (empty when missing) in `code`.
    bool acceptListReply(const HttpReplyReader &reader, QString *code);
    // One of the three lists of the first page read into `resultList` with
    // `read`, and its "version", a number, in decimal ("0" when missing). On
    // any fault the business error is reported, the failure signal is out and
    // the result is false.
    using ListRead
        = bool (*)(const Json::Value &result, const QMap<QString, CApplicationDataNew> &known,
                   QList<CApplicationDataNew> *records);
    bool readPageList(const HttpReplyReader &reader, ListRead read, QString *code,
                      QString *version);

    // The reply of the add, remove and save operations: a code "0" (text or
    // number) is success; `readsDesc` takes "desc" into the sample's error;
    // `readRecord` reads what the success carries.
    struct ChangeReply
    {
        enum Detail { NoDetail, StatusDetail, BodyDetail }; // the line after the status
        QString slotName;
        Detail detail;
        bool readsDesc;
        ErrorOrder order;
        QString exitLine;
        std::function<bool(const Json::Value &root)> readRecord;
        std::function<void()> emitSuccess;
    };
    void finishChange(QNetworkReply *reply, const ChangeReply &change);
    void postChange(Operation operation, const std::function<void()> &keep);

    // The result-list reply of the centre's tree, its list and the search.
    struct ResultListReply
    {
        QString logLabel;
        QStringList successCodes; // as decimal text
        bool readsVersion;
        bool missingCodeIsZero; // a missing code reads "0", else empty
        std::function<bool(const Json::Value &result, QList<CApplicationDataNew> *records)> build;
        std::function<void(const QString &code, const QList<CApplicationDataNew> &records,
                           const QString &version)>
            emitSuccess;
        std::function<void(const QString &code, const QString &version)> emitRefusal;
    };
    void finishResultList(QNetworkReply *reply, const ResultListReply &list);

    // What the reply slots of the roles, the to-do list and the approval read.
    void sendRoleListRequest(bool retry);
    // A reply the operation could not use: the business error with the body.
    void reportBusinessError(const HttpReplyReader &reader);
    // The same for a code of the service's, which the sample carries too.
    void reportRefusedCode(const HttpReplyReader &reader, const QString &code,
                           const QString &errorInfo);
    void reportSample();

    // The members of the client, in this order.
    CHttpSession session;
    QTimer replyTimer;
    QString appCode;
    QString groupId;
    int operateType = -1;
    HttpMonitorRecord monitorRecord;
    QList<CApplicationDataNew> resultList;
    QMap<QString, CApplicationDataNew> knownApps;
    BusinessErrorRecord businessError;
    int readerKind = 0;
    QString roleId;
    int tryCount = 0;
    int nWidgetType = 0;
    CApplicationDataNew m_searchAppData;

    // One request, one outcome.
    qint64 requestStartMs = 0;
    const char *postedOperation = nullptr;
    std::function<void()> pendingFailure;
    bool outcomeGiven = false;
    bool timeOutReportsBusinessError = false;
};
