#pragma once

#include "bodies/servermessagedata.h"
#include "records/account/cloudemotiondata.h"
#include "records/contacts/crosterinfodata.h"
#include "records/contacts/labeldata.h"
#include "records/contacts/medainfodata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/orgelement.h"
#include "records/contacts/searchoutsidefrienddata.h"
#include "records/contacts/searchresponsedata.h"
#include "records/contacts/vcardinfo.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritedata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"
#include "records/messages/concernmessagedata.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/messagedata.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class HttpDynamicFun;
class QNetworkAccessManager;

// The one entry through which windows start the service calls of the contact,
// profile, organisation, message-history, attention, colleague-circle,
// emoticon, favorite, medal and group-file clients.
//
// Every operation makes one client with the facade as its parent, connects the
// client's result signals to the facade's signals of the same names and then
// starts the request, so nothing the client says can be missed. The client
// deletes itself after its result; the facade keeps no pointer to it and
// decides no result of its own. A window connects once to a facade signal and
// hears every result of that kind, whoever asked; it tells its own apart by
// the ids and request-type numbers the signal carries.
//
// GUI thread only: instance() takes no lock.
class HttpMgr : public QObject
{
    Q_OBJECT

public:
    // Created on first use, without parent; deleted with the application
    // object (a later first use makes another).
    static HttpMgr *instance();

    explicit HttpMgr(QObject *parent = nullptr);
    ~HttpMgr() override;

    // Roster, groups and friends (HttpContactFun).
    void getGroupList(int version);
    void createGroup(QString groupName, bool bInnerGroup);
    void deleteGroup(QString groupId, bool bInnerGroup);
    void changeGroupName(QString groupId, QString newGroupName, bool bInnerGroup);
    void addFriend(QString userIdToAdd, QString nickNameToAdd, QString groupId, QString groupName);
    void batchAddFriend(QStringList userIdToAdd, QString groupId, QString groupName);
    void deleteFriend(QString userIdToDel);
    void moveFriend(QString userIdsToMove, QString oldGroupId, QString newGroupId,
                    bool bInnerGroup);
    // frdjid is not sent; it comes back in the result.
    void changeRemarkName(QString frdjid, QString newNickName, QString userIdToEdit);
    void searchOutsideFriend(QString searchText);
    void addOutsideFriend(QString friendUserId, QString reason, QString groupId, QString nickName);
    // Both are sent with the operation source "pc".
    void confirmOutsideFriend(QString inviteRequestId, int status, QString groupId,
                              QString nickName);
    void deleteOutsideFriend(QString friendUserId);
    // The second value is not used.
    void getOutsideFriendList(int version, int unused);
    void getRequestStatus(QStringList requestIdList);
    void getUserLabel(QString userId);

    // Profile cards, e-mails and labels (HttpProfileFun).
    void getVcardInfo(QString userId, int fullVersion);
    void updateVcard(QString vCardJson);
    // isRoom: the id is a group chat's room id, else a user id.
    void getEmail(QString id, bool isRoom);
    void addUserLabels(QString labelflag, QString label, QString userId, QString friendjid);
    void confirmLabel(QString labelId, QString userId);
    void deleteLabel(QString labelId, QString userId);

    // Organisation tree and contact search (HttpOrgFun).
    void searchOrgElements(QString orgId, QString companyCode);
    void locateOrgElements(QString strFrdJid, bool isOrg);
    void fuzzySearch(QString searchText, bool containOrg, int pageNo, int pageSize);

    // Authorisation requests of system messages (HttpOpenPlatForm); type is
    // kept by the client, never sent.
    void getAuthRequestStatus(QStringList requestIdList, QString type);
    void updateAuthRequestStatus(QString reqId, QString seqId, QString type, QString status);

