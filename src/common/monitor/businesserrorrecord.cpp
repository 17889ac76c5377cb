/*
 * Writes one business error in two forms, a separated text line and a JSON object. The logger uses
 * the line to measure how much a record adds to its batch.
 */
#include "monitor/businesserrorrecord.h"

#include "constants/sharedconstants.h"
#include "json/jsonaccess.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"

#include <QStringList>

BusinessErrorRecord::BusinessErrorRecord()
    : logTime(monitorTimeNow())
    , errorType(QStringLiteral("1"))
{ }

QString BusinessErrorRecord::toLine() const
{
    QStringList parts { logTime,       module,      activityName,          errorInterface,
                        errorCode,     errorDetail, QString::number(cost), QString::number(status),
                        kabo_trace_id, errorType };
    // The list holds copies, so the members stay unchanged. Each value is treated before the join,
    // because a separator left inside one would shift the fields after it. The order of the ten
    // fields is their only identification in the line.
    for (QString &part : parts)
        part = MonitorPrivacy::rawField(part);
    return parts.join(FIELD_SEPARATOR);
}

Json::Value BusinessErrorRecord::toJson() const
{
    // Json::Value keeps object members sorted by key, so the order of these assignments does not
    // affect the written document.
    Json::Value object(Json::objectValue);
    object["logTime"] = JsonAccess::fromText(logTime);
    object["module"] = JsonAccess::fromText(module);
    object["activityName"] = JsonAccess::fromText(activityName);
    object["errorInterface"] = JsonAccess::fromText(errorInterface);
    object["errorCode"] = JsonAccess::fromText(errorCode);
    object["errorDetail"] = JsonAccess::fromText(errorDetail);
    object["cost"] = Json::Int(cost);
    object["status"] = Json::Int(status);
    object["kabo_trace_id"] = JsonAccess::fromText(kabo_trace_id);
    object["errorType"] = JsonAccess::fromText(errorType);
    return object;
}
