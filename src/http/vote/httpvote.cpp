/*
 * Sends one poll request and turns its outcome into the matching result signal. A public call
 * fills a form body and hands m_call the slot for the reply; that slot takes the reply, sorts its
 * status with columnOf, then lets a resolve method read it or emits the failure. List, details and
 * vote calls also start a timer, whose slot competes with the reply slot: the one that settles the
 * call emits, and the other returns early. Values that the signals repeat are kept in members
 * until then. finish comes last, after the signal.
 */
#include "vote/httpvote.h"

#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"

#include <QNetworkReply>
#include <QTimer>

namespace {

const char kVoteError[] = "lumex-vote-20001";

// Settings for m_call, which is built in the constructor's initializer list; hence a free function
// that needs nothing from the object.
ServiceClientCall::Options voteCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::SampleAndBusiness;
    // 480 and 999 are columns of each slot; a 302 is an ordinary failure.
    options.passportBranches = false;
    options.degradedBranch = false;
    // listTimer and voteTimer guard the three calls that have a time-out.
    options.guardMs = 0;
    return options;
}

// The flags travel as the words "true" and "false" in text fields, not as numbers.
QString voteFormFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

HttpVote::HttpVote(QObject *parent)
    : QObject(parent)
    , m_call(this, voteCallOptions())
    , listTimer(new QTimer(this))
    , voteTimer(new QTimer(this))
{
    // The timers are not single-shot and would fire again after each interval, so their slots stop
    // them before anything else.
    connect(listTimer, &QTimer::timeout, this, &HttpVote::slot_getVoteListTimeOut);
    connect(voteTimer, &QTimer::timeout, this, &HttpVote::slot_VoteTimeOut);
}

HttpVote::~HttpVote() = default;

ServiceClientCall::Request HttpVote::request(const QString &url) const
{
    ServiceClientCall::Request request;
    request.url = url;
    return request;
}

// Keeps nothing in members: the poll has no id yet, and the success signal takes it from the
// reply. No timer is started here either.
void HttpVote::createVote(const VoteCreateData &data)
{
    ServiceClientCall::Request request = this->request(getUrlCenterVoteCreateVote());
    request.body.text(QStringLiteral("voteTitle"), data.voteTitle)
        .number(QStringLiteral("voteType"), data.voteType)
        .number(QStringLiteral("endTime"), data.endTime)
        .number(QStringLiteral("voteResType"), data.voteResType)
        .text(QStringLiteral("sharingMode"), voteFormFlag(data.sharingMode))
        .number(QStringLiteral("voteSubType"), data.voteSubType)
        .text(QStringLiteral("anonYmous"), voteFormFlag(data.anonYmous))
        .text(QStringLiteral("sub"), writeVoteOptions(data.options));
    request.module = QStringLiteral("vote");
    request.activityName = QStringLiteral("vote");
    m_call.send(request, this, &HttpVote::slot_createVoteFinished);
}

void HttpVote::getVoteUser(const QString &voteId, const QString &optionId, int pageNo,
                           int pageSize)
{
    ServiceClientCall::Request request = this->request(getUrlCenterVoteQueryVoteUser());
    request.body.text(QStringLiteral("voteId"), voteId)
        .text(QStringLiteral("optionId"), optionId)
        .number(QStringLiteral("pageNo"), pageNo)
        .number(QStringLiteral("pageSize"), pageSize);
    m_call.send(request, this, &HttpVote::slot_getVoteUserFinished);
}

void HttpVote::getVoteInfo(const QString &voteId)
{
    // The reply and time-out slots put this id in their signal, so it has to be set before the
    // request goes out.
    strVoteId = voteId;
    ServiceClientCall::Request request = this->request(getUrlCenterVoteGetVoteInfo());
    request.body.text(QStringLiteral("voteId"), voteId);
    // The timer runs only when send reports that the request started; otherwise its expiry would
    // announce a time-out for a request that never ran.
    if (m_call.send(request, this, &HttpVote::slot_getVoteInfoFinished)) {
        // Both slots of this timer's users share one expiry slot, which reads this to choose the
        // signal. Leaving it out would report a details time-out as a list failure.
        m_listTimerOperation = InfoOperation;
        listTimer->start(TimeoutScale::scaled(kListTimeoutMs));
    }
}

void HttpVote::getVoteList(int pageNo, int pageSize, int type)
{
    // Success, failure and time-out signals all repeat the page, size and type, so that the
    // receiver can match them to its request.
    nPageNumber = pageNo;
    nPageSize = pageSize;
    nType = type;
    ServiceClientCall::Request request = this->request(getUrlCenterVoteGetVotelistByDetail());
    request.body.number(QStringLiteral("pageNo"), pageNo)
        .number(QStringLiteral("pageSize"), pageSize)
        .number(QStringLiteral("type"), type);
    if (m_call.send(request, this, &HttpVote::slot_getVoteListFinished)) {
        m_listTimerOperation = ListOperation;
        listTimer->start(TimeoutScale::scaled(kListTimeoutMs));
    }
}

