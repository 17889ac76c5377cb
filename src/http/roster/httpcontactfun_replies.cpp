// The reply side of HttpContactFun: the roster and group operations, then
// outside friends, search, request states and labels.
#include "roster/httpcontactfun.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "roster/rostergroupreader.h"
#include "json/jsonreader.h"

#include <QNetworkReply>
#include <QTimer>

#include <limits>

namespace {

// Null when there is no application context or it has no passport server; the callers test for
// that and go on with their failure signal.
CPassportLoginServer *passportServer()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

// The service's integer "code" of an answered reply; false when the reply is
// not answered or has no integer code within int (where `missing` allows, a
// missing code reads as 0).
bool readIntegerCode(const HttpReplyReader &reader, HttpReplyReader::MissingCode missing, int *code)
{
    // On failure *code is left as it was, so callers start it at 0 and must look at the return
    // value before trusting that 0.
    const HttpReplyReader::ResultCode result
        = reader.resultCode(HttpReplyReader::Code, HttpReplyReader::IntegerCode, missing);
    if (!result.ok)
        return false;
    *code = int(result.number);
    return true;
}

// The code of a reply to an outside-friend, search, state or label request,
// where a missing code reads as 0. A body that is no JSON object is logged.
bool readFriendCode(const HttpReplyReader &reader, int *code)
{
    // Only a body that does not parse is logged here; a code of the wrong kind just makes the
    // function return false.
    if (reader.outcome() == HttpReplyReader::BodyFailure)
        IMLOG_ERROR << "JsonString prase error!";
    return readIntegerCode(reader, HttpReplyReader::MissingIsZero, code);
}

// "data"."groupId" of a group or contact reply; false when "data" is
// neither missing nor an object, or the id is no text.
bool readDataGroupId(const HttpReplyReader &reader, QString *groupId)
{
    JsonReader root(reader.root());
    JsonReader data(root.readObject("data"));
    *groupId = data.readText("groupId");
    // Both readers are asked, since `root` notices a "data" of the wrong kind and `data` an id of
    // the wrong kind. A missing "data" is no failure and leaves the id empty, which the callers
    // handle themselves.
    return !root.failed() && !data.failed();
}

// The business-error tags of refused group operations, by operation kind
// (create 2, rename 3, delete 4, move 7) and code.
struct GroupErrorTag
{
    // These numbers must stay equal to the values of HttpContactFun::FunType. That enum is
    // private, so code outside the class cannot use its names.
    int kind;
    int code;
    const char *tag;
};

// Each kind listed here belongs to an operation that sends with BusinessRecord, so the record is
// filled when a tag is found. A new kind needs that option too.
const GroupErrorTag kGroupErrorTags[] = {
    { 2, 3, "lumex-friend-20011" },  { 2, 8, "lumex-friend-20012" }, { 3, 3, "lumex-friend-20011" },
    { 3, 8, "lumex-friend-20012" },  { 3, 5, "lumex-friend-20013" }, { 4, 3, "lumex-friend-20011" },
    { 4, 10, "lumex-friend-20015" }, { 4, 5, "lumex-friend-20013" }, { 7, 3, "lumex-friend-20011" },
    { 7, 9, "lumex-friend-20014" },  { 7, 5, "lumex-friend-20013" },
};

// Looks for the one entry matching both kind and code: (7, 9) gives "lumex-friend-20014", while
// (2, 5) has no entry. The null text returned then makes reportBusinessError do nothing, so an
// unlisted refusal still reaches the caller but not the business-error log.
QString groupErrorTag(int kind, int code)
{
    for (const GroupErrorTag &entry : kGroupErrorTags) {
        if (entry.kind == kind && entry.code == code)
            return QString::fromLatin1(entry.tag);
    }
    return QString();
}

// Codes 6 and 11 share one tag. Any other code outside the list gives a null text, which means no
// report.
QString addOutsideFriendTag(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("lumex-friend-20001");
    case 3:
        return QStringLiteral("lumex-friend-20002");
    case 6:
    case 11:
        return QStringLiteral("lumex-friend-20003");
    default:
        return QString();
    }
}