    // Colleague circle and forum (HttpDynamicFun). nSendReqType is the
    // caller's number, handed back with the result.
    void publishDynamic(DynamicRequestData request, int nSendReqType);
    void deleteDynamic(DynamicRequestData request, int nSendReqType);
    void getDynamic(DynamicRequestData request, int nSendReqType);
    void updateDynamic(DynamicRequestData request, int nSendReqType);
    void getDynamicById(DynamicRequestData request, int nSendReqType);
    void commentDynamic(DynamicRequestData request, int nSendReqType);
    void deleteComment(DynamicRequestData request, int nSendReqType);
    void getCommentContent(DynamicRequestData request, int nSendReqType);
    void praiseDynamic(DynamicRequestData request, int nSendReqType);
    void cancelPraise(DynamicRequestData request, int nSendReqType);
    void getNoticeCount(int nSendReqType);
    void getNoticeContent(DynamicRequestData request, int nSendReqType);
    void clearNotice(DynamicRequestData request, int nSendReqType);
    void getHomeTimeline(DynamicRequestData request, bool autoFresh, int nSendReqType);
    void getSquareList(DynamicRequestData request, bool autoFresh, int nSendReqType);
    void getHotStatus(DynamicRequestData request, int nSendReqType);
    void getHotTopics(DynamicRequestData request, int nSendReqType);
    void getLatestStatusId(bool isForum, int nSendReqType);
    // Asked with nSendReqType 0.
    void getLatestTopic(bool isForum);
    void getTopicClass(bool needTopic, int nSendReqType);
    void getTopicListById(DynamicRequestData request, QString classifyId, int nSendReqType);
    void searchTopic(DynamicRequestData request, QString keys, int nSendReqType);
    void getForumEssenseStatus(DynamicRequestData request);
    void setForumEssense(QString statusId, int essense);
    // In the client's order: top before timeLimit.
    void setForumTop(QString statusId, int top, QString topicId, int timeLimit);
    void addForumBlackList(QString statusId, int timeLimit);
    void queryForumAdmin();

    // Cloud and promotion emoticons (HttpCloudEmotion).
    void getCloudEmotionList(QString version);
    // The version is not passed on.
    void addCloudEmotion(QList<CloudEmotionData> emoticons, QString version);
    void deleteCloudEmotion(QStringList requestIds);
    void moveCloudEmotion(QStringList requestIds);
    void getCloudPromotionEmotionList(QString version);
    void getCloudPromotionEnable();

    // Favorites (HttpFavorite).
    void getFavoriteList(int pageNo, int pageSize, QString searchText);
    void deleteFavorite(qint64 favoriteCode);

    // Medals (HttpGloryHall).
    void getAllMedalsByPage(QString userId, int pageNo, int pageSize);
    void getConfigShowMedals(QString userId);

    // A group chat's shared files (HttpShareFile). The first two strings of
    // each are not used by the client.
    void getMucPageFileInfo(QString unused1, QString unused2, QString groupid, QString index,
                            QString page);
    void searchFileInfo(QString unused1, QString unused2, QString groupid, QString index,
                        QString page, QString value);
    void uploadMucShareFile(QString unused1, QString unused2, QString downloadId, QString fileName,
                            QString groupid, QString fileSize);
    void deleteMucShareFile(QString unused1, QString unused2, QString roomId, QString fileId);

    // Server message history (HttpHistoryMsg). The three deletions report
    // nothing.
    void getServerMessage(QString sessionId, QList<QPair<qint64, qint64>> seqRegions,
                          QString fromClass);
    void deleteServerMessageBySeqRange(QString sessionId, QString startSeq, QString endSeq);
    void deleteServerMessageBySeqList(QString sessionId, QStringList seqList);
    void deleteServerMessageByTime(QString sessionId, QString startTime, QString endTime);
    void getNotReceiptMessageSendResult(MessageData message);
    void getNotReceiptMsgListSendResult(QString sessionId, QStringList msgIds);

    // Mentions of the user (HttpAtMe); the read receipt reports nothing.
    void queryAtMeMessageList(qint64 startTime, int pageSize);
    void deleteAtMeMessage(int type, QString sessionId);
    void sendAtMeMessageList(QString sessionIds);

    // Special attention (HttpConernOperation); the read receipt reports
    // nothing.
    void operateConcernPeople(QStringList userIds, int type);
    void queryConcernPeopleList(QString version);
    void queryConcernMessageList(qint64 startTime, int pageSize);
    void queryConcernTopSessions();
    void deleteConcernMessage(int type, QString msg);
    void sendConcernMessageList(QString sessionIds);

