/*
 * Fills the process-wide settings record from INI files and decodes the values that are stored in
 * special forms. initMessageFileLocation() has to run first, because it determines strMsgFilePath,
 * under which loadUserSettings() builds the user's paths. The load then reads newConfig.ini
 * through a ConfigReader, turning absent or outdated values into defaults as it goes. Corrections
 * take two routes back to the file: the received-files folder is written directly, while the
 * others are gathered and handed over in one call at the end.
 */
#include "settings/usersettingdata.h"

#include "core/commonfun.h"
#include "core/safebasename.h"
#include "log/clogmanger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A relative path is resolved against the current working directory at the time of the call; the
// target need not exist.
QString absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// One "newConfig.ini" during a load: reads its keys and collects the values
// that the load rewrites, for one queued write at the end.
class ConfigReader
{
public:
    // A file that does not exist is no error here: it reads as having no keys, so a new user gets
    // the defaults.
    explicit ConfigReader(const QString &path)
        : m_settings(path, QSettings::IniFormat)
    {
        // Has to precede the first read, or non-ASCII text such as folder and font names would not
        // be decoded as UTF-8.
        m_settings.setIniCodec("UTF-8");
    }

    // An absent key yields an invalid QVariant, which these helpers turn into empty text, false or
    // an invalid colour. Callers that need another default test for the empty text themselves.
    QString text(const char *key) const { return value(key).toString(); }
    bool flag(const char *key) const { return value(key).toBool(); }
    // QSettings ignores the leading slash, so "/msgSetting/msgSync" is the key msgSync in the
    // section [msgSetting].
    QVariant value(const char *key) const { return m_settings.value(QLatin1String(key)); }
    QColor colour(const char *key) const { return QColor(text(key)); }

    // A text that reads "1" when the file holds none, and gets that "1" written.
    QString textWrittenWhenEmpty(const char *key)
    {
        const QString stored = text(key);
        if (!stored.isEmpty())
            return stored;
        rewrite(key, QStringLiteral("1"));
        return QStringLiteral("1");
    }

    // Touches only m_pending, so a later read of the same key through this object still gives the
    // old value. The caller has to update the record's field as well.
    void rewrite(const char *key, const QVariant &value)
    {
        m_pending.insert(QLatin1String(key), value);
    }
    // Stored through this object, so it is on disk when the load ends.
    void writeNow(const char *key, const QVariant &value)
    {
        m_settings.setValue(QLatin1String(key), value);
    }

    QVariantMap pending() const { return m_pending; }

    // Writes what writeNow() stored.
    void close(const QString &path)
    {
        // The sync comes before the status check because setValue() only changes memory; a failed
        // write shows up in status() after it. The warning can name one key since only that key is
        // passed to writeNow().
        m_settings.sync();
        if (m_settings.status() != QSettings::NoError)
            IMLOG_WARN << "settings file not written: " << path
                       << ", key /msgSetting/transfilepath";
    }

private:
    QSettings m_settings;
    QVariantMap m_pending;
};

// "0" stays "0"; anything else, also nothing, means "1".
QString zeroOrOne(const QString &text)
{
    // For example, "0" gives "0", while "", "1" and "2" give "1".
    return text == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
}

} // namespace

UserSettingData::UserSettingData()
    : strUserFilesRoot(CommonFun::getUserFilesRootDir())
{ }

UserSettingData::UserSettingData(const UserSettingData &other) = default;
UserSettingData &UserSettingData::operator=(const UserSettingData &other) = default;
UserSettingData::~UserSettingData() = default;

// C++11 guarantees that simultaneous first calls create just one record. That guarantee covers the
// creation, not later access to its fields.
UserSettingData *UserSettingData::instance()
{
    // Deliberately never deleted: plug-ins may hold the pointer until exit.
    static UserSettingData *const record = new UserSettingData;
    return record;
}

// Determines where the users' folders live and creates that folder if needed. Call it before
// loadUserSettings(), which puts strMsgFilePath in front of the user's folder name.
void UserSettingData::initMessageFileLocation()
{
    {
        QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        strSaveToRoot = settings.value(QStringLiteral("/msgSetting/SaveToRoot")).toString();
        strSaveToMyDoc = settings.value(QStringLiteral("/msgSetting/SaveToMyDoc")).toString();
        strSaveToMyChosen = settings.value(QStringLiteral("/msgSetting/SaveToMyChosen")).toString();
        strMsgFilePath = settings.value(QStringLiteral("/msgSetting/msgfilepath")).toString();
    }
    if (strMsgFilePath.isEmpty())
        strMsgFilePath = strUserFilesRoot;
    // The absolute form serves only the check and the creation; strMsgFilePath keeps the text as
    // configured.
    const QString root = absolutePath(strMsgFilePath);
    if (!QFileInfo(root).isDir())
        QDir().mkpath(root);
}

