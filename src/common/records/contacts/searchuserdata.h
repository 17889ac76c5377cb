#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One user the contact search found. The plug-ins receive it through the API
// facade, so the layout is fixed: the extra members keep their places although
// no reply fills them.
struct SearchUserData
{
    // The default head picture for an empty or default name, else the local
    // path of the named picture (the default for a name that is no plain
    // file name).
    void setHeadImagePath(const QString &photoName);

    QString companyCode;
    QString account;
    QString employeeCode;
    QString jid;
    QString userId;
    QString extraText1;
    QString photoName;
    QString extraText2;
    QString extraText3;
    QString extraText4;
    QString extraText5;
    QString nickName;
    QString spelling;
    QString extraText6;
    int pcShowType = 0; // as OrgElement::pcShowType
    QString extraText7;
    QString extraText8;
    QString headImagePath;
    bool extraFlag = true;
    int mobileType = 0; // as OrgElement::mobileType
    QString mobile;
    QString duty;
    QString orgName;
    QString orgId;
    bool isLoaded = false;
    QString otherPhone;
    QString email;
    QString leaderId;
    QString leaderName;
    QString labelObjectId;
    int honorLevel = 0;
};

Q_DECLARE_METATYPE(SearchUserData)

[[maybe_unused]] static const int searchuserdataMetaTypeIds[] = {
    qRegisterMetaType<SearchUserData>("SearchUserData"),
    qRegisterMetaType<QList<SearchUserData>>("QList<SearchUserData>"),
};
