#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "records/contacts/crosterinfodata.h"
#include "records/contacts/searchoutsidefrienddata.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CHttpSession;
class HttpReplyReader;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The client of the service's contact endpoints: the roster of the user's own
// enterprise and its groups, outside friends with their groups, requests and
// search, and the label question. The facade makes one client per call, with
// itself as parent, and starts exactly one operation on it; nothing is
// emitted before the operation returns.
//
// Every operation ends in exactly one result signal, success or failure, and
// then the client deletes itself with its session and reply. A request that
// gets no answer meets two clocks of 10 s (scaled by TimeoutScale): the
// session's own abort, which reaches the reply slot as a failure, and m_timer,
// which re-sends the operations that allow it (at most four sends) and
// otherwise waits for the abort. getUserLabel runs no m_timer.
class HttpContactFun : public QObject
{
    Q_OBJECT

public:
    // m_funType before an operation sets it; getRequestStatus and
    // getUserLabel keep it. It selects neither a re-send nor a failure.
    static constexpr int kNoOperation = -1;
    static constexpr int kTimeoutMs = 10000;

    // The facade hands over its network manager; the session has its own.
    explicit HttpContactFun(QObject *parent = nullptr, QNetworkAccessManager *manager = nullptr);
    ~HttpContactFun() override;

    void getGroupList(int version);
    void createGroup(const QString &groupName, bool bInnerGroup);
    void changeGroupName(const QString &groupId, const QString &newGroupName, bool bInnerGroup);
    void deleteGroup(const QString &groupId, bool bInnerGroup);
    void addFriend(const QString &userIdToAdd, const QString &nickNameToAdd, const QString &groupId,
                   const QString &groupName);
    void deleteFriend(const QString &userIdToDel);
    void moveFriend(const QString &userIdsToMove, const QString &oldGroupId,
                    const QString &newGroupId, bool bInnerGroup);
    void changeRemarkName(const QString &frdjid, const QString &newNickName,
                          const QString &userIdToEdit);
    // An empty list sends nothing and emits nothing; the client goes.
    void batchAddFriend(const QStringList &userIdToAdd, const QString &groupId,
                        const QString &groupName);
    void searchOutsideFriend(const QString &searchText);
    void addOutsideFriend(const QString &friendUserId, const QString &reason,
                          const QString &groupId, const QString &nickName);
    void deleteOutsideFriend(const QString &friendUserId, const QString &opResource);
    void getOutsideFriendList(int version);
    void confirmOutsideFriend(const QString &inviteRequestId, int status, const QString &groupId,
                              const QString &nickName, const QString &opResource);
    void getRequestStatus(const QStringList &requestIdList);
    void getUserLabel(const QString &userId);

signals:
    void signal_GroupList(GroupInfoList grouplist, int nVersion);
    void signal_getGroupFail(int nStatusCode);
    void signal_groupCreated(bool bSuccess, QString groupname, QString groupid, bool bInnerGroup,
                             int nStatusCode);
    void signal_groupNameChanged(bool bSuccess, QString strGroupNameId, QString groupname,
                                 bool bInnerGroup, int nStatusCode);
    void signal_groupDeleted(bool bSuccess, QString strGroupId, bool bInnerGroup, int nStatusCode);
    void signal_friendAdded(QString frdjid, QString remarkname, QString groupid,
                            QString strGroupName, bool bInnerFriend);
    void signal_addFriendFail(QString frdjid, QString remarkname, QString groupid,
                              QString strGroupName, int nStatusCode);
    void signal_friendDeleted(QString frdjid);
    void signal_delFriendFail(QString frdjid, int nStatusCode);
    void signal_friendMoved(bool bSuccess, QString frdjid, QString oldgroupId, QString newgroupId,
                            bool bInnerGroup, int nStatusCode);
    void signal_remarkNameChanged(QString frdjid, QString remarkname);
    void signal_changeRemarkNameFail(QString frdjid, QString remarkname, int nStatusCode);
    void signal_friendBatchAdded(QStringList userIdToAdd, QString groupid, QString strGroupName);
    void signal_batchAddFriendFail(QStringList userIdToAdd, QString groupid, QString strGroupName,
                                   int nStatusCode);
    void signal_searchOutsideFriend(QList<SearchOutsideFriendData> searchData, bool bSuccess,
                                    int nErrorCode);
    void signal_addOutsideFriend(QString strUid, bool bSuccess, int nCode);
    void signal_deleteOutsideFriend(QString strUid, bool bSuccess);
    void signal_getOutsideFriendList(GroupInfoList grouplist, int nVersion, bool bSuccess);
    void signal_confirmOutsideFriend(QString strInviteRequestId, int nConfirmStatus, bool bSuccess,
                                     int nCode);
    void signal_getRequestStatus(bool bSuccess, QMap<QString, int> mapData);
    void signal_getUserLabel(QString strFrdUid, int nCount, bool bExist);

public slots:
    void slot_getGroupList(QNetworkReply *reply);
    void slot_createGroup(QNetworkReply *reply);
    void slot_changeGroupName(QNetworkReply *reply);
    void slot_deleteGroup(QNetworkReply *reply);
    void slot_addFriend(QNetworkReply *reply);
    void slot_deleteFriend(QNetworkReply *reply);
    void slot_moveFriend(QNetworkReply *reply);
    void slot_changeRemark(QNetworkReply *reply);
    void slot_batchAddFriend(QNetworkReply *pReply);
    void slot_timeout();
    void slot_searchOutsideFriend(QNetworkReply *pReply);
    void slot_addOutsideFriend(QNetworkReply *pReply);
    void slot_deleteOutsideFriend(QNetworkReply *pReply);
    void slot_getOutsideFriendList(QNetworkReply *pReply);
    void slot_confirmOutsideFriend(QNetworkReply *pReply);
    void slot_getRequestStatus(QNetworkReply *pReply);
    void slot_getUserLabel(QNetworkReply *pReply);

private:
    // The operation kinds, the values of m_funType; kind 1 belongs to none.
    enum FunType {
        GetGroupList = 0,
        CreateGroup = 2,
        ChangeGroupName = 3,
        DeleteGroup = 4,
        AddFriend = 5,
        DeleteFriend = 6,
        MoveFriend = 7,
        ChangeRemarkName = 8,
        BatchAddFriend = 9,
        SearchOutsideFriend = 10,
        AddOutsideFriend = 11,
        DeleteOutsideFriend = 12,
        GetOutsideFriendList = 13,
        ConfirmOutsideFriend = 14,
    };
    enum SendOption {
        NoOption = 0,
        BusinessRecord = 1, // fill the business-error record at send time
        NoCharset = 2, // the content type without "; charset=UTF-8"
        NoBodySample = 4, // leave the sample's request body as it is
        NoTimer = 8, // no m_timer: the session's abort is the only clock
    };
    using ReplySlot = void (HttpContactFun::*)(QNetworkReply *);

