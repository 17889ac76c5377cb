#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class FakeService;

// What the monitor receives from the API clients, read where it goes: the
// uploads that reach FakeService (business errors and failed samples go at
// once) and the samples still waiting in the logger's batch.
class MonitorWatch
{
public:
    // One timing sample; requestBody only while it waits in the batch (the
    // uploaded line does not carry it).
    struct Sample
    {
        QString url;
        QString status;
        QString errorText;
        QString errorCode;
        QString requestBody;
        QString elapsedMs;
        QString responseSize;
        QString beginTime;
        QString length; // the duration reported as "Length", in ms
    };

    explicit MonitorWatch(FakeService &service)
        : m_service(service)
    { }

    // Scripts the monitor's upload routes of the current environment, sends
    // the samples still waiting and waits until no upload is on its way.
    // The caller clears the service's log afterwards.
    void reset();
    // No upload queued or on its way.
    bool idle() const;

    // The business errors uploaded since the log was cleared, oldest first,
    // with the keys of the upload ("errorCode", "errorDetail", "module", ...).
    QList<QJsonObject> businessErrors() const;
    // The samples uploaded since the log was cleared, then those waiting.
    QList<Sample> samples() const;
    // The service result codes of failed samples, from the custom records
    // uploaded since the log was cleared, then from the samples waiting.
    QStringList resultCodes() const;
    // The custom records of failed samples uploaded since the log was
    // cleared, oldest first: each one's fields by name ("Url", "StatusCode",
    // "ResCode", "ErrorString", ...), values decoded.
    QList<QMap<QString, QString>> failedSamples() const;
    // The custom records of `kind` ("ZorFileUpload", ...) uploaded since the
    // log was cleared, then those waiting in the batch: fields by name.
    QList<QMap<QString, QString>> customRecords(const QString &kind) const;

private:
    QList<QMap<QString, QString>> uploadedCustomRecords(const QString &kind) const;

    FakeService &m_service;
};
