#include "monitorwatch.h"

#include "constants/endpointregistry.h"
#include "fakeservice.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/monitorbodies.h"
#include "monitor/monitorrecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>

namespace {

// Asks the registry on each call instead of caching, so a changed environment kind is followed.
QStringList monitorUrls()
{
    return { getUrlPerfSDK(), getUrlCustomSDK(), getUrlCrashSDK(), getUrlBusinessErrorSDK4Json(),
             getUrlHttpSampling() };
}

// Each body once: an upload that timed out on a loaded machine may have
// reached the service all the same, and the monitor sends its body again.
QList<FakeRequest> requestsTo(const FakeService &service, const QString &url)
{
    // Repeats are recognised by identical bytes, and the first arrival keeps its place in the
    // order. Two separate uploads with equal bodies would also count as one.
    QList<FakeRequest> requests;
    QSet<QByteArray> bodies;
    for (const FakeRequest &request : service.requests(QUrl(url).host(), QUrl(url).path())) {
        if (!bodies.contains(request.body)) {
            bodies.insert(request.body);
            requests.append(request);
        }
    }
    return requests;
}

// Finds one field of a form body and undoes its percent-encoding: for "a=1&http_data=x%7Cy" and
// "http_data" it returns "x|y". The '=' in the comparison keeps a longer name with the same start
// from matching. An absent field and an empty one both give an empty string.
QString formValue(const QByteArray &body, const QByteArray &name)
{
    for (const QByteArray &part : body.split('&')) {
        if (part.startsWith(name + '='))
            return QUrl::fromPercentEncoding(part.mid(name.size() + 1));
    }
    return QString();
}

} // namespace

void MonitorWatch::reset()
{
    // The routes come first, because the upload started below already needs an answer.
    for (const QString &url : monitorUrls())
        m_service.setReply(QUrl(url).host(), QUrl(url).path(), FakeReply().setBody("GIF89a"));
    CMonitorLogger *logger = CMonitorLoggerAccess::instance()->logger();
    if (!logger->perfBatch().http.isEmpty())
        logger->uploadPerfData(true);
    // On a timeout this macro records a test failure and returns from reset(), but the calling
    // test function goes on.
    QTRY_VERIFY_WITH_TIMEOUT(idle(), 30000);
}

bool MonitorWatch::idle() const
{
    // A stored failed upload is sent again after a success, outside the queue:
    // it too must be done before a case clears the log.
    const CMonitorLogger *logger = CMonitorLoggerAccess::instance()->logger();
    return logger->pendingUploads().isEmpty() && logger->uploadsOnTheirWay().isEmpty();
}

QList<QJsonObject> MonitorWatch::businessErrors() const
{
    QList<QJsonObject> records;
    const QByteArray prefix = "businessError_json_data=";
    for (const FakeRequest &request : requestsTo(m_service, getUrlBusinessErrorSDK4Json())) {
        if (!request.body.startsWith(prefix))
            continue;
        // Searching from the end keeps an "&sign=" inside the JSON from cutting it short. The
        // prefix is 24 bytes long, so with the signature at 100 the JSON is the 76 bytes from
        // offset 24.
        const int end = request.body.lastIndexOf("&sign=");
        const QByteArray json = request.body.mid(prefix.size(), end - prefix.size());
        const QByteArray list = QByteArray::fromBase64(
            QJsonDocument::fromJson(json).object().value("businessDataList").toString().toLatin1(),
            QByteArray::Base64UrlEncoding);
        // The list is JSON within JSON: the outer object carries it as URL-safe base64 text, which
        // needs a second parse after decoding.
        for (const QJsonValue &value : QJsonDocument::fromJson(list).array())
            records.append(value.toObject());
    }
    return records;
}

