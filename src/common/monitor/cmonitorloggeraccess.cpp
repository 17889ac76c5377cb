#include "monitor/cmonitorloggeraccess.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "monitor/cmonitorlogger.h"

#include <QCoreApplication>

CMonitorLoggerAccess::CMonitorLoggerAccess(CMonitorLogger *logger)
    : m_logger(logger)
{ }

namespace {

// The held logger's uploads end with the application object, before main
// returns: no network thread of theirs is still at work while the process
// exits and its TLS state is freed.
void endHeldLoggerUploads()
{
    if (CMonitorLogger *logger = CMonitorLoggerAccess::instance()->logger())
        logger->endUploads();
}

} // namespace

CMonitorLoggerAccess *CMonitorLoggerAccess::instance()
{
    static CMonitorLoggerAccess *const holder = [] {
        AppContext *context = CommonFun::getAppContext();
        CMonitorLogger *logger = context ? context->getMonitorLogger() : nullptr;
        qAddPostRoutine(endHeldLoggerUploads);
        // A logger of its own lives for the rest of the process.
        return new CMonitorLoggerAccess(logger ? logger : new CMonitorLogger);
    }();
    return holder;
}

CMonitorLogger *CMonitorLoggerAccess::logger() const
{
    return m_logger.data();
}

void CMonitorLoggerAccess::addHttpSample(const HttpMonitorRecord &sample)
{
    m_logger->addHttpSample(sample);
}

void CMonitorLoggerAccess::addBusinessError(const BusinessErrorRecord &record)
{
    m_logger->addBusinessError(record);
}

void CMonitorLoggerAccess::addCustomLog(const MonitorRecord &record)
{
    m_logger->addCustomLog(record);
}

void CMonitorLoggerAccess::addCrash(const CrashRecord &crash)
{
    m_logger->addCrash(crash);
}

void CMonitorLoggerAccess::addPerfRecord(const PerfRecord &record)
{
    m_logger->addPerfRecord(record);
}

void CMonitorLoggerAccess::flushAll()
{
    m_logger->flushAll();
}

void CMonitorLoggerAccess::uploadSysData()
{
    m_logger->uploadSysData();
}

void CMonitorLoggerAccess::setStartTime(const QString &time)
{
    m_logger->setStartTime(time);
}

void CMonitorLoggerAccess::setExitTime(const QString &time)
{
    m_logger->setExitTime(time);
}

void CMonitorLoggerAccess::setAppVersion(const QString &version)
{
    m_logger->setAppVersion(version);
}

void CMonitorLoggerAccess::setUserId(const QString &userId)
{
    m_logger->setUserId(userId);
}

void CMonitorLoggerAccess::setEnabled(bool enabled)
{
    m_logger->setEnabled(enabled);
}

void CMonitorLoggerAccess::setFailLogDir(const QString &folder)
{
    m_logger->setFailLogDir(folder);
}
