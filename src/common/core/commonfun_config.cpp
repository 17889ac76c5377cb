// Reading and writing settings files, the migration of the old settings file,
// the version record and the values read from the program-wide settings.
#include "core/commonfun.h"

#include "core/appcontext.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/usersettingdata.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

namespace {

// A room address of the old file in its short form: the old conference host
// becomes "im", then "conference" becomes "c".
QString shortRoomAddress(QString text)
{
    text.replace(CommonFun::OLD_CONFERENCE_HOST, QLatin1String("im"));
    text.replace(QLatin1String("conference"), QLatin1String("c"));
    return text;
}

} // namespace

// Reads the file directly and does not go through the writer, so a change still waiting in the
// writer's queue may not show yet.
QVariant CommonFun::readConfigValue(const QString &iniPath, const QString &key,
                                    const QVariant &defaultValue)
{
    if (iniPath.isEmpty())
        return defaultValue;
    QSettings settings(iniPath, QSettings::IniFormat);
    // Must come before the first access to a value, because the codec applies when the file is
    // parsed.
    settings.setIniCodec("UTF-8");
    return settings.value(key, defaultValue);
}

void CommonFun::setConfigValue(const QString &iniPath, const QString &key, const QVariant &value,
                               int nType)
{
    // With a writer the change is handed to it; without one it is applied directly in the calling
    // thread, so settings can be written before the writer exists.
    if (CModifyConfigFile *writer = CModifyConfigFile::instance())
        writer->changeConfigValue(iniPath, key, value, nType);
    else
        CModifyConfigFile::applyConfigValue(iniPath, key, value, nType);
}

void CommonFun::setConfigValues(const QString &iniPath, const QVariantMap &values, int nType)
{
    if (values.isEmpty())
        return;
    if (CModifyConfigFile *writer = CModifyConfigFile::instance())
        writer->changeConfigValues(iniPath, values, nType);
    else
        CModifyConfigFile::applyConfigValues(iniPath, values, nType);
}

// For callers whose next step reads the file. The fallback equals that of setConfigValues, since
// applying directly is already synchronous.
void CommonFun::setConfigValuesSync(const QString &iniPath, const QVariantMap &values, int nType)
{
    if (values.isEmpty())
        return;
    if (CModifyConfigFile *writer = CModifyConfigFile::instance())
        writer->changeConfigValuesSync(iniPath, values, nType);
    else
        CModifyConfigFile::applyConfigValues(iniPath, values, nType);
}

void CommonFun::removeConfigKey(const QString &iniPath, const QString &key, int nType)
{
    if (CModifyConfigFile *writer = CModifyConfigFile::instance())
        writer->removeConfigKey(iniPath, key, nType);
    else
        CModifyConfigFile::applyRemoveConfigKey(iniPath, key, nType);
}

void CommonFun::deleteModifyConfigFile()
{
    CModifyConfigFile *writer = CModifyConfigFile::instance();
    if (!writer)
        return;
    AppContext *context = getAppContext();
    // The context's pointer is cleared before the delete, so getModifyConfigFile() cannot hand out
    // a destroyed object. A different writer held by the context is left alone.
    if (context && context->getModifyConfigFile() == writer)
        context->setModifyConfigFile(nullptr);
    delete writer; // clears the cached pointer, applies the queue, joins the thread
}

// Collects the whole old file in one map and writes it as a single batch. The old file is only
// read, not removed.
void CommonFun::migrateIMInfoIni(const QString &oldPath, const QString &newPath)
{
    QSettings old(oldPath, QSettings::IniFormat);
    QVariantMap batch;
    // childGroups() lists groups only, so keys outside a group are not carried over.
    for (const QString &group : old.childGroups()) {
        old.beginGroup(group);
        // Inside beginGroup() the keys are relative to the group, so its name has to be put back
        // for the new file.
        const QString prefix = group + QLatin1Char('/');
        for (const QString &key : old.allKeys()) {
            const QVariant value = old.value(key);
            // This group keeps its room addresses in the values, "RoomMsgSet" keeps them in the
            // keys.
            if (group == QLatin1String("DialogOpen")) {
                QStringList rooms = value.toStringList();
                for (QString &room : rooms)
                    room = shortRoomAddress(room);
                batch.insert(prefix + key, rooms);
            } else if (group == QLatin1String("RoomMsgSet")) {
                // A value that is not a number becomes 0. If two old keys shorten to the same
                // address, the later one replaces the earlier.
                batch.insert(prefix + shortRoomAddress(key), value.toInt());
            } else {
                batch.insert(prefix + key, value);
            }
        }
        // Without this the next beginGroup() would nest inside the current group.
        old.endGroup();
    }
    // Written at once, so whatever reads "newIMInfo.ini" next sees it.
    setConfigValuesSync(newPath, batch, 1);
}

void CommonFun::prepareMessageFileSettings()
{
    const QString newPath = getNewIMInfoIniPath();
    const QString oldPath = getAppSettingsDir() + QLatin1String("/IMInfo.ini");
    // Migration needs the old file present and the new one absent, so it does not run again once
    // the new file exists.
    if (QFileInfo::exists(oldPath) && !QFileInfo::exists(newPath)) {
        // No defaults behind it: they would reset migrated values.
        migrateIMInfoIni(oldPath, newPath);
    } else if (QFile file(newPath); !file.open(QIODevice::ReadOnly)) {
        // Reached when the new file cannot be opened for reading, which covers a missing file. Of
        // the three save locations only SaveToMyDoc is switched on.
        setConfigValues(
            newPath,
            { { QStringLiteral("/msgSetting/SaveToRoot"), QStringLiteral("0") },
              { QStringLiteral("/msgSetting/SaveToMyDoc"), QStringLiteral("1") },
              { QStringLiteral("/msgSetting/SaveToMyChosen"), QStringLiteral("0") },
              { QStringLiteral("/msgSetting/msgfilepath"), getUserFilesRootDir() },
              { QStringLiteral("/msgSetting/MaxTransferFileNum"), QStringLiteral("5") } },
            1);
    }
    // Runs in every case and must stay last, after the settings file has been migrated or given
    // its defaults.
    UserSettingData::instance()->initMessageFileLocation();
}

QString CommonFun::getClientVersionString()
{
    return QStringLiteral("5.44.3.0");
}

void CommonFun::saveInstalledVersion(const QString &version)
{
    setConfigValuesSync(getVersionIniPath(),
                        { { QStringLiteral("/ThisVersion/thisversion"), version } }, 1);
}

// A stored choice wins. Otherwise the language follows the application's default locale, and the
// result is not stored, so it is worked out again on each call.
QString CommonFun::getLanguage()
{
    const QString stored = readConfigValue(getNewIMInfoIniPath(),
                                           QStringLiteral("/languageSetting/language"), QString())
                               .toString();
    if (!stored.isEmpty())
        return stored;
    const QLocale locale;
    return languageForLocale(locale.language(), locale.country());
}

// Empty as long as the context has no user settings.
QString CommonFun::getMonthStamp()
{
    const UserSettingData *settings = getUserSettings();
    return settings ? settings->strCurrentMonth : QString();
}
