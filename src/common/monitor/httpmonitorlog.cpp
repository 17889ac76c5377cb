#include "monitor/httpmonitorlog.h"

#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "monitor/servicenetwork.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

HttpMonitorLog::HttpMonitorLog(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager ? manager : ServiceNetwork::newManager(this))
    , m_uploadTimer(new QTimer(this))
{
    m_uploadTimer->setSingleShot(true);
    connect(m_uploadTimer, &QTimer::timeout, this, &HttpMonitorLog::slot_uploadTimeout);
}

HttpMonitorLog::~HttpMonitorLog()
{
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
}

void HttpMonitorLog::upload(const QString &url, const QString &body, const QString &sign,
                            bool async)
{
    m_sign = sign;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    askForStoredBody(&request);
    m_reply = m_manager->post(request, body.toLatin1());
    // Only the status counts: the body is dropped, and one without end is cut short.
    ReplyBodyLimit::apply(m_reply, ReplyBodyLimit::kUnreadReplyBytes);
    connect(m_reply, &QNetworkReply::finished, this, &HttpMonitorLog::slot_uploadFinished);
    m_uploadTimer->start(TimeoutScale::scaled(kTimeoutMs));
    if (async)
        return;

    QEventLoop loop;
    connect(this, &HttpMonitorLog::signal_uploadFinished, &loop, &QEventLoop::quit);
    // Its owner may end it meanwhile, without a report.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The result may already be in (a refused connection reports at once).
    if (!m_reported)
        loop.exec();
}

void HttpMonitorLog::slot_uploadFinished()
{
    if (m_reported || !m_reply)
        return;
    m_reply->readAll();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    finish(status == 200);
}

void HttpMonitorLog::slot_uploadTimeout()
{
    if (m_reported)
        return;
    // The request is aborted so that a late answer can never report again.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    finish(false);
}

void HttpMonitorLog::finish(bool success)
{
    m_reported = true;
    m_uploadTimer->stop();
    if (m_reply)
        m_reply->deleteLater();
    m_reply = nullptr;
    deleteLater();
    emit signal_uploadFinished(success, m_sign);
}
