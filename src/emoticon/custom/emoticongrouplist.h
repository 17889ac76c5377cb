#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The group list file "UserAddGroup.ini": the custom groups' display order
// ("/GroupList/groupList") and each group's folder ("/GroupFolder/" + name).
// Read on the caller's thread; written only through the configuration
// writer, one key per write.
class EmoticonGroupList
{
public:
    // The order without its first empty name (a second one stays) and every
    // non-empty key of "GroupFolder" whose value is a plain folder name.
    static EmoticonGroupList read(const QString &iniPath);

    static void writeOrder(const QString &iniPath, const QStringList &order);
    static void writeFolder(const QString &iniPath, const QString &name, const QString &folder);
    static void removeFolder(const QString &iniPath, const QString &name);

    QStringList order;
    QMap<QString, QString> folders;
};
