#pragma once

#include <QMetaType>
#include <QString>

// A customer-service agent notice (server message types 201 to 204).
struct AgentNoticeData
{
    QString agtId;
    QString wgN;
    QString agentText1;
    QString uvId;
    QString uvN;
    QString avId;
    QString avN;
    int clt = 0;
    int kind = 0; // 0 to 3 for message types 201 to 204
    QString agentText2;
    int cdown = 0;
    int idle = 0;
    int agentValue1 = 0;
};

Q_DECLARE_METATYPE(AgentNoticeData)
