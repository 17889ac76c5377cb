/*
 * Fetches and deletes server-side chat history and checks whether sent messages reached the
 * service, one operation per object. Each public call stores what its answer will need, posts a
 * form through the shared send, and has its own reply slot; the slot takes the reply through
 * takeReply, emits the result where there is one, and calls finish. Queries also run a timer whose
 * slot emits the failure result instead. The finished flag, set once by finish, keeps a late reply
 * or time-out from answering again. Only the history fetch sends again after a bad status, so its
 * arguments are kept as members.
 */
#include "message/httphistorymsg.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "message/serverhistoryreader.h"
#include "monitor/monitorrecord.h"
#include "records/messages/seqrange.h"
#include "records/messages/sessiondata.h"
#include "json/jsonreader.h"

#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

// The result types of the signals, known by name for queued connections and
// signal spies.
[[maybe_unused]] static const int httpHistoryMsgMetaTypeIds[] = {
    qRegisterMetaType<ServerMessageData>("ServerMessageData"),
    qRegisterMetaType<QList<ServerMessageData>>("QList<ServerMessageData>"),
    qRegisterMetaType<QMap<QString, bool>>(),
};

namespace {

// Null when there is no application context or it has no passport server; callers test the result
// and then skip the login step, but still complete the request.
CPassportLoginServer *historyPassportHolder()
{
    AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

} // namespace

HttpHistoryMsg::HttpHistoryMsg(QObject *parent, QNetworkAccessManager *manager)
    : QObject(parent)
    , m_session(new CHttpSession(this))
    , m_serverMessageTimer(new QTimer(this))
    , m_sendResultTimer(new QTimer(this))
    , m_msgListSendResultTimer(new QTimer(this))
{
    Q_UNUSED(manager)
    connect(m_serverMessageTimer, &QTimer::timeout, this,
            &HttpHistoryMsg::slot_getServerMessageTimeOut);
    connect(m_sendResultTimer, &QTimer::timeout, this,
            &HttpHistoryMsg::slot_getNotReceiptMessageSendResultTimeOut);
    connect(m_msgListSendResultTimer, &QTimer::timeout, this,
            &HttpHistoryMsg::slot_getNotReceiptMsgListSendResultTimeOut);
}

HttpHistoryMsg::~HttpHistoryMsg() = default;

void HttpHistoryMsg::getServerMessage(const QString &sessionId,
                                      const QList<QPair<qint64, qint64>> &seqRegions,
                                      const QString &fromClass)
{
    // On a retry the arguments are references to these same members, so the assignments leave the
    // values unchanged.
    m_sessionId = sessionId;
    m_seqRegions = seqRegions;
    m_fromClass = fromClass;
    QList<SeqRange> ranges;
    ranges.reserve(m_seqRegions.size());
    for (const auto &region : qAsConst(m_seqRegions))
        ranges.append(SeqRange(region.first, region.second));
    send(getUrlCenterMessageSearchById(),
         { { QStringLiteral("sessionId"), m_sessionId },
           { QStringLiteral("seqRegion"), SessionData::rangesToString(ranges) } },
         &HttpHistoryMsg::slot_getServerMessageFinished, m_serverMessageTimer);
    // Counts this send. retryServerMessage adds one more of its own, and its limit depends on both
    // increments.
    ++m_requestCount;
}

void HttpHistoryMsg::deleteMessageBySequence(const QString &sessionId, const QString &startSeq,
                                             const QString &endSeq)
{
    // The null timer means no time-out slot of this class will end a deletion; it ends when the
    // session delivers the reply.
    send(getUrlCenterMessageDelete(),
         { { QStringLiteral("sessionId"), sessionId },
           { QStringLiteral("startSeq"), startSeq },
           { QStringLiteral("endSeq"), endSeq },
           { QStringLiteral("opResource"), QStringLiteral("pc") } },
         &HttpHistoryMsg::slot_deleteMessageBySequencFinished, nullptr);
}

void HttpHistoryMsg::deleteMessageBySequenceList(const QString &sessionId,
                                                 const QStringList &seqList)
{
    send(getUrlCenterMessageDeleteBySeqList(),
         { { QStringLiteral("sessionId"), sessionId },
           { QStringLiteral("seqList"), seqList.join(QLatin1Char(',')) },
           { QStringLiteral("opResource"), QStringLiteral("pc") } },
         &HttpHistoryMsg::slot_deleteMessageBySequenceListFinished, nullptr);
}

void HttpHistoryMsg::deleteMessageByTime(const QString &sessionId, const QString &startTime,
                                         const QString &endTime)
{
    send(getUrlCenterMessageDeleteByTime(),
         { { QStringLiteral("sessionId"), sessionId },
           { QStringLiteral("startTime"), startTime },
           { QStringLiteral("endTime"), endTime },
           { QStringLiteral("opResource"), QStringLiteral("pc") } },
         &HttpHistoryMsg::slot_deleteMessageByTimeFinished, nullptr);
}

void HttpHistoryMsg::getNotReceiptMessageSendResult(const MessageData &message)
{
    // The whole message is kept because the result signal hands it back, on a reply as well as on
    // a time-out.
    m_messageData = message;
    send(getUrlCenterMessageCheckStatus(),
         { { QStringLiteral("msgId"), messageIdOf(m_messageData) } },
         &HttpHistoryMsg::slot_getNotReceiptMessageSendResultFinished, m_sendResultTimer);
}

void HttpHistoryMsg::getNotReceiptMsgListSendResult(const QString &sessionId,
                                                    const QStringList &msgIds)
{
    m_sessionId = sessionId;
    send(getUrlCenterMessageCheckMessageStatusList(),
         { { QStringLiteral("msgIds"), msgIds.join(QLatin1Char(',')) } },
         &HttpHistoryMsg::slot_getNotReceiptMsgListSendResultFinished, m_msgListSendResultTimer);
}

QString HttpHistoryMsg::messageIdOf(const MessageData &message)
{
    // The chat plug-ins keep a message's id in its first text.
    return message.msgText1;
}

bool HttpHistoryMsg::readStatusList(const QByteArray &body, int *code,
                                    QMap<QString, bool> *statuses)
{
    // The body is wrapped as if it came with status 200, so this function judges the content
    // alone; the caller has already checked the real status. It needs no object state.
    const HttpReplyReader reply(200, body);
    // A missing code reads as 0.
    const HttpReplyReader::ResultCode result = reply.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    if (!result.ok)
        return false;
    const Json::Value &data = reply.root()["data"];
    // A missing or null data is accepted and gives an empty map. An object, text or number in its
    // place makes the read fail.
    if (!data.isNull() && !data.isArray())
        return false;
    QMap<QString, bool> read;
    for (const Json::Value &element : data) {
        JsonReader r(element);
        const QString id = r.readText("msgId");
        const bool reached = r.readBool("status");
        // One bad element rejects the whole list, so the caller cannot mistake a partial map for a
        // full answer. If an id occurs twice, the later status wins.
        if (r.failed())
            return false;
        read.insert(id, reached);
    }
    *code = int(result.number);
    *statuses = read;
    // The outputs are written only on success. True means the body was readable, not that the
    // service agreed: a code other than 0 also arrives here, and the caller must test it.
    return true;
}

// Builds the form body in field order, such as sessionId=s1&startSeq=5&endSeq=9, fills the
// monitoring record and posts. Only values are percent-encoded, so field names must be plain
// literals. The slot has to match the operation, because it decides which signal the caller gets.
void HttpHistoryMsg::send(const QString &url, const Fields &fields, ReplySlot slot, QTimer *timer)
{
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url, QUrl::TolerantMode));
    QStringList pairs;
    for (const auto &field : fields)
        pairs << field.first + QLatin1Char('=') + HttpClientSupport::percentEncoded(field.second);
    const QString body = pairs.join(QLatin1Char('&'));

    // Start time, URL and body are stored anew for each send, so a retry is measured from its own
    // start.
    m_startMs = HttpClientSupport::nowMs();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = url;
    m_monitorRecord.requestBody = body;
    if (AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    // A retry connects the same session to the same slot again. The unique connection keeps this
    // at one; with two, a single reply would run the slot twice. A second operation of another
    // kind on this object would leave both slots connected, hence one operation per object.
    connect(m_session, &CHttpSession::finished, this, slot, Qt::UniqueConnection);
    m_session->post(request, body);
    // The timer repeats by default, so the code that handles the reply or the time-out has to stop
    // it. A retry starts it afresh and so gets the full limit again.
    if (timer)
        timer->start(TimeoutScale::scaled(kTimeoutMs));
}

