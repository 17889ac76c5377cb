/*
 * Checks the message records against fixed expectations: default values, equality, copying and
 * moving, cleaned group names, and the url a transfer type selects. Records are filled from a seed
 * by RecordKit and compared as dumps, so one comparison stands in for a long list of member
 * checks. Table-driven tests come in pairs, where a slot ending in _data adds rows and its
 * namesake runs once per row and fetches the columns. The tests share no members, but the
 * environment test changes the application context held by CommonFun and has to put it back.
 */
#include "recordkit.h"
#include "testmain.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/messages/concernmessagedata.h"
#include "records/messages/csessiongroupdata.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"
#include "records/messages/messagedata.h"
#include "records/messages/msgrecordrow.h"

class TestRecordsMessages : public QObject
{
    Q_OBJECT

private slots:
    void messageDefaults();
    void messageEquality_data();
    void messageEquality();
    void attachmentName_data();
    void attachmentName();
    void messageRowDefaultsAndCopies();
    void lastRecordRowMoves();
    void sessionGroupEquality_data();
    void sessionGroupEquality();
    void sessionGroupNames_data();
    void sessionGroupNames();
    void transferRecordDefaults();
    void transferType_data();
    void transferType();
    void transferTypeFollowsTheEnvironment();
    void concernMessageDefaults();
};

void TestRecordsMessages::messageDefaults()
{
    const MessageData message;
    QCOMPARE(message.chatType, 2);
    QCOMPARE(message.msgValue1, 1); // member 51, the int before `content`
    QCOMPARE(message.subtp, 0);
    QCOMPARE(message.displayKind, 0);
    QVERIFY(!message.msgSlots.dateTime.isValid()); // member 49's date
    QVERIFY(message.picDownloads.isEmpty() && message.msgList.isEmpty());

    // Every text, embedded records included, starts null; every other number
    // and flag starts at 0 or false.
    QCOMPARE(RecordKit::nonZeroDefaultNumbers("MessageData"),
             (QStringList { "chatType", "msgValue1" }));
    // These names are plain strings that the compiler does not check, so a record that is renamed
    // or newly embedded in MessageData has to be carried over here by hand.
    for (const char *record :
         { "MessageData", "MessageCarriedSlots", "MessageCarriedMixed", "MessageCarriedTexts<2>",
           "MessageCarriedTexts<6>", "MessageCarriedTexts<7>", "MessageCarriedTexts<9>",
           "GroupNoticeData", "MessageContentData", "VoteMessageContent", "AgentNoticeData",
           "ForwardMessageContent", "ApprovalMessageContent", "DocFileMessageContent",
           "RobotMessageContent", "CardMessageContent", "CardMessageItem" }) {
        QVERIFY2(RecordKit::nonNullDefaultTexts(record).isEmpty(), record);
        // MessageData is skipped because its two non-zero numbers were matched exactly above;
        // qstrcmp gives 0 for equal strings.
        if (qstrcmp(record, "MessageData") != 0)
            QVERIFY2(RecordKit::nonZeroDefaultNumbers(record).isEmpty(), record);
    }
}

void TestRecordsMessages::messageEquality_data()
{
    // The text must match a branch in messageEquality. A name without a branch leaves both records
    // equal, so a row expecting true would pass without testing anything.
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("equal");
    QTest::newRow("first text") << "msgText1" << false;
    QTest::newRow("member 61") << "msgText39" << false;
    // From here on the rows expect true: two messages count as equal although this one member
    // differs.
    QTest::newRow("member 60") << "sequence" << true;
    QTest::newRow("content") << "content" << true;
    QTest::newRow("sender") << "senderJid" << true;
    QTest::newRow("chat type") << "chatType" << true;
}

