#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// One member of a room, joined with the member's contact fields.
struct MucMemberData
{
    MucMemberData() = default;
    explicit MucMemberData(const QString &memberJid);

    // Sets photoName and derives photoPath; an empty or default name gives the
    // default head picture for both.
    void setPhotoName(const QString &name);
    // The name to show: the remark, the name inside the room (when wanted),
    // the nickname, the employee number.
    QString showName(bool useRoomName) const;
    // The pinyin key the member lists sort by, following showName's choice.
    QString sortKey(bool useRoomName) const;

    QString nickname;
    QString mucsignature;
    QString mucsignaturePY;
    QString memberJid;
    QString mysetname;
    QString extension2;
    QString accountno;
    QString photoName;
    int version = -1;
    bool ismyfriend = false;
    bool isemployee = true;
    QString photoPath;
    QString companycode;
    bool isoutsidefriend = false;
    bool memberFlag = false;
    QString namePY;
    int memberValue = 0;
};

Q_DECLARE_METATYPE(MucMemberData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int mucmemberdataMetaTypeIds[] = {
    qRegisterMetaType<MucMemberData>("MucMemberData"),
    qRegisterMetaType<QList<MucMemberData>>("QList<MucMemberData>"),
    qRegisterMetaType<QMap<QString, MucMemberData>>("QMap<QString, MucMemberData>"),
};
