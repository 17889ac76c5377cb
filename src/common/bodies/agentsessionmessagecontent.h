#pragma once

#include <QMetaType>
#include <QString>

// Body naming a customer-service agent session.
struct AgentSessionMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString agentSessionId;
};

Q_DECLARE_METATYPE(AgentSessionMessageContent)
