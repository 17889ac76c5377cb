#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A group-chat room. Crosses the plug-in boundary by pointer; the layout is
// fixed.
struct MucData
{
    // The room type of the organisation search's "roomType"; stored as its
    // decimal value.
    enum MucClassify : int { Ordinary = 0, RoomType1 = 1, RoomType2 = 2 };

    MucData();
    explicit MucData(const QString &roomJid);
    MucData(const MucData &other);
    MucData &operator=(const MucData &other);
    ~MucData();

    // Two rooms are the same room when their JIDs are equal.
    bool operator==(const MucData &other) const;
    void setHeadImage(const QString &image);

    QString roomName;
    QString namePY;
    QString roomJid;
    QString memberCount;
    QString createTime;
    QString roomText1;
    QString ownerJid;
    bool isExist = false;
    bool roomFlag1 = false;
    bool openGroupCard = true;
    QString managerJid;
    int maxUsers = 1500;
    QString version;
    QString roomText2;
    MucClassify classify = Ordinary;
    QString noticesubject;
    QString noticecontent;
    bool roomFlag2 = true;
    bool isMember = true;
    QString headImage;
    QString noticeId;
    bool isOpenBarCode = false;
    bool isOpenJoinValidate = false;
    bool isAutoRelease = false;
    bool isOpenWaterMark = false;
    bool isInnerMuc = true;
    QString companyCode;
    QString roomText3;
    bool isChatDisable = false;
    QStringList subOwners;
    QStringList roomList1;
    QStringList roomList2;
    bool roomFlag3 = false;
    bool isnumsearchable = false;
    QString roomnumber;
    bool isOwnerAtAll = false;
    int largeRoomType = 0;
    QString roomRemarks;
    QString roomRemarksPY;
};

// True when everything a room's card shows is equal: the name, the effective
// manager (managerJid, else ownerJid), the settings and the deputy owners in
// order. The JID, pinyin, version and carried members are not compared.
bool sameRoomInfo(const MucData &a, const MucData &b);

Q_DECLARE_METATYPE(MucData)
Q_DECLARE_METATYPE(MucData::MucClassify)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int mucdataMetaTypeIds[] = {
    qRegisterMetaType<MucData>("MucData"),
    qRegisterMetaType<QList<MucData>>("QList<MucData>"),
};
