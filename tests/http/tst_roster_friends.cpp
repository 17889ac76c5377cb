// The replies of the outside-friend, search, request-state and label
// operations through the service stand-in: each ends in one result, with the
// business errors of refused requests and no passport calls.
#include "constants/endpointregistry.h"
#include "contactclientkit.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "clienttestbench.h"
#include "testmain.h"

#include <QUrl>

using namespace HttpTestKit;

namespace {

// code(3) gives the body {"code":3}: a code and no data member, which several rows rely on to test
// a reply without data.
FakeReply code(int value)
{
    return FakeReply::json(R"({"code":)" + QByteArray::number(value) + "}");
}

} // namespace

// One data-driven test. A row names an operation, the reply the service gives to it, and the
// signal, arguments, error tag and log text that must follow; reply() runs the operation and
// checks them in that order. The bench is started once and brackets each row with beginCase() and
// endCase().
class TestRosterFriends : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reply_data();
    void reply();

private:
    // Must stay ahead of the references below: members are initialised in the order of
    // declaration, and these are bound to parts of the bench.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestRosterFriends::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestRosterFriends::init()
{
    m_bench.beginCase();
}

void TestRosterFriends::cleanup()
{
    // Qt Test calls cleanup() after a failed row as well, so beginCase() is always paired with
    // endCase(); a false result here fails the row.
    QVERIFY(m_bench.endCase());
}

