#pragma once

#include "records/services/agentdata.h"

#include <QList>
#include <QString>

// The customer-service agents ("cs_agentInfo").
class DBAgentInfo
{
public:
    // One batch; agents without a jid are skipped.
    static void saveAgentInfoList(const QList<AgentData> &agents);
    static void updateAgentInfo(const AgentData &agent);
    static void deleteAgent(const QString &agentJid);
    // A default record (version -1) without a row.
    static AgentData getAgentInfo(const QString &agentJid);
    // 0 without a row.
    static qint64 getAgentVersion(const QString &agentJid);
};
