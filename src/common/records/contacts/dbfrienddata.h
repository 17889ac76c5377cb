#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

// One row of the latest-contact list, as the session readers return it.
struct DBFriendData
{
    DBFriendData();
    DBFriendData(const DBFriendData &other);
    DBFriendData &operator=(const DBFriendData &other);
    ~DBFriendData();

    QString extraText1;
    QString jid;
    QString extraText2;
    QString time;
    QString extraText3;
    QString extraText4;
    QString lastcontent;
    QString displayTime;
    bool issystemnotice = false;
    QString appkey;
    bool isTop = false;
    bool isFold = false;
    QString attachGroupId;
    bool isCustomerService = false;
    QString customerServiceJid;
    bool isGroup = false;
};

Q_DECLARE_METATYPE(DBFriendData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int dbfrienddataMetaTypeIds[] = {
    qRegisterMetaType<DBFriendData>("DBFriendData"),
    qRegisterMetaType<QList<DBFriendData>>("QList<DBFriendData>"),
    qRegisterMetaType<QVector<DBFriendData>>("QVector<DBFriendData>"),
};
