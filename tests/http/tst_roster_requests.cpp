// What the contact client sends, as the service stand-in receives it: path,
// headers, cookie and the form body byte for byte, the monitor records filled
// at send time, and the time-out rule with its re-sends.
#include "constants/endpointregistry.h"
#include "contactclientkit.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "clienttestbench.h"
#include "testmain.h"

#include <QMetaMethod>
#include <QUrl>

using namespace HttpTestKit;

namespace {

// Goes into beginCase() before every test and comes back in request() as the value of the imAuthId
// cookie, so the two ends agree only while both use this constant.
const QString kAuthId = QStringLiteral("auth-59");
// Of the rows in request_data(), only getGroupList expects this type without a charset; the others
// expect the UTF-8 form below. The comparison is exact, so a charset added to the roster request
// would fail its row.
const QByteArray kFormType = "application/x-www-form-urlencoded";
const QByteArray kFormTypeUtf8 = "application/x-www-form-urlencoded; charset=UTF-8";

// Lengthens the session's own abort so that the client's m_timer runs out
// first; scaled like every time-out, 2.5 times the client's.
void lengthenSessionTimeout(HttpContactFun *client)
{
    // The session is looked up by type among the client's QObject children, so the client has to
    // own it in the object tree; findChild() gives null when there is none.
    client->findChild<CHttpSession *>()->setTimeout(25000);
}

} // namespace

// Qt Test runs the private slots in declaration order and takes the rows for each test from the
// slot of the same name with _data. init() and cleanup() surround each row, not just each
// function, so a row starts with its own case on the shared bench. Most tests script the replies
// first, let runContact() drive the client, then compare the signal, the received requests and the
// monitor samples.
class TestRosterRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void interface();
    void request_data();
    void request();
    void businessRecord_data();
    void businessRecord();
    void emptyBatchSendsNothing();
    void timeout_data();
    void timeout();
    void equalClocks_data();
    void equalClocks();

private:
    // Scripts `reply` on every contact endpoint.
    void scriptAll(const FakeReply &reply);
    // Returns what the service received on the contact host, in the order the tests compare it
    // with their expected bodies.
    QList<FakeRequest> contactRequests();

    // Must stay the first data member: the three references below are bound from it, and members
    // are initialised in declaration order. Placed after them, it would be used before its
    // constructor had run.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

// A failure here makes Qt Test skip all the test functions, so a bench that cannot start is
// reported once, with its own error text, and not once per row.
void TestRosterRequests::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// Runs before each data row, so a row does not depend on which rows ran before it.
void TestRosterRequests::init()
{
    m_bench.beginCase(kAuthId);
}

// Runs after failed rows as well. A false result from endCase() fails the row even when the checks
// in its body passed.
void TestRosterRequests::cleanup()
{
    QVERIFY(m_bench.endCase());
}

// Gives the same reply to all twenty endpoints, not just the one a row expects. A request sent to
// the wrong contact endpoint is then still answered and recorded, and the test fails on the path
// comparison with both paths shown.
void TestRosterRequests::scriptAll(const FakeReply &reply)
{
    const QString host = QUrl(getUrlCenterRosterGetRoster()).host();
    for (const QString &url : { getUrlCenterRosterGetRoster(),
                                getUrlCenterRosterCreateRosterGroup(),
                                getUrlCenterFriendCreateFriendGroup(),
                                getUrlCenterRosterRenameRosterGroup(),
                                getUrlCenterFriendRenameFriendGroup(),
                                getUrlCenterRosterRemoveRosterGroup(),
                                getUrlCenterFriendRemoveFriendGroup(),
                                getUrlCenterRosterCreateRosterItem(),
                                getUrlCenterRosterRemoveRosterItem(),
                                getUrlCenterRosterMoveRosterItem(),
                                getUrlCenterFriendMoveFriendItem(),
                                getUrlCenterRosterUpdateRosterItem(),
                                getUrlCenterRosterBatchCreateRosterItem(),
                                getUrlCenterFriendSearchUser(),
                                getUrlCenterFriendAddFriendRequest(),
                                getUrlCenterFriendRemoveFriend(),
                                getUrlCenterFriendGetFriendList(),
                                getUrlCenterFriendConfirmAddFriend(),
                                getUrlCenterFriendGetRequestStatus(),
                                getUrlCenterLabelGetUserLabel() }) {
        // contactRequests() asks for a single host, so each endpoint has to live on the roster's
        // host. An endpoint moved elsewhere would drop out of the counts, and this check reports
        // that first.
        QCOMPARE(QUrl(url).host(), host);
        m_environment.service().setReply(host, pathOf(url), reply);
    }
}

