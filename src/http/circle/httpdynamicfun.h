#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <json/value.h>

#include <functional>

class CHttpSession;
class CircleJsonValues;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The client of the colleague circle and the forum: statuses (posts),
// comments, praise, timelines, topics and their classes, notices and the
// forum's administration calls.
//
// The facade makes one client per call, with itself as parent, connects the
// result signals it relays and calls exactly one operation. The operation
// posts a form to the IM centre on a session of the client's own (a second
// operation aborts and replaces the first one's session) and connects the
// session's finished() to its reply slot. Every result signal has defaults
// for its trailing parameters, so a receiver may connect a shortened form.
//
// Every request ends in exactly one outcome: its result signal (success or
// failure), signal_inblack for a user on the black list, or
// signal_UserAuthorityError("490"). The reply slot reports the request's
// timing sample to the monitor (clearNotice excepted), the service's refusals
// also as business errors, and releases the reply and the client.
class HttpDynamicFun : public QObject
{
    Q_OBJECT

public:
    // The manager is accepted for the facade's sake and never used.
    explicit HttpDynamicFun(QObject *parent = nullptr, QNetworkAccessManager *manager = nullptr);
    ~HttpDynamicFun() override;

    // Statuses. `nSendReqType` is the caller's tag (0 colleague circle, 1
    // forum), handed back with the result; the lists send it as "isForum".
    void publishDynamic(DynamicRequestData data, int nSendReqType);
    // The id "0" sends nothing: signal_deleteDynamicDone(false, "0", tag)
    // follows at the next turn of the event loop.
    void deleteDynamic(DynamicRequestData data, int nSendReqType);
    void commentDynamic(DynamicRequestData data, int nSendReqType);
    void deleteComment(DynamicRequestData data, int nSendReqType);
    void praiseDynamic(DynamicRequestData data, int nSendReqType);
    void cancelPraise(DynamicRequestData data, int nSendReqType);
    void getCommentContent(DynamicRequestData data, int nSendReqType);
    void getDynamicById(DynamicRequestData data, int nSendReqType);
    // A user's statuses (reqType 0) or a topic's (2); any other kind has no
    // address and fails in the transport.
    void getDynamic(DynamicRequestData data, int nSendReqType);
    void getHomeTimeline(DynamicRequestData data, bool autoFresh, int nSendReqType);
    void getSquareList(DynamicRequestData data, bool autoFresh, int nSendReqType);
    void getHotStatus(DynamicRequestData data, int nSendReqType);
    void getForumEssenseStatus(DynamicRequestData data);
    void getLatestStatusId(bool isForum, int nSendReqType);
    void updateDynamic(DynamicRequestData data, int nSendReqType);
    void setForumEssense(QString statusId, int essense);
    void setForumTop(QString statusId, int top, QString topicId, int timeLimit);
    void addForumBlackList(QString statusId, int timeLimit);

