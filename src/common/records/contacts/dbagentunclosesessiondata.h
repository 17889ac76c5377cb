#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One service session an agent has not closed yet, a row of the agent
// file's uncloseSession table.
struct DBAgentUncloseSessionData
{
    DBAgentUncloseSessionData();
    DBAgentUncloseSessionData(const DBAgentUncloseSessionData &other);
    DBAgentUncloseSessionData &operator=(const DBAgentUncloseSessionData &other);
    ~DBAgentUncloseSessionData();

    // An empty id leaves the stored one: a row read back keeps its group.
    void setWorkgroupId(const QString &id);

    QString sessionId;
    QString uid;
    QString name;
    QString icon;
    QString startTime;
    QString msgTime;
    QString content;
    QString workgroupId;
};

Q_DECLARE_METATYPE(DBAgentUncloseSessionData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int dbagentunclosesessiondataMetaTypeIds[] = {
    qRegisterMetaType<DBAgentUncloseSessionData>("DBAgentUncloseSessionData"),
    qRegisterMetaType<QList<DBAgentUncloseSessionData>>("QList<DBAgentUncloseSessionData>"),
};
