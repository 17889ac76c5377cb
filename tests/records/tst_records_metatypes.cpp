/*
 * Sends one value of each listed record type, container or enum through a queued call to another
 * thread and checks that an equal copy arrives. The table from cases() pairs a registered name
 * with a function that sends a value under it, and the data-driven test runs one entry per row.
 * Sending goes through sendQueued, which checks the registration, and deliverQueued, which makes
 * the call, waits on a semaphore and compares dumps. The receiver lives on a thread that
 * initTestCase starts and cleanupTestCase stops, so the rows depend on both.
 */
#include "recordkit.h"
#include "testmain.h"

#include "records/account/dblogindata.h"
#include "records/contacts/concernpeopledata.h"
#include "records/contacts/crosterinfodata.h"
#include "records/contacts/dbfrienddata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/groupdata.h"
#include "records/contacts/latestcontactdata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/mucmemberdata.h"
#include "records/contacts/mucmembersignaturedata.h"
#include "records/contacts/muctopicinfodata.h"
#include "records/contacts/noticedata.h"
#include "records/contacts/presencedata.h"
#include "records/feed/appointdata.h"
#include "records/feed/capplicationdatanew.h"
#include "records/feed/dbapplicationdatanew.h"
#include "records/feed/dbmenutreedata.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritedata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"
#include "records/feed/voteinfodata.h"
#include "records/feed/voteoptionselectinfo.h"
#include "records/messages/csessiongroupdata.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/latermsgdata.h"
#include "records/messages/localfiledata.h"
#include "records/messages/messagedata.h"
#include "records/messages/sessiondata.h"
#include "records/messages/sessionsettingdata.h"
#include "records/services/agentdata.h"
#include "records/services/chatsummarydata.h"
#include "records/services/cservicenumdata.h"
#include "records/services/cstsrvqukrplydata.h"
#include "records/services/dbservicedata.h"
#include "records/services/signworkgroupstatusdata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/duumsgdata.h"
#include "records/contacts/medainfodata.h"
#include "records/feed/reminderdata.h"
#include "records/messages/clouduserinfo.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <functional>

using RecordKit::dumpAny;
using RecordKit::filled;

// The receiving end of the queued calls: one slot per registered name, on a
// thread of its own. Each slot lists what arrived.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // Returns a copy made under the lock and clears nothing, so the lines stay until the next
    // delivery overwrites them. Meaningful once arrived has been acquired for that delivery.
    QStringList takeLast()
    {
        QMutexLocker lock(&mutex);
        return last;
    }
    // Released once per delivery, after the lines and the thread have been written. Acquiring it
    // tells the test that both belong to the call it just made.
    QSemaphore arrived;
    // The test reads this without the mutex; acquiring the semaphore first is what orders the read
    // after the write.
    QThread *arrivedOn = nullptr;

