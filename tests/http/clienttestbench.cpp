/*
 * Sets the rig up once, resets it before a case and drains it after.
 */
#include "clienttestbench.h"

#include "core/cpassportloginserver.h"
#include "testenvironment.h"

#include <QTest>

// Built from the environment's service, so m_environment must stay declared before m_monitor.
ClientTestBench::ClientTestBench()
    : m_monitor(m_environment.service())
{ }

bool ClientTestBench::start(QString *error)
{
    if (!m_environment.start(error))
        return false;
    m_environment.setEnvironmentType(2);
    const QString path
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    HttpTestKit::startLog(m_environment.context(), path);
    m_log.setPath(path);
    return true;
}

void ClientTestBench::beginCase(const QString &authId)
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    if (!authId.isEmpty())
        m_environment.holder()->setAuthId(authId);
    m_environment.service().clearReplies();
    m_monitor.reset();
    // Follows the monitor's reset, so requests logged until then don't count.
    m_environment.service().clearLog();
    m_log.mark();
}

bool ClientTestBench::endCase()
{
    // Comes before the wait: a held reply could keep the monitor busy for all 30 s, giving false.
    m_environment.service().releaseGate();
    return QTest::qWaitFor([this] { return m_monitor.idle(); }, 30000);
}
