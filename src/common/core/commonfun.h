#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qwindowdefs.h>

#include <functional>
#include <optional>
#include <string>

class AppContext;
class AgentDBOperateThread;
class BasicInfoDBOperateThread;
class BubblePackData;
class CModifyConfigFile;
class CServiceNumData;
class DBConnectPool;
class DBMessageOperateThread;
class DuuDBOperateThread;
struct FriendData;
struct MucData;
struct MyProfileData;
struct PresenceData;
class SessionDBOperateThread;
class SysUIData;
struct UserSettingData;
class WorkBenchRoleData;
struct MULTIPLEVCARD;
class QWidget;
class QByteArray;
class QDate;
class QDateTime;
class QDir;
class QPixmap;
class QColor;
class QFont;
class QFontMetrics;
struct MessageData;
struct MessageImageInfo;
struct NetworkInterfaceInfo;

// The process-wide collection of helper operations. Never instantiated: every
// operation is static and keeps its state in process-wide statics or in the
// application context. The rest of the program reaches the context only
// through these wrappers; each answers a fixed default while no context exists.
class CommonFun : public QObject
{
    Q_OBJECT

public:
    explicit CommonFun(QObject *parent = nullptr);
    ~CommonFun() override;

    // DPI scaling. The factor is the screen's logical DPI over 96, snapped
    // down to 1, 1.2, 1.5, 2, 2.5, 3, 3.5 or 4, read once and cached. Every
    // operation returns its input unchanged at factor 1.
    static int getScreenDpi();
    static double getDpiScale();
    static int refreshDpiScale();
    static bool isHighDpi();
    static int scaleByDpi(int value);
    static int unscaleByDpi(int value);
    static double scaleRealByDpi(double value);
    static QPoint scalePointByDpi(int x, int y);
    static QMargins scaleMarginsByDpi(int left, int top, int right, int bottom);
    static QSize scaleSizeByDpi(const QSize &size);
    static QRect scaleRectByDpi(const QRect &rect);
    static QString scaleStyleSheetByDpi(const QString &styleSheet);
    static void scaleWidgetByDpi(QWidget *widget);
    static void scaleFontByDpi(QWidget *widget);

    // The context pointer: stored once by start-up, never reset.
    static void setAppContext(AppContext *context);
    static AppContext *getAppContext();
    static int getEnvironmentType();

    // Company codes, plug-ins and two-part channel ids.
    static bool isGroupCompanyCode(const QString &companyCode);
    static bool isPluginLoaded(const QString &guid);
    static QString getChannelPart(const QString &id);
    static QString getNonChannelPart(const QString &id);
    static bool getDefaultFlag();

    // Database workers and pool.
    static DBConnectPool *getDBConnectPool();
    static BasicInfoDBOperateThread *getBasicInfoDBOperateThread();
    static DBMessageOperateThread *getDBMessageOperateThread();
    static DuuDBOperateThread *getDuuDBOperateThread();
    static SessionDBOperateThread *getSessionDBOperateThread();
    static AgentDBOperateThread *getAgentDBOperateThread();
    static void releaseDBConnectPool();

    // Objects and flags held by the context.
    static QObject *getPluginSharedObject();
    static void releasePluginSharedObject();
    static UserSettingData *getUserSettings();
    static void setUserSettings(UserSettingData *settings);
    static CModifyConfigFile *getModifyConfigFile();
    static bool isConnected();
    static void setConnected(bool connected);
    static bool isNetworkLimited();
    static void setNetworkLimited(bool limited);
    static int getPresenceStatus();
    static void setPresenceStatus(int showType);
    static bool getAuxFlag();
    static void setAuxFlag(bool flag);
    static void setPluginLoaded(const QString &guid, bool loaded);

    // Server settings.
    static qint64 getFileTransferMaxSize();
    static void setFileTransferMaxSize(qint64 size);
    static bool getServerSettingsFlag();
    static void setServerSettingsFlag(bool flag);
    static bool getServerSettingsSecondFlag();
    static void setServerSettingsSecondFlag(bool flag);
    static void setDefaultGroupMemberLimit(qint64 limit);
    static int getGroupMemberLimit(const QString &roomId);

