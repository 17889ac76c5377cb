/*
 * Keeps the client's shared state in one object and hands it out by value where several threads
 * may touch it. Loader data (skins, bubbles, emoticon tables) goes through lockedCopy,
 * lockedAssign and lockedUpdate, which share one lock; presences, known tables, factories and
 * workers have locks of their own. The database module registers its factories first, and the
 * worker getters then create a worker on first use and keep it. Friend, group-chat, service-number
 * and feature-switch data take no lock here, which leaves their threading to the caller. The
 * feature switches read as on until setFeatureSwitches has run once.
 */
#include "core/appcontext.h"

#include "core/cserversettings.h"
#include "core/networkinterfaceinfo.h"
#include "records/messages/dbmessagesave.h"

#include <QMutexLocker>
#include <QNetworkInterface>
#include <QRecursiveMutex>
#include <QtGlobal>

namespace {

// Guards the members that loader threads write (skin and bubble lists,
// emoticon tables). It lives outside the object so that the layout shared
// with the plug-ins stays as it is. Every access holds it only for one copy, one
// assignment or one update that does not call back, so it never nests.
QMutex &loaderMembersLock()
{
    // A function-local static is built on first call, and C++ makes that thread-safe, so the lock
    // is usable even from another unit's static initialisation.
    static QMutex lock;
    return lock;
}

template<typename T> T lockedCopy(const T &member)
{
    // The return value is copied before the locker is destroyed, so the copy lies wholly inside
    // the lock. The caller gets a snapshot that later writes do not change.
    QMutexLocker locker(&loaderMembersLock());
    return member;
}

// The change runs under the lock on the member itself; the caller's copy of
// the old value, if any, is its own business.
template<typename T> void lockedUpdate(T &member, const std::function<void(T &)> &change)
{
    // An empty std::function would throw when called, so it counts as no change. The change itself
    // runs with a non-recursive lock held: if it called a getter or setter of any loader member,
    // even a different one, the thread would deadlock.
    if (!change)
        return;
    QMutexLocker locker(&loaderMembersLock());
    change(member);
}

template<typename T> void lockedAssign(T &member, const T &value)
{
    // The old value is released outside the lock: destroying a large table
    // should not stall readers on the GUI thread.
    T previous;
    {
        // For Qt's implicitly shared containers, copying the old value just raises a reference
        // count. `previous` then keeps the old data alive past the inner block, so its last
        // reference can go after the lock is released. Assigning without this copy would destroy
        // the old table under the lock.
        QMutexLocker locker(&loaderMembersLock());
        previous = member;
        member = value;
    }
}

// The factories and their lock are kept together and outside AppContext, so registration needs no
// AppContext object to exist.
struct FactoryStore
{
    QMutex lock;
    AppContext::DatabaseFactories factories;
};

FactoryStore &factoryStore()
{
    static FactoryStore store;
    return store;
}

AppContext::DatabaseFactories currentFactories()
{
    FactoryStore &store = factoryStore();
    // Returns a copy, so the store's lock is free again before a factory runs. A factory may
    // therefore read or register factories itself without deadlocking on this lock.
    QMutexLocker locker(&store.lock);
    return store.factories;
}

// Guards the five worker members: any thread takes a worker while the
// application's thread replaces one. Outside the object, like the loaders'
// lock; recursive, as a factory may store the worker it makes.
QRecursiveMutex &workersLock()
{
    static QRecursiveMutex lock;
    return lock;
}

// Creates the worker on first use when the database module has registered its
// factory; the getter runs on the caller's thread.
template<typename Worker>
Worker *workerOnFirstUse(Worker *&member,
                         std::function<Worker *()> AppContext::DatabaseFactories::*factory)
{
    // The lock is held from the null test through creation, so two threads asking at once get one
    // worker, not two. It also covers the factory's whole run, which makes other threads wait for
    // a worker of any kind. The factories' lock is taken inside this one, so code holding that
    // lock must not ask for a worker.
    QMutexLocker locker(&workersLock());
    if (!member) {
        const std::function<Worker *()> create = currentFactories().*factory;
        // With no factory registered the member stays null and the caller gets null. Nothing is
        // remembered about the failure, so a later call tries again and succeeds once the factory
        // is there.
        if (create)
            member = create();
    }
    return member;
}

template<typename Worker> void storeWorker(Worker *&member, Worker *worker)
{
    // Replaces the pointer without deleting the old worker, whose lifetime stays with whoever made
    // it. Storing null makes the next getter call create a new worker.
    QMutexLocker locker(&workersLock());
    member = worker;
}

// Selection by ids: one entry per distinct non-empty id, the stored record or
// the record `missing` makes for an id the source lacks.
template<typename Record, typename MakeMissing>
QMap<QString, Record> selectByIds(const QMap<QString, Record> &source, const QStringList &ids,
                                  MakeMissing missing)
{
    QMap<QString, Record> result;
    for (const QString &id : ids) {
        // With ids "a", "", "a", "b" and a source that holds just "a", the result has two entries:
        // the stored record for "a" and missing("b") for "b". The result is ordered by key, not by
        // the order of the ids.
        if (id.isEmpty() || result.contains(id))
            continue;
        const auto it = source.constFind(id);
        result.insert(id, it != source.constEnd() ? it.value() : missing(id));
    }
    return result;
}

template<typename Record>
QMap<QString, Record> selectByIds(const QMap<QString, Record> &source, const QStringList &ids)
{
    // Here a missing id maps to a default-constructed record that does not carry the id, so the
    // caller has to take the id from the map's key.
    return selectByIds(source, ids, [](const QString &) { return Record(); });
}

// Gives an unknown user a default record that still names the user, so the record makes sense away
// from the map key.
PresenceData unknownPresence(const QString &userId)
{
    PresenceData presence;
    presence.userId = userId;
    return presence;
}

// clang-format off
const char *const kFeatureSwitchNames[] = {
    "WEIBO_TOPIC",                  // 0
    "",                             // 1: the size limit "MUC_FILE_SIZE"
    "MUC_FILE_SHARE",               // 2
    "",                             // 3: the size limit "PAN_SIZE"
    "PAN",                          // 4
    "ISERV",                        // 5
    "IAPP",                         // 6
    "VOIP",                         // 7
    "VNC",                          // 8
    "IAPPBOX",                      // 9
    "TOPIC",                        // 10
    "VIDEO",                        // 11
    "BIU_MSG",                      // 12
    "BBS",                          // 13
    "SEND_BLESSINGS",               // 14
    "FACE_ID",                      // 15
    "REPORT_MSG",                   // 16
    "Zo-VIDEO-CONFERENCE",          // 17
    "Zo-VOICE-CONFERENCE",          // 18
    "MAIL",                         // 19
    "EWP_PORTAL",                   // 20
    "DIRECT_BROADCAST",             // 21
    "DIRECT_BROADCAST_JOIN",        // 22
    "DIRECT_BROADCAST_ORDER",       // 23
    "LIVE_TELECAST",                // 24
    "Zo-CALL",                      // 25
    "PULL_BLACK",                   // 26
    "MEETING-NETWORK-CHECK-MY",     // 27
    "MEETING-NETWORK-CHECK-OTHERS", // 28
    "LIVE_TEST_SECOND",             // 29
    "VOICE_ZoTV_PC_SHARE",          // 30
    "Zo-CALL-JOIN",                 // 31
    "Zo-VIDEO-CONFERENCE-JOIN",     // 32
    "Zo-VOICE-CONFERENCE-JOIN",     // 33
    "Zo_VIDEO_MEETING_BIG_CREATE",  // 34
    "Zo_VIDEO_MEETING_BIG_JOIN",    // 35
    "IMPORTANT-VOICE",              // 36
    "IMPORTANT-VOICE-JOIN",         // 37
    "IMPORTANT-VIDEO",              // 38
    "IMPORTANT-VIDEO-JOIN",         // 39
    "FEEDBACK",                     // 40
    "DUU_MSG",                      // 41
    "Zo-VOICE-CONFERENCE-ORDER",    // 42
    "IMPORTANT-VOICE-ORDER",        // 43
    "Zo-VIDEO-CONFERENCE-ORDER",    // 44
    "IMPORTANT-VIDEO-ORDER",        // 45
    "Zo-VIDEO-MEETING-BIG-ORDER",   // 46
    "FEEDBACK_NEW",                 // 47
    "REBROADCAST",                  // 48
    "KEDOC",                        // 49
    "MEDAL",                        // 50
    "CALENDAR-FUSE",                // 51
    "CALENDAR",                     // 52
    "ZoTV-SCREEN-CREATE",           // 53
    "ZoTV-SCREEN-JOIN",             // 54
};
// clang-format on

} // namespace