public slots:
    // The queued call finds its overload at run time, by the slot name and the argument's type
    // name in moc's table. A type added to cases() therefore needs a slot here, and a missing one
    // shows up as a failed invokeMethod and not as a compile error.
    void take(const VcardInfo &v) { store(v); }
    void take(const FriendData &v) { store(v); }
    void take(const QList<FriendData> &v) { store(v); }
    void take(const QMap<QString, FriendData> &v) { store(v); }
    void take(const DBFriendData &v) { store(v); }
    void take(const QList<DBFriendData> &v) { store(v); }
    void take(const QVector<DBFriendData> &v) { store(v); }
    void take(const MucData &v) { store(v); }
    void take(const QList<MucData> &v) { store(v); }
    void take(const MucMemberData &v) { store(v); }
    void take(const QList<MucMemberData> &v) { store(v); }
    void take(const QMap<QString, MucMemberData> &v) { store(v); }
    void take(const QMap<QString, MucMemberSignatureData> &v) { store(v); }
    void take(const GroupData &v) { store(v); }
    void take(const QList<GroupData> &v) { store(v); }
    void take(const CRosterInfoData &v) { store(v); }
    void take(const QList<CRosterInfoData> &v) { store(v); }
    // Has a name of its own, so a value sent as "GroupInfoList" cannot be confused with the take
    // overload for QList<CRosterInfoData>.
    void takeGroupInfoList(const GroupInfoList &v) { store(v); }
    void take(const ConcernPeopleData &v) { store(v); }
    void take(const MessageData &v) { store(v); }
    void take(const QList<MessageData> &v) { store(v); }
    void take(const QMap<QString, MessageData> &v) { store(v); }
    void take(const DBMessageSave &v) { store(v); }
    void take(const QList<DBMessageSave> &v) { store(v); }
    void take(const QVector<DBMessageSave> &v) { store(v); }
    void take(const CSessionGroupData &v) { store(v); }
    void take(const HttpResponseData &v) { store(v); }
    void take(const DBLoginData &v) { store(v); }
    void take(const QList<LatestContactData> &v) { store(v); }
    void take(const LaterMsgData &v) { store(v); }
    void take(const QList<LaterMsgData> &v) { store(v); }
    void take(const LocalFileData &v) { store(v); }
    void take(const NoticeData &v) { store(v); }
    void take(const DBServiceData &v) { store(v); }
    void take(const MucTopicInfoData &v) { store(v); }
    void take(const DingMsgData &v) { store(v); }
    void take(const DuuMsgData &v) { store(v); }
    void take(const SessionData &v) { store(v); }
    void take(const QList<SessionData> &v) { store(v); }
    void take(const SessionSettingData &v) { store(v); }
    void take(const QMap<QString, PresenceData> &v) { store(v); }
    // Enums travel the same way as records and also need a registered name; they are simply taken
    // by value.
    void take(PresenceData::ePcShowType v) { store(v); }
    void take(const AppointData &v) { store(v); }
    void take(const QList<AppointData> &v) { store(v); }
    void take(const CSChannelData &v) { store(v); }
    void take(const QList<CServiceNumData> &v) { store(v); }
    void take(const SignWorkGroupStatusData &v) { store(v); }
    void take(const ChatSummaryData &v) { store(v); }
    void take(const CstSrvQukRplyData &v) { store(v); }
    void take(const AgentData &v) { store(v); }
    void take(const QList<AgentData> &v) { store(v); }
    void take(const DynamicResponseData &v) { store(v); }
    void take(const QList<DynamicResponseData> &v) { store(v); }
    void take(DynamicRequestData::DynamicReqType v) { store(v); }
    void take(const QList<TopicData> &v) { store(v); }
    void take(const QList<TopicClassData> &v) { store(v); }
    void take(const QList<FavoriteData> &v) { store(v); }
    void take(const CApplicationDataNew &v) { store(v); }
    void take(const QList<CApplicationDataNew> &v) { store(v); }
    void take(const QMultiMap<QString, CApplicationDataNew> &v) { store(v); }
    void take(const QMap<QString, QList<CApplicationDataNew>> &v) { store(v); }
    void take(const QList<DBApplicationDataNew> &v) { store(v); }
    void take(const DBMenuTreeData &v) { store(v); }
    void take(const QList<DBMenuTreeData> &v) { store(v); }
    void take(const CloudUserInfo &v) { store(v); }
    void take(const QList<ReminderData> &v) { store(v); }
    void take(const QList<MedaInfoData> &v) { store(v); }
    void take(const VoteInfoData &v) { store(v); }
    void take(const QList<VoteInfoData> &v) { store(v); }
    void take(const QList<VoteOptionSelectInfo> &v) { store(v); }

private:
    // Turns the value into lines on the receiving thread, so the dump describes the copy that
    // arrived. The inner call passes a QStringList, for which the non-template overload below is
    // preferred, so the template does not call itself.
    template<typename T> void store(const T &value) { store(dumpAny(value)); }
    void store(const QStringList &lines)
    {
        {
            // The inner block ends the lock before the semaphore is released, so the woken test
            // thread does not run straight into a held mutex in takeLast.
            QMutexLocker lock(&mutex);
            last = lines;
            arrivedOn = QThread::currentThread();
        }
        // Must stay last: released any earlier, the test could read the lines of the previous
        // delivery.
        arrived.release();
    }

    QMutex mutex;
    QStringList last;
};

