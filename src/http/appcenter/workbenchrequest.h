#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class BusinessErrorRecord;
class CHttpSession;
class HttpMonitorRecord;

// The steps every request of the workbench clients shares: the "PcClient"
// agent, the decoration of the application context, the monitor sample, and
// the business error of module "workBench" and activity
// "Newworkbenchinterface" under the tag "lumex-workBench-20001".
namespace WorkBenchRequest {

// The content types of the application-centre forms and of the menu client.
QByteArray formContentType();
QByteArray jsonContentType();

struct Request
{
    QString url;
    QByteArray contentType;
    // Further raw headers, after "User-Agent"; values as they go on the wire.
    QList<QPair<QByteArray, QByteArray>> rawHeaders;
    QString body;
};

// Builds the request (the content type, "User-Agent: PcClient", the raw
// headers, the URL last), starts the sample (begin time, URL, body) and, when
// `business` is given, the business record (log time, module, activity, the
// URL as its interface), decorates the request with the application context
// and posts it on `session`. Returns the start in milliseconds since the
// epoch, from which the sample's durations count.
qint64 post(CHttpSession &session, const Request &request, HttpMonitorRecord *sample,
            BusinessErrorRecord *business);

// Reports the business record with the workbench tag and `detail`.
void reportBusinessError(BusinessErrorRecord *record, const QString &detail);

} // namespace WorkBenchRequest
