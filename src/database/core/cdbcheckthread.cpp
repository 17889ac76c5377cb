/*
 * Checks up to three database files under a data path on a thread of its own and reports one
 * number for them. startCheck() stores the arguments and starts the thread; run() then takes the
 * files one after another through the shared DBIntegrity, folds the verdicts into a code and emits
 * it. cancelCheck() reaches a running check through that same DBIntegrity object, and a cancelled
 * file counts as unfinished.
 */
#include "core/cdbcheckthread.h"

#include "core/dbintegrity.h"
#include "core/safebasename.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"

#include <QFileInfo>

#include <atomic>

namespace {

// How long a file locked by another connection is waited for.
const int kCheckBusyTimeoutMs = 30000;
// How long one file's check may take.
const int kCheckTimeLimitMs = 600000;

// The number of a run, for connection names of its own: two runs at once
// (the main window's and a plug-in's) must not share one.
int nextRunNumber()
{
    static std::atomic<int> runs { 0 };
    return ++runs;
}

} // namespace

CDBCheckThread::CDBCheckThread(QObject *parent)
    : QThread(parent)
    , m_integrity(std::make_unique<DBIntegrity>(TimeoutScale::scaled(kCheckBusyTimeoutMs),
                                                TimeoutScale::scaled(kCheckTimeLimitMs)))
{
    // The object deletes itself after its run, so it must be created with new, and its pointer
    // must not be used afterwards.
    connect(this, &QThread::finished, this, &CDBCheckThread::slot_threadFinished);
}

CDBCheckThread::~CDBCheckThread() = default;

void CDBCheckThread::cancelCheck()
{
    m_integrity->cancel();
}

void CDBCheckThread::startCheck(const QString &strDataPath, const QString &strAgentDir,
                                bool bNotifyNormal)
{
    m_strDataPath = strDataPath;
    m_strAgentDir = strAgentDir;
    m_bNotifyNormal = bNotifyNormal;
    start(QThread::InheritPriority);
}

int CDBCheckThread::resultCode(bool basicDamaged, bool msgDamaged, bool agentDamaged)
{
    // One damaged file gives 1, 2 or 3 for basic, message or agent. With more, the agent file
    // decides: basic and message give 4, basic and agent give 5, and so do all three.
    const int damaged = int(basicDamaged) + int(msgDamaged) + int(agentDamaged);
    if (damaged == 0)
        return 0;
    if (damaged == 1)
        return basicDamaged ? 1 : (msgDamaged ? 2 : 3);
    return agentDamaged ? 5 : 4;
}

void CDBCheckThread::run()
{
    bool unfinished = false;
    const QString run = QStringLiteral("-%1").arg(nextRunNumber());
    const auto isDamaged = [this, &unfinished, &run](const QString &relative,
                                                     const char *connectionName) {
        const QString path
            = QFileInfo(m_strDataPath + QLatin1Char('/') + relative).absoluteFilePath();
        const DBIntegrity::Verdict verdict
            = m_integrity->check(path, QLatin1String(connectionName) + run);
        if (verdict == DBIntegrity::Busy)
            IMLOG_WARN << "CDBCheckThread: still locked, not checked: " << path;
        if (verdict == DBIntegrity::Unfinished)
            IMLOG_WARN << "CDBCheckThread: the check ran past its bounds, not checked: " << path;
        unfinished = unfinished || verdict == DBIntegrity::Unfinished
            || verdict == DBIntegrity::Cancelled || verdict == DBIntegrity::Busy;
        return verdict == DBIntegrity::Damaged;
    };
    const bool basicDamaged = isDamaged(QStringLiteral("basicInfo.db"), "my_sql_db_check");
    const bool msgDamaged = isDamaged(QStringLiteral("localDataNew.db"), "my_sql_msgdb_check");
    bool agentDamaged = false;
    const QString agentFolder = safeBaseName(m_strAgentDir);
    // An empty folder name leaves out the agent check, and the agent file then counts as not
    // damaged.
    if (!agentFolder.isEmpty())
        agentDamaged = isDamaged(agentFolder + QStringLiteral("/agentDataNew.db"),
                                 "my_sql_agentdb_check");
    // Damage outranks an unfinished check: a damaged basic file with a locked message file still
    // gives 1.
    int code = resultCode(basicDamaged, msgDamaged, agentDamaged);
    // What was not checked to the end is neither damaged nor sound.
    if (code == 0 && unfinished)
        code = kResultUnfinished;
    // Without m_bNotifyNormal, a run that found nothing wrong ends with no result signal.
    if (code != 0 || m_bNotifyNormal)
        emit signal_dbCheckResult(code);
}

void CDBCheckThread::slot_threadFinished()
{
    deleteLater();
}
