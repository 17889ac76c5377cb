#pragma once

#include <QString>
#include <QVector>

struct DBAgentLatestFriendData;
struct MessageData;

// The customers an agent has served, table latestFriend of the agent file.
// Writers run on the agent worker's thread, readers on their callers'; an
// empty start or end time never overwrites a stored one.
class DBAgentLatestFriend
{
public:
    // Inserts all eight columns of a new customer, else updates the row.
    static void saveLatestFriend(const DBAgentLatestFriendData &friendData);
    // Each record's message part, more than one record in one transaction.
    static void
    batchSaveLatestFriendMessage(const QVector<DBAgentLatestFriendData> &listFriendData);
    static void updateLatestFriendInfo(const QString &strUserId, const QString &strName,
                                       const QString &strIconPath,
                                       const QString &strEmployeeNumber);
    // A new customer's name, icon and employee number stay empty.
    static void saveLatestFriendMessage(const DBAgentLatestFriendData &friendData);
    // Then the start time when the record has one, else its end time.
    static void updateLatestFriend(const DBAgentLatestFriendData &friendData);
    static void updateLatestFriendMessage(const DBAgentLatestFriendData &friendData);
    static void updateStartTime(const QString &uid, const QString &startTime);
    static void updateEndTime(const QString &uid, const QString &endTime);
    static bool isLatestFriendExist(const QString &uid);

    // An empty record without a row.
    static DBAgentLatestFriendData getLatestFriend(const QString &uid);
    // Customers whose service ended after the start of the range (see
    // getRangeStartTime); every ended one for a kind without a start.
    static QVector<DBAgentLatestFriendData> getLatestFriendList(int nTimeType);
    // Time and content of the customer's last message.
    static MessageData getLastMessage(const QString &uid);
    // Midnight ("yyyy-MM-dd hh:mm:ss.zzz", local time) of today (0), six
    // days ago (1), a month less a day ago (2) or three months less a day
    // ago (3), from DisplayClock; "" for any other kind.
    static QString getRangeStartTime(int nTimeType);
};
