/*
 * Sends a request of the special-attention API through m_call and turns its outcome into a result
 * signal. A request method first stores what the result must repeat, such as the ids or the
 * version, and sets operateType, then hands send() the form and the slot that takes the answer.
 * That slot starts with takeReply(), emits its signal and calls m_call.end() last;
 * slot_ReplyTimeOut() follows the same order when it is the time-out that ends the call. Both
 * paths read the same members, so a second request on the same object would overwrite what the
 * first still has to report.
 */
#include "attention/httpconernoperation.h"

#include "attention/concernmessagereader.h"
#include "constants/endpointregistry.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "log/clogmanger.h"

#include <QNetworkReply>

namespace {

// Remembers which request is running, for slot_ReplyTimeOut() alone: a reply arrives in the slot
// its request named, but the time-out slot is shared and must pick the matching signal. A new
// request needs a value here and a case there, or its time-out falls into the default branch and
// reports nothing.
enum OperateType {
    OperatePeople = 0,
    QueryPeopleList = 1,
    QueryMessageList = 2,
    SendReceipt = 3,
    DeleteMessage = 4,
    QueryTopSessions = 5,
};

// The code of a refused operation on the list.
const int kRefusedType = 3;
// The people list's answer that the caller's version is current.
const qint64 kListUnchanged = 10001;

ServiceClientCall::Options attentionCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::NoMonitor;
    options.passportBranches = false;
    return options;
}

// An array of ids: texts, or whole numbers read as their decimal text; false
// when it is something else or holds anything else.
bool readTexts(const Json::Value &array, QStringList *texts)
{
    // A missing list is an empty one: the call succeeds and leaves *texts as the caller set it up.
    if (array.isNull())
        return true;
    if (!array.isArray())
        return false;
    // Collected apart and assigned at the end, so a bad item leaves *texts untouched. For example
    // ["a", 12] gives "a" and "12", while ["a", 1.5] returns false with nothing handed over; a
    // null or a flag among the items is refused too.
    QStringList read;
    for (const Json::Value &item : array) {
        const bool integer = item.type() == Json::intValue || item.type() == Json::uintValue;
        if (!item.isString() && !integer)
            return false;
        read.append(JsonAccess::toText(item));
    }
    *texts = read;
    return true;
}

} // namespace

HttpConernOperation::HttpConernOperation(QObject *parent)
    : QObject(parent)
    , m_call(this, attentionCallOptions())
{
    m_call.setTimeoutSlot(this, &HttpConernOperation::slot_ReplyTimeOut);
}

HttpConernOperation::~HttpConernOperation() = default;

// The slot is a typed member pointer, so a request can name only a slot of this class that takes
// the reply.
void HttpConernOperation::send(const QString &url, const ServiceClientCall::Form &body,
                               void (HttpConernOperation::*replySlot)(QNetworkReply *))
{
    ServiceClientCall::Request request;
    request.url = url;
    request.body = body;
    m_call.send(request, this, replySlot);
}

void HttpConernOperation::operateConcernPeople(QStringList userIds, int type)
{
    IMLOG_DEBUG << "Entry HttpConernOperation::operateConcernPeople,strJids:"
                << userIds.join(QLatin1Char(',')) << " nType:" << type;
    // Ids and type are kept because the result signal repeats them, on success, failure and
    // time-out alike. The ids "a" and "b" travel as the single value "a,b".
    operateType = OperatePeople;
    strOperateJids = userIds;
    nType = type;
    send(getUrlCenterAttentionAttentionPeople(),
         ServiceClientCall::Form()
             .text(QStringLiteral("userIds"), userIds.join(QLatin1Char(',')))
             .number(QStringLiteral("type"), type),
         &HttpConernOperation::slot_operateConcernPeopleFinished);
}

void HttpConernOperation::queryConcernPeopleList(QString version)
{
    IMLOG_DEBUG << "Entry HttpConernOperation::queryConcernPeopleList";
    operateType = QueryPeopleList;
    strVersion = version;
    // The "unchanged" answer has to count as a success, because the reply slot looks for its code
    // only among succeeded replies. It is therefore accepted next to 0 before the request goes
    // out.
    m_call.setAcceptedCodes({ 0, kListUnchanged });
    // Encoded like every other value; a version of digits goes out unchanged.
    send(getUrlCenterAttentionQueryAttentionPeople(),
         ServiceClientCall::Form().text(QStringLiteral("version"), version),
         &HttpConernOperation::slot_queryConcernPeopleListFinished);
}