class TestRecordsMetatypes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the first test and cleanupTestCase once after the
    // last, so all rows share one thread and one receiver.
    void initTestCase();
    void cleanupTestCase();
    void queuedAcrossThreads_data();
    void queuedAcrossThreads();

private:
    QThread m_thread;
    // Has no parent, because an object with a parent cannot be moved to another thread. It is
    // freed through deleteLater in cleanupTestCase.
    Receiver *m_receiver = nullptr;
};

namespace {

template<typename T> QList<T> two(int seed)
{
    // Neighbouring seeds give the elements separate fillings: two(3) holds the records of seeds 3
    // and 4, in that order.
    return QList<T> { filled<T>(seed), filled<T>(seed + 1) };
}

template<typename T> QMap<QString, T> twoByKey(int seed)
{
    // The first seed goes under "a" and the next under "b", so twoByKey(4) maps a to seed 4 and b
    // to seed 5.
    return QMap<QString, T> { { QStringLiteral("a"), filled<T>(seed) },
                              { QStringLiteral("b"), filled<T>(seed + 1) } };
}

// Where a name is registered: by the header that declares its record, before
// main; or by the component that passes it, when that is built.
enum Registrar { ByHeader, ByComponent };

// Calls `slot` of the receiver with a value under `name` through a queued
// connection; the copy that arrives must equal the value.
template<typename T>
void deliverQueued(Receiver *receiver, QThread *thread, const char *name, const T &value,
                   const char *slot)
{
    // The argument is handed over as a type name and an untyped pointer, so nothing checks at
    // compile time that name describes T. For a queued call Qt copies the value through the
    // metatype of that name before returning; it returns false if the name is unknown or no slot
    // has a matching signature.
    QVERIFY(QMetaObject::invokeMethod(receiver, slot, Qt::QueuedConnection,
                                      QGenericArgument(name, &value)));
    // Waits up to ten seconds, so a lost call fails the row instead of hanging the run.
    QVERIFY(receiver->arrived.tryAcquire(1, 10000));
    // Shows that the slot really ran on the receiver's thread and was not called directly on the
    // test's.
    QCOMPARE(receiver->arrivedOn, thread);
    // A failing check returns from this helper alone, not from its caller. Both callers make this
    // call their last step, so nothing runs on after a failure.
    QCOMPARE(receiver->takeLast(), dumpAny(value));
}

// Sends a value under `name` as the program registers it. A name its header
// registers must be known before this test registers anything; the names a
// component registers are registered here as the component does.
template<typename T>
void sendQueued(Receiver *receiver, QThread *thread, const char *name, const T &value,
                Registrar registrar)
{
    // Has to come before qRegisterMetaType below, which would make the name known by itself and
    // hide a header that does not register it. The lookup uses the normalized spelling, in which
    // "QMap<QString, FriendData>" loses the space after the comma.
    if (registrar == ByHeader)
        QVERIFY2(QMetaType::type(QMetaObject::normalizedType(name)) != QMetaType::UnknownType,
                 "not registered by its header");
    const int id = qRegisterMetaType<T>(name);
    QVERIFY(id != QMetaType::UnknownType);
    // The name as written and its normalized form must lead to one id, because connections and
    // queued calls look types up by the normalized form.
    QCOMPARE(QMetaType::type(name), id);
    QCOMPARE(QMetaType::type(QMetaObject::normalizedType(name)), id);
    // Registering again is harmless and gives the same id.
    QCOMPARE(qRegisterMetaType<T>(name), id);
    deliverQueued(receiver, thread, name, value, "take");
}

// One row of the test. It hides the type of the value behind a common signature, so that records,
// lists, maps and enums fit into one list.
struct Case
{
    // Serves as the row's label too, so a failure shows which registration is at fault. The
    // entries pass string literals, which live as long as the program.
    const char *name;
    std::function<void(Receiver *, QThread *)> send;
};

// VALUE is pasted into the lambda's body, so it is built when the row runs and not when the table
// is. TYPE must not contain a bare comma, since the preprocessor would split it into two
// arguments; that is why the map types are passed through the aliases below.
#define REGISTERED_CASE(REGISTRAR, NAME, TYPE, VALUE)                                             \
    Case                                                                                           \
    {                                                                                              \
        NAME, [](Receiver *r, QThread *t) { sendQueued<TYPE>(r, t, NAME, VALUE, REGISTRAR); }      \
    }
// For names that must already be known before the test registers anything.
#define CASE(NAME, TYPE, VALUE) REGISTERED_CASE(ByHeader, NAME, TYPE, VALUE)
// Skips that first check: the program registers these names at run time in a component that need
// not be part of this test, and sendQueued does the registration instead.
#define COMPONENT_CASE(NAME, TYPE, VALUE) REGISTERED_CASE(ByComponent, NAME, TYPE, VALUE)

using FriendMap = QMap<QString, FriendData>;
using MemberMap = QMap<QString, MucMemberData>;
using SignatureMap = QMap<QString, MucMemberSignatureData>;
using MessageMap = QMap<QString, MessageData>;
using PresenceMap = QMap<QString, PresenceData>;
using AppMultiMap = QMultiMap<QString, CApplicationDataNew>;
using AppListMap = QMap<QString, QList<CApplicationDataNew>>;

// Two applications under one group key and one under another.
AppMultiMap appsByGroup(int seed)
{
    // Two entries share the key g1, so a copy that kept one value per key would arrive with two
    // entries instead of three and fail the comparison.
    AppMultiMap map;
    map.insert(QStringLiteral("g1"), filled<CApplicationDataNew>(seed));
    map.insert(QStringLiteral("g1"), filled<CApplicationDataNew>(seed + 1));
    map.insert(QStringLiteral("g2"), filled<CApplicationDataNew>(seed + 2));
    return map;
}

const QList<Case> &cases()
{
    // Built on the first call and kept, so the indexes handed out by the data function still fit
    // when the rows run. Seeds select the filling: two(50) + two(52) yields records of seeds 50,
    // 51, 52 and 53. Names are written as they are registered, with or without a space after a
    // comma, because the spelling is part of what is tested.
    static const QList<Case> all = {
        CASE("VcardInfo", VcardInfo, filled<VcardInfo>(1)),
        CASE("FriendData", FriendData, filled<FriendData>(2)),
        CASE("QList<FriendData>", QList<FriendData>, two<FriendData>(3)),
        CASE("QMap<QString, FriendData>", FriendMap, twoByKey<FriendData>(4)),
        CASE("DBFriendData", DBFriendData, filled<DBFriendData>(5)),
        CASE("QList<DBFriendData>", QList<DBFriendData>, two<DBFriendData>(6)),
        CASE("QVector<DBFriendData>", QVector<DBFriendData>, two<DBFriendData>(7).toVector()),
        CASE("MucData", MucData, filled<MucData>(8)),
        CASE("QList<MucData>", QList<MucData>, two<MucData>(9)),
        CASE("MucMemberData", MucMemberData, filled<MucMemberData>(10)),
        CASE("QList<MucMemberData>", QList<MucMemberData>, two<MucMemberData>(11)),
        CASE("QMap<QString, MucMemberData>", MemberMap, twoByKey<MucMemberData>(12)),
        CASE("QMap<QString, MucMemberSignatureData>", SignatureMap,
             twoByKey<MucMemberSignatureData>(13)),
        CASE("GroupData", GroupData, filled<GroupData>(14)),
        CASE("QList<GroupData>", QList<GroupData>, two<GroupData>(15)),
        CASE("CRosterInfoData", CRosterInfoData, filled<CRosterInfoData>(16)),
        CASE("QList<CRosterInfoData>", QList<CRosterInfoData>, two<CRosterInfoData>(17)),
        // The same list under a type and id of its own.
        Case { "GroupInfoList",
               [](Receiver *r, QThread *t) {
                   // Read before registerGroupInfoListType is called, so a valid id can only come
                   // from a registration made earlier.
                   const int id = QMetaType::type("GroupInfoList");
                   QVERIFY2(id != QMetaType::UnknownType, "not registered by its header");
                   // Sharing an id would mean that the name is a mere alias of the plain list
                   // type, and a queued call could then not tell the two apart.
                   QVERIFY(id != QMetaType::type("QList<CRosterInfoData>"));
                   // Calling the registration again must hand back the id already in use and not
                   // create a second one.
                   QCOMPARE(registerGroupInfoListType(), id);
                   // Calls deliverQueued directly, since sendQueued would register the name itself
                   // and aim at take. The value is built as a list of the records of seeds 80 and
                   // 81 and travels under the other name.
                   deliverQueued(r, t, "GroupInfoList", two<CRosterInfoData>(80),
                                 "takeGroupInfoList");
               } },
        CASE("ConcernPeopleData", ConcernPeopleData, filled<ConcernPeopleData>(82)),
        CASE("MessageData", MessageData, filled<MessageData>(18)),
        CASE("QList<MessageData>", QList<MessageData>, two<MessageData>(19)),
        CASE("QMap<QString, MessageData>", MessageMap, twoByKey<MessageData>(20)),
        CASE("DBMessageSave", DBMessageSave, filled<DBMessageSave>(21)),
        CASE("QList<DBMessageSave>", QList<DBMessageSave>, two<DBMessageSave>(22)),
        CASE("QVector<DBMessageSave>", QVector<DBMessageSave>, two<DBMessageSave>(23).toVector()),
        CASE("CSessionGroupData", CSessionGroupData, filled<CSessionGroupData>(24)),
        CASE("HttpResponseData", HttpResponseData, filled<HttpResponseData>(25)),
        CASE("DBLoginData", DBLoginData, filled<DBLoginData>(26)),
        CASE("QList<LatestContactData>", QList<LatestContactData>, two<LatestContactData>(27)),
        CASE("LaterMsgData", LaterMsgData, filled<LaterMsgData>(28)),
        CASE("QList<LaterMsgData>", QList<LaterMsgData>, two<LaterMsgData>(29)),
        CASE("LocalFileData", LocalFileData, filled<LocalFileData>(30)),
        CASE("NoticeData", NoticeData, filled<NoticeData>(31)),
        CASE("DBServiceData", DBServiceData, filled<DBServiceData>(900)),
        CASE("MucTopicInfoData", MucTopicInfoData, filled<MucTopicInfoData>(32)),
        CASE("DingMsgData", DingMsgData, filled<DingMsgData>(33)),
        CASE("DuuMsgData", DuuMsgData, filled<DuuMsgData>(34)),
        CASE("SessionData", SessionData, filled<SessionData>(35)),
        CASE("QList<SessionData>", QList<SessionData>, two<SessionData>(36)),
        CASE("SessionSettingData", SessionSettingData, filled<SessionSettingData>(37)),
        COMPONENT_CASE("QMap<QString,PresenceData>", PresenceMap, twoByKey<PresenceData>(38)),
        CASE("PresenceData::ePcShowType", PresenceData::ePcShowType, PresenceData::PcShowChat),
        CASE("AppointData", AppointData, filled<AppointData>(39)),
        CASE("QList<AppointData>", QList<AppointData>, two<AppointData>(40)),
        // Customer service
        CASE("CSChannelData", CSChannelData, filled<CSChannelData>(59)),
        CASE("QList<CServiceNumData>", QList<CServiceNumData>, two<CServiceNumData>(60)),
        CASE("SignWorkGroupStatusData", SignWorkGroupStatusData,
             filled<SignWorkGroupStatusData>(41)),
        CASE("ChatSummaryData", ChatSummaryData, filled<ChatSummaryData>(42)),
        CASE("CstSrvQukRplyData", CstSrvQukRplyData, filled<CstSrvQukRplyData>(43)),
        CASE("AgentData", AgentData, filled<AgentData>(44)),
        CASE("QList<AgentData>", QList<AgentData>, two<AgentData>(45)),
        // Feed, favourites and workbench
        COMPONENT_CASE("DynamicResponseData", DynamicResponseData, filled<DynamicResponseData>(46)),
        COMPONENT_CASE("QList<DynamicResponseData>", QList<DynamicResponseData>,
             two<DynamicResponseData>(47)),
        COMPONENT_CASE("DynamicRequestData::DynamicReqType", DynamicRequestData::DynamicReqType,
             DynamicRequestData::TopicStatuses),
        COMPONENT_CASE("QList<TopicData>", QList<TopicData>, two<TopicData>(48)),
        COMPONENT_CASE("QList<TopicClassData>", QList<TopicClassData>, two<TopicClassData>(49)),
        // Seeds 50 to 53 give favourites of four kinds.
        COMPONENT_CASE("QList<FavoriteData>", QList<FavoriteData>,
             two<FavoriteData>(50) + two<FavoriteData>(52)),
        CASE("CApplicationDataNew", CApplicationDataNew, filled<CApplicationDataNew>(54)),
        CASE("QList<CApplicationDataNew>", QList<CApplicationDataNew>,
             two<CApplicationDataNew>(55)),
        CASE("QMultiMap<QString, CApplicationDataNew>", AppMultiMap, appsByGroup(56)),
        CASE("QMap<QString, QList<CApplicationDataNew>>", AppListMap,
             twoByKey<QList<CApplicationDataNew>>(58)),
        // The workbench caches' records, as the basic-info worker queues them
        CASE("QList<DBApplicationDataNew>", QList<DBApplicationDataNew>,
             two<DBApplicationDataNew>(61)),
        CASE("DBMenuTreeData", DBMenuTreeData, filled<DBMenuTreeData>(63)),
        CASE("QList<DBMenuTreeData>", QList<DBMenuTreeData>, two<DBMenuTreeData>(64)),
        // Cloud disk, reminders and medals
        CASE("CloudUserInfo", CloudUserInfo, filled<CloudUserInfo>(70)),
        CASE("QList<ReminderData>", QList<ReminderData>, two<ReminderData>(71)),
        CASE("QList<MedaInfoData>", QList<MedaInfoData>, two<MedaInfoData>(73)),
        // Polls and their voters
        CASE("VoteInfoData", VoteInfoData, filled<VoteInfoData>(74)),
        CASE("QList<VoteInfoData>", QList<VoteInfoData>, two<VoteInfoData>(75)),
        CASE("QList<VoteOptionSelectInfo>", QList<VoteOptionSelectInfo>,
             two<VoteOptionSelectInfo>(77)),
    };
    // The list is static, so the reference stays valid after the return.
    return all;
}

} // namespace