// Separate from addOutsideFriendTag because the same code has another tag here: 3 gives 20007 and
// not 20002, and code 1 has none.
QString confirmOutsideFriendTag(int code)
{
    switch (code) {
    case 3:
        return QStringLiteral("lumex-friend-20007");
    case 6:
    case 11:
        return QStringLiteral("lumex-friend-20008");
    case 12:
        return QStringLiteral("lumex-friend-20009");
    case 14:
        return QStringLiteral("lumex-friend-20010");
    default:
        return QString();
    }
}

// The users of a search reply whose code is 0. `anyData` tells whether
// "data" had a member at all. False when a value has the wrong type.
bool readSearchHits(const Json::Value &rootValue, QList<SearchOutsideFriendData> *hits,
                    bool *anyData)
{
    JsonReader root(rootValue);
    const Json::Value &dataValue = root.readObject("data");
    if (root.failed())
        return false;
    *anyData = dataValue.size() > 0;
    JsonReader data(dataValue);
    const Json::Value &list = data.readArray("dataList");
    if (data.failed())
        return false;
    // The hits are collected apart from the caller's list, so a bad element halfway leaves *hits
    // untouched.
    QList<SearchOutsideFriendData> found;
    found.reserve(int(list.size()));
    for (const Json::Value &element : list) {
        // One reader serves one element and remembers a failed read, so the fields can be read in
        // a row and checked once at the end. A single bad element rejects the entire reply, not
        // just that hit.
        JsonReader item(element);
        SearchOutsideFriendData hit;
        hit.userId = item.readText("userId");
        hit.nickName = item.readText("nickName");
        hit.setPhotoName(item.readText("photoName"));
        hit.companyName = item.readText("companyName");
        hit.hasSendAddRequest = item.readBool("hasSendAddRequest");
        hit.authType = item.readInt("authType");
        hit.companyCode = item.readText("companyCode");
        hit.open = item.readBool("open");
        if (item.failed())
            return false;
        found.append(hit);
    }
    hits->swap(found);
    return true;
}

// "data" of a request-state reply: request id to status, a later entry of
// the same id winning. False when a value has the wrong type.
bool readRequestStates(const Json::Value &rootValue, QMap<QString, int> *states)
{
    JsonReader root(rootValue);
    const Json::Value &list = root.readArray("data");
    if (root.failed())
        return false;
    // As with the search hits, the map reaches the caller only when the whole array has been read.
    QMap<QString, int> read;
    for (const Json::Value &element : list) {
        JsonReader item(element);
        const QString requestId = item.readText("requestId");
        const int status = item.readInt("status");
        if (item.failed())
            return false;
        read.insert(requestId, status);
    }
    states->swap(read);
    return true;
}

} // namespace

// The timer is stopped even when the client is done. The reply is released with deleteLater and
// not deleted, because the calling slot goes on to read it. `reply` must not be null.
bool HttpContactFun::beginReply(QNetworkReply *reply)
{
    m_timer->stop();
    reply->deleteLater();
    return !m_done;
}

void HttpContactFun::fillReplySample(const HttpReplyReader &reader, bool withError)
{
    // Measured from the latest send, so the samples of repeated requests do not add up their
    // waiting times.
    m_monitorRecord.elapsedMs = QString::number(HttpClientSupport::nowMs() - m_startMs);
    m_monitorRecord.length = QString::number(HttpClientSupport::nowMs() - m_startMs);
    m_monitorRecord.responseSize = QString::number(reader.body().size());
    m_monitorRecord.statusCode = QString::number(reader.status());
    // The group and roster slots ask for the error; friendRequestFailed does not, so its samples
    // go out without one.
    if (withError && reader.networkError() != QNetworkReply::NoError) {
        m_monitorRecord.errorCode = QString::number(int(reader.networkError()));
        m_monitorRecord.errorText = reader.networkErrorString();
    }
}

void HttpContactFun::reportBusinessError(const QString &tag, const QString &body)
{
    // An empty tag marks a code that has no business error of its own. This lets callers pass the
    // result of a tag lookup without checking it.
    if (!tag.isEmpty())
        HttpClientSupport::reportBusinessError(&m_businessError, tag, body);
}