void AppContext::registerDatabaseFactories(const DatabaseFactories &factories)
{
    // Replaces the whole set, so a factory left empty in the new set is gone even if an earlier
    // set had it. Workers already created stay in use.
    FactoryStore &store = factoryStore();
    QMutexLocker locker(&store.lock);
    store.factories = factories;
}

AppContext::DatabaseFactories AppContext::registeredDatabaseFactories()
{
    return currentFactories();
}

QString AppContext::featureSwitchName(int number)
{
    // The number is an index into the table, so new names must go at the end; one inserted in the
    // middle would shift the numbers after it. The table has 55 entries: 54 gives
    // "ZoTV-SCREEN-JOIN", while 55 and -1 give a null string.
    if (number < 0 || number >= int(sizeof(kFeatureSwitchNames) / sizeof(kFeatureSwitchNames[0])))
        return QString();
    return QString::fromLatin1(kFeatureSwitchNames[number]);
}

AppContext::AppContext() = default;

// Does not free the connection pool, the workers or object A, which are held as plain pointers.
// The pool and object A have release methods that must be called before the context goes away.
AppContext::~AppContext() = default;

// Without a settings object the server getters answer false or 0, which a caller cannot tell from
// a real setting of that value.
bool AppContext::getServerFlagA() const
{
    return m_serverSettings ? m_serverSettings->getFlagA() : false;
}

