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
#include <QTimer>

#include <functional>
#include <optional>

class HttpReplyReader;
class QNetworkReply;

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
// both end in the operation's failure signal.
class CHttpApplicationOperationNew : public QObject
{
    Q_OBJECT

public:
    explicit CHttpApplicationOperationNew(QObject *parent = nullptr);
    ~CHttpApplicationOperationNew() override;

    // Applications the caller already knows, for the version reminder of the
    // records the lists deliver.
    void setKnownApps(QMap<QString, CApplicationDataNew> apps);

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
    void slot_getApplicationInfoFinish(QNetworkReply *pReply);
    void slot_checkWorkBenchStatusFinish(QNetworkReply *pReply);
    void slot_ReplyTimeOut();
    void slot_getAppTaskList(QNetworkReply *pReply);
    void slot_getEventInfo(QNetworkReply *pReply);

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
    };

    // The request steps every operation shares; `keep` stores what the reply
    // needs. False (nothing sent) when this client has posted already.
    bool postOperation(const Operation &operation, const std::function<void()> &keep = {});
    // The start of every reply slot: stops the timer, reads the reply, fills
    // the sample and schedules the release of reply and client. Nothing when
    // the request ended by a time-out (the failure signal is then out, the
    // sample reported).
    std::optional<HttpReplyReader> takeReply(QNetworkReply *reply, const QString &statusLabel);
    // Status 200 with the whole body: the operation reads it.
    static bool hasReadableBody(const HttpReplyReader &reader);
    // 302, 480 and every other status: the passport holder told, the failure
    // signal, and for `businessError` the error report.
    void failOnStatus(const HttpReplyReader &reader, bool withBusinessError);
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
};
