#pragma once

#include "accounts/useruidinfodata.h"

#include <QList>
#include <QObject>
#include <QString>

// The account index "UserInfo.db" in the environment's settings folder: one
// row per account that has signed in on this computer. Every operation but
// openDB and closeDB opens the file first when no connection is open. Every
// value is bound.
class CAllUserInfoDB : public QObject
{
    Q_OBJECT

public:
    explicit CAllUserInfoDB(QObject *parent = nullptr);

    // Opens (creating folder, file and table when missing; upgrading an older
    // table) under a new connection name; an open connection is closed first.
    static bool openDB();
    static void closeDB();
    static bool createTable();
    static bool isTableExist();
    static bool isColumnExist(const QString &tableName, const QString &columnName);

    // Updates the account's row (an empty Enterprise or Account keeps both,
    // an empty PhoneNum keeps it; `CreatedTime` and `isDelete` 0 always, and
    // the row moves to the end of the listing), or inserts it.
    static bool saveUserInfo(QString Enterprise, QString Account, QString PhoneNum, QString Uid);
    static bool saveUserInfoWithLoginType(QString Enterprise, QString Account, QString PhoneNum,
                                          QString Uid, int LoginType);
    // `isLastLogin` 1 for the account, 0 for the others with that number;
    // false without an id or a number.
    static bool setLastLogin(QString Uid, QString PhoneNum);
    // Sets `isDelete` (1, or 0 to bring the account back); true when there is
    // no such row.
    static bool setUserDeleted(QString Uid, bool deleted = true);
    static bool setUserRegistered(QString Uid, bool bRegistered);
    // Removes the other accounts of a number; true when there are none.
    static bool deleteOtherUserByPhone(const QString &Uid, const QString &PhoneNum);
    // Every row, oldest `CreatedTime` first (saving order among equal times).
    static QList<UserUidInfoData> getAllUserInfo();
    static QString getAccount(QString Uid);
};
