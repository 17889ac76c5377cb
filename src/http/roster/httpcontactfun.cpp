/*
 * Sends the contact requests and repeats those that stay unanswered. Each operation stores its
 * arguments in members, sets m_funType where the kind matters later, and hands address, form body
 * and reply slot to send, which posts through m_session and usually starts m_timer. When m_timer
 * fires first, slot_timeout uses m_funType to choose the operation that resend calls again, or the
 * failure that emitStatusFailure gives. The stored arguments therefore serve three readers: the
 * re-send, the failure signals and the reply slots. finish closes the client once a result is out.
 */
#include "roster/httpcontactfun.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/serviceclientcall.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/monitorrecord.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

const QByteArray kFormType = QByteArrayLiteral("application/x-www-form-urlencoded");
const QByteArray kFormTypeUtf8
    = QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8");

using Form = ServiceClientCall::Form;

// The ids of a batch joined with "_", empty ones left out.
QString joinedIds(const QStringList &ids)
{
    QString joined;
    for (const QString &id : ids) {
        if (id.isEmpty())
            continue;
        // Testing the text built so far, not the position, keeps a skipped id from leaving a stray
        // separator: "", "a", "", "b" gives "a_b". A list of empty ids gives an empty text.
        if (!joined.isEmpty())
            joined += QLatin1Char('_');
        joined += id;
    }
    return joined;
}

} // namespace

HttpContactFun::HttpContactFun(QObject *parent, QNetworkAccessManager *manager)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_session(new CHttpSession(this))
{
    Q_UNUSED(manager)
    connect(m_timer, &QTimer::timeout, this, &HttpContactFun::slot_timeout);
}

HttpContactFun::~HttpContactFun() = default;

void HttpContactFun::getGroupList(int version)
{
    // The kind has to be set before send, since slot_timeout and resend have nothing else to tell
    // which operation is running.
    m_funType = GetGroupList;
    send(getUrlCenterRosterGetRoster(), Form().number("version", version).toString(),
         &HttpContactFun::slot_getGroupList, NoCharset | NoBodySample);
}

void HttpContactFun::createGroup(const QString &groupName, bool bInnerGroup)
{
    m_groupName = groupName;
    m_isInnerGroup = bInnerGroup;
    m_funType = CreateGroup;
    // An inner group belongs to the roster endpoints and any other to the friend endpoints. The
    // flag is kept because the result signals carry it and a re-send must pick the same endpoint.
    send(bInnerGroup ? getUrlCenterRosterCreateRosterGroup()
                     : getUrlCenterFriendCreateFriendGroup(),
         Form().text("groupName", groupName).toString(), &HttpContactFun::slot_createGroup,
         BusinessRecord);
}

void HttpContactFun::changeGroupName(const QString &groupId, const QString &newGroupName,
                                     bool bInnerGroup)
{
    // The result signals of a rename take the id from m_oldGroupId.
    m_oldGroupId = groupId;
    m_groupId = groupId;
    m_groupName = newGroupName;
    m_isInnerGroup = bInnerGroup;
    m_funType = ChangeGroupName;
    send(bInnerGroup ? getUrlCenterRosterRenameRosterGroup()
                     : getUrlCenterFriendRenameFriendGroup(),
         Form().text("groupId", groupId).text("newGroupName", newGroupName).toString(),
         &HttpContactFun::slot_changeGroupName, BusinessRecord);
}

void HttpContactFun::deleteGroup(const QString &groupId, bool bInnerGroup)
{
    m_groupId = groupId;
    m_isInnerGroup = bInnerGroup;
    m_funType = DeleteGroup;
    send(bInnerGroup ? getUrlCenterRosterRemoveRosterGroup()
                     : getUrlCenterFriendRemoveFriendGroup(),
         Form().text("groupId", groupId).toString(), &HttpContactFun::slot_deleteGroup,
         BusinessRecord);
}

void HttpContactFun::addFriend(const QString &userIdToAdd, const QString &nickNameToAdd,
                               const QString &groupId, const QString &groupName)
{
    m_userId = userIdToAdd;
    m_nickName = nickNameToAdd;
    m_groupId = groupId;
    m_groupName = groupName;
    m_funType = AddFriend;
    send(getUrlCenterRosterCreateRosterItem(),
         Form()
             .text("groupId", groupId)
             .text("groupName", groupName)
             .text("userIdToAdd", userIdToAdd)
             .text("nickNameToAdd", nickNameToAdd)
             .text("opResource", QStringLiteral("pc"))
             .toString(),
         &HttpContactFun::slot_addFriend, NoOption);
}