    // A stored picture into `savePath` through the transfer client. A medal
    // picture (kind 6) is fetched once per run: while its object id is
    // pending or fetched, a call does nothing and gets no signal.
    void downloadAvatar(QString tag, QString objectName, QString savePath, int kind,
                        QString secondTag, bool thumbnail, QString medalId);

signals:
    void signal_GroupList(GroupInfoList grouplist, int nVersion);
    void signal_getGroupFail(int nStatusCode);
    void signal_groupCreated(bool bSuccess, QString groupname, QString groupid, bool bInnerGroup,
                             int nStatusCode);
    void signal_groupDeleted(bool bSuccess, QString strGroupId, bool bInnerGroup, int nStatusCode);
    void signal_groupNameChanged(bool bSuccess, QString strGroupId, QString strNewName,
                                 bool bInnerGroup, int nStatusCode);
    void signal_friendAdded(QString frdjid, QString remarkname, QString groupid,
                            QString strGroupName, bool bInnerFriend);
    void signal_addFriendFail(QString frdjid, QString remarkname, QString groupid,
                              QString strGroupName, int nStatusCode);
    void signal_friendBatchAdded(QStringList userIdToAdd, QString groupid, QString strGroupName);
    void signal_batchAddFriendFail(QStringList userIdToAdd, QString groupid, QString strGroupName,
                                   int nStatusCode);
    void signal_friendDeleted(QString frdjid);
    void signal_delFriendFail(QString frdjid, int nStatusCode);
    void signal_friendMoved(bool bSuccess, QString frdjid, QString oldgroupId, QString newgroupId,
                            bool bInnerGroup, int nStatusCode);
    void signal_remarkNameChanged(QString frdjid, QString remarkname);
    void signal_changeRemarkNameFail(QString frdjid, QString remarkname, int nStatusCode);
    void signal_searchOutsideFriend(QList<SearchOutsideFriendData> searchDataList, bool bSuccess,
                                    int nErrorCode);
    void signal_addOutsideFriend(QString strUid, bool bSuccess, int nCode);
    void signal_deleteOutsideFriend(QString strUid, bool bSuccess);
    void signal_confirmOutsideFriend(QString strInviteRequestId, int nConfirmStatus, bool bSuccess,
                                     int nCode);
    void signal_getOutsideFriendList(GroupInfoList grouplist, int nVersion, bool bSuccess);
    void signal_getRequestStatus(bool bSuccess, QMap<QString, int> mapData);
    void signal_getUserLabel(QString strFrdUid, int nCount, bool bExist);

    void signal_getVcardInfo(const VcardInfo &info);
    void signal_getVcardInfoFail(const QString &username);
    void signal_getVcardInfoSuccess(const QString &username);
    void signal_updateVcard();
    void signal_updateVcardFail(const QString &strCode);
    void signal_getEmailResult(const QString &strEmail, const QString &strJid);
    void signal_addUserLabels(const LabelData &label);
    void signal_addUserLabelsFail();
    void signal_confirmLabel();
    void signal_confirmLabelFail();
    void signal_deleteLabel();
    void signal_deleteLabelFail();

    void signal_searchOrgElements(const OrgElementList &orgElementList,
                                  const QString &strCompanyCode);
    void searchOrgFail(QString strSearchOrgElementId, int nStatusCode);
    void signal_locateOrgElements(const OrgElementList &orgElementList, QString strFrdJid);
    void signal_noLocate(int nStatusCode);
    void signal_locateOrgFail(QString strFrdJid);
    void signal_searchFinished(const SearchResponseData &searchResData, const int iOrgCount,
                               const OrgElementList &orgElementList, const MucData &mucData,
                               const QString strSearchText = QString());
    void signal_fuzzySearchFail(QString strSearch);

    void signal_getAuthRequestStatus(bool bSuccess, const QMap<QString, int> &mapData);
    void signal_updateAuthRequestStatus(bool bSucess, const QString &strRequestId,
                                        const QString &strStatus);
    void signal_regetAuthRequestStatus(const QStringList &list, const QString &strType);
    void signal_operateFailed(const QString &strRequestId);