void AppContext::setServerFlagA(bool flag)
{
    // Without a settings object the value is dropped and not kept for later, so the settings must
    // be in place before any of the server setters is called.
    if (m_serverSettings)
        m_serverSettings->setFlagA(flag);
}

bool AppContext::getServerFlagB() const
{
    return m_serverSettings ? m_serverSettings->getFlagB() : false;
}

void AppContext::setServerFlagB(bool flag)
{
    if (m_serverSettings)
        m_serverSettings->setFlagB(flag);
}

qint64 AppContext::getFileTransferMaxSize() const
{
    return m_serverSettings ? m_serverSettings->getFileTransferMaxSize() : 0;
}

void AppContext::setFileTransferMaxSize(qint64 size)
{
    if (m_serverSettings)
        m_serverSettings->setFileTransferMaxSize(size);
}

qint64 AppContext::getServerSizeB() const
{
    return m_serverSettings ? m_serverSettings->getSizeB() : 0;
}

void AppContext::setServerSizeB(qint64 size)
{
    if (m_serverSettings)
        m_serverSettings->setSizeB(size);
}

void AppContext::releaseDBConnectPool()
{
    if (!m_dbConnectPool)
        return;
    // The pool's type belongs to the database module, which registers how to
    // delete it; without that nothing is freed and the pool stays in place.
    const auto deletePool = currentFactories().deleteConnectPool;
    if (!deletePool) {
        qWarning("AppContext: no deleter registered for the connection pool; pool kept");
        return;
    }
    // Clearing the pointer after the deletion makes a second release do nothing. If the deleter
    // was not registered, the pointer is still there, so a release after registration can free the
    // pool.
    deletePool(m_dbConnectPool);
    m_dbConnectPool = nullptr;
}

