// HttpVote: what a status-200 reply says, read into the poll records.
#include "vote/httpvote.h"

#include "json/jsonaccess.h"
#include "log/clogmanger.h"

#include <json/value.h>

namespace {

// Reported when a status-200 reply refuses a launch or a removal; the text is the same as
// kVoteError, used for failures by status.
const char kVoteReplyError[] = "lumex-vote-20001";

// An object's member, or null when `object` is no object (indexing anything
// else would throw inside jsoncpp).
const Json::Value &voteMember(const Json::Value &object, const char *key)
{
    // Static because the function returns a reference, which must outlive the call. Indexing a
    // const value with a missing key also yields null and adds nothing to the object.
    static const Json::Value none;
    return object.isObject() ? object[key] : none;
}

// A value that cannot be turned into text reads as an empty string, so one odd member does not
// spoil the whole record.
QString voteText(const Json::Value &object, const char *key)
{
    bool failed = false;
    const QString text = JsonAccess::toText(voteMember(object, key), QString(), &failed);
    return failed ? QString() : text;
}

int voteInt(const Json::Value &object, const char *key)
{
    return JsonAccess::toInt(voteMember(object, key));
}

qint64 voteInt64(const Json::Value &object, const char *key)
{
    return JsonAccess::toInt64(voteMember(object, key));
}

// The service's 8-bit members keep the low eight bits: 300 reads 44.
qint8 voteInt8(const Json::Value &object, const char *key)
{
    // The result is signed, so 200 reads as -56.
    return static_cast<qint8>(voteInt64(object, key));
}

bool voteFlag(const Json::Value &object, const char *key)
{
    return JsonAccess::toBool(voteMember(object, key));
}

// The object elements of an array member, in order; nothing when the member
// is no array.
template<typename Take> void forEachVoteObject(const Json::Value &object, const char *key, Take take)
{
    const Json::Value &array = voteMember(object, key);
    if (!array.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        // Elements of other types are skipped without a trace, so the caller may get fewer items
        // than the array holds.
        if (array[i].isObject())
            take(array[i]);
    }
}

} // namespace

// Overwrites the plain fields but appends the options, so a record that is filled twice holds both
// sets. Pass a fresh one.
void HttpVote::readVoteInfo(VoteInfoData &record, const Json::Value &vote)
{
    record.endTime = voteInt64(vote, "endTime");
    record.createTime = voteInt64(vote, "createTime");
    record.voteType = voteInt(vote, "voteType");
    record.sharingMode = voteFlag(vote, "sharingMode");
    record.partakeNum = voteInt(vote, "partakeNum");
    record.voteTitle = voteText(vote, "voteTitle");
    record.userId = voteText(vote, "userId");
    record.userName = voteText(vote, "userName");
    record.voteSubType = voteInt8(vote, "voteSubType");
    record.voteResType = voteInt8(vote, "voteResType");
    record.voteStatus = voteInt(vote, "voteStatus");
    record.userSubStatus = voteFlag(vote, "userSubStatus");
    record.companyCode = voteText(vote, "companyCode");
    record.voteNum = voteInt(vote, "voteNum");
    record.anonYmous = voteFlag(vote, "anonYmous");
    // Capturing `record` by reference is fine because the lambda runs before forEachVoteObject
    // returns and is not stored.
    forEachVoteObject(vote, "sublist", [&record](const Json::Value &element) {
        VoteOptionItem option;
        option.title = voteText(element, "title");
        option.objectId = voteText(element, "objectId");
        option.optionId = voteText(element, "optionId");
        option.selectNum = voteInt(element, "selectNum");
        option.totalPercentage = voteText(element, "totalPercentage");
        option.optionSelect = voteFlag(element, "optionSelect");
        record.options.append(option);
    });
}

// Not JSON, no object, or a "code" that is no integer: the reply did not
// parse as far as the poll client is concerned.
void HttpVote::resolveVoteInfoJson(const ServiceClientCall::Reply &reply)
{
    if (!reply.isAnswer()) {
        // The 200 is the HTTP status, not a success: receivers must go by the first argument.
        emit signal_getVoteInfoFinished(false, strVoteId, VoteInfoData(), 200);
        IMLOG_INFO << "HttpVote::resolveVoteInfoJson Error,json解析失败," << reply.error();
        return;
    }
    VoteInfoData record;
    if (reply.code() == 0) {
        record.voteId = strVoteId;
        // A missing "data" gives null, and the call still succeeds, with an empty poll that has
        // only its id.
        readVoteInfo(record, voteMember(reply.root(), "data"));
        emit signal_getVoteInfoFinished(true, strVoteId, record, 200);
    } else if (reply.code() == 1) {
        // The poll no longer exists.
        record.voteId = strVoteId;
        // The same number that signal_getVoteStatusFinished uses for a removed poll. With the id
        // set as well, the receiver can tell this failure from the others.
        record.voteStatus = 3;
        emit signal_getVoteInfoFinished(false, strVoteId, record, 200);
    } else {
        // For other codes the record stays untouched, without an id; only the signal's own
        // strVoteId names the poll.
        emit signal_getVoteInfoFinished(false, strVoteId, record, 200);
    }
}