void TestRosterFriends::reply_data()
{
    QTest::addColumn<ContactStart>("start");
    QTest::addColumn<QString>("url");
    QTest::addColumn<FakeReply>("answer");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    // Empty when no business error may be reported; reply() then expects the error list to be
    // empty.
    QTest::addColumn<QString>("tag");
    // A text that must be in the log exactly once. Empty means the log is not checked for one, not
    // that nothing was logged.
    QTest::addColumn<QString>("logLine");

    const FakeReply noLocation = FakeReply().setStatus(302);
    // The body reports success on purpose. The rows using this reply still expect a failure, so
    // the status has to be judged before the code.
    const FakeReply expired = FakeReply::json(R"({"code":0})").setStatus(480);
    const FakeReply notJson = FakeReply().setBody("not json");
    const QString network = QStringLiteral("networkerror=");
    // Looked up word for word in the log, so it has to match the client's text to the letter.
    const QString unparsed = QStringLiteral("JsonString prase error!");

    const ContactStart confirm
        = [](HttpContactFun *c) { c->confirmOutsideFriend("r1", 1, "", "", "pc"); };
    const QString confirmUrl = getUrlCenterFriendConfirmAddFriend();
    // The operation sends status 1 and a success reports 2. The refused and failed rows below
    // expect the 1 as it was sent.
    QTest::newRow("confirm: done, the status sent plus one")
        << confirm << confirmUrl << code(0) << "signal_confirmOutsideFriend"
        << QVariantList { "r1", 2, true, 0 } << QString() << QString();
    // Codes 6 and 11 share one tag. Code 2 has none: the refusal reaches the caller in the signal,
    // but no business error goes to the monitor.
    const QList<QPair<int, const char *>> confirmTags {
        { 3, "lumex-friend-20007" },  { 6, "lumex-friend-20008" },  { 11, "lumex-friend-20008" },
        { 12, "lumex-friend-20009" }, { 14, "lumex-friend-20010" }, { 2, "" }
    };
    for (const auto &refusal : confirmTags)
        QTest::addRow("confirm: code %d", refusal.first)
            << confirm << confirmUrl << code(refusal.first) << "signal_confirmOutsideFriend"
            << QVariantList { "r1", 1, false, refusal.first } << QString(refusal.second)
            << QString();
    // A code of -1 in the signal means that none could be taken from the reply. The same value is
    // expected for a body that is not JSON and for a code sent as text.
    QTest::newRow("confirm: 302, no passport call")
        << confirm << confirmUrl << noLocation << "signal_confirmOutsideFriend"
        << QVariantList { "r1", 1, false, -1 } << QString() << network;
    QTest::newRow("confirm: not JSON")
        << confirm << confirmUrl << notJson << "signal_confirmOutsideFriend"
        << QVariantList { "r1", 1, false, -1 } << QString() << unparsed;
    QTest::newRow("confirm: code as text")
        << confirm << confirmUrl << FakeReply::json(R"({"code":"0"})")
        << "signal_confirmOutsideFriend" << QVariantList { "r1", 1, false, -1 } << QString()
        << QString();

    const ContactStart add = [](HttpContactFun *c) { c->addOutsideFriend("f1", "r", "", ""); };
    const QString addUrl = getUrlCenterFriendAddFriendRequest();
    // The service may leave the code out: it reads as 0.
    QTest::newRow("add: no code") << add << addUrl << FakeReply::json("{}")
                                  << "signal_addOutsideFriend" << QVariantList { "f1", true, 0 }
                                  << QString() << QString();
    // As with confirm, 6 and 11 share a tag, and the last entry, 7, is a refusal that is passed on
    // without a business error.
    const QList<QPair<int, const char *>> addTags { { 1, "lumex-friend-20001" },
                                                    { 3, "lumex-friend-20002" },
                                                    { 6, "lumex-friend-20003" },
                                                    { 11, "lumex-friend-20003" },
                                                    { 7, "" } };
    for (const auto &refusal : addTags)
        QTest::addRow("add: code %d", refusal.first)
            << add << addUrl << code(refusal.first) << "signal_addOutsideFriend"
            << QVariantList { "f1", false, refusal.first } << QString(refusal.second) << QString();
    QTest::newRow("add: 302, no passport call")
        << add << addUrl << noLocation << "signal_addOutsideFriend"
        << QVariantList { "f1", false, -1 } << QString() << network;
    QTest::newRow("add: 480, no passport call")
        << add << addUrl << expired << "signal_addOutsideFriend" << QVariantList { "f1", false, -1 }
        << QString() << network;
    // The connection ends without an answer, so there is neither status nor body. reply() treats
    // this row apart when it counts requests and checks the sample.
    QTest::newRow("add: dropped") << add << addUrl << FakeReply::drop() << "signal_addOutsideFriend"
                                  << QVariantList { "f1", false, -1 } << QString() << network;

    const ContactStart remove = [](HttpContactFun *c) { c->deleteOutsideFriend("f1", "pc"); };
    const QString removeUrl = getUrlCenterFriendRemoveFriend();
    QTest::newRow("delete: done") << remove << removeUrl << code(0) << "signal_deleteOutsideFriend"
                                  << QVariantList { "f1", true } << QString() << QString();
    // The signal carries just the id and a flag, so codes 1 and 2 look alike to the caller; the
    // tag alone tells them apart.
    QTest::newRow("delete: code 1")
        << remove << removeUrl << code(1) << "signal_deleteOutsideFriend"
        << QVariantList { "f1", false } << QStringLiteral("lumex-friend-20004") << QString();
    QTest::newRow("delete: code 2")
        << remove << removeUrl << code(2) << "signal_deleteOutsideFriend"
        << QVariantList { "f1", false } << QString() << QString();
    QTest::newRow("delete: 500") << remove << removeUrl << FakeReply().setStatus(500)
                                 << "signal_deleteOutsideFriend" << QVariantList { "f1", false }
                                 << QString() << network;

    const ContactStart friends = [](HttpContactFun *c) { c->getOutsideFriendList(3); };
    const QString friendsUrl = getUrlCenterFriendGetFriendList();
    // What a failed reading delivers: no groups, version 0 and false. A successful one has the
    // version of the reply in second place, such as the 8 below.
    const QVariantList noFriends { QVariantList(), 0, false };
    // The signal orders a group as id, count, name and members, and a member as nickname and id,
    // which is not the order of the JSON. The second group shows that an empty name and an empty
    // member list are kept.
    QTest::newRow("friend list: two groups")
        << friends << friendsUrl
        << FakeReply::json(R"({"code":0,"data":{"version":8,"friendGroups":[
               {"groupId":"f1","groupName":"伙伴","friendCount":2,"friendItems":[
                   {"nickName":"甲","userId":"x1"},{"nickName":"乙","userId":"x2"}]},
               {"groupId":"f2","groupName":"","friendCount":0,"friendItems":[]}]}})")
        << "signal_getOutsideFriendList"
        << QVariantList { QVariantList {
                              QVariant(QVariantList {
                                  "f1", 2, "伙伴",
                                  QVariantList { QVariant(QVariantList { "甲", "x1" }),
                                                 QVariant(QVariantList { "乙", "x2" }) } }),
                              QVariant(QVariantList { "f2", 0, "", QVariantList() }) },
                          8, true }
        << QString() << QString();
    // Unlike in "add: no code", a missing code is a failure for this operation.
    QTest::newRow("friend list: no code")
        << friends << friendsUrl << FakeReply::json("{}") << "signal_getOutsideFriendList"
        << noFriends << QString() << QString();
    QTest::newRow("friend list: code 10001")
        << friends << friendsUrl << code(10001) << "signal_getOutsideFriendList" << noFriends
        << QStringLiteral("lumex-friend-20005") << QString();
    QTest::newRow("friend list: code 99999")
        << friends << friendsUrl << code(99999) << "signal_getOutsideFriendList" << noFriends
        << QStringLiteral("lumex-friend-20006") << QString();
    // No log text is asked for here, while the same body in the confirm row must leave the parse
    // message.
    QTest::newRow("friend list: not JSON")
        << friends << friendsUrl << notJson << "signal_getOutsideFriendList" << noFriends
        << QString() << QString();
    QTest::newRow("friend list: 480")
        << friends << friendsUrl << expired << "signal_getOutsideFriendList" << noFriends
        << QString() << network;

    const ContactStart search = [](HttpContactFun *c) { c->searchOutsideFriend("张"); };
    const QString searchUrl = getUrlCenterFriendSearchUser();
    // The flag in second place tells whether there was a dataList, not whether the code was 0:
    // without data or without dataList it is false, with an empty dataList it is true, and the
    // code is 0 in these three rows.
    QTest::newRow("search: empty data")
        << search << searchUrl << FakeReply::json(R"({"code":0,"data":{}})")
        << "signal_searchOutsideFriend" << QVariantList { QVariantList(), false, 0 } << QString()
        << QString();
    QTest::newRow("search: no data")
        << search << searchUrl << code(0) << "signal_searchOutsideFriend"
        << QVariantList { QVariantList(), false, 0 } << QString() << QString();
    QTest::newRow("search: empty dataList")
        << search << searchUrl << FakeReply::json(R"({"code":0,"data":{"dataList":[]}})")
        << "signal_searchOutsideFriend" << QVariantList { QVariantList(), true, 0 } << QString()
        << QString();
    // A hit is delivered as photo name, user id, nickname, picture path, company name, a flag,
    // auth type, company code and another flag. An empty photo name is replaced by the default
    // picture in both the name and the path.
    const QVariantList emptyPhoto { kDefaultHead, "x1", "甲", kDefaultHead, "C1",
                                    true,         2,    "c1", true };
    // The reply gives this user an id and a photo only. The other fields must read as empty text,
    // false or 0.
    const QVariantList namedPhoto { "p9.png", "x2",  "", CommonFun::getHeadImagePath("p9.png"),
                                    "",       false, 0,  "",
                                    false };
    QTest::newRow("search: two users")
        << search << searchUrl << FakeReply::json(R"({"code":0,"data":{"dataList":[
               {"userId":"x1","nickName":"甲","photoName":"","companyName":"C1",
                "companyCode":"c1","hasSendAddRequest":true,"authType":2,"open":true},
               {"userId":"x2","photoName":"p9.png"}]}})")
        << "signal_searchOutsideFriend"
        << QVariantList { QVariantList { QVariant(emptyPhoto), QVariant(namedPhoto) }, true, 0 }
        << QString() << QString();
    QTest::newRow("search: code 5")
        << search << searchUrl << code(5) << "signal_searchOutsideFriend"
        << QVariantList { QVariantList(), false, 5 } << QString() << QString();
    QTest::newRow("search: 500") << search << searchUrl << FakeReply().setStatus(500)
                                 << "signal_searchOutsideFriend"
                                 << QVariantList { QVariantList(), false, -1 } << QString()
                                 << network;

    const ContactStart states = [](HttpContactFun *c) { c->getRequestStatus({ "r1", "r2" }); };
    const QString statesUrl = getUrlCenterFriendGetRequestStatus();
    // r1 is sent with status 1 and then 2, and the map ends with 2. r2 was asked for but is not in
    // the reply, so it gets no entry.
    QTest::newRow("states: the later of one id wins")
        << states << statesUrl
        << FakeReply::json(
               R"({"code":0,"data":[{"requestId":"r1","status":1},{"requestId":"r1","status":2}]})")
        << "signal_getRequestStatus" << QVariantList { true, QVariantMap { { "r1", 2 } } }
        << QString() << QString();
    // Missing data counts as success with an empty map here, whereas a search without data reports
    // false.
    QTest::newRow("states: no data")
        << states << statesUrl << code(0) << "signal_getRequestStatus"
        << QVariantList { true, QVariantMap() } << QString() << QString();
    QTest::newRow("states: code 1")
        << states << statesUrl << code(1) << "signal_getRequestStatus"
        << QVariantList { false, QVariantMap() } << QString() << QString();
    QTest::newRow("states: 302") << states << statesUrl << noLocation << "signal_getRequestStatus"
                                 << QVariantList { false, QVariantMap() } << QString() << network;

    const ContactStart label = [](HttpContactFun *c) { c->getUserLabel("u1"); };
    const QString labelUrl = getUrlCenterLabelGetUserLabel();
    // A count without an exist member reads as false, and the count of 4 is still delivered.
    QTest::newRow("label: no exist")
        << label << labelUrl << FakeReply::json(R"({"code":0,"data":{"count":4}})")
        << "signal_getUserLabel" << QVariantList { "u1", 4, false } << QString() << QString();
    QTest::newRow("label: exists")
        << label << labelUrl << FakeReply::json(R"({"code":0,"data":{"count":2,"exist":true}})")
        << "signal_getUserLabel" << QVariantList { "u1", 2, true } << QString() << QString();
    QTest::newRow("label: code 1") << label << labelUrl << code(1) << "signal_getUserLabel"
                                   << QVariantList { "u1", 0, false } << QString() << QString();
    QTest::newRow("label: 480") << label << labelUrl << expired << "signal_getUserLabel"
                                << QVariantList { "u1", 0, false } << QString() << network;
}

