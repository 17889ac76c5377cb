#pragma once

#include <QPointer>
#include <QString>

class BusinessErrorRecord;
class CMonitorLogger;
class HttpMonitorRecord;
class MonitorRecord;
struct CrashRecord;
struct PerfRecord;

// The process-wide way to the monitor: holds the logger of the application
// context, or one of its own when the context has none. Every operation
// forwards to the held logger.
class CMonitorLoggerAccess
{
public:
    static CMonitorLoggerAccess *instance();

    // Null once the context's logger it held is deleted.
    CMonitorLogger *logger() const;

    void addHttpSample(const HttpMonitorRecord &sample);
    void addBusinessError(const BusinessErrorRecord &record);
    void addCustomLog(const MonitorRecord &record);
    void addCrash(const CrashRecord &crash);
    void addPerfRecord(const PerfRecord &record);
    void flushAll();
    void uploadSysData();
    void setStartTime(const QString &time);
    void setExitTime(const QString &time);
    void setAppVersion(const QString &version);
    void setUserId(const QString &userId);
    void setEnabled(bool enabled);
    void setFailLogDir(const QString &folder);

private:
    explicit CMonitorLoggerAccess(CMonitorLogger *logger);

    QPointer<CMonitorLogger> m_logger;
};
