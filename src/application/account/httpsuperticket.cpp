/*
 * Turns an asynchronous GET into a blocking call. requestSuperTicket sends the request and runs a
 * local event loop until slot_modifyPwdReply stores the reply and emits signal_finished, or until
 * the timer quits the loop. m_reply tells the two outcomes apart: set means an answer came, null
 * means the limit passed. Both end with a monitor sample and the object's own deletion.
 */
#include "httpsuperticket.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "monitor/cmonitorloggeraccess.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

httpSuperTicket::httpSuperTicket(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
{
}

httpSuperTicket::~httpSuperTicket()
{
    // An aborted reply handed over after the call returned.
    if (m_reply)
        m_reply->deleteLater();
}

QString httpSuperTicket::requestSuperTicket()
{
    QString result;
    const QString url = getUrlIdsSuperTicket();
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url));

    m_startTime = HttpClientSupport::nowMs();
    m_monitor.beginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    m_monitor.url = url;

    if (AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    connect(m_session, &CHttpSession::finished, this, &httpSuperTicket::slot_modifyPwdReply);

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &httpSuperTicket::signal_finished, &loop, &QEventLoop::quit);
    m_session->get(request);
    limit.start(TimeoutScale::scaled(kLimitMs));
    // The reply may already be in when the loop would start.
    if (!m_reply)
        loop.exec();
    limit.stop();

    if (m_reply) {
        const HttpReplyReader reader(m_reply);
        HttpClientSupport::fillSample(&m_monitor, m_startTime, reader);
        // A network error leaves the result empty, so the caller can't tell it from a timeout.
        if (reader.networkError() == QNetworkReply::NoError)
            result = QString::fromUtf8(reader.body());
        m_reply->deleteLater();
        m_reply = nullptr;
    } else {
        // Past the limit: the request is aborted and its reply never read.
        m_session->abort();
        // Aborting can deliver the finished signal at once, and the slot then sets m_reply again,
        // so it is released here.
        if (m_reply) {
            m_reply->deleteLater();
            m_reply = nullptr;
        }
    }

    CMonitorLoggerAccess::instance()->addHttpSample(m_monitor);
    m_monitor.clearAfterReport();
    // Deletion is deferred, which keeps the object valid until this call returns. It must
    // therefore live on the heap.
    deleteLater();
    return result;
}

void httpSuperTicket::slot_modifyPwdReply(QNetworkReply *reply)
{
    m_reply = reply;
    emit signal_finished();
}