void HttpContactFun::deleteFriend(const QString &userIdToDel)
{
    m_userId = userIdToDel;
    m_targetUserId = userIdToDel;
    m_funType = DeleteFriend;
    send(getUrlCenterRosterRemoveRosterItem(), Form().text("userIdToDel", userIdToDel).toString(),
         &HttpContactFun::slot_deleteFriend, NoOption);
}

void HttpContactFun::moveFriend(const QString &userIdsToMove, const QString &oldGroupId,
                                const QString &newGroupId, bool bInnerGroup)
{
    m_userId = userIdsToMove;
    // m_groupId holds the target group, so a successful move can name both ends: m_oldGroupId as
    // the source and m_groupId as the destination.
    m_oldGroupId = oldGroupId;
    m_groupId = newGroupId;
    m_isInnerGroup = bInnerGroup;
    m_funType = MoveFriend;
    send(bInnerGroup ? getUrlCenterRosterMoveRosterItem() : getUrlCenterFriendMoveFriendItem(),
         Form()
             .text("userIdsToMove", userIdsToMove)
             .text("oldGroupId", oldGroupId)
             .text("newGroupId", newGroupId)
             .toString(),
         &HttpContactFun::slot_moveFriend, BusinessRecord);
}

void HttpContactFun::changeRemarkName(const QString &frdjid, const QString &newNickName,
                                      const QString &userIdToEdit)
{
    // frdjid is not part of the request. It is kept for the result signals, which identify the
    // contact by it, while userIdToEdit is what the service receives.
    m_userId = frdjid;
    m_nickName = newNickName;
    m_targetUserId = userIdToEdit;
    m_funType = ChangeRemarkName;
    send(getUrlCenterRosterUpdateRosterItem(),
         Form().text("userIdToEdit", userIdToEdit).text("newNickName", newNickName).toString(),
         &HttpContactFun::slot_changeRemark, NoOption);
}

void HttpContactFun::batchAddFriend(const QStringList &userIdToAdd, const QString &groupId,
                                    const QString &groupName)
{
    if (userIdToAdd.isEmpty()) {
        // Nothing to ask, so no result will come: the client goes now.
        m_done = true;
        // finish is not needed here: m_timer has not been started and nothing was posted.
        deleteLater();
        return;
    }
    // The list is kept as given, with any empty ids, because the result signals return it; only
    // the request body uses the joined form.
    m_userIdsToAdd = userIdToAdd;
    m_groupId = groupId;
    m_groupName = groupName;
    m_funType = BatchAddFriend;
    send(getUrlCenterRosterBatchCreateRosterItem(),
         Form()
             .text("groupId", groupId)
             .text("groupName", groupName)
             .text("userIdToAdd", joinedIds(userIdToAdd))
             .text("opResource", QStringLiteral("pc"))
             .toString(),
         &HttpContactFun::slot_batchAddFriend, NoOption);
}

void HttpContactFun::searchOutsideFriend(const QString &searchText)
{
    m_funType = SearchOutsideFriend;
    send(getUrlCenterFriendSearchUser(), Form().text("searchText", searchText).toString(),
         &HttpContactFun::slot_searchOutsideFriend, NoOption);
}

void HttpContactFun::addOutsideFriend(const QString &friendUserId, const QString &reason,
                                      const QString &groupId, const QString &nickName)
{
    m_friendUserId = friendUserId;
    m_funType = AddOutsideFriend;
    Form body;
    body.text("friendUserId", friendUserId).text("reason", reason);
    // An empty group or nick name is left out of the body altogether, so the service sees a
    // missing field and not an empty one.
    if (!groupId.isEmpty())
        body.text("groupId", groupId);
    if (!nickName.isEmpty())
        body.text("nickName", nickName);
    send(getUrlCenterFriendAddFriendRequest(), body.toString(),
         &HttpContactFun::slot_addOutsideFriend, BusinessRecord);
}

