// The wrappers through which the program reads and writes the application
// context and the logged-in account. Each tests the context (and, for the
// account, the record) first and answers a fixed default without it.
#include "core/commonfun.h"

#include "core/appcontext.h"
#include "records/account/loginuserinfo.h"

namespace {

// Marks the channel half of a joined id; the comparison is case-sensitive.
const QString kChannelPrefix = QStringLiteral("KFCNL");
// The last resort of getGroupMemberLimit, used without a context or when neither the room nor the
// server gives a limit.
const int kBuiltInGroupMemberLimit = 1500;

// Null means either no context or no account. The two templates below rely on this one test, so
// the account wrappers need no checks of their own.
LoginUserInfo *loginUserInfo()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getLoginUserInfo() : nullptr;
}

// Reads one member of the account, or the default without context or account.
template<typename T> T accountValue(T LoginUserInfo::*member, T fallback = T())
{
    const LoginUserInfo *info = loginUserInfo();
    // The member is returned by value. Without an account the default fallback is false for a flag
    // and an empty string for a text.
    return info ? info->*member : fallback;
}

// The value is dropped silently when there is no account record, so a setting made before the
// record exists is lost.
template<typename T> void setAccountValue(T LoginUserInfo::*member, const T &value)
{
    if (LoginUserInfo *info = loginUserInfo())
        info->*member = value;
}

// Splits an id that joins a channel id and another id with "_".
bool splitChannelId(const QString &id, QString *channel, QString *other)
{
    const QStringList parts = id.split(QLatin1Char('_'));
    // Exactly one underscore is allowed: "KFCNL1_a_b" splits into three parts and is refused.
    // Empty parts are kept, so "KFCNL1_" is accepted with an empty other id.
    if (parts.size() != 2)
        return false;
    // The channel may stand on either side: "KFCNL1_abc" and "abc_KFCNL1" both give channel
    // "KFCNL1" and other id "abc". If both halves carry the prefix, the first is taken as the
    // channel.
    if (parts.at(0).startsWith(kChannelPrefix)) {
        *channel = parts.at(0);
        *other = parts.at(1);
        return true;
    }
    if (parts.at(1).startsWith(kChannelPrefix)) {
        *channel = parts.at(1);
        *other = parts.at(0);
        return true;
    }
    // The outputs are left untouched on failure, so callers must test the result before using
    // them.
    return false;
}

} // namespace

bool CommonFun::isGroupCompanyCode(const QString &companyCode)
{
    // Folding the case makes "KE" match. The whole code is compared, so "ke01" does not.
    const QString code = companyCode.toLower();
    return code == QLatin1String("ke") || code == QLatin1String("kejt")
        || code == QLatin1String("kejr") || code == QLatin1String("kezy");
}

bool CommonFun::isPluginLoaded(const QString &guid)
{
    const AppContext *context = getAppContext();
    return context && context->isPluginLoaded(guid);
}

// Empty when the id is not a joined channel id, so the result also serves as a test for one.
QString CommonFun::getChannelPart(const QString &id)
{
    QString channel, other;
    return splitChannelId(id, &channel, &other) ? channel : QString();
}

// An empty result is ambiguous: the id may not be a channel id, or its other half may be empty.
QString CommonFun::getNonChannelPart(const QString &id)
{
    QString channel, other;
    return splitChannelId(id, &channel, &other) ? other : QString();
}

// Does not depend on the context, so it answers true even before one exists.
bool CommonFun::getDefaultFlag()
{
    static const bool flag = true;
    return flag;
}

// Callers must check for null, which is what they get before the context is set up and after it is
// gone.
DBConnectPool *CommonFun::getDBConnectPool()
{
    const AppContext *context = getAppContext();
    return context ? context->getDBConnectPool() : nullptr;
}

// Null without a context, as with the other database thread getters below; work meant for the
// thread has to be skipped or postponed then.
BasicInfoDBOperateThread *CommonFun::getBasicInfoDBOperateThread()
{
    AppContext *context = getAppContext();
    return context ? context->getBasicInfoDBOperateThread() : nullptr;
}

DBMessageOperateThread *CommonFun::getDBMessageOperateThread()
{
    AppContext *context = getAppContext();
    return context ? context->getDBMessageOperateThread() : nullptr;
}

DuuDBOperateThread *CommonFun::getDuuDBOperateThread()
{
    AppContext *context = getAppContext();
    return context ? context->getDuuDBOperateThread() : nullptr;
}