// Roster and groups ---------------------------------------------------------

void HttpContactFun::slot_getGroupList(QNetworkReply *reply)
{
    // False means the result has been given already, for example by the last time-out while this
    // reply was on its way. A second signal would break the one-result rule.
    if (!beginReply(reply))
        return;
    const HttpReplyReader reader(reply);
    fillReplySample(reader, true);
    const int status = reader.status();

    // The body is left unparsed for the group reader, which reads it from the text.
    if (status == 200 && !reader.isTransferFailure()) {
        // Whatever does not read is a failure: a caller replacing its roster
        // with an empty list would lose every contact.
        RosterGroupReader groups(RosterGroupReader::rosterKeys());
        // The outcomes Refused and Unreadable both give status 200, because the signal carries the
        // HTTP status and has no room for the service's code. Only a refusal puts its code and
        // body into the sample; an unreadable reply is just logged.
        switch (groups.read(reader)) {
        case RosterGroupReader::Read:
            emit signal_GroupList(groups.groups(), groups.version());
            break;
        case RosterGroupReader::Refused:
            m_monitorRecord.resultCode = QString::number(groups.code());
            m_monitorRecord.errorText = reader.bodyText();
            IMLOG_ERROR << "getGroupList error,result="
                        << MonitorPrivacy::loggedBody(reader.bodyText());
            emit signal_getGroupFail(200);
            break;
        case RosterGroupReader::Unreadable:
            IMLOG_ERROR << "getGroupList unreadable reply: " << groups.error();
            emit signal_getGroupFail(200);
            break;
        }
        // Comes after the switch, since a refusal still adds its code and text to the sample.
        reportSample();
        finish();
        return;
    }

    // Failed replies and time-outs share m_count: four sends at most.
    IMLOG_ERROR << "getGroupList() http faild,statusCode=" << status;
    // Two time-outs and one failed reply, for instance, take m_count from 1 to 4, and the next
    // failure is then final. Any status other than a readable 200 is repeated this way, 302 and
    // 480 included.
    if (m_count > 3) {
        emit signal_getGroupFail(status);
        reportSample();
        finish();
        return;
    }
    // The sample is this reply's: sending again starts the next one's clock.
    reportSample();
    // Version 0 is asked for, as in resend, because the version of the first request was not
    // stored.
    getGroupList(0);
    ++m_count;
}

void HttpContactFun::slot_createGroup(QNetworkReply *reply)
{
    // The slot names its kind itself and does not rely on m_funType. The same holds for the group
    // and contact slots that follow.
    handleGroupReply(reply, CreateGroup);
}

void HttpContactFun::slot_changeGroupName(QNetworkReply *reply)
{
    handleGroupReply(reply, ChangeGroupName);
}

void HttpContactFun::slot_deleteGroup(QNetworkReply *reply)
{
    handleGroupReply(reply, DeleteGroup);
}

void HttpContactFun::slot_addFriend(QNetworkReply *reply)
{
    handleGroupReply(reply, AddFriend);
}

void HttpContactFun::slot_deleteFriend(QNetworkReply *reply)
{
    handleGroupReply(reply, DeleteFriend);
}

void HttpContactFun::slot_moveFriend(QNetworkReply *reply)
{
    handleGroupReply(reply, MoveFriend);
}

void HttpContactFun::slot_changeRemark(QNetworkReply *reply)
{
    handleGroupReply(reply, ChangeRemarkName);
}

void HttpContactFun::slot_batchAddFriend(QNetworkReply *pReply)
{
    handleGroupReply(pReply, BatchAddFriend);
}