void HttpContactFun::deleteOutsideFriend(const QString &friendUserId, const QString &opResource)
{
    m_friendUserId = friendUserId;
    m_funType = DeleteOutsideFriend;
    send(getUrlCenterFriendRemoveFriend(),
         Form().text("friendUserId", friendUserId).text("opResource", opResource).toString(),
         &HttpContactFun::slot_deleteOutsideFriend, BusinessRecord);
}

void HttpContactFun::getOutsideFriendList(int version)
{
    m_funType = GetOutsideFriendList;
    send(getUrlCenterFriendGetFriendList(), Form().number("version", version).toString(),
         &HttpContactFun::slot_getOutsideFriendList, BusinessRecord);
}

void HttpContactFun::confirmOutsideFriend(const QString &inviteRequestId, int status,
                                          const QString &groupId, const QString &nickName,
                                          const QString &opResource)
{
    m_inviteRequestId = inviteRequestId;
    // Kept because the result signal repeats it on failure and derives the new status from it on
    // success.
    m_confirmStatus = status;
    m_funType = ConfirmOutsideFriend;
    Form body;
    body.text("inviteRequestId", inviteRequestId)
        .number("status", status)
        .text("opResource", opResource);
    if (!groupId.isEmpty())
        body.text("groupId", groupId);
    if (!nickName.isEmpty())
        body.text("nickName", nickName);
    send(getUrlCenterFriendConfirmAddFriend(), body.toString(),
         &HttpContactFun::slot_confirmOutsideFriend, BusinessRecord);
}

void HttpContactFun::getRequestStatus(const QStringList &requestIdList)
{
    // m_funType stays kNoOperation here. m_timer still runs, but when it fires resend finds no
    // matching kind and the result comes from the session's abort. The ids are joined with "," and
    // empty ones are not removed, unlike in joinedIds.
    send(getUrlCenterFriendGetRequestStatus(),
         Form().text("requestIdList", requestIdList.join(QLatin1Char(','))).toString(),
         &HttpContactFun::slot_getRequestStatus, NoOption);
}

void HttpContactFun::getUserLabel(const QString &userId)
{
    m_targetUserId = userId;
    send(getUrlCenterLabelGetUserLabel(), Form().text("userId", userId).toString(),
         &HttpContactFun::slot_getUserLabel, NoTimer);
}

// The common way out for all operations, first sends and re-sends alike. It starts a fresh monitor
// sample, lets the application context complete the request, connects the reply slot and only then
// posts. `options` is a set of SendOption bits, so NoCharset | NoBodySample is 2 | 4 = 6 and
// switches on exactly those two.
void HttpContactFun::send(const QString &url, const QString &body, ReplySlot slot, int options)
{
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      options & NoCharset ? kFormType : kFormTypeUtf8);
    request.setRawHeader(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("PcClient"));
    request.setUrl(QUrl(url, QUrl::TolerantMode));
    const QString urlText = request.url().toString();

    // Each send restarts this clock, so the elapsed time of a repeated request covers only its
    // latest attempt. A caller that repeats has to report the old sample first.
    m_startMs = HttpClientSupport::nowMs();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = urlText;
    if (!(options & NoBodySample))
        m_monitorRecord.requestBody = body;

    // The prepared request replaces the local one. urlText was taken before this, so the monitor
    // records show the address as it was built here.
    if (const AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);

    // A later business error adds just its tag and the reply body to this record. An operation
    // whose reply slot can report one therefore has to pass BusinessRecord, or the module and
    // interface would be blank.
    if (options & BusinessRecord) {
        m_businessError.logTime = monitorTimeNow();
        m_businessError.module = QStringLiteral("friend");
        m_businessError.activityName = QStringLiteral("Personalfriend");
        m_businessError.errorInterface = urlText;
    }

    // A re-send passes here again with the same slot. The unique connection keeps that slot from
    // being called twice for one reply, which plain repeated connects would cause.
    connect(m_session, &CHttpSession::finished, this, slot, Qt::UniqueConnection);
    // The session starts its own abort, just before m_timer: see slot_timeout.
    m_session->post(request, body);
    if (!(options & NoTimer))
        m_timer->start(TimeoutScale::scaled(kTimeoutMs));
}