BasicInfoDBOperateThread *AppContext::getBasicInfoDBOperateThread()
{
    // The template takes the worker type from both arguments, so pairing a member with the factory
    // of another worker type does not compile.
    return workerOnFirstUse(m_basicInfoWorker, &DatabaseFactories::basicInfoWorker);
}

void AppContext::setBasicInfoDBOperateThread(BasicInfoDBOperateThread *worker)
{
    storeWorker(m_basicInfoWorker, worker);
}

DBMessageOperateThread *AppContext::getDBMessageOperateThread()
{
    return workerOnFirstUse(m_messageWorker, &DatabaseFactories::messageWorker);
}

void AppContext::setDBMessageOperateThread(DBMessageOperateThread *worker)
{
    storeWorker(m_messageWorker, worker);
}

DuuDBOperateThread *AppContext::getDuuDBOperateThread()
{
    return workerOnFirstUse(m_duuWorker, &DatabaseFactories::duuWorker);
}

void AppContext::setDuuDBOperateThread(DuuDBOperateThread *worker)
{
    storeWorker(m_duuWorker, worker);
}

SessionDBOperateThread *AppContext::getSessionDBOperateThread()
{
    return workerOnFirstUse(m_sessionWorker, &DatabaseFactories::sessionWorker);
}

void AppContext::setSessionDBOperateThread(SessionDBOperateThread *worker)
{
    storeWorker(m_sessionWorker, worker);
}

AgentDBOperateThread *AppContext::getAgentDBOperateThread()
{
    return workerOnFirstUse(m_agentWorker, &DatabaseFactories::agentWorker);
}

void AppContext::setAgentDBOperateThread(AgentDBOperateThread *worker)
{
    storeWorker(m_agentWorker, worker);
}

namespace {

// Guards the two known-table lists; outside the object like the loaders' lock.
QMutex &knownTablesLock()
{
    static QMutex lock;
    return lock;
}

bool hasKnownTable(const QList<QString> &tables, const QString &name)
{
    // The quotes are stripped before the comparison, so a quoted and a bare spelling count as the
    // same table. The answer comes from the remembered list; the database is not asked.
    const QString bare = AppContext::bareTableName(name);
    QMutexLocker locker(&knownTablesLock());
    return tables.contains(bare);
}

void addKnownTable(QList<QString> &tables, const QString &name)
{
    const QString bare = AppContext::bareTableName(name);
    QMutexLocker locker(&knownTablesLock());
    // The test and the append share one lock. Two threads may both find a table absent through
    // hasKnownTable and then add it, yet the list still gets it once.
    if (!tables.contains(bare))
        tables.append(bare);
}

void clearKnownTables(QList<QString> &tables)
{
    QMutexLocker locker(&knownTablesLock());
    tables.clear();
}

} // namespace

QString AppContext::bareTableName(const QString &name)
{
    // Takes off one surrounding pair of quotes: "\"msg\"" in code becomes msg, and a name quoted
    // on one side stays as it is. The size test matters for a lone quote character, which both
    // starts and ends with a quote and would otherwise turn into an empty name.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2);
    return name;
}

bool AppContext::hasMessageTable(const QString &name) const
{
    return hasKnownTable(m_messageTables, name);
}

void AppContext::addMessageTable(const QString &name)
{
    addKnownTable(m_messageTables, name);
}

void AppContext::clearMessageTables()
{
    clearKnownTables(m_messageTables);
}

bool AppContext::hasAgentTable(const QString &name) const
{
    return hasKnownTable(m_agentTables, name);
}

void AppContext::addAgentTable(const QString &name)
{
    addKnownTable(m_agentTables, name);
}

void AppContext::clearAgentTables()
{
    clearKnownTables(m_agentTables);
}

QList<SysUIData> AppContext::getSkinList() const
{
    return lockedCopy(m_skinList);
}

