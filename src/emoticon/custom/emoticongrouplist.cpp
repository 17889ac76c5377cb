/*
 * Loads the custom groups' order and folders from an INI file and stores changes to them one key
 * at a time. Reading drops folder values that cannot serve as a single directory name, and the
 * group's name then stays in the order without a folder. Order and folders are separate entries,
 * so a caller that adds or removes a group has to update both.
 */
#include "custom/emoticongrouplist.h"

#include "core/commonfun.h"
#include "custom/emoticonpaths.h"

#include <QSettings>

namespace {

constexpr int kGroupListIniFormat = 1;

QString groupFolderKey(const QString &name)
{
    return QLatin1String("/GroupFolder/") + name;
}

} // namespace

EmoticonGroupList EmoticonGroupList::read(const QString &iniPath)
{
    EmoticonGroupList list;
    QSettings settings(iniPath, QSettings::IniFormat);
    // The codec has to be set before the first value is read, or group names outside Latin-1 could
    // come back garbled.
    settings.setIniCodec("UTF-8");
    list.order = settings.value(QStringLiteral("/GroupList/groupList")).toStringList();
    const int firstEmpty = list.order.indexOf(QString());
    if (firstEmpty >= 0)
        list.order.removeAt(firstEmpty);
    settings.beginGroup(QStringLiteral("GroupFolder"));
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        if (key.isEmpty())
            continue;
        // The folder is removed with its files when the group goes, so only
        // a single name inside the user's folder is taken.
        const QString folder = settings.value(key).toString();
        if (EmoticonPaths::isSafeFolderName(folder))
            list.folders.insert(key, folder);
    }
    settings.endGroup();
    return list;
}

void EmoticonGroupList::writeOrder(const QString &iniPath, const QStringList &order)
{
    // The whole order is replaced, so the caller passes the complete list and not just the changed
    // name.
    CommonFun::setConfigValue(iniPath, QStringLiteral("/GroupList/groupList"), order, kGroupListIniFormat);
}

void EmoticonGroupList::writeFolder(const QString &iniPath, const QString &name,
                                    const QString &folder)
{
    CommonFun::setConfigValue(iniPath, groupFolderKey(name), folder, kGroupListIniFormat);
}

void EmoticonGroupList::removeFolder(const QString &iniPath, const QString &name)
{
    CommonFun::removeConfigKey(iniPath, groupFolderKey(name), kGroupListIniFormat);
}
