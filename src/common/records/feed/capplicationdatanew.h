#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Json {
class Value;
}

// One workbench entry: an application (nodeType 2), a group of entries
// (nodeType 1) or a content group (nodeType 0) whose applications the service
// lists in its "content". The readers fill it from the service's JSON; groups
// hold their entries in `children`.
//
// Every reader returns false when a value has a type or range its field
// cannot take (an object where a text is wanted, a text where a number or a
// flag is wanted, a "child" of the wrong kind, a "count" beyond 16 bits);
// missing keys and null keep the defaults. What was read up to then stays in
// the record, so a caller that gets false drops the record.
class CApplicationDataNew
{
public:
    CApplicationDataNew();
    CApplicationDataNew(const CApplicationDataNew &other);
    CApplicationDataNew &operator=(const CApplicationDataNew &other);
    ~CApplicationDataNew();

    // The icon as the service names it and its local picture: the public
    // portrait for an empty name or that portrait itself, else the head
    // picture of that name.
    void setIcon(const QString &icon);

    // One entry of the workbench lists; `kind` picks the list's conventions
    // (0 recommended, 1 popular, 2 the user's own, 4 the centre, 5 the group
    // of an added application, 6 intelligent, other: the centre's).
    bool readAppNode(short level, const QString &parentId, const Json::Value &node, int kind);
    // One node of a workbench tree whose groups carry "groupType".
    bool readWorkbenchNode(const QString &sortPrefix, const Json::Value &node, int kind);
    // The same for the group tree: a null "groupType" is an application, and
    // "count" is not read.
    bool readGroupTreeNode(const QString &sortPrefix, const Json::Value &node, int kind);
    // The same with the group's level given instead of "pclevel"; an
    // application's "name" and "menuName" are not read.
    bool readWorkbenchNodeAtLevel(short level, const QString &sortPrefix, const Json::Value &node,
                                  int kind);
    // The reminder of a tree application (kind 3 only): an entry `knownApps`
    // does not hold is new and updated when it carries a reminder.
    void applyRemindVersion(const QString &code, int kind);

    QString getSortKey() const { return sortKey; }
    QString getIconPath() const { return iconPath; }

    // Every entry below this one, depth first: each child, then its own.
    QList<CApplicationDataNew> allDescendants() const;
    QStringList descendantCodes() const;
    // Each child under its code (a later child replaces an earlier one), then
    // each child's own map added beside, so keys may repeat.
    QMap<QString, CApplicationDataNew> descendantMap() const;

    QString appCode; // a group's id
    QString parentId;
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
    bool isAdd = false;
    QList<CApplicationDataNew> children;
    QString sortKey;
    int level = -1;
    int remindVersion = 0;
    int nodeType = 2;
    QMap<QString, CApplicationDataNew> knownApps; // by code, for the version reminder
    bool hasUpdate = false;
    bool isNew = false;
    int reserved = 0;
    bool global = false;
    bool immutable = false;
    bool showName = false;
    bool isAdded = false; // the user has added it
    short count = 0;
    QString version;
    int listIndex = 0;
    bool frequentlyUsed = false;
    QString popularParentId;
    QString commonParentId;
    int popularIndex = -1;
    int commonIndex = -1;
    bool remind = false; // the service asks to point out new versions
    QStringList pictureList;
    bool inContentGroup = false;
    QString contentGroupName;
    int contentIndex = -1;
    bool intelligent = false;
    bool recommend = false;
    int intelligentIndex = -1;

private:
    enum class TreeVariant { Workbench, GroupTree, AtLevel };
    bool readTreeNode(TreeVariant variant, short levelArgument, const QString &sortPrefix,
                      const Json::Value &node, int kind);
    void applyGroupReminder(const CApplicationDataNew &child);
};

Q_DECLARE_METATYPE(CApplicationDataNew)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int capplicationdatanewMetaTypeIds[] = {
    qRegisterMetaType<CApplicationDataNew>("CApplicationDataNew"),
    qRegisterMetaType<QList<CApplicationDataNew>>("QList<CApplicationDataNew>"),
    qRegisterMetaType<QMultiMap<QString, CApplicationDataNew>>(
        "QMultiMap<QString, CApplicationDataNew>"),
    qRegisterMetaType<QMap<QString, QList<CApplicationDataNew>>>(
        "QMap<QString, QList<CApplicationDataNew>>"),
    qRegisterMetaType<QMap<QString, qint16>>("QMap<QString,qint16>"),
};
