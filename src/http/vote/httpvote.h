#pragma once

#include "core/serviceclientcall.h"
#include "records/feed/votecreatedata.h"
#include "records/feed/voteinfodata.h"
#include "records/feed/voteoptionselectinfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;
class QTimer;

namespace Json {
class Value;
}

// The client of the poll API, one call per object: launch a poll
// (createVote), page through the user's polls (getVoteList), read one
// (getVoteInfo), vote (sendVoteResult), remove one (removeVote), page through
// an option's voters (getVoteUser) and ask whether a poll may still be shared
// (getVoteStatus). Every call ends in exactly one result signal, then the
// object deletes itself.
//
// The list and the details wait 20 s for their answer (listTimer), a vote
// 5 s (voteTimer), both scaled by TimeoutScale; the other calls rest on the
// session's own time-out, which hands over a failed reply (status 0). A 480
// tells the passport server that the login expired and ends in the call's
// failure with 480; a 999 is the service running degraded. Launching and
// removing report their failures to the monitor as "lumex-vote-20001".
class HttpVote : public QObject
{
    Q_OBJECT

public:
    static constexpr int kListTimeoutMs = 20000;
    static constexpr int kVoteTimeoutMs = 5000;

    explicit HttpVote(QObject *parent = nullptr);
    ~HttpVote() override;

    void createVote(const VoteCreateData &data);
    void getVoteUser(const QString &voteId, const QString &optionId, int pageNo, int pageSize);
    void getVoteInfo(const QString &voteId);
    void getVoteList(int pageNo, int pageSize, int type);
    void getVoteStatus(const QString &voteId);
    void removeVote(const QString &voteId);
    void sendVoteResult(const QString &voteId, const QStringList &optionIds);

    // Fills `record` from one poll object of a reply (its options appended in
    // the array's order); voteId and code are left as they are. Anything but
    // an object reads as an empty poll; members of another type read as their
    // defaults.
    static void readVoteInfo(VoteInfoData &record, const Json::Value &vote);

signals:
    void signal_getVoteListFinished(bool bSucced, int nType, int nPageNumber, int nPageSize,
                                    int nTotalCount, QList<VoteInfoData> voteDataList,
                                    int nStatusCode);
    void signal_getVoteInfoFinished(bool bSucced, QString strVoteId, VoteInfoData voteInfo,
                                    int nStatusCode);
    void signal_createVoteFinished(bool bSucced, QString strVoteId, int nStatusCode);
    void signal_removeVoteFinished(bool bSucced, QString strVoteId, int nStatusCode);
    void signal_sendVoteResultFinished(bool bSucced, QString strVoteId, VoteInfoData voteInfo,
                                       int nStatusCode);
    // nCode: 1 valid and shareable, 2 no longer shareable, 3 removed, -1 unknown.
    void signal_getVoteStatusFinished(int nCode, QString strVoteId);
    void signal_getVoteUserFinished(bool bSucced, QList<VoteOptionSelectInfo> list,
                                    int nCode = 0, int nStatusCode = 200);

protected slots:
    void slot_getVoteListFinished(QNetworkReply *pReply);
    void slot_getVoteInfoFinished(QNetworkReply *pReply);
    void slot_createVoteFinished(QNetworkReply *pReply);
    void slot_removeVoteFinished(QNetworkReply *pReply);
    void slot_sendVoteResultFinished(QNetworkReply *pReply);
    void slot_getVoteStatusFinished(QNetworkReply *pReply);
    void slot_getVoteListTimeOut();
    void slot_getVoteUserFinished(QNetworkReply *pReply);
    void slot_VoteTimeOut();

private:
    // Which answer listTimer's expiry owes: the list's or the details'.
    enum ListTimerOperation { ListOperation, InfoOperation };
    // The column of a reply's status: an answer at 200 (read by the
    // operation), the degraded service, or any other status (480 included,
    // after the passport server has heard of it).
    enum StatusColumn { AnswerColumn, DegradedColumn, OtherColumn };

    static StatusColumn columnOf(const ServiceClientCall::Reply &reply);
    ServiceClientCall::Request request(const QString &url) const;
    void finish();

    void resolveVoteInfoJson(const ServiceClientCall::Reply &reply);
    void resolveVoteResultJson(const ServiceClientCall::Reply &reply);
    void resolveVoteListJson(const ServiceClientCall::Reply &reply);
    void resolveVoteUserJson(const ServiceClientCall::Reply &reply);
    void resolveCreateVoteJson(const ServiceClientCall::Reply &reply);
    void resolveRemoveVoteJson(const ServiceClientCall::Reply &reply);
    void resolveVoteStatusJson(const ServiceClientCall::Reply &reply);
    void emitListFailure(int status);

    ServiceClientCall m_call;
    int nPageNumber = 0;
    int nPageSize = 0;
    int nType = 0;
    QString strVoteId;
    QTimer *listTimer;
    QTimer *voteTimer;
    ListTimerOperation m_listTimerOperation = ListOperation;
};