void TestRecordsMessages::messageEquality()
{
    QFETCH(QString, member);
    QFETCH(bool, equal);

    const MessageData a = RecordKit::filled<MessageData>(4);
    MessageData b = a;
    // Without this check the rows that expect false would also pass for an operator that never
    // finds two messages equal.
    QVERIFY(a == b);
    // Appending to the text makes it differ whatever the seed put there, so the test needs no
    // knowledge of the filled values.
    if (member == "msgText1")
        b.msgText1 += "x";
    else if (member == "msgText39")
        b.msgText39 += "x";
    else if (member == "sequence")
        b.sequence += "x";
    else if (member == "content")
        b.content += "x";
    else if (member == "senderJid")
        b.senderJid += "x";
    else if (member == "chatType")
        b.chatType = 3;
    // Compared both ways round, since an operator that looks at one side more than the other could
    // pass a single direction.
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

void TestRecordsMessages::attachmentName_data()
{
    QTest::addColumn<int>("chatType");
    QTest::addColumn<int>("displayKind");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<bool>("has");

    // The accepted case. Later rows mostly change one input of it: chat type 3 instead of 2,
    // display kind 39 instead of 0, or an empty text, and each of these alone turns the answer to
    // false.
    QTest::newRow("one-to-one with a name") << 2 << 0 << "file.txt" << true;
    QTest::newRow("cloud file") << 2 << 14 << "file.txt" << true;
    QTest::newRow("group room") << 3 << 0 << "file.txt" << false;
    QTest::newRow("kind without attachment") << 2 << 39 << "file.txt" << false;
    // The text arrives empty but not null, so the answer has to depend on emptiness; a test for
    // null would accept this row.
    QTest::newRow("no name") << 2 << 0 << "" << false;
    QTest::newRow("other chat type") << 1 << 0 << "file.txt" << false;
}

void TestRecordsMessages::attachmentName()
{
    QFETCH(int, chatType);
    QFETCH(int, displayKind);
    QFETCH(QString, firstText);
    QFETCH(bool, has);

    MessageData message;
    message.chatType = chatType;
    message.displayKind = displayKind;
    message.noticeContent.sc = firstText;
    // A second text that must not count. In the "no name" row it is filled while sc is empty, and
    // the expected answer is still false.
    message.noticeContent.title = "not the first text";
    QCOMPARE(message.hasAttachmentName(), has);
}

void TestRecordsMessages::messageRowDefaultsAndCopies()
{
    const DBMessageSave row;
    QCOMPARE(row.typeText5, QString("1"));
    QCOMPARE(row.burnFlag, QString("F"));
    // The full list proves more than the two comparisons above: no other text of the row may start
    // non-null.
    QCOMPARE(RecordKit::nonNullDefaultTexts("DBMessageSave"),
             (QStringList { "typeText5", "burnFlag" }));
    QVERIFY(RecordKit::nonZeroDefaultNumbers("DBMessageSave").isEmpty());

    const DBMessageSave source = RecordKit::filled<DBMessageSave>(6);
    QCOMPARE(RecordKit::dumpOf(DBMessageSave(source)), RecordKit::dumpOf(source));
    // Starts as a default row holding "1" and "F", so the assignment has to replace existing
    // values and not just fill blanks.
    DBMessageSave assigned;
    assigned = source;
    QCOMPARE(RecordKit::dumpOf(assigned), RecordKit::dumpOf(source));
    // Two members are compared directly as well, so the result does not rest on the dumps alone.
    QCOMPARE(assigned.rowText, source.rowText);
    QCOMPARE(assigned.typeText20, source.typeText20);
}

void TestRecordsMessages::lastRecordRowMoves()
{
    const MsgRecordRow empty;
    QVERIFY(RecordKit::nonNullDefaultTexts("MsgRecordRow").isEmpty());
    QVERIFY(RecordKit::nonZeroDefaultNumbers("MsgRecordRow").isEmpty());

    const MsgRecordRow original = RecordKit::filled<MsgRecordRow>(7);
    // Guards the seed. If both values were zero, the later checks that the moved-from row keeps
    // them could not tell a kept value from a cleared one.
    QVERIFY(original.bIsSecurity || original.message_type != 0);

    // Moves from a copy, so that original stays intact as the reference for both sides of the
    // move.
    MsgRecordRow source = original;
    const MsgRecordRow moved(std::move(source));
    QCOMPARE(RecordKit::dumpOf(moved), RecordKit::dumpOf(original));
    // The texts are moved away; the numbers and the flag are copied.
    QVERIFY(source.id.isNull());
    // Reading a moved-from row is intended here: being left with null texts is part of what the
    // test demands of the record's move.
    QVERIFY(source.sequenceId.isNull());
    QCOMPARE(source.message_type, original.message_type);
    QCOMPARE(source.readed, original.readed);
    QCOMPARE(source.bIsSecurity, original.bIsSecurity);

    // Move assignment is tested apart from move construction, onto a row that already exists.
    MsgRecordRow target = empty;
    MsgRecordRow other = original;
    target = std::move(other);
    QCOMPARE(RecordKit::dumpOf(target), RecordKit::dumpOf(original));
    QCOMPARE(other.message_type, original.message_type);
}

void TestRecordsMessages::sessionGroupEquality_data()
{
    QTest::addColumn<QStringList>("jids");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");

    const QStringList abc { "a", "b", "c" };
    QTest::newRow("same") << abc << "" << true;
    // The order of the jids does not matter to equality.
    QTest::newRow("reordered") << QStringList { "c", "a", "b" } << "" << true;
    QTest::newRow("shorter") << QStringList { "a", "b" } << "" << false;
    QTest::newRow("longer") << QStringList { "a", "b", "c", "d" } << "" << false;
    QTest::newRow("other jid") << QStringList { "a", "b", "x" } << "" << false;
    // Has three entries like the original, and a, a and b all occur in a, b, c. Comparing sizes
    // and looking up each entry one way would accept it; the missing c has to be noticed.
    QTest::newRow("repeated jid") << QStringList { "a", "a", "b" } << "" << false;
    QTest::newRow("id") << abc << "id" << false;
    QTest::newRow("name") << abc << "name" << false;
    QTest::newRow("top") << abc << "top" << false;
    QTest::newRow("icon") << abc << "icon" << false;
}

void TestRecordsMessages::sessionGroupEquality()
{
    QFETCH(QStringList, jids);
    QFETCH(QString, change);
    QFETCH(bool, equal);

    CSessionGroupData a;
    a.sessionGroupId = "g1";
    a.setName("Work");
    a.sessionJidList = QStringList { "a", "b", "c" };
    a.isTop = true;
    a.IconType = 2;

    // Starts as a copy, so in the last four rows the member named by change is the sole
    // difference.
    CSessionGroupData b(a);
    b.sessionJidList = jids;
    if (change == "id")
        b.sessionGroupId = "g2";
    else if (change == "name")
        b.setName("Home");
    else if (change == "top")
        b.isTop = false;
    else if (change == "icon")
        b.IconType = 3;

    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    QCOMPARE(a != b, !equal);
}

void TestRecordsMessages::sessionGroupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");

    // Removing the line feed leaves nothing, so the built-in title is shown while the stored name
    // stays empty; the title is never written back.
    QTest::newRow("line feed only") << "\n"
                                    << "会话分组"
                                    << "";
    QTest::newRow("empty") << ""
                           << "会话分组"
                           << "";
    QTest::newRow("line feeds inside") << "a\nb\n"
                                       << "ab"
                                       << "ab";
    QTest::newRow("plain") << "Work"
                           << "Work"
                           << "Work";
    // Just the line feed is removed: "a\r\nb" becomes "a\rb".
    QTest::newRow("carriage return stays") << "a\r\nb"
                                           << "a\rb"
                                           << "a\rb";
}

