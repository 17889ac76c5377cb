#pragma once

#include "records/account/bubblepackdata.h"
#include "records/account/gifemoticon.h"
#include "records/account/sysuidata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/multiplevcard.h"
#include "records/contacts/myprofiledata.h"
#include "records/contacts/presencedata.h"
#include "records/feed/workbenchroledata.h"
#include "records/services/cservicenumdata.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

class AgentDBOperateThread;
class BasicInfoDBOperateThread;
class CLogThread;
class CModifyConfigFile;
class CMonitorLogger;
class CPassportLoginServer;
class CServerSettings;
class ContextHashTables;
class DBConnectPool;
struct DBMessageSave;
class DBMessageOperateThread;
class DuuDBOperateThread;
class LogFileWriter;
struct LoginUserInfo;
class QFont;
class QNetworkAccessManager;
class QNetworkRequest;
class QObject;
class QSqlDatabase;
class QTranslator;
class SessionDBOperateThread;
class StatisticsLog;
struct UserSettingData;

// The one process-wide data block. Start-up creates it, registers it with
// CommonFun::setAppContext and hands the same pointer to every plug-in, which
// compiles this declaration itself and works on the very object. The order,
// types and widths of the members are therefore a contract with the plug-ins:
// no member is added, removed or reordered, there are no virtual functions,
// and anything added for this program (locks, factories) lives outside the
// object.
//
// The context reports no errors: an absent key answers an empty string, 0,
// false or a default-constructed record.
//
// Threads: the presence map is guarded by the context's own mutex. The skin
// and bubble lists and the emoticon tables are written by loader threads while
// the GUI thread reads them; their accessors share one lock kept outside the
// object. The database workers are taken from any thread under a lock of
// their own. Everything else is used from the GUI thread.
class AppContext
{
public:
    // The database module registers these once at start-up, so that this
    // module never includes it. Until then a worker getter with nothing
    // stored answers null.
    struct DatabaseFactories
    {
        std::function<BasicInfoDBOperateThread *()> basicInfoWorker;
        std::function<DBMessageOperateThread *()> messageWorker;
        std::function<DuuDBOperateThread *()> duuWorker;
        std::function<SessionDBOperateThread *()> sessionWorker;
        std::function<AgentDBOperateThread *()> agentWorker;
        std::function<void(DBConnectPool *)> deleteConnectPool;
        // Reads one stored message by chat id and message id, on the caller's
        // thread: the message store and the customer-service store. Without
        // one the answer is a default-constructed record.
        using StoredMessageLookup
            = std::function<DBMessageSave(const QString &chatId, const QString &messageId)>;
        StoredMessageLookup messageLookup;
        StoredMessageLookup agentMessageLookup;
    };
    static void registerDatabaseFactories(const DatabaseFactories &factories);
    static DatabaseFactories registeredDatabaseFactories();

    // The passport holder's type belongs to the HTTP module, which registers
    // how its auth id is read when the first holder is made; until then the
    // request decoration sends an empty auth id.
    using AuthIdReader = QString (*)(const CPassportLoginServer *);
    static void registerAuthIdReader(AuthIdReader reader);