std::optional<HttpReplyReader> HttpHistoryMsg::takeReply(QNetworkReply *reply, QTimer *timer)
{
    // The operation has already been answered, so the reply is only released. The empty result
    // tells the slot to return without emitting.
    if (m_finished) {
        reply->deleteLater();
        return std::nullopt;
    }
    if (timer)
        timer->stop();
    // The reader takes what it needs from the reply before deleteLater is called. Every reply
    // taken here is reported as its own sample, so a fetch that needs three sends gives three
    // samples.
    HttpReplyReader reader(reply);
    HttpClientSupport::fillSample(&m_monitorRecord, m_startMs, reader);
    m_monitorRecord.statusCode = QString::number(reader.status());
    HttpClientSupport::reportSample(&m_monitorRecord);
    reply->deleteLater();
    return reader;
}

// Shared first half of the time-out slots: it stops the repeating timer, reports the sample as an
// error and drops the request. It neither emits nor finishes; the calling slot must do both
// afterwards, since the result signal differs by operation.
void HttpHistoryMsg::timedOut(QTimer *timer)
{
    timer->stop();
    m_monitorRecord.errorCode = QStringLiteral("103");
    m_monitorRecord.errorText = QStringLiteral("Http请求超时!");
    HttpClientSupport::reportSample(&m_monitorRecord);
    // The request in flight is given up with the client.
    m_session->dropReply();
}

