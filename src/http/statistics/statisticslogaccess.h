#pragma once

#include <QString>

class StatisticsLog;

// The process-wide way to the click statistics: the one of the application
// context, or one of its own when the context has none.
class StatisticsLogAccess
{
public:
    static StatisticsLogAccess *instance();

    void submitLog(const QString &mod);
    void initLocalLogs();
    void markAppExit();
    StatisticsLog *statisticsLog() const { return m_log; }

private:
    explicit StatisticsLogAccess(StatisticsLog *log);

    StatisticsLog *m_log;
};