    void signal_publishDynamicDone(bool bSucced, int nRepCode = 0, int nSendReqType = 0,
                                   DynamicResponseData repData = DynamicResponseData());
    void signal_deleteDynamicDone(bool bSucced, const QString &statusId, int nSendReqType = 0);
    void signal_getDynamicDone(bool bSucced, const QString &strId,
                               DynamicRequestData::DynamicReqType reqType, int nSendReqType = 0,
                               QList<DynamicResponseData> dynamicDataList
                               = QList<DynamicResponseData>(),
                               TopicData topicData = TopicData(), int statuscode = 0);
    void signal_updateDynamicDone(bool bSucced, const QString &id, int nSendReqType = 0,
                                  QList<DynamicResponseData> dynamicDataList
                                  = QList<DynamicResponseData>());
    void signal_getDynamicByIdDone(bool bSucced, int nSendReqType = 0,
                                   DynamicResponseData data = DynamicResponseData());
    void signal_commentDynamicDone(bool bSucced, int repCode, int nSendReqType = 0,
                                   const QString &id = QString(),
                                   const QString &strStatusId = QString(),
                                   DynamicResponseData repData = DynamicResponseData());
    void signal_deleteCommentDone(bool bSucced, const int &errorCode, const QString &strStatusId,
                                  const QString &id, int nSendReqType = 0);
    void signal_getCommentContentDone(bool bSucced, const QString &id, const QString &statusId,
                                      int nSendReqType = 0,
                                      const QString &dynamicOwnerUid = QString(),
                                      QList<DynamicResponseData> dynamicDataList
                                      = QList<DynamicResponseData>());
    void signal_praiseDynamicDone(bool bSucced, int repCode, const QString &id,
                                  const QString &statusId, int nSendReqType = 0,
                                  const QString &strPraiseId = QString(), int praiseCount = 0);
    void signal_cancelPraiseDone(bool bSucced, int repCode, const QString &id,
                                 const QString &strStatusId, int nSendReqType = 0,
                                 int praiseCount = 0);
    void signal_getNoticeCountDone(bool bSucced, int noticeCount = 0, int nSendReqType = 0,
                                   const QString &noticeImgId = QString());
    void signal_getNoticeContentDone(bool bSucced, int nSendReqType = 0,
                                     QList<DynamicResponseData> dynamicDataList
                                     = QList<DynamicResponseData>());
    void signal_clearNoticeDone(bool bSucced, int nSendReqType = 0);
    void signal_getHomeTimelineFinished(bool bSucced, int nSendReqType = 0,
                                        QList<DynamicResponseData> dynamicDataList
                                        = QList<DynamicResponseData>());
    void signal_getSquareListFinished(bool bSucced, int nSendReqType = 0,
                                      QList<DynamicResponseData> dynamicDataList
                                      = QList<DynamicResponseData>());
    void signal_getHotStatusDone(bool bSucced, int nSendReqType = 0,
                                 QList<DynamicResponseData> dynamicDataList
                                 = QList<DynamicResponseData>());
    void signal_getHotTopicsDone(bool bSucced, int nSendReqType = 0,
                                 QList<TopicData> dataList = QList<TopicData>());
    void signal_getLatestTopicDone(bool bSucced, int nSendReqType = 0,
                                   QList<TopicData> topicList = QList<TopicData>());
    void signal_searchTopicDone(bool bSucced, int nSendReqType = 0,
                                QList<TopicData> dataList = QList<TopicData>());
    void signal_getLatestStatusIdDone(bool bSucced, int nSendReqType = 0,
                                      DynamicResponseData data = DynamicResponseData());
    void signal_getTopicClassDone(bool bSucced, int nSendReqType = 0,
                                  QList<TopicClassData> classList = QList<TopicClassData>(),
                                  QList<TopicData> topiclist = QList<TopicData>());
    void signal_getTopicListByIdDone(bool bSucced, const QString &classId, int nSendReqType = 0,
                                     QList<TopicData> dataList = QList<TopicData>());
    void signal_getForumEssenseStatusFinished(bool bSucceed,
                                              QList<DynamicResponseData> dynamicDataList
                                              = QList<DynamicResponseData>());
    void signal_setForumEssenseFinished(bool bSucceed, const QString &strStatusId,
                                        const int &iOperateType);
    void signal_setForumTopFinished(bool bSucceed, const int &iOperateType,
                                    const QString &strStatusId);
    void signal_addForumBlackListFinished(bool bSucceed);
    void signal_queryForumAdminFinished(bool bSucceed, QStringList topicList = QStringList());
    // Shared by every colleague-circle call that relays them: they name no
    // operation, so a listener hears them for every such call in flight.
    void signal_UserAuthorityError(QString strErrorCode);
    void signal_inblack(int nSendReqType = 0);