void TestRecordsMessages::sessionGroupNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, stored);

    // displayName cleans what a reader stored directly, and keeps it cleaned.
    CSessionGroupData group;
    // Writes the member directly, bypassing the cleaning in setName.
    group.sessionGroupName = name;
    // This call has to come before the check of the stored name, because it is what rewrites it:
    // "a\nb\n" becomes "ab" in both places.
    QCOMPARE(group.displayName(), shown);
    QCOMPARE(group.sessionGroupName, stored);

    CSessionGroupData named;
    named.setName(name);
    QCOMPARE(named.sessionGroupName, stored);

    const CSessionGroupData fresh;
    // QString compares null and empty as equal, so isNull is asked separately. Unlike the texts of
    // MessageData, these start empty but not null.
    QVERIFY(fresh.sessionGroupId.isEmpty() && !fresh.sessionGroupId.isNull());
    QVERIFY(fresh.sessionGroupName.isEmpty() && !fresh.sessionGroupName.isNull());
    QVERIFY(!fresh.isTop);
    QCOMPARE(fresh.IconType, qint64(0));
}

void TestRecordsMessages::transferRecordDefaults()
{
    const HttpResponseData response;
    QCOMPARE(response.requestKind, 0);
    QVERIFY(RecordKit::nonZeroDefaultNumbers("HttpResponseData").isEmpty());
    QVERIFY(RecordKit::nonNullDefaultTexts("HttpResponseData").isEmpty());

    const HttpTransferRequest request;
    QCOMPARE(request.type, 0);
    QVERIFY(request.url.isNull());
    QVERIFY(RecordKit::nonZeroDefaultNumbers("HttpTransferRequest").isEmpty());
    QVERIFY(RecordKit::nonNullDefaultTexts("HttpTransferRequest").isEmpty());
}