SessionDBOperateThread *CommonFun::getSessionDBOperateThread()
{
    AppContext *context = getAppContext();
    return context ? context->getSessionDBOperateThread() : nullptr;
}

AgentDBOperateThread *CommonFun::getAgentDBOperateThread()
{
    AppContext *context = getAppContext();
    return context ? context->getAgentDBOperateThread() : nullptr;
}

void CommonFun::releaseDBConnectPool()
{
    if (AppContext *context = getAppContext())
        context->releaseDBConnectPool();
}

// The object behind this is the context's object A; releasePluginSharedObject releases the same
// one.
QObject *CommonFun::getPluginSharedObject()
{
    const AppContext *context = getAppContext();
    return context ? context->getObjectA() : nullptr;
}

// Pointers obtained earlier from getPluginSharedObject should not be used after this call.
void CommonFun::releasePluginSharedObject()
{
    if (AppContext *context = getAppContext())
        context->releaseObjectA();
}

// Returns the pointer itself, not a copy, so changes made through it are seen by everyone who
// reads the settings.
UserSettingData *CommonFun::getUserSettings()
{
    const AppContext *context = getAppContext();
    return context ? context->getUserSettings() : nullptr;
}

void CommonFun::setUserSettings(UserSettingData *settings)
{
    if (AppContext *context = getAppContext())
        context->setUserSettings(settings);
}

// Answers from the context's pointer, while the functions that write settings ask
// CModifyConfigFile::instance(). deleteModifyConfigFile clears this pointer when both are the same
// object.
CModifyConfigFile *CommonFun::getModifyConfigFile()
{
    const AppContext *context = getAppContext();
    return context ? context->getModifyConfigFile() : nullptr;
}

// False also means that there is no context yet, so it does not prove that a connection was lost.
bool CommonFun::isConnected()
{
    const AppContext *context = getAppContext();
    return context && context->isConnected();
}

void CommonFun::setConnected(bool connected)
{
    if (AppContext *context = getAppContext())
        context->setConnected(connected);
}

// Without a context the network counts as not limited, although isConnected reports no connection
// in the same state.
bool CommonFun::isNetworkLimited()
{
    const AppContext *context = getAppContext();
    return context && context->isNetworkLimited();
}

void CommonFun::setNetworkLimited(bool limited)
{
    if (AppContext *context = getAppContext())
        context->setNetworkLimited(limited);
}

// 0 is also the answer without a context, so it cannot be told from a stored status of 0.
int CommonFun::getPresenceStatus()
{
    const AppContext *context = getAppContext();
    return context ? context->getPresenceStatus() : 0;
}

void CommonFun::setPresenceStatus(int showType)
{
    if (AppContext *context = getAppContext())
        context->setPresenceStatus(showType);
}

// Stored as the context's flag C; setAuxFlag writes the same one.
bool CommonFun::getAuxFlag()
{
    const AppContext *context = getAppContext();
    return context && context->getFlagC();
}

void CommonFun::setAuxFlag(bool flag)
{
    if (AppContext *context = getAppContext())
        context->setFlagC(flag);
}

// Recorded by plugin guid and read back through isPluginLoaded with the same guid.
void CommonFun::setPluginLoaded(const QString &guid, bool loaded)
{
    if (AppContext *context = getAppContext())
        context->setPluginLoaded(guid, loaded);
}

// Without a context the size is 0, so a caller that compares file sizes with it would find every
// non-empty file too large.
qint64 CommonFun::getFileTransferMaxSize()
{
    const AppContext *context = getAppContext();
    return context ? context->getFileTransferMaxSize() : 0;
}

void CommonFun::setFileTransferMaxSize(qint64 size)
{
    if (AppContext *context = getAppContext())
        context->setFileTransferMaxSize(size);
}

// Kept as server flag A, while the second flag below is server flag B. Getter and setter of a pair
// must name the same letter.
bool CommonFun::getServerSettingsFlag()
{
    const AppContext *context = getAppContext();
    return context && context->getServerFlagA();
}

void CommonFun::setServerSettingsFlag(bool flag)
{
    if (AppContext *context = getAppContext())
        context->setServerFlagA(flag);
}

bool CommonFun::getServerSettingsSecondFlag()
{
    const AppContext *context = getAppContext();
    return context && context->getServerFlagB();
}

void CommonFun::setServerSettingsSecondFlag(bool flag)
{
    if (AppContext *context = getAppContext())
        context->setServerFlagB(flag);
}