    // Topics, notices and the forum's administrators.
    void getHotTopics(DynamicRequestData data, int nSendReqType);
    void getLatestTopic(bool isForum, int nSendReqType);
    void getTopicClass(bool needTopic, int nSendReqType);
    void getTopicListById(DynamicRequestData data, QString classifyId, int nSendReqType);
    void searchTopic(DynamicRequestData data, QString keys, int nSendReqType);
    void getNoticeCount(int nSendReqType);
    void getNoticeContent(DynamicRequestData data, int nSendReqType);
    // The service names no address for it: the request fails in the transport.
    void clearNotice(DynamicRequestData data, int nSendReqType);
    void queryForumAdmin();

signals:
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
    void signal_commentDynamicDone(bool bSucced, int repCode, int nSendReqType = 0,
                                   const QString &id = QString(),
                                   const QString &strStatusId = QString(),
                                   DynamicResponseData repData = DynamicResponseData());
    void signal_deleteCommentDone(bool bSucced, const int &errorCode, const QString &strStatusId,
                                  const QString &id, int nSendReqType = 0);
    void signal_praiseDynamicDone(bool bSucced, int repCode, const QString &id,
                                  const QString &statusId, int nSendReqType = 0,
                                  const QString &strPraiseId = QString(), int praiseCount = 0);
    void signal_cancelPraiseDone(bool bSucced, int repCode, const QString &id,
                                 const QString &strStatusId, int nSendReqType = 0,
                                 int praiseCount = 0);
    void signal_getNoticeCountDone(bool bSucced, int noticeCount = 0, int nSendReqType = 0,
                                   const QString &noticeImgId = QString());
    void signal_clearNoticeDone(bool bSucced, int nSendReqType = 0);
    void signal_getNoticeContentDone(bool bSucced, int nSendReqType = 0,
                                     QList<DynamicResponseData> dynamicDataList
                                     = QList<DynamicResponseData>());
    void signal_getCommentContentDone(bool bSucced, const QString &id, const QString &statusId,
                                      int nSendReqType = 0,
                                      const QString &dynamicOwnerUid = QString(),
                                      QList<DynamicResponseData> dynamicDataList
                                      = QList<DynamicResponseData>());
    void signal_getTopicClassDone(bool bSucced, int nSendReqType = 0,
                                  QList<TopicClassData> classList = QList<TopicClassData>(),
                                  QList<TopicData> topiclist = QList<TopicData>());
    void signal_getTopicListByIdDone(bool bSucced, const QString &classId, int nSendReqType = 0,
                                     QList<TopicData> dataList = QList<TopicData>());
    void signal_searchTopicDone(bool bSucced, int nSendReqType = 0,
                                QList<TopicData> dataList = QList<TopicData>());
    void signal_getDynamicByIdDone(bool bSucced, int nSendReqType = 0,
                                   DynamicResponseData data = DynamicResponseData());
    void signal_getLatestTopicDone(bool bSucced, int nSendReqType = 0,
                                   QList<TopicData> topicList = QList<TopicData>());
    void signal_UserAuthorityError(QString strErrorCode);
    void signal_getHomeTimelineFinished(bool bSucced, int nSendReqType = 0,
                                        QList<DynamicResponseData> dynamicDataList
                                        = QList<DynamicResponseData>());
    void signal_getSquareListFinished(bool bSucced, int nSendReqType = 0,
                                      QList<DynamicResponseData> dynamicDataList
                                      = QList<DynamicResponseData>());
    void signal_getHotTopicsDone(bool bSucced, int nSendReqType = 0,
                                 QList<TopicData> dataList = QList<TopicData>());
    void signal_getHotStatusDone(bool bSucced, int nSendReqType = 0,
                                 QList<DynamicResponseData> dynamicDataList
                                 = QList<DynamicResponseData>());
    void signal_getLatestStatusIdDone(bool bSucced, int nSendReqType = 0,
                                      DynamicResponseData data = DynamicResponseData());
    void signal_inblack(int nSendReqType = 0);
    void signal_getForumEssenseStatusFinished(bool bSucceed,
                                              QList<DynamicResponseData> dynamicDataList
                                              = QList<DynamicResponseData>());
    void signal_setForumTopFinished(bool bSucceed, const int &iOperateType,
                                    const QString &strStatusId);
    void signal_setForumEssenseFinished(bool bSucceed, const QString &strStatusId,
                                        const int &iEssenseOperateType);
    void signal_addForumBlackListFinished(bool bSucceed);
    void signal_queryForumAdminFinished(bool bSucceed, QStringList topicList = QStringList());

protected slots:
    // One per operation, connected to the session's finished(): the reply
    // frame with the operation's row of the reply table (reader or own check,
    // failure values, what it reports).
    void slot_publishDynamicFinished(QNetworkReply *pReply);
    void slot_DeleteDynamicFinished(QNetworkReply *pReply);
    void slot_GetDynamicFinished(QNetworkReply *pReply);
    void slot_updateDynamicFinished(QNetworkReply *pReply);
    void slot_commentDynamicFinished(QNetworkReply *pReply);
    void slot_deleteCommentFinished(QNetworkReply *pReply);
    void slot_praiseDynamicFinished(QNetworkReply *pReply);
    void slot_cancelPraiseFinished(QNetworkReply *pReply);
    void slot_getCommentContentFinished(QNetworkReply *pReply);
    void slot_getDynamicByIdFinished(QNetworkReply *pReply);
    void slot_getHomeTimelineFinished(QNetworkReply *pReply);
    void slot_getSquareListFinished(QNetworkReply *pReply);
    void slot_getHotStatusFinished(QNetworkReply *pReply);
    void slot_getForumEssenseStatusFinished(QNetworkReply *pReply);
    void slot_getLatestStatusIdFinished(QNetworkReply *pReply);
    void slot_setForumEssenseFinished(QNetworkReply *pReply);
    void slot_setForumTopFinished(QNetworkReply *pReply);
    void slot_addForumBlackListFinished(QNetworkReply *pReply);
    void slot_getHotTopicsFinished(QNetworkReply *pReply);
    void slot_getLatestTopicFinished(QNetworkReply *pReply);
    void slot_getTopicClassifyListFinished(QNetworkReply *pReply);
    void slot_getTopicListByIdFinished(QNetworkReply *pReply);
    void slot_searchTopicFinished(QNetworkReply *pReply);
    void slot_getNoticeCountFinished(QNetworkReply *pReply);
    void slot_getNoticeContentFinished(QNetworkReply *pReply);
    void slot_clearNoticeFinished(QNetworkReply *pReply);
    void slot_queryForumAdminFinished(QNetworkReply *pReply);

protected:
    // The readers of a status-200 body, one per operation that has one. Each
    // emits its operation's result (or signal_inblack) and writes the
    // service's refusal into the sample and the business record; an empty
    // body logs "HttpDynamicFun::<reader> strJson.isEmpty" and fails.
    void resolveJsonPublishDynamic(QString strJson);
    void resolveJsonDeleteDynamic(QString strJson);
    void resolveJsonGetDynamic(QString strJson);
    void resolveJsonUpdateDynamic(QString strJson);
    void resolveJsonCommentDynamic(QString strJson);
    void resolveJsonGetNoticeContent(QString strJson);
    void resolveJsonGetCommentContent(QString strJson);
    void resolveJsonGetTopicClassifyList(QString strJson);
    void resolveJsonGetTopicListById(QString strJson);
    void resolveJsonSearchTopic(QString strJson);
    void resolveJsonGetDynamicById(QString strJson);
    void resolveJsonGetLatestTopic(QString strJson);
    void resolveJsonGetHomeTimeline(QString strJson);
    void resolveJsonGetSquareList(QString strJson);
    void resolveJsonGetHotTopics(QString strJson);
    void resolveJsonGetHotStatus(QString strJson);
    void resolveJsonGetLatestStatusId(QString strJson);
    void resolveJsonGetForumEssenseStatus(QString strJson);

private:
    using ReplySlot = void (HttpDynamicFun::*)(QNetworkReply *);

