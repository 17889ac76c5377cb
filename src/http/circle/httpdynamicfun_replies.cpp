// The reply side of HttpDynamicFun: one frame for all 27 reply slots, driven
// by the reply table below, and the check of the replies that have no reader.
#include "circle/circlejsonvalues.h"
#include "circle/httpdynamicfun.h"

#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>

// One row of the reply table: what a slot does with a status-200 reply (its
// reader, or its own check of "code" with the values a success reads), the
// failure values it emits, and how it departs from the common frame.
struct HttpDynamicFun::ReplyRoute
{
    using Reader = void (HttpDynamicFun::*)(QString);
    using Emit = void (*)(HttpDynamicFun *client, int code);
    // Reads the success values of a reply whose code is 0 and emits them;
    // false, with nothing emitted, when they do not read.
    using Succeed = bool (*)(HttpDynamicFun *client, const Json::Value &root);

    // The code a failure signal carries after a status.
    enum Codes { NoCode, PublishCodes, CommentCodes, PraiseCodes, DeleteCommentCodes };
    // Single bits, joined with | in the rows and tested with &. NoticeCountReply sets four of
    // them, 2 + 4 + 8 + 16 = 30; a further flag needs the next free bit, 32.
    enum Flag {
        NoSample = 1, // writes no sample field and reports none
        NetworkFieldsOff200 = 2, // the network error only when the status is not 200
        No490 = 4, // 490 is a failure like any other status
        SampleOnBadCode = 8, // reports the sample when "code" is no integer
        ResultFields = 16, // a refusal's code and body go into the sample
    };

    // The code a failure signal carries after `status` (0: no usable reply).
    static int failureCode(Codes codes, int status)
    {
        // Translates HTTP statuses only. A code from the service itself, or the 10001 of a reader,
        // reaches the emitter without passing through here.
        switch (codes) {
        case PublishCodes:
            // Other statuses pass through: 500 stays 500, and a cut-short 200, which arrives as 0,
            // stays 0. The signal's bool, not its code, is therefore what marks the failure.
            return status == 302 ? 10001 : status == 413 ? 10003 : status;
        case CommentCodes:
            // Only 413 and 999 stand out; 302, 500 and 0 all give 10001.
            return status == 302 ? 10001 : status == 413 ? 10003 : status == 999 ? 999 : 10001;
        case PraiseCodes:
            return status == 999 ? 999 : 10001;
        case DeleteCommentCodes:
            // The same for every status, so a listener cannot tell a lost connection from a 404;
            // only a refusal by the service brings another number.
            return -1;
        case NoCode:
            break;
        }
        // The rows with NoCode have emitters that ignore the number, so this value does not reach
        // a listener.
        return 0;
    }

    // Exactly one of `reader` and `succeed` is set in each row. handleReply chooses by this
    // pointer, and checkReply calls `succeed` without testing it, so a row with neither would
    // crash on a reply whose code is 0.
    Reader reader;
    // Has to read and check everything before it emits: after false, checkReply emits the failure,
    // and the listener would otherwise get two signals for one reply.
    Succeed succeed;
    // Called without a null test from three places, so every row needs one.
    Emit fail;
    // Used by checkReply alone. NoticeCountReply is the one row that sets it.
    Emit refuse; // the values of a refusal; null: the failure's, with the code
    Codes codes;
    int flags;
};

