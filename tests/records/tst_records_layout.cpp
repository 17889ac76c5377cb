/*
 * Guards the memory layout and the copying of the shared records. The snapshot test compares
 * layout texts with a committed file, or rewrites that file when an environment variable is set.
 * Another test walks the member tables looking for overlaps and gaps. The last two fill records
 * with values, copy them by constructor, by assignment or through a heap pointer handed to another
 * thread, and compare text dumps of source and copy. Outside the snapshot test a row carries just
 * a name or an index, which the test slot resolves again through findRecord(), copyChecks() or a
 * switch.
 */
#include "recordkit.h"
#include "testmain.h"

#include "records/account/bubblepackdata.h"
#include "records/account/dblogindata.h"
#include "records/account/loginuserinfo.h"
#include "records/account/sysuidata.h"
#include "records/contacts/crosterinfodata.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
#include "records/contacts/dbfrienddata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/groupdata.h"
#include "records/contacts/labeldata.h"
#include "records/contacts/latestcontactdata.h"
#include "records/contacts/medainfodata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/mucmemberdata.h"
#include "records/contacts/mucmembersignaturedata.h"
#include "records/contacts/muctopicinfodata.h"
#include "records/contacts/myprofiledata.h"
#include "records/contacts/noticedata.h"
#include "records/contacts/orgelement.h"
#include "records/contacts/presencedata.h"
#include "records/contacts/requestdata.h"
#include "records/contacts/searchoutsidefrienddata.h"
#include "records/contacts/searchresponsedata.h"
#include "records/contacts/searchuserdata.h"
#include "records/feed/appointdata.h"
#include "records/feed/capplicationdatanew.h"
#include "records/feed/cmultimeeinginfo.h"
#include "records/feed/dbapplicationdatanew.h"
#include "records/feed/dbmenutreedata.h"
#include "records/feed/deskbrowserhistorydata.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritedata.h"
#include "records/feed/reminderdata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"
#include "records/feed/votecreatedata.h"
#include "records/feed/voteinfodata.h"
#include "records/feed/voteoptionselectinfo.h"
#include "records/messages/clouduserinfo.h"
#include "records/messages/concernmessagedata.h"
#include "records/messages/csessiongroupdata.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"
#include "records/messages/latermsgdata.h"
#include "records/messages/localfiledata.h"
#include "records/messages/messagedata.h"
#include "records/messages/msgrecordrow.h"
#include "records/messages/seqrange.h"
#include "records/messages/sessiondata.h"
#include "records/messages/sessionsettingdata.h"
#include "records/messages/vncrequestdata.h"
#include "records/services/agentdata.h"
#include "records/services/chatsummarydata.h"
#include "records/services/cservicenumdata.h"
#include "records/services/cstsrvqukrplydata.h"
#include "records/services/signworkgroupstatusdata.h"
#include "records/urgent/creatermsgcount.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "records/urgent/duumsgdata.h"
#include "settings/usersettingdata.h"
#include "testpaths.h"

#include <QDataStream>
#include <QFile>
#include <QThread>

using namespace RecordKit;

// The records cross the plug-in boundary by pointer: a plug-in built against
// the same headers reads them at fixed offsets. This guard compares every
// record's size and member offsets with a committed snapshot, so a reordered
// member or a changed type fails here and not in a plug-in.
class TestRecordsLayout : public QObject
{
    Q_OBJECT

private slots:
    void snapshot_data();
    void snapshot();
    void tablesListEveryMember_data();
    void tablesListEveryMember();
    void copiesKeepEveryMember_data();
    void copiesKeepEveryMember();
    void heapHandOver_data();
    void heapHandOver();
};

namespace {

// Record name -> snapshot text, from the committed file.
QMap<QString, QString> readSnapshot()
{
    QMap<QString, QString> records;
    QFile file(TestPaths::inBuildTree(LAYOUT_SNAPSHOT));
    // An unreadable file gives an empty map, which snapshot_data() reports as a missing snapshot.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return records;
    QString name;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        // The piece after the final newline is empty and the file's introduction starts with '#';
        // neither may end up in a record's text.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A line without a leading space starts a record. section() drops the last four
        // space-separated fields, so "Rec a b c d" gives "Rec", and a name that contains spaces
        // stays whole. The indented lines that follow are filed under the same name.
        if (!line.startsWith(' '))
            name = line.section(' ', 0, -5);
        // The header line is stored too, and the newline removed by split() is put back, because
        // the result must equal the output of layoutText() exactly.
        records[name] += line + '\n';
    }
    return records;
}