void HttpHistoryMsg::finish()
{
    // The flag is set at once, but deleteLater destroys the object only when control is back in
    // the event loop. That is why callers may still read members for their log lines after this
    // call.
    m_finished = true;
    m_serverMessageTimer->stop();
    m_sendResultTimer->stop();
    m_msgListSendResultTimer->stop();
    deleteLater();
}

void HttpHistoryMsg::emitHistoryFailure()
{
    emit signal_getServerMessageFinished(false, m_sessionId, m_fromClass,
                                         QList<ServerMessageData>());
}

void HttpHistoryMsg::emitStatusListFailure()
{
    emit signal_getNotReceiptMsgListSendResultFinished(false, m_sessionId, QMap<QString, bool>());
}

void HttpHistoryMsg::slot_getServerMessageFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(pReply, m_serverMessageTimer);
    if (!reader)
        return;
    const int status = reader->status();
    // A 200 ends the fetch whether or not its body can be read; an unreadable body is not fetched
    // again. A 302 asks for new login data and then retries, a 480 reports the expired user and
    // gives up, and any other status simply retries.
    switch (status) {
    case 200: {
        QList<ServerMessageData> messages;
        if (ServerHistoryReader::read(reader->body(), &messages)) {
            emit signal_getServerMessageFinished(true, m_sessionId, m_fromClass, messages);
        } else {
            emitHistoryFailure();
            IMLOG_INFO << "getServerMessage Error,json解析失败,"
                       << "sessionId=" << m_sessionId;
        }
        finish();
        break;
    }
    case 302:
        if (CPassportLoginServer *holder = historyPassportHolder())
            holder->ManualRefreshAuthID();
        retryServerMessage(status);
        break;
    case 480:
        if (CPassportLoginServer *holder = historyPassportHolder())
            holder->UserOverdue();
        emitHistoryFailure();
        finish();
        break;
    default:
        retryServerMessage(status);
        break;
    }
}

// Sends the stored request again or gives up with the failure signal. The counter is 1 after the
// first send, 3 after the first retry and 5 after the second; a third bad status finds 5 > 3 and
// ends the fetch. Changing either increment changes the number of sends.
void HttpHistoryMsg::retryServerMessage(int status)
{
    // The counter rises by two per retry: three sends at most.
    if (m_requestCount > 3) {
        emitHistoryFailure();
        finish();
    } else {
        ++m_requestCount;
        getServerMessage(m_sessionId, m_seqRegions, m_fromClass);
    }
    IMLOG_INFO << "getServerMessage ERRORcode:" << status << " sessionId=" << m_sessionId;
}

// Common end of the three deletions. No signal is emitted: a 480 goes to the passport server,
// another status than 200 goes to the log, and the reply's own result code is not looked at.
void HttpHistoryMsg::finishDelete(const HttpReplyReader &reader, const QString &failureText)
{
    const int status = reader.status();
    if (status == 480) {
        if (CPassportLoginServer *holder = historyPassportHolder())
            holder->UserOverdue();
    } else if (status != 200) {
        IMLOG_INFO << failureText << status;
    }
    finish();
}

void HttpHistoryMsg::slot_deleteMessageBySequencFinished(QNetworkReply *pReply)
{
    if (const std::optional<HttpReplyReader> reader = takeReply(pReply, nullptr))
        finishDelete(*reader,
                     QStringLiteral("slot_deleteMessageBySequencFinished "
                                    "ERROR,根据sequence删除历史消息失败，http返回码为"));
}