    // Feature switches and limits.
    static bool isFeatureEnabled(int code);
    static QString getFeatureSwitchValue(int code);
    static QString getFeatureLimitValue(int code);
    static void setFeatureSwitches(const QMap<QString, QString> &switches);
    static qint64 getLiveTestSeconds();
    static void setLiveTestSeconds(qint64 seconds);
    static qint64 getVoicePersonLimit();
    static void setVoicePersonLimit(qint64 limit);
    static qint64 getVoiceMicLimit();
    static void setVoiceMicLimit(qint64 limit);
    static qint64 getBigMeetingPersonLimit();
    static void setBigMeetingPersonLimit(qint64 limit);
    static qint64 getScreenPersonLimit();
    static void setScreenPersonLimit(qint64 limit);
    static qint64 getVideoPersonLimit();
    static void setVideoPersonLimit(qint64 limit);

    // Skins.
    static SysUIData getCurrentSkin();
    static void setCurrentSkin(const SysUIData &skin);
    static QList<SysUIData> getSkinList();
    static QList<BubblePackData> getBubblePackList();

    // Emoticon tables.
    static QString getCodeName(int code);
    static int getEmojiCodeValue(const QString &code);

    // Contact maps.
    static QMap<QString, FriendData> getFriendDataMap();
    static QMap<QString, FriendData> getFriendDataSubset(const QStringList &ids);
    static void setFriendDataMap(const QMap<QString, FriendData> &map);
    static void setContactFriendData(const QString &id, const FriendData &friendData);
    static QMap<QString, FriendData> getSupplementaryFriendDataMap();
    static void setSupplementaryFriendDataMap(const QMap<QString, FriendData> &map);
    static void setSupplementaryFriendData(const QString &id, const FriendData &friendData);
    static void updateSupplementaryFriendData(const QString &id, const FriendData &friendData);
    static void removeSupplementaryFriendData(const QString &id);
    static QMap<QString, FriendData> getThirdFriendDataMap();
    static void updateThirdFriendData(const QString &id, const FriendData &friendData);
    static QStringList getHeadImageRequestedIds();
    static void addHeadImageRequestedId(const QString &id);
    static MyProfileData getMyFriendData();
    static void setMyProfileData(const MyProfileData &profile);

    // Text maps.
    static QString getTaggedMapValue(const QString &key);
    static void setTaggedMapValue(const QString &key, const QString &value);
    static void setTaggedMap(const QMap<QString, QString> &map);
    static QMap<QString, QString> getTextMap();
    static void setTextMap(const QMap<QString, QString> &map);

    // Groups and service numbers.
    static QMap<QString, MucData> getMucDataMap();
    static QMap<QString, MucData> getMucDataMapOf(const QStringList &roomIds);
    static void mergeMucDataMap(const QMap<QString, MucData> &map);
    static void resetGroupFlags(const QString &roomId);
    static QMap<QString, CServiceNumData> getServiceNumMap();
    static QMap<QString, CServiceNumData> getServiceNumMapOf(const QStringList &codes);
    static void mergeServiceNumMap(const QMap<QString, CServiceNumData> &map);
    static void removeServiceNum(const QString &code);

    // Presence.
    static PresenceData getPresenceData(const QString &userId);
    static QMap<QString, PresenceData> getPresenceDataMapOf(const QStringList &userIds);
    static void setPresenceDataMap(const QMap<QString, PresenceData> &map);
    static void clearPresenceDataMap();

    // Lists the main window stores.
    static QList<MULTIPLEVCARD> getMultipleVcardList();
    static void setMultipleVcardList(const QList<MULTIPLEVCARD> &list);
    static QList<WorkBenchRoleData> getWorkBenchRoleList();
    static void setWorkBenchRoleList(const QList<WorkBenchRoleData> &list);

