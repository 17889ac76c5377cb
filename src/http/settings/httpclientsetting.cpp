/*
 * Posts one settings request, turns its reply into one result signal and schedules its own
 * deletion. Each kind of call has its own CHttpSession, except that message-hint and pin-to-top
 * share one and are told apart by m_operation. A sending method fills the monitor records and
 * posts; the matching slot reads the reply, emits the result and reports a failure through the
 * shared error record. Because records, operation, value and session id are single members, a
 * second call on the same object would overwrite what the first reply still needs.
 */
#include "settings/httpclientsetting.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>
#include <QUrl>

namespace {

const QString kClientSettingErrorTag = QStringLiteral("lumex-message-20001");
constexpr int kClientSettingTimerMs = 10000;

QString statusText(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
}

} // namespace

// The sessions are children of this object and end with it. Only the fixed parts of the error
// record are set here; its time and address are filled when a request is sent.
HttpClientSetting::HttpClientSetting(QObject *parent)
    : QObject(parent)
    , m_settingSession(new CHttpSession(this))
    , m_sessionSettingSession(new CHttpSession(this))
    , m_networkLimitSession(new CHttpSession(this))
{
    m_timer.setSingleShot(true);
    m_errorRecord.module = QStringLiteral("message");
    m_errorRecord.activityName
        = QStringLiteral("Usersessionsettinginterface(maskdoesnotpromptforsomesessions)");
    connect(m_settingSession, &CHttpSession::finished, this,
            &HttpClientSetting::slot_getClientSettingDone);
    connect(m_sessionSettingSession, &CHttpSession::finished, this,
            &HttpClientSetting::slot_setSessionMsgConfigDone);
    // Both slots hang on the same signal, so both run for each reply of this session. Their check
    // of m_operation lets just one of them handle it; without that check the reply would be
    // processed twice.
    connect(m_sessionSettingSession, &CHttpSession::finished, this,
            &HttpClientSetting::slot_setSessionTopConfigDone);
    connect(m_networkLimitSession, &CHttpSession::finished, this,
            &HttpClientSetting::slot_checkNetworkLimitDone);
}

HttpClientSetting::~HttpClientSetting() = default;

// Must run before the post, because the elapsed time is measured from m_requestStartMs and a
// failure report uses the time and address stored here.
void HttpClientSetting::startRecords(const QString &url)
{
    m_requestStartMs = HttpClientSupport::nowMs();
    m_sample.beginTime = monitorTimeNow();
    m_sample.url = url;
    m_errorRecord.logTime = monitorTimeNow();
    m_errorRecord.errorInterface = url;
}

void HttpClientSetting::checkNetworkLimit()
{
    const QNetworkRequest request
        = HttpClientSupport::formRequest(QUrl(getUrlCenterVcGetNetworkInfo()));
    startRecords(request.url().toString());
    m_networkLimitSession->post(request, QString());
    m_timer.start(TimeoutScale::scaled(kClientSettingTimerMs));
}

void HttpClientSetting::slot_checkNetworkLimitDone(QNetworkReply *reply)
{
    IMLOG_DEBUG << "entry slot_checkNetworkLimitDone";
    const QString status = statusText(reply);
    const HttpReplyReader reader(reply);
    // Deletion waits for the event loop, so the reply outlives this slot.
    reply->deleteLater();
    HttpClientSupport::fillSample(&m_sample, m_requestStartMs, reader);
    IMLOG_DEBUG << "slot_checkNetworkLimitDone() result="
                << MonitorPrivacy::loggedBody(reader.bodyText()) << ", httpStatusCode=" << status;

    bool success = false;
    bool limited = false;
    if (reader.codeText().text == QLatin1String("0")) {
        // "data" may be missing; then the network is not limited.
        const Json::Value &data = reader.root()["data"];
        // The type is checked before "networkLimit" is looked up, since jsoncpp treats a lookup by
        // name in an array or a text as an error. Code "0" without "data" gives success and not
        // limited; code "0" with "data" as an array gives failure.
        bool failed = !data.isNull() && !data.isObject();
        if (!failed)
            limited = JsonAccess::toBool(data["networkLimit"], false, &failed);
        success = !failed;
        // A failed conversion must not leak a value, so a failure is signalled as false, false.
        if (failed)
            limited = false;
    }
    HttpClientSupport::reportSample(&m_sample);
    if (!success)
        reportFailure(reader);
    emit signal_checkNetworkLimitedDone(success, limited);
    deleteLater();
    IMLOG_DEBUG << "exit slot_checkNetworkLimitDone";
}

// Unlike the other calls, this one keeps no sample and does not start m_timer, so only the error
// record is filled. Without an application context the request is posted unprepared.
void HttpClientSetting::getClientSetting(const QString &url, const QString &user,
                                         const QString &password)
{
    Q_UNUSED(user)
    Q_UNUSED(password)
    const QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url));
    m_errorRecord.logTime = monitorTimeNow();
    m_errorRecord.errorInterface = url;
    AppContext *context = CommonFun::getAppContext();
    m_settingSession->post(context ? context->prepareRequest(request) : request,
                           QStringLiteral("client=1"));
}

