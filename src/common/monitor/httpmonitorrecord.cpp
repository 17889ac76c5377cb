/*
 * Holds the logic of one request's timing sample: it is stamped with the time when created, judged
 * a failure by its codes, and flattened to one separated line.
 */
#include "monitor/httpmonitorrecord.h"

#include "constants/sharedconstants.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"

#include <QStringList>

HttpMonitorRecord::HttpMonitorRecord()
    : beginTime(monitorTimeNow())
{ }

void HttpMonitorRecord::clearAfterReport()
{
    errorText.clear();
    errorCode.clear();
}

int HttpMonitorRecord::statusNumber() const
{
    return statusCode.toInt(nullptr, 10);
}

bool HttpMonitorRecord::isFailure() const
{
    return (!statusCode.isEmpty() && statusNumber() >= 400) || !errorCode.isEmpty()
        || !resultCode.isEmpty();
}

QString HttpMonitorRecord::toLine() const
{
    QStringList parts { beginTime, url,          reserved,  statusCode, elapsedMs,
                        length,    responseSize, errorText, errorCode };
    // A separator inside a value, such as "|" in a URL, would shift the columns after it.
    for (QString &part : parts)
        part = MonitorPrivacy::rawField(part);
    return parts.join(FIELD_SEPARATOR);
}
