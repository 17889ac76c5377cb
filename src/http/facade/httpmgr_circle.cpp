// The colleague circle and the forum: every call makes one HttpDynamicFun and
// relays its result with, per call, the shared authority-error and black-list
// signals.
#include "facade/httpmgr.h"

#include "circle/httpdynamicfun.h"

// Turns each circle or forum call into one request: it takes a client from circleClient, whose
// flags pick the shared failure signals to relay, connects the client's result signal to the
// matching HttpMgr signal, then starts the request. The connect has to come first, because a
// result emitted during the request call would otherwise reach nobody. The methods return nothing
// and keep no handle, so an outcome arrives only through HttpMgr's signals, where overlapping
// calls of one kind come out of the same signal. The flags vary by method and have to be chosen
// for each new one.
void HttpMgr::publishDynamic(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_publishDynamicDone, this,
            &HttpMgr::signal_publishDynamicDone);
    client->publishDynamic(request, nSendReqType);
}

// Passes AuthorityError alone, as publishDynamic does, so a deletion does not raise the shared
// black-list signal.
void HttpMgr::deleteDynamic(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_deleteDynamicDone, this,
            &HttpMgr::signal_deleteDynamicDone);
    client->deleteDynamic(request, nSendReqType);
}

void HttpMgr::getDynamic(DynamicRequestData request, int nSendReqType)
{
    // The two flags are joined with a bitwise or, so this single client is asked for both shared
    // signals; dropping one would silence that failure for this call only.
    HttpDynamicFun *client = circleClient(AuthorityError | InBlack);
    connect(client, &HttpDynamicFun::signal_getDynamicDone, this, &HttpMgr::signal_getDynamicDone);
    client->getDynamic(request, nSendReqType);
}

// An update asks for both shared signals, unlike publishing and deleting, so a black-list listener
// has to expect it from this call too.
void HttpMgr::updateDynamic(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError | InBlack);
    connect(client, &HttpDynamicFun::signal_updateDynamicDone, this,
            &HttpMgr::signal_updateDynamicDone);
    client->updateDynamic(request, nSendReqType);
}

// A lookup by id has its own result signal, so it does not reach those who listen for getDynamic,
// although both take the same request type.
void HttpMgr::getDynamicById(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError | InBlack);
    connect(client, &HttpDynamicFun::signal_getDynamicByIdDone, this,
            &HttpMgr::signal_getDynamicByIdDone);
    client->getDynamicById(request, nSendReqType);
}

void HttpMgr::commentDynamic(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_commentDynamicDone, this,
            &HttpMgr::signal_commentDynamicDone);
    client->commentDynamic(request, nSendReqType);
}

// The comment to delete has to be identified inside request, the same type the post calls use;
// nothing is checked here before it is passed on.
void HttpMgr::deleteComment(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_deleteCommentDone, this,
            &HttpMgr::signal_deleteCommentDone);
    client->deleteComment(request, nSendReqType);
}

// Reading comments can raise the black-list signal as well, while commentDynamic and deleteComment
// ask for the authority one alone.
void HttpMgr::getCommentContent(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError | InBlack);
    connect(client, &HttpDynamicFun::signal_getCommentContentDone, this,
            &HttpMgr::signal_getCommentContentDone);
    client->getCommentContent(request, nSendReqType);
}

void HttpMgr::praiseDynamic(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_praiseDynamicDone, this,
            &HttpMgr::signal_praiseDynamicDone);
    client->praiseDynamic(request, nSendReqType);
}

// Withdrawing praise is a call of its own with its own signal, not a toggle of praiseDynamic, so
// the caller has to know which of the two applies.
void HttpMgr::cancelPraise(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_cancelPraiseDone, this,
            &HttpMgr::signal_cancelPraiseDone);
    client->cancelPraise(request, nSendReqType);
}

// The count needs no request data; nSendReqType is the only value handed on.
void HttpMgr::getNoticeCount(int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError | InBlack);
    connect(client, &HttpDynamicFun::signal_getNoticeCountDone, this,
            &HttpMgr::signal_getNoticeCountDone);
    client->getNoticeCount(nSendReqType);
}

void HttpMgr::getNoticeContent(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError | InBlack);
    connect(client, &HttpDynamicFun::signal_getNoticeContentDone, this,
            &HttpMgr::signal_getNoticeContentDone);
    client->getNoticeContent(request, nSendReqType);
}

// Clearing asks for AuthorityError alone, while the two calls that read notices ask for both
// signals.
void HttpMgr::clearNotice(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_clearNoticeDone, this,
            &HttpMgr::signal_clearNoticeDone);
    client->clearNotice(request, nSendReqType);
}

