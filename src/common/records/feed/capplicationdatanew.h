#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One workbench node: an application (kind 2), a group of nodes (kind 1) or a
// titled entry of a menu (kind 0). The workbench readers fill it and walk the
// tree through `children`.
class CApplicationDataNew
{
public:
    CApplicationDataNew();
    CApplicationDataNew(const CApplicationDataNew &other);
    CApplicationDataNew &operator=(const CApplicationDataNew &other);
    ~CApplicationDataNew();

    QString appCode; // a group's groupId
    QString parentId; // key of the enclosing group
    QString name;
    QString description;
    QString pcUrl;
    QString icon;
    QString iconPath; // local picture shown for `icon`
    bool defaultNavigator = false;
    QString menuName;
    QString contactWay;
    QString contactUser;
    QString groupName;
    QString subject;
    int subType = 0;
    bool bindService = false;
    bool isAdd = false; // the user has added it
    QList<CApplicationDataNew> children;
    QString pcSort;
    int pclevel = -1;
    int remindVersion = 0;
    int kind = 2;
    QMap<QString, CApplicationDataNew> knownApps; // by code, for the remind marks
    bool remind = false;
    bool remindShown = false;
    int reservedInt1 = 0;
    bool global = false;
    bool immutable = false;
    bool showName = false;
    bool isAdded = false;
    short count = 0;
    QString version;
    int reservedInt2 = 0;
    bool frequentlyUsed = false;
    QString frequentParentId;
    QString listParentId;
    int reservedInt3 = -1;
    int reservedInt4 = -1;
    bool remindEnabled = false;
    QStringList pictureList;
    bool reservedFlag2 = false;
    QString entryName; // name of a titled entry
    int reservedInt5 = -1;
    bool reservedFlag3 = false;
    bool recommend = false;
    int reservedInt6 = -1;
};

Q_DECLARE_METATYPE(CApplicationDataNew)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int capplicationdatanewMetaTypeIds[] = {
    qRegisterMetaType<CApplicationDataNew>("CApplicationDataNew"),
    qRegisterMetaType<QList<CApplicationDataNew>>("QList<CApplicationDataNew>"),
    qRegisterMetaType<QMultiMap<QString, CApplicationDataNew>>("QMultiMap<QString, CApplicationDataNew>"),
    qRegisterMetaType<QMap<QString, QList<CApplicationDataNew>>>("QMap<QString, QList<CApplicationDataNew>>"),
    qRegisterMetaType<QMap<QString, qint16>>("QMap<QString,qint16>"),
};
