#include "core/cdbcheckthread.h"

#include "core/dbintegrity.h"
#include "core/safebasename.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"

#include <QFileInfo>

namespace {

// How long a file locked by another connection is waited for.
const int kCheckBusyTimeoutMs = 30000;

bool isDamagedFile(const QString &path, const char *connectionName)
{
    const DBIntegrity::Verdict verdict = DBIntegrity::check(
        path, QString::fromLatin1(connectionName), TimeoutScale::scaled(kCheckBusyTimeoutMs));
    if (verdict == DBIntegrity::Busy)
        IMLOG_WARN << "CDBCheckThread: still locked, not checked: " << path;
    return verdict == DBIntegrity::Damaged;
}

} // namespace

CDBCheckThread::CDBCheckThread(QObject *parent)
    : QThread(parent)
{
    connect(this, &QThread::finished, this, &CDBCheckThread::slot_threadFinished);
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
    const int damaged = int(basicDamaged) + int(msgDamaged) + int(agentDamaged);
    if (damaged == 0)
        return 0;
    if (damaged == 1)
        return basicDamaged ? 1 : (msgDamaged ? 2 : 3);
    return agentDamaged ? 5 : 4;
}

void CDBCheckThread::run()
{
    const auto path = [this](const QString &relative) {
        return QFileInfo(m_strDataPath + QLatin1Char('/') + relative).absoluteFilePath();
    };
    const bool basicDamaged = isDamagedFile(path(QStringLiteral("basicInfo.db")), "my_sql_db_check");
    const bool msgDamaged
        = isDamagedFile(path(QStringLiteral("localDataNew.db")), "my_sql_msgdb_check");
    bool agentDamaged = false;
    const QString agentFolder = safeBaseName(m_strAgentDir);
    if (!agentFolder.isEmpty())
        agentDamaged = isDamagedFile(path(agentFolder + QStringLiteral("/agentDataNew.db")),
                                     "my_sql_agentdb_check");
    const int code = resultCode(basicDamaged, msgDamaged, agentDamaged);
    if (code != 0 || m_bNotifyNormal)
        emit signal_dbCheckResult(code);
}

void CDBCheckThread::slot_threadFinished()
{
    deleteLater();
}