// Kept as the context's server size B and read by getGroupMemberLimit, where a room's own limit
// ranks above it. Storing 0 brings back the built-in 1500.
void CommonFun::setDefaultGroupMemberLimit(qint64 limit)
{
    if (AppContext *context = getAppContext())
        context->setServerSizeB(limit);
}

// Takes the first limit that is set: the room's own, then the server's default, then the built-in
// one. An empty room id skips straight to the server's default.
int CommonFun::getGroupMemberLimit(const QString &roomId)
{
    const AppContext *context = getAppContext();
    if (!context)
        return kBuiltInGroupMemberLimit;
    // An unknown room looks up as a default record, whose room id is empty.
    if (!roomId.isEmpty()) {
        const MucData room = context->getMucData(roomId);
        // A maximum of 0 means that the room sets no limit of its own, so the search goes on to
        // the server's default.
        if (!room.roomJid.isEmpty() && room.maxUsers != 0)
            return room.maxUsers;
    }
    // Only the low 32 bits of the stored number count: 4294967796 (0x1000001F4) gives 500, and
    // 4294967296 gives 0 and so falls through to the built-in limit.
    const int serverDefault = int(quint32(quint64(context->getServerSizeB()) & 0xffffffffu));
    return serverDefault != 0 ? serverDefault : kBuiltInGroupMemberLimit;
}

// A feature counts as off while there is no context.
bool CommonFun::isFeatureEnabled(int code)
{
    const AppContext *context = getAppContext();
    return context && context->isFeatureEnabled(code);
}

// Empty without a context, so callers need a default of their own before turning the text into a
// number.
QString CommonFun::getFeatureSwitchValue(int code)
{
    const AppContext *context = getAppContext();
    return context ? context->getFeatureValue(code) : QString();
}

QString CommonFun::getFeatureLimitValue(int code)
{
    const AppContext *context = getAppContext();
    return context ? context->getFeatureLimit(code) : QString();
}

void CommonFun::setFeatureSwitches(const QMap<QString, QString> &switches)
{
    if (AppContext *context = getAppContext())
        context->setFeatureSwitches(switches);
}

// The 5 applies only without a context. Whatever the context returns is passed on unchanged, even
// 0; the limit getters below work the same way with their own fallbacks.
qint64 CommonFun::getLiveTestSeconds()
{
    const AppContext *context = getAppContext();
    return context ? context->getLiveTestSecond() : 5;
}

void CommonFun::setLiveTestSeconds(qint64 seconds)
{
    if (AppContext *context = getAppContext())
        context->setLiveTestSecond(seconds);
}

// Falls back to 32 persons, twice the 16 microphones of getVoiceMicLimit.
qint64 CommonFun::getVoicePersonLimit()
{
    const AppContext *context = getAppContext();
    return context ? context->getVoicePersonSize() : 32;
}

void CommonFun::setVoicePersonLimit(qint64 limit)
{
    if (AppContext *context = getAppContext())
        context->setVoicePersonSize(limit);
}

qint64 CommonFun::getVoiceMicLimit()
{
    const AppContext *context = getAppContext();
    return context ? context->getVoiceMicSize() : 16;
}

void CommonFun::setVoiceMicLimit(qint64 limit)
{
    if (AppContext *context = getAppContext())
        context->setVoiceMicSize(limit);
}

// Has its own fallback of 50 and is independent of the voice limit above.
qint64 CommonFun::getBigMeetingPersonLimit()
{
    const AppContext *context = getAppContext();
    return context ? context->getBigMeetingPersonSize() : 50;
}

void CommonFun::setBigMeetingPersonLimit(qint64 limit)
{
    if (AppContext *context = getAppContext())
        context->setBigMeetingPersonSize(limit);
}

qint64 CommonFun::getScreenPersonLimit()
{
    const AppContext *context = getAppContext();
    return context ? context->getScreenPersonSize() : 100;
}

void CommonFun::setScreenPersonLimit(qint64 limit)
{
    if (AppContext *context = getAppContext())
        context->setScreenPersonSize(limit);
}

// The smallest of the person fallbacks: 8 for video, against 32 for voice, 50 for big meetings and
// 100 for screen.
qint64 CommonFun::getVideoPersonLimit()
{
    const AppContext *context = getAppContext();
    return context ? context->getVideoPersonSize() : 8;
}

void CommonFun::setVideoPersonLimit(qint64 limit)
{
    if (AppContext *context = getAppContext())
        context->setVideoPersonSize(limit);
}