// Every reply ends in the operation's one result and the client's release;
// nothing is sent again, since a failed write may still have reached the
// service.
void HttpContactFun::handleGroupReply(QNetworkReply *reply, FunType kind)
{
    if (!beginReply(reply))
        return;
    const HttpReplyReader reader(reply);
    fillReplySample(reader, true);
    const int status = reader.status();

    // A 200 whose transfer failed goes to the last branch and ends as a status failure with 200,
    // not as a refusal.
    if (status == 200 && reader.outcome() != HttpReplyReader::TransferFailure) {
        readGroupAnswer(reader, kind);
    } else if (status == 480) {
        // An expired login reports its sample before the passport server is told. This branch ends
        // the operation itself and returns, so the common steps at the end do not report the
        // sample twice.
        reportSample();
        if (CPassportLoginServer *passport = passportServer())
            passport->UserOverdue();
        emitStatusFailure(kind, status);
        finish();
        return;
    } else {
        // A 302 asks the passport server for a fresh login id, yet this operation still fails; the
        // caller has to start it again.
        if (status == 302) {
            if (CPassportLoginServer *passport = passportServer())
                passport->ManualRefreshAuthID();
        }
        emitStatusFailure(kind, status);
    }
    // Has to follow readGroupAnswer, which writes the code and text of a refusal into the sample.
    reportSample();
    finish();
}

void HttpContactFun::readGroupAnswer(const HttpReplyReader &reader, FunType kind)
{
    int code = 0;
    // Here a missing code counts as a failure, unlike in readFriendCode, where it reads as 0.
    // Without a code there is nothing to look up, so no business error is reported.
    if (!readIntegerCode(reader, HttpReplyReader::MissingFails, &code)) {
        emitRefusal(kind);
        return;
    }
    if (code != 0) {
        // The refusal is noted in the sample, given to the caller, and reported as a business
        // error only if the table lists this kind with this code. The signal says 200, not the
        // code.
        m_monitorRecord.resultCode = QString::number(code);
        m_monitorRecord.errorText = reader.bodyText();
        emitRefusal(kind);
        reportBusinessError(groupErrorTag(kind, code), reader.bodyText());
        return;
    }

    QString groupId;
    switch (kind) {
    case CreateGroup:
        // Code 0 alone is not enough for a creation: without a readable "data" the new id is
        // unknown, so the caller gets the refusal signal.
        if (!readDataGroupId(reader, &groupId)) {
            emitRefusal(kind);
            return;
        }
        m_groupId = groupId; // the service's id, even an empty one
        emit signal_groupCreated(true, m_groupName, m_groupId, m_isInnerGroup, 200);
        break;
    case AddFriend:
    case BatchAddFriend:
        // An empty or missing id is accepted, since the caller may have named the group already.
        // Only a value of the wrong kind ends as a refusal.
        if (!readDataGroupId(reader, &groupId)) {
            emitRefusal(kind);
            return;
        }
        // The group the caller named wins over the service's.
        if (m_groupId.isEmpty() && !groupId.isEmpty())
            m_groupId = groupId;
        // The nick name and the group name are those the caller passed in; from the reply only the
        // group id can be taken.
        if (kind == AddFriend)
            emit signal_friendAdded(m_userId, m_nickName, m_groupId, m_groupName, true);
        else
            emit signal_friendBatchAdded(m_userIdsToAdd, m_groupId, m_groupName);
        break;
    case ChangeGroupName:
        emit signal_groupNameChanged(true, m_oldGroupId, m_groupName, m_isInnerGroup, 200);
        break;
    case DeleteGroup:
        emit signal_groupDeleted(true, m_groupId, m_isInnerGroup, 200);
        break;
    case MoveFriend:
        emit signal_friendMoved(true, m_userId, m_oldGroupId, m_groupId, m_isInnerGroup, 200);
        break;
    case DeleteFriend:
        emit signal_friendDeleted(m_userId);
        break;
    case ChangeRemarkName:
        emit signal_remarkNameChanged(m_userId, m_nickName);
        break;
    default:
        break;
    }
}

