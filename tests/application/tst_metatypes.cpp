/*
 * Checks that the metatype names in kNames are known to Qt before main begins, and that registered
 * types survive queued delivery between threads. recordKnownNames runs first and fills a list in
 * the order of kNames; namesKnownBeforeMain later reads that list by row number, so the two orders
 * must stay the same. The two threading tests emit from a Sender in the test thread to a Receiver
 * moved to a worker thread, and wait on its semaphore before reading what arrived. The remaining
 * tests compare ids and flags for an alias and for an enumeration without a meta-object.
 */
#include "records/account/dblogindata.h"
#include "records/contacts/concernpeopledata.h"
#include "records/contacts/crosterinfodata.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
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
#include "records/contacts/vcardinfo.h"
#include "records/feed/appointdata.h"
#include "records/feed/capplicationdatanew.h"
#include "records/feed/dbapplicationdatanew.h"
#include "records/feed/favoritedata.h"
#include "records/feed/roleinfo.h"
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
#include "records/services/cschanneldata.h"
#include "records/services/cservicenumdata.h"
#include "records/services/cstsrvqukrplydata.h"
#include "records/services/dbservicedata.h"
#include "records/services/signworkgroupstatusdata.h"
#include "records/services/userresourcedata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/duumsgdata.h"
#include "testmain.h"

#include <QSemaphore>
#include <QThread>

namespace {

struct Name
{
    const char *name;
    // Just "alias" changes a check, in namesKnownBeforeMain; the other kinds serve as labels for
    // the reader.
    const char *kind; // record, container, enumeration, alias
    // Bits of QMetaType::TypeFlag: 0x1 needs construction, 0x2 needs destruction, 0x4 movable,
    // 0x10 enumeration, 0x100 declared as a metatype. So 0x7 asks for a movable type with
    // construction and destruction, and 0x14 for a movable enumeration.
    int flags; // the flags the name must carry at least
};

// Every name the program registers before main.
const Name kNames[] = {
    { "FriendData", "record", 0x3 },
    { "QList<FriendData>", "container", 0x7 },
    { "QMap<QString, FriendData>", "container", 0x7 },
    { "CSChannelData", "record", 0x3 },
    { "SignWorkGroupStatusData", "record", 0x3 },
    { "ChatSummaryData", "record", 0x3 },
    { "DBLoginData", "record", 0x3 },
    { "QList<CServiceNumData>", "container", 0x7 },
    { "DingMsgData", "record", 0x3 },
    { "DuuMsgData", "record", 0x3 },
    { "ConcernPeopleData", "record", 0x3 },
    { "QList<LatestContactData>", "container", 0x7 },
    { "DBMessageSave", "record", 0x3 },
    { "QList<DBMessageSave>", "container", 0x7 },
    { "QVector<DBMessageSave>", "container", 0x7 },
    { "DBFriendData", "record", 0x3 },
    { "QList<DBFriendData>", "container", 0x7 },
    { "QVector<DBFriendData>", "container", 0x7 },
    { "SessionData", "record", 0x3 },
    { "QList<SessionData>", "container", 0x7 },
    { "SessionSettingData", "record", 0x3 },
    { "FavoriteData", "record", 0x3 },
    { "MucMemberData", "record", 0x3 },
    { "QList<MucMemberData>", "container", 0x7 },
    { "QMap<QString, MucMemberData>", "container", 0x7 },
    { "QMap<QString, MucMemberSignatureData>", "container", 0x7 },
    { "DBApplicationDataNew", "record", 0x3 },
    { "DBServiceData", "record", 0x3 },
    { "VcardInfo", "record", 0x3 },
    { "MessageData", "record", 0x3 },
    { "QList<MessageData>", "container", 0x7 },
    { "QMap<QString, MessageData>", "container", 0x7 },
    { "LocalFileData", "record", 0x3 },
    { "LaterMsgData", "record", 0x3 },
    { "QList<LaterMsgData>", "container", 0x7 },
    { "MucData", "record", 0x3 },
    { "QList<MucData>", "container", 0x7 },
    { "MucTopicInfoData", "record", 0x3 },
    { "NoticeData", "record", 0x3 },
    { "AppointData", "record", 0x3 },
    { "QList<AppointData>", "container", 0x7 },
    { "PresenceData::ePcShowType", "enumeration", 0x14 },
    { "AgentData", "record", 0x3 },
    { "QList<AgentData>", "container", 0x7 },
    { "GroupData", "record", 0x3 },
    { "QList<GroupData>", "container", 0x7 },
    { "CRosterInfoData", "record", 0x3 },
    { "QList<CRosterInfoData>", "container", 0x7 },
    { "CSessionGroupData", "record", 0x3 },
    { "CApplicationDataNew", "record", 0x3 },
    { "QList<CApplicationDataNew>", "container", 0x7 },
    { "QMultiMap<QString, CApplicationDataNew>", "container", 0x7 },
    { "QMap<QString, QList<CApplicationDataNew>>", "container", 0x7 },
    { "QMap<QString,qint16>", "alias", 0x7 },
    { "CstSrvQukRplyData", "record", 0x3 },
    { "DBAgentLatestFriendData", "record", 0x3 },
    { "QVector<DBAgentLatestFriendData>", "container", 0x7 },
    { "DBAgentUncloseSessionData", "record", 0x3 },
    { "QList<DBAgentUncloseSessionData>", "container", 0x7 },
    { "QList<RoleInfo>", "container", 0x7 },
    { "GroupInfoList", "container", 0x7 },
    { "HttpResponseData", "record", 0x3 },
    { "UserResourceData", "record", 0x3 },
    { "QCefQuery", "record", 0x103 },
};

// Whether each name was known at the first statement of main.
QList<bool> &knownBeforeMain()
{
    // A local static is built on first use, so the list is ready when main's first statement
    // appends to it.
    static QList<bool> known;
    return known;
}

// Appends one result per entry of kNames, in table order. It must run exactly once: a second run
// would append the results again behind the first ones, and skipping it would leave the list empty
// for the test that indexes it.
void recordKnownNames()
{
    // The names are written with blanks as in the source, so each is normalised before the lookup;
    // type() gives 0 for an unknown name.
    for (const Name &name : kNames)
        knownBeforeMain().append(QMetaType::type(QMetaObject::normalizedType(name.name)) != 0);
}

// Lives in the worker thread. Its slots store the data first and release the semaphore last, so a
// test that has acquired the semaphore can read the fields without a lock.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QSemaphore arrived;
    QMap<QString, FriendData> friends;
    // Starts at -1 so that a list delivered empty, which would give 0, differs from no delivery at
    // all.
    int groups = -1;

public slots:
    void takeFriends(const QMap<QString, FriendData> &map)
    {
        friends = map;
        arrived.release();
    }
    void takeGroups(const GroupInfoList &list, int) // as the contact client connects it
    {
        groups = list.size();
        arrived.release();
    }
};