void HttpConernOperation::queryConcernMessageList(qint64 startTime, int pageSize)
{
    IMLOG_DEBUG << "Entry HttpConernOperation::queryConcernMessageList,nPageNo:" << startTime
                << " nPageSize:" << pageSize;
    operateType = QueryMessageList;
    send(getUrlCenterAttentionQueryAttentionMessage(),
         ServiceClientCall::Form()
             .number(QStringLiteral("startTime"), startTime)
             .number(QStringLiteral("pageSize"), pageSize),
         &HttpConernOperation::slot_queryConcernMessageListFinished);
}

void HttpConernOperation::sendConcernMessageList(QString sessionIds)
{
    IMLOG_DEBUG << "Entry HttpConernOperation::sendConcernMessageList,strSessionSeqIds:"
                << sessionIds;
    operateType = SendReceipt;
    // Counted here and not in the reply slot, because the resend comes through this method as
    // well; the first send makes it 1. The ids are kept for that resend.
    ++sendCount;
    strSessionSeqIds = sessionIds;
    send(getUrlCenterAttentionAttentionSessionReceipt(),
         ServiceClientCall::Form()
             .text(QStringLiteral("sessionId"), sessionIds)
             .text(QStringLiteral("source"), QStringLiteral("pc")),
         &HttpConernOperation::slot_sendConcernMessageListFinished);
}

void HttpConernOperation::deleteConcernMsg(int type, QString msg)
{
    IMLOG_DEBUG << "Entry HttpConernOperation::deleteConcernMsg,strSessionSeqId:" << msg
                << " nType" << type;
    operateType = DeleteMessage;
    ServiceClientCall::Form body;
    body.number(QStringLiteral("type"), type);
    // Only type 3 carries a message and stores it. For another type the form has no "msg", and the
    // result signal hands out strSessionSeq as it was, which is empty on a new object.
    if (type == 3) {
        strSessionSeq = msg;
        body.text(QStringLiteral("msg"), msg);
    }
    send(getUrlCenterAttentionDeleteAttentionMessage(), body,
         &HttpConernOperation::slot_deleteConcernMsgFinished);
}

void HttpConernOperation::queryConcernTopSessions()
{
    IMLOG_DEBUG << "Entry HttpConernOperation::queryConcernTopSessions";
    operateType = QueryTopSessions;
    send(getUrlCenterAttentionTopSessions(), ServiceClientCall::Form(),
         &HttpConernOperation::slot_queryConcernTopSessionsFinished);
}

// A slot that gets nothing back must return at once, without emitting or calling m_call.end(): the
// call has ended already, and going on would report a second result.
std::optional<ServiceClientCall::Reply> HttpConernOperation::takeReply(QNetworkReply *reply,
                                                                       const char *slotName)
{
    std::optional<ServiceClientCall::Reply> taken = m_call.takeReply(reply);
    if (taken)
        IMLOG_DEBUG << slotName << ",httpStatusCode=" << taken->statusText();
    return taken;
}

void HttpConernOperation::slot_operateConcernPeopleFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_operateConcernPeopleFinished");
    if (!reply)
        return;
    // A refusal replaces the caller's type with kRefusedType, so a receiver can tell it from other
    // failures, which report false with the type as it was sent. With type 1, a refusal yields
    // (false, ids, 3) and a time-out (false, ids, 1).
    if (reply->outcome() == ServiceClientCall::Refused)
        nType = kRefusedType;
    emit signal_operateConcernPeopleFinished(reply->succeeded(), strOperateJids, nType);
    m_call.end();
}