    // The server's name of a feature switch; empty for 1 and 3 (size limits)
    // and for numbers outside 0..54.
    static QString featureSwitchName(int number);

    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // Services created at start-up.
    QNetworkAccessManager *getNetworkAccessManager() const { return m_networkAccessManager; }
    void setNetworkAccessManager(QNetworkAccessManager *manager)
    {
        m_networkAccessManager = manager;
    }
    LogFileWriter *getLogFileWriter() const { return m_logFileWriter; }
    void setLogFileWriter(LogFileWriter *writer) { m_logFileWriter = writer; }
    CLogThread *getLogThread() const { return m_logThread; }
    void setLogThread(CLogThread *thread) { m_logThread = thread; }
    QFont *getIconFont() const { return m_iconFont; }
    void setIconFont(QFont *font) { m_iconFont = font; }
    CMonitorLogger *getMonitorLogger() const { return m_monitorLogger; }
    void setMonitorLogger(CMonitorLogger *logger) { m_monitorLogger = logger; }
    void setServerSettings(CServerSettings *settings) { m_serverSettings = settings; }
    CPassportLoginServer *getPassportLoginServer() const { return m_passportLoginServer; }
    void setPassportLoginServer(CPassportLoginServer *server) { m_passportLoginServer = server; }
    UserSettingData *getUserSettings() const { return m_userSettings; }
    void setUserSettings(UserSettingData *settings) { m_userSettings = settings; }
    ContextHashTables *getHashTables() const { return m_hashTables; }
    void setHashTables(ContextHashTables *tables) { m_hashTables = tables; }
    QList<QTranslator *> getTranslators() const { return m_translators; }
    void setTranslators(const QList<QTranslator *> &translators) { m_translators = translators; }
    CModifyConfigFile *getModifyConfigFile() const { return m_modifyConfigFile; }
    void setModifyConfigFile(CModifyConfigFile *writer) { m_modifyConfigFile = writer; }
    StatisticsLog *getStatisticsLog() const { return m_statisticsLog; }
    void setStatisticsLog(StatisticsLog *log) { m_statisticsLog = log; }

    // The request decoration every API client applies before sending: a new
    // request with the source's URL and raw headers except the first one named
    // exactly "Authorization", the single cookie "imAuthId" with the passport
    // holder's auth id (empty before login or without a holder), HTTP/2
    // allowed, and Qt's defaults for everything else (SSL configuration too).
    QNetworkRequest prepareRequest(const QNetworkRequest &source) const;

    // Server settings, forwarded to the settings object; without one the
    // getters answer false or 0 and the setters do nothing.
    bool getServerFlagA() const;
    void setServerFlagA(bool flag);
    bool getServerFlagB() const;
    void setServerFlagB(bool flag);
    qint64 getFileTransferMaxSize() const;
    void setFileTransferMaxSize(qint64 size);
    qint64 getServerSizeB() const;
    void setServerSizeB(qint64 size);

    // The current skin and the logged-in account.
    SysUIData getCurrentSkin() const { return m_currentSkin; }
    void setCurrentSkin(const SysUIData &skin) { m_currentSkin = skin; }
    LoginUserInfo *getLoginUserInfo() const { return m_loginUserInfo; }
    void setLoginUserInfo(LoginUserInfo *info) { m_loginUserInfo = info; }
    MyProfileData getMyFriendData() const { return m_myProfile; }
    void setMyProfile(const MyProfileData &profile) { m_myProfile = profile; }

    // Database connections, pool and workers.
    QSqlDatabase *getBasicInfoDb() const { return m_basicInfoDb; }
    void setBasicInfoDb(QSqlDatabase *db) { m_basicInfoDb = db; }
    QSqlDatabase *getMessageDb() const { return m_messageDb; }
    void setMessageDb(QSqlDatabase *db) { m_messageDb = db; }
    QSqlDatabase *getUserInfoDb() const { return m_userInfoDb; }
    void setUserInfoDb(QSqlDatabase *db) { m_userInfoDb = db; }
    QSqlDatabase *getAgentDb() const { return m_agentDb; }
    void setAgentDb(QSqlDatabase *db) { m_agentDb = db; }
    QSqlDatabase *getDuuDb() const { return m_duuDb; }
    void setDuuDb(QSqlDatabase *db) { m_duuDb = db; }
    QSqlDatabase *getSessionDb() const { return m_sessionDb; }
    void setSessionDb(QSqlDatabase *db) { m_sessionDb = db; }
    DBConnectPool *getDBConnectPool() const { return m_dbConnectPool; }
    void setDBConnectPool(DBConnectPool *pool) { m_dbConnectPool = pool; }
    void releaseDBConnectPool();
    // The workers, from any thread: a getter makes its worker on first use
    // (by the registered factory); getters and setters share one lock, so a
    // worker is made once and a replaced one is never handed out after.
    BasicInfoDBOperateThread *getBasicInfoDBOperateThread();
    void setBasicInfoDBOperateThread(BasicInfoDBOperateThread *worker);
    DBMessageOperateThread *getDBMessageOperateThread();
    void setDBMessageOperateThread(DBMessageOperateThread *worker);
    DuuDBOperateThread *getDuuDBOperateThread();
    void setDuuDBOperateThread(DuuDBOperateThread *worker);
    SessionDBOperateThread *getSessionDBOperateThread();
    void setSessionDBOperateThread(SessionDBOperateThread *worker);
    AgentDBOperateThread *getAgentDBOperateThread();
    void setAgentDBOperateThread(AgentDBOperateThread *worker);
    // Known tables of the message and agent files, by bare name (one outer
    // pair of double quotes removed), so quoted and bare forms answer alike.
    // Any thread; emptied when their file opens or closes.
    bool hasMessageTable(const QString &name) const;
    // The name as the lists keep it: one outer pair of double quotes removed.
    static QString bareTableName(const QString &name);
    void addMessageTable(const QString &name);
    void clearMessageTables();
    bool hasAgentTable(const QString &name) const;
    void addAgentTable(const QString &name);
    void clearAgentTables();