// Carries status 200 in every case, since the HTTP exchange itself worked. Other than
// emitStatusFailure it returns the names and ids of the request: a refused move, for example,
// names both its old and its new group.
void HttpContactFun::emitRefusal(FunType kind)
{
    switch (kind) {
    case CreateGroup:
        emit signal_groupCreated(false, m_groupName, m_groupId, m_isInnerGroup, 200);
        break;
    case ChangeGroupName:
        emit signal_groupNameChanged(false, m_oldGroupId, m_groupName, m_isInnerGroup, 200);
        break;
    case DeleteGroup:
        emit signal_groupDeleted(false, m_groupId, m_isInnerGroup, 200);
        break;
    case AddFriend:
        emit signal_addFriendFail(m_userId, m_nickName, m_groupId, m_groupName, 200);
        break;
    case DeleteFriend:
        emit signal_delFriendFail(m_userId, 200);
        break;
    case MoveFriend:
        emit signal_friendMoved(false, m_userId, m_oldGroupId, m_groupId, m_isInnerGroup, 200);
        break;
    case ChangeRemarkName:
        emit signal_changeRemarkNameFail(m_userId, m_nickName, 200);
        break;
    case BatchAddFriend:
        emit signal_batchAddFriendFail(m_userIdsToAdd, m_groupId, m_groupName, 200);
        break;
    default:
        break;
    }
}

// Outside friends, search, request states and labels --------------------------

// Their sample goes out before the body is judged and carries no error field.
// Any status above 300, a transfer failure or an expired login fails the
// request; 302 and 480 are not the passport's business here.
bool HttpContactFun::friendRequestFailed(const HttpReplyReader &reader)
{
    // Reported here once for each reply, whatever the body turns out to say. The slots must
    // therefore call this function first and must not report the sample again.
    fillReplySample(reader, false);
    reportSample();
    const bool failed = reader.status() > 300 || reader.networkError() != QNetworkReply::NoError
        || reader.isLoginExpired();
    if (failed)
        IMLOG_ERROR << "networkerror=" << reader.networkErrorString();
    return failed;
}

void HttpContactFun::slot_searchOutsideFriend(QNetworkReply *pReply)
{
    if (!beginReply(pReply))
        return;
    const HttpReplyReader reader(pReply);
    int code = 0;
    QList<SearchOutsideFriendData> hits;
    bool anyData = false;
    // The order matters: friendRequestFailed reports the sample, and the code is read only if the
    // request went through. -1 stands for a failed request or an unreadable reply, while a
    // positive or other non-zero code is passed on as the service gave it.
    if (friendRequestFailed(reader) || !readFriendCode(reader, &code))
        emit signal_searchOutsideFriend({}, false, -1);
    else if (code != 0)
        emit signal_searchOutsideFriend({}, false, code);
    else if (!readSearchHits(reader.root(), &hits, &anyData))
        emit signal_searchOutsideFriend({}, false, -1);
    else
        emit signal_searchOutsideFriend(hits, anyData, 0);
    // Follows the signal in each of these slots, so the client still exists while the receivers
    // run.
    finish();
}

void HttpContactFun::slot_addOutsideFriend(QNetworkReply *pReply)
{
    if (!beginReply(pReply))
        return;
    const HttpReplyReader reader(pReply);
    int code = 0;
    // On this path `code` may still be 0, so the signal gives -1 to keep the failure apart from a
    // success.
    if (friendRequestFailed(reader) || !readFriendCode(reader, &code)) {
        emit signal_addOutsideFriend(m_friendUserId, false, -1);
    } else if (code != 0) {
        // The refusal reaches the caller with its code even when addOutsideFriendTag knows no tag
        // for it.
        emit signal_addOutsideFriend(m_friendUserId, false, code);
        reportBusinessError(addOutsideFriendTag(code), reader.bodyText());
    } else {
        emit signal_addOutsideFriend(m_friendUserId, true, 0);
    }
    finish();
}

void HttpContactFun::slot_deleteOutsideFriend(QNetworkReply *pReply)
{
    if (!beginReply(pReply))
        return;
    const HttpReplyReader reader(pReply);
    int code = 0;
    // The signal has no field for a code, so a failed request, an unreadable reply and a refusal
    // look the same to the receiver.
    if (friendRequestFailed(reader) || !readFriendCode(reader, &code)) {
        emit signal_deleteOutsideFriend(m_friendUserId, false);
    } else if (code != 0) {
        emit signal_deleteOutsideFriend(m_friendUserId, false);
        // Code 1 is the only refusal of a deletion that is reported as a business error.
        if (code == 1)
            reportBusinessError(QStringLiteral("lumex-friend-20004"), reader.bodyText());
    } else {
        emit signal_deleteOutsideFriend(m_friendUserId, true);
    }
    finish();
}

