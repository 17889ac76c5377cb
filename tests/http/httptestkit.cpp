#include "httptestkit.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"

#include <QFile>
#include <QNetworkAccessManager>

namespace HttpTestKit {

Environment::Environment()
    : m_context(std::make_unique<AppContext>())
    , m_holder(std::make_unique<CPassportLoginServer>())
{
    // The context receives a plain pointer; m_holder keeps ownership, so both live as long as this
    // object.
    m_context->setPassportLoginServer(m_holder.get());
    CommonFun::setAppContext(m_context.get());
}

Environment::~Environment()
{
    m_service.stop();
    // A transfer thread still closing its connections while the process
    // exits would work on TLS state the exit has already freed.
    CHttpSession::releaseNetworkManagers();
    // Members are destroyed after this body, so CommonFun has to drop its pointer here, before the
    // context is freed.
    CommonFun::setAppContext(nullptr);
}

bool Environment::start(QString *error)
{
    // On failure `error` is written, so it must not be null, and neither the proxy nor the trusted
    // CA has been changed.
    if (!m_service.start()) {
        *error = m_service.errorString();
        return false;
    }
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    return true;
}

void Environment::setEnvironmentType(int type)
{
    m_context->setEnvironmentType(type);
}

QString passportHost()
{
    return QUrl(getUrlIdsLogin()).host();
}

QString centerHost()
{
    return QUrl(getUrlCenterClientVersionCheck()).host();
}

QUrl url(const QString &scheme, const QString &host, const QString &pathAndQuery)
{
    return QUrl(scheme + QStringLiteral("://") + host + pathAndQuery);
}

TestClient::TestClient(bool deleteWhenDone, QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
    , m_deleteWhenDone(deleteWhenDone)
{
    connect(m_session, &CHttpSession::finished, this, &TestClient::handle);
}

TestClient::~TestClient() = default;

void TestClient::handle(QNetworkReply *reply)
{
    if (onFinished)
        onFinished(reply);
    Result result;
    // A transfer that failed before any response has no status attribute, and toInt() then gives
    // 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.url = reply->url();
    result.loginExpired = reply->property(CHttpSession::kLoginExpiredProperty).toBool();
    const HttpReplyReader reader(reply);
    result.body = reader.body();
    result.outcome = reader.outcome();
    result.readerError = reader.error();
    m_results.append(result);
    // The reply may still be emitting the signal that led here, so deletion waits for the event
    // loop. The same delay lets replied() go out from a living object below when deleteWhenDone is
    // set.
    reply->deleteLater();
    if (m_deleteWhenDone)
        deleteLater();
    emit replied();
}

int liveReplies()
{
    // A reply counts until it is really deleted, so one that only awaits its deleteLater() is
    // included.
    int count = 0;
    for (QNetworkAccessManager *manager : CHttpSession::networkManagers())
        count
            += manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly).size();
    return count;
}

void startLog(AppContext *context, const QString &path)
{
    // Alive until the process ends: the front end keeps pointers to both.
    static LogFileWriter *const writer = new LogFileWriter(path);
    static CLogThread *const thread = new CLogThread;
    context->setLogFileWriter(writer);
    context->setLogThread(thread);
    thread->start();
}

// Shuts the log down before reading, and returns an empty list both for an empty file and for one
// that can't be opened.
QStringList finishLog(const QString &path)
{
    CLogManger::shutdown(QStringLiteral("tests\\http"), QStringLiteral("exit"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace HttpTestKit