    // Lists filled by the start-up loader thread (locked).
    QList<SysUIData> getSkinList() const;
    void setSkinList(const QList<SysUIData> &skins);
    QList<BubblePackData> getBubblePackList() const;
    void setBubblePackList(const QList<BubblePackData> &packs);

    // Contact maps, kept for the plug-ins.
    QMap<QString, FriendData> getFriendMapA() const { return m_friendMapA; }
    QMap<QString, FriendData> selectFriendsA(const QStringList &ids) const;
    void setFriendMapA(const QMap<QString, FriendData> &map) { m_friendMapA = map; }
    QMap<QString, FriendData> getFriendMapB() const { return m_friendMapB; }
    void putFriendB(const QString &id, const FriendData &friendData);
    void updateFriendB(const QString &id, const FriendData &friendData);
    QMap<QString, FriendData> getFriendMapC() const { return m_friendMapC; }
    void putFriendC(const QString &id, const FriendData &friendData);
    void updateFriendC(const QString &id, const FriendData &friendData);
    void removeFriendC(const QString &id);
    void setFriendMapC(const QMap<QString, FriendData> &map) { m_friendMapC = map; }
    void addHeadImageRequest(const QString &id) { m_headImageRequests.append(id); }
    QList<QString> getHeadImageRequests() const { return m_headImageRequests; }

    // Presence (under the context's mutex).
    PresenceData getPresence(const QString &userId);
    QMap<QString, PresenceData> selectPresences(const QStringList &userIds);
    void clearPresences();
    void setPresenceMap(const QMap<QString, PresenceData> &map);

    // Groups and service numbers.
    QMap<QString, MucData> getMucDataMap() const { return m_mucDataMap; }
    MucData getMucData(const QString &roomId) const { return m_mucDataMap.value(roomId); }
    QMap<QString, MucData> selectMucData(const QStringList &roomIds) const;
    void clearMucFlags(const QString &roomId);
    void mergeMucDataMap(const QMap<QString, MucData> &map);
    QMap<QString, CServiceNumData> getServiceNumMap() const { return m_serviceNumMap; }
    QMap<QString, CServiceNumData> selectServiceNums(const QStringList &codes) const;
    void removeServiceNum(const QString &code) { m_serviceNumMap.remove(code); }
    void mergeServiceNumMap(const QMap<QString, CServiceNumData> &map);

    // Machine.
    QString getMacAddress() const { return m_macAddress; }
    void computeMacAddress(const QString &candidate);

