/*
 * Turns each public call on one process-wide object into a line of a log file. The public methods
 * hold no state and check no call order; they all hand their own name to record(), which alone
 * touches the file.
 */
#include "analytics/vkwrapper.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

VkWrapper *VkWrapper::getInstance()
{
    static VkWrapper wrapper;
    return &wrapper;
}

void VkWrapper::InitVkLib()
{
    record(QStringLiteral("InitVkLib"));
}

void VkWrapper::StartReport()
{
    record(QStringLiteral("StartReport"));
}

void VkWrapper::LoginReport(const QString &userId)
{
    record(QStringLiteral("LoginReport"), userId);
}

void VkWrapper::Exit()
{
    record(QStringLiteral("Exit"));
}

void VkWrapper::record(const QString &call, const QString &value)
{
    const QString directory = qEnvironmentVariable("TOVANE_STANDIN_RECORD");
    if (directory.isEmpty())
        return;
    // Shared by all callers and held until return, so one line is written and its file closed
    // before the next begins.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QJsonObject line { { QStringLiteral("call"), call } };
    // An empty value leaves the key out.
    if (!value.isEmpty())
        line.insert(QStringLiteral("value"), value);
    QFile file(QDir(directory).filePath(QStringLiteral("VkWrapper.jsonl")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}