    void signal_getCloudEmotionListFinished(bool bSucced, int nCode,
                                            QList<CloudEmotionData> dataList,
                                            const QString &strVersion);
    void signal_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                        const QString &strVersion);
    void signal_deleteCloudEmotionFinished(bool bSucced, int nCode, const QString &strVersion);
    void signal_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                         const QString &strVersion);
    void signal_getCloudPromotionEmotionListFinished(bool bSucced, int nCode,
                                                     QList<CloudEmotionData> dataList,
                                                     const QString &strVersion);
    void signal_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable,
                                                const QString &strIconId,
                                                const QString &strFileName);

    void signal_getFavoriteListFinished(bool bSucced, int nPageNumber, int nPageSize,
                                        int nTotalCount, QList<FavoriteData> favoriteDataList,
                                        int nStatusCode);
    // The client's HTTP status is not passed on.
    void signal_deleteFavoriteFinished(bool bSucced, qlonglong nFavoriteCode);

    void signal_getAllMedalsByPageFinished(bool bSucced, QString strJid,
                                           QList<MedaInfoData> dataList);
    void signal_getConfigShowMedalsFinished(bool bSucced, QString strJid,
                                            QList<MedaInfoData> dataList);

    void signal_mucpageFileInfoRecved(QString strRoomJid,
                                      QMap<QString, QList<QMap<QString, QVariant>>> fileInfos);
    void signal_downPagefileInfosFailed(QString roomjid);
    void signal_searchFileInfoRecved(QString strRoomJid,
                                     QMap<QString, QList<QMap<QString, QVariant>>> fileInfos);
    void signal_searchfileInfosFailed(QString roomjid);
    void signal_mucShareFileUploadSuccess(QString roomjid, QString deleid, QString fileid);
    void signal_deleteSuccess(QString strRoomJid, QString fileid);
    void signal_deleteFailed(QString strRoomJid, QString fileid);

    void signal_getServerMessageFinished(bool bSucced, const QString &strSessionId,
                                         const QString &strFromClass,
                                         const QList<ServerMessageData> &msgDataList);
    void signal_getNotReceiptMessageSendResultFinished(bool bIsNeedSetMsgSendFailStatus,
                                                       const MessageData &messageData);
    void signal_getNotReceiptMsgListSendResultFinished(bool bIsSuccess, const QString &strSessionId,
                                                       const QMap<QString, bool> &statusMap);
    void signal_queryAtMeMessageListFinished(bool bIsSucess,
                                             QList<ConcernMessageData> &concernMsgDataList);
    void signal_deleteAtMeMessageFinished(bool bIsSucess, QString &strSessionSeq);
    void signal_operateConcernPeopleFinished(bool bIsSucess, QStringList &strOperateJids,
                                             int nType);
    void signal_queryConcernPeopleListFinished(bool bIsSucess, QStringList &strConcernedJids,
                                               QString &strVersion);
    void signal_queryConcernMessageListFinished(bool bIsSucess,
                                                QList<ConcernMessageData> &concernMsgDataList);
    void signal_queryConcernTopSessionsFinished(bool bIsSucess, QStringList strAtMeSessionIds,
                                                QStringList strConcernSessionIds);
    void signal_deleteConcernMessageFinished(bool bIsSucess, QString &strSessionSeq);

    // Every download started through downloadAvatar, its result unchanged.
    void signal_downloadAvatarFinished(HttpResponseData data);

private:
    // Which of the two shared colleague-circle signals a call relays.
    enum CircleNotice { NoNotice = 0, AuthorityError = 1, InBlack = 2 };

    // A colleague-circle client for one call, the shared signals connected.
    HttpDynamicFun *circleClient(int notices);
    // A download's result; objectId is the one the facade asked for, which
    // the result does not carry after every failure.
    void slot_downloadAvatarFinished(const HttpResponseData &data, const QString &objectId);

    QNetworkAccessManager *m_networkManager;
    // Object ids of the medal pictures (kind 6) asked for in this run; one
    // leaves only when its download fails.
    QList<QString> m_pendingMedalPictures;
};