QList<MonitorWatch::Sample> MonitorWatch::samples() const
{
    QList<Sample> list;
    for (const FakeRequest &request : requestsTo(m_service, getUrlPerfSDK())) {
        const QString lines = formValue(request.body, "http_data");
        if (lines.isEmpty())
            continue;
        for (const QString &line : lines.split(QStringLiteral("#@#"))) {
            const QStringList fields = line.split(QLatin1Char('|'));
            // The highest column read below is 8, so a shorter line is skipped instead of indexed
            // past its end.
            if (fields.size() < 9)
                continue;
            // Values follow the member order of Sample, not the column order: begin time is column
            // 0 but the eighth member. The empty string fills requestBody.
            list.append({ fields.at(1), fields.at(3), fields.at(7), fields.at(8), QString(),
                          fields.at(4), fields.at(6), fields.at(0), fields.at(5) });
        }
    }
    for (const HttpMonitorRecord &record :
         CMonitorLoggerAccess::instance()->logger()->perfBatch().http)
        list.append({ record.url, record.statusCode, record.errorText, record.errorCode,
                      record.requestBody, record.elapsedMs, record.responseSize,
                      record.beginTime, record.length });
    return list;
}

QStringList MonitorWatch::resultCodes() const
{
    // The start-or-separator group keeps a name that merely ends in "ResCode" from matching;
    // "#$#ResCode:1001:x" yields "1001". formValue() removes the form's encoding, and the captured
    // value is decoded once more for its own.
    QStringList codes;
    // A custom record's fields read "name:value:type", the value percent-encoded.
    const QRegularExpression resCode(QStringLiteral("(?:^|#\\$#)ResCode:([^:]*):"));
    for (const FakeRequest &request : requestsTo(m_service, getUrlCustomSDK())) {
        const QString records = formValue(request.body, "custom_data");
        QRegularExpressionMatchIterator it = resCode.globalMatch(records);
        while (it.hasNext())
            codes.append(QUrl::fromPercentEncoding(it.next().captured(1).toLatin1()));
    }
    for (const HttpMonitorRecord &record :
         CMonitorLoggerAccess::instance()->logger()->perfBatch().http) {
        // A waiting record without a result code is left out here, while an uploaded field with an
        // empty value still adds an empty string.
        if (!record.resultCode.isEmpty())
            codes.append(record.resultCode);
    }
    return codes;
}

namespace {

// "name:value:type" entries joined by "#$#", each value percent-encoded.
QMap<QString, QString> customFields(const QStringList &entries)
{
    QMap<QString, QString> fields;
    for (const QString &entry : entries) {
        const QStringList pieces = entry.split(QLatin1Char(':'));
        if (pieces.size() == 3)
            fields.insert(pieces.at(0), QUrl::fromPercentEncoding(pieces.at(1).toLatin1()));
    }
    return fields;
}

} // namespace

QList<QMap<QString, QString>> MonitorWatch::uploadedCustomRecords(const QString &kind) const
{
    QList<QMap<QString, QString>> records;
    for (const FakeRequest &request : requestsTo(m_service, getUrlCustomSDK())) {
        const QString lines = formValue(request.body, "custom_data");
        for (const QString &line : lines.split(QStringLiteral("#@#"), Qt::SkipEmptyParts)) {
            // Column 2 is the kind and the fields start at column 3. They are joined again with
            // '|' before being split on "#$#", so a bar inside a field doesn't lose the rest.
            const QStringList parts = line.split(QLatin1Char('|'));
            if (parts.size() >= 4 && parts.at(2) == kind)
                records.append(customFields(
                    parts.mid(3).join(QLatin1Char('|')).split(QStringLiteral("#$#"))));
        }
    }
    return records;
}

QList<QMap<QString, QString>> MonitorWatch::customRecords(const QString &kind) const
{
    QList<QMap<QString, QString>> records = uploadedCustomRecords(kind);
    for (const MonitorRecord &record :
         CMonitorLoggerAccess::instance()->logger()->customBatch().records) {
        // Waiting records already hold their fields as a list, so no line has to be split.
        if (record.kind == kind)
            records.append(customFields(record.fields));
    }
    return records;
}

QList<QMap<QString, QString>> MonitorWatch::failedSamples() const
{
    // Looks at uploads alone; a record still in the custom batch is not returned.
    return uploadedCustomRecords(QStringLiteral("HttpCustom"));
}
