#pragma once

#include <QString>

#include <json/value.h>

// One business failure an API client reports: the service answered, but with
// an error of its own. The member names are the document's keys.
class BusinessErrorRecord
{
public:
    // logTime now, status 3, errorType "1", everything else empty or 0.
    BusinessErrorRecord();

    QString logTime;
    QString module;
    QString activityName;
    QString errorInterface;
    QString errorCode;
    QString errorDetail;
    qint32 cost = 0;
    qint32 status = 3;
    QString kabo_trace_id;
    QString errorType;

    QString toLine() const;
    // cost and status as integers, the rest as strings.
    Json::Value toJson() const;
};