void HttpContactFun::slot_getOutsideFriendList(QNetworkReply *pReply)
{
    if (!beginReply(pReply))
        return;
    const HttpReplyReader reader(pReply);
    // Unlike the others, this reply needs an integer code.
    RosterGroupReader groups(RosterGroupReader::friendKeys());
    // read runs only when the request went through, and it sets the outcome, code, version and
    // groups that the branches below use. After a failed request the first branch is taken and
    // none of them is looked at.
    if (friendRequestFailed(reader) || groups.read(reader) == RosterGroupReader::Unreadable) {
        emit signal_getOutsideFriendList({}, 0, false);
    } else if (groups.outcome() == RosterGroupReader::Refused) {
        // The failure signal carries version 0 and an empty list, so a receiver must test the
        // success flag before replacing what it holds.
        emit signal_getOutsideFriendList({}, 0, false);
        if (groups.code() == 10001)
            reportBusinessError(QStringLiteral("lumex-friend-20005"), reader.bodyText());
        else if (groups.code() == 99999)
            reportBusinessError(QStringLiteral("lumex-friend-20006"), reader.bodyText());
    } else {
        emit signal_getOutsideFriendList(groups.groups(), groups.version(), true);
    }
    finish();
}

void HttpContactFun::slot_confirmOutsideFriend(QNetworkReply *pReply)
{
    if (!beginReply(pReply))
        return;
    const HttpReplyReader reader(pReply);
    int code = 0;
    if (friendRequestFailed(reader) || !readFriendCode(reader, &code)) {
        // A failure returns the status as it was sent. With 1 sent, failures give 1 and success
        // gives 2, so the number must be read together with the success flag.
        emit signal_confirmOutsideFriend(m_inviteRequestId, m_confirmStatus, false, -1);
    } else if (code != 0) {
        emit signal_confirmOutsideFriend(m_inviteRequestId, m_confirmStatus, false, code);
        reportBusinessError(confirmOutsideFriendTag(code), reader.bodyText());
    } else {
        // The service's answer is the status sent plus one.
        emit signal_confirmOutsideFriend(m_inviteRequestId, m_confirmStatus + 1, true, 0);
    }
    finish();
}

void HttpContactFun::slot_getRequestStatus(QNetworkReply *pReply)
{
    if (!beginReply(pReply))
        return;
    const HttpReplyReader reader(pReply);
    int code = 0;
    QMap<QString, int> states;
    // Any failing step gives the same answer, false with an empty map; the service's code is not
    // passed on. The states are read only after the code proved to be 0.
    if (friendRequestFailed(reader) || !readFriendCode(reader, &code) || code != 0
        || !readRequestStates(reader.root(), &states))
        emit signal_getRequestStatus(false, {});
    else
        emit signal_getRequestStatus(true, states);
    finish();
}

void HttpContactFun::slot_getUserLabel(QNetworkReply *pReply)
{
    if (!beginReply(pReply))
        return;
    const HttpReplyReader reader(pReply);
    int code = 0;
    // A refusal and a failed request look alike to the receiver: count 0, no label, and the user
    // id that was asked for.
    if (friendRequestFailed(reader) || !readFriendCode(reader, &code) || code != 0) {
        emit signal_getUserLabel(m_targetUserId, 0, false);
    } else {
        JsonReader root(reader.root());
        JsonReader data(root.readObject("data"));
        const int count = data.readInt("count");
        const bool exist = data.readBool("exist");
        // Both readers are checked after the reads, `root` for the kind of "data" and `data` for
        // its two values. One wrong value discards the other as well, so a count is not given
        // without a readable "exist".
        if (root.failed() || data.failed())
            emit signal_getUserLabel(m_targetUserId, 0, false);
        else
            emit signal_getUserLabel(m_targetUserId, count, exist);
    }
    finish();
}