bool writeSnapshot()
{
    QFile file(TestPaths::inBuildTree(LAYOUT_SNAPSHOT));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    file.write("# Layout of the shared records as the plug-ins see them (x86-64, GCC).\n"
               "# Written by records_layout with TOVANE_WRITE_LAYOUT_SNAPSHOT=1; review every\n"
               "# change: a moved member breaks every plug-in built before it.\n");
    // readSnapshot() has to split this output again, so layoutText() must start with an unindented
    // line, indent the rest and end with a newline.
    for (const Record &record : records())
        file.write(layoutText(record).toUtf8());
    return true;
}

// Checks the copy constructor and the assignment operator separately, since either can lose a
// member that the other keeps. Comparing dumps means T needs no operator==, and one that looks at
// only some members cannot hide a loss.
template<typename T> void checkCopies()
{
    const T source = filled<T>(11);
    // If the source still held the defaults, a copy that lost everything would compare equal and
    // the checks below would prove nothing.
    QVERIFY(dumpOf(source) != dumpOf(T()));
    const T copy(source);
    QCOMPARE(dumpOf(copy), dumpOf(source));
    T assigned;
    assigned = source;
    QCOMPARE(dumpOf(assigned), dumpOf(source));
}

// The plug-in side: a receiver on its own thread reads the address from the
// payload, copies the record and frees the heap copy.
class PluginSide : public QObject
{
public:
    QStringList received;
};

// Sends one value through the hand-over and compares what arrived with the original. T may be a
// record or a QList of records, hence dumpAny() and not the dumpOf() of checkCopies().
template<typename T> void handOver(const T &value)
{
    QThread thread;
    PluginSide receiver;
    // The receiver has to live on the other thread, and that thread has to be started, before the
    // blocking call below: such a call deadlocks on an object of the calling thread and waits
    // forever without a running event loop.
    receiver.moveToThread(&thread);
    thread.start();

    // The sender: a heap copy whose address travels as a qint64.
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The payload holds eight bytes of address and nothing of the record. Nobody on this side
        // deletes the heap copy; ownership passes to the receiver with the address.
        out << qint64(reinterpret_cast<quintptr>(new T(value)));
    }
    // The lambda runs in the receiver's event loop while this thread waits. The wait keeps the
    // captured reference valid and makes sure that received is filled before it is read below.
    QMetaObject::invokeMethod(
        &receiver,
        [&receiver, payload] {
            QDataStream in(payload);
            qint64 address = 0;
            in >> address;
            T *heap = reinterpret_cast<T *>(quintptr(address));
            // The copy is taken before the delete but dumped after it, so the dump relies on the
            // copy holding its own data or a counted share of it.
            const T copy(*heap);
            delete heap;
            receiver.received = dumpAny(copy);
        },
        Qt::BlockingQueuedConnection);
    // Destroying a QThread that is still running aborts the program, so the loop is told to quit
    // and gets up to ten seconds to finish.
    thread.quit();
    QVERIFY(thread.wait(10000));
    QCOMPARE(receiver.received, dumpAny(value));
}

// Gives each element its own argument to filled(): a count of 3 uses 100, 101 and 102.
template<typename T> QList<T> filledList(int count)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list << filled<T>(100 + i);
    return list;
}

// Pairs a row name with a plain function pointer. The instantiations of checkCopies() share one
// signature whatever their type, so they fit in one vector and can be picked by index at run time.
struct Check
{
    const char *name;
    void (*run)();
};

// #T makes the type as written the row name, so MessageCarriedTexts<2> and MessageCarriedTexts<6>
// get separate rows. The preprocessor would split a type with a comma in its template arguments;
// such a type needs an alias.
#define COPY_CHECK(T)                                                                              \
    Check                                                                                          \
    {                                                                                              \
#T, &checkCopies < T>                                                                      \
    }