    // The reply slots, in the order of the reply table.
    enum ReplyKind {
        PublishReply,
        DeleteDynamicReply,
        GetDynamicReply,
        UpdateDynamicReply,
        CommentReply,
        DeleteCommentReply,
        PraiseReply,
        CancelPraiseReply,
        CommentContentReply,
        DynamicByIdReply,
        HomeTimelineReply,
        SquareListReply,
        HotStatusReply,
        EssenseStatusReply,
        LatestStatusIdReply,
        SetEssenseReply,
        SetTopReply,
        BlackListReply,
        HotTopicsReply,
        LatestTopicReply,
        TopicClassReply,
        TopicListByIdReply,
        SearchTopicReply,
        NoticeCountReply,
        NoticeContentReply,
        ClearNoticeReply,
        ForumAdminReply,
        ReplyKindCount
    };
    struct ReplyRoute;
    static const ReplyRoute &replyRoute(ReplyKind kind);
    // The reply frame every slot runs.
    void handleReply(QNetworkReply *reply, ReplyKind kind);
    // Status 200 of a slot that checks the reply itself; false when the
    // sample is not reported.
    bool checkReply(const QString &body, ReplyKind kind);
    // Emits the failure values of the operation of `kind` with `code`.
    void fail(ReplyKind kind, int code);

    // How a reader's reply ended.
    enum class ReaderEnd {
        Read, // code 0 (or another success code) and "data" read
        Refused, // the service's non-zero code
        Failed, // no usable reply; the code to hand out is 10001
        InBlack, // code 1024 where the reader treats it apart
    };
    struct ReaderRules;
    // The frame every reader shares: the empty body, the parse, "code",
    // "data" and the reports. `read` gets "data" (an object) and reads it
    // through `values`, whose failure makes the reply unreadable.
    ReaderEnd readReply(const QString &strJson, const QString &location, const ReaderRules &rules,
                        const std::function<void(CircleJsonValues &values,
                                                 const Json::Value &data)> &read,
                        int *code);
    // The reader's signal for how its reply ended: `succeed` emits the
    // success; the others are the operation's failure and signal_inblack.
    void endReader(ReaderEnd end, ReplyKind kind, int code, const std::function<void()> &succeed);
    void reportForumError(const QString &strJson);

    // How a request departs from the common recipe in what it records.
    enum Recording {
        RecordAll, // start time, the sample's begin time, URL and body, before sending
        RecordAfterPost, // the same, written once the request is on its way
        RecordNoBody, // start time, begin time and URL; the body is not kept
        RecordNothing, // neither start time nor sample; only the business record
    };

    // The request recipe: the form request for `url` (with "clientType:
    // WINDOWS" when asked), the records, a new session, the decoration, the
    // post and the reply slot.
    void send(const QString &url, const QString &body, ReplySlot slot,
              bool withClientType = false, Recording recording = RecordAll);
    void recordRequest(const QString &url, const QString &body, Recording recording);
    void recordBusinessContext(const QNetworkRequest &request);
    void replaceSession();

    CHttpSession *m_httpSession = nullptr;
    QString m_strId;
    QString m_strStatusId;
    QString m_strOwnerUid;
    int m_iOperateType = 0;
    DynamicRequestData::DynamicReqType m_reqType = DynamicRequestData::UserStatuses;
    DynamicResponseData m_repData;
    HttpMonitorRecord m_httpMonitor;
    qint64 m_startTime = 0;
    int m_nSendReqType = 0;
    BusinessErrorRecord m_businessError;
};