// Rows are found by position, so they have to stand in the order of the ReplyKind values. The
// compiler does not check this: two swapped rows would emit each other's signals. A missing last
// row would be filled with null pointers. The table is built on the first call and lives until the
// program ends, so the reference may be kept.
const HttpDynamicFun::ReplyRoute &HttpDynamicFun::replyRoute(ReplyKind kind)
{
    using R = ReplyRoute;
    using H = HttpDynamicFun;
    // Static so that the lambdas below can use it without a capture; a lambda with a capture would
    // not convert to the plain function pointers of the row.
    static const QString empty = QStringLiteral("");
    static const ReplyRoute routes[ReplyKindCount] = {
        // PublishReply
        { &H::resolveJsonPublishDynamic, nullptr,
          [](H *c, int code) {
              // Hands out a blank record rather than m_repData, so the listener does not get back
              // the status it tried to publish.
              emit c->signal_publishDynamicDone(false, code, c->m_nSendReqType,
                                                DynamicResponseData());
          },
          nullptr, R::PublishCodes, 0 },
        // DeleteDynamicReply
        { &H::resolveJsonDeleteDynamic, nullptr,
          [](H *c, int) { emit c->signal_deleteDynamicDone(false, c->m_strId, c->m_nSendReqType); },
          nullptr, R::NoCode, 0 },
        // GetDynamicReply
        { &H::resolveJsonGetDynamic, nullptr,
          [](H *c, int) {
              // Reached for HTTP failures from handleReply and for unreadable or refused replies
              // through endReader; the listener sees the same values in both cases.
              emit c->signal_getDynamicDone(false, c->m_strId, c->m_reqType, c->m_nSendReqType,
                                            QList<DynamicResponseData>(), TopicData(), 0);
          },
          nullptr, R::NoCode, 0 },
        // UpdateDynamicReply
        { &H::resolveJsonUpdateDynamic, nullptr,
          [](H *c, int) {
              emit c->signal_updateDynamicDone(false, c->m_strId, c->m_nSendReqType,
                                               QList<DynamicResponseData>());
          },
          nullptr, R::NoCode, 0 },
        // CommentReply
        { &H::resolveJsonCommentDynamic, nullptr,
          [](H *c, int code) {
              // Both ids are empty here. A refusal by the service does not come this way, because
              // resolveJsonCommentDynamic emits it with the real ids.
              emit c->signal_commentDynamicDone(false, code, c->m_nSendReqType, empty, empty,
                                                DynamicResponseData());
          },
          nullptr, R::CommentCodes, 0 },
        // DeleteCommentReply
        { nullptr,
          [](H *c, const Json::Value &) {
              // A code of 0 is all this operation needs; the rest of the body is not looked at, so
              // this cannot return false.
              emit c->signal_deleteCommentDone(true, 0, c->m_strStatusId, c->m_strId,
                                               c->m_nSendReqType);
              return true;
          },
          [](H *c, int code) {
              // `code` is -1 for a bad status or a body that does not read, and the service's own
              // number for a refusal.
              emit c->signal_deleteCommentDone(false, code, c->m_strStatusId, c->m_strId,
                                               c->m_nSendReqType);
          },
          nullptr, R::DeleteCommentCodes, R::SampleOnBadCode | R::ResultFields },
        // PraiseReply
        { nullptr,
          [](H *c, const Json::Value &root) {
              // The values stand beside "code" at the top of the reply, not inside "data" as the
              // readers expect them.
              CircleJsonValues values;
              const int id = values.number(root, "id");
              const int count = values.number(root, "countPraise");
              if (values.failed())
                  return false;
              // The id is read as a number, so one that is not a number fails the reply, and is
              // handed out as text.
              emit c->signal_praiseDynamicDone(true, 0, c->m_strId, c->m_strStatusId,
                                               c->m_nSendReqType, QString::number(id), count);
              return true;
          },
          [](H *c, int code) {
              // A status of 999 arrives as 999, other failed statuses as 10001, and a refusal with
              // the service's number.
              emit c->signal_praiseDynamicDone(false, code, c->m_strId, c->m_strStatusId,
                                               c->m_nSendReqType, empty, 0);
          },
          nullptr, R::PraiseCodes, R::SampleOnBadCode | R::ResultFields },
        // CancelPraiseReply
        { nullptr,
          [](H *c, const Json::Value &root) {
              CircleJsonValues values;
              // Unlike the reply to a praise, this one is not asked for an "id"; only a count that
              // does not read can fail it.
              const int count = values.number(root, "countPraise");
              if (values.failed())
                  return false;
              emit c->signal_cancelPraiseDone(true, 0, c->m_strId, c->m_strStatusId,
                                              c->m_nSendReqType, count);
              return true;
          },
          [](H *c, int code) {
              emit c->signal_cancelPraiseDone(false, code, c->m_strId, c->m_strStatusId,
                                              c->m_nSendReqType, 0);
          },
          nullptr, R::PraiseCodes, R::SampleOnBadCode | R::ResultFields },
        // CommentContentReply
        { &H::resolveJsonGetCommentContent, nullptr,
          [](H *c, int) {
              emit c->signal_getCommentContentDone(false, c->m_strId, c->m_strStatusId,
                                                   c->m_nSendReqType, c->m_strOwnerUid,
                                                   QList<DynamicResponseData>());
          },
          nullptr, R::NoCode, 0 },
        // DynamicByIdReply
        { &H::resolveJsonGetDynamicById, nullptr,
          [](H *c, int) {
              // The remaining fields are as constructed, so a listener must not take them for
              // values of the status.
              DynamicResponseData asked; // only the id the caller asked for
              asked.statusId = c->m_strId;
              emit c->signal_getDynamicByIdDone(false, c->m_nSendReqType, asked);
          },
          nullptr, R::NoCode, 0 },
        // HomeTimelineReply
        { &H::resolveJsonGetHomeTimeline, nullptr,
          [](H *c, int) {
              emit c->signal_getHomeTimelineFinished(false, c->m_nSendReqType,
                                                     QList<DynamicResponseData>());
          },
          nullptr, R::NoCode, 0 },
        // SquareListReply
        { &H::resolveJsonGetSquareList, nullptr,
          [](H *c, int) {
              emit c->signal_getSquareListFinished(false, c->m_nSendReqType,
                                                   QList<DynamicResponseData>());
          },
          nullptr, R::NoCode, 0 },
        // HotStatusReply
        { &H::resolveJsonGetHotStatus, nullptr,
          [](H *c, int) {
              emit c->signal_getHotStatusDone(false, c->m_nSendReqType,
                                              QList<DynamicResponseData>());
          },
          nullptr, R::NoCode, 0 },
        // EssenseStatusReply
        { &H::resolveJsonGetForumEssenseStatus, nullptr,
          [](H *c, int) {
              emit c->signal_getForumEssenseStatusFinished(false, QList<DynamicResponseData>());
          },
          nullptr, R::NoCode, 0 },
        // LatestStatusIdReply
        { &H::resolveJsonGetLatestStatusId, nullptr,
          [](H *c, int) {
              // This row also serves a refusal, while a 1024 goes to signal_inblack and does not
              // come here.
              emit c->signal_getLatestStatusIdDone(false, c->m_nSendReqType, DynamicResponseData());
          },
          nullptr, R::NoCode, 0 },
        // SetEssenseReply
        { nullptr,
          [](H *c, const Json::Value &) {
              // The signal takes the status id before the operation type;
              // signal_setForumTopFinished takes them the other way round.
              emit c->signal_setForumEssenseFinished(true, c->m_strStatusId, c->m_iOperateType);
              return true;
          },
          [](H *c, int) {
              emit c->signal_setForumEssenseFinished(false, c->m_strStatusId, c->m_iOperateType);
          },
          nullptr, R::NoCode, 0 },
        // SetTopReply
        { nullptr,
          [](H *c, const Json::Value &) {
              emit c->signal_setForumTopFinished(true, c->m_iOperateType, c->m_strStatusId);
              return true;
          },
          [](H *c, int) {
              emit c->signal_setForumTopFinished(false, c->m_iOperateType, c->m_strStatusId);
          },
          nullptr, R::NoCode, 0 },
        // BlackListReply
        { nullptr,
          [](H *c, const Json::Value &) {
              // The signal carries the outcome alone, so a listener with several requests under
              // way cannot tell from it which one ended.
              emit c->signal_addForumBlackListFinished(true);
              return true;
          },
          [](H *c, int) { emit c->signal_addForumBlackListFinished(false); }, nullptr, R::NoCode,
          0 },
        // HotTopicsReply
        { &H::resolveJsonGetHotTopics, nullptr,
          [](H *c, int) {
              emit c->signal_getHotTopicsDone(false, c->m_nSendReqType, QList<TopicData>());
          },
          nullptr, R::NoCode, 0 },
        // LatestTopicReply
        { &H::resolveJsonGetLatestTopic, nullptr,
          [](H *c, int) {
              emit c->signal_getLatestTopicDone(false, c->m_nSendReqType, QList<TopicData>());
          },
          nullptr, R::NoCode, 0 },
        // TopicClassReply
        { &H::resolveJsonGetTopicClassifyList, nullptr,
          [](H *c, int) {
              emit c->signal_getTopicClassDone(false, c->m_nSendReqType, QList<TopicClassData>(),
                                               QList<TopicData>());
          },
          nullptr, R::NoCode, 0 },
        // TopicListByIdReply
        { &H::resolveJsonGetTopicListById, nullptr,
          [](H *c, int) {
              emit c->signal_getTopicListByIdDone(false, c->m_strId, c->m_nSendReqType,
                                                  QList<TopicData>());
          },
          nullptr, R::NoCode, 0 },
        // SearchTopicReply
        { &H::resolveJsonSearchTopic, nullptr,
          [](H *c, int) {
              emit c->signal_searchTopicDone(false, c->m_nSendReqType, QList<TopicData>());
          },
          nullptr, R::NoCode, 0 },
        // NoticeCountReply: "data" must be there; a refusal hands back tag 0.
        { nullptr,
          [](H *c, const Json::Value &root) {
              CircleJsonValues values;
              // The kind is checked here because this row does not pass through readReply, which
              // does the same for the readers.
              const Json::Value &data = values.member(root, "data");
              if (!data.isObject())
                  return false;
              const int count = values.number(data, "countNotice");
              const QString picture = values.text(data, "imgId");
              if (values.failed())
                  return false;
              // The count comes second and the request type third. On a failure the count is 0,
              // which only the bool tells from having no notices.
              emit c->signal_getNoticeCountDone(true, count, c->m_nSendReqType, picture);
              return true;
          },
          [](H *c, int) { emit c->signal_getNoticeCountDone(false, 0, c->m_nSendReqType, empty); },
          [](H *c, int) { emit c->signal_getNoticeCountDone(false, 0, 0, empty); }, R::NoCode,
          R::NetworkFieldsOff200 | R::No490 | R::SampleOnBadCode | R::ResultFields },
        // NoticeContentReply
        { &H::resolveJsonGetNoticeContent, nullptr,
          [](H *c, int) {
              emit c->signal_getNoticeContentDone(false, c->m_nSendReqType,
                                                  QList<DynamicResponseData>());
          },
          nullptr, R::NoCode, R::NetworkFieldsOff200 },
        // ClearNoticeReply
        { nullptr,
          [](H *c, const Json::Value &) {
              // This row writes no sample, but a refusal is still reported as a business error.
              emit c->signal_clearNoticeDone(true, c->m_nSendReqType);
              return true;
          },
          [](H *c, int) { emit c->signal_clearNoticeDone(false, c->m_nSendReqType); }, nullptr,
          R::NoCode, R::NoSample },
        // ForumAdminReply: "data" must be there; "topics" may be missing.
        { nullptr,
          [](H *c, const Json::Value &root) {
              CircleJsonValues values;
              const Json::Value &data = values.member(root, "data");
              if (!data.isObject())
                  return false;
              QStringList topics;
              // The failures are gathered over the whole loop and checked once after it; a single
              // topic that does not read drops the full list.
              for (const Json::Value &topic : values.array(data, "topics"))
                  topics.append(values.toText(topic));
              if (values.failed())
                  return false;
              emit c->signal_queryForumAdminFinished(true, topics);
              return true;
          },
          [](H *c, int) { emit c->signal_queryForumAdminFinished(false, QStringList()); }, nullptr,
          R::NoCode, 0 },
    };
    // There is no range check: `kind` has to be below ReplyKindCount.
    return routes[kind];
}