void TestRecordsMessages::transferType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path"); // empty: the url stays as it was

    for (int type : { 1, 2, 3, 9, 13 })
        QTest::addRow("upload %d", type) << type << "/center/im/uploadFile.do";
    for (int type : { 4, 5, 6, 14 })
        QTest::addRow("download %d", type) << type << "/center/im/downloadObject.do";
    QTest::newRow("cloud download 10") << 10 << "/center/cloud/getDownloadUrl.do";
    // Covers the gaps between the handled numbers and one value beyond each end; setType stores
    // the number but leaves the url alone.
    for (int type : { 0, 7, 8, 11, 12, 15, -1 })
        QTest::addRow("other %d", type) << type << "";
}

void TestRecordsMessages::transferType()
{
    QFETCH(int, type);
    QFETCH(QString, path);

    HttpTransferRequest request = RecordKit::filled<HttpTransferRequest>(2);
    const QString before = request.url;
    // Copied before setType runs, to serve as the reference for the members that must not change.
    const HttpTransferRequest untouched = request;
    request.setType(type);
    QCOMPARE(request.type, type);
    if (path.isEmpty()) {
        QCOMPARE(request.url, before);
    } else {
        QVERIFY2(request.url.endsWith(path), qPrintable(request.url));
        QVERIFY(request.url.startsWith("http"));
    }
    // Nothing else changes.
    HttpTransferRequest expected = untouched;
    // Takes over the two members setType may change, so the dumps can differ only if it touched
    // something else.
    expected.type = request.type;
    expected.url = request.url;
    QCOMPARE(RecordKit::dumpOf(request), RecordKit::dumpOf(expected));
}

void TestRecordsMessages::transferTypeFollowsTheEnvironment()
{
    HttpTransferRequest production;
    production.setType(1);
    // Checked before a context is set, so a failure here leaves nothing to undo.
    QCOMPARE(production.url, getUrlCenterImUploadFile());

    AppContext context;
    context.setEnvironmentType(1); // SIT
    CommonFun::setAppContext(&context);
    HttpTransferRequest sit;
    sit.setType(1);
    // Has to be read while the SIT context is still set, or it would give the url of the other
    // environment.
    const QString sitUpload = getUrlCenterImUploadFile();
    // Cleared before the comparisons, since a failing QCOMPARE returns at once and would leave
    // CommonFun pointing at a context that died with this function.
    CommonFun::setAppContext(nullptr);

    QCOMPARE(sit.url, sitUpload);
    QVERIFY(sit.url != production.url);
    QVERIFY(sit.url.endsWith("/center/im/uploadFile.do"));
}

void TestRecordsMessages::concernMessageDefaults()
{
    // The attention and mention lists set every member of what they append;
    // a default record is all null texts, zero numbers and no flag.
    QVERIFY(RecordKit::nonNullDefaultTexts("ConcernMessageData").isEmpty());
    QVERIFY(RecordKit::nonZeroDefaultNumbers("ConcernMessageData").isEmpty());
    const QList<ConcernMessageData> list { RecordKit::filled<ConcernMessageData>(3) };
    const QVariant carried = QVariant::fromValue(list);
    // Looked up after the variant is made, which needs the list's metatype. Equal ids mean that
    // the written name and the C++ type lead to the same registration.
    QCOMPARE(QMetaType::type("QList<ConcernMessageData>"), carried.userType());
    QCOMPARE(RecordKit::dumpAny(carried.value<QList<ConcernMessageData>>()),
             RecordKit::dumpAny(list));
}

// The class declares Q_OBJECT in a .cpp file, so the moc output has to be included below, after
// the class definition.
TOVANE_TEST_MAIN(TestRecordsMessages, QCoreApplication)
#include "tst_records_messages.moc"
