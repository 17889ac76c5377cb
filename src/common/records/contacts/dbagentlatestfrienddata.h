#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// One customer an agent has served, a row of the agent file's latestFriend
// table. Times are texts as stored.
struct DBAgentLatestFriendData
{
    DBAgentLatestFriendData();
    DBAgentLatestFriendData(const DBAgentLatestFriendData &other);
    DBAgentLatestFriendData &operator=(const DBAgentLatestFriendData &other);
    ~DBAgentLatestFriendData();

    QString uid;
    QString name;
    QString employeeNumber;
    QString icon;
    QString endTime; // empty while the service has not ended
    QString startTime;
    QString msgTime;
    QString content;
};

Q_DECLARE_METATYPE(DBAgentLatestFriendData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int dbagentlatestfrienddataMetaTypeIds[] = {
    qRegisterMetaType<DBAgentLatestFriendData>("DBAgentLatestFriendData"),
    qRegisterMetaType<QVector<DBAgentLatestFriendData>>("QVector<DBAgentLatestFriendData>"),
};