    // Emoticon tables, filled by the emoticon loader thread (locked).
    QMap<QString, QList<GIFEMOTICON>> getEmoticonList() const;
    void setEmoticonList(const QMap<QString, QList<GIFEMOTICON>> &list);
    QMap<QString, GIFEMOTICON> getCloudEmoticonList() const;
    void setCloudEmoticonList(const QMap<QString, GIFEMOTICON> &list);
    QMap<QString, GIFEMOTICON> getPromotionEmoticonList() const;
    void setPromotionEmoticonList(const QMap<QString, GIFEMOTICON> &list);
    QMap<QString, QStringList> getEmoticonGroupMap() const;
    void setEmoticonGroupMap(const QMap<QString, QStringList> &map);
    QMap<QString, QString> getEmoticonCodeList() const;
    void setEmoticonCodeList(const QMap<QString, QString> &map);
    QMap<QString, QString> getEmoticonNameMap() const;
    void setEmoticonNameMap(const QMap<QString, QString> &map);
    QMap<int, QString> getCodeNameMap() const;
    void setCodeNameMap(const QMap<int, QString> &map);
    QMap<QString, int> getEmojiCodeMap() const;
    void setEmojiCodeMap(const QMap<QString, int> &map);
    // The local picture paths of the cloud set, in display order.
    QList<QString> getCloudPathList() const;
    void setCloudPathList(const QList<QString> &paths);
    // One read-modify-replace of a table under the tables' lock, so that a
    // loader thread and the GUI thread changing different entries of one table
    // never lose each other's change. The change must not call the context.
    void updateEmoticonList(const std::function<void(QMap<QString, QList<GIFEMOTICON>> &)> &change);
    void updateEmoticonGroupMap(const std::function<void(QMap<QString, QStringList> &)> &change);
    void updateCloudEmoticonList(const std::function<void(QMap<QString, GIFEMOTICON> &)> &change);
    void updatePromotionEmoticonList(
        const std::function<void(QMap<QString, GIFEMOTICON> &)> &change);
    void updateCloudPathList(const std::function<void(QList<QString> &)> &change);

    // Feature switches and limits.
    void setFeatureSwitches(const QMap<QString, QString> &switches);
    bool isFeatureEnabled(int number) const;
    QString getFeatureValue(int number) const;
    QString getFeatureLimit(int number) const;
    qint64 getScreenPersonSize() const { return m_screenPersonSize; }
    void setScreenPersonSize(qint64 size) { m_screenPersonSize = size; }
    qint64 getVoicePersonSize() const { return m_voicePersonSize; }
    void setVoicePersonSize(qint64 size) { m_voicePersonSize = size; }
    qint64 getVideoPersonSize() const { return m_videoPersonSize; }
    void setVideoPersonSize(qint64 size) { m_videoPersonSize = size; }
    qint64 getVoiceMicSize() const { return m_voiceMicSize; }
    void setVoiceMicSize(qint64 size) { m_voiceMicSize = size; }
    qint64 getLiveTestSecond() const { return m_liveTestSecond; }
    void setLiveTestSecond(qint64 seconds) { m_liveTestSecond = seconds; }
    qint64 getBigMeetingPersonSize() const { return m_bigMeetingPersonSize; }
    void setBigMeetingPersonSize(qint64 size) { m_bigMeetingPersonSize = size; }

    // State the main window keeps.
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    int getPresenceStatus() const { return m_presenceStatus; }
    void setPresenceStatus(int status) { m_presenceStatus = status; }
    bool isNetworkLimited() const { return m_networkLimited; }
    void setNetworkLimited(bool limited) { m_networkLimited = limited; }
    qint64 getPendingDelay() const { return m_pendingDelay; }
    void setPendingDelay(qint64 delay) { m_pendingDelay = delay; }
    QList<WorkBenchRoleData> getWorkBenchRoles() const { return m_workBenchRoles; }
    void setWorkBenchRoles(const QList<WorkBenchRoleData> &roles) { m_workBenchRoles = roles; }
    QMap<QString, QStringList> getGroupListMap() const { return m_groupListMap; }
    void setGroupListMap(const QMap<QString, QStringList> &map) { m_groupListMap = map; }
    QString findGroupOf(const QString &name) const;
    QList<MULTIPLEVCARD> getMultipleVcardList() const { return m_multipleVcardList; }
    void setMultipleVcardList(const QList<MULTIPLEVCARD> &list) { m_multipleVcardList = list; }
    QStringList getConcernPeopleList() const { return m_concernPeopleList; }
    void setConcernPeopleList(const QStringList &ids) { m_concernPeopleList = ids; }
    QMap<QString, QString> getAppTaskMap() const { return m_appTaskMap; }
    void setAppTaskMap(const QMap<QString, QString> &map) { m_appTaskMap = map; }

