// The readers of HttpDynamicFun: the frame every reader shares, then one
// reader per operation that has one. The objects of a reply (statuses,
// comments, notices, topics) are read by the circle readers beside this file.
#include "circle/circlecommentreader.h"
#include "circle/circlejsonvalues.h"
#include "circle/circlenoticereader.h"
#include "circle/circlepostreader.h"
#include "circle/circletopicreader.h"
#include "circle/httpdynamicfun.h"

#include "core/httpreplyreader.h"
#include "log/clogmanger.h"
#include "json/jsonaccess.h"

#include <string_view>

// What sets one reader's frame apart.
struct HttpDynamicFun::ReaderRules
{
    // Says what an accepted code means when "data" is missing or null; readReply treats {"code":0}
    // and {"code":0,"data":null} alike. A "data" of another kind, such as [] or "x", is not
    // covered by NullSucceeds and still fails.
    enum NullData {
        NullFails, // reported as unreadable
        NullSucceeds, // success with nothing read
        DataNotRead, // the reply's "data" is not read at all
    };

    // The readers fill this struct by position, as in { "resolveJsonGetHotStatus", true,
    // ReaderRules::NullSucceeds }, so the order of the fields is part of how they are used. The
    // text goes through QLatin1String into the log and has to stay Latin-1.
    const char *name;
    // Tested before the refusal check, so with it on a 1024 writes nothing into the monitor and
    // raises no business error. With it off, 1024 is refused like any other code.
    bool blackListApart = false; // code 1024 ends in signal_inblack only
    NullData nullData = NullFails;
    // Governs reportForumError alone; a refused reply still leaves its code and body in
    // m_httpMonitor when this is false.
    bool reportsErrors = true; // business errors for unreadable and refused replies
    // The default repeats the normal success code and so adds nothing.
    int alsoSuccess = 0; // a code that counts as success besides 0
};