void HttpVote::getVoteStatus(const QString &voteId)
{
    strVoteId = voteId;
    ServiceClientCall::Request request = this->request(getUrlCenterVoteQueryVoteStatus());
    request.body.text(QStringLiteral("voteId"), voteId);
    m_call.send(request, this, &HttpVote::slot_getVoteStatusFinished);
}

void HttpVote::removeVote(const QString &voteId)
{
    strVoteId = voteId;
    ServiceClientCall::Request request = this->request(getUrlCenterVoteRemoveVote());
    request.body.text(QStringLiteral("voteId"), voteId);
    request.module = QStringLiteral("vote");
    request.activityName = QStringLiteral("vote");
    m_call.send(request, this, &HttpVote::slot_removeVoteFinished);
}

// Several chosen options go into one field: the ids "a" and "b" are sent as "a,b". An id
// containing a comma would read as two.
void HttpVote::sendVoteResult(const QString &voteId, const QStringList &optionIds)
{
    strVoteId = voteId;
    ServiceClientCall::Request request = this->request(getUrlCenterVoteSendVoteResult());
    request.body.text(QStringLiteral("voteId"), voteId)
        .text(QStringLiteral("optionId"), optionIds.join(QLatin1Char(',')));
    // A vote has its own, shorter timer; as with the list, it starts only if the request did.
    if (m_call.send(request, this, &HttpVote::slot_sendVoteResultFinished))
        voteTimer->start(TimeoutScale::scaled(kVoteTimeoutMs));
}

// Sorts a reply by status and is not a pure lookup: a 480 also notifies the passport server. Call
// it once for each reply, or the server hears of the same expiry twice.
HttpVote::StatusColumn HttpVote::columnOf(const ServiceClientCall::Reply &reply)
{
    switch (reply.status()) {
    case 480:
        // The passport server may be absent; the status still counts as a failure then.
        if (CPassportLoginServer *server = HttpClientSupport::passportServer())
            server->UserOverdue();
        return OtherColumn;
    case 999:
        return DegradedColumn;
    // An Unreadable body at 200 counts as an answer on purpose: the resolve method then reports
    // the parse failure with status 200. Other non-answers at 200 go to OtherColumn and end as a
    // plain failure.
    case 200:
        // A reply the session marked as an expired login, or one cut short,
        // is no answer even at 200.
        return reply.isAnswer() || reply.outcome() == ServiceClientCall::Unreadable
            ? AnswerColumn
            : OtherColumn;
    default:
        return OtherColumn;
    }
}

// Closes the call after its signal went out. Both timers are stopped, whichever was used, so that
// none fires for a finished call; stopping an idle timer has no effect. Nothing should use the
// call after m_call.end().
void HttpVote::finish()
{
    listTimer->stop();
    voteTimer->stop();
    m_call.end();
}

// A failed list still carries the page, size and type that were asked for, with a count of 0 and
// no polls. `status` is 0 for a time-out and 200 for a reply that arrived but held no usable list.
void HttpVote::emitListFailure(int status)
{
    emit signal_getVoteListFinished(false, nType, nPageNumber, nPageSize, 0,
                                    QList<VoteInfoData>(), status);
}

void HttpVote::slot_getVoteListFinished(QNetworkReply *pReply)
{
    // Stopped before the reply is looked at, so the time-out cannot fire while a receiver of the
    // signal runs its own event loop.
    listTimer->stop();
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    // With no reply to take, the slot leaves without a signal and without finish.
    if (!reply)
        return;
    // The list has no branch of its own for a degraded service: a 999 takes the failure path and
    // reaches the receiver as the status.
    if (columnOf(*reply) == AnswerColumn) {
        resolveVoteListJson(*reply);
    } else {
        emitListFailure(reply->status());
        IMLOG_INFO << "HttpVote::slot_getVoteListFinished ERROR,投票列表获取失败,statusCode="
                   << reply->status();
    }
    finish();
}

void HttpVote::slot_getVoteInfoFinished(QNetworkReply *pReply)
{
    listTimer->stop();
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    switch (columnOf(*reply)) {
    case AnswerColumn:
        // The resolve method emits the signal on this path, success or not, so the slot must not
        // emit another.
        resolveVoteInfoJson(*reply);
        break;
    case DegradedColumn:
        emit signal_getVoteInfoFinished(false, strVoteId, VoteInfoData(), 999);
        IMLOG_INFO << "HttpVote::slot_getVoteInfoFinished ERROR,获取投票详情失败 服务降级,statusCode="
                   << 999;
        break;
    case OtherColumn:
        // Carries the actual status, for instance 480 for an expired login, or 0 when no HTTP
        // status came.
        emit signal_getVoteInfoFinished(false, strVoteId, VoteInfoData(), reply->status());
        IMLOG_INFO << "HttpVote::slot_getVoteInfoFinished ERROR,获取投票详情失败,statusCode="
                   << reply->status();
        break;
    }
    finish();
}

