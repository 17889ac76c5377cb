#pragma once

#include <QMetaType>
#include <QString>

// A user's contact card. The layout is shared with the plug-ins, which receive
// it inside FriendData by pointer: member order and types are fixed.
struct VcardInfo
{
    VcardInfo();
    // Copies every member and then drops each two-character "\n" escape from
    // `sign`; assignment copies unchanged. Callers rely on the difference.
    VcardInfo(const VcardInfo &other);
    VcardInfo &operator=(const VcardInfo &other) = default;
    ~VcardInfo();

    // Sets photoName and derives photoPath from it.
    void setPhotoName(const QString &name);
    void setPhotoPath(const QString &path);
    // The words of `text` without repeats, in first-seen order.
    void setCardText1(const QString &text);

    QString userId;
    QString nickName;
    QString sex;
    QString sign;
    QString otherPhone;
    QString photoName;
    QString photoPath;
    QString location;
    int fullVersion = -1;
    int version = -1;
    QString department;
    QString fulldepartment;
    QString duty;
    QString cardText1;
    QString mobile;
    QString extension;
    QString email;
    QString leaderName;
    QString leaderUserId;
    bool isemployee = true;
    QString employeeCode;
    bool isadmin = false;
    QString namePY;
    QString companyCode;
    int authType = 0;
    QString shopName;
    QString lableObjectID;
    QString firstNameLatterPY;
    short gloryLevel = 0;
    QString userMedalId;
};

Q_DECLARE_METATYPE(VcardInfo)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int vcardinfoMetaTypeIds[] = {
    qRegisterMetaType<VcardInfo>("VcardInfo"),
};