// The roster URL stands for the whole contact service here; scriptAll() has checked that the other
// endpoints share its host.
QList<FakeRequest> TestRosterRequests::contactRequests()
{
    return m_environment.service().requests(QUrl(getUrlCenterRosterGetRoster()).host());
}

// The facade and the plug-ins reach the client by these names, in this order.
void TestRosterRequests::interface()
{
    // Starting at methodOffset() leaves out what QObject itself declares. moc lists signals before
    // slots, each group in declaration order, and the two lists are compared element by element,
    // so reordering the header fails the test just as renaming does.
    const QMetaObject &meta = HttpContactFun::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("HttpContactFun"));
    QStringList signalList;
    QStringList slotList;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QStringList parameters;
        // Each parameter becomes its type, a space and its name, joined by commas without a space,
        // as in "signal_friendMoved(bool bSuccess,QString frdjid,...)". The names come from the
        // header's declarations, so renaming a parameter there also shows up here.
        for (int p = 0; p < method.parameterCount(); ++p)
            parameters << QString::fromLatin1(method.parameterTypes().at(p) + ' '
                                              + method.parameterNames().at(p));
        const QString text = QString::fromLatin1(method.name()) + QLatin1Char('(')
            + parameters.join(QLatin1Char(',')) + QLatin1Char(')');
        (method.methodType() == QMetaMethod::Signal ? signalList : slotList) << text;
    }
    // A default argument on a signal or slot would add an entry as well, since moc records a
    // shorter clone of the method for each one.
    const QStringList expectedSignals {
        "signal_GroupList(GroupInfoList grouplist,int nVersion)",
        "signal_getGroupFail(int nStatusCode)",
        "signal_groupCreated(bool bSuccess,QString groupname,QString groupid,bool bInnerGroup,"
        "int nStatusCode)",
        "signal_groupNameChanged(bool bSuccess,QString strGroupNameId,QString groupname,"
        "bool bInnerGroup,int nStatusCode)",
        "signal_groupDeleted(bool bSuccess,QString strGroupId,bool bInnerGroup,int nStatusCode)",
        "signal_friendAdded(QString frdjid,QString remarkname,QString groupid,"
        "QString strGroupName,bool bInnerFriend)",
        "signal_addFriendFail(QString frdjid,QString remarkname,QString groupid,"
        "QString strGroupName,int nStatusCode)",
        "signal_friendDeleted(QString frdjid)",
        "signal_delFriendFail(QString frdjid,int nStatusCode)",
        "signal_friendMoved(bool bSuccess,QString frdjid,QString oldgroupId,QString newgroupId,"
        "bool bInnerGroup,int nStatusCode)",
        "signal_remarkNameChanged(QString frdjid,QString remarkname)",
        "signal_changeRemarkNameFail(QString frdjid,QString remarkname,int nStatusCode)",
        "signal_friendBatchAdded(QStringList userIdToAdd,QString groupid,QString strGroupName)",
        "signal_batchAddFriendFail(QStringList userIdToAdd,QString groupid,QString strGroupName,"
        "int nStatusCode)",
        "signal_searchOutsideFriend(QList<SearchOutsideFriendData> searchData,bool bSuccess,"
        "int nErrorCode)",
        "signal_addOutsideFriend(QString strUid,bool bSuccess,int nCode)",
        "signal_deleteOutsideFriend(QString strUid,bool bSuccess)",
        "signal_getOutsideFriendList(GroupInfoList grouplist,int nVersion,bool bSuccess)",
        "signal_confirmOutsideFriend(QString strInviteRequestId,int nConfirmStatus,bool bSuccess,"
        "int nCode)",
        "signal_getRequestStatus(bool bSuccess,QMap<QString,int> mapData)",
        "signal_getUserLabel(QString strFrdUid,int nCount,bool bExist)",
    };
    QCOMPARE(signalList, expectedSignals);
    // Whatever is not a signal lands in this list, so a new Q_INVOKABLE method would have to be
    // added here too.
    const QStringList expectedSlots {
        "slot_getGroupList(QNetworkReply* reply)",
        "slot_createGroup(QNetworkReply* reply)",
        "slot_changeGroupName(QNetworkReply* reply)",
        "slot_deleteGroup(QNetworkReply* reply)",
        "slot_addFriend(QNetworkReply* reply)",
        "slot_deleteFriend(QNetworkReply* reply)",
        "slot_moveFriend(QNetworkReply* reply)",
        "slot_changeRemark(QNetworkReply* reply)",
        "slot_batchAddFriend(QNetworkReply* pReply)",
        "slot_timeout()",
        "slot_searchOutsideFriend(QNetworkReply* pReply)",
        "slot_addOutsideFriend(QNetworkReply* pReply)",
        "slot_deleteOutsideFriend(QNetworkReply* pReply)",
        "slot_getOutsideFriendList(QNetworkReply* pReply)",
        "slot_confirmOutsideFriend(QNetworkReply* pReply)",
        "slot_getRequestStatus(QNetworkReply* pReply)",
        "slot_getUserLabel(QNetworkReply* pReply)",
    };
    QCOMPARE(slotList, expectedSlots);
}

