#pragma once

#include "core/chttpsession.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "records/feed/menutreedata.h"
#include "records/feed/workbenchfunciddata.h"
#include "records/feed/workbenchroledata.h"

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

// The client of the workbench menu API: the favourite entries under a parent,
// the functions a user may use with their versions, the menu trees of given
// functions and the user's roles (desks). One object serves one operation:
// the caller creates it without a parent, connects the result signal it needs
// and calls one operation. The object posts one request ("application/json;",
// "User-Agent: PcClient", the session cookie, an empty body, the argument in a
// request header), answers with exactly one result signal (success, failure or
// time-out, each bounded by its own interval scaled by TimeoutScale) and then
// deletes itself with its reply. A second operation on the same object is
// refused and sends nothing.
//
// Every request is a monitor sample. A failure reports the business error
// "lumex-workBench-20001" with the reply's body, except a reply of 480 (the
// login is over: the passport holder is told) and, as the service has always
// had it, a refusing code or a body that is not JSON for all but the roles.
// A 302 asks the passport holder to refresh the login first.
class HttpWorkBenchRelated : public QObject
{
    Q_OBJECT

public:
    explicit HttpWorkBenchRelated(QObject *parent = nullptr);
    ~HttpWorkBenchRelated() override;

    // The user's favourites under a parent entry; 2 s.
    void getWorkBenchFavouriteList(int nParentId);
    // The functions `employeeId` may use; 10 s.
    void getWorkBenchFunctionList(QString employeeId);
    // The menu trees of the functions, in the order given; 10 s.
    void getMyZtree(QStringList funcIdList);
    // The roles of `employeeId`, id "1" first; 5 s.
    void getRoleList(QString employeeId);

signals:
    void signal_getWorkBenchMyZtreeFinish(bool bSuccess, QList<WorkBenchFuncIdData> listData);
    void signal_getWorkBenchRoleListFinish(QList<WorkBenchRoleData> listData);
    void signal_getWorkBenchFunctionListFinish(QStringList strFuncIdList,
                                               QMap<QString, QString> mapData);
    void signal_getWorkBenchFavouriteFinish(int nParentId, QList<MenuTreeData> listData);

private slots:
    void slot_getWorkBenchMyZtreeFinish(QNetworkReply *pReply);
    void slot_getWorkBenchRoleListFinish(QNetworkReply *pReply);
    void slot_getWorkBenchFunctionListFinish(QNetworkReply *pReply);
    void slot_getWorkBenchFavouriteFinish(QNetworkReply *pReply);
    void slot_ReplyTimeOut();

private:
    enum OperateType { MyZtree = 0, RoleList = 1, FunctionList = 2, Favourite = 3 };
    using ReplySlot = void (HttpWorkBenchRelated::*)(QNetworkReply *);

    // True, with a warning, once this client has posted: nothing is sent.
    bool refusesSecond(const char *name) const;
    // The steps every operation shares.
    void postOperation(const char *name, OperateType type, const QString &url,
                       const QByteArray &header, const QString &argument, ReplySlot replySlot,
                       int timeoutMs);
    // The start of every reply slot: stops the timer, reads the reply, fills
    // the sample, logs the status and schedules the release of reply and
    // client. Nothing when the time-out has answered already (the sample is
    // then reported).
    std::optional<HttpReplyReader> takeReply(QNetworkReply *reply, const QString &statusLine,
                                             bool logBody);
    // The rest of a reply: `read` takes the root of a reply whose code is "0"
    // and is false for a value it cannot read; `emitSuccess` then answers.
    void finishReply(const HttpReplyReader &reader,
                     const std::function<bool(const Json::Value &)> &read,
                     const std::function<void()> &emitSuccess);
    // The operation's failure signal.
    void emitFailure();
    void reportSample();
    void reportBusinessError(const QString &detail);

    // The members of the client, in this order.
    CHttpSession session;
    QTimer replyTimer;
    HttpMonitorRecord monitorRecord;
    BusinessErrorRecord businessError;
    int operateType = -1;
    QStringList funcIdList;
    int nParentId = 0;

    // One request, one outcome.
    qint64 requestStartMs = 0;
    const char *postedOperation = nullptr;
    bool outcomeGiven = false;
};