    // Gray release information.
    QString getGrayDownloadUrl() const { return m_grayDownloadUrl; }
    void setGrayDownloadUrl(const QString &url) { m_grayDownloadUrl = url; }
    QString getGrayImName() const { return m_grayImName; }
    void setGrayImName(const QString &name) { m_grayImName = name; }
    QString getGrayVersionNo() const { return m_grayVersionNo; }
    void setGrayVersionNo(const QString &version) { m_grayVersionNo = version; }
    QString getGrayChangeLog() const { return m_grayChangeLog; }
    void setGrayChangeLog(const QString &changeLog) { m_grayChangeLog = changeLog; }
    QString getGrayUrl() const { return m_grayUrl; }
    void setGrayUrl(const QString &url) { m_grayUrl = url; }
    qint64 getGrayVersionSize() const { return m_grayVersionSize; }
    void setGrayVersionSize(qint64 size) { m_grayVersionSize = size; }

    // Environment and plug-ins.
    int getEnvironmentType() const { return m_environmentType; }
    void setEnvironmentType(int type) { m_environmentType = type; }
    bool isPluginLoaded(const QString &guid) const { return m_loadedPlugins.contains(guid); }
    void setPluginLoaded(const QString &guid, bool loaded);

    // Members kept for the plug-ins.
    int getValueA() const { return m_valueA; }
    void setValueA(int value) { m_valueA = value; }
    int getValueB() const { return m_valueB; }
    void setValueB(int value) { m_valueB = value; }
    QObject *getObjectA() const { return m_objectA; }
    void setObjectA(QObject *object) { m_objectA = object; }
    void releaseObjectA();
    QMap<QString, QString> getTextMapA() const { return m_textMapA; }
    void setTextMapA(const QMap<QString, QString> &map) { m_textMapA = map; }
    QMap<QString, QString> getTextMapB() const { return m_textMapB; }
    void setTextMapB(const QMap<QString, QString> &map) { m_textMapB = map; }
    void putTextC(const QString &key, const QString &value) { m_textMapC.insert(key, value); }
    QString lookupTextC(const QString &key) const;
    void setTextMapC(const QMap<QString, QString> &map) { m_textMapC = map; }
    bool getFlagC() const { return m_flagC; }
    void setFlagC(bool flag) { m_flagC = flag; }

private:
    // One member per line, numbered as the layout contract counts them.
    // clang-format off
    QNetworkAccessManager *m_networkAccessManager = nullptr; // 1
    LogFileWriter *m_logFileWriter = nullptr;                // 2
    CLogThread *m_logThread = nullptr;                       // 3
    QFont *m_iconFont = nullptr;                             // 4
    CMonitorLogger *m_monitorLogger = nullptr;               // 5
    CServerSettings *m_serverSettings = nullptr;             // 6
    CPassportLoginServer *m_passportLoginServer = nullptr;   // 7
    SysUIData m_currentSkin;                                 // 8
    LoginUserInfo *m_loginUserInfo = nullptr;                // 9
    UserSettingData *m_userSettings = nullptr;               // 10
    ContextHashTables *m_hashTables = nullptr;               // 11
    QSqlDatabase *m_basicInfoDb = nullptr;                   // 12
    int m_valueA = 0;                                        // 13
    QSqlDatabase *m_messageDb = nullptr;                     // 14
    int m_valueB = 0;                                        // 15
    QSqlDatabase *m_userInfoDb = nullptr;                    // 16
    QObject *m_objectA = nullptr;                            // 17, owned
    DBConnectPool *m_dbConnectPool = nullptr;                // 18, owned
    QList<QTranslator *> m_translators;                      // 19
    QSqlDatabase *m_agentDb = nullptr;                       // 20
    QSqlDatabase *m_duuDb = nullptr;                         // 21
    QSqlDatabase *m_sessionDb = nullptr;                     // 22
    QList<SysUIData> m_skinList;                             // 23, locked
    QList<BubblePackData> m_bubblePackList;                  // 24, locked
    QMap<QString, FriendData> m_friendMapA;                  // 25
    QMap<QString, FriendData> m_friendMapB;                  // 26
    QMap<QString, FriendData> m_friendMapC;                  // 27
    QList<QString> m_headImageRequests;                      // 28
    QMap<QString, PresenceData> m_presenceMap;               // 29, m_presenceMutex
    QMap<QString, MucData> m_mucDataMap;                     // 30
    QMap<QString, CServiceNumData> m_serviceNumMap;          // 31
    QString m_macAddress;                                    // 32
    MyProfileData m_myProfile;                               // 33
    QMap<QString, QList<GIFEMOTICON>> m_emoticonList;        // 34, locked
    QMap<QString, GIFEMOTICON> m_cloudEmoticonList;          // 35, locked
    QList<QString> m_cloudPathList;                          // 36, locked
    QMap<QString, GIFEMOTICON> m_promotionEmoticonList;      // 37, locked
    QMap<QString, QString> m_textMapA;                       // 38
    QMap<QString, QStringList> m_emoticonGroupMap;           // 39, locked
    QMap<QString, QString> m_emoticonCodeList;               // 40, locked
    QMap<QString, QString> m_emoticonNameMap;                // 41, locked
    QMap<int, QString> m_codeNameMap;                        // 42, locked
    QMap<QString, int> m_emojiCodeMap;                       // 43, locked
    CModifyConfigFile *m_modifyConfigFile = nullptr;         // 44
    bool m_connected = false;                                // 45
    QMap<QString, QString> m_featureSwitches;                // 46
    bool m_featureSwitchesLoaded = false;                    // 47
    int m_presenceStatus = 0;                                // 48
    BasicInfoDBOperateThread *m_basicInfoWorker = nullptr;   // 49
    DBMessageOperateThread *m_messageWorker = nullptr;       // 50
    DuuDBOperateThread *m_duuWorker = nullptr;               // 51
    SessionDBOperateThread *m_sessionWorker = nullptr;       // 52
    AgentDBOperateThread *m_agentWorker = nullptr;           // 53
    QMap<QString, QString> m_textMapB;                       // 54
    QMutex m_presenceMutex;                                  // 55
    QList<QString> m_messageTables;                          // 56
    QList<QString> m_agentTables;                            // 57
    QString m_grayDownloadUrl;                               // 58
    QString m_grayImName;                                    // 59
    QString m_grayVersionNo;                                 // 60
    QString m_grayChangeLog;                                 // 61
    QString m_grayUrl;                                       // 62
    qint64 m_grayVersionSize = 0;                            // 63
    QMap<QString, QString> m_appTaskMap;                     // 64
    QMap<QString, QString> m_textMapC;                       // 65
    int m_environmentType = 0;                               // 66
    bool m_flagC = false;                                    // 67
    qint64 m_pendingDelay = 0;                               // 68
    bool m_networkLimited = false;                           // 69
    QList<WorkBenchRoleData> m_workBenchRoles;               // 70
    QMap<QString, QStringList> m_groupListMap;               // 71
    qint64 m_screenPersonSize = 100;                         // 72
    qint64 m_voicePersonSize = 32;                           // 73
    qint64 m_videoPersonSize = 8;                            // 74
    qint64 m_voiceMicSize = 16;                              // 75
    qint64 m_liveTestSecond = 0;                             // 76
    qint64 m_bigMeetingPersonSize = 50;                      // 77
    QList<QString> m_reservedListB;                          // 78
    QList<MULTIPLEVCARD> m_multipleVcardList;                // 79
    StatisticsLog *m_statisticsLog = nullptr;                // 80
    QList<QString> m_loadedPlugins;                          // 81
    // clang-format on
    // Past the members the plug-ins know: the ids of the people the user
    // follows with special attention, kept by the main window.
    QStringList m_concernPeopleList;
};