// Stays in the test thread; its signals have the argument types whose queued copies are under
// test.
class Sender : public QObject
{
    Q_OBJECT

signals:
    void signal_friends(const QMap<QString, FriendData> &map);
    void signal_GroupList(GroupInfoList list, int total);
};

} // namespace

class TestMetatypes : public QObject
{
    Q_OBJECT

private slots:
    void namesKnownBeforeMain_data();
    void namesKnownBeforeMain();
    void friendMapCrossesThreads();
    void groupInfoListIsDelivered();
    void shortMapIsQtsMap();
    void enumerationWithoutMetaObject();
};

void TestMetatypes::namesKnownBeforeMain_data()
{
    // The row number is passed instead of the name because it indexes both kNames and the list of
    // early results.
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(sizeof(kNames) / sizeof(kNames[0])); ++row)
        QTest::newRow(kNames[row].name) << row;
}

void TestMetatypes::namesKnownBeforeMain()
{
    QFETCH(int, row);
    // Pins the size of the table, so adding or removing a name means changing this number as well.
    QCOMPARE(int(sizeof(kNames) / sizeof(kNames[0])), 64);
    const Name &name = kNames[row];
    // Uses the result stored at the start of main; a fresh lookup here could also find a type that
    // was registered later.
    QVERIFY(knownBeforeMain().at(row));
    const int id = QMetaType::type(QMetaObject::normalizedType(name.name));
    QVERIFY(id != QMetaType::UnknownType);
    const int flags = int(QMetaType::typeFlags(id));
    // Extra bits are allowed: flags of 0x107 satisfy a required 0x3, since 0x107 & 0x3 is 0x3. On
    // failure the actual flags are printed in hexadecimal.
    QVERIFY2((flags & name.flags) == name.flags, qPrintable(QString::number(flags, 16)));
    QVERIFY(!(flags & (QMetaType::PointerToQObject | QMetaType::SharedPointerToQObject)));
    // Compares two booleans. An ordinary name must come back from its id unchanged, while the
    // alias must come back as something else, because its id belongs to the type it stands for.
    QCOMPARE(QString(QMetaType::typeName(id)) == QMetaObject::normalizedType(name.name),
             qstrcmp(name.kind, "alias") != 0);
}

