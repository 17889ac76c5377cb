/*
 * Sends one form-encoded post per client, either a confirmation or a state query, and turns the
 * JSON reply into result signals. Both public calls store their arguments before send(), because
 * slot_timeout() repeats the operation from those members alone. A reply passes through
 * takeReply(), which stops the timer and reports the sample, then through a static reader of the
 * body, and the slot chosen at send() emits the outcome. m_finished is the shared end mark: once
 * finish() has set it, a late reply or time-out emits nothing.
 */
#include "message/httpopenplatform.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/monitorrecord.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

// The result type of the query, known by name for queued connections and
// signal spies.
[[maybe_unused]] static const int httpOpenPlatFormMetaTypeIds[] = {
    qRegisterMetaType<QMap<QString, int>>(),
};

namespace {

// The integer "code" of a reply's object, a missing one read as 0; false for
// any other code than an int (HttpReplyReader::resultCode).
bool sysMsgCode(const HttpReplyReader &reply, int *code)
{
    // A missing code passes as 0, so the reply {} counts as a success in both readers: a
    // confirmation goes through and a query yields an empty map.
    const HttpReplyReader::ResultCode result = reply.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    if (!result.ok)
        return false;
    *code = int(result.number);
    return true;
}

} // namespace

HttpOpenPlatForm::HttpOpenPlatForm(QObject *parent, QNetworkAccessManager *manager)
    : QObject(parent)
    , m_session(new CHttpSession(this))
    , m_timer(new QTimer(this))
{
    Q_UNUSED(manager)
    connect(m_timer, &QTimer::timeout, this, &HttpOpenPlatForm::slot_timeout);
}

HttpOpenPlatForm::~HttpOpenPlatForm() = default;

void HttpOpenPlatForm::comfirmApply(const QString &reqId, const QString &seqId, const QString &type,
                                    const QString &status)
{
    // On a resend the arguments refer to these same members, so the assignments leave them
    // unchanged. m_funType tells slot_timeout() which of the two calls to repeat.
    m_funType = FunConfirm;
    m_reqId = reqId;
    m_seqId = seqId;
    m_status = status;
    m_type = type;
    send(getUrlCenterSysmsgComfirmApply(),
         QStringLiteral("reqId=") + HttpClientSupport::percentEncoded(m_reqId)
             + QStringLiteral("&seqId=") + HttpClientSupport::percentEncoded(m_seqId)
             + QStringLiteral("&status=") + HttpClientSupport::percentEncoded(m_status),
         &HttpOpenPlatForm::slot_agrOrCancelResult);
}

void HttpOpenPlatForm::querySysMsgStatus(const QStringList &requestIdList, const QString &type)
{
    m_funType = FunQuery;
    m_requestIdList = requestIdList;
    m_type = type;
    // The ids are joined first and encoded as one form value: ids a and b make the single value
    // "a,b" before encoding.
    send(getUrlCenterSysmsgQuerySysMsgStatus(),
         QStringLiteral("requestIdList=")
             + HttpClientSupport::percentEncoded(m_requestIdList.join(QLatin1Char(','))),
         &HttpOpenPlatForm::slot_getRequestStatus);
}

bool HttpOpenPlatForm::readConfirmCode(const QByteArray &body, int *code)
{
    // Only the body is judged here; the fixed status 200 lets it be read without a network reply.
    return sysMsgCode(HttpReplyReader(200, body), code);
}

// Collects into a local map and writes both outputs at the end, so a reply refused halfway leaves
// them as they were. {"code":0,"data":{"a":1,"b":2}} gives a=1 and b=2; with code 7 the map is
// empty and "data" is not looked at.
bool HttpOpenPlatForm::readRequestStates(const QByteArray &body, int *code,
                                         QMap<QString, int> *states)
{
    const HttpReplyReader reply(200, body);
    int read = 0;
    if (!sysMsgCode(reply, &read))
        return false;
    QMap<QString, int> map;
    if (read == 0) {
        const Json::Value &data = reply.root()["data"];
        // A missing "data" reads as null and iterates as empty, which is an answer with no states,
        // not an error.
        if (!data.isNull() && !data.isObject())
            return false;
        for (auto it = data.begin(); it != data.end(); ++it) {
            bool failed = false;
            const int state = JsonAccess::toInt(*it, 0, &failed);
            // One unreadable or null member refuses the whole reply, so that no id is silently
            // left out or passed on as state 0.
            if (failed || it->isNull())
                return false;
            map.insert(QString::fromStdString(it.name()), state);
        }
    }
    *code = read;
    *states = map;
    return true;
}

void HttpOpenPlatForm::send(const QString &url, const QString &body, ReplySlot slot)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    request.setRawHeader("User-Agent", "PcClient");

    // Taken anew at each send: after a resend the elapsed time covers the last attempt only.
    m_startMs = HttpClientSupport::nowMs();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = url;
    m_monitorRecord.requestBody = body;
    m_businessError.logTime = monitorTimeNow();
    m_businessError.module = QStringLiteral("sysMsg");
    m_businessError.activityName = QStringLiteral("Systemmessagerelatedinterface");
    m_businessError.errorInterface = url;

    if (AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    // A resend connects the same signal and slot again. Without the unique connection the slot
    // would then run several times for one reply.
    connect(m_session, &CHttpSession::finished, this, slot, Qt::UniqueConnection);
    m_session->post(request, body);
    m_timer->start(TimeoutScale::scaled(kTimeoutMs));
}

