// The replies of the roster and group operations through the service
// stand-in: every status, refusal and unreadable body ends in exactly one
// result, the monitor sample and business errors, the passport calls, and the
// client gone.
#include "constants/endpointregistry.h"
#include "contactclientkit.h"
#include "core/cpassportloginserver.h"
#include "clienttestbench.h"
#include "testmain.h"

#include <QSet>
#include <QUrl>

using namespace HttpTestKit;

namespace {

using StatusValues = std::function<QVariantList(int status)>;

// One write operation: how it starts, its success, its failure after an
// HTTP status, its failure after a status-200 reply, and its error tags.
struct WriteOperation
{
    // Becomes the first half of each row label, as in "createGroup: code 0". The other fields feed
    // the columns of reply_data(), so one entry here produces a whole set of rows.
    const char *name;
    ContactStart start;
    // Its host and path decide where the prepared reply is registered, and the monitor samples
    // must carry the same string in full.
    QString url;
    QString successSignal;
    QVariantList success;
    QString failureSignal;
    // A function of the status, because the same arguments are needed for 302, 480, 999, 500 and,
    // for a dropped connection, 0.
    StatusValues failure;
    // Expected when the HTTP status is 200 but the body is no success: a non-zero code, text that
    // is not JSON, or a code sent as a string. It can differ from failure(200), since some
    // operations keep more of the request's arguments here.
    QVariantList refusal;
    // Pairs of service code and the errorCode expected in the monitor's business error. An empty
    // list means that a refusal of this operation reports no business error.
    QList<QPair<int, QString>> tags;
};

QList<WriteOperation> writeOperations()
{
    // Shared by the four group operations that report business errors: code 3 gives this tag in
    // each of them. Code 8 gives the next one for create and rename, and code 5 the third for
    // rename, delete and move.
    const QString tag11 = QStringLiteral("lumex-friend-20011");
    const QString tag12 = QStringLiteral("lumex-friend-20012");
    const QString tag13 = QStringLiteral("lumex-friend-20013");
    // The same value serves as success, failure and refusal arguments. The failure lambda captures
    // it by copy because it runs after this function has returned.
    const QStringList batch { "a", "b" };
    return {
        { "createGroup",
          [](HttpContactFun *c) { c->createGroup("G", true); },
          getUrlCenterRosterCreateRosterGroup(),
          "signal_groupCreated",
          { true, "G", "gS", true, 200 },
          "signal_groupCreated",
          [](int s) {
              // After an HTTP failure the group name comes back empty too, while a refusal below
              // still carries "G". The id "gS" in the success list comes from the reply body, not
              // from the request.
              return QVariantList { false, "", "", true, s };
          },
          { false, "G", "", true, 200 },
          { { 3, tag11 }, { 8, tag12 } } },
        { "changeGroupName",
          [](HttpContactFun *c) { c->changeGroupName("g1", "N", false); },
          getUrlCenterFriendRenameFriendGroup(),
          "signal_groupNameChanged",
          { true, "g1", "N", false, 200 },
          "signal_groupNameChanged",
          [](int s) {
              // Rename reports the requested id and name in every outcome, so only the leading
              // flag and the status tell the results apart.
              return QVariantList { false, "g1", "N", false, s };
          },
          { false, "g1", "N", false, 200 },
          { { 3, tag11 }, { 8, tag12 }, { 5, tag13 } } },
        { "deleteGroup",
          [](HttpContactFun *c) { c->deleteGroup("g1", true); },
          getUrlCenterRosterRemoveRosterGroup(),
          "signal_groupDeleted",
          { true, "g1", true, 200 },
          "signal_groupDeleted",
          [](int s) {
              // The group id is lost after an HTTP failure but kept after a refusal: status 500
              // gives { false, "", true, 500 }, code 3 gives { false, "g1", true, 200 }.
              return QVariantList { false, "", true, s };
          },
          { false, "g1", true, 200 },
          { { 3, tag11 }, { 10, QStringLiteral("lumex-friend-20015") }, { 5, tag13 } } },
        { "addFriend",
          [](HttpContactFun *c) { c->addFriend("u1", "Tom", "g1", "G"); },
          getUrlCenterRosterCreateRosterItem(),
          "signal_friendAdded",
          { "u1", "Tom", "g1", "G", true },
          "signal_addFriendFail",
          [](int s) {
              // Failure has a signal of its own here, and the status takes the place of the final
              // true that success carries.
              return QVariantList { "u1", "Tom", "g1", "G", s };
          },
          { "u1", "Tom", "g1", "G", 200 },
          {} },
        { "deleteFriend",
          [](HttpContactFun *c) { c->deleteFriend("u1"); },
          getUrlCenterRosterRemoveRosterItem(),
          "signal_friendDeleted",
          { "u1" },
          "signal_delFriendFail",
          [](int s) {
              // Success carries the user id alone. The status is added only on failure, so the two
              // lists differ in length as well as in signal.
              return QVariantList { "u1", s };
          },
          { "u1", 200 },
          {} },
        { "moveFriend",
          [](HttpContactFun *c) { c->moveFriend("u1_u2", "g1", "g2", true); },
          getUrlCenterRosterMoveRosterItem(),
          "signal_friendMoved",
          { true, "u1_u2", "g1", "g2", true, 200 },
          "signal_friendMoved",
          [](int s) { return QVariantList { false, "u1_u2", "", "", true, s }; },
          { false, "u1_u2", "g1", "g2", true, 200 },
          { { 3, tag11 }, { 9, QStringLiteral("lumex-friend-20014") }, { 5, tag13 } } },
        { "changeRemarkName",
          [](HttpContactFun *c) { c->changeRemarkName("u1@im", "Nick", "u1"); },
          getUrlCenterRosterUpdateRosterItem(),
          "signal_remarkNameChanged",
          { "u1@im", "Nick" },
          "signal_changeRemarkNameFail",
          [](int s) {
              // The first argument of the call comes back in the result. The third, "u1", appears
              // in neither the success nor the failure signal.
              return QVariantList { "u1@im", "Nick", s };
          },
          { "u1@im", "Nick", 200 },
          {} },
        { "batchAddFriend",
          [](HttpContactFun *c) {
              // The two ids come back as one QStringList argument, so a batch gives a single
              // result and not one per friend.
              c->batchAddFriend({ "a", "b" }, "g1", "G");
          },
          getUrlCenterRosterBatchCreateRosterItem(),
          "signal_friendBatchAdded",
          { batch, "g1", "G" },
          "signal_batchAddFriendFail",
          [batch](int s) {
              return QVariantList { batch, "g1", "G", s };
          },
          { batch, "g1", "G", 200 },
          {} },
    };
}

// The passport call a row expects: Refresh for a write answered with 302, Overdue for one answered
// with 480. Rows store it as int, which needs no metatype registration for the column.
enum Passport { NoPassport, Refresh, Overdue };

// Covers two edge cases besides the plain one: a member whose name and id are both empty, and a
// group with an itemCount but no rosterItems at all.
const QByteArray kRosterBody = R"({"code":0,"data":{"version":31,"rosterGroups":[
    {"groupId":"g1","groupName":"同事","itemCount":3,"rosterItems":[
        {"nickName":"甲","userId":"u1"},{"nickName":"","userId":""},{"nickName":"丙","userId":"u3"}]},
    {"groupId":"g2","groupName":"Other","itemCount":9}]}})";

