#pragma once

#include <QString>

class BusinessErrorRecord;
class HttpMonitorRecord;
class HttpReplyReader;
class QNetworkRequest;
class QUrl;

// The few steps every API client repeats around its one request: the form
// request, the timing sample of the reply, and the two monitor reports.
namespace HttpClientSupport {

// A request for `url` with the content type "application/x-www-form-urlencoded".
QNetworkRequest formRequest(const QUrl &url);

// Milliseconds since the epoch.
qint64 nowMs();

// Fills the sample from a read reply: both durations since `startMs`, the
// body's size, the status (empty when there was none) and, after a network
// error, its number and text.
void fillSample(HttpMonitorRecord *sample, qint64 startMs, const HttpReplyReader &reader);

// Hands the sample to the monitor and clears its error fields.
void reportSample(HttpMonitorRecord *sample);

// Sets the error tag and detail and hands the record to the monitor.
void reportBusinessError(BusinessErrorRecord *record, const QString &errorCode,
                         const QString &detail);

} // namespace HttpClientSupport