    // The logged-in account.
    static QString getCurrentUserId();
    static QString getXmppDomain();
    static QString getCompanyCode();
    static QString getLoginUserFirstExtraText();
    static void setLoginUserFirstExtraText(const QString &text);
    static QString getLoginUserExtraText();
    static bool isEnterpriseManager();
    static bool isGroupWatermarkOn();
    static void setGroupWatermarkOn(bool on);
    static bool isSingleChatWatermarkOn();
    static void setSingleChatWatermarkOn(bool on);
    static bool getLoginOptionFlag1();
    static bool getLoginOptionFlag2();
    static bool getLoginOptionFlag3();
    static bool getLoginOptionFlag4();
    static bool getLoginOptionFlag5();
    static bool getLoginOptionFlag6();
    static bool getLoginOptionFlag7();
    static bool getLoginLastFlag();

    // Passport cookies and the expired-login reply header: their names in the
    // current environment (PRE uses those of PREXG).
    static QString getTgcCookieName();
    static QString getRememberMeCookieName();
    static QString getLoginFlagHeaderName();
    // Keys of the service accounts, from the group "serviceKeys" of this
    // environment's "newIMInfo.ini", else the build's defaults. Secret: never
    // log them. The face-recognition identifiers are per environment (PRE
    // shares those of PREXG); the monitor's salt mixes into its upload signs.
    static QString getFaceAppId();
    static QString getFaceAppSecret();
    static QString getFaceGroupId();
    static QString getMonitorSalt();
    // Password fields for the service: the UTF-8 bytes encrypted with an RSA
    // public key (PKCS #1 v1.5) as Base64. No value means failure (a text of
    // 128 or more code units or more bytes than the key takes, an unreadable
    // key): callers then send nothing. The environment's key is compiled in
    // and read from no file (RsaPublicKeyForTests aside): the test key for
    // SIT, PRE and PREXG, the production key otherwise.
    static QString getRsaPublicKey();
    static std::optional<QString> rsaEncryptByEnv(const QString &plain);
    static std::optional<QString> rsaEncryptToBase64(const QString &keyPem, const QString &plain);
    static std::optional<QString> rsaDecryptFromBase64(const QString &keyPem,
                                                       const QString &cipher);

    // Settings files, the program's folders and the start-up steps around
    // them. Reads run on the caller's thread; writes go to the configuration
    // writer and are applied in request order on its thread, or on the
    // caller's thread while no writer exists. nType 1 is the ini format, the
    // value every caller passes.
    static QVariant readConfigValue(const QString &iniPath, const QString &key,
                                    const QVariant &defaultValue);
    static void setConfigValue(const QString &iniPath, const QString &key, const QVariant &value,
                               int nType);
    static void setConfigValues(const QString &iniPath, const QVariantMap &values, int nType);
    static void setConfigValuesSync(const QString &iniPath, const QVariantMap &values, int nType);
    static void removeConfigKey(const QString &iniPath, const QString &key, int nType);
    // Applies what the writer still holds, stops its thread and deletes it;
    // later writes are applied on the caller's thread.
    static void deleteModifyConfigFile();

    // The per-environment folders under the user's Documents folder, with
    // forward slashes and no trailing slash.
    static QString getDocumentsDir();
    // Backslashes become slashes, then each "//" becomes "/" in one pass.
    static QString cleanPathSeparators(const QString &path);
    static QString getUserFilesRootDir();
    static QString getAppSettingsDir();
    static QString getNewIMInfoIniPath();
    static QString getVersionIniPath();
    // The logged-in user's custom-emoticon folders, made one level deep when
    // missing; each result of the three sub-folder operations ends in name.
    static QString getDesignEmotionDir(const QString &sub);
    static QString getDesignEmotionBackgroundDir(const QString &sub, const QString &name);
    static QString getDesignEmotionCoverDir(const QString &sub, const QString &name);
    static QString getDesignEmotionDiagramDir(const QString &sub, const QString &name);

    // The host of the service's former conference domain, which the old
    // settings file still names in room addresses.
    static inline const QLatin1String OLD_CONFERENCE_HOST { "legacy-im.tovane.test" };
    // Copies the old "IMInfo.ini" into "newIMInfo.ini", shortening room
    // addresses; written at once, the old file is left as it is.
    static void migrateIMInfoIni(const QString &oldPath, const QString &newPath);
    // Start-up's "newIMInfo.ini" step: migrates the old file when only it
    // exists, or else queues the defaults when "newIMInfo.ini" cannot be read;
    // then fills the message-file location of the settings record.
    static void prepareMessageFileSettings();
    static QString getClientVersionString();
    // Records the version in "Version.ini".
    static void saveInstalledVersion(const QString &version);