namespace {

// The code a reply that does not read hands out.
constexpr int kCircleUnreadable = 10001;

using CircleBlock = CirclePostReader::Block;

// The ordinary statuses of the hot list carry no title; those of a user's or
// a topic's list carry the audit state.
constexpr CircleBlock kCircleHotBlock { false, true, true, false, true, CircleBlock::TopicAsNumber,
                                        false };
// Differs from the hot block in the first and the fourth flag only. The flags are positional, so a
// change to the order in CircleBlock has to be carried into all three constants here.
constexpr CircleBlock kCircleAuditedBlock { true, true, true,
                                            true, true, CircleBlock::TopicAsNumber,
                                            false };
// For the reply that holds one status as its whole "data". It is the only block here to take the
// topic as text and to set the eighth value; the other two leave that at its default.
constexpr CircleBlock kCircleSingleBlock {
    true, false, true, true, true, CircleBlock::TopicAsText, false, CircleBlock::CommentPosts
};

// A text the signals hand out; never a null one.
QString circleNonNull(const QString &text)
{
    // Qt compares a null text and an empty one as equal, but isNull tells them apart. Null becomes
    // empty here, and every other text passes unchanged.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// Runs the checks in a fixed order: body, JSON, "code", then "data". It emits no signal itself:
// the result goes to endReader, and `code` is 0 after Read, the service's number after Refused and
// 10001 otherwise. `read` runs at most once, and only on a "data" that is an object.
HttpDynamicFun::ReaderEnd HttpDynamicFun::readReply(const QString &strJson, const QString &location,
                                                    const ReaderRules &rules, const ReadData &read,
                                                    int *code)
{
    *code = kCircleUnreadable;
    // An empty body is logged and fails with 10001, but it raises no business error even when the
    // rules ask for them, since it leaves before the shared failure path below.
    if (strJson.isEmpty()) {
        CLogStatement(2, location)
            << QStringLiteral("HttpDynamicFun::%1 strJson.isEmpty").arg(QLatin1String(rules.name));
        return ReaderEnd::Failed;
    }
    // Does not touch `code`. Whoever calls it after `code` was set to 0 has to put 10001 back
    // first, or the failure would go out carrying the success number.
    const auto unreadable = [&] {
        if (rules.reportsErrors)
            reportForumError(strJson);
        return ReaderEnd::Failed;
    };
    // Valid JSON such as [] or 5 is turned away along with broken text, because the code is looked
    // up as a member of an object.
    Json::Value root;
    if (!JsonAccess::parse(strJson.toUtf8(), &root) || !root.isObject())
        return unreadable();
    // Only an integer within 32 bits counts (neither 0.0 nor "0"); a code of
    // another kind, or none, is a failure nobody is told about.
    const HttpReplyReader::ResultCode judged = HttpReplyReader::judgeCode(root);
    // `code` still holds 10001 here, so the caller sees the same number as for a reply that is not
    // JSON. The monitor's result fields stay as they were.
    if (!judged.ok) {
        CLogStatement(3, location) << QStringLiteral("HttpDynamicFun::%1 no code: %2")
                                          .arg(QLatin1String(rules.name), judged.error);
        return ReaderEnd::Failed;
    }
    // The narrowing loses nothing, because a judged code has already been held to 32 bits.
    const int serviceCode = int(judged.number);
    if (serviceCode == 1024 && rules.blackListApart)
        return ReaderEnd::InBlack;
    // With alsoSuccess at 10002, the codes 0 and 10002 go on and 500 is refused. With the default
    // 0, both halves are the same test.
    if (serviceCode != 0 && serviceCode != rules.alsoSuccess) {
        // handleReply sends the sample after the reader has returned, so what is written here
        // still goes out with this reply's sample.
        m_httpMonitor.resultCode = QString::number(serviceCode);
        m_httpMonitor.errorText = strJson;
        if (rules.reportsErrors)
            reportForumError(strJson);
        *code = serviceCode;
        // endReader handles Refused and Failed alike; they are kept apart for
        // resolveJsonCommentDynamic, which answers a refusal in its own way.
        return ReaderEnd::Refused;
    }
    *code = 0;
    // Has to come before `read` is reached: resolveJsonDeleteDynamic passes an empty function, and
    // calling one throws std::bad_function_call.
    if (rules.nullData == ReaderRules::DataNotRead)
        return ReaderEnd::Read;
    constexpr std::string_view kDataKey = "data";
    // find gives a null pointer for a missing key and leaves `root` as it is, whereas operator[]
    // on this non-const value would add a null member.
    const Json::Value *data = root.find(kDataKey.data(), kDataKey.data() + kDataKey.size());
    if (!data || data->isNull()) {
        // Here `read` is skipped, so the caller's results stay as they were constructed, for
        // instance an empty list handed out with success.
        if (rules.nullData == ReaderRules::NullSucceeds)
            return ReaderEnd::Read;
        *code = kCircleUnreadable;
        // The code was 0 since the service accepted the request; it has been set back to 10001
        // because this lambda only reports and returns.
        return unreadable();
    }
    // Collects failures while `read` runs, so the readers can fetch several values in a row and
    // leave the check to the end. A "data" that is no object is marked as failed by hand and meets
    // the same check.
    CircleJsonValues values;
    if (data->isObject())
        read(values, *data);
    else
        values.fail();
    // One bad value spoils the whole reply. Whatever `read` has already put into the caller's
    // variables is dropped, because `succeed` does not run after Failed.
    if (values.failed()) {
        *code = kCircleUnreadable;
        return unreadable();
    }
    return ReaderEnd::Read;
}

// Turns the result of readReply into a signal. `succeed` runs for Read only, so it may rely on
// everything `read` was to fill in; `code` matters for the two failing ends only.
void HttpDynamicFun::endReader(ReaderEnd end, ReplyKind kind, int code,
                               const std::function<void()> &succeed)
{
    switch (end) {
    case ReaderEnd::Read:
        succeed();
        break;
    case ReaderEnd::InBlack:
        // The operation's own done signal is not emitted in this case, so a listener that waits
        // for an end has to handle signal_inblack too.
        emit signal_inblack(m_nSendReqType);
        break;
    case ReaderEnd::Refused:
    case ReaderEnd::Failed:
        // The row for `kind` picks the signal. Of the kinds that have a reader, only PublishReply
        // and CommentReply pass the code on; the others drop it.
        fail(kind, code);
        break;
    }
}

void HttpDynamicFun::resolveJsonPublishDynamic(QString strJson)
{
    // Read into locals first and copied into m_repData on success only, so a reply whose
    // "createTime" does not read cannot leave m_repData half changed.
    QString statusId;
    QString create;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonPublishDynamic" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // The id is kept as text here, while resolveJsonGetLatestStatusId reads the same key
            // as a number.
            statusId = values.numberText(data, "statusId");
            create = values.timeText(data, "createTime");
        },
        &code);
    endReader(end, PublishReply, code, [&] {
        // The status as it was sent, completed with its id and time.
        m_repData.statusId = statusId;
        m_repData.create = create;
        // The reply is read for the id and the time only, so the count and the three marks are set
        // to the state of a fresh status by hand.
        m_repData.readCount = 0;
        m_repData.sticky = false;
        m_repData.essense = false;
        m_repData.pinned = false;
        emit signal_publishDynamicDone(true, 0, m_nSendReqType, m_repData);
    });
}

