#pragma once

#include <QString>
#include <QStringList>

class HttpMonitorRecord;

// The local time as the monitor writes every timestamp: "yyyyMMddhhmmsszzz".
QString monitorTimeNow();

// A custom record of the monitor: an id (a time text), a category ("biz"), a
// kind ("HttpCustom", "DBCheck", ...) and a list of typed field entries. Its
// line is id|category|kind|entries, the entries joined with "#$#"; each entry
// is name:value:type with the value percent-encoded, so only the two literal
// colons split it.
class MonitorRecord
{
public:
    QString id;
    QString category;
    QString kind;
    QStringList fields;

    // Entry types: "S" text, "T" time text, "D" number.
    void addField(const QString &name, const QString &value, const QString &type);
    void addNumberField(const QString &name, qint64 value, const QString &type);

    void markBegin();
    qint64 beginMs() const { return m_beginMs; }

    // Times one operation: beginTiming starts the record with the monitor's
    // user value and the begin time; endTiming adds the end time and the
    // length, hands the record to the monitor and empties the field list for
    // the next operation.
    static void beginTiming(MonitorRecord &record, const QString &category, const QString &kind);
    static void endTiming(MonitorRecord &record);

    QString toLine() const;

private:
    qint64 m_beginMs = 0;
};

// The custom record of a failed HTTP request: "KE" (userValue), "Url",
// "BeginTime", "Length", "StatusCode" and "RequestBody", then either
// "ErrorCode" and "ErrorInfo" (status 400 or more, or a network error code) or
// "ResCode" and "ErrorString" (a business result code). Secret form fields
// and query parameters are masked before they enter the record.
MonitorRecord makeHttpCustomRecord(const HttpMonitorRecord &sample, const QString &userValue);