void TestRosterRequests::request_data()
{
    // The rows below must stream their values in this column order and with exactly these types;
    // request() then fetches them by column name.
    QTest::addColumn<ContactStart>("start");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    // Holds the characters that could break a form body: a bare & would start a new field, = would
    // split one, + would be read as a space and % would start an escape. The encoded form is the
    // UTF-8 bytes in order: 好 is E5 A5 BD, 友 is E5 8F 8B, then %20, %26, %3D, %2B and %25.
    const QString tricky = QStringLiteral("好友 &=+%");
    const QByteArray trickyEncoded = "%E5%A5%BD%E5%8F%8B%20%26%3D%2B%25";

    QTest::newRow("getGroupList") << ContactStart([](HttpContactFun *c) { c->getGroupList(25); })
                                  << getUrlCenterRosterGetRoster() << kFormType
                                  << QByteArray("version=25");
    // The last argument picks the endpoint: true goes to the roster path, false to the friend
    // path. The body has the same form for both and does not carry the flag.
    QTest::newRow("createGroup, roster")
        << ContactStart([](HttpContactFun *c) { c->createGroup("My group", true); })
        << getUrlCenterRosterCreateRosterGroup() << kFormTypeUtf8
        << QByteArray("groupName=My%20group");
    // The lambda captures by copy because it runs in request(), after this function has returned;
    // a captured reference to the local string would dangle by then.
    QTest::newRow("createGroup, friends, marks")
        << ContactStart([=](HttpContactFun *c) { c->createGroup(tricky, false); })
        << getUrlCenterFriendCreateFriendGroup() << kFormTypeUtf8 << "groupName=" + trickyEncoded;
    QTest::newRow("changeGroupName, roster")
        << ContactStart([](HttpContactFun *c) { c->changeGroupName("g1", "新名", true); })
        << getUrlCenterRosterRenameRosterGroup() << kFormTypeUtf8
        << QByteArray("groupId=g1&newGroupName=%E6%96%B0%E5%90%8D");
    // Hyphen, dot, underscore and tilde are unreserved in URLs and have to arrive unescaped, while
    // the slash in the "g/2" row below becomes %2F.
    QTest::newRow("changeGroupName, friends")
        << ContactStart([](HttpContactFun *c) { c->changeGroupName("g-1.x_~", "n", false); })
        << getUrlCenterFriendRenameFriendGroup() << kFormTypeUtf8
        << QByteArray("groupId=g-1.x_~&newGroupName=n");
    QTest::newRow("deleteGroup, roster")
        << ContactStart([](HttpContactFun *c) { c->deleteGroup("g1", true); })
        << getUrlCenterRosterRemoveRosterGroup() << kFormTypeUtf8 << QByteArray("groupId=g1");
    QTest::newRow("deleteGroup, friends")
        << ContactStart([](HttpContactFun *c) { c->deleteGroup("g/2", false); })
        << getUrlCenterFriendRemoveFriendGroup() << kFormTypeUtf8 << QByteArray("groupId=g%2F2");
    // The body puts the group before the user, unlike the argument order of addFriend(), and ends
    // with opResource=pc, which no argument supplies.
    QTest::newRow("addFriend")
        << ContactStart([](HttpContactFun *c) { c->addFriend("u1", "Tom", "g1", "My group"); })
        << getUrlCenterRosterCreateRosterItem() << kFormTypeUtf8
        << QByteArray("groupId=g1&groupName=My%20group&userIdToAdd=u1&nickNameToAdd=Tom"
                      "&opResource=pc");
    // An empty group id still sends its key, as "groupId=", in contrast to the optional fields of
    // addOutsideFriend().
    QTest::newRow("addFriend, marks")
        << ContactStart([=](HttpContactFun *c) { c->addFriend("u1", tricky, "", tricky); })
        << getUrlCenterRosterCreateRosterItem() << kFormTypeUtf8
        << "groupId=&groupName=" + trickyEncoded + "&userIdToAdd=u1&nickNameToAdd=" + trickyEncoded
            + "&opResource=pc";
    QTest::newRow("deleteFriend") << ContactStart([](HttpContactFun *c) { c->deleteFriend("u1"); })
                                  << getUrlCenterRosterRemoveRosterItem() << kFormTypeUtf8
                                  << QByteArray("userIdToDel=u1");
    // Several ids travel as one string joined by underscores, which passes through unescaped.
    QTest::newRow("moveFriend, roster")
        << ContactStart([](HttpContactFun *c) { c->moveFriend("u1_u2", "g1", "g2", true); })
        << getUrlCenterRosterMoveRosterItem() << kFormTypeUtf8
        << QByteArray("userIdsToMove=u1_u2&oldGroupId=g1&newGroupId=g2");
    QTest::newRow("moveFriend, friends")
        << ContactStart([](HttpContactFun *c) { c->moveFriend("u1", "", "g2", false); })
        << getUrlCenterFriendMoveFriendItem() << kFormTypeUtf8
        << QByteArray("userIdsToMove=u1&oldGroupId=&newGroupId=g2");
    // The body carries the third argument, u1, and not the first, u1@im.
    QTest::newRow("changeRemarkName, marks")
        << ContactStart([=](HttpContactFun *c) { c->changeRemarkName("u1@im", tricky, "u1"); })
        << getUrlCenterRosterUpdateRosterItem() << kFormTypeUtf8
        << "userIdToEdit=u1&newNickName=" + trickyEncoded;
    QTest::newRow("batchAddFriend, an empty id")
        << ContactStart([](HttpContactFun *c) {
               // The empty id is dropped before joining: a and b give "a_b", where keeping it
               // would give "a__b".
               c->batchAddFriend({ "a", "", "b" }, "g1", "G");
           })
        << getUrlCenterRosterBatchCreateRosterItem() << kFormTypeUtf8
        << QByteArray("groupId=g1&groupName=G&userIdToAdd=a_b&opResource=pc");
    QTest::newRow("searchOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->searchOutsideFriend("张三"); })
        << getUrlCenterFriendSearchUser() << kFormTypeUtf8
        << QByteArray("searchText=%E5%BC%A0%E4%B8%89");
    // An empty group id and nickname leave out their keys altogether. The next row shows that an
    // empty reason is still sent as "reason=", and that the optional pair comes last.
    QTest::newRow("addOutsideFriend, no group or nickname")
        << ContactStart([](HttpContactFun *c) { c->addOutsideFriend("f1", "hi there", "", ""); })
        << getUrlCenterFriendAddFriendRequest() << kFormTypeUtf8
        << QByteArray("friendUserId=f1&reason=hi%20there");
    QTest::newRow("addOutsideFriend, all fields")
        << ContactStart([](HttpContactFun *c) { c->addOutsideFriend("f1", "", "g1", "N+1"); })
        << getUrlCenterFriendAddFriendRequest() << kFormTypeUtf8
        << QByteArray("friendUserId=f1&reason=&groupId=g1&nickName=N%2B1");
    QTest::newRow("deleteOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->deleteOutsideFriend("f1", "pc"); })
        << getUrlCenterFriendRemoveFriend() << kFormTypeUtf8
        << QByteArray("friendUserId=f1&opResource=pc");
    QTest::newRow("getOutsideFriendList")
        << ContactStart([](HttpContactFun *c) { c->getOutsideFriendList(7); })
        << getUrlCenterFriendGetFriendList() << kFormTypeUtf8 << QByteArray("version=7");
    QTest::newRow("confirmOutsideFriend, no group or nickname")
        << ContactStart([](HttpContactFun *c) { c->confirmOutsideFriend("r1", 1, "", "", "pc"); })
        << getUrlCenterFriendConfirmAddFriend() << kFormTypeUtf8
        << QByteArray("inviteRequestId=r1&status=1&opResource=pc");
    // The status goes out as a plain signed number, so -2 arrives as "-2". The optional group and
    // nickname follow opResource, and the space in the id becomes %20.
    QTest::newRow("confirmOutsideFriend, all fields")
        << ContactStart(
               [](HttpContactFun *c) { c->confirmOutsideFriend("r 1", -2, "g1", "张", "pc"); })
        << getUrlCenterFriendConfirmAddFriend() << kFormTypeUtf8
        << QByteArray(
               "inviteRequestId=r%201&status=-2&opResource=pc&groupId=g1&nickName=%E5%BC%A0");
    // The ids are joined by a comma and then encoded as one value: "1,2" arrives as "1%2C2".
    QTest::newRow("getRequestStatus") << ContactStart([](HttpContactFun *c) {
        c->getRequestStatus({ "1", "2" });
    }) << getUrlCenterFriendGetRequestStatus()
                                      << kFormTypeUtf8 << QByteArray("requestIdList=1%2C2");
    QTest::newRow("getUserLabel") << ContactStart([](HttpContactFun *c) { c->getUserLabel("u1"); })
                                  << getUrlCenterLabelGetUserLabel() << kFormTypeUtf8
                                  << QByteArray("userId=u1");
}

void TestRosterRequests::request()
{
    QFETCH(ContactStart, start);
    QFETCH(QString, url);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    scriptAll(FakeReply::json(R"({"code":0})"));

    ContactResult result;
    runContact(start, &result);
    QCOMPARE(result.signalCount, 1);

    const QList<FakeRequest> requests = contactRequests();
    // Has to pass before at(0) is used; QCOMPARE leaves the function on a mismatch, so an empty
    // list is not indexed.
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, pathOf(url));
    QCOMPARE(request.header("Content-Type"), contentType);
    QCOMPARE(request.header("User-Agent"), QByteArray("PcClient"));
    QCOMPARE(request.cookie("imAuthId"), kAuthId.toLatin1());
    QCOMPARE(request.body, body);

    // The sample waits in the batch with the body, except the roster's.
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, url);
    QCOMPARE(samples.at(0).status, QStringLiteral("200"));
    // Expected bodies are already percent-encoded and so pure ASCII, which makes the Latin-1
    // conversion lossless.
    const bool roster = url == getUrlCenterRosterGetRoster();
    QCOMPARE(samples.at(0).requestBody, roster ? QString() : QString::fromLatin1(body));
}