// m_timer ran out before the session answered (its abort normally comes
// first and reaches the reply slot). The operations that may be asked again
// are re-sent, at most three times; the kinds that are not wait for the
// session's abort, which gives their result.
void HttpContactFun::slot_timeout()
{
    // A QTimer repeats unless told otherwise; stopping it makes each expiry count once. A re-send
    // starts it again.
    m_timer->stop();
    if (m_done)
        return;
    IMLOG_ERROR << "HttpContactFun::slot_timeout(),m_count=" << m_count
                << "m_funType=" << m_funType;
    // The sample is completed and reported before resend, because the next send overwrites its
    // begin time and its clock.
    m_monitorRecord.errorCode = QStringLiteral("103");
    m_monitorRecord.errorText = QStringLiteral("Http请求超时!");
    reportSample();
    // m_count starts at 1 and grows with each expiry. The first three find 1, 2 and 3 and ask
    // again; the fourth finds 4 and gives up after four sends. The failure carries status 0, since
    // no reply supplied one.
    if (m_count > 3) {
        if (emitStatusFailure(m_funType, 0))
            finish();
        return;
    }
    resend();
    // This counts even when resend sent nothing. For such a kind m_timer is now stopped, so
    // slot_timeout does not come round again and the session's abort decides.
    ++m_count;
}

// Repeats the operation from the stored arguments. The operations take them by reference and
// assign each to the very member it came from, so a call here leaves the members unchanged; keep
// that pairing when adding a case. ChangeGroupName and the outside-friend kinds fall to the
// default and are not repeated.
void HttpContactFun::resend()
{
    switch (m_funType) {
    case GetGroupList:
        getGroupList(0); // the version first asked for is not kept
        break;
    case CreateGroup:
        createGroup(m_groupName, m_isInnerGroup);
        break;
    case DeleteGroup:
        deleteGroup(m_groupId, m_isInnerGroup);
        break;
    case AddFriend:
        addFriend(m_userId, m_nickName, m_groupId, m_groupName);
        break;
    case DeleteFriend:
        deleteFriend(m_userId);
        break;
    case MoveFriend:
        moveFriend(m_userId, m_oldGroupId, m_groupId, m_isInnerGroup);
        break;
    case ChangeRemarkName:
        changeRemarkName(m_userId, m_nickName, m_targetUserId);
        break;
    case BatchAddFriend:
        batchAddFriend(m_userIdsToAdd, m_groupId, m_groupName);
        break;
    default:
        break;
    }
}

// Gives the failure signal that fits the kind, after a time-out or a failed request. Unlike
// emitRefusal it leaves some fields empty: a failed creation has no name or id, a failed deletion
// no group id, and a failed move neither group. The return value tells slot_timeout whether a
// result went out and the client may finish.
bool HttpContactFun::emitStatusFailure(int kind, int status)
{
    switch (kind) {
    case GetGroupList:
        emit signal_getGroupFail(status);
        return true;
    case CreateGroup:
        emit signal_groupCreated(false, QString(), QString(), m_isInnerGroup, status);
        return true;
    case ChangeGroupName:
        emit signal_groupNameChanged(false, m_oldGroupId, m_groupName, m_isInnerGroup, status);
        return true;
    case DeleteGroup:
        emit signal_groupDeleted(false, QString(), m_isInnerGroup, status);
        return true;
    case AddFriend:
        emit signal_addFriendFail(m_userId, m_nickName, m_groupId, m_groupName, status);
        return true;
    case DeleteFriend:
        emit signal_delFriendFail(m_userId, status);
        return true;
    case MoveFriend:
        emit signal_friendMoved(false, m_userId, QString(), QString(), m_isInnerGroup, status);
        return true;
    case ChangeRemarkName:
        emit signal_changeRemarkNameFail(m_userId, m_nickName, status);
        return true;
    case BatchAddFriend:
        emit signal_batchAddFriendFail(m_userIdsToAdd, m_groupId, m_groupName, status);
        return true;
    default:
        return false;
    }
}

void HttpContactFun::reportSample()
{
    HttpClientSupport::reportSample(&m_monitorRecord);
}

void HttpContactFun::finish()
{
    // deleteLater acts only when control is back in the event loop, so a reply or a timer event
    // may still reach this object. m_done makes slot_timeout and beginReply turn such a latecomer
    // away.
    m_done = true;
    m_timer->stop();
    deleteLater();
}
