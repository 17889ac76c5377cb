#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One customer-service agent (a row of the agents table).
class AgentData
{
public:
    // Sets the icon name and the local path of its picture: the customer
    // picture for an empty name, else the head picture of that name.
    void setIconName(const QString &name);

    // An agent is known by its JID.
    bool operator==(const QString &jid) const { return agentJid == jid; }

    QString agentJid;
    QString userName;
    QStringList workGroupIds; // stored joined with ","
    QString channelId;
    QString name;
    QString iconName;
    QString photoPath; // local path of the icon
    int agentValue1 = 0;
    int agentValue2 = 0;
    int maxChats = 0;
    int status = 0;
    qint64 version = -1;
};

Q_DECLARE_METATYPE(AgentData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int agentdataMetaTypeIds[] = {
    qRegisterMetaType<AgentData>("AgentData"),
    qRegisterMetaType<QList<AgentData>>("QList<AgentData>"),
};