    // The stored language of "newIMInfo.ini", else "zh_TW" for Chinese in
    // Hong Kong or Taiwan and "zh_CN" for every other locale.
    static QString getLanguage();
    // The "yyyyMM" month of the settings load, or empty before it.
    static QString getMonthStamp();

    // The local path of a head picture: the default picture for an empty,
    // default or unusable name; a shipped system avatar from the program's
    // folder; otherwise the picture in the user's design head picture folder.
    // A name without a suffix gets ".jpg".
    static QString getHeadImagePath(const QString &photoName);
    // True when the name occurs in the list text of the shipped avatars.
    static bool isSystemAvatarName(const QString &photoName);

    // SQL literals, file names, sizes, versions and dates.
    static QString quoteSqlValue(const QString &value);
    static QString quoteIfNotEmpty(const QString &text);
    static QString zeroPad4(int number);
    static QString toValidFileName(const QString &fileName);
    static QString formatFileSize(qint64 bytes);
    // Clock form: [hh:]mm:ss.
    static QString formatDuration(qint64 seconds);
    static QString toFileUrl(const QString &path);
    static bool isVersionLower(const QString &a, const QString &b);
    static bool isEarlierDate(const QDate &reference, const QDate &candidate, bool strict);
    static bool isNotLaterDateTime(const QDateTime &reference, const QDateTime &candidate);
    static bool separatedListContains(const QString &list, const QString &separator,
                                      const QString &item);
    static bool containsAsciiLetter(const QString &text);
    static bool isSearchKeyLongEnough(const QString &text, int minChineseLength);

    // Random texts and the process-wide sequence shared with the message ids.
    static QString randomString(int length);
    static qint64 randomBelow(qint64 n);
    // A delay of 0 to limit - 1 seconds drawn as randomBelow draws; 0 for a
    // limit of 0 or less.
    static qint64 randomDelay(qint64 limit);
    static QString nextSequenceText();

    // Time texts in local time; "now" is the display clock's.
    static QString formatFavoriteTime(const QString &msecsSinceEpoch);
    static QString formatTimeRange(const QString &start, const QString &end);
    static QString trimTimeToMinutes(const QString &time);
    static QString getFileModifiedText(const QString &filePath);
    static QString getAgeText(const QString &msecsSinceEpoch);
    static QString formatShortTime(const QString &time);
    static QString formatMessageTimeWithToday(const QString &time);
    static QString formatMessageTime(const QString &time);
    // A stored time as a reminder shows it: the day as a word or a date, a
    // space and the clock time; empty when the text is no time.
    static QString formatChatTime(const QString &time);
    // Text form: 1小时1分1秒.
    static QString formatDurationText(qint64 seconds);
    static qint64 getTransferRate(qint64 startMs, qint64 endMs, qint64 bytes);
    static QString formatTransferRate(qint64 startMs, qint64 endMs, qint64 bytes);

    // Chat addresses, chat ids and fresh ids.
    static QString toFullJid(const QString &id);
    static QString getPeerIdFromSessionId(const QString &sessionId);
    static QString makePairId(const QString &a, const QString &b);
    static QString makeSessionIdWithMe(const QString &otherId);
    static QString makeChatIdFromJid(const QString &jid);
    static QString getJidUserPart(const QString &jid);
    static bool isGroupChatId(const QString &id);
    static bool isGroupChatIdOf(const QString &id);
    static bool isVirtualRoomId(const QString &id);
    static bool isCustomerServiceJid(const QString &id);
    static bool isCustomerServiceJidNonEmpty(const QString &id);
    static bool isCustomerServiceSession(const QString &sessionId);
    static bool isCustomerServicePeerSession(const QString &sessionId);
    static bool isRobotJid(const QString &id);
    static bool isAllDigits(const QString &text);
    static QString nextLocalMessageId();
    static QString createShortUuid();