void AppContext::setSkinList(const QList<SysUIData> &skins)
{
    lockedAssign(m_skinList, skins);
}

QList<BubblePackData> AppContext::getBubblePackList() const
{
    return lockedCopy(m_bubblePackList);
}

void AppContext::setBubblePackList(const QList<BubblePackData> &packs)
{
    lockedAssign(m_bubblePackList, packs);
}

QMap<QString, FriendData> AppContext::selectFriendsA(const QStringList &ids) const
{
    return selectByIds(m_friendMapA, ids);
}

void AppContext::putFriendB(const QString &id, const FriendData &friendData)
{
    m_friendMapB.insert(id, friendData);
}

void AppContext::updateFriendB(const QString &id, const FriendData &friendData)
{
    const auto it = m_friendMapB.find(id);
    // Changes a record that is already there and ignores an unknown id, whereas putFriendB inserts
    // or replaces. An update that arrives after a removal therefore does not bring the friend
    // back.
    if (it != m_friendMapB.end())
        it.value() = friendData;
}

void AppContext::putFriendC(const QString &id, const FriendData &friendData)
{
    m_friendMapC.insert(id, friendData);
}

void AppContext::updateFriendC(const QString &id, const FriendData &friendData)
{
    const auto it = m_friendMapC.find(id);
    if (it != m_friendMapC.end())
        it.value() = friendData;
}

void AppContext::removeFriendC(const QString &id)
{
    // An empty id means the whole map, not a missing friend, so a caller that has failed to find
    // an id must not pass it on.
    if (id.isEmpty())
        m_friendMapC.clear();
    else
        m_friendMapC.remove(id);
}

PresenceData AppContext::getPresence(const QString &userId)
{
    // An unknown user gets a made-up record that is not stored, so asking does not make the map
    // grow.
    QMutexLocker locker(&m_presenceMutex);
    const auto it = m_presenceMap.constFind(userId);
    return it != m_presenceMap.constEnd() ? it.value() : unknownPresence(userId);
}

QMap<QString, PresenceData> AppContext::selectPresences(const QStringList &userIds)
{
    if (userIds.isEmpty())
        return {};
    // The lock is held for the whole selection, so the records come from one state of the map even
    // while another thread replaces it. An empty request returns earlier and does not wait for the
    // lock.
    QMutexLocker locker(&m_presenceMutex);
    return selectByIds(m_presenceMap, userIds, unknownPresence);
}

void AppContext::clearPresences()
{
    QMutexLocker locker(&m_presenceMutex);
    m_presenceMap.clear();
}

void AppContext::setPresenceMap(const QMap<QString, PresenceData> &map)
{
    // Replaces rather than merges: a user absent from the new map reads as unknown afterwards.
    QMutexLocker locker(&m_presenceMutex);
    m_presenceMap = map;
}

QMap<QString, MucData> AppContext::selectMucData(const QStringList &roomIds) const
{
    return selectByIds(m_mucDataMap, roomIds);
}

void AppContext::clearMucFlags(const QString &roomId)
{
    const auto it = m_mucDataMap.find(roomId);
    if (it == m_mucDataMap.end())
        return;
    // The record stays with its other fields, so selectMucData still finds the room, now with both
    // flags off. An unknown room is not created.
    it->isExist = false;
    it->isMember = false;
}

void AppContext::mergeMucDataMap(const QMap<QString, MucData> &map)
{
    // An incoming record replaces the stored one as a whole, and rooms not in `map` are kept.
    // Merging r2 and r3 into r1 and r2 leaves r1, the new r2 and r3. Flags cleared by
    // clearMucFlags take the incoming record's values.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        m_mucDataMap.insert(it.key(), it.value());
}

QMap<QString, CServiceNumData> AppContext::selectServiceNums(const QStringList &codes) const
{
    return selectByIds(m_serviceNumMap, codes);
}

