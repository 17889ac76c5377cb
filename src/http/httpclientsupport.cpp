/*
 * Helpers shared by the HTTP clients: they build form requests and fill and hand over monitor
 * records, which stay owned by the caller.
 */
#include "httpclientsupport.h"

#include "httpreplyreader.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/httpmonitorrecord.h"

#include <QDateTime>
#include <QNetworkRequest>
#include <QUrl>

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

// Here startMs must come from nowMs(). A start of 1000 read at 1250 puts "250" into both elapsedMs
// and length; the body's size goes into responseSize.
void fillSample(HttpMonitorRecord *sample, qint64 startMs, const HttpReplyReader &reader)
{
    const QString elapsed = QString::number(nowMs() - startMs);
    sample->elapsedMs = elapsed;
    sample->length = elapsed;
    sample->responseSize = QString::number(reader.body().size());
    sample->statusCode = reader.status() ? QString::number(reader.status()) : QString();
    if (reader.networkError() != QNetworkReply::NoError) {
        sample->errorCode = QString::number(int(reader.networkError()));
        sample->errorText = reader.networkErrorString();
    }
}

void reportSample(HttpMonitorRecord *sample)
{
    CMonitorLoggerAccess::instance()->addHttpSample(*sample);
    sample->clearAfterReport();
}

// Sets only code and detail, so the caller fills the other fields beforehand.
void reportBusinessError(BusinessErrorRecord *record, const QString &errorCode,
                         const QString &detail)
{
    record->errorCode = errorCode;
    record->errorDetail = detail;
    CMonitorLoggerAccess::instance()->addBusinessError(*record);
}

} // namespace HttpClientSupport