void TestRosterRequests::businessRecord_data()
{
    QTest::addColumn<ContactStart>("start");
    QTest::addColumn<QString>("url");
    // This code only shapes the scripted reply. Each row has a different non-zero one, and the
    // record itself is checked for its interface and fixed names, not for the number.
    QTest::addColumn<int>("code");

    QTest::newRow("createGroup") << ContactStart(
        [](HttpContactFun *c) { c->createGroup("G", false); })
                                 << getUrlCenterFriendCreateFriendGroup() << 3;
    QTest::newRow("changeGroupName")
        << ContactStart([](HttpContactFun *c) { c->changeGroupName("g1", "G", true); })
        << getUrlCenterRosterRenameRosterGroup() << 5;
    QTest::newRow("deleteGroup") << ContactStart(
        [](HttpContactFun *c) { c->deleteGroup("g1", true); })
                                 << getUrlCenterRosterRemoveRosterGroup() << 10;
    QTest::newRow("moveFriend") << ContactStart(
        [](HttpContactFun *c) { c->moveFriend("u1", "g1", "g2", false); })
                                << getUrlCenterFriendMoveFriendItem() << 9;
    QTest::newRow("addOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->addOutsideFriend("f1", "r", "", ""); })
        << getUrlCenterFriendAddFriendRequest() << 11;
    QTest::newRow("deleteOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->deleteOutsideFriend("f1", "pc"); })
        << getUrlCenterFriendRemoveFriend() << 1;
    QTest::newRow("getOutsideFriendList")
        << ContactStart([](HttpContactFun *c) { c->getOutsideFriendList(0); })
        << getUrlCenterFriendGetFriendList() << 99999;
    QTest::newRow("confirmOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->confirmOutsideFriend("r1", 1, "", "", "pc"); })
        << getUrlCenterFriendConfirmAddFriend() << 12;
}

// The eight operations that may report a business error fill its record
// when they send.
void TestRosterRequests::businessRecord()
{
    QFETCH(ContactStart, start);
    QFETCH(QString, url);
    QFETCH(int, code);
    // For code 3 the pieces join to {"code":3}.
    scriptAll(FakeReply::json(QByteArray(R"({"code":)") + QByteArray::number(code) + "}"));

    ContactResult result;
    runContact(start, &result);
    QCOMPARE(result.signalCount, 1);
    // The records are read only once the monitor is idle; reading earlier could miss one still on
    // its way.
    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("friend"));
    QCOMPARE(errors.at(0).value("activityName").toString(), QStringLiteral("Personalfriend"));
    // For operations with two endpoints the record must name the one the flag chose: createGroup
    // with false expects the friend URL, deleteGroup with true the roster URL.
    QCOMPARE(errors.at(0).value("errorInterface").toString(), url);
    // The time differs on every run, so only its presence is checked.
    QVERIFY(!errors.at(0).value("logTime").toString().isEmpty());
}

// An empty id list ends the call without a request, a monitor sample or a signal, so a caller
// waiting for signal_friendBatchAdded or signal_batchAddFriendFail gets neither. The replies are
// scripted all the same, so a request sent by mistake would be answered and then counted.
void TestRosterRequests::emptyBatchSendsNothing()
{
    scriptAll(FakeReply::json(R"({"code":0})"));
    ContactResult result;
    runContact([](HttpContactFun *c) { c->batchAddFriend({}, "g1", "G"); }, &result);
    QCOMPARE(result.signalCount, 0);
    QCOMPARE(contactRequests().size(), 0);
    QCOMPARE(m_monitor.samples().size(), 0);
}

void TestRosterRequests::timeout_data()
{
    // kind is the m_funType value expected in the time-out log line. bodies holds one entry per
    // expected send, in order, and timeouts is the number of times slot_timeout() must run,
    // checked against both the log and the monitor.
    QTest::addColumn<ContactStart>("start");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArrayList>("bodies");
    QTest::addColumn<int>("timeouts");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");

    const QByteArray addBody
        = "groupId=g1&groupName=G&userIdToAdd=u1&nickNameToAdd=Tom&opResource=pc";
    // Four sends, the first and three repeats, each run out, which makes four time-outs. Only the
    // last one gives the failure signal, which returns the original arguments with status 0.
    QTest::newRow("addFriend, re-sent three times")
        << ContactStart([](HttpContactFun *c) { c->addFriend("u1", "Tom", "g1", "G"); }) << 5
        << getUrlCenterRosterCreateRosterItem()
        << QByteArrayList { addBody, addBody, addBody, addBody } << 4 << "signal_addFriendFail"
        << QVariantList { "u1", "Tom", "g1", "G", 0 };
    QTest::newRow("deleteFriend, re-sent three times")
        << ContactStart([](HttpContactFun *c) { c->deleteFriend("u1"); }) << 6
        << getUrlCenterRosterRemoveRosterItem() << repeated(4, "userIdToDel=u1") << 4
        << "signal_delFriendFail" << QVariantList { "u1", 0 };
    // Only the first request carries the caller's version 25; the three repeats ask for version 0.
    QTest::newRow("getGroupList, re-sent for version 0")
        << ContactStart([](HttpContactFun *c) { c->getGroupList(25); }) << 0
        << getUrlCenterRosterGetRoster()
        << QByteArrayList { "version=25", "version=0", "version=0", "version=0" } << 4
        << "signal_getGroupFail" << QVariantList { 0 };
    // The repeats must keep the friend path and not fall back to the roster's. The failure signal
    // leaves both the group name and the id empty, although "G" was asked for.
    QTest::newRow("createGroup of friends, re-sent to the friend path")
        << ContactStart([](HttpContactFun *c) { c->createGroup("G", false); }) << 2
        << getUrlCenterFriendCreateFriendGroup() << repeated(4, "groupName=G") << 4
        << "signal_groupCreated" << QVariantList { false, "", "", false, 0 };

    // Sent once; the session's own abort then gives the result.
    QTest::newRow("changeGroupName")
        << ContactStart([](HttpContactFun *c) { c->changeGroupName("g1", "N", true); }) << 3
        << getUrlCenterRosterRenameRosterGroup() << QByteArrayList { "groupId=g1&newGroupName=N" }
        << 1 << "signal_groupNameChanged" << QVariantList { false, "g1", "N", true, 0 };
    QTest::newRow("searchOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->searchOutsideFriend("x"); }) << 10
        << getUrlCenterFriendSearchUser() << QByteArrayList { "searchText=x" } << 1
        << "signal_searchOutsideFriend" << QVariantList { QVariantList(), false, -1 };
    QTest::newRow("addOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->addOutsideFriend("f1", "r", "", ""); }) << 11
        << getUrlCenterFriendAddFriendRequest() << QByteArrayList { "friendUserId=f1&reason=r" }
        << 1 << "signal_addOutsideFriend" << QVariantList { "f1", false, -1 };
    QTest::newRow("deleteOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->deleteOutsideFriend("f1", "pc"); }) << 12
        << getUrlCenterFriendRemoveFriend() << QByteArrayList { "friendUserId=f1&opResource=pc" }
        << 1 << "signal_deleteOutsideFriend" << QVariantList { "f1", false };
    // On failure the signal reports version 0, not the 3 that was requested.
    QTest::newRow("getOutsideFriendList")
        << ContactStart([](HttpContactFun *c) { c->getOutsideFriendList(3); }) << 13
        << getUrlCenterFriendGetFriendList() << QByteArrayList { "version=3" } << 1
        << "signal_getOutsideFriendList" << QVariantList { QVariantList(), 0, false };
    QTest::newRow("confirmOutsideFriend")
        << ContactStart([](HttpContactFun *c) { c->confirmOutsideFriend("r1", 1, "", "", "pc"); })
        << 14 << getUrlCenterFriendConfirmAddFriend()
        << QByteArrayList { "inviteRequestId=r1&status=1&opResource=pc" } << 1
        << "signal_confirmOutsideFriend" << QVariantList { "r1", 1, false, -1 };
    // Here the timer does run, but with kind -1, so the expected log text is
    // "m_count=1m_funType=-1".
    QTest::newRow("getRequestStatus")
        << ContactStart([](HttpContactFun *c) { c->getRequestStatus({ "1" }); }) << -1
        << getUrlCenterFriendGetRequestStatus() << QByteArrayList { "requestIdList=1" } << 1
        << "signal_getRequestStatus" << QVariantList { false, QVariantMap() };
    // With zero time-outs expected, the loop in timeout() requires that none of the four log lines
    // appears; the failure signal comes from the session's abort alone.
    QTest::newRow("getUserLabel runs no timer")
        << ContactStart([](HttpContactFun *c) { c->getUserLabel("u1"); }) << -1
        << getUrlCenterLabelGetUserLabel() << QByteArrayList { "userId=u1" } << 0
        << "signal_getUserLabel" << QVariantList { "u1", 0, false };
}

// The session's own abort is lengthened, so m_timer runs out first.
void TestRosterRequests::timeout()
{
    QFETCH(ContactStart, start);
    QFETCH(int, kind);
    QFETCH(QString, url);
    QFETCH(QByteArrayList, bodies);
    QFETCH(int, timeouts);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    // No reply completes, so only the two clocks can end a request.
    scriptAll(FakeReply::stall());

    ContactResult result;
    runContact(start, &result, lengthenSessionTimeout);
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.signal, signal);
    QCOMPARE(result.arguments, arguments);

    const QList<FakeRequest> requests = contactRequests();
    // Checked before the loop because it indexes bodies by the request's position.
    QCOMPARE(requests.size(), bodies.size());
    for (int i = 0; i < requests.size(); ++i) {
        QCOMPARE(requests.at(i).path, pathOf(url));
        QCOMPARE(requests.at(i).body, bodies.at(i));
    }

    const QStringList lines = m_log.linesSinceMark();
    // The log text has no separator between the two values, as in "m_count=2m_funType=5". All four
    // counts are tried for every row: those up to timeouts must be logged as errors and the higher
    // ones must be absent, so a row expecting one time-out also fails if a second occurs.
    for (int count = 1; count <= 4; ++count) {
        const QString line = QStringLiteral("HttpContactFun::slot_timeout(),m_count=%1m_funType=%2")
                                 .arg(count)
                                 .arg(kind);
        const bool logged = std::any_of(lines.begin(), lines.end(), [&](const QString &text) {
            return text.contains(QStringLiteral("[ERROR]")) && text.contains(line);
        });
        QVERIFY2(logged == (count <= timeouts), qPrintable(line));
    }

    WAIT_VERIFY(m_monitor.idle());
    // Other samples may be present, such as one for the session's abort, so only those with code
    // 103 are counted. Each sample, whatever its code, must still name the row's URL.
    int timeoutSamples = 0;
    for (const MonitorWatch::Sample &sample : m_monitor.samples()) {
        QCOMPARE(sample.url, url);
        if (sample.errorCode == QLatin1String("103")) {
            QCOMPARE(sample.errorText, QStringLiteral("Http请求超时!"));
            ++timeoutSamples;
        }
    }
    QCOMPARE(timeoutSamples, timeouts);
}

void TestRosterRequests::equalClocks_data()
{
    QTest::addColumn<ContactStart>("start");
    QTest::addColumn<int>("sends");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");

    // The failure signal has an empty group id, not the "g1" that was passed in.
    QTest::newRow("a write fails once")
        << ContactStart([](HttpContactFun *c) { c->deleteGroup("g1", true); }) << 1
        << "signal_groupDeleted" << QVariantList { false, "", true, 0 };
    // The roster is requested four times here too, though slot_timeout() does not run, so its
    // repeats do not depend on m_timer.
    QTest::newRow("the roster is asked four times")
        << ContactStart([](HttpContactFun *c) { c->getGroupList(9); }) << 4 << "signal_getGroupFail"
        << QVariantList { 0 };
}

// With both clocks as they are, the session's abort comes first and reaches
// the reply slot.
void TestRosterRequests::equalClocks()
{
    QFETCH(ContactStart, start);
    QFETCH(int, sends);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    scriptAll(FakeReply::stall());

    ContactResult result;
    // Unlike timeout(), this passes no hook to runContact(), so the session keeps its own
    // time-out.
    runContact(start, &result);
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.signal, signal);
    QCOMPARE(result.arguments, arguments);
    QCOMPARE(contactRequests().size(), sends);
    // Proves which clock won: the text must not be logged at all, while timeout() expects it for
    // each run of m_timer.
    QCOMPARE(m_log.count(QStringLiteral("slot_timeout()")), 0);
}

// The class is declared in a .cpp file with Q_OBJECT, so moc's output has to be included below,
// after the class definition.
TOVANE_TEST_MAIN(TestRosterRequests, QCoreApplication)
#include "tst_roster_requests.moc"