std::optional<HttpReplyReader> HttpOpenPlatForm::takeReply(QNetworkReply *reply, bool *failed,
                                                           QString *text)
{
    if (m_finished) {
        reply->deleteLater();
        return std::nullopt;
    }
    // Stopped before anything else, so that an answered request is not sent again.
    m_timer->stop();
    HttpReplyReader reader(reply);
    const QString elapsed = QString::number(HttpClientSupport::nowMs() - m_startMs);
    m_monitorRecord.elapsedMs = elapsed;
    m_monitorRecord.length = elapsed;
    m_monitorRecord.responseSize = QString::number(reader.body().size());
    m_monitorRecord.statusCode = QString::number(reader.status());
    HttpClientSupport::reportSample(&m_monitorRecord);
    *failed = reader.status() > 300 || reader.networkError() != QNetworkReply::NoError;
    if (*failed)
        IMLOG_ERROR << "networkerror=" << reader.networkErrorString();
    else
        *text = reader.bodyText();
    // The deletion waits for the event loop, so the reply still exists while the calling slot
    // works with the reader.
    reply->deleteLater();
    return reader;
}

void HttpOpenPlatForm::reportBusinessError(const QString &detail)
{
    HttpClientSupport::reportBusinessError(&m_businessError, QStringLiteral("lumex-sysMsg-20001"),
                                           detail);
}

void HttpOpenPlatForm::finish()
{
    // The mark is needed because replies and time-outs can still arrive until the event loop
    // deletes the client. A direct delete would not do: this runs inside slots called by the
    // client's own children, the session and the timer.
    m_finished = true;
    m_timer->stop();
    deleteLater();
}

void HttpOpenPlatForm::slot_getRequestStatus(QNetworkReply *pReply)
{
    bool failed = false;
    QString text;
    const std::optional<HttpReplyReader> reader = takeReply(pReply, &failed, &text);
    if (!reader)
        return;
    int code = 0;
    QMap<QString, int> states;
    // All three failures give the receiver false and an empty map. An unreadable body is only
    // logged; the other two are also reported as business errors.
    if (failed) {
        emit signal_getAuthRequestStatus(false, QMap<QString, int>());
        reportBusinessError(text);
    } else if (!readRequestStates(reader->body(), &code, &states)) {
        IMLOG_ERROR << "JsonString prase error!";
        emit signal_getAuthRequestStatus(false, QMap<QString, int>());
    } else if (code != 0) {
        emit signal_getAuthRequestStatus(false, QMap<QString, int>());
        reportBusinessError(text);
    } else {
        emit signal_getAuthRequestStatus(true, states);
    }
    finish();
}

void HttpOpenPlatForm::slot_agrOrCancelResult(QNetworkReply *pReply)
{
    bool failed = false;
    QString text;
    const std::optional<HttpReplyReader> reader = takeReply(pReply, &failed, &text);
    if (!reader)
        return;
    int code = 0;
    if (failed) {
        emit signal_updateAuthRequestStatus(false, m_reqId, QStringLiteral("2"));
        reportBusinessError(text);
    } else if (!readConfirmCode(reader->body(), &code)) {
        IMLOG_ERROR << "JsonString prase error!";
        emit signal_updateAuthRequestStatus(false, m_reqId, QStringLiteral("2"));
    } else {
        // Code 0 hands back the status that was sent, and code 1 gives no status but asks for a
        // new query of this one id. Codes 4 and 5 emit two signals, the status "2" first and the
        // failure after it, so a receiver must not expect one signal per answer.
        switch (code) {
        case 0:
            emit signal_updateAuthRequestStatus(true, m_reqId, m_status);
            break;
        case 1:
            emit signal_regetAuthRequestStatus(QStringList { m_reqId }, m_type);
            break;
        case 2:
            emit signal_updateAuthRequestStatus(true, m_reqId, QStringLiteral("3"));
            break;
        case 3:
            emit signal_operateFailed(m_reqId);
            break;
        case 4:
        case 5:
            emit signal_updateAuthRequestStatus(true, m_reqId, QStringLiteral("2"));
            emit signal_operateFailed(m_reqId);
            break;
        default:
            // A code the client does not know: the answer did not go through.
            emit signal_updateAuthRequestStatus(false, m_reqId, QStringLiteral("2"));
            break;
        }
    }
    finish();
}

void HttpOpenPlatForm::slot_timeout()
{
    if (m_finished)
        return;
    // The timer is not single-shot and would fire again; a resend starts it afresh in send().
    m_timer->stop();
    IMLOG_ERROR << "HttpContactFun::slot_timeout(),m_count=" << m_count
                << "m_funType=" << m_funType;
    m_monitorRecord.errorCode = QStringLiteral("103");
    m_monitorRecord.errorText = QStringLiteral("Http请求超时!");
    HttpClientSupport::reportSample(&m_monitorRecord);
    // m_count starts at 1: the time-outs at 1, 2 and 3 each resend, and the fourth, at 4, gives
    // up. The counter must therefore survive send().
    if (m_count <= 3) {
        // A new send on the same session drops the earlier request.
        if (m_funType == FunConfirm)
            comfirmApply(m_reqId, m_seqId, m_type, m_status);
        else
            querySysMsgStatus(m_requestIdList, m_type);
        ++m_count;
        return;
    }
    // The pending request is given up before the failure is announced. A confirmation ends in
    // signal_operateFailed here, not in a status update.
    m_session->dropReply();
    if (m_funType == FunConfirm)
        emit signal_operateFailed(m_reqId);
    else
        emit signal_getAuthRequestStatus(false, QMap<QString, int>());
    finish();
}
