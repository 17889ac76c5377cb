#pragma once

#include "records/contacts/contactcoredata.h"

#include <QList>
#include <QMap>

// A contact: the contact core followed by its group and friend-list data.
// Crosses the plug-in boundary by pointer; the layout is fixed.
struct FriendData : public ContactCoreData
{
    FriendData();
    explicit FriendData(const QString &jid);
    // A contact made from a core is on the user's friend list.
    explicit FriendData(const ContactCoreData &core);
    // Copy-constructs the core (with its rules), then copies the rest.
    FriendData(const FriendData &other) = default;
    FriendData &operator=(const FriendData &other) = default;
    ~FriendData();

    // Two contacts are the same contact when their JIDs are equal.
    bool operator==(const FriendData &other) const;

    // The remark name, else the nickname, else the employee code, else the JID.
    QString getShowName() const;
    void setMySetName(const QString &name);
    void setExtension2(const QString &value);
    void setVcardInfo(const VcardInfo &info);

    QString groupName;
    QString groupid;
    int friendValue = 0;
    QString friendText1;
    QString friendText2;
    bool friendFlag1 = false;
    bool ismyfriend = false;
    bool friendFlag2 = false;
    bool isoutsidefriend = false;
    QString friendGroupName;
    QString extension1;
    bool friendFlag3 = true;
};

Q_DECLARE_METATYPE(FriendData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int frienddataMetaTypeIds[] = {
    qRegisterMetaType<FriendData>("FriendData"),
    qRegisterMetaType<QList<FriendData>>("QList<FriendData>"),
    qRegisterMetaType<QMap<QString, FriendData>>("QMap<QString, FriendData>"),
};