// The way from endReader into the table. The code is passed as given, not through failureCode,
// since it already is a service code or 10001.
void HttpDynamicFun::fail(ReplyKind kind, int code)
{
    replyRoute(kind).fail(this, code);
}

// Takes one reply from arrival to its signal: fills the sample, then lets the reader, checkReply
// or the failure row answer. It ends by giving up both the reply and this object, so an
// HttpDynamicFun serves a single reply and its m_ fields describe that one request.
void HttpDynamicFun::handleReply(QNetworkReply *reply, ReplyKind kind)
{
    const ReplyRoute &route = replyRoute(kind);
    // readAll empties the reply, so the body is taken once and both the size and the text come
    // from this copy.
    const QByteArray body = reply->readAll();
    const QString text = QString::fromUtf8(body);
    // Without an HTTP answer, as when the host is not found, the attribute is missing and this
    // gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // The session has told the passport holder already.
    const bool loginExpired = reply->property(CHttpSession::kLoginExpiredProperty).toBool();

    const bool sampled = !(route.flags & ReplyRoute::NoSample);
    if (sampled) {
        m_httpMonitor.elapsedMs = QString::number(HttpClientSupport::nowMs() - m_startTime);
        m_httpMonitor.length = QString::number(HttpClientSupport::nowMs() - m_startTime);
        // Counts bytes, not characters: a body of one "é" counts as 2.
        m_httpMonitor.responseSize = QString::number(body.size());
        m_httpMonitor.statusCode = QString::number(status);
        // With NetworkFieldsOff200, a 200 that was cut short leaves errorCode and errorText alone,
        // while a 404 fills them in.
        if (error != QNetworkReply::NoError
            && !(status == 200 && (route.flags & ReplyRoute::NetworkFieldsOff200))) {
            m_httpMonitor.errorCode = QString::number(int(error));
            m_httpMonitor.errorText = reply->errorString();
        }
    }

    // All three have to hold. A 200 can still carry a network error after a partial body, or the
    // mark of an expired login, and its body must not then be read as an answer.
    if (status == 200 && error == QNetworkReply::NoError && !loginExpired) {
        // Only checkReply can turn this off; after a reader the sample is sent whatever the reader
        // found.
        bool report = true;
        if (route.reader)
            (this->*route.reader)(text);
        else
            report = checkReply(text, kind);
        // Comes after the reader or the check, because those add the service's code and body to
        // the sample on a refusal.
        if (sampled && report)
            HttpClientSupport::reportSample(&m_httpMonitor);
    } else {
        // No body is examined on this path, so the sample is complete and goes out before the
        // signals.
        if (sampled)
            HttpClientSupport::reportSample(&m_httpMonitor);
        CPassportLoginServer *passport = HttpClientSupport::passportServer();
        // A 200 whose body was cut short is no answer at all.
        const int failedStatus = loginExpired ? 480 : status == 200 ? 0 : status;
        // An expired login counts as 480 whatever the status was, and the passport is left alone
        // as it has been told. Otherwise 302 asks for a new auth id and 480 reports the login as
        // overdue. The operation itself still fails below; nothing here sends the request again.
        if (!loginExpired && status == 302 && passport)
            passport->ManualRefreshAuthID();
        else if (!loginExpired && status == 480 && passport)
            passport->UserOverdue();
        // A 490 replaces the operation's failure signal rather than adding to it, so listeners of
        // the done signal hear nothing. With No490 the row's own failure goes out instead.
        if (failedStatus == 490 && !(route.flags & ReplyRoute::No490))
            emit signal_UserAuthorityError(QStringLiteral("490"));
        else
            route.fail(this, ReplyRoute::failureCode(route.codes, failedStatus));
    }
    // Both deletions wait for the event loop, so slots called directly by the signals above could
    // still use the two objects.
    reply->deleteLater();
    deleteLater();
}