// This list is kept by hand, separately from records(), so a new type gets its copy check only
// once it is added here. The vector is built on first use and then shared, which keeps the row
// indexes valid between the data function and the test.
const QVector<Check> &copyChecks()
{
    static const QVector<Check> checks = { COPY_CHECK(VcardInfo),
                                           COPY_CHECK(ContactCoreData),
                                           COPY_CHECK(FriendData),
                                           COPY_CHECK(MyProfileData),
                                           COPY_CHECK(DBFriendData),
                                           COPY_CHECK(SearchOutsideFriendData),
                                           COPY_CHECK(LabelData),
                                           COPY_CHECK(RosterMemberItem),
                                           COPY_CHECK(CRosterInfoData),
                                           COPY_CHECK(GroupData),
                                           COPY_CHECK(MucData),
                                           COPY_CHECK(MucMemberData),
                                           COPY_CHECK(MucMemberSignatureData),
                                           COPY_CHECK(PicMessageContent),
                                           COPY_CHECK(NoticeItem),
                                           COPY_CHECK(MessageContentData),
                                           COPY_CHECK(GroupNoticeMember),
                                           COPY_CHECK(GroupNoticeData),
                                           COPY_CHECK(AgentNoticeData),
                                           COPY_CHECK(VoteMessageContent),
                                           COPY_CHECK(ForwardSubMessage),
                                           COPY_CHECK(ForwardMessageContent),
                                           COPY_CHECK(ApprovalUser),
                                           COPY_CHECK(ApprovalMessageContent),
                                           COPY_CHECK(DocFileMessageContent),
                                           COPY_CHECK(RobotItem),
                                           COPY_CHECK(RobotListEntry),
                                           COPY_CHECK(RobotMessageContent),
                                           COPY_CHECK(CardTextPart),
                                           COPY_CHECK(CardButtonPart),
                                           COPY_CHECK(CardImagePart),
                                           COPY_CHECK(CardTimePart),
                                           COPY_CHECK(CardFilePart),
                                           COPY_CHECK(CardMessageItem),
                                           COPY_CHECK(CardMessageContent),
                                           COPY_CHECK(ServerMessageData),
                                           COPY_CHECK(MessageCarriedSlots),
                                           COPY_CHECK(MessageCarriedMixed),
                                           COPY_CHECK(MessageData),
                                           COPY_CHECK(DBMessageSave),
                                           COPY_CHECK(MsgRecordRow),
                                           COPY_CHECK(CSessionGroupData),
                                           COPY_CHECK(HttpTransferRequest),
                                           COPY_CHECK(HttpResponseData),
                                           COPY_CHECK(DBLoginData),
                                           COPY_CHECK(LoginUserInfo),
                                           COPY_CHECK(LatestContactData),
                                           COPY_CHECK(LaterMsgItem),
                                           COPY_CHECK(LaterMsgData),
                                           COPY_CHECK(VncRequestData),
                                           COPY_CHECK(VoteOptionItem),
                                           COPY_CHECK(VoteCreateData),
                                           COPY_CHECK(VoteInfoData),
                                           COPY_CHECK(VoteOptionSelectInfo),
                                           COPY_CHECK(LocalFileData),
                                           COPY_CHECK(NoticeData),
                                           COPY_CHECK(MucTopicInfoData),
                                           COPY_CHECK(DingMsgAudioInfo),
                                           COPY_CHECK(DingMsgFileInfo),
                                           COPY_CHECK(DingMsgAckUser),
                                           COPY_CHECK(DingMsgData),
                                           COPY_CHECK(DuuButtonItem),
                                           COPY_CHECK(DuuButtonRequest),
                                           COPY_CHECK(DuuMsgData),
                                           COPY_CHECK(CreaterMsgCount),
                                           COPY_CHECK(DingReplyData),
                                           COPY_CHECK(SessionData),
                                           COPY_CHECK(SessionSettingData),
                                           COPY_CHECK(PresenceData),
                                           COPY_CHECK(AppointData),
                                           COPY_CHECK(CMultiMeeingInfo),
                                           COPY_CHECK(DeskBrowserHistoryData),
                                           COPY_CHECK(UserSettingData),
                                           COPY_CHECK(SeqRange),
                                           COPY_CHECK(RequestData),
                                           COPY_CHECK(MessageCarriedTexts<2>),
                                           COPY_CHECK(MessageCarriedTexts<6>),
                                           COPY_CHECK(MessageCarriedTexts<7>),
                                           COPY_CHECK(MessageCarriedTexts<9>),
                                           COPY_CHECK(DynamicResponseData),
                                           COPY_CHECK(DynamicRequestData),
                                           COPY_CHECK(TopicData),
                                           COPY_CHECK(TopicClassData),
                                           COPY_CHECK(FavoriteData),
                                           COPY_CHECK(CApplicationDataNew),
                                           COPY_CHECK(AgentData),
                                           COPY_CHECK(ChatSummaryData),
                                           COPY_CHECK(CstSrvQukRplyData),
                                           COPY_CHECK(SignWorkGroupStatusData),
                                           COPY_CHECK(SysUIData),
                                           COPY_CHECK(BubblePackData),
                                           COPY_CHECK(CSWorkGroupData),
                                           COPY_CHECK(CSChannelData),
                                           COPY_CHECK(ServiceMenuItem),
                                           COPY_CHECK(CServiceNumData),
                                           COPY_CHECK(DBApplicationDataNew),
                                           COPY_CHECK(DBMenuTreeData),
                                           COPY_CHECK(DBAgentLatestFriendData),
                                           COPY_CHECK(DBAgentUncloseSessionData),
                                           COPY_CHECK(OrgElement),
                                           COPY_CHECK(SearchUserData),
                                           COPY_CHECK(SearchResponseData),
                                           COPY_CHECK(ConcernMessageData),
                                           COPY_CHECK(CloudUserInfo),
                                           COPY_CHECK(ReminderData),
                                           COPY_CHECK(MedaInfoData) };
    return checks;
}

} // namespace

