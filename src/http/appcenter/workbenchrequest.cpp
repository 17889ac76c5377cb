/*
 * Fills in the monitor sample and, if there is one, the business record before the request leaves,
 * so that both already describe it when its outcome is reported. The caller keeps the returned
 * start time and later passes the same business record back for a failure.
 */
#include "appcenter/workbenchrequest.h"

#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "monitor/monitorrecord.h"

#include <QNetworkRequest>
#include <QUrl>

namespace WorkBenchRequest {

QByteArray formContentType()
{
    return QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8;");
}

QByteArray jsonContentType()
{
    return QByteArrayLiteral("application/json;");
}

qint64 post(CHttpSession &session, const Request &request, HttpMonitorRecord *sample,
            BusinessErrorRecord *business)
{
    QNetworkRequest networkRequest;
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    networkRequest.setRawHeader(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("PcClient"));
    // setRawHeader replaces a header of the same name, so an entry here can override the agent set
    // above, and the later of two equal names wins.
    for (const auto &header : request.rawHeaders)
        networkRequest.setRawHeader(header.first, header.second);
    networkRequest.setUrl(QUrl(request.url));

    // Taken before the decoration and the post, so durations counted from it include both.
    const qint64 startMs = HttpClientSupport::nowMs();
    sample->beginTime = monitorTimeNow();
    sample->url = request.url;
    sample->requestBody = request.body;

    // The business record may be null, but the sample is written unconditionally and must exist.
    if (business) {
        business->logTime = monitorTimeNow();
        business->module = QStringLiteral("workBench");
        business->activityName = QStringLiteral("Newworkbenchinterface");
        business->errorInterface = request.url;
    }

    // Runs after all headers and the URL are set, because the context receives the whole request
    // and its result replaces it. Without a context the request is posted as built.
    if (const AppContext *context = CommonFun::getAppContext())
        networkRequest = context->prepareRequest(networkRequest);
    session.post(networkRequest, request.body);
    return startMs;
}

void reportBusinessError(BusinessErrorRecord *record, const QString &detail)
{
    HttpClientSupport::reportBusinessError(record, QStringLiteral("lumex-workBench-20001"), detail);
}

} // namespace WorkBenchRequest