// A getter that can write: when the context's skin is still empty, it fills in the built-in one
// and stores it. Call it before setCurrentSkin, which ignores a new skin as long as the stored one
// is empty.
SysUIData CommonFun::getCurrentSkin()
{
    SysUIData skin;
    AppContext *context = getAppContext();
    // Without a context the caller gets an empty-constructed skin, not the built-in one, because
    // there is nowhere to store it.
    if (!context)
        return skin;
    skin = context->getCurrentSkin();
    if (!skin.isEmpty())
        return skin;
    // The first call after start-up installs the built-in skin.
    skin.fillDefaultSkin();
    // Storing the filled skin lets later calls return it directly and gives setCurrentSkin
    // something to replace.
    context->setCurrentSkin(skin);
    return skin;
}

void CommonFun::setCurrentSkin(const SysUIData &skin)
{
    AppContext *context = getAppContext();
    if (!context)
        return;
    // A new skin only replaces one that is already set; while the current
    // skin is empty the given one is dropped.
    SysUIData current = context->getCurrentSkin();
    // The new values are copied into a local object, so they reach the context only through the
    // call below. With an empty current skin that call just stores the empty skin again.
    if (!current.isEmpty())
        current.copyFrom(skin);
    context->setCurrentSkin(current);
}

QList<SysUIData> CommonFun::getSkinList()
{
    const AppContext *context = getAppContext();
    return context ? context->getSkinList() : QList<SysUIData>();
}

QList<BubblePackData> CommonFun::getBubblePackList()
{
    const AppContext *context = getAppContext();
    return context ? context->getBubblePackList() : QList<BubblePackData>();
}

// An unknown code and a missing context both give an empty name.
QString CommonFun::getCodeName(int code)
{
    const AppContext *context = getAppContext();
    return context ? context->getCodeNameMap().value(code) : QString();
}

// 0 stands for an unknown emoji code as well as for a missing context.
int CommonFun::getEmojiCodeValue(const QString &code)
{
    const AppContext *context = getAppContext();
    return context ? context->getEmojiCodeMap().value(code) : 0;
}

// Returns a copy of the context's friend map A, so changing it has no effect until it is stored
// again. The supplementary wrappers use map C and the third ones map B; the letters do not follow
// the order of the names.
QMap<QString, FriendData> CommonFun::getFriendDataMap()
{
    const AppContext *context = getAppContext();
    return context ? context->getFriendMapA() : QMap<QString, FriendData>();
}

// Lets the context pick the entries for the given ids, which spares the caller from fetching and
// filtering the full map.
QMap<QString, FriendData> CommonFun::getFriendDataSubset(const QStringList &ids)
{
    const AppContext *context = getAppContext();
    return context ? context->selectFriendsA(ids) : QMap<QString, FriendData>();
}

// Hands over a complete map; use setContactFriendData to change a single entry.
void CommonFun::setFriendDataMap(const QMap<QString, FriendData> &map)
{
    if (AppContext *context = getAppContext())
        context->setFriendMapA(map);
}

void CommonFun::setContactFriendData(const QString &id, const FriendData &friendData)
{
    AppContext *context = getAppContext();
    if (!context)
        return;
    // Works on a copy: the entry is added, or replaces the one with the same id, and the whole map
    // is stored again. The supplementary counterpart passes just the one entry to the context.
    QMap<QString, FriendData> map = context->getFriendMapA();
    map.insert(id, friendData);
    context->setFriendMapA(map);
}

QMap<QString, FriendData> CommonFun::getSupplementaryFriendDataMap()
{
    const AppContext *context = getAppContext();
    return context ? context->getFriendMapC() : QMap<QString, FriendData>();
}

void CommonFun::setSupplementaryFriendDataMap(const QMap<QString, FriendData> &map)
{
    if (AppContext *context = getAppContext())
        context->setFriendMapC(map);
}

// Passes id and record to the context in one call, without fetching the map first.
void CommonFun::setSupplementaryFriendData(const QString &id, const FriendData &friendData)
{
    if (AppContext *context = getAppContext())
        context->putFriendC(id, friendData);
}

void CommonFun::updateSupplementaryFriendData(const QString &id, const FriendData &friendData)
{
    if (AppContext *context = getAppContext())
        context->updateFriendC(id, friendData);
}

void CommonFun::removeSupplementaryFriendData(const QString &id)
{
    if (AppContext *context = getAppContext())
        context->removeFriendC(id);
}

QMap<QString, FriendData> CommonFun::getThirdFriendDataMap()
{
    const AppContext *context = getAppContext();
    return context ? context->getFriendMapB() : QMap<QString, FriendData>();
}