void HttpDynamicFun::resolveJsonCommentDynamic(QString strJson)
{
    // Kept apart from m_repData because a refusal below hands m_repData back, and it must then
    // still be what was sent.
    QString commentId;
    QString create;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonCommentDynamic" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            commentId = values.numberText(data, "cmtId");
            create = values.timeText(data, "createTime");
        },
        &code);
    // Has to come before endReader, whose failure row would send empty ids and a blank
    // DynamicResponseData. That row still serves unreadable replies. A 1024 arrives here as well,
    // since this reader does not set the black list apart.
    if (end == ReaderEnd::Refused) {
        // The service refused the comment: the caller gets it back unchanged.
        emit signal_commentDynamicDone(false, code, m_nSendReqType, circleNonNull(m_strId),
                                       circleNonNull(m_strStatusId), m_repData);
        // Without this return, endReader would emit signal_commentDynamicDone a second time for
        // the same reply.
        return;
    }
    endReader(end, CommentReply, code, [&] {
        m_repData.commentId = commentId;
        m_repData.create = create;
        emit signal_commentDynamicDone(true, 0, m_nSendReqType, circleNonNull(m_strId),
                                       circleNonNull(m_strStatusId), m_repData);
    });
}

void HttpDynamicFun::resolveJsonDeleteDynamic(QString strJson)
{
    // Only the code counts here: {"code":0} and {"code":10002} both end in
    // signal_deleteDynamicDone(true), whatever else the reply holds.
    int code = 0;
    // 10002: the status is gone already.
    ReaderRules rules { "resolveJsonDeleteDynamic" };
    rules.nullData = ReaderRules::DataNotRead;
    rules.alsoSuccess = 10002;
    // The empty function is allowed only together with DataNotRead.
    const ReaderEnd end = readReply(strJson, IMLOG_LOCATION, rules, {}, &code);
    endReader(end, DeleteDynamicReply, code,
              [&] { emit signal_deleteDynamicDone(true, m_strId, m_nSendReqType); });
}

void HttpDynamicFun::resolveJsonGetCommentContent(QString strJson)
{
    QList<DynamicResponseData> comments;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetCommentContent" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            comments = CircleCommentReader::readPosts(values, values.array(data, "comments"));
        },
        &code);
    endReader(end, CommentContentReply, code, [&] {
        // The owner's uid is made non-null here, while the failure row passes m_strOwnerUid as it
        // stands. The two ids go out unchanged in both cases.
        emit signal_getCommentContentDone(true, m_strId, m_strStatusId, m_nSendReqType,
                                          circleNonNull(m_strOwnerUid), comments);
    });
}

void HttpDynamicFun::resolveJsonUpdateDynamic(QString strJson)
{
    QList<DynamicResponseData> posts;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonUpdateDynamic" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            const Json::Value &statuses = values.array(data, "statuses");
            // The size is known before the loop, so the list need not grow step by step.
            posts.reserve(int(statuses.size()));
            for (const Json::Value &status : statuses) {
                posts.append(CirclePostReader::readRefreshed(values, status));
                // Leaves the lambda, not the method; readReply then sees the failure. If the
                // second of three statuses is bad, the third is not read, and the listener gets
                // the empty list of the failure row instead of the two gathered here.
                if (values.failed())
                    return;
            }
        },
        &code);
    endReader(end, UpdateDynamicReply, code,
              [&] { emit signal_updateDynamicDone(true, m_strId, m_nSendReqType, posts); });
}