// Does for the rows without a reader what readReply and endReader do for the rest. The result says
// whether the sample is to be sent, not whether the reply was good; the outcome goes out as a
// signal.
bool HttpDynamicFun::checkReply(const QString &body, ReplyKind kind)
{
    const ReplyRoute &route = replyRoute(kind);
    // Status 0 stands for a reply that cannot be used: -1 for deleting a comment, 10001 for the
    // two praise operations, 0 for the rows with NoCode.
    const int failure = ReplyRoute::failureCode(route.codes, 0);
    Json::Value root;
    // The sample is sent, but no business error is raised, whereas readReply raises one for text
    // that does not parse unless its rules forbid it.
    if (!JsonAccess::parse(body.toUtf8(), &root) || !root.isObject()) {
        route.fail(this, failure);
        return true;
    }
    // An integer within 32 bits, never 0.0 or a missing code read as 0.
    const HttpReplyReader::ResultCode code = HttpReplyReader::judgeCode(root);
    if (!code.ok) {
        route.fail(this, failure);
        // Without the flag the sample is dropped here, although its fields have been filled in;
        // the failure signal has gone out either way.
        return route.flags & ReplyRoute::SampleOnBadCode;
    }
    const int serviceCode = int(code.number);
    // Each code other than 0 is a refusal here. The black list's 1024 and a second success code
    // exist only for the readers.
    if (serviceCode != 0) {
        // Does not depend on the row's flags; ResultFields decides only whether the sample gets
        // the code and body too.
        reportForumError(body);
        if (route.flags & ReplyRoute::ResultFields) {
            m_httpMonitor.resultCode = QString::number(serviceCode);
            m_httpMonitor.errorText = body;
        }
        (route.refuse ? route.refuse : route.fail)(this, serviceCode);
    } else if (!route.succeed(this, root)) {
        // The service said 0 but the values did not read. The failure code goes out, since 0 would
        // be taken from the praise rows as a success number.
        route.fail(this, failure);
    }
    return true;
}