void TestRecordsMetatypes::initTestCase()
{
    m_receiver = new Receiver;
    // A queued slot runs on the thread its object belongs to, so without this move the call would
    // wait for the event loop of the test's own thread, which is blocked in tryAcquire.
    m_receiver->moveToThread(&m_thread);
    // QThread's default run starts an event loop, which the queued calls need in order to be
    // delivered.
    m_thread.start();
}

void TestRecordsMetatypes::cleanupTestCase()
{
    // Deleted on its own thread when that thread finishes.
    m_receiver->deleteLater();
    // Comes after deleteLater, because once the thread has finished there is nothing left on it to
    // carry out the deletion.
    m_thread.quit();
    // The thread has to be finished before the test object goes, since destroying a QThread that
    // is still running aborts the program.
    QVERIFY(m_thread.wait(10000));
}

void TestRecordsMetatypes::queuedAcrossThreads_data()
{
    QTest::addColumn<int>("index");
    // A row carries an index and not the entry itself, as a test column needs a type known to the
    // metatype system and Case is not declared to it.
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

void TestRecordsMetatypes::queuedAcrossThreads()
{
    QFETCH(int, index);
    // Registrations last for the whole process, so a name in the table must appear once: a second
    // row would find it registered by the first and prove nothing about its header. Failures
    // inside send are recorded by Qt Test even though they return from the helpers alone.
    cases().at(index).send(m_receiver, &m_thread);
}

// The moc output included below holds the slot tables of both classes above, including the take
// overloads that the queued calls look up by name.
TOVANE_TEST_MAIN(TestRecordsMetatypes, QCoreApplication)
#include "tst_records_metatypes.moc"
