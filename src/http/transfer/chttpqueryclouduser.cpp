/*
 * Fetches a cloud user's ids with one HTTP GET and hands them back synchronously. queryCloudUser
 * starts the request and waits in a local event loop until slot_finished stores the reply or a
 * timer fires. It then fills the monitor records, reacts to the status, and lets parseReply put
 * the ids into m_result. The object schedules its own deletion on each way out, so a caller makes
 * one call per object and must not delete it afterwards.
 */
#include "transfer/chttpqueryclouduser.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/timeoutscale.h"
#include "monitor/monitorrecord.h"
#include "json/jsonaccess.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

const char kPanError[] = "lumex-pan-20001";

// An id as decimal text; empty for 0 and for anything but a number.
QString idText(const Json::Value &value)
{
    // Order matters: an id above the signed 64-bit range passes this test and keeps all its
    // digits, which the double branch below would lose.
    if (value.isUInt64()) {
        const quint64 id = value.asUInt64();
        return id ? QString::number(id) : QString();
    }
    if (value.isInt64()) {
        const qint64 id = value.asInt64();
        return id ? QString::number(id) : QString();
    }
    // Handles numbers with a fraction: 12.7 becomes "12", while 0.4 truncates to 0 and so gives an
    // empty id. The upper bound is 2^63 itself, excluded with >=, because converting a double
    // outside the qint64 range is undefined.
    if (value.isDouble()) {
        const double number = std::trunc(value.asDouble());
        if (!std::isfinite(number) || number >= 9223372036854775808.0
            || number < -9223372036854775808.0 || number == 0)
            return QString();
        return QString::number(qint64(number));
    }
    return QString();
}

} // namespace

CHttpQueryCloudUser::CHttpQueryCloudUser(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
{ }

CHttpQueryCloudUser::~CHttpQueryCloudUser() = default;

void CHttpQueryCloudUser::readIds(const Json::Value &data, CloudUserInfo *info)
{
    // Indexing by name needs an object or null; any other kind leaves info as it was. A member
    // that is absent reads as null, which idText turns into an empty string.
    if (!data.isObject())
        return;
    info->rootId = idText(data["rootId"]);
    info->imFolderId = idText(data["imFolderId"]);
    info->userId = idText(data["userId"]);
}

void CHttpQueryCloudUser::slot_finished(QNetworkReply *pReply)
{
    // The first reply wins. One that comes after it, or after the wait has ended, has no reader
    // left and is disposed of here.
    if (m_reply || m_done) {
        pReply->deleteLater(); // the call has returned without it
        return;
    }
    m_reply = pReply;
    emit signal_finished();
}

void CHttpQueryCloudUser::reportBusiness(const QString &detail)
{
    HttpClientSupport::reportBusinessError(&m_businessRecord, QLatin1String(kPanError), detail);
}

CloudUserInfo CHttpQueryCloudUser::queryCloudUser()
{
    const QString url = getUrlCenterCloudGetPanUser();
    if (url.isEmpty()) {
        deleteLater();
        return CloudUserInfo();
    }
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url, QUrl::TolerantMode));
    m_startTime = HttpClientSupport::nowMs();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = url;
    m_businessRecord.logTime = monitorTimeNow();
    m_businessRecord.module = QStringLiteral("pan");
    m_businessRecord.activityName = QStringLiteral("Internalclouddisk");
    m_businessRecord.errorInterface = url;

    QEventLoop loop;
    if (const AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    connect(m_session, &CHttpSession::finished, this, &CHttpQueryCloudUser::slot_finished);
    connect(this, &CHttpQueryCloudUser::signal_finished, &loop, &QEventLoop::quit);
    // Both connections must exist before this call. Should the reply arrive while get is still
    // running, the quit is lost on a loop not yet started, so m_reply is tested before exec.
    m_session->get(request);

    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(TimeoutScale::scaled(kWaitMs));
    // The answer is awaited, not the user: input waits until the call returns.
    if (!m_reply)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    m_done = true;

    // Deletion is deferred to the event loop, so the members used below stay valid until this
    // function returns.
    deleteLater();
    if (!m_reply)
        return CloudUserInfo(); // the session's request goes with the object

    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString statusText = statusAttribute.isValid() ? statusAttribute.toString() : QString();
    const QByteArray body = reply->readAll();
    const QString elapsed = QString::number(HttpClientSupport::nowMs() - m_startTime);
    m_monitorRecord.elapsedMs = elapsed;
    m_monitorRecord.length = elapsed;
    m_monitorRecord.responseSize = QString::number(body.size());
    m_monitorRecord.statusCode = QString::number(statusText.toInt());
    if (error != QNetworkReply::NoError) {
        m_monitorRecord.errorCode = QString::number(int(error));
        m_monitorRecord.errorText = reply->errorString();
    }

    // A 302 refreshes the login and carries on, whereas a 480 sends its sample here and returns
    // empty ids without parsing.
    if (statusText == QLatin1String("302")) {
        reportBusiness(statusText);
        if (CPassportLoginServer *server = HttpClientSupport::passportServer())
            server->ManualRefreshAuthID();
    } else if (statusText == QLatin1String("480")) {
        reportBusiness(statusText);
        HttpClientSupport::reportSample(&m_monitorRecord);
        if (CPassportLoginServer *server = HttpClientSupport::passportServer())
            server->UserOverdue();
        return CloudUserInfo();
    }

    if (error != QNetworkReply::NoError) {
        reportBusiness(reply->errorString());
    } else if (!reply->property(CHttpSession::kLoginExpiredProperty).toBool()) {
        // Has to run before the sample is reported, since it may add a result code and error text
        // to that record.
        parseReply(QString::fromUtf8(body));
    }
    HttpClientSupport::reportSample(&m_monitorRecord);
    return m_result;
}

void CHttpQueryCloudUser::parseReply(const QString &text)
{
    Json::Value root;
    if (!JsonAccess::parse(text, &root) || !root.isObject())
        return;
    // The const reference selects the read-only operator[], which yields null for a missing member
    // instead of inserting it.
    const Json::Value &object = root;
    const Json::Value &code = object["code"];
    // A nonzero code such as -1 is recorded and reported, yet the ids are still read afterwards. A
    // missing or non-integral code is passed over.
    if (code.isIntegral() && !(code.isUInt64() ? code.asUInt64() == 0 : code.asInt64() == 0)) {
        m_monitorRecord.resultCode
            = code.isUInt64() ? QString::number(code.asUInt64()) : QString::number(code.asInt64());
        m_monitorRecord.errorText = text;
        reportBusiness(text);
    }
    readIds(object["data"], &m_result);
}
