/*
 * Sends one mentions request and turns its reply or its time-out into a result signal. An
 * operation stores its type and whatever the answer will need, then posts through the shared call
 * object, which later runs either the operation's reply slot or the common time-out slot. Each
 * slot first asks the call object whether it may go on, and finishes with end() unless the receipt
 * is being sent again.
 */
#include "attention/httpatme.h"

#include "attention/concernmessagereader.h"
#include "constants/endpointregistry.h"
#include "log/clogmanger.h"

#include <QNetworkReply>

namespace {

enum AtMeOperation { QueryMentions = 0, SendMentionReceipt = 1, RemoveMentions = 2 };

// The remove type that names one session.
const int kRemoveSession = 1;

// Given to the call object at construction, so these options hold for all three operations.
ServiceClientCall::Options mentionCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::NoMonitor;
    options.passportBranches = false;
    return options;
}

} // namespace

HttpAtMe::HttpAtMe(QObject *parent)
    : QObject(parent)
    , m_call(this, mentionCallOptions())
{
    // One time-out slot serves every operation, which is why each of them records its operateType
    // before sending.
    m_call.setTimeoutSlot(this, &HttpAtMe::slot_ReplyTimeOut);
}

HttpAtMe::~HttpAtMe() = default;

void HttpAtMe::send(const QString &url, const ServiceClientCall::Form &body,
                    void (HttpAtMe::*replySlot)(QNetworkReply *))
{
    ServiceClientCall::Request request;
    request.url = url;
    request.body = body;
    m_call.send(request, this, replySlot);
}

void HttpAtMe::queryAtMeMessageList(qint64 startTime, int pageSize)
{
    IMLOG_DEBUG << "Entry HttpAtMe::queryAtMeMessageList,strTime:" << startTime
                << " nPageSize:" << pageSize;
    operateType = QueryMentions;
    send(getUrlCenterAtQueryAtMessage(),
         ServiceClientCall::Form()
             .number(QStringLiteral("startTime"), startTime)
             .number(QStringLiteral("pageSize"), pageSize),
         &HttpAtMe::slot_queryAtMeMessageListFinished);
}

void HttpAtMe::sendAtMeMessageList(QString sessionIds)
{
    IMLOG_DEBUG << "Entry HttpAtMe::sendAtMeMessageList,strSessionSeqIds:" << sessionIds;
    operateType = SendMentionReceipt;
    // Counts the first send as well as the repeats and is not reset, so the limit holds for the
    // life of the object. With a limit of 3, refusals at counts 1 and 2 lead to another send, and
    // a refusal at 3 ends the call.
    ++sendCount;
    // Kept because the reply slot needs the same ids to repeat the receipt.
    strSessionSeqIds = sessionIds;
    send(getUrlCenterAtAtSessionReceipt(),
         ServiceClientCall::Form()
             .text(QStringLiteral("sessionId"), sessionIds)
             .text(QStringLiteral("source"), QStringLiteral("pc")),
         &HttpAtMe::slot_sendAtMeMessageListFinished);
}

void HttpAtMe::deleteAtMeMessage(int removeType, QString sessionId)
{
    IMLOG_DEBUG << "Entry HttpAtMe::deleteAtMeMessage,strRemoveType:" << removeType;
    operateType = RemoveMentions;
    ServiceClientCall::Form body;
    body.number(QStringLiteral("type"), removeType);
    // For other types no session id is sent, and strSessionSeq keeps its previous value, which is
    // what the result signal will carry.
    if (removeType == kRemoveSession) {
        strSessionSeq = sessionId;
        body.text(QStringLiteral("sessionId"), sessionId);
    }
    send(getUrlCenterAtRemoveAtMessage(), body, &HttpAtMe::slot_deleteAtMeMessage);
}

// An empty result tells the slot to return at once, with neither a signal nor end().
std::optional<ServiceClientCall::Reply> HttpAtMe::takeReply(QNetworkReply *reply,
                                                            const char *slotName)
{
    std::optional<ServiceClientCall::Reply> taken = m_call.takeReply(reply);
    if (taken)
        IMLOG_DEBUG << slotName << ",httpStatusCode=" << taken->statusText();
    return taken;
}

void HttpAtMe::slot_queryAtMeMessageListFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_queryAtMeMessageListFinished");
    if (!reply)
        return;
    QList<ConcernMessageData> messages;
    QString error;
    // The data is read only after a successful reply, so the error text stays empty for a refused
    // one and the log line below appears only for data that could not be read.
    const bool success = reply->succeeded()
        && ConcernMessageReader::read(reply->root()["data"], ConcernMessageReader::kMention,
                                      &messages, &error);
    if (!error.isEmpty())
        IMLOG_INFO << "slot_queryAtMeMessageListFinished unreadable reply: " << error;
    emit signal_queryAtMeMessageListFinished(success, messages);
    m_call.end();
}

void HttpAtMe::slot_sendAtMeMessageListFinished(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_sendAtMeMessageListFinished");
    if (!reply)
        return;
    // Only a receipt the service read and refused is sent again.
    if (reply->outcome() == ServiceClientCall::Refused && sendCount < kMaxReceiptSends) {
        // Returns without end(), since the same call object carries the repeated send and its
        // reply comes back to this slot.
        sendAtMeMessageList(strSessionSeqIds);
        return;
    }
    m_call.end();
}

void HttpAtMe::slot_deleteAtMeMessage(QNetworkReply *pRply)
{
    const auto reply = takeReply(pRply, "slot_deleteAtMeMessage");
    if (!reply)
        return;
    // The signal takes a non-const reference to the member itself, so a directly connected
    // receiver that changes it changes this object. It is emitted before end().
    emit signal_deleteAtMeMessageFinished(reply->succeeded(), strSessionSeq);
    m_call.end();
}

void HttpAtMe::slot_ReplyTimeOut()
{
    // When the call object declines the time-out, nothing is emitted and the call is not ended
    // here.
    if (!m_call.timeoutBegins())
        return;
    IMLOG_DEBUG << "enter fun slot_ReplyTimeOut operateType = " << operateType;
    // A named list is needed because the signal takes a non-const reference, which cannot bind to
    // a temporary.
    QList<ConcernMessageData> emptyMessages;
    switch (operateType) {
    case QueryMentions:
        emit signal_queryAtMeMessageListFinished(false, emptyMessages);
        break;
    case RemoveMentions:
        emit signal_deleteAtMeMessageFinished(false, strSessionSeq);
        break;
    // A receipt that times out is not repeated either, because only the reply slot sends again.
    default: // the receipt reports nothing
        break;
    }
    m_call.end();
}