void AppContext::mergeServiceNumMap(const QMap<QString, CServiceNumData> &map)
{
    // Codes absent from `map` keep their records, so a partial answer can be merged without losing
    // the rest.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        m_serviceNumMap.insert(it.key(), it.value());
}

void AppContext::computeMacAddress(const QString &candidate)
{
    if (!NetworkInterfaceInfo::isMachineAddress(candidate))
        return;
    // Only the address of an interface of this machine is cached, and never the
    // loopback's, which is the same everywhere.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // The comparison is exact and case-sensitive, so the candidate must be spelled as Qt
        // writes hardware addresses. If no interface matches, the address cached earlier stays.
        if (networkInterface.hardwareAddress() == candidate) {
            m_macAddress = candidate;
            return;
        }
    }
}

QMap<QString, QList<GIFEMOTICON>> AppContext::getEmoticonList() const
{
    return lockedCopy(m_emoticonList);
}

void AppContext::setEmoticonList(const QMap<QString, QList<GIFEMOTICON>> &list)
{
    lockedAssign(m_emoticonList, list);
}

QMap<QString, GIFEMOTICON> AppContext::getCloudEmoticonList() const
{
    return lockedCopy(m_cloudEmoticonList);
}

void AppContext::setCloudEmoticonList(const QMap<QString, GIFEMOTICON> &list)
{
    lockedAssign(m_cloudEmoticonList, list);
}

QMap<QString, GIFEMOTICON> AppContext::getPromotionEmoticonList() const
{
    return lockedCopy(m_promotionEmoticonList);
}

void AppContext::setPromotionEmoticonList(const QMap<QString, GIFEMOTICON> &list)
{
    lockedAssign(m_promotionEmoticonList, list);
}

QMap<QString, QStringList> AppContext::getEmoticonGroupMap() const
{
    return lockedCopy(m_emoticonGroupMap);
}

void AppContext::setEmoticonGroupMap(const QMap<QString, QStringList> &map)
{
    lockedAssign(m_emoticonGroupMap, map);
}

QMap<QString, QString> AppContext::getEmoticonCodeList() const
{
    return lockedCopy(m_emoticonCodeList);
}

void AppContext::setEmoticonCodeList(const QMap<QString, QString> &map)
{
    lockedAssign(m_emoticonCodeList, map);
}

QMap<QString, QString> AppContext::getEmoticonNameMap() const
{
    return lockedCopy(m_emoticonNameMap);
}

void AppContext::setEmoticonNameMap(const QMap<QString, QString> &map)
{
    lockedAssign(m_emoticonNameMap, map);
}

QMap<int, QString> AppContext::getCodeNameMap() const
{
    return lockedCopy(m_codeNameMap);
}

void AppContext::setCodeNameMap(const QMap<int, QString> &map)
{
    lockedAssign(m_codeNameMap, map);
}

QMap<QString, int> AppContext::getEmojiCodeMap() const
{
    return lockedCopy(m_emojiCodeMap);
}

void AppContext::setEmojiCodeMap(const QMap<QString, int> &map)
{
    lockedAssign(m_emojiCodeMap, map);
}

QList<QString> AppContext::getCloudPathList() const
{
    return lockedCopy(m_cloudPathList);
}

void AppContext::setCloudPathList(const QList<QString> &paths)
{
    lockedAssign(m_cloudPathList, paths);
}

void AppContext::updateEmoticonList(
    const std::function<void(QMap<QString, QList<GIFEMOTICON>> &)> &change)
{
    // Reading and writing back happen under one lock. With getEmoticonList followed by
    // setEmoticonList, a change made by another thread in between would be overwritten; the other
    // update methods exist on the same terms.
    lockedUpdate(m_emoticonList, change);
}

void AppContext::updateEmoticonGroupMap(
    const std::function<void(QMap<QString, QStringList> &)> &change)
{
    lockedUpdate(m_emoticonGroupMap, change);
}

