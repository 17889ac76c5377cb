/*
 * Builds the monitor's custom records and turns them into text lines. A timed operation runs
 * through beginTiming, any extra fields, then endTiming, which passes the record to the shared
 * logger access and empties its field list; a failed HTTP request is instead turned into a record
 * in one step from its sample. Both ways append entries that are already encoded, so toLine only
 * has to join them.
 */
#include "monitor/monitorrecord.h"

#include "constants/sharedconstants.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/httpmonitorrecord.h"
#include "monitor/monitorprivacy.h"

#include <QDateTime>
#include <QUrl>

QString monitorTimeNow()
{
    // The records of one step ask several times within a millisecond; each
    // local-time conversion asks the time zone again, so it is made once.
    thread_local qint64 lastMs = -1;
    thread_local QString lastText;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // The text is rebuilt only when the millisecond has changed; thread_local gives each thread
    // its own pair, so no lock is needed.
    if (ms != lastMs) {
        lastText = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMddhhmmsszzz"));
        lastMs = ms;
    }
    return lastText;
}

void MonitorRecord::addField(const QString &name, const QString &value, const QString &type)
{
    // Percent-encoding also covers ":", "#", "$" and "|", so "a|b" is stored as "a%7Cb" and cannot
    // break the line. Name and type go in as they are and must not hold such characters.
    fields.append(name + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(value))
                  + QLatin1Char(':') + type);
}

void MonitorRecord::addNumberField(const QString &name, qint64 value, const QString &type)
{
    fields.append(name + QLatin1Char(':') + QString::number(value) + QLatin1Char(':') + type);
}

void MonitorRecord::markBegin()
{
    m_beginMs = QDateTime::currentMSecsSinceEpoch();
}

void MonitorRecord::beginTiming(MonitorRecord &record, const QString &category, const QString &kind)
{
    record.markBegin();
    record.id = monitorTimeNow();
    record.category = category;
    record.kind = kind;
    CMonitorLogger *logger = CMonitorLoggerAccess::instance()->logger();
    // Without a logger the entry is still written, with an empty value, so KE keeps its place.
    record.addField(QStringLiteral("KE"), logger ? logger->userValue() : QString(),
                    QStringLiteral("S"));
    record.addField(QStringLiteral("BeginTime"), monitorTimeNow(), QStringLiteral("T"));
}

void MonitorRecord::endTiming(MonitorRecord &record)
{
    record.addField(QStringLiteral("EndTime"), monitorTimeNow(), QStringLiteral("T"));
    // Milliseconds since markBegin. If that never ran, m_beginMs is 0 and the length would count
    // from 1970.
    record.addField(QStringLiteral("Length"),
                    QString::number(QDateTime::currentMSecsSinceEpoch() - record.m_beginMs),
                    QStringLiteral("D"));
    CMonitorLoggerAccess::instance()->addCustomLog(record);
    record.fields.clear();
}

QString MonitorRecord::toLine() const
{
    // Only the three head texts are cleaned here; cleaning the joined entries too would blank out
    // their own separators.
    return MonitorPrivacy::rawField(id) + FIELD_SEPARATOR + MonitorPrivacy::rawField(category)
        + FIELD_SEPARATOR + MonitorPrivacy::rawField(kind) + FIELD_SEPARATOR
        + fields.join(LIST_SEPARATOR);
}

MonitorRecord makeHttpCustomRecord(const HttpMonitorRecord &sample, const QString &userValue)
{
    const QString text = QStringLiteral("S");
    MonitorRecord record;
    record.id = sample.beginTime;
    record.category = QStringLiteral("biz");
    record.kind = QStringLiteral("HttpCustom");
    record.addField(QStringLiteral("KE"), userValue, text);
    record.addField(QStringLiteral("Url"), MonitorPrivacy::redactUrl(sample.url), text);
    record.addField(QStringLiteral("BeginTime"), sample.beginTime, QStringLiteral("T"));
    record.addField(QStringLiteral("Length"), sample.length, QStringLiteral("D"));
    record.addField(QStringLiteral("StatusCode"), sample.statusCode, text);
    record.addField(QStringLiteral("RequestBody"),
                    MonitorPrivacy::redactBody(sample.requestBody), text);
    // An HTTP or network error wins over a business result: status 404 with a result code writes
    // ErrorCode and ErrorInfo, and no ResCode.
    if (sample.statusNumber() >= 400 || !sample.errorCode.isEmpty()) {
        record.addField(QStringLiteral("ErrorCode"), sample.errorCode, text);
        record.addField(QStringLiteral("ErrorInfo"), sample.errorText, text);
    } else if (!sample.resultCode.isEmpty()) {
        record.addField(QStringLiteral("ResCode"), sample.resultCode, text);
        record.addField(QStringLiteral("ErrorString"), sample.errorText, text);
    }
    return record;
}
