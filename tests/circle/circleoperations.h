/*
 * Holds a table of client operations, each with what a failed run of it should produce.
 * operation() finds an entry by name; its start member has the form CircleKit::run() takes, and
 * failure(codes.value(status)) yields the argument list in the form of Result::arguments. Expected
 * records are therefore built with plainOf() and noPosts(). The request from onStatus() and the
 * expected lists depend on each other: its id, key and user id reappear there as literals, so they
 * have to be changed together.
 */
#pragma once

// The client's operations as the reply tests start them: one request record
// for all, tag 3, where each posts, its failure signal with its values, and
// the code the failure carries after each status.
#include "circlekit.h"
#include "constants/endpointregistry.h"

#include <QMap>

namespace CircleOps {

using Failure = std::function<QVariantList(int code)>;

// Handed to the operations that take a tag and expected back in their signals. It differs from the
// flags and counts 0, 1 and 2 beside it in the lists, so a mix-up of positions shows.
constexpr int kTag = 3;

// One operation: how it starts, where it posts, its failure signal and
// values, and the code the failure carries after each status (0: no reply).
struct Operation
{
    // Must be unique in the table, since operation() returns the first match.
    const char *name;
    CircleStart start;
    // Read from the endpoint functions when the table is built; a later change of an endpoint does
    // not reach a table that already exists.
    QString url;
    QString failureSignal;
    // Builds the expected arguments from the code. Operations whose signal carries no code ignore
    // the parameter.
    Failure failure;
    // Keyed by HTTP status, with the code the signal is expected to carry as the value. 490 is not
    // among the keys.
    QMap<int, int> codes;
    bool statusOf490 = false; // 490 is its failure, not an authority error
};

inline DynamicRequestData onStatus()
{
    // The values differ from one another, so an argument list with the status id, user id and
    // request key in the wrong places does not match.
    DynamicRequestData data;
    data.reservedText1 = QStringLiteral("me");
    data.nick = QStringLiteral("Ann");
    data.content = QStringLiteral("hello");
    data.statusId = QStringLiteral("s1");
    data.statusUid = QStringLiteral("u2");
    data.requestKey = QStringLiteral("key-1");
    data.topicId = QStringLiteral("t1");
    // getDynamic is started with this type and its entry expects the by-topic address, so a change
    // here has to be checked against that entry.
    data.reqType = DynamicRequestData::TopicStatuses;
    return data;
}

inline QMap<int, int> allCodes(int code)
{
    // These are the same six keys as in the maps written out below. In the entries using
    // allCodes(0) the failure function ignores its argument, so the 0 only fills the place;
    // deleteComment passes -1 and does report it.
    return {
        { 302, code }, { 413, code }, { 480, code }, { 500, code }, { 999, code }, { 0, code }
    };
}

inline QList<Operation> operations()
{
    // The lambdas below capture these values by copy, which they need because they outlive this
    // function.
    const QVariant none = CircleKit::noPosts();
    // Some failure signals still carry a record; it is then a default-constructed one, not an
    // empty list.
    const QVariant noPost = CircleKit::plainOf(DynamicResponseData());
    // getDynamicById is the exception: its failure returns a record in which just the requested
    // status id is set.
    DynamicResponseData asked;
    asked.statusId = QStringLiteral("s1");
    const QVariant askedPost = CircleKit::plainOf(asked);
    const QVariant noTopic = CircleKit::plainOf(TopicData());
    // Shared by praiseDynamic and cancelPraise: 999 is passed on as it is, while the other five
    // statuses, 500 for instance, end as 10001.
    const QMap<int, int> praiseCodes { { 302, 10001 }, { 413, 10001 }, { 480, 10001 },
                                       { 500, 10001 }, { 999, 999 },   { 0, 10001 } };
    // Entries are filled by position, in the order of Operation's members. A new member belongs at
    // the end with a default, or every entry has to be adapted.
    return {
        { "publishDynamic",
          [](HttpDynamicFun *c) { c->publishDynamic(onStatus(), kTag); },
          getUrlCenterStatusUpdate(),
          "signal_publishDynamicDone",
          [=](int code) {
              // For status 413 the map gives 10003, so the expected list is false, 10003, 3 and an
              // empty record. Statuses 480, 500, 999 and 0 keep their own number here, whereas
              // commentDynamic turns 480, 500 and 0 into 10001.
              return QVariantList { false, code, kTag, noPost };
          },
          { { 302, 10001 }, { 413, 10003 }, { 480, 480 }, { 500, 500 }, { 999, 999 }, { 0, 0 } } },
        { "deleteDynamic", [](HttpDynamicFun *c) { c->deleteDynamic(onStatus(), kTag); },
          getUrlCenterStatusDestroy(), "signal_deleteDynamicDone",
          [](int) {
              // A string literal becomes a QString inside the QVariant, so it compares equal to
              // the QString the signal carried. kTag is a namespace constant and needs no capture.
              return QVariantList { false, "s1", kTag };
          },
          allCodes(0) },
        { "getDynamic", [](HttpDynamicFun *c) { c->getDynamic(onStatus(), kTag); },
          getUrlCenterStatusGetStatusByTopic(), "signal_getDynamicDone",
          [=](int) { return QVariantList { false, "u2", 2, kTag, none, noTopic, 0 }; },
          allCodes(0) },
        { "updateDynamic", [](HttpDynamicFun *c) { c->updateDynamic(onStatus(), kTag); },
          getUrlCenterStatusLatestBatch(), "signal_updateDynamicDone",
          [=](int) {
              // The request key comes back here, not the status id.
              return QVariantList { false, "key-1", kTag, none };
          },
          allCodes(0) },
        { "commentDynamic",
          [](HttpDynamicFun *c) { c->commentDynamic(onStatus(), kTag); },
          getUrlCenterStatusAddComment(),
          "signal_commentDynamicDone",
          [=](int code) { return QVariantList { false, code, kTag, "", "", noPost }; },
          { { 302, 10001 },
            { 413, 10003 },
            { 480, 10001 },
            { 500, 10001 },
            { 999, 999 },
            { 0, 10001 } } },
        { "deleteComment", [](HttpDynamicFun *c) { c->deleteComment(onStatus(), kTag); },
          getUrlCenterStatusRemoveComment(), "signal_deleteCommentDone",
          [](int code) {
              // The code is -1 whatever the status was. The status id precedes the request key,
              // the reverse of the order in praiseDynamic and cancelPraise.
              return QVariantList { false, code, "s1", "key-1", kTag };
          },
          allCodes(-1) },
        { "praiseDynamic", [](HttpDynamicFun *c) { c->praiseDynamic(onStatus(), kTag); },
          getUrlCenterStatusAddPraise(), "signal_praiseDynamicDone",
          [](int code) { return QVariantList { false, code, "key-1", "s1", kTag, "", 0 }; },
          praiseCodes },
        { "cancelPraise", [](HttpDynamicFun *c) { c->cancelPraise(onStatus(), kTag); },
          getUrlCenterStatusCancelPraise(), "signal_cancelPraiseDone",
          [](int code) { return QVariantList { false, code, "key-1", "s1", kTag, 0 }; },
          praiseCodes },
        { "getCommentContent", [](HttpDynamicFun *c) { c->getCommentContent(onStatus(), kTag); },
          getUrlCenterStatusGetComments(), "signal_getCommentContentDone",
          [=](int) { return QVariantList { false, "key-1", "s1", kTag, "u2", none }; },
          allCodes(0) },
        { "getDynamicById", [](HttpDynamicFun *c) { c->getDynamicById(onStatus(), kTag); },
          getUrlCenterStatusShowById(), "signal_getDynamicByIdDone",
          [=](int) {
              // The record keeps the id "s1", so a receiver can still tell which status the
              // failure belongs to.
              return QVariantList { false, kTag, askedPost };
          },
          allCodes(0) },
        { "getHomeTimeline", [](HttpDynamicFun *c) { c->getHomeTimeline(onStatus(), false, kTag); },
          getUrlCenterStatusHomeTimeline(), "signal_getHomeTimelineFinished",
          [=](int) {
              return QVariantList { false, kTag, none };
          },
          allCodes(0) },
        { "getSquareList", [](HttpDynamicFun *c) { c->getSquareList(onStatus(), true, kTag); },
          getUrlCenterStatusGetSquareStatus(), "signal_getSquareListFinished",
          [=](int) {
              return QVariantList { false, kTag, none };
          },
          allCodes(0) },
        { "getHotStatus", [](HttpDynamicFun *c) { c->getHotStatus(onStatus(), kTag); },
          getUrlCenterStatusGetHotStatus(), "signal_getHotStatusDone",
          [=](int) {
              return QVariantList { false, kTag, none };
          },
          allCodes(0) },
        { "getForumEssenseStatus", [](HttpDynamicFun *c) { c->getForumEssenseStatus(onStatus()); },
          getUrlCenterStatusGetEssenseStatus(), "signal_getForumEssenseStatusFinished",
          [=](int) {
              // This operation is started without a tag, so its signal has none either.
              return QVariantList { false, none };
          },
          allCodes(0) },
        { "getLatestStatusId", [](HttpDynamicFun *c) { c->getLatestStatusId(true, kTag); },
          getUrlCenterStatusGetSquareLatestStatusId(), "signal_getLatestStatusIdDone",
          [=](int) {
              // A single empty record is expected here, where the list operations around it give
              // an empty list.
              return QVariantList { false, kTag, noPost };
          },
          allCodes(0) },
        { "setForumEssense", [](HttpDynamicFun *c) { c->setForumEssense("s1", 1); },
          getUrlCenterStatusDoEssense(), "signal_setForumEssenseFinished",
          [](int) {
              // Both arguments of the call, the id and the value 1, come back in the order they
              // were passed.
              return QVariantList { false, "s1", 1 };
          },
          allCodes(0) },
        { "setForumTop", [](HttpDynamicFun *c) { c->setForumTop("s1", 1, "t9", 24); },
          getUrlCenterStatusTop(), "signal_setForumTopFinished",
          [](int) {
              // Here the value precedes the id, unlike in setForumEssense; "t9" and 24 do not come
              // back.
              return QVariantList { false, 1, "s1" };
          },
          allCodes(0) },
        { "addForumBlackList", [](HttpDynamicFun *c) { c->addForumBlackList("s1", 24); },
          getUrlCenterStatusAddBlackList(), "signal_addForumBlackListFinished",
          [](int) { return QVariantList { false }; }, allCodes(0) },
        { "getHotTopics", [](HttpDynamicFun *c) { c->getHotTopics(onStatus(), kTag); },
          getUrlCenterTopicGetHotTopics(), "signal_getHotTopicsDone",
          [=](int) {
              return QVariantList { false, kTag, none };
          },
          allCodes(0) },
        { "getLatestTopic", [](HttpDynamicFun *c) { c->getLatestTopic(true, kTag); },
          getUrlCenterTopicPartakeTopicList(), "signal_getLatestTopicDone",
          [=](int) {
              return QVariantList { false, kTag, none };
          },
          allCodes(0) },
        { "getTopicClass", [](HttpDynamicFun *c) { c->getTopicClass(true, kTag); },
          getUrlCenterTopicClassifyClassifyList(), "signal_getTopicClassDone",
          [=](int) {
              // Two lists are part of this signal, and both are empty on failure.
              return QVariantList { false, kTag, none, none };
          },
          allCodes(0) },
        { "getTopicListById",
          [](HttpDynamicFun *c) { c->getTopicListById(onStatus(), "c1", kTag); },
          getUrlCenterTopicListByClassify(), "signal_getTopicListByIdDone",
          [=](int) {
              // The "c1" passed to the call returns ahead of the tag.
              return QVariantList { false, "c1", kTag, none };
          },
          allCodes(0) },
        { "searchTopic", [](HttpDynamicFun *c) { c->searchTopic(onStatus(), "k", kTag); },
          getUrlCenterTopicSearchTopic(), "signal_searchTopicDone",
          [=](int) {
              // The search word "k" is not part of the signal; the tag alone ties the failure to
              // its request.
              return QVariantList { false, kTag, none };
          },
          allCodes(0) },
        { "getNoticeCount", [](HttpDynamicFun *c) { c->getNoticeCount(kTag); },
          getUrlCenterNoticeGetCount(), "signal_getNoticeCountDone",
          [](int) {
              // The count is 0 and the text empty on failure. This is the one entry that sets
              // statusOf490, through the true after its codes.
              return QVariantList { false, 0, kTag, "" };
          },
          allCodes(0), true },
        { "getNoticeContent", [](HttpDynamicFun *c) { c->getNoticeContent(onStatus(), kTag); },
          getUrlCenterNoticeGetList(), "signal_getNoticeContentDone",
          [=](int) {
              return QVariantList { false, kTag, none };
          },
          allCodes(0) },
        { "queryForumAdmin", [](HttpDynamicFun *c) { c->queryForumAdmin(); },
          getUrlCenterTopicQueryAdmin(), "signal_queryForumAdminFinished",
          [](int) {
              // A QStringList is expected instead of the general empty list, because plain()
              // passes that type through without converting it.
              return QVariantList { false, QStringList() };
          },
          allCodes(0) },
    };
}

inline const Operation &operation(const QString &name)
{
    // The table is built on the first call and kept for the rest of the program, so the returned
    // reference stays valid; operations() itself builds a new list each time.
    static const QList<Operation> all = operations();
    for (const Operation &op : all) {
        if (op.name == name)
            return op;
    }
    // qFatal() ends the program, so a misspelt name stops the run instead of testing some other
    // operation.
    qFatal("no operation %s", qPrintable(name));
    return all.first();
}

} // namespace CircleOps

using namespace CircleOps;