void HttpConernOperation::slot_queryConcernPeopleListFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_queryConcernPeopleListFinished");
    if (!reply)
        return;
    bool success = false;
    QStringList concerned;
    if (reply->succeeded() && reply->code() == kListUnchanged) {
        // The list stays empty and strVersion keeps the caller's value. A receiver must compare
        // versions before it takes the empty list to mean that nobody is attended.
        success = true;
    } else if (reply->succeeded()) {
        const Json::Value &data = reply->root()["data"];
        JsonReader reader(data);
        // A null "data" is a valid answer with version 0 and no ids.
        const qint64 version = data.isNull() ? 0 : reader.readInt64("version");
        // Looking up a key in a Json::Value that is neither an object nor null is an error in
        // JsonCpp, hence the isObject() test; the null value used instead reads as an empty list.
        success = (data.isNull() || !reader.failed())
            && readTexts(data.isObject() ? data["userIdList"] : Json::Value(), &concerned);
        // The version moves on only together with a list that was read. After a failure the signal
        // carries the version the caller already had, so its next query still asks for the missed
        // changes.
        if (success)
            strVersion = QString::number(version);
        else
            concerned.clear();
    }
    emit signal_queryConcernPeopleListFinished(success, concerned, strVersion);
    m_call.end();
}

void HttpConernOperation::slot_queryConcernMessageListFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_queryConcernMessageListFinished");
    if (!reply)
        return;
    QList<ConcernMessageData> messages;
    QString error;
    // The reader runs only on a succeeded reply, so the error text stays empty, and nothing is
    // logged below, when the request itself failed.
    const bool success = reply->succeeded()
        && ConcernMessageReader::read(reply->root()["data"], ConcernMessageReader::kAttention,
                                      &messages, &error);
    if (!error.isEmpty())
        IMLOG_INFO << "slot_queryConcernMessageListFinished unreadable reply: " << error;
    emit signal_queryConcernMessageListFinished(success, messages);
    m_call.end();
}

void HttpConernOperation::slot_sendConcernMessageListFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_sendConcernMessageListFinished");
    if (!reply)
        return;
    // Only a receipt the service read and refused is sent again.
    if (reply->outcome() == ServiceClientCall::Refused && sendCount < kMaxReceiptSends) {
        // Returns without m_call.end(), as the object has to live on for the next reply. Refusals
        // after sends 1 and 2 lead here; after send 3 the test 3 < 3 fails and the call ends.
        sendConcernMessageList(strSessionSeqIds);
        return;
    }
    m_call.end();
}

void HttpConernOperation::slot_deleteConcernMsgFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_deleteConcernMsgFinished");
    if (!reply)
        return;
    emit signal_deleteConcernMessageFinished(reply->succeeded(), strSessionSeq);
    m_call.end();
}

void HttpConernOperation::slot_queryConcernTopSessionsFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_queryConcernTopSessionsFinished");
    if (!reply)
        return;
    QStringList atSessions;
    QStringList attentionSessions;
    bool success = reply->succeeded();
    if (success) {
        // A "data" that is no object lists no session.
        const Json::Value &data = reply->root()["data"];
        // Both lists must read or neither is reported: a good "at" beside an "attention" that is a
        // plain text gives false and two empty lists. A missing key counts as an empty list.
        if (data.isObject())
            success = readTexts(data["at"], &atSessions)
                && readTexts(data["attention"], &attentionSessions);
        if (!success) {
            atSessions.clear();
            attentionSessions.clear();
        }
    }
    emit signal_queryConcernTopSessionsFinished(success, atSessions, attentionSessions);
    m_call.end();
}

void HttpConernOperation::slot_ReplyTimeOut()
{
    // False means there is no time-out to report, so nothing is emitted and the call is not ended
    // from here.
    if (!m_call.timeoutBegins())
        return;
    IMLOG_DEBUG << "enter fun slot_ReplyTimeOut operateType = " << operateType;
    // These signals take non-const references, which cannot bind to a temporary, so the empty
    // results need named variables. The top-sessions signal takes its lists by value and does
    // without.
    QStringList emptyList;
    QList<ConcernMessageData> emptyMessages;
    switch (operateType) {
    case OperatePeople:
        emit signal_operateConcernPeopleFinished(false, strOperateJids, nType);
        break;
    case QueryPeopleList:
        emit signal_queryConcernPeopleListFinished(false, emptyList, strVersion);
        break;
    case QueryMessageList:
        emit signal_queryConcernMessageListFinished(false, emptyMessages);
        break;
    case DeleteMessage:
        emit signal_deleteConcernMessageFinished(false, strSessionSeq);
        break;
    case QueryTopSessions:
        emit signal_queryConcernTopSessionsFinished(false, QStringList(), QStringList());
        break;
    default: // the receipt reports nothing
        break;
    }
    m_call.end();
}
