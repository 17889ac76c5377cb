/*
 * Forwards the calls to one StatisticsLog, chosen at the first call of instance(): the application
 * context's, or a new one when there is none. The choice holds for the process, so a log the
 * context gets later is not taken up.
 */
#include "statistics/statisticslogaccess.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "statistics/statisticslog.h"

StatisticsLogAccess::StatisticsLogAccess(StatisticsLog *log)
    : m_log(log)
{ }

StatisticsLogAccess *StatisticsLogAccess::instance()
{
    static StatisticsLogAccess *const holder = [] {
        AppContext *context = CommonFun::getAppContext();
        StatisticsLog *log = context ? context->getStatisticsLog() : nullptr;
        return new StatisticsLogAccess(log ? log : new StatisticsLog);
    }();
    return holder;
}

void StatisticsLogAccess::submitLog(const QString &mod)
{
    if (m_log)
        m_log->submitLog(mod);
}

void StatisticsLogAccess::initLocalLogs()
{
    if (m_log)
        m_log->initLocalLogsMapToUpload();
}

void StatisticsLogAccess::markAppExit()
{
    if (m_log)
        m_log->markAppExit();
}
