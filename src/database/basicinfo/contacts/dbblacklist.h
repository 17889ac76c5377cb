#pragma once

#include "records/contacts/frienddata.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QSqlQuery;

// The user's blacklist ("friendsblacklist"): one row per blocked user with
// the card fields shown in the list.
class DBBlackList
{
public:
    // One batch: updates the stored friends, inserts the others (a failed
    // insert is logged); friends without a jid are skipped.
    static void saveBatchBlackList(const QList<FriendData> &friends);
    static void insertBlackList(const FriendData &friendData, QSqlQuery &query);
    static void updateBlackList(const FriendData &friendData, QSqlQuery &query);
    // One batch; true when the last DELETE succeeded (and for an empty list,
    // where none runs).
    static bool deleteBlackListById(const QStringList &uids);
    // Rows in the database's order; a negative limit reads to the end.
    static QList<FriendData> getBlackListPage(int limit, int offset);
    static QSet<QString> getAllBlackListUids();
};