    void send(const QString &url, const QString &body, ReplySlot slot, int options);
    void resend();
    // The first step of every reply slot: stops m_timer and releases the
    // reply; false when the client has already given its result.
    bool beginReply(QNetworkReply *reply);
    // Times, size and status of the reply into the sample; with `withError`
    // its network error too.
    void fillReplySample(const HttpReplyReader &reader, bool withError);
    void reportSample();
    void reportBusinessError(const QString &tag, const QString &body);
    // The result is out: the clock stops and the client goes.
    void finish();

    // Roster and group operations. The failure after an HTTP or transfer
    // failure or a time-out carries `status`; false for a kind without one.
    bool emitStatusFailure(int kind, int status);
    void handleGroupReply(QNetworkReply *reply, FunType kind);
    void readGroupAnswer(const HttpReplyReader &reader, FunType kind);
    // The failure of a status-200 reply the service refused or that does
    // not read.
    void emitRefusal(FunType kind);

    // Outside friends, search, request states and labels: reports the
    // reply's sample and says whether the request failed (logged).
    bool friendRequestFailed(const HttpReplyReader &reader);

    QTimer *m_timer;
    QString m_friendUserId;
    QString m_groupId;
    QString m_groupName;
    QString m_userId;
    QString m_nickName;
    QString m_oldGroupId;
    int m_count = 1;
    int m_funType = kNoOperation;
    CHttpSession *m_session;
    HttpMonitorRecord m_monitorRecord;
    qint64 m_startMs = 0;
    QString m_targetUserId;
    QStringList m_userIdsToAdd;
    QString m_inviteRequestId;
    int m_confirmStatus = 0;
    bool m_isInnerGroup = true;
    BusinessErrorRecord m_businessError;
    // The one result has been given.
    bool m_done = false;
};