    // Machine identity. The interface choices are pure functions over
    // interface descriptions; the source of the descriptions can be replaced
    // (an empty function restores the machine's own interfaces).
    static QString getLocalIpAddress();
    static QString getMacAddress();
    static QString findInterfaceMacAddress();
    static bool isWindowsServer();
    static QList<NetworkInterfaceInfo> describeNetworkInterfaces();
    static QString chooseLocalIpAddress(const QList<NetworkInterfaceInfo> &interfaces);
    static QString chooseInterfaceMacAddress(const QList<NetworkInterfaceInfo> &interfaces);
    static void setNetworkInterfaceSource(std::function<QList<NetworkInterfaceInfo>()> source);

    // File-type icon sets shipped with the program (relative paths).
    static QString getFileTypeIconPath(const QString &filePath, const QString &type);
    static QString getIconSetFileTypeIconPath(const QString &filePath, const QString &type);
    static QString getWdSetFileTypeIconPath(const QString &filePath, const QString &type);

    // Display width (a CJK ideograph counts two columns), wrapping and markup.
    static int getDisplayWidth(const QString &text);
    static int getDisplayWidthOf(QString text);
    static QString wrapTextByDisplayWidth(const QString &text, int width);
    static QString truncateToDisplayWidth(const QString &text, int maxWidth);
    static QString escapeIfRichText(const QString &text);
    static QString recolorMentionLinks(const QString &html);
    static QString sha1HexUpper(const QString &text);
    static QString getStatusGlyph(int state, int kind);
    static QString scrambleText(const QString &text);

    // Text, markup, numbers, pinyin initials and colours.
    static void newlinesToBr(QString &text);
    // Every pair of blanks becomes "&nbsp;&nbsp;", so runs of blanks survive
    // in HTML.
    static void spacesToNbsp(QString &text);
    // Turns every web address of the text into an anchor of the program's
    // "web://urllink//" links carrying `style` as its attribute text; a text
    // without an address stays exactly as it was.
    static void linkifyUrls(QString &text, const QString &style);
    static void textToParagraphs(QString &text);
    static QString unescapeHtmlEntities(const QString &text);
    static QString removeNumberSeparators(const QString &text);
    static QString removeNumberSeparatorsAndPrefix(const QString &text);
    static QString formatSpeed(quint32 bytes, quint32 seconds);
    static bool fitTextToLabel(const QString &text, QWidget *label, QString *out, int maxLines);
    static QString getPinyinInitials(const QString &text);
    static QString hexColorToRgbText(const QString &colour);

    // Files, pictures and the two XML readers.
    static quint64 getDiskFreeSpace(const QString &path);
    static qint64 getDiskFreeMB(const QString &path);
    static QStringList getImageSuffixes();
    static bool copyDirectory(const QDir &source, const QDir &target, bool overwrite);
    static void ensureMonthPictureDir();
    static QPixmap getSystemFileIcon(const QString &filePath, bool large);
    static QPixmap stretchNinePatch(const QSize &size, const QPixmap &source);
    static int getImageType(const QByteArray &bytes);
    static QStringList readTextFilesGbk(const QStringList &paths);
    static QStringList getProvinceNames();
    static QList<QMap<QString, QString>> readXmlRecords(const QString &path);
    static bool iniContainsKey(const QString &iniPath, const QString &key);
    static bool isValidFileName(const QString &path, QString &invalidChars);

    // GBK (code page 936) and wide text; std::wstring holds UTF-32 here. A
    // character GBK cannot represent ends the conversion.
    static std::wstring localToWide(const std::string &text);
    static std::string wideToLocal(const std::wstring &text);

    // The desktop shell, through ShellLauncher. openFile answers false when
    // the file cannot be read or no program could be started for it;
    // showFileInFolder false when the file's folder does not exist;
    // openFileUrl 0 for a missing file, 1 when the desktop refused, 2 opened.
    // sendMailTo opens "mailto:" with the addresses joined by ";", else the
    // office web root.
    static bool openFile(const QString &path);
    static bool showFileInFolder(const QString &path);
    static int openFileUrl(const QString &path);
    static void sendMailTo(const QStringList &addresses);

