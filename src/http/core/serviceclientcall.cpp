#include "core/serviceclientcall.h"

#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/timeoutscale.h"
#include "monitor/monitorrecord.h"

#include <QNetworkRequest>
#include <QUrl>

#include <limits>

namespace {

CPassportLoginServer *loginServer()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

} // namespace

ServiceClientCall::Form &ServiceClientCall::Form::text(const QString &name, const QString &value)
{
    append(name, HttpClientSupport::percentEncoded(value));
    return *this;
}

ServiceClientCall::Form &ServiceClientCall::Form::number(const QString &name, qint64 value)
{
    append(name, QString::number(value));
    return *this;
}

void ServiceClientCall::Form::append(const QString &name, const QString &encodedValue)
{
    if (!m_text.isEmpty())
        m_text += QLatin1Char('&');
    m_text += name + QLatin1Char('=') + encodedValue;
}

QString ServiceClientCall::Reply::statusText() const
{
    return status() ? QString::number(status()) : QString();
}

ServiceClientCall::ServiceClientCall(QObject *client, const Options &options)
    : m_client(client)
    , m_options(options)
    , m_session(new CHttpSession(client))
{ }

ServiceClientCall::ServiceClientCall(QObject *client, const Options &options,
                                     CHttpSession *session)
    : m_client(client)
    , m_options(options)
    , m_session(session)
{ }

ServiceClientCall::~ServiceClientCall() = default;

void ServiceClientCall::dispatch(const Request &request)
{
    const QString body = request.body.toString();
    QNetworkRequest networkRequest
        = HttpClientSupport::formRequest(QUrl(request.url, QUrl::TolerantMode));
    for (const auto &header : request.rawHeaders)
        networkRequest.setRawHeader(header.first, header.second);
    if (const AppContext *context = CommonFun::getAppContext())
        networkRequest = context->prepareRequest(networkRequest);

    if (m_options.monitoring != NoMonitor) {
        m_startMs = HttpClientSupport::nowMs();
        m_sample.beginTime = monitorTimeNow();
        m_sample.url = request.url;
        m_sample.requestBody = body;
    }
    if (m_options.monitoring == SampleAndBusiness && !request.module.isEmpty()) {
        m_business.logTime = monitorTimeNow();
        m_business.module = request.module;
        m_business.activityName = request.activityName;
        m_business.errorInterface = request.url;
    }

    if (request.get)
        m_session->get(networkRequest);
    else
        m_session->post(networkRequest, body);
    if (m_options.guardMs > 0)
        m_guard.start(TimeoutScale::scaled(m_options.guardMs));
}

std::optional<ServiceClientCall::Reply> ServiceClientCall::takeReply(QNetworkReply *networkReply)
{
    return takeReply(networkReply, PlainReading());
}

std::optional<ServiceClientCall::Reply> ServiceClientCall::takeReply(QNetworkReply *networkReply,
                                                                     const PlainReading &readPlain)
{
    m_guard.stop();
    networkReply->deleteLater();
    if (m_ended) {
        m_client->deleteLater();
        return std::nullopt;
    }
    Reply reply { HttpReplyReader(networkReply) };
    if (m_options.monitoring != NoMonitor) {
        HttpClientSupport::fillSample(&m_sample, m_startMs, reply.m_reader);
        m_sample.statusCode = QString::number(reply.status());
        HttpClientSupport::reportSample(&m_sample);
    }
    std::optional<qint64> codeInText;
    if (readPlain && reply.m_reader.isBodyUnparsed())
        codeInText = readPlain(reply.m_reader.body());
    if (codeInText && *codeInText >= std::numeric_limits<int>::min()
        && *codeInText <= std::numeric_limits<int>::max())
        classifyCode(&reply, *codeInText);
    else
        classify(&reply);
    callPassport(reply.m_outcome);
    return reply;
}

void ServiceClientCall::classify(Reply *reply) const
{
    const HttpReplyReader &reader = reply->m_reader;
    reply->m_error = reader.error();
    switch (reader.outcome()) {
    case HttpReplyReader::TransferFailure:
        reply->m_outcome = TransferFailed;
        return;
    case HttpReplyReader::HttpFailure:
        if (m_options.passportBranches && reader.status() == 302)
            reply->m_outcome = Redirected;
        else if (m_options.passportBranches && reader.status() == 480)
            reply->m_outcome = LoginExpired;
        else if (m_options.degradedBranch && reader.status() == 999)
            reply->m_outcome = Degraded;
        else
            reply->m_outcome = HttpFailed;
        return;
    case HttpReplyReader::BodyFailure:
        reply->m_outcome = Unreadable;
        return;
    case HttpReplyReader::Answered:
        break;
    }
    const HttpReplyReader::ResultCode code = reader.resultCode(
        HttpReplyReader::Code,
        m_options.codeAsText ? HttpReplyReader::IntegerOrDecimalText : HttpReplyReader::IntegerCode,
        m_options.missingCode);
    if (!code.ok) {
        reply->m_outcome = Unreadable;
        reply->m_error = code.error;
        return;
    }
    classifyCode(reply, code.number);
}

// An answer with a readable code.
void ServiceClientCall::classifyCode(Reply *reply, qint64 code) const
{
    reply->m_code = code;
    if (m_options.acceptedCodes.contains(code)) {
        reply->m_outcome = Succeeded;
        reply->m_error.clear();
    } else {
        reply->m_outcome = Refused;
        reply->m_error = QStringLiteral("code %1").arg(code);
    }
}

void ServiceClientCall::callPassport(Outcome outcome) const
{
    CPassportLoginServer *server = loginServer();
    if (!server)
        return;
    if (outcome == Redirected)
        server->ManualRefreshAuthID();
    else if (outcome == LoginExpired)
        server->UserOverdue();
}

bool ServiceClientCall::timeoutBegins()
{
    m_guard.stop();
    return !m_ended;
}

void ServiceClientCall::reportTimeoutSample()
{
    if (m_options.monitoring == NoMonitor)
        return;
    m_sample.errorCode = QStringLiteral("103");
    m_sample.errorText = QStringLiteral("Http请求超时!");
    HttpClientSupport::reportSample(&m_sample);
}

void ServiceClientCall::abortRequest()
{
    m_ended = true;
    m_guard.stop();
    m_session->abort();
}

void ServiceClientCall::reportBusiness(const QString &tag, const QString &detail)
{
    if (m_options.monitoring == SampleAndBusiness)
        HttpClientSupport::reportBusinessError(&m_business, tag, detail);
}

void ServiceClientCall::end()
{
    m_ended = true;
    m_guard.stop();
    m_client->deleteLater();
}

void ServiceClientCall::endAwaitingReply()
{
    m_ended = true;
    m_guard.stop();
}