// Ids are returned as decimal text in reply order, duplicates included: entries with settingId 7
// and 12 give "7" and "12". A missing "data" is a valid empty list. One bad entry fails the whole
// list; ids read before it stay in `ids`, so the caller must drop them on false.
bool HttpClientSetting::readSettingIds(const HttpReplyReader &reader, QStringList *ids)
{
    const Json::Value &data = reader.root()["data"];
    if (data.isNull())
        return true;
    if (!data.isArray())
        return false;
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        const Json::Value &entry = data[i];
        // The object test comes first, because looking up "settingId" in an entry of another type
        // would be an error in jsoncpp.
        if (!entry.isObject() || entry["settingId"].isNull())
            return false;
        bool failed = false;
        const qint64 id = JsonAccess::toInt64Strict(entry["settingId"], 0, &failed);
        if (failed)
            return false;
        ids->append(QString::number(id));
    }
    return true;
}

void HttpClientSetting::slot_getClientSettingDone(QNetworkReply *reply)
{
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    // Scheduled up front so that each return below is covered.
    deleteLater();

    if (reader.isAnswered()) {
        const HttpReplyReader::ResultCode code = reader.codeInt();
        if (!code.ok) {
            // A code that is no integer is this call's one failure the monitor
            // does not hear of.
            emit signal_getClientSettingDone(false, QStringList());
            return;
        }
        QStringList ids;
        // The ids are read only for code 0. Another integer code, or a list that cannot be read,
        // falls through to the reported failure below, as does a reply that was not answered.
        if (code.number == 0 && readSettingIds(reader, &ids)) {
            emit signal_getClientSettingDone(true, ids);
            return;
        }
    }
    // A fresh empty list is sent, not the partly filled one. Here the signal precedes the monitor
    // report, the reverse of the other handlers.
    emit signal_getClientSettingDone(false, QStringList());
    reportFailure(reader);
}

void HttpClientSetting::setSessionMsgConfig(const QString &sessionId, bool value)
{
    sendSessionSetting(MessageHint, sessionId, value);
}

void HttpClientSetting::setSessionTopConfig(const QString &sessionId, bool value)
{
    sendSessionSetting(PinToTop, sessionId, value);
}

// The operation, value and session id are kept because the result signal hands them back with the
// reply and the slots use the operation to decide who handles it.
void HttpClientSetting::sendSessionSetting(int operation, const QString &sessionId, bool value)
{
    m_operation = operation;
    m_settingValue = value;
    m_sessionId = sessionId;
    // For session "a@b" with the message hint set to true, the body is
    // "sessionId=a%40b&nothint=true"; for pin-to-top the second field is "top".
    const QString body = QStringLiteral("sessionId=")
        + QString::fromLatin1(QUrl::toPercentEncoding(sessionId))
        + (operation == MessageHint ? QStringLiteral("&nothint=") : QStringLiteral("&top="))
        + (value ? QStringLiteral("true") : QStringLiteral("false"));
    const QNetworkRequest request
        = HttpClientSupport::formRequest(QUrl(getUrlCenterSessionSetSetting()));
    startRecords(request.url().toString());
    m_sample.requestBody = body;
    m_sessionSettingSession->post(request, body);
    m_timer.start(TimeoutScale::scaled(kClientSettingTimerMs));
}

void HttpClientSetting::slot_setSessionMsgConfigDone(QNetworkReply *reply)
{
    if (m_operation == MessageHint)
        handleSessionSetting(reply, MessageHint);
}

void HttpClientSetting::slot_setSessionTopConfigDone(QNetworkReply *reply)
{
    if (m_operation == PinToTop)
        handleSessionSetting(reply, PinToTop);
}

// Called by the one slot whose operation matches.
void HttpClientSetting::handleSessionSetting(QNetworkReply *reply, int operation)
{
    const QString name = operation == MessageHint ? QStringLiteral("slot_setSessionMsgConfigDone")
                                                  : QStringLiteral("slot_setSessionTopConfigDone");
    IMLOG_DEBUG << "entry " << name;
    const QString status = statusText(reply);
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    HttpClientSupport::fillSample(&m_sample, m_requestStartMs, reader);
    IMLOG_DEBUG << name << "() result=" << MonitorPrivacy::loggedBody(reader.bodyText())
                << ", httpStatusCode=" << status;

    const HttpReplyReader::ResultCode code = reader.codeText();
    // Success needs a readable code equal to "0". The code text is passed on in the signal either
    // way, so the receiver can see which code was returned.
    const bool success = code.ok && code.text == QLatin1String("0");
    HttpClientSupport::reportSample(&m_sample);
    if (!success)
        reportFailure(reader);
    if (operation == MessageHint)
        emit signal_setSessionMsgConfigDone(success, code.text, m_sessionId, m_settingValue);
    else
        emit signal_setSessionTopConfigDone(success, code.text, m_sessionId, m_settingValue);
    // The signal above reads members by the time it is emitted, so the object must live until
    // then; deferred deletion ensures that.
    deleteLater();
    IMLOG_DEBUG << "exit " << name;
}

// Relies on the sending method having filled the time and address of m_errorRecord. The reply's
// body text goes along as the detail.
void HttpClientSetting::reportFailure(const HttpReplyReader &reader)
{
    HttpClientSupport::reportBusinessError(&m_errorRecord, kClientSettingErrorTag,
                                           reader.bodyText());
}