void TestMetatypes::friendMapCrossesThreads()
{
    const int spaced = QMetaType::type(QMetaObject::normalizedType("QMap<QString, FriendData>"));
    QCOMPARE(QMetaType::type("QMap<QString,FriendData>"), spaced);
    // Registering again gives the same id.
    using FriendMap = QMap<QString, FriendData>;
    QCOMPARE(qRegisterMetaType<FriendMap>("QMap<QString, FriendData>"), spaced);

    QThread thread;
    Receiver receiver;
    // The move comes before the thread starts, and the queued connection then runs the slot in the
    // worker's event loop.
    receiver.moveToThread(&thread);
    thread.start();
    Sender sender;
    // A queued connection by signature needs registered argument types, as Qt copies the arguments
    // into an event; connect fails if one is unknown.
    QVERIFY(connect(&sender, SIGNAL(signal_friends(QMap<QString, FriendData>)), &receiver,
                    SLOT(takeFriends(QMap<QString, FriendData>)), Qt::QueuedConnection));
    QMap<QString, FriendData> map;
    FriendData friendData(QStringLiteral("a@x"));
    friendData.groupName = QStringLiteral("team");
    map.insert(friendData.jid, friendData);
    emit sender.signal_friends(map);
    // Waits up to ten seconds for the slot. Acquiring the semaphore also makes the worker's write
    // to friends visible to this thread.
    QVERIFY(receiver.arrived.tryAcquire(1, 10000));
    QCOMPARE(receiver.friends.keys(), map.keys());
    QCOMPARE(receiver.friends.first().groupName, QString("team"));
    // The worker has to end before this function returns, since the receiver and the thread object
    // are both destroyed here.
    thread.quit();
    QVERIFY(thread.wait());
}

void TestMetatypes::groupInfoListIsDelivered()
{
    // A type of its own: the same list under an id of its own.
    const int groups = QMetaType::type("GroupInfoList");
    QVERIFY(groups != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<CRosterInfoData>") != QMetaType::UnknownType);
    // The list type and the QList of the same element must have separate ids, so neither name may
    // be registered as an alias of the other.
    QVERIFY(groups != QMetaType::type("QList<CRosterInfoData>"));
    QCOMPARE(QMetaType::sizeOf(groups), int(sizeof(GroupInfoList)));
    QThread thread;
    Receiver receiver;
    receiver.moveToThread(&thread);
    thread.start();
    Sender sender;
    QVERIFY(connect(&sender, SIGNAL(signal_GroupList(GroupInfoList, int)), &receiver,
                    SLOT(takeGroups(GroupInfoList, int)), Qt::QueuedConnection));
    // Two default entries are enough: the slot reports the size of the list, so 2 shows that the
    // contents crossed and not just an empty list.
    emit sender.signal_GroupList(GroupInfoList { CRosterInfoData(), CRosterInfoData() }, 2);
    QVERIFY(receiver.arrived.tryAcquire(1, 10000));
    QCOMPARE(receiver.groups, 2);
    thread.quit();
    QVERIFY(thread.wait());
}

void TestMetatypes::shortMapIsQtsMap()
{
    using ShortMap = QMap<QString, short>;
    // qint16 is a typedef of short, so looking up the alias must yield the id Qt uses for the map
    // of short.
    QCOMPARE(QMetaType::type("QMap<QString,qint16>"), qMetaTypeId<ShortMap>());
}

void TestMetatypes::enumerationWithoutMetaObject()
{
    const int id = QMetaType::type("PresenceData::ePcShowType");
    QVERIFY(QMetaType::typeFlags(id) & QMetaType::IsEnumeration);
    // Qt has no meta-object for this enumeration, so its key names can't be looked up through the
    // metatype; the id and the enumeration flag still work.
    QVERIFY(!QMetaType::metaObjectForType(id));
    QCOMPARE(qRegisterMetaType<PresenceData::ePcShowType>("PresenceData::ePcShowType"), id);
}

// The names are checked at main's first statement, before the test bed runs.
#define main testMain
// The macro's main is renamed to testMain here, which leaves the name free for the main below.
TOVANE_TEST_MAIN(TestMetatypes, QCoreApplication)
#undef main
int main(int argc, char *argv[])
{
    // Must stay the first statement: anything run before it could register a type and hide a name
    // missing from the start-up registrations.
    recordKnownNames();
    return testMain(argc, argv);
}

#include "tst_metatypes.moc"