// Shared by readReply and checkReply, so unreadable and refused replies of all forum operations
// are reported under one identifier, with the full body as the text.
void HttpDynamicFun::reportForumError(const QString &strJson)
{
    HttpClientSupport::reportBusinessError(&m_businessError, QStringLiteral("lumex-forum-20001"),
                                           strJson);
}

// The slots add nothing but the kind. It has to fit the request that was sent: a wrong one would
// read the body by another operation's rules and emit that operation's signal. The reply must not
// be used after its slot, as handleReply schedules its deletion.
void HttpDynamicFun::slot_publishDynamicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, PublishReply);
}

void HttpDynamicFun::slot_DeleteDynamicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, DeleteDynamicReply);
}

void HttpDynamicFun::slot_GetDynamicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, GetDynamicReply);
}

void HttpDynamicFun::slot_updateDynamicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, UpdateDynamicReply);
}

void HttpDynamicFun::slot_commentDynamicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, CommentReply);
}

// Has no reader, so the body goes to checkReply, as it does for the two praise slots below.
void HttpDynamicFun::slot_deleteCommentFinished(QNetworkReply *pReply)
{
    handleReply(pReply, DeleteCommentReply);
}

void HttpDynamicFun::slot_praiseDynamicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, PraiseReply);
}

void HttpDynamicFun::slot_cancelPraiseFinished(QNetworkReply *pReply)
{
    handleReply(pReply, CancelPraiseReply);
}