void HttpDynamicFun::resolveJsonGetLatestStatusId(QString strJson)
{
    DynamicResponseData latest;
    int code = 0;
    // A reply without "data" succeeds and hands out `latest` as it was constructed.
    ReaderRules rules { "resolveJsonGetLatestStatusId", true, ReaderRules::NullSucceeds };
    // No business error is raised for this operation, yet a refusal still reaches the monitor and
    // the failure signal.
    rules.reportsErrors = false;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, rules,
        [&](CircleJsonValues &values, const Json::Value &data) {
            latest.latestStatusId = values.number(data, "statusId");
        },
        &code);
    endReader(end, LatestStatusIdReply, code,
              [&] { emit signal_getLatestStatusIdDone(true, m_nSendReqType, latest); });
}

void HttpDynamicFun::resolveJsonGetNoticeContent(QString strJson)
{
    QList<DynamicResponseData> notices;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetNoticeContent", true },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // The array is fetched first and passed on with the same `values`, so a failure in
            // either step ends the reply through the one check in readReply.
            notices = CircleNoticeReader::readList(values, values.array(data, "notices"));
        },
        &code);
    endReader(end, NoticeContentReply, code,
              [&] { emit signal_getNoticeContentDone(true, m_nSendReqType, notices); });
}

void HttpDynamicFun::resolveJsonGetHotTopics(QString strJson)
{
    QList<TopicData> topics;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetHotTopics", true },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // No classify id is at hand for this list, hence the null pointer; the two readers
            // that ask by m_strId pass one.
            CircleTopicReader::readList(values, values.array(data, "topics"),
                                        CircleTopicReader::Plain, nullptr, &topics);
        },
        &code);
    endReader(end, HotTopicsReply, code,
              [&] { emit signal_getHotTopicsDone(true, m_nSendReqType, topics); });
}

void HttpDynamicFun::resolveJsonGetLatestTopic(QString strJson)
{
    QList<TopicData> topics;
    int code = 0;
    // The reader takes the address of this text, so it needs a named object that outlives the
    // call; the result of circleNonNull alone would be a temporary.
    const QString classifyId = circleNonNull(m_strId);
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetLatestTopic", false, ReaderRules::NullSucceeds },
        [&](CircleJsonValues &values, const Json::Value &data) {
            CircleTopicReader::readList(values, values.array(data, "topics"),
                                        CircleTopicReader::Plain, &classifyId, &topics);
        },
        &code);
    endReader(end, LatestTopicReply, code,
              [&] { emit signal_getLatestTopicDone(true, m_nSendReqType, topics); });
}

void HttpDynamicFun::resolveJsonSearchTopic(QString strJson)
{
    QList<TopicData> topics;
    int code = 0;
    // Stricter than the hot topics: "data" has to be present, and 1024 is an ordinary failure.
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonSearchTopic" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            CircleTopicReader::readList(values, values.array(data, "topics"),
                                        CircleTopicReader::Plain, nullptr, &topics);
        },
        &code);
    endReader(end, SearchTopicReply, code,
              [&] { emit signal_searchTopicDone(true, m_nSendReqType, topics); });
}

void HttpDynamicFun::resolveJsonGetTopicListById(QString strJson)
{
    QList<TopicData> topics;
    int code = 0;
    const QString classifyId = circleNonNull(m_strId);
    // The reader works with the non-null copy, while the signal below hands out m_strId as it
    // stands.
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetTopicListById" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            CircleTopicReader::readList(values, values.array(data, "topics"),
                                        CircleTopicReader::WithAdministration, &classifyId,
                                        &topics);
        },
        &code);
    endReader(end, TopicListByIdReply, code,
              [&] { emit signal_getTopicListByIdDone(true, m_strId, m_nSendReqType, topics); });
}

void HttpDynamicFun::resolveJsonGetTopicClassifyList(QString strJson)
{
    QList<TopicClassData> classes;
    QList<TopicData> topics;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetTopicClassifyList" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // One pass fills both lists, and they go out together, so a bad entry costs the
            // listener the classes as well as the topics.
            CircleTopicReader::readClasses(values, values.array(data, "classifyList"), &classes,
                                           &topics);
        },
        &code);
    endReader(end, TopicClassReply, code,
              [&] { emit signal_getTopicClassDone(true, m_nSendReqType, classes, topics); });
}