void CommonFun::updateThirdFriendData(const QString &id, const FriendData &friendData)
{
    if (AppContext *context = getAppContext())
        context->updateFriendB(id, friendData);
}

QStringList CommonFun::getHeadImageRequestedIds()
{
    const AppContext *context = getAppContext();
    // The context's collection is turned into a new list, so ids added later do not appear in a
    // list already fetched.
    return context ? QStringList(context->getHeadImageRequests()) : QStringList();
}

// The id then shows up in getHeadImageRequestedIds, which callers can consult before asking for
// the same picture again.
void CommonFun::addHeadImageRequestedId(const QString &id)
{
    if (AppContext *context = getAppContext())
        context->addHeadImageRequest(id);
}

// Without a context this is a default-constructed profile, so callers should check its contents
// before showing it.
MyProfileData CommonFun::getMyFriendData()
{
    const AppContext *context = getAppContext();
    return context ? context->getMyFriendData() : MyProfileData();
}

void CommonFun::setMyProfileData(const MyProfileData &profile)
{
    if (AppContext *context = getAppContext())
        context->setMyProfile(profile);
}

// Reads text map C, the one setTaggedMapValue and setTaggedMap write to. A missing context gives
// an empty text.
QString CommonFun::getTaggedMapValue(const QString &key)
{
    const AppContext *context = getAppContext();
    return context ? context->lookupTextC(key) : QString();
}

void CommonFun::setTaggedMapValue(const QString &key, const QString &value)
{
    if (AppContext *context = getAppContext())
        context->putTextC(key, value);
}

void CommonFun::setTaggedMap(const QMap<QString, QString> &map)
{
    if (AppContext *context = getAppContext())
        context->setTextMapC(map);
}

// This is text map A, separate from the tagged values above.
QMap<QString, QString> CommonFun::getTextMap()
{
    const AppContext *context = getAppContext();
    return context ? context->getTextMapA() : QMap<QString, QString>();
}

void CommonFun::setTextMap(const QMap<QString, QString> &map)
{
    if (AppContext *context = getAppContext())
        context->setTextMapA(map);
}

// The result is a copy; changes to rooms go back through mergeMucDataMap.
QMap<QString, MucData> CommonFun::getMucDataMap()
{
    const AppContext *context = getAppContext();
    return context ? context->getMucDataMap() : QMap<QString, MucData>();
}

QMap<QString, MucData> CommonFun::getMucDataMapOf(const QStringList &roomIds)
{
    const AppContext *context = getAppContext();
    return context ? context->selectMucData(roomIds) : QMap<QString, MucData>();
}

void CommonFun::mergeMucDataMap(const QMap<QString, MucData> &map)
{
    if (AppContext *context = getAppContext())
        context->mergeMucDataMap(map);
}

// Acts on the one room named by the id and does nothing without a context.
void CommonFun::resetGroupFlags(const QString &roomId)
{
    if (AppContext *context = getAppContext())
        context->clearMucFlags(roomId);
}

QMap<QString, CServiceNumData> CommonFun::getServiceNumMap()
{
    const AppContext *context = getAppContext();
    return context ? context->getServiceNumMap() : QMap<QString, CServiceNumData>();
}

// An empty map can mean that no context exists, not just that the codes are unknown.
QMap<QString, CServiceNumData> CommonFun::getServiceNumMapOf(const QStringList &codes)
{
    const AppContext *context = getAppContext();
    return context ? context->selectServiceNums(codes) : QMap<QString, CServiceNumData>();
}

void CommonFun::mergeServiceNumMap(const QMap<QString, CServiceNumData> &map)
{
    if (AppContext *context = getAppContext())
        context->mergeServiceNumMap(map);
}

void CommonFun::removeServiceNum(const QString &code)
{
    if (AppContext *context = getAppContext())
        context->removeServiceNum(code);
}

// Without a context this is a default-constructed record, not an error, so the caller cannot tell
// the two cases apart by the call alone.
PresenceData CommonFun::getPresenceData(const QString &userId)
{
    AppContext *context = getAppContext();
    return context ? context->getPresence(userId) : PresenceData();
}

QMap<QString, PresenceData> CommonFun::getPresenceDataMapOf(const QStringList &userIds)
{
    AppContext *context = getAppContext();
    return context ? context->selectPresences(userIds) : QMap<QString, PresenceData>();
}

void CommonFun::setPresenceDataMap(const QMap<QString, PresenceData> &map)
{
    if (AppContext *context = getAppContext())
        context->setPresenceMap(map);
}