// The arguments signal_GroupList must carry for kRosterBody: the list of groups, then the roster
// version 31.
QVariantList rosterOfBody()
{
    // A group is flattened to id, count, name, members, and a member to nickname, then user id.
    // The member with empty strings must stay in the list. The explicit QVariant keeps each inner
    // list a single element of the outer one.
    const QVariantList first { "g1", 3, "同事",
                               QVariantList { QVariant(QVariantList { "甲", "u1" }),
                                              QVariant(QVariantList { "", "" }),
                                              QVariant(QVariantList { "丙", "u3" }) } };
    // The count is the service's itemCount and not the number of members read: it stays 9 although
    // the member list is empty.
    const QVariantList second { "g2", 9, "Other", QVariantList() };
    return { QVariantList { QVariant(first), QVariant(second) }, 31 };
}

} // namespace

// QtTest runs init() and cleanup() around each data row, so every row is a bench case of its own,
// while the bench itself is started once for the whole class.
class TestRosterReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reply_data();
    void reply();
    void rosterAfterFailures();
    void loggedBodyKeepsSecretsOut_data();
    void loggedBodyKeepsSecretsOut();

private:
    // Must stay declared before the three references below: members are initialised in declaration
    // order, and the references are taken from this object.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestRosterReplies::initTestCase()
{
    QString error;
    // A failure here makes QtTest skip all the test functions, so none of them runs against a
    // bench that did not start.
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestRosterReplies::init()
{
    m_bench.beginCase(QStringLiteral("auth-59"));
}

void TestRosterReplies::cleanup()
{
    // Runs after a failed row as well, and a false result from endCase() fails the row by itself.
    QVERIFY(m_bench.endCase());
}

void TestRosterReplies::reply_data()
{
    // Each row must stream its values in exactly this order and with these types, since QtTest
    // checks a value's type against its column at run time.
    QTest::addColumn<ContactStart>("start");
    QTest::addColumn<QString>("url");
    QTest::addColumn<FakeReply>("answer");
    // Number of requests the row should cause: 1 for the writes and for any roster reply with
    // status 200, 4 for a roster request that keeps failing at HTTP level.
    QTest::addColumn<int>("sends");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("passport");
    QTest::addColumn<QString>("tag");
    // Code the monitor must record for a refusal. Empty means that no result code may be recorded,
    // as for an unreadable body.
    QTest::addColumn<QString>("resultCode");
    QTest::addColumn<QString>("logLine");

    const FakeReply noLocation = FakeReply().setStatus(302);
    // The body claims success on purpose, here and in the next two replies: code 0 must not count
    // when the status is a failure.
    const FakeReply expired = FakeReply::json(R"({"code":0})").setStatus(480);
    const FakeReply status999 = FakeReply::json(R"({"code":0})").setStatus(999);
    const FakeReply status500 = FakeReply::json(R"({"code":0})").setStatus(500);
    const FakeReply notJson = FakeReply().setBody("<html>busy</html>");
    // The code is the string "0" and not the number. It must be treated as unreadable, never
    // converted to a success.
    const FakeReply textCode = FakeReply::json(R"({"code":"0","data":{}})");

    for (const WriteOperation &op : writeOperations()) {
        // Returns a pointer because a lambda with a deduced return type drops the reference, and a
        // QTestData cannot be copied.
        const auto row = [&](const char *what) { return &QTest::addRow("%s: %s", op.name, what); };
        *row("code 0") << op.start << op.url
                       << FakeReply::json(R"({"code":0,"data":{"groupId":"gS"}})") << 1
                       << op.successSignal << op.success << int(NoPassport) << QString()
                       << QString() << QString();
        // Code 7 is in no operation's tag list, so it checks an unlisted code: the result code is
        // still recorded, but no business error. createGroup thus gets rows for 3, 8 and 7, and
        // addFriend only for 7.
        QList<QPair<int, QString>> codes = op.tags;
        codes.append({ 7, QString() });
        for (const auto &code : codes) {
            // For code 3 the body is {"code":3}, without a data member. The same number is
            // expected as the row's result code.
            const QByteArray body = R"({"code":)" + QByteArray::number(code.first) + "}";
            *row(qPrintable(QStringLiteral("code %1").arg(code.first)))
                << op.start << op.url << FakeReply::json(body) << 1 << op.failureSignal
                << op.refusal << int(NoPassport) << code.second << QString::number(code.first)
                << QString();
        }
        *row("302 without Location")
            << op.start << op.url << noLocation << 1 << op.failureSignal << op.failure(302)
            << int(Refresh) << QString() << QString() << QString();
        *row("480") << op.start << op.url << expired << 1 << op.failureSignal << op.failure(480)
                    << int(Overdue) << QString() << QString() << QString();
        *row("999") << op.start << op.url << status999 << 1 << op.failureSignal << op.failure(999)
                    << int(NoPassport) << QString() << QString() << QString();
        *row("500") << op.start << op.url << status500 << 1 << op.failureSignal << op.failure(500)
                    << int(NoPassport) << QString() << QString() << QString();
        *row("dropped") << op.start << op.url << FakeReply::drop() << 1 << op.failureSignal
                        << op.failure(0) << int(NoPassport) << QString() << QString() << QString();
        *row("not JSON") << op.start << op.url << notJson << 1 << op.failureSignal << op.refusal
                         << int(NoPassport) << QString() << QString() << QString();
        *row("code as text") << op.start << op.url << textCode << 1 << op.failureSignal
                             << op.refusal << int(NoPassport) << QString() << QString()
                             << QString();
    }

    // The reply's group id fills only a request without one; a created
    // group always takes the service's, even an empty one.
    const QString addUrl = getUrlCenterRosterCreateRosterItem();
    // The group argument is empty, so "g9" from the reply shows up in the signal. The lambda is
    // wrapped in ContactStart because a bare lambda would not match the column's type.
    QTest::newRow("addFriend without a group takes the reply's")
        << ContactStart([](HttpContactFun *c) { c->addFriend("u1", "Tom", "", "G"); }) << addUrl
        << FakeReply::json(R"({"code":0,"data":{"groupId":"g9"}})") << 1 << "signal_friendAdded"
        << QVariantList { "u1", "Tom", "g9", "G", true } << int(NoPassport) << QString()
        << QString() << QString();
    QTest::newRow("batchAddFriend without a group takes the reply's")
        << ContactStart([](HttpContactFun *c) { c->batchAddFriend({ "a" }, "", "G"); })
        << getUrlCenterRosterBatchCreateRosterItem()
        << FakeReply::json(R"({"code":0,"data":{"groupId":"g9"}})") << 1
        << "signal_friendBatchAdded" << QVariantList { QStringList { "a" }, "g9", "G" }
        << int(NoPassport) << QString() << QString() << QString();
    // With false as the flag the request is expected at another endpoint than the true used in
    // writeOperations(). A missing groupId still counts as success, with an empty id.
    QTest::newRow("createGroup, empty data")
        << ContactStart([](HttpContactFun *c) { c->createGroup("G", false); })
        << getUrlCenterFriendCreateFriendGroup() << FakeReply::json(R"({"code":0,"data":{}})") << 1
        << "signal_groupCreated" << QVariantList { true, "G", "", false, 200 } << int(NoPassport)
        << QString() << QString() << QString();
    // Code 0 is not enough: data is an array where an object is expected, so the result is a
    // failure with status 200. The group stays empty and no result code is recorded.
    QTest::newRow("addFriend, data of the wrong kind")
        << ContactStart([](HttpContactFun *c) { c->addFriend("u1", "Tom", "", "G"); }) << addUrl
        << FakeReply::json(R"({"code":0,"data":["g9"]})") << 1 << "signal_addFriendFail"
        << QVariantList { "u1", "Tom", "", "G", 200 } << int(NoPassport) << QString() << QString()
        << QString();

    // The roster: asked again after every failed reply, four times at most.
    const ContactStart roster = [](HttpContactFun *c) { c->getGroupList(5); };
    const QString rosterUrl = getUrlCenterRosterGetRoster();
    const QVariantList rosterFailed200 { 200 };
    QTest::newRow("getGroupList: two groups")
        << roster << rosterUrl << FakeReply::json(kRosterBody) << 1 << "signal_GroupList"
        << rosterOfBody() << int(NoPassport) << QString() << QString() << QString();
    // A refusal arrives with status 200, so it ends the operation after one send. The log line
    // repeats the body unchanged, as this body has no secret member.
    QTest::newRow("getGroupList: code 1")
        << roster << rosterUrl << FakeReply::json(R"({"code":1})") << 1 << "signal_getGroupFail"
        << rosterFailed200 << int(NoPassport) << QString() << QStringLiteral("1")
        << QStringLiteral("getGroupList error,result={\"code\":1}");
    // A body that cannot be read also ends after one send. Only failures at HTTP level, tested
    // further down, are asked again.
    QTest::newRow("getGroupList: not JSON")
        << roster << rosterUrl << notJson << 1 << "signal_getGroupFail" << rosterFailed200
        << int(NoPassport) << QString() << QString() << QString();
    QTest::newRow("getGroupList: code as text")
        << roster << rosterUrl << textCode << 1 << "signal_getGroupFail" << rosterFailed200
        << int(NoPassport) << QString() << QString() << QString();
    // A missing code must fail. Were it read with a default of 0, this reply would pass for an
    // empty roster.
    QTest::newRow("getGroupList: no code")
        << roster << rosterUrl << FakeReply::json(R"({"data":{}})") << 1 << "signal_getGroupFail"
        << rosterFailed200 << int(NoPassport) << QString() << QString() << QString();
    const QList<QPair<const char *, FakeReply>> failing { { "302 without Location", noLocation },
                                                          { "480", expired },
                                                          { "999", status999 },
                                                          { "500", status500 },
                                                          { "dropped", FakeReply::drop() } };
    for (const auto &failure : failing) {
        // A dropped connection has no HTTP status and is reported as 0, so its log line ends in
        // statusCode=0.
        const int status = failure.second.action == FakeReply::Drop ? 0 : failure.second.status;
        // One first request and three repeats, all given the same reply, but a single failure
        // signal at the end. Unlike the writes, 302 and 480 expect no passport call here.
        QTest::addRow("getGroupList: %s", failure.first)
            << roster << rosterUrl << failure.second << 4 << "signal_getGroupFail"
            << QVariantList { status } << int(NoPassport) << QString() << QString()
            << QStringLiteral("getGroupList() http faild,statusCode=%1").arg(status);
    }
}

void TestRosterReplies::reply()
{
    QFETCH(ContactStart, start);
    QFETCH(QString, url);
    QFETCH(FakeReply, answer);
    QFETCH(int, sends);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(int, passport);
    QFETCH(QString, tag);
    QFETCH(QString, resultCode);
    QFETCH(QString, logLine);
    // The reply stands for every request to this host and path, so repeated sends get the same
    // answer.
    m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), answer);

    ContactResult result;
    runContact(start, &result);
    // Checked before the signal's name and arguments: a second result, even a correct one, fails
    // the row.
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.signal, signal);
    QCOMPARE(result.arguments, arguments);
    // Qt itself tries a dropped request again before it gives up.
    const bool dropped = answer.action == FakeReply::Drop;
    // Counted for the whole host, not just the path, so a stray request to another path there
    // would break the exact count.
    const int requests = m_environment.service().requests(QUrl(url).host()).size();
    QVERIFY2(dropped ? requests >= sends : requests == sends,
             qPrintable(QString::number(requests)));

    // One sample per reply, each with its status, times and size; each
    // begins when its own request was sent.
    WAIT_VERIFY(m_monitor.idle());
    // Read only once the monitor is idle. Taken earlier, the list could lack the samples of the
    // last sends.
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), sends);
    // A set drops duplicates, so its size equals the number of samples only if all begin times
    // differ. Four roster sends must leave four entries; a time reused from the first send would
    // leave fewer.
    QSet<QString> beginTimes;
    for (const MonitorWatch::Sample &sample : samples) {
        beginTimes.insert(sample.beginTime);
        QCOMPARE(sample.url, url);
        QCOMPARE(sample.status, QString::number(dropped ? 0 : answer.status));
        // toLongLong() returns 0 for text that is no number, which would pass the >= 0 test. The
        // flag rules that out.
        bool number = false;
        QVERIFY(sample.elapsedMs.toLongLong(&number) >= 0 && number);
        QCOMPARE(sample.responseSize, QString::number(dropped ? 0 : answer.body.size()));
        if (dropped)
            QVERIFY(!sample.errorCode.isEmpty());
    }
    QCOMPARE(beginTimes.size(), samples.size());
    // A refusal carries the service's code and the body.
    QCOMPARE(m_monitor.resultCodes(),
             resultCode.isEmpty() ? QStringList() : QStringList { resultCode });
    // Rows with a result code expect one send, so the first sample is the refusal's own.
    if (!resultCode.isEmpty())
        QCOMPARE(samples.at(0).errorText, QString::fromUtf8(answer.body));

    // At most one business error per row, and only for a code listed in the operation's tags. Its
    // detail must be the reply body, unchanged.
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(answer.body));
    }

    const QStringList lines = m_log.linesSinceMark();
    // Counts the lines that contain the text rather than just finding one, so a call made twice is
    // noticed. The cast gives QCOMPARE the same type on both sides.
    const auto logged = [&](const QString &text) {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const QString &line) { return line.contains(text); }));
    };
    // The passport calls are observed through the lines they log. A refresh must leave both this
    // line and the authid line, once each, and the other rows must leave neither.
    QCOMPARE(logged(QStringLiteral("CPassportLoginServer::ManualRefreshAuthID return direct.")),
             passport == Refresh ? 1 : 0);
    QCOMPARE(logged(QStringLiteral("ManualRefreshAuthID authid =")), passport == Refresh ? 1 : 0);
    QCOMPARE(logged(QStringLiteral("CPassportLoginServer::UserOverdue return direct.")),
             passport == Overdue ? 1 : 0);
    // The line is written per reply, not per operation: once for code 1, four times for a roster
    // request that keeps getting 500.
    if (!logLine.isEmpty())
        QCOMPARE(logged(logLine), sends);
}