void HttpDynamicFun::resolveJsonGetDynamic(QString strJson)
{
    QList<DynamicResponseData> posts;
    // Stays as constructed unless m_reqType is TopicStatuses, and is emitted either way; a
    // listener should look at the request type before using it.
    TopicData header;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetDynamic", true },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // Only a topic's list has a header.
            if (m_reqType == DynamicRequestData::TopicStatuses)
                header = CircleTopicReader::readHeader(values, data, m_strId);
            // Both groups go into the same list, the sticky ones read first. The key is
            // "stickyStatuses" here and in the square list, but "stickyStatus" in the hot and the
            // essense list.
            CirclePostReader::readList(values, values.member(data, "stickyStatuses"),
                                       CirclePostReader::kStickyBlock, &posts);
            CirclePostReader::readList(values, values.member(data, "statuses"), kCircleAuditedBlock,
                                       &posts);
        },
        &code);
    endReader(end, GetDynamicReply, code, [&] {
        emit signal_getDynamicDone(true, m_strId, m_reqType, m_nSendReqType, posts, header, 0);
    });
}

void HttpDynamicFun::resolveJsonGetDynamicById(QString strJson)
{
    DynamicResponseData post;
    int code = 0;
    // The black list is a failure like any other here.
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetDynamicById" },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // "data" itself is the status, with no list around it. Of m_nSendReqType, 1 and 0
            // decide isForum; another value leaves what the block reader gave.
            post = CirclePostReader::read(values, data, kCircleSingleBlock);
            if (m_nSendReqType == 1)
                post.isForum = true;
            else if (m_nSendReqType == 0)
                post.isForum = false;
        },
        &code);
    endReader(end, DynamicByIdReply, code,
              [&] { emit signal_getDynamicByIdDone(true, m_nSendReqType, post); });
}

void HttpDynamicFun::resolveJsonGetForumEssenseStatus(QString strJson)
{
    QList<DynamicResponseData> posts;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetForumEssenseStatus", true },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // The ordinary statuses use the shared kListBlock here, not the audited block of
            // resolveJsonGetDynamic, although both replies have the same two-part shape.
            CirclePostReader::readList(values, values.member(data, "stickyStatus"),
                                       CirclePostReader::kStickyBlock, &posts);
            CirclePostReader::readList(values, values.member(data, "statuses"),
                                       CirclePostReader::kListBlock, &posts);
        },
        &code);
    // This signal carries no m_nSendReqType, unlike signal_inblack, which the same reply may end
    // in.
    endReader(end, EssenseStatusReply, code,
              [&] { emit signal_getForumEssenseStatusFinished(true, posts); });
}

void HttpDynamicFun::resolveJsonGetHomeTimeline(QString strJson)
{
    QList<DynamicResponseData> posts;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetHomeTimeline", true },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // This list has no sticky part; "statuses" is all that is read.
            CirclePostReader::readList(values, values.member(data, "statuses"),
                                       CirclePostReader::kListBlock, &posts);
        },
        &code);
    endReader(end, HomeTimelineReply, code,
              [&] { emit signal_getHomeTimelineFinished(true, m_nSendReqType, posts); });
}

void HttpDynamicFun::resolveJsonGetHotStatus(QString strJson)
{
    QList<DynamicResponseData> posts;
    int code = 0;
    // An empty hot list may come without "data".
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetHotStatus", true, ReaderRules::NullSucceeds },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // If "data" is missing, neither call runs and the listener gets success with an empty
            // list. A "data" that is [] is a failure all the same.
            CirclePostReader::readList(values, values.member(data, "stickyStatus"),
                                       CirclePostReader::kHotStickyBlock, &posts);
            CirclePostReader::readList(values, values.member(data, "statuses"), kCircleHotBlock,
                                       &posts);
        },
        &code);
    endReader(end, HotStatusReply, code,
              [&] { emit signal_getHotStatusDone(true, m_nSendReqType, posts); });
}

void HttpDynamicFun::resolveJsonGetSquareList(QString strJson)
{
    QList<DynamicResponseData> posts;
    int code = 0;
    const ReaderEnd end = readReply(
        strJson, IMLOG_LOCATION, { "resolveJsonGetSquareList", true },
        [&](CircleJsonValues &values, const Json::Value &data) {
            // Reads with the same two blocks as the essense list; only the key of the sticky part
            // and the signal differ.
            CirclePostReader::readList(values, values.member(data, "stickyStatuses"),
                                       CirclePostReader::kStickyBlock, &posts);
            CirclePostReader::readList(values, values.member(data, "statuses"),
                                       CirclePostReader::kListBlock, &posts);
        },
        &code);
    endReader(end, SquareListReply, code,
              [&] { emit signal_getSquareListFinished(true, m_nSendReqType, posts); });
}