void TestRecordsLayout::snapshot_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("committed");

    // The variable only has to exist; its value is not read. QSKIP in a data function skips the
    // test itself, so a run that writes the snapshot compares nothing.
    if (qEnvironmentVariableIsSet("TOVANE_WRITE_LAYOUT_SNAPSHOT")) {
        QVERIFY(writeSnapshot());
        QSKIP("snapshot written");
    }
    const QMap<QString, QString> committed = readSnapshot();
    QVERIFY2(!committed.isEmpty(), "the layout snapshot is missing");
    QMap<QString, QString> current;
    for (const Record &record : records())
        current[record.name] = layoutText(record);

    // Both sets of names are needed. With A and B committed and B and C in the build, the rows are
    // A, B and C. value() gives an empty string for the side that lacks a name, so the removed A
    // and the added C both fail.
    QStringList names = committed.keys() + current.keys();
    names.removeDuplicates();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << current.value(name) << committed.value(name);
}

void TestRecordsLayout::snapshot()
{
    QFETCH(QString, current);
    QFETCH(QString, committed);
    QCOMPARE(current, committed);
}

void TestRecordsLayout::tablesListEveryMember_data()
{
    QTest::addColumn<QString>("name");
    for (const Record &record : records())
        QTest::newRow(qPrintable(record.name)) << record.name;
}

void TestRecordsLayout::tablesListEveryMember()
{
    // The member tables are written beside the records; a member missing from
    // a table would leave a hole larger than padding.
    QFETCH(QString, name);
    const Record *record = findRecord(name);
    QVERIFY(record);
    QVERIFY(!record->members.isEmpty());
    // The first byte after the previous member. The walk follows table order, so a table has to
    // list its members by rising offset.
    size_t end = 0;
    for (const Member &member : record->members) {
        // This has to come before the next check, where an offset below end would make the
        // unsigned subtraction wrap.
        QVERIFY2(member.offset >= end, qPrintable(member.name + " overlaps its predecessor"));
        // Up to seven bytes pass as alignment padding. A four-byte member at 0 followed by one at
        // 8 leaves 8 - 4 = 4 and passes; an eight-byte member left out between two others opens a
        // gap of at least 8 and fails.
        QVERIFY2(member.offset - end < 8, qPrintable("a hole before " + member.name));
        end = member.offset + member.size;
    }
    // A record's size is rounded up to its alignment, so the tail padding stays below it. With
    // size 24 and alignment 8, an end of 20 leaves 4 and passes, while 16 leaves 8 and fails.
    QVERIFY2(end <= record->size && record->size - end < record->align,
             "a hole after the last member");
}

void TestRecordsLayout::copiesKeepEveryMember_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < copyChecks().size(); ++i)
        QTest::newRow(copyChecks()[i].name) << i;
}

void TestRecordsLayout::copiesKeepEveryMember()
{
    QFETCH(int, index);
    // A failed check returns only from checkCopies(), but Qt Test still records it against this
    // row, so run() needs no result.
    copyChecks()[index].run();
}

void TestRecordsLayout::heapHandOver_data()
{
    QTest::addColumn<int>("kind");
    // The position in this array becomes kind and selects the case in heapHandOver():
    // "QList<DingReplyData>" is entry 6 and belongs to case 6. Move or insert a name only together
    // with its case.
    const char *names[]
        = { "FriendData",  "MucData",     "MessageData",          "LoginUserInfo",
            "DingMsgData", "DuuMsgData",  "QList<DingReplyData>", "QList<RequestData>",
            "AppointData", "PresenceData" };
    for (int i = 0; i < int(std::size(names)); ++i)
        QTest::newRow(names[i]) << i;
}

void TestRecordsLayout::heapHandOver()
{
    QFETCH(int, kind);
    // A template argument cannot come from a data column, hence the switch. A kind without a case
    // would check nothing and its row would pass, so each new name needs one.
    switch (kind) {
    case 0:
        handOver(filled<FriendData>(1));
        break;
    case 1:
        handOver(filled<MucData>(2));
        break;
    case 2:
        handOver(filled<MessageData>(3));
        break;
    case 3:
        handOver(filled<LoginUserInfo>(4));
        break;
    case 4:
        handOver(filled<DingMsgData>(5));
        break;
    case 5:
        handOver(filled<DuuMsgData>(6));
        break;
    case 6:
        // T is deduced as the QList here, so the list itself is the heap object and a single
        // address crosses, not one per element.
        handOver(filledList<DingReplyData>(3));
        break;
    case 7:
        handOver(filledList<RequestData>(2));
        break;
    case 8:
        handOver(filled<AppointData>(9));
        break;
    case 9:
        handOver(filled<PresenceData>(10));
        break;
    }
}

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included after it.
TOVANE_TEST_MAIN(TestRecordsLayout, QCoreApplication)
#include "tst_records_layout.moc"