void HttpVote::slot_createVoteFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    switch (columnOf(*reply)) {
    case AnswerColumn:
        resolveCreateVoteJson(*reply);
        break;
    case DegradedColumn:
        emit signal_createVoteFinished(false, QString(), 999);
        IMLOG_INFO << "HttpVote::slot_createVoteFinished ERROR,服务降级,http返回码为" << 999;
        break;
    case OtherColumn:
        // The monitor gets the reply's body along with the error code. The degraded case above
        // ends without this report.
        m_call.reportBusiness(QLatin1String(kVoteError), reply->bodyText());
        emit signal_createVoteFinished(false, QString(), reply->status());
        IMLOG_INFO << "HttpVote::slot_createVoteFinished ERROR,发布投票提交投票信息到服务端,http返回码为"
                   << reply->status();
        break;
    }
    finish();
}

void HttpVote::slot_removeVoteFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    switch (columnOf(*reply)) {
    case AnswerColumn:
        // Reached only with status 200; whether the poll is really gone depends on the code inside
        // the body.
        resolveRemoveVoteJson(*reply);
        break;
    case DegradedColumn:
        emit signal_removeVoteFinished(false, strVoteId, 999);
        IMLOG_INFO << "HttpVote::slot_removeVoteFinished ERROR,服务降级，http返回码为" << 999;
        break;
    case OtherColumn:
        emit signal_removeVoteFinished(false, strVoteId, reply->status());
        IMLOG_INFO << "HttpVote::slot_removeVoteFinished ERROR,删除投票失败，http返回码为"
                   << reply->status();
        break;
    }
    finish();
}

void HttpVote::slot_sendVoteResultFinished(QNetworkReply *pReply)
{
    // Only the vote timer can be running here, since an object makes one call.
    voteTimer->stop();
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    switch (columnOf(*reply)) {
    case AnswerColumn:
        // On success the signal brings the poll's new state, so the receiver need not ask for the
        // details again.
        resolveVoteResultJson(*reply);
        break;
    case DegradedColumn:
        emit signal_sendVoteResultFinished(false, strVoteId, VoteInfoData(), 999);
        IMLOG_INFO << "HttpVote::slot_sendVoteResultFinished "
                      "ERROR,发送投票结果到服务器失败,服务降级，http返回码为"
                   << 999;
        break;
    case OtherColumn:
        emit signal_sendVoteResultFinished(false, strVoteId, VoteInfoData(), reply->status());
        IMLOG_INFO << "HttpVote::slot_sendVoteResultFinished ERROR,发送投票结果到服务器失败，http返回码为"
                   << reply->status();
        break;
    }
    finish();
}

void HttpVote::slot_getVoteStatusFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    if (columnOf(*reply) == AnswerColumn) {
        resolveVoteStatusJson(*reply);
    } else {
        // This signal has no room for an HTTP status, so each failure, a 480 or 999 included,
        // becomes -1; the status goes to the log alone.
        emit signal_getVoteStatusFinished(-1, strVoteId);
        IMLOG_INFO << "HttpVote::slot_getVoteStatusFinished ERROR,获取当前投票有效性状态,http返回码为"
                   << reply->status();
    }
    finish();
}

void HttpVote::slot_getVoteListTimeOut()
{
    listTimer->stop();
    // False means the time-out has nothing to settle; emitting anyway could give the caller a
    // second result.
    if (!m_call.timeoutBegins())
        return;
    // A timed-out call has no reply slot to follow, so its sample is reported here, before finish
    // ends the call.
    m_call.reportTimeoutSample();
    // The details share the list's timer; each hears its own failure.
    if (m_listTimerOperation == InfoOperation) {
        emit signal_getVoteInfoFinished(false, strVoteId, VoteInfoData(), 0);
        IMLOG_INFO << "HttpVote::slot_getVoteListTimeOut(),请求投票详情超时.";
    } else {
        emitListFailure(0);
        IMLOG_INFO << "HttpVote::slot_getVoteListTimeOut(),请求投票列表超时.";
    }
    finish();
}

void HttpVote::slot_getVoteUserFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    // Neither branch logs. On failure the third argument, the service's own code, stays 0 and the
    // fourth holds the HTTP status.
    if (columnOf(*reply) == AnswerColumn)
        resolveVoteUserJson(*reply);
    else
        emit signal_getVoteUserFinished(false, QList<VoteOptionSelectInfo>(), 0, reply->status());
    finish();
}

void HttpVote::slot_VoteTimeOut()
{
    voteTimer->stop();
    // Same guard as for the list: a vote already settled gets no second signal.
    if (!m_call.timeoutBegins())
        return;
    m_call.reportTimeoutSample();
    // Status 0 as for every other time-out: no answer came.
    emit signal_sendVoteResultFinished(false, strVoteId, VoteInfoData(), 0);
    IMLOG_INFO << "HttpVote::slot_VoteTimeOut(),发送投票结果超时.";
    finish();
}