// Replaces the record's per-user values with those of the given user. A true result means that the
// id gave a usable folder name, not that newConfig.ini existed: without the file the defaults
// apply.
bool UserSettingData::loadUserSettings(const QString &userId)
{
    // The id names the user's folder, so it passes the file-name guard.
    const QString folder = safeBaseName(userId);
    if (folder.isEmpty()) {
        // The message root itself would become the user's folder.
        IMLOG_WARN << "user settings not loaded: the user id is empty";
        // No field has been assigned yet, so a record loaded earlier stays as it was.
        return false;
    }
    const QString userDir = strMsgFilePath + QLatin1Char('/') + folder;

    // Year and two-digit month, so March ends in "03". It is taken at load time and does not
    // advance by itself when a new month begins.
    strCurrentMonth = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMM"));
    // Keeps the id as given; the paths use the guarded folder name, which may differ from it.
    strUserId = userId;
    strUserDir = userDir;
    strDesignHeadImageDir = strUserDir + QLatin1String("/designHeadImage/");
    strAppDataDir
        = absolutePath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    // Must be set before the reader below opens it. UserConfig takes its path from this field too,
    // so from here on its calls go to the new user's file.
    strNewConfigIni = userDir + QLatin1String("/newConfig.ini");
    strUsersInfoIni = strMsgFilePath + QLatin1String("/allusers/usersInfo.ini");
    strNewIMInfoIni = CommonFun::getNewIMInfoIniPath();

    ConfigReader config(strNewConfigIni);
    strLocalDataDb = absolutePath(userDir + QLatin1String("/localDataNew.db"));
    strBasicInfoDb = absolutePath(userDir + QLatin1String("/basicInfo.db"));
    strSessionManagerDb = absolutePath(userDir + QLatin1String("/sessionManager.db"));
    strDuuInfoDb = absolutePath(userDir + QLatin1String("/duuInfo.db"));

    // These stay text, so an absent key (empty) can still be told apart from a stored "0".
    strAutoLogin = config.text("/basicSetting/autoLogin");
    strAutoLunch = config.text("/basicSetting/autoLunch");
    strAutoLoginStatu = config.text("/basicSetting/autoLogin_statu");
    strMainWindowWarn = config.text("/basicSetting/mainwindowWarn");
    strHideMainWindow = config.text("/basicSetting/hideMainWindow");
    strCloseMainWindow = config.text("/basicSetting/closeMainWindow");
    strCloseVoice = config.text("/basicSetting/closeVoice");
    strOpenUnclosedDialog = config.text("/basicSetting/openUnColsedDialog");
    strAlwaysCloseAllDialog = config.text("/basicSetting/alwaysCloseAllDialog");
    strNotAllIMUser = config.text("/basicSetting/notAllIMUser");
    strHaveExistFriend = config.text("/basicSetting/haveExistFriend");
    strRemoteAllow = config.text("/basicSetting/remoteAllow");
    strPasterType = config.text("/basicSetting/pasterType");

    // Received files: a folder that no longer exists falls back to the
    // default under the users' root, and the file learns it at once.
    const QString transFilePath = config.text("/msgSetting/transfilepath");
    // Empty text and "0" both mean that no folder was chosen.
    if (!transFilePath.isEmpty() && transFilePath != QLatin1String("0")
        && QFileInfo(transFilePath).isDir()) {
        strTransFilePath = transFilePath;
    } else {
        strDefaultFileRecDir
            = strUserFilesRoot + QLatin1Char('/') + folder + QLatin1String("/fileRec");
        strTransFilePath = strDefaultFileRecDir;
        // Only a vanished folder is corrected in the file. Empty text and "0" stay there, so the
        // default is worked out again at each load.
        if (!transFilePath.isEmpty() && transFilePath != QLatin1String("0"))
            config.writeNow("/msgSetting/transfilepath", strTransFilePath);
    }
    strAllowShaked = config.text("/msgSetting/allowShaked");
    strMsgSync = config.text("/msgSetting/msgSync");
    const QString notAutoSort = config.text("/msgSetting/NotAutoSort");
    // The key is negative and the field positive: absent or "0" means sorting is on, other text
    // turns it off.
    bAutoSort = notAutoSort.isEmpty() || notAutoSort == QLatin1String("0");
    bShowAllRoom = config.text("/msgSetting/showAllRoom") == QLatin1String("1");

    strChangeToAway = config.text("/statusSetting/ChangeToAway");
    strAwayMinute = config.text("/statusSetting/awayMinute");
    strChangeToBusy = config.text("/statusSetting/ChangeToBusy");
    strIsAutoReply = config.text("/statusSetting/IsAutoReply");
    strAutoReply = decodeBase64Text(config.text("/statusSetting/NewAutoReplyStr"));
    // The list is normalised first, because QSettings returns a single stored entry as a plain
    // string; then each entry is decoded.
    listAutoReply
        = decodeBase64List(storedStringList(config.value("/statusSetting/NewAutoReplyList")));
    strFastReply = decodeBase64Text(config.text("/statusSetting/NewFastReplyStr"));
    listFastReply
        = decodeBase64List(storedStringList(config.value("/statusSetting/NewFastReplyList")));

    strCatchMsgHotkey = config.text("/hotkeySetting/CatchMsgHotkey");
    strCutPictureHotKey = config.text("/hotkeySetting/CutPictureHotKey");
    strSendMsgFastkey = config.text("/hotkeySetting/SendMsgFastkey");
    if (strSendMsgFastkey.isEmpty())
        strSendMsgFastkey = QStringLiteral("Enter");
    strSnapHide = zeroOrOne(config.text("/hotkeySetting/SnapHide"));
    strNailSnapHide = zeroOrOne(config.text("/hotkeySetting/NailSnapHide"));

    strAllAllowed = config.text("/safeSetting/allAllowed");
    strSomeAllowed = config.text("/safeSetting/someAllowed");
    strAllForbidden = config.text("/safeSetting/allForbidden");

    strChatFontFamily = config.text("/chatFontSetting/fontfamily");
    bChatFontBold = config.flag("/chatFontSetting/isbold");
    bChatFontItalic = config.flag("/chatFontSetting/isitalic");
    QString chatFontSize = config.text("/chatFontSetting/fontsize");
    if (chatFontSize.isEmpty())
        chatFontSize = QStringLiteral("14");
    // Text that is not a number gives 0 here; only empty text gets the default of 14.
    dChatFontSize = chatFontSize.toDouble();
    // Size 12 was the old default; it moves to 14 once.
    if (dChatFontSize == 12 && !config.flag("/chatFontSetting/fontSizeRewrited")) {
        // The record and the file change together, and the marker stops the next load from moving
        // a 12 chosen afterwards.
        dChatFontSize = 14;
        config.rewrite("/chatFontSetting/fontsize", 14);
        config.rewrite("/chatFontSetting/fontSizeRewrited", true);
    }
    bChatFontUnderline = config.flag("/chatFontSetting/hasunderline");
    clrChatFontColor = config.colour("/chatFontSetting/textcolor");

    nNeedHide = config.value("/HideSetting/NeedHide").toInt();

    // Here an empty value is also filled in on disk, unlike the defaults above that live only in
    // the record.
    strCanSearch = config.textWrittenWhenEmpty("/privacySetting/CanSearch");
    strCanViewCompanyInfo = config.textWrittenWhenEmpty("/privacySetting/CanViewCompanyInfo");
    strCanViewMobile = config.textWrittenWhenEmpty("/privacySetting/CanViewMobile");

    const QString airBubbleMode = config.text("/msgSetting/airBubbleMode");
    bAirBubbleMode = airBubbleMode.isEmpty() || airBubbleMode == QLatin1String("1");
    // Only the exact text "false" clears these three; an absent key, and even "0", leaves them
    // true.
    bFirstOpenBurn = config.text("/BurnMsg/FirstOpenBurn") != QLatin1String("false");
    bFirstReadBurnMsg = config.text("/BurnMsg/FirstReadBurnMsg") != QLatin1String("false");
    bFirstRecallMsg = config.text("/RecallMsg/FirstRecallMsg") != QLatin1String("false");
    const QString sessionGroup = config.text("/msgSetting/EnableSeesionGroup");
    bEnableSessionGroup = sessionGroup.isEmpty() || sessionGroup == QLatin1String("1");

    strAgentFontFamily = config.text("/agentChatFontSetting/fontfamily");
    bAgentFontBold = config.flag("/agentChatFontSetting/isbold");
    bAgentFontItalic = config.flag("/agentChatFontSetting/isitalic");
    dAgentFontSize = config.value("/agentChatFontSetting/fontsize").toDouble();
    // Every user's agent font size is reset to 14 once, whatever it was.
    if (!config.flag("/agentChatFontSetting/fontSizeRewrited")) {
        // Replaces the size just read, including the 0 that an absent key gives.
        dAgentFontSize = 14;
        config.rewrite("/agentChatFontSetting/fontsize", 14);
        config.rewrite("/agentChatFontSetting/fontSizeRewrited", true);
    }
    bAgentFontUnderline = config.flag("/agentChatFontSetting/hasunderline");
    clrAgentFontColor = config.colour("/agentChatFontSetting/textcolor");

    // Finishes the direct write before the collected changes for the same file are handed over.
    config.close(strNewConfigIni);
    CommonFun::setConfigValues(strNewConfigIni, config.pending(), 1);
    return true;
}

QString UserSettingData::getAbsoluteDataPath() const
{
    return absolutePath(strMsgFilePath);
}

// QSettings gives a list of one entry back as a string, and toStringList() would turn an empty
// string into a list with one empty entry. So "" gives no entries, while "a" gives one.
QStringList storedStringList(const QVariant &value)
{
    if (value.type() == QVariant::String && value.toString().isEmpty())
        return QStringList();
    return value.toStringList();
}

// Base64 is pure ASCII, so toLatin1() loses nothing of a valid value. For example, "aGk=" becomes
// "hi", and empty text stays empty.
QString decodeBase64Text(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

// Keeps order and count: an entry that decodes to nothing stays in the list as empty text, so
// positions still match the stored list.
QStringList decodeBase64List(const QStringList &list)
{
    QStringList decoded;
    decoded.reserve(list.size());
    for (const QString &text : list)
        decoded << decodeBase64Text(text);
    return decoded;
}