void TestRosterFriends::reply()
{
    QFETCH(ContactStart, start);
    QFETCH(QString, url);
    QFETCH(FakeReply, answer);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, tag);
    QFETCH(QString, logLine);
    // The reply has to be in place before runContact() starts the request. It is stored by host
    // and path, taken from the same URL function the row names.
    m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), answer);

    // Whether the monitor had anything on its way when the result came: a
    // business error is reported only after the signal.
    bool uploadAtSignal = false;
    // Covers the four operations that have rows with a tag. For the others uploadAtSignal stays
    // false and is not looked at.
    const auto watchSignal = [&](HttpContactFun *client) {
        // Connected to a plain functor, record runs during the emit itself, so it sees the monitor
        // as it is at that moment.
        const auto record = [&] { uploadAtSignal = !m_monitor.idle(); };
        connect(client, &HttpContactFun::signal_addOutsideFriend, record);
        connect(client, &HttpContactFun::signal_deleteOutsideFriend, record);
        connect(client, &HttpContactFun::signal_getOutsideFriendList, record);
        connect(client, &HttpContactFun::signal_confirmOutsideFriend, record);
    };

    ContactResult result;
    runContact(start, &result, watchSignal);
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.signal, signal);
    QCOMPARE(result.arguments, arguments);
    // Qt itself tries a dropped request again before it gives up.
    const bool dropped = answer.action == FakeReply::Drop;
    // Counted over the whole host and not just the path, so a further call to another path there
    // would show as well.
    const int requests = m_environment.service().requests(QUrl(url).host()).size();
    QVERIFY2(dropped ? requests >= 1 : requests == 1, qPrintable(QString::number(requests)));

    // The sample and the business error may still be under way after the signal; reading the lists
    // before the monitor is idle could miss them.
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    // One sample per operation, even when Qt sent a dropped request several times.
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).status, QString::number(dropped ? 0 : answer.status));
    // The size is that of the body in bytes: {"code":0} gives "10".
    QCOMPARE(samples.at(0).responseSize, QString::number(dropped ? 0 : answer.body.size()));
    // This frame writes no error field.
    QCOMPARE(samples.at(0).errorCode, QString());

    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        // The detail is the whole body as the service sent it, for instance {"code":3}, not just
        // the code.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(answer.body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("friend"));
        QVERIFY(!uploadAtSignal);
    }

    // Neither text may be logged in any row. The 302 and 480 rows make this matter, as a failure
    // by status must end in the signal alone.
    QCOMPARE(m_log.count(QStringLiteral("ManualRefreshAuthID")), 0);
    QCOMPARE(m_log.count(QStringLiteral("UserOverdue")), 0);
    if (!logLine.isEmpty())
        QCOMPARE(m_log.count(logLine), 1);
}

TOVANE_TEST_MAIN(TestRosterFriends, QCoreApplication)
#include "tst_roster_friends.moc"