void HttpHistoryMsg::slot_deleteMessageByTimeFinished(QNetworkReply *pReply)
{
    if (const std::optional<HttpReplyReader> reader = takeReply(pReply, nullptr))
        finishDelete(*reader,
                     QStringLiteral("slot_deleteMessageByTimeFinished "
                                    "ERROR,根据time删除历史消息失败，http返回码为"));
}

void HttpHistoryMsg::slot_deleteMessageBySequenceListFinished(QNetworkReply *pReply)
{
    if (const std::optional<HttpReplyReader> reader = takeReply(pReply, nullptr))
        finishDelete(*reader,
                     QStringLiteral("slot_deleteMessageBySequenceListFinished "
                                    "ERROR,根据seq列表删除历史消息失败，http返回码为"));
}

void HttpHistoryMsg::slot_getNotReceiptMessageSendResultFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(pReply, m_sendResultTimer);
    if (!reader)
        return;
    // 200 means the message reached the service; anything else asks the
    // caller to mark it failed, which the user can send again.
    if (reader->status() == 200) {
        // The flag here means "mark as failed", the reverse of the success flag in the other
        // result signals: false is the good outcome.
        emit signal_getNotReceiptMessageSendResultFinished(false, m_messageData);
    } else {
        emit signal_getNotReceiptMessageSendResultFinished(true, m_messageData);
        IMLOG_INFO << "slot_getNotReceiptMessageSendResultFinished "
                      "ERROR,获取消息是否发送到服务端失败，http返回码为"
                   << reader->status();
    }
    finish();
}

void HttpHistoryMsg::slot_getNotReceiptMsgListSendResultFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(pReply, m_msgListSendResultTimer);
    if (!reader)
        return;
    if (reader->status() != 200) {
        IMLOG_INFO << "slot_getNotReceiptMsgListSendResultFinished "
                      "ERROR,获取消息是否发送到服务端失败，http返回码为"
                   << reader->status();
        emitStatusListFailure();
        finish();
        return;
    }
    int code = 0;
    QMap<QString, bool> statuses;
    // Three outcomes follow: an unreadable body and a non-zero code both give the failure signal
    // with an empty map, and code 0 gives the statuses, which may be empty too.
    if (!readStatusList(reader->body(), &code, &statuses)) {
        IMLOG_INFO << "resolveGetMsgListJson Error,json解析失败,"
                   << "sessionId=" << m_sessionId;
        emitStatusListFailure();
    } else if (code != 0) {
        IMLOG_INFO << "resolveGetMsgListJson Error,json解析失败,"
                   << "sessionId=" << m_sessionId << "nCode" << code;
        emitStatusListFailure();
    } else {
        emit signal_getNotReceiptMsgListSendResultFinished(true, m_sessionId, statuses);
    }
    finish();
}

void HttpHistoryMsg::slot_getServerMessageTimeOut()
{
    if (m_finished)
        return;
    // A time-out ends the fetch at once, even if retries are left. The request is dropped before
    // the failure is emitted, so its reply cannot compete with this answer.
    timedOut(m_serverMessageTimer);
    emitHistoryFailure();
    finish();
    IMLOG_INFO << "slot_getServerMessageTimeOut(),请求消息超时,sessionid is=" << m_sessionId;
}

void HttpHistoryMsg::slot_getNotReceiptMessageSendResultTimeOut()
{
    if (m_finished)
        return;
    timedOut(m_sendResultTimer);
    // With no answer the message's fate is unknown, so it is treated as failed: true asks the
    // caller to mark it so.
    emit signal_getNotReceiptMessageSendResultFinished(true, m_messageData);
    finish();
    IMLOG_INFO << "slot_getNotReceiptMessageSendResultTimeOut(),请求消息超时,"
                  "messageId is="
               << messageIdOf(m_messageData);
}

void HttpHistoryMsg::slot_getNotReceiptMsgListSendResultTimeOut()
{
    if (m_finished)
        return;
    timedOut(m_msgListSendResultTimer);
    // The caller gets an empty map, so a time-out says nothing about any single message id.
    emitStatusListFailure();
    finish();
    IMLOG_INFO << "slot_getNotReceiptMsgListSendResultTimeOut(),请求消息超时,"
                  "sessionId is="
               << m_sessionId;
}
