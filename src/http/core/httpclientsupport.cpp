/*
 * Gives API clients the shared steps around one form request: post it, read the reply, report to
 * the monitor. postForm() encodes the fields, lets the application context decorate the request
 * and starts a session owned by the client. When the reply comes, takeGuardedReply() stops the
 * guard timer, schedules the frees and returns a reader, from which the code and data texts are
 * then taken. The functions keep no state between calls; timers, records and out parameters belong
 * to the caller.
 */
#include "core/httpclientsupport.h"

#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpreplyreader.h"
#include "json/jsonaccess.h"
#include "log/clogmanger.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/httpmonitorrecord.h"
#include "monitor/monitorprivacy.h"

#include <QDateTime>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QStringList>

namespace HttpClientSupport {

QNetworkRequest formRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void fillSample(HttpMonitorRecord *sample, qint64 startMs, const HttpReplyReader &reader)
{
    // The clock is read once so that both duration fields carry the same number.
    const QString elapsed = QString::number(nowMs() - startMs);
    sample->elapsedMs = elapsed;
    sample->length = elapsed;
    sample->responseSize = QString::number(reader.body().size());
    sample->statusCode = reader.status() ? QString::number(reader.status()) : QString();
    // The error fields are not reset on success; they rely on reportSample() having cleared them
    // after the previous report.
    if (reader.networkError() != QNetworkReply::NoError) {
        sample->errorCode = QString::number(int(reader.networkError()));
        sample->errorText = reader.networkErrorString();
    }
}

void reportSample(HttpMonitorRecord *sample)
{
    CMonitorLoggerAccess::instance()->addHttpSample(*sample);
    // Clearing has to follow the hand-over, or the error set by fillSample() would be lost before
    // the monitor gets it.
    sample->clearAfterReport();
}

void reportBusinessError(BusinessErrorRecord *record, const QString &errorCode,
                         const QString &detail)
{
    // Unlike a sample, the record keeps its tag and detail after the report, until the next call
    // overwrites them.
    record->errorCode = errorCode;
    record->errorDetail = detail;
    CMonitorLoggerAccess::instance()->addBusinessError(*record);
}

CHttpSession *postForm(QObject *client, const QString &url, const FormFields &fields,
                       const QString &location, bool withUser)
{
    QNetworkRequest request = formRequest(QUrl(url));
    if (AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    const QString body = formBody(fields);
    // As a child of the client the session dies with it, which aborts a running request without a
    // result.
    auto *session = new CHttpSession(client);
    // Percent-encoding leaves only ASCII in the body, so the Latin-1 round trip changes no
    // character.
    session->post(request, QString::fromLatin1(body.toLatin1()));
    const QString user = withUser
        ? QStringLiteral("User: ") + CommonFun::getCurrentUserId() + QLatin1Char(' ')
        : QString();
    CLogStatement(3, location) << user << "RequestUrl: " << url;
    CLogStatement(3, location) << user << "RequestBody: " << MonitorPrivacy::redactFormBody(body);
    return session;
}

QString percentEncoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

FormField callerEncodedField(const QString &key, const QString &value)
{
    return { key, value, true };
}

QString formBody(const FormFields &fields)
{
    QStringList pairs;
    pairs.reserve(fields.size());
    for (const FormField &field : fields) {
        // A caller-encoded "a%2Bb" is decoded to "a+b" here and leaves as "a%2Bb" again; without
        // the decoding it would leave as "a%252Bb".
        const QString value = field.callerEncoded
            ? QUrl::fromPercentEncoding(field.value.toUtf8())
            : field.value;
        pairs.append(percentEncoded(field.key) + QLatin1Char('=') + percentEncoded(value));
    }
    return pairs.join(QLatin1Char('&'));
}

// On failure *number keeps its old value. 3 is accepted; 3.0 fails on its type and 3000000000 on
// the range.
bool readInt(const Json::Value &value, int *number)
{
    // jsoncpp calls a whole-valued real an integer too: the type decides.
    if ((value.type() != Json::intValue && value.type() != Json::uintValue) || !value.isInt())
        return false;
    *number = value.asInt();
    return true;
}

std::optional<HttpReplyReader> takeGuardedReply(QObject *client, QTimer &guard, bool timedOut,
                                                QNetworkReply *reply)
{
    guard.stop();
    // deleteLater() frees the reply only once control is back in the event loop, so the reader
    // built below can still take the body from it.
    reply->deleteLater();
    if (timedOut)
        return std::nullopt;
    // Reached only without a time-out; after one, the client's lifetime is left to whoever handled
    // that time-out.
    client->deleteLater();
    return HttpReplyReader(reply);
}

std::optional<HttpReplyReader> takeGuardedFormReply(QObject *client, QTimer &guard,
                                                    bool timedOut, QNetworkReply *reply,
                                                    const QString &location)
{
    std::optional<HttpReplyReader> reader = takeGuardedReply(client, guard, timedOut, reply);
    // After a time-out there is no reader, and so nothing is logged.
    if (reader)
        logFormReply(*reader, location);
    return reader;
}

void logFormReply(const HttpReplyReader &reader, const QString &location)
{
    CLogStatement(3, location) << "User: " << CommonFun::getCurrentUserId()
                               << " Error: " << int(reader.networkError()) << " ResponseBody: "
                               << MonitorPrivacy::loggedBody(reader.bodyText());
}

void logReplySummary(const HttpReplyReader &reader, qint64 code, const QString &location)
{
    CLogStatement(3, location) << "Error: " << int(reader.networkError())
                               << " HttpStatus: " << reader.status()
                               << " ResponseSize: " << reader.body().size() << " Code: " << code;
}

QNetworkReply::NetworkError unusableReplyError(const HttpReplyReader &reader)
{
    // A status 200 with broken JSON has NoError; it is replaced so that a caller never passes on a
    // failure labelled as success.
    return reader.networkError() != QNetworkReply::NoError ? reader.networkError()
                                                           : QNetworkReply::UnknownContentError;
}

bool readTexts(const Json::Value &object, const QList<QPair<const char *, QString *>> &members)
{
    // Looking up a key in an array or a plain value is an error in jsoncpp, while null simply
    // yields null members; hence null may pass and other non-objects may not.
    if (!object.isNull() && !object.isObject())
        return false;
    // Members are written as the loop goes, so after a false return some targets may already hold
    // new texts. Callers should use them only when the result is true.
    bool failed = false;
    for (const auto &member : members) {
        const Json::Value &value = object[member.first];
        if (value.isArray() || value.isObject())
            return false;
        *member.second = JsonAccess::toText(value, QString(), &failed);
    }
    return !failed;
}

bool readCodeAndDataTexts(const HttpReplyReader &reader,
                          const QList<QPair<const char *, QString *>> &members, int *code)
{
    const HttpReplyReader::ResultCode result = reader.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    // The code is judged first, so "data" is read only from an answered reply. *code is written
    // last and stays unchanged on failure; the cast loses nothing because resultCode() accepts
    // only numbers within an int.
    if (!result.ok || !readTexts(reader.root()["data"], members))
        return false;
    *code = int(result.number);
    return true;
}

bool readCodeAndDataText(const HttpReplyReader &reader, const char *member, int *code,
                         QString *text)
{
    return readCodeAndDataTexts(reader, { { member, text } }, code);
}

CPassportLoginServer *passportServer()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

void userOverdue()
{
    if (CPassportLoginServer *server = passportServer())
        server->UserOverdue();
}

void manualRefreshAuthId()
{
    if (CPassportLoginServer *server = passportServer())
        server->ManualRefreshAuthID();
}

int statusOf(QNetworkReply *reply)
{
    // Before a status has arrived the attribute is an invalid QVariant, which converts to 0.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString monitorUserValue()
{
    const CMonitorLogger *logger = CMonitorLoggerAccess::instance()->logger();
    return logger ? logger->userValue() : QString();
}

bool isSingleLine(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QChar(0));
}

QString memberText(const Json::Value &object, const char *key)
{
    // A wrong type reads as empty just like a missing member; a caller that must tell them apart
    // needs readTexts(), which returns false for it.
    if (!object.isObject())
        return QString();
    bool failed = false;
    const QString text = JsonAccess::toText(object[key], QString(), &failed);
    return failed ? QString() : text;
}

} // namespace HttpClientSupport