void AppContext::updateCloudEmoticonList(
    const std::function<void(QMap<QString, GIFEMOTICON> &)> &change)
{
    lockedUpdate(m_cloudEmoticonList, change);
}

void AppContext::updatePromotionEmoticonList(
    const std::function<void(QMap<QString, GIFEMOTICON> &)> &change)
{
    lockedUpdate(m_promotionEmoticonList, change);
}

void AppContext::updateCloudPathList(const std::function<void(QList<QString> &)> &change)
{
    lockedUpdate(m_cloudPathList, change);
}

void AppContext::setFeatureSwitches(const QMap<QString, QString> &switches)
{
    // The new list replaces the old one, so a switch missing from it goes off. Even an empty map
    // counts as loaded and ends the period in which features default to on.
    m_featureSwitches = switches;
    m_featureSwitchesLoaded = true;
}

bool AppContext::isFeatureEnabled(int number) const
{
    // Features stay on until the server's first switch list arrives; after
    // that a switch is on exactly when its name is present, whatever its value.
    if (!m_featureSwitchesLoaded)
        return true;
    // Number 8 is on when "VNC" is in the list, even if its value is "0". Code that needs the
    // value has to use getFeatureValue.
    return m_featureSwitches.contains(featureSwitchName(number));
}

QString AppContext::getFeatureValue(int number) const
{
    // The value table names no switch for the urgent messages (41) nor for
    // 48 to 52: their values are looked up under the empty name, as those of
    // numbers past the table are.
    const bool unnamed = number == 41 || (number >= 48 && number <= 52);
    // A missing name gives an empty string. Before the first list this returns empty while
    // isFeatureEnabled returns true, so an empty value does not mean that the feature is off.
    return m_featureSwitches.value(unnamed ? QString() : featureSwitchName(number));
}

QString AppContext::getFeatureLimit(int number) const
{
    QString name;
    QString fallback;
    // The two size limits have blank entries in the name table, so their names are given here with
    // defaults of "5" and "20". Other numbers have an empty fallback.
    if (number == 1) {
        name = QStringLiteral("MUC_FILE_SIZE");
        fallback = QStringLiteral("5");
    } else if (number == 3) {
        name = QStringLiteral("PAN_SIZE");
        fallback = QStringLiteral("20");
    }
    // The fallback applies when the name is absent, including before the first list arrives. A
    // value that is present is returned as sent, even if empty, so callers that convert it to a
    // number must handle that.
    const auto it = m_featureSwitches.constFind(name);
    return it != m_featureSwitches.constEnd() ? it.value() : fallback;
}

QString AppContext::findGroupOf(const QString &name) const
{
    // The search ends at the first group that contains the name, so for a name in several groups
    // the map's iteration order decides. No match gives a null string.
    for (auto it = m_groupListMap.constBegin(); it != m_groupListMap.constEnd(); ++it) {
        if (it.value().contains(name))
            return it.key();
    }
    return QString();
}

void AppContext::setPluginLoaded(const QString &guid, bool loaded)
{
    if (loaded) {
        // Keeping each guid at most once is what lets the single removeOne below unload it,
        // however often loading was reported. Unloading an unknown guid changes nothing.
        if (!m_loadedPlugins.contains(guid))
            m_loadedPlugins.append(guid);
    } else {
        m_loadedPlugins.removeOne(guid);
    }
}

void AppContext::releaseObjectA()
{
    delete m_objectA;
    // Deleting null is harmless in C++, so with the pointer reset this may be called again.
    // Pointers to the object that were copied elsewhere are not reset.
    m_objectA = nullptr;
}

QString AppContext::lookupTextC(const QString &key) const
{
    const auto it = m_textMapC.constFind(key);
    // The first character tells whether the key was found: a stored "abc" gives "1abc" and a
    // missing key gives "2". A stored empty text gives "1", which stays distinct from a missing
    // key. Callers must strip that character before using the text.
    return it != m_textMapC.constEnd() ? QStringLiteral("1") + it.value() : QStringLiteral("2");
}