// Reads the reply by the same three cases as the details: 0 is success, 1 a removed poll, anything
// else a plain failure. A change to one probably belongs in the other.
void HttpVote::resolveVoteResultJson(const ServiceClientCall::Reply &reply)
{
    if (!reply.isAnswer()) {
        emit signal_sendVoteResultFinished(false, strVoteId, VoteInfoData(), 200);
        IMLOG_INFO << "HttpVote::resolveVoteResultJson Error,json解析失败," << reply.error();
        return;
    }
    VoteInfoData record;
    if (reply.code() == 0) {
        // The poll as it stands after the user's vote.
        record.voteId = strVoteId;
        // Set by hand, since readVoteInfo leaves `code` alone.
        record.code = 0;
        readVoteInfo(record, voteMember(reply.root(), "data"));
        emit signal_sendVoteResultFinished(true, strVoteId, record, 200);
    } else if (reply.code() == 1) {
        record.voteId = strVoteId;
        record.voteStatus = 3;
        emit signal_sendVoteResultFinished(false, strVoteId, record, 200);
    } else {
        emit signal_sendVoteResultFinished(false, strVoteId, record, 200);
    }
}

// Turns a page of polls into records. "count" is separate from the number of polls on the page and
// is cut to 32 bits: 4294967301 arrives as 5. A reply that is unreadable or has a code other than
// 0 becomes a list failure with status 200.
void HttpVote::resolveVoteListJson(const ServiceClientCall::Reply &reply)
{
    if (!reply.isAnswer()) {
        emitListFailure(200);
        IMLOG_INFO << "HttpVote::resolveVoteListJson Error,json解析失败," << reply.error();
        return;
    }
    if (reply.code() != 0) {
        emitListFailure(200);
        return;
    }
    const Json::Value &root = reply.root();
    // A 64-bit count of which the signal carries the low 32 bits.
    const int totalCount = static_cast<int>(static_cast<quint32>(voteInt64(root, "count")));
    QList<VoteInfoData> votes;
    // In a list each poll brings its own id, under "id", and its own code; both are read here
    // because readVoteInfo does not touch them.
    forEachVoteObject(root, "result", [&votes](const Json::Value &element) {
        VoteInfoData record;
        record.voteId = voteText(element, "id");
        record.code = voteInt8(element, "code");
        readVoteInfo(record, element);
        votes.append(record);
    });
    // An empty or missing "result" still counts as success, with an empty list.
    emit signal_getVoteListFinished(true, nType, nPageNumber, nPageSize, totalCount, votes, 200);
}

void HttpVote::resolveVoteUserJson(const ServiceClientCall::Reply &reply)
{
    if (!reply.isAnswer()) {
        emit signal_getVoteUserFinished(false, QList<VoteOptionSelectInfo>(), 0, 200);
        return;
    }
    if (reply.code() != 0) {
        // Only code 1 is passed on; a code 7, say, arrives as 0. Success carries 0 too, so nCode
        // means nothing without the first argument.
        emit signal_getVoteUserFinished(false, QList<VoteOptionSelectInfo>(),
                                        reply.code() == 1 ? 1 : 0, 200);
        return;
    }
    QList<VoteOptionSelectInfo> voters;
    // Keeps the order of the reply, and repeated voters are not merged.
    forEachVoteObject(reply.root(), "result", [&voters](const Json::Value &element) {
        VoteOptionSelectInfo voter;
        voter.userId = voteText(element, "userId");
        voter.objectId = voteText(element, "objectId");
        voter.userName = voteText(element, "userName");
        voter.employeeCode = voteText(element, "employeeCode");
        voter.subTime = voteInt64(element, "subTime");
        voters.append(voter);
    });
    emit signal_getVoteUserFinished(true, voters, 0, 200);
}

void HttpVote::resolveCreateVoteJson(const ServiceClientCall::Reply &reply)
{
    // Both conditions share one failure path below: a body that cannot be read and a code other
    // than 0 are reported alike.
    if (reply.isAnswer() && reply.code() == 0) {
        emit signal_createVoteFinished(true, voteText(reply.root(), "voteId"), 200);
        return;
    }
    // Sent before the signal, with the raw body, because the signal itself says no more than
    // "failed at 200".
    m_call.reportBusiness(QLatin1String(kVoteReplyError), reply.bodyText());
    emit signal_createVoteFinished(false, QString(), 200);
}

// Unlike the details, a code of 1 is not singled out here: any code but 0 makes the removal a
// failure.
void HttpVote::resolveRemoveVoteJson(const ServiceClientCall::Reply &reply)
{
    if (reply.isAnswer() && reply.code() == 0) {
        emit signal_removeVoteFinished(true, strVoteId, 200);
        return;
    }
    m_call.reportBusiness(QLatin1String(kVoteReplyError), reply.bodyText());
    emit signal_removeVoteFinished(false, strVoteId, 200);
}

void HttpVote::resolveVoteStatusJson(const ServiceClientCall::Reply &reply)
{
    // Stays -1 for an unreadable reply or an unlisted code. The service's numbers are not the
    // signal's: its 0 becomes 1 and its 1 becomes 3, while 2 stays 2, so neither may be passed
    // through unmapped.
    int nCode = -1;
    if (reply.isAnswer()) {
        switch (reply.code()) {
        case 0:
            nCode = 1; // valid, may be shared
            break;
        case 1:
            nCode = 3; // removed
            break;
        case 2:
            nCode = 2; // may no longer be shared
            break;
        default:
            break;
        }
    }
    // The one exit of the method, so each path emits exactly once.
    emit signal_getVoteStatusFinished(nCode, strVoteId);
}