// Failed replies are asked for again; the third send brings the roster.
void TestRosterReplies::rosterAfterFailures()
{
    const QUrl url(getUrlCenterRosterGetRoster());
    FakeService &service = m_environment.service();
    // Queued replies are used up before the standing one, so the sends get 500, 500 and then the
    // roster.
    service.queueReply(url.host(), url.path(), FakeReply().setStatus(500));
    service.queueReply(url.host(), url.path(), FakeReply().setStatus(500));
    service.setReply(url.host(), url.path(), FakeReply::json(kRosterBody));

    ContactResult result;
    runContact([](HttpContactFun *c) { c->getGroupList(5); }, &result);
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.signal, QStringLiteral("signal_GroupList"));
    QCOMPARE(result.arguments, rosterOfBody());
    const QList<FakeRequest> requests = service.requests(url.host());
    QCOMPARE(requests.size(), 3);
    // Only the first send carries the caller's version 5. The repeats ask with version 0, so a
    // change to the retry path must keep this difference.
    QCOMPARE(requests.at(0).body, QByteArray("version=5"));
    QCOMPARE(requests.at(1).body, QByteArray("version=0"));
    QCOMPARE(requests.at(2).body, QByteArray("version=0"));
}

// The group list's refusal logs the body: never a secret member's value,
// and never more than a short prefix of it.
void TestRosterReplies::loggedBodyKeepsSecretsOut_data()
{
    QTest::addColumn<QByteArray>("body");
    // Strings that may appear nowhere in the log. For the long body they are limits rather than
    // secrets: END-7 stands behind 200000 x characters, and a run of 2000 x means the logged
    // prefix is too long.
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QString>("logged"); // a piece the log line keeps

    // Code 1 is needed to reach the refusal that logs the body. Secrets sit at the top level,
    // inside data and inside a list. "keyword" merely begins with "key" and must stay readable, so
    // names cannot be matched by prefix.
    QTest::newRow("secret members at any depth")
        << QByteArray(R"({"code":1,"password":"pw-1","data":{"token":"tk-2","ticket":"ST-3",)"
                      R"("key":"k-4","appKey":"ak-5","list":[{"accessToken":"at-6"}]},)"
                      R"("keyword":"visible"})")
        << QStringList { "pw-1", "tk-2", "ST-3", "k-4", "ak-5", "at-6" }
        << QStringLiteral(R"("keyword":"visible")");
    // A body no log line shows whole: a short prefix only.
    QTest::newRow("long body") << QByteArray(R"({"code":1,"pad":")" + QByteArray(200000, 'x')
                                             + R"(","tail":"END-7"})")
                               << QStringList { "END-7", QString(2000, QLatin1Char('x')) }
                               << QStringLiteral("characters in all");
}

void TestRosterReplies::loggedBodyKeepsSecretsOut()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, secrets);
    QFETCH(QString, logged);
    const QString url = getUrlCenterRosterGetRoster();
    m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), FakeReply::json(body));

    ContactResult result;
    runContact([](HttpContactFun *c) { c->getGroupList(5); }, &result);
    // Confirms that the refusal path ran; otherwise the missing secrets would prove nothing.
    QCOMPARE(result.signal, QStringLiteral("signal_getGroupFail"));

    // Takes everything logged since the mark, so a secret in any other line of this case fails the
    // test too.
    const QString text = m_log.sinceMark();
    QVERIFY2(text.contains(QLatin1String("getGroupList error,result={")), qPrintable(text));
    // The kept piece guards against the opposite error, a log that hides the whole body. The
    // message is cut because the text may be long.
    QVERIFY2(text.contains(logged), qPrintable(text.left(2000)));
    for (const QString &secret : secrets)
        QVERIFY2(!text.contains(secret), qPrintable(secret.left(40)));
}

// The test class is declared in a .cpp, so its moc output has to be included below, after the
// class definition.
TOVANE_TEST_MAIN(TestRosterReplies, QCoreApplication)
#include "tst_roster_replies.moc"