void HttpDynamicFun::slot_getCommentContentFinished(QNetworkReply *pReply)
{
    handleReply(pReply, CommentContentReply);
}

void HttpDynamicFun::slot_getDynamicByIdFinished(QNetworkReply *pReply)
{
    handleReply(pReply, DynamicByIdReply);
}

void HttpDynamicFun::slot_getHomeTimelineFinished(QNetworkReply *pReply)
{
    handleReply(pReply, HomeTimelineReply);
}

void HttpDynamicFun::slot_getSquareListFinished(QNetworkReply *pReply)
{
    handleReply(pReply, SquareListReply);
}

void HttpDynamicFun::slot_getHotStatusFinished(QNetworkReply *pReply)
{
    handleReply(pReply, HotStatusReply);
}

void HttpDynamicFun::slot_getForumEssenseStatusFinished(QNetworkReply *pReply)
{
    handleReply(pReply, EssenseStatusReply);
}

// Can end in three ways: signal_getLatestStatusIdDone, signal_inblack for a 1024, or
// signal_UserAuthorityError for a 490.
void HttpDynamicFun::slot_getLatestStatusIdFinished(QNetworkReply *pReply)
{
    handleReply(pReply, LatestStatusIdReply);
}

void HttpDynamicFun::slot_setForumEssenseFinished(QNetworkReply *pReply)
{
    handleReply(pReply, SetEssenseReply);
}

void HttpDynamicFun::slot_setForumTopFinished(QNetworkReply *pReply)
{
    handleReply(pReply, SetTopReply);
}

void HttpDynamicFun::slot_addForumBlackListFinished(QNetworkReply *pReply)
{
    handleReply(pReply, BlackListReply);
}

void HttpDynamicFun::slot_getHotTopicsFinished(QNetworkReply *pReply)
{
    handleReply(pReply, HotTopicsReply);
}

void HttpDynamicFun::slot_getLatestTopicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, LatestTopicReply);
}

void HttpDynamicFun::slot_getTopicClassifyListFinished(QNetworkReply *pReply)
{
    handleReply(pReply, TopicClassReply);
}

void HttpDynamicFun::slot_getTopicListByIdFinished(QNetworkReply *pReply)
{
    handleReply(pReply, TopicListByIdReply);
}

void HttpDynamicFun::slot_searchTopicFinished(QNetworkReply *pReply)
{
    handleReply(pReply, SearchTopicReply);
}

// The one kind for which a 490 ends in its own done signal rather than in
// signal_UserAuthorityError.
void HttpDynamicFun::slot_getNoticeCountFinished(QNetworkReply *pReply)
{
    handleReply(pReply, NoticeCountReply);
}

void HttpDynamicFun::slot_getNoticeContentFinished(QNetworkReply *pReply)
{
    handleReply(pReply, NoticeContentReply);
}

// A failed status here still triggers the passport steps for 302 and 480; only the sample is left
// out.
void HttpDynamicFun::slot_clearNoticeFinished(QNetworkReply *pReply)
{
    handleReply(pReply, ClearNoticeReply);
}

// An empty list with true means that no topics were named; with false it stands for a failure, so
// the bool has to be read first.
void HttpDynamicFun::slot_queryForumAdminFinished(QNetworkReply *pReply)
{
    handleReply(pReply, ForumAdminReply);
}