void CommonFun::clearPresenceDataMap()
{
    if (AppContext *context = getAppContext())
        context->clearPresences();
}

// The list is returned by value; to change it, edit the copy and pass it to setMultipleVcardList.
QList<MULTIPLEVCARD> CommonFun::getMultipleVcardList()
{
    const AppContext *context = getAppContext();
    return context ? context->getMultipleVcardList() : QList<MULTIPLEVCARD>();
}

void CommonFun::setMultipleVcardList(const QList<MULTIPLEVCARD> &list)
{
    if (AppContext *context = getAppContext())
        context->setMultipleVcardList(list);
}

QList<WorkBenchRoleData> CommonFun::getWorkBenchRoleList()
{
    const AppContext *context = getAppContext();
    return context ? context->getWorkBenchRoles() : QList<WorkBenchRoleData>();
}

void CommonFun::setWorkBenchRoleList(const QList<WorkBenchRoleData> &list)
{
    if (AppContext *context = getAppContext())
        context->setWorkBenchRoles(list);
}

// Empty while there is no account record, so code that builds keys or paths from the id should
// test for that first.
QString CommonFun::getCurrentUserId()
{
    return accountValue(&LoginUserInfo::userId);
}

QString CommonFun::getXmppDomain()
{
    return accountValue(&LoginUserInfo::xmppDomain);
}

// Returned exactly as stored. isGroupCompanyCode folds the case itself, so the result can be
// passed to it directly.
QString CommonFun::getCompanyCode()
{
    return accountValue(&LoginUserInfo::companyCode);
}

QString CommonFun::getLoginUserFirstExtraText()
{
    return accountValue(&LoginUserInfo::accountText1);
}

// Has no effect until the context holds an account record.
void CommonFun::setLoginUserFirstExtraText(const QString &text)
{
    setAccountValue(&LoginUserInfo::accountText1, text);
}

QString CommonFun::getLoginUserExtraText()
{
    return accountValue(&LoginUserInfo::accountText2);
}

// The account's members by position: option flag 1 follows the company code,
// then come the two extra texts, option flags 2 to 6, the administrator flag,
// option flag 7, a text, the group and one-to-one watermark flags, two more
// flags and the record's last flag.

bool CommonFun::isEnterpriseManager()
{
    // A missing account reads as false, so nobody counts as a manager before the record is there.
    return accountValue(&LoginUserInfo::loginFlag10);
}

bool CommonFun::isGroupWatermarkOn()
{
    return accountValue(&LoginUserInfo::loginFlag12);
}

// Changes just the record in memory; nothing is written to a settings file here.
void CommonFun::setGroupWatermarkOn(bool on)
{
    setAccountValue(&LoginUserInfo::loginFlag12, on);
}

// Flag 13 is for one-to-one chats and flag 12 for groups; the two are switched independently.
bool CommonFun::isSingleChatWatermarkOn()
{
    return accountValue(&LoginUserInfo::loginFlag13);
}

void CommonFun::setSingleChatWatermarkOn(bool on)
{
    setAccountValue(&LoginUserInfo::loginFlag13, on);
}

// Options 1 to 6 sit three places further on in the record: option 1 is loginFlag4 and option 6 is
// loginFlag9.
bool CommonFun::getLoginOptionFlag1()
{
    return accountValue(&LoginUserInfo::loginFlag4);
}

bool CommonFun::getLoginOptionFlag2()
{
    return accountValue(&LoginUserInfo::loginFlag5);
}

bool CommonFun::getLoginOptionFlag3()
{
    return accountValue(&LoginUserInfo::loginFlag6);
}

bool CommonFun::getLoginOptionFlag4()
{
    return accountValue(&LoginUserInfo::loginFlag7);
}

bool CommonFun::getLoginOptionFlag5()
{
    return accountValue(&LoginUserInfo::loginFlag8);
}

bool CommonFun::getLoginOptionFlag6()
{
    return accountValue(&LoginUserInfo::loginFlag9);
}

// Breaks the pattern of the first six: loginFlag10 is the administrator flag, so option 7 is
// loginFlag11.
bool CommonFun::getLoginOptionFlag7()
{
    return accountValue(&LoginUserInfo::loginFlag11);
}

// Read-only here, like the option flags; only the first extra text and the two watermark flags
// have setters among the account wrappers.
bool CommonFun::getLoginLastFlag()
{
    return accountValue(&LoginUserInfo::loginFlag16);
}
