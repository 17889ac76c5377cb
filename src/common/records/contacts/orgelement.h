#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One node of the organisation tree: a department or an employee, as the
// organisation, location and search replies give it. The plug-ins receive
// lists of it through the API facade, so the layout is fixed: extraText1 and
// extraText2 keep their places although no reply fills them.
struct OrgElement
{
    QString elementId; // department id, or the employee's user id
    QString name; // department name, or the employee's nick name
    QString fullName; // a department's full name (search results only)
    QString spelling; // pinyin of the name
    QString employeeCode;
    QString parentId; // parent department, or the employee's department
    QString duty;
    QString extraText1;
    QString email;
    QString photoName;
    QString extraText2;
    // Desktop presence: 0 none, 1 online, 2 "away", 3 "xa", 4 "dnd", 5 "chat".
    int pcShowType = 0;
    // Phone or tablet: 0 none, 1 android, 2 ios.
    int mobileType = 0;
    bool isEmployee = false;
    // The located department's "authType"; -1 everywhere else.
    int authType = -1;
};

using OrgElementList = QList<OrgElement>;

Q_DECLARE_METATYPE(OrgElement)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int orgelementMetaTypeIds[] = {
    qRegisterMetaType<OrgElement>("OrgElement"),
    qRegisterMetaType<OrgElementList>("OrgElementList"),
};