    // Windows and screens. Centring waits on a timer for the window to
    // appear; the calling thread never blocks.
    static void centreWindowWhenShown(const QString &title);
    static void centerProcessWindow(int processId, int unused = 0);
    static void centerWidgetOnCursorScreen(QObject *widget);
    static WId findProcessMainWindow(qint64 processId);
    static bool isOwnerlessVisibleWindow(WId window);
    static QWidget *getTopLevelWidget(QWidget *widget);
    static QPoint clampWindowPosition(int x, int y, const QRect &windowRect);

    // The system.
    static QString getOsName();
    static bool isVistaOrLater();
    static bool isFullScreenAppInFront();
    static int getIdleSeconds();
    static int getCpuUsage();
    static int getProcessCpuUsage(quint32 processId);
    static qint64 getProcessMemoryKB();
    static qint64 getTotalPhysicalMemoryKB();
    // From the `ucontext_t` a POSIX signal handler receives.
    static QString crashAddressText(const void *signalContext);

    // Pictures, file icons and head pictures. Names from the service become
    // file-name parts only through safeBaseName; placeholders for icons are
    // made in a private temporary folder.
    static QString getChatPicDir(const QString &sub);
    static QString getChatPicRelDir(const QString &sub);
    static QString getFileName(const QString &path);
    static QString getImageFileFilter(const QString &suffixOrName);
    static QPixmap roundPixmapFromFile(const QString &path, int diameter);
    static QPixmap roundPixmapFromImageFile(const QString &path, int diameter);
    static QPixmap roundPixmap(QPixmap pixmap, int diameter);
    static QPixmap roundedRectPixmapFromFile(const QString &path, const QSize &size, int radius);
    static QPixmap roundedRectPixmap(QPixmap pixmap, const QSize &size, int radius);
    // A zero or negative target gives a null pixmap.
    static QPixmap cropPixmapToSize(const QString &path, const QSize &targetSize);
    static QString getSessionGroupIcon(qint64 groupIndex);
    // The source is removed only after a successful copy; a failed copy
    // answers the given path.
    static QString fixImageSuffix(const QString &path, const QString &fallbackPath,
                                  bool removeSource);
    // kind 0 system avatar, 1 and 2 the two stored variants of a designed
    // head picture; an unusable name gives the default head picture.
    static QString getAvatarPath(const QString &name, int kind, const QString &tag);
    static QString checkAvatarPicture(const QByteArray &bytes, const QString &name);
    static QString detectImageSuffix(const QString &path);
    static bool fixImageFileSuffix(QString &path);
    static QPixmap topicMaskPixmap(const QString &picturePath, int size);

    static QPixmap getFileTypeIconPixmap(const QString &filePath);
    static QString getFileTypeIcon(const QString &filePath, int size);
    static QPixmap getCloudFileIcon(const QString &fileName, bool large, bool folder);
    static QString fileMd5(const QString &filePath);
    static QString fileSha1(const QString &filePath);
    static QString md5HexOfText(const QString &text);
    static QString getFileSizeText(const QString &filePath);

    static QString getClientVersion();
    static QString getProductTitle();
    static QFont getIconFont();
    static QPixmap iconFontPixmap(const QString &glyph, const QColor &colour, const QSize &size,
                                  int pixelSize);
    static QString languageForLocale(QLocale::Language language, QLocale::Country country);

    // Chat watermark and backgrounds, drawn once and reused while the MD5
    // stored in the user's "newConfig.ini" matches. GUI thread only.
    static bool createWatermarkImage(const QString &filePath, const QString &account,
                                     const QString &name);
    static QString getChatBackgroundImage(const QString &firstText, const QString &secondText,
                                          bool agent);
    static QPixmap createSkinBackgroundPixmap();
    // Message HTML, emoticon and emoji codes, card templates, escaping, the
    // pictures of a message body, label texts and the per-user picture
    // folders.
    //
    // Emoticon codes: these return exactly what EmoCommon returns.
    static QString codeToImagePath(const QString &code);
    static QString imagePathToCode(const QString &imagePath);
    static QString htmlToEmoticonCodes(const QString &html);
    static QString emoticonCodesToHtml(const QString &text, bool sized, qint64 size);
    static QString emoticonCodesToText(const QString &text);