// With InBlack alone, an authority error of this call does not come out as the shared signal.
// autoFresh is handed on unchanged and has no effect on the wiring here.
void HttpMgr::getHomeTimeline(DynamicRequestData request, bool autoFresh, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_getHomeTimelineFinished, this,
            &HttpMgr::signal_getHomeTimelineFinished);
    client->getHomeTimeline(request, autoFresh, nSendReqType);
}

// Wired like getHomeTimeline but with its own Finished signal, so a listener can tell the two
// lists apart by the signal alone.
void HttpMgr::getSquareList(DynamicRequestData request, bool autoFresh, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_getSquareListFinished, this,
            &HttpMgr::signal_getSquareListFinished);
    client->getSquareList(request, autoFresh, nSendReqType);
}

void HttpMgr::getHotStatus(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_getHotStatusDone, this,
            &HttpMgr::signal_getHotStatusDone);
    client->getHotStatus(request, nSendReqType);
}

void HttpMgr::getHotTopics(DynamicRequestData request, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_getHotTopicsDone, this,
            &HttpMgr::signal_getHotTopicsDone);
    client->getHotTopics(request, nSendReqType);
}

// Both values of isForum end in the same HttpMgr signal, so the choice of signal does not tell a
// listener which one was asked for.
void HttpMgr::getLatestStatusId(bool isForum, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_getLatestStatusIdDone, this,
            &HttpMgr::signal_getLatestStatusIdDone);
    client->getLatestStatusId(isForum, nSendReqType);
}

// Offers no nSendReqType, unlike getLatestStatusId, and asks for the authority signal instead of
// the black-list one.
void HttpMgr::getLatestTopic(bool isForum)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_getLatestTopicDone, this,
            &HttpMgr::signal_getLatestTopicDone);
    // Its callers share one number for the topic list.
    client->getLatestTopic(isForum, 0);
}

void HttpMgr::getTopicClass(bool needTopic, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_getTopicClassDone, this,
            &HttpMgr::signal_getTopicClassDone);
    client->getTopicClass(needTopic, nSendReqType);
}

// classifyId travels beside request and is not written into it, so setting up request alone does
// not select the class.
void HttpMgr::getTopicListById(DynamicRequestData request, QString classifyId, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_getTopicListByIdDone, this,
            &HttpMgr::signal_getTopicListByIdDone);
    client->getTopicListById(request, classifyId, nSendReqType);
}

// The search text goes along as a separate argument, as classifyId does in getTopicListById, and
// is neither trimmed nor tested for being empty here.
void HttpMgr::searchTopic(DynamicRequestData request, QString keys, int nSendReqType)
{
    HttpDynamicFun *client = circleClient(AuthorityError);
    connect(client, &HttpDynamicFun::signal_searchTopicDone, this,
            &HttpMgr::signal_searchTopicDone);
    client->searchTopic(request, keys, nSendReqType);
}

// From here on the forum calls take no nSendReqType and ask for InBlack alone.
void HttpMgr::getForumEssenseStatus(DynamicRequestData request)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_getForumEssenseStatusFinished, this,
            &HttpMgr::signal_getForumEssenseStatusFinished);
    client->getForumEssenseStatus(request);
}

// essense is handed on as a plain int without a range check, so the caller has to supply a value
// the client accepts.
void HttpMgr::setForumEssense(QString statusId, int essense)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_setForumEssenseFinished, this,
            &HttpMgr::signal_setForumEssenseFinished);
    client->setForumEssense(statusId, essense);
}

// statusId and topicId are both strings, and so are top and timeLimit both ints; swapping either
// pair would still compile, so keep the order the same here and in the client call.
void HttpMgr::setForumTop(QString statusId, int top, QString topicId, int timeLimit)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_setForumTopFinished, this,
            &HttpMgr::signal_setForumTopFinished);
    client->setForumTop(statusId, top, topicId, timeLimit);
}

// The entry is addressed by the id of a status, not by a user id, so a caller needs the post at
// hand.
void HttpMgr::addForumBlackList(QString statusId, int timeLimit)
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_addForumBlackListFinished, this,
            &HttpMgr::signal_addForumBlackListFinished);
    client->addForumBlackList(statusId, timeLimit);
}

// Takes no arguments and returns nothing, so code that depends on the answer has to wait for
// signal_queryForumAdminFinished.
void HttpMgr::queryForumAdmin()
{
    HttpDynamicFun *client = circleClient(InBlack);
    connect(client, &HttpDynamicFun::signal_queryForumAdminFinished, this,
            &HttpMgr::signal_queryForumAdminFinished);
    client->queryForumAdmin();
}