    // A message body from the rich-text editor's document (or, with `plain`,
    // from plain text): pairs of blanks kept, addresses made links in the
    // skin's link colour.
    static QString buildMessageHtml(const QString &html, bool plain);
    // The plain text of HTML with its runs of blanks kept.
    static void htmlToPlainText(QString &text);
    // Emoji codes ("/:ej...:") of the body become their characters; an
    // unknown code keeps its text.
    static void emojiCodesToText(MessageData *message);
    // Emoji characters of a text-like body (content types 1, 2, 4 and 36)
    // become their codes; true when at least one was replaced.
    static bool emojiToCodes(MessageData *message);
    static void toSurrogatePair(uint codePoint, ushort &high, ushort &low);
    static bool hasCodeName(int codePoint);
    static bool hasEmojiCode(const QString &code);

    // Card message blocks for the chat views. Every value is HTML-escaped and
    // placed once: a value holding a placeholder text ("%2") is shown as it is.
    static QString cardButtonHtml(const QString &caption, const QString &buttonId,
                                  const QString &messageId);
    static QString cardFileLineHtml(const QString &lineId, const QString &fileName,
                                    const QString &fileSize, const QString &docId, int iconSize);
    static QString cardPictureHtml(const QString &fileId, const QString &picturePath);
    static QString cardMixedHtml(const QString &content, const QString &leftFileId,
                                 const QString &picturePath, int leftSizeFlag,
                                 const QString &rightFileId, const QString &rightPictureSource,
                                 int rightSizeFlag);
    static QString cardTextHtml(const QString &text, bool isTitle, const QString &colour,
                                bool bold);
    static QString cardLineHtml(const QString &firstText, const QString &secondText);
    static QString cardUnsupportedHtml();

    // Escaping for HTML and for a quoted JavaScript string literal.
    static QString escapeLessThan(const QString &text);
    static QString escapeAngleBrackets(const QString &text);
    static QString escapeJsString(const QString &text);

    // The pictures of a message body's img tags, by picture file name; a
    // missing sequence is read from the stored message of the chat.
    static QMap<QString, MessageImageInfo> collectMessageImages(const QString &html,
                                                                const QString &chatId);
    // The local paths of a message body's pictures, in document order.
    static QStringList collectMessageImagePaths(const QString &html, bool includeEmoticons);

    // A short label: at most four ideographs or eight other characters, then
    // "...".
    static QString truncateByWeight(const QString &text);
    // Line feeds inserted where the text grows wider than `width`; with a
    // maximum (0: none) the text is cut at that break and ends in "...". The
    // counted form reads the maximum line count from `lineCount` and answers
    // the lines used in it.
    static QString wrapTextToWidth(int width, const QString &text, const QFontMetrics &metrics,
                                   int maxBreaks);
    static QString wrapTextToWidthCounted(int width, const QString &text,
                                          const QFontMetrics &metrics, int &lineCount);

    // The logged-in user's picture folders, absolute and relative to the
    // embedded pages, each ending in "/"; an empty sub-directory adds
    // nothing. Nothing is created or checked; before login the answer is
    // empty.
    static QString getDingMsgPicDir(const QString &subDir);
    static QString getDingMsgPicRelDir(const QString &subDir);
    static QString getDuuMsgPicDir(const QString &subDir);
    static QString getDuuMsgPicRelDir(const QString &subDir);
    static QString getDynamicPicDir(const QString &subDir);
    static QString getDynamicPicRelDir(const QString &subDir);
    static QString getFavoritePicDir(const QString &subDir);
    static QString getFavoritePicRelDir(const QString &subDir);
    // Saves a designed head picture, scaled to `size`, as the only picture of
    // the id (the part before "@") in the user's design head picture folder.
    // Answers its path, or empty when nothing was saved (the old pictures are
    // then kept).
    static QString saveDesignHeadImage(const QString &id, const QPixmap &pixmap,
                                       const QSize &size, const QString &suffix);

private:
    // A key of the group "serviceKeys" of this environment's "newIMInfo.ini";
    // the build's value when the file has none (an empty value counts as none).
    static QString serviceKey(const char *key, const QString &buildDefault);
};
