// The organisation tree and the contact location against the service
// stand-in: what is sent, how departments and employees are read, the
// service codes and their tags, the statuses, the attempts and time-outs, and
// one result per call.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "org/httporgfun.h"
#include "org/orgreplyreader.h"
#include "orgspies.h"
#include "testmain.h"

#include <QPointer>

#include <functional>

using namespace HttpTestKit;

namespace {

// Evaluated at each call, hence after init() has set the environment type. A namespace constant
// would be filled before the test's environment exists.
QUrl treeUrl()
{
    return QUrl(getUrlCenterOrganizationGetOrgAndEmp());
}

QUrl locateUrl()
{
    return QUrl(getUrlCenterOrganizationGetPCLocation());
}

// One line per element: kind, id, name, spelling, parent, then presence
// (employees) or authType (departments).
QStringList lines(const OrgElementList &elements)
{
    // Makes a whole result list comparable in one QCOMPARE, so that order, kind and fields are
    // checked together and a mismatch prints readable text. An empty field shows as two spaces in
    // a row.
    QStringList out;
    for (const OrgElement &e : elements) {
        // The four strings go in with one arg() call and the numbers then fill the lowest markers
        // left, so the order of the last calls matters: %5 takes pcShowType and %6 mobileType, and
        // "2/0" means desktop 2, mobile 0.
        if (e.isEmployee)
            out << QStringLiteral("E %1 %2 %3 %4 %5/%6")
                       .arg(e.elementId, e.name, e.spelling, e.parentId)
                       .arg(e.pcShowType)
                       .arg(e.mobileType);
        else
            out << QStringLiteral("D %1 %2 %3 %4 %5")
                       .arg(e.elementId, e.name, e.spelling, e.parentId)
                       .arg(e.authType);
    }
    return out;
}

// What is left of a call once it is over. The values are copied out of the spies because client
// and spies no longer exist when the test compares them.
struct TreeEnded
{
    QString signal;
    QVariantList arguments;
    // Requests the service logged for the route since init() cleared the log. A test that calls
    // run() twice would count both calls here.
    int sends = 0;
};

} // namespace

class TestOrgTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void tree();
    void treeServiceCode();
    void locationOrder();
    void locationWithoutLocation();
    void locationTags_data();
    void locationTags();
    void presenceRules_data();
    void presenceRules();
    void statuses_data();
    void statuses();
    void threeTimeouts();
    void earlierReplyNeverHandled();

private:
    // Runs one call to its one result and its end; `lengthen` gives the
    // session a time-out far beyond the client's own.
    TreeEnded run(const std::function<void(HttpOrgFun *)> &start, const QUrl &route,
                  bool lengthen = false);

    Environment m_environment;
    // Built from the environment's service, so it must stay declared after m_environment: members
    // are initialised in the order of declaration.
    MonitorWatch m_monitor { m_environment.service() };
};

void TestOrgTree::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip the test functions, so they can rely on a running service.
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Clears what the previous row left: scripted replies, monitor records and the request log. The
// counts of sends, samples and business errors in the tests are absolute and depend on this.
void TestOrgTree::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

// Runs after a failed test as well. The gate is released first because a reply still held back
// would keep its request open; waiting for the monitor then keeps late samples out of the next
// row.
void TestOrgTree::cleanup()
{
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

TreeEnded TestOrgTree::run(const std::function<void(HttpOrgFun *)> &start, const QUrl &route,
                           bool lengthen)
{
    // The client is not deleted here: it has to go away by itself after its result, which is what
    // the wait on the watch checks.
    QPointer<HttpOrgFun> client = new HttpOrgFun;
    if (lengthen)
        client->findChild<CHttpSession *>()->setTimeout(600000);
    // Spies and watch are attached before the call starts, so no signal or object of the call can
    // escape them.
    OrgSpies spies(client);
    const ClientWatch watch(client);
    start(client);
    // The check macros contain a plain "return;", which does not compile in a function with a
    // result, hence a void lambda around each. A failed check therefore leaves only its lambda:
    // the test is marked as failed, but run() goes on to its return statement.
    [&] { WAIT_COMPARE(spies.total(), 1); }();
    [&] { WAIT_VERIFY(watch.allGone()); }();
    [&] { WAIT_COMPARE(liveReplies(), 0); }();
    [&] { WAIT_VERIFY(m_monitor.idle()); }();
    // Counted again after client, replies and monitor have come to rest: the first wait ends at
    // the first signal and would miss a second one that follows it.
    [&] { QCOMPARE(spies.total(), 1); }();
    return { spies.name(), spies.arguments(),
             m_environment.service().requests(route.host(), route.path()).size() };
}

void TestOrgTree::bodies_data()
{
    QTest::addColumn<bool>("locate");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("isOrg");
    QTest::addColumn<QByteArray>("body");

    // The id holds an ampersand, a space and two Chinese characters. A raw & would start a new
    // form field, so it must go out as %26; the space becomes %20, not +, and each Chinese
    // character three UTF-8 bytes, 研 giving %E7%A0%94.
    QTest::newRow("tree, & and Chinese")
        << false << QStringLiteral("a&b 研发") << false
        << QByteArray("orgId=a%26b%20%E7%A0%94%E5%8F%91");
    QTest::newRow("locate a department") << true << "u1" << true << QByteArray("empId=u1&type=ORG");
    QTest::newRow("locate an employee") << true << "u1" << false
                                        << QByteArray("empId=u1&type=EMP");
}

void TestOrgTree::bodies()
{
    QFETCH(bool, locate);
    QFETCH(QString, id);
    QFETCH(bool, isOrg);
    QFETCH(QByteArray, body);

    const QUrl route = locate ? locateUrl() : treeUrl();
    // Code 0 with neither departments, employees nor location is still a success for both calls,
    // as the signals compared below show.
    m_environment.service().setReply(route.host(), route.path(),
                                     FakeReply::json(R"({"code":0})"));
    const QString companyCode = QStringLiteral("company-77");
    const TreeEnded ended = run(
        [&](HttpOrgFun *client) {
            if (locate)
                client->locateOrg(id, isOrg);
            else
                client->searchOrg(id, companyCode);
        },
        route);
    // Also guards the next statement: QCOMPARE leaves the test on a mismatch, so first() is not
    // called on an empty list.
    QCOMPARE(ended.sends, 1);
    const FakeRequest request
        = m_environment.service().requests(route.host(), route.path()).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("User-Agent"), QByteArray("PcClient"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    if (!locate) {
        // The company code goes nowhere and comes back with the result.
        QCOMPARE(ended.signal, QStringLiteral("signal_searchOrgElements"));
        QCOMPARE(ended.arguments.at(1).toString(), companyCode);
        for (const auto &header : request.headers)
            QVERIFY(!header.second.contains(companyCode.toUtf8()));
        QVERIFY(!request.query.contains(companyCode));
        QVERIFY(!request.body.contains(companyCode.toUtf8()));
    } else {
        QCOMPARE(ended.signal, QStringLiteral("signal_locateOrgElements"));
        // The location result carries the requested id as its second argument, where the tree
        // result carries the company code.
        QCOMPARE(ended.arguments.at(1).toString(), id);
    }
}

void TestOrgTree::tree()
{
    // Employees stand before departments in this reply, while the expected list has the
    // departments first: the order comes from the reader, not from the JSON. The empty spelling of
    // d1 is filled from its name, 研发部 giving "yanfabu", while the spelling sent for d2 is kept.
    m_environment.service().setReply(treeUrl().host(), treeUrl().path(), FakeReply::json(R"({
        "code": 0,
        "emp": [{"userId": "u1", "nickName": "Ann", "empChSpell": "ann", "orgId": "d1",
                 "email": "a@x.test", "photoName": "p.jpg", "employeeCode": "E1",
                 "duty": "lead",
                 "presence": [{"av": true, "show": "away", "pt": "windows", "rsc": "pc"}]}],
        "org": [{"orgId": "d1", "orgName": "研发部", "parentId": "root", "spelling": ""},
                {"orgId": "d2", "orgName": "Ops", "parentId": "root", "spelling": "ops"}]
    })"));
    const TreeEnded ended
        = run([](HttpOrgFun *client) { client->searchOrg("root", "c"); }, treeUrl());
    QCOMPARE(ended.signal, QStringLiteral("signal_searchOrgElements"));
    const OrgElementList elements = qvariant_cast<OrgElementList>(ended.arguments.at(0));
    // No authType was sent, so both departments read -1. The employee's 2/0 comes from one
    // available "pc" entry showing "away" and no mobile entry.
    QCOMPARE(lines(elements),
             (QStringList { "D d1 研发部 yanfabu root -1", "D d2 Ops ops root -1",
                            "E u1 Ann ann d1 2/0" }));
    // Index 2 is valid because the comparison above has already proved three elements.
    const OrgElement &employee = elements.at(2);
    QCOMPARE(employee.email, QStringLiteral("a@x.test"));
    QCOMPARE(employee.photoName, QStringLiteral("p.jpg"));
    QCOMPARE(employee.employeeCode, QStringLiteral("E1"));
    QCOMPARE(employee.duty, QStringLiteral("lead"));
    QCOMPARE(employee.authType, -1);
    QVERIFY(m_monitor.businessErrors().isEmpty());
}

void TestOrgTree::treeServiceCode()
{
    const QByteArray body = R"({"code":10006})";
    m_environment.service().setReply(treeUrl().host(), treeUrl().path(), FakeReply::json(body));
    const TreeEnded ended = run([](HttpOrgFun *client) { client->searchOrg("d", "c"); }, treeUrl());
    // A refusal is no empty department: the failure, with its tag reported.
    QCOMPARE(ended.signal, QStringLiteral("searchOrgFail"));
    // The second argument is the HTTP status, 200, not the service code. The 10006 reaches the
    // monitor only, inside the body reported as errorDetail.
    QCOMPARE(ended.arguments, (QVariantList { QStringLiteral("d"), 200 }));
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), 1);
    // Tags belong to the call as well as the code: for the tree 10006 gives this one, for the
    // location it gives lumex-org-20005, as locationTags_data() lists.
    QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-org-20001"));
    QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
    QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("org"));
    QCOMPARE(errors.at(0).value("activityName").toString(), QStringLiteral("Organizationtree"));
}

void TestOrgTree::locationOrder()
{
    // Fixes the order of the flattened branch: a department, then its child departments each with
    // their whole subtree, then its own employees. Hence L, A, B, then e2 of A, and e1 of L last,
    // although e1 sits higher in the tree.
    m_environment.service().setReply(locateUrl().host(), locateUrl().path(), FakeReply::json(R"({
        "code": 0,
        "location": {"orgId": "L", "orgName": "Loc", "parentId": "root", "spelling": "loc",
                     "authType": 2,
                     "children": {
                        "org": [{"orgId": "A", "orgName": "A", "parentId": "L", "spelling": "a",
                                 "children": {"org": [{"orgId": "B", "orgName": "B",
                                                       "parentId": "A", "spelling": "b",
                                                       "children": {}}],
                                              "emp": [{"userId": "e2", "nickName": "E2",
                                                       "empChSpell": "e2", "orgId": "A"}]}}],
                        "emp": [{"userId": "e1", "nickName": "E1", "empChSpell": "e1",
                                 "orgId": "L"}]}}
    })"));
    const TreeEnded ended
        = run([](HttpOrgFun *client) { client->locateOrg("e2", false); }, locateUrl());
    QCOMPARE(ended.signal, QStringLiteral("signal_locateOrgElements"));
    // The whole branch is returned, not just the path to the requested e2. Only L was sent an
    // authType, so A and B read -1; employees without presence read 0/0.
    QCOMPARE(lines(qvariant_cast<OrgElementList>(ended.arguments.at(0))),
             (QStringList { "D L Loc loc root 2", "D A A a L -1", "D B B b A -1",
                            "E e2 E2 e2 A 0/0", "E e1 E1 e1 L 0/0" }));
    QVERIFY(m_monitor.businessErrors().isEmpty());
}

void TestOrgTree::locationWithoutLocation()
{
    m_environment.service().setReply(locateUrl().host(), locateUrl().path(),
                                     FakeReply::json(R"({"code":20001})"));
    const TreeEnded ended
        = run([](HttpOrgFun *client) { client->locateOrg("x", true); }, locateUrl());
    QCOMPARE(ended.signal, QStringLiteral("signal_locateOrgFail"));
    // This failure carries the requested id alone, with no status, unlike searchOrgFail.
    QCOMPARE(ended.arguments, QVariantList { QStringLiteral("x") });
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-org-20007"));
}

// Pairs each code with the tag reported for it; an empty tag means that nothing is reported. The
// odd numbers target careless conversion: 4294967296 is 2 to the power 32 and would become 0 if
// cut to 32 bits, -2147483649 lies one below the smallest 32-bit int, and 0.5 would truncate to 0.
// Each would then pass for success or for another code.
void TestOrgTree::locationTags_data()
{
    QTest::addColumn<QByteArray>("code"); // as the reply writes it; empty: none
    QTest::addColumn<QString>("tag");
    QTest::newRow("0") << QByteArray("0") << QString();
    QTest::newRow("10001") << QByteArray("10001") << "lumex-org-20003";
    QTest::newRow("10002") << QByteArray("10002") << "lumex-org-20004";
    QTest::newRow("10006") << QByteArray("10006") << "lumex-org-20005";
    QTest::newRow("10007") << QByteArray("10007") << "lumex-org-20006";
    QTest::newRow("20001") << QByteArray("20001") << "lumex-org-20007";
    QTest::newRow("20002") << QByteArray("20002") << "lumex-org-20008";
    // A code outside the list still fails the call, but without a report.
    QTest::newRow("5") << QByteArray("5") << QString();
    // No code of an int: never the branch.
    for (const char *code : { "4294967296", "-2147483649", "0.5", "0.0", R"({"v":0})", R"("0")" })
        QTest::addRow("code %s", code) << QByteArray(code) << QString();
    // The service may leave the code out: a missing or null code reads as 0.
    QTest::newRow("code missing") << QByteArray() << QString();
    QTest::newRow("code null") << QByteArray("null") << QString();
}

void TestOrgTree::locationTags()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, tag);
    // The location is present in every row, so a failure can only come from the code. For 10001
    // the body is {"code":10001,"location":{...}}; for the row without a code the key is left out
    // altogether.
    const QByteArray location = R"("location":{"orgId":"L","orgName":"Loc"})";
    const QByteArray body
        = "{" + (code.isEmpty() ? location : R"("code":)" + code + "," + location) + "}";
    m_environment.service().setReply(locateUrl().host(), locateUrl().path(),
                                     FakeReply::json(body));
    const TreeEnded ended
        = run([](HttpOrgFun *client) { client->locateOrg("x", true); }, locateUrl());
    // Only code 0 (or none) is the branch; every other reply is the failure.
    if (code == "0" || code.isEmpty() || code == "null") {
        QCOMPARE(ended.signal, QStringLiteral("signal_locateOrgElements"));
        QCOMPARE(qvariant_cast<OrgElementList>(ended.arguments.at(0)).size(), 1);
    } else {
        QCOMPARE(ended.signal, QStringLiteral("signal_locateOrgFail"));
        QCOMPARE(ended.arguments, QVariantList { QStringLiteral("x") });
    }
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    // Failure and report are separate: code 5 or "0.5" ends in the failure signal with no business
    // error.
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
    }
}

void TestOrgTree::presenceRules_data()
{
    QTest::addColumn<QByteArray>("presence");
    QTest::addColumn<int>("pcShowType");
    QTest::addColumn<int>("mobileType");

    // Builds one presence entry as JSON text. The arguments are inserted unescaped, so they must
    // hold no quotes or backslashes.
    const auto entry = [](bool av, const char *show, const char *pt, const char *rsc) {
        return QByteArray(R"({"av":)") + (av ? "true" : "false") + R"(,"show":")" + show
            + R"(","pt":")" + pt + R"(","rsc":")" + rsc + R"("})";
    };
    QTest::newRow("none") << QByteArray("[]") << 0 << 0;
    // An available desktop entry with an empty "show" is 1; the loop below gives the values 2 to 5
    // for the named states. Those rows leave "pt" empty, so the desktop value does not depend on a
    // platform.
    QTest::newRow("online") << "[" + entry(true, "", "windows", "pc") + "]" << 1 << 0;
    for (const auto &show : { std::make_pair("away", 2), std::make_pair("xa", 3),
                              std::make_pair("dnd", 4), std::make_pair("chat", 5) })
        QTest::newRow(show.first) << "[" + entry(true, show.first, "", "pc") + "]" << show.second
                                  << 0;
    QTest::newRow("upper case read lower") << "[" + entry(true, "DND", "", "PC") + ","
            + entry(true, "", "IOS", "Mobile") + "]"
                                           << 4 << 2;
    // The first entry alone would give desktop 2. The second, though a mobile one, is unavailable
    // and brings the desktop back to 0.
    QTest::newRow("unavailable clears the desktop only")
        << "[" + entry(true, "away", "", "pc") + "," + entry(false, "", "android", "mobile") + "]"
        << 0 << 0;
    // A phone gives 2 and a tablet 1. The tablet comes second here and must not overwrite the
    // phone's 2.
    QTest::newRow("phone before tablet") << "[" + entry(true, "", "ios", "mobile") + ","
            + entry(true, "", "android", "pad") + "]"
                                         << 0 << 2;
    QTest::newRow("tablet without a phone") << "[" + entry(true, "", "android", "padvirtual") + "]"
                                            << 0 << 1;
    QTest::newRow("virtual phone") << "[" + entry(true, "", "android", "virtual") + "]" << 0 << 1;
    // A mobile entry counts only with a mobile platform: "windows" leaves it at 0, where "ios"
    // gave 2 above.
    QTest::newRow("other platform") << "[" + entry(true, "", "windows", "mobile") + "]" << 0 << 0;
    QTest::newRow("web is a desktop here") << "[" + entry(true, "chat", "", "web") + "]" << 5 << 0;
}

void TestOrgTree::presenceRules()
{
    QFETCH(QByteArray, presence);
    QFETCH(int, pcShowType);
    QFETCH(int, mobileType);
    // Calls the reader without client or service, since only the parsing matters. The text carries
    // no "code", which reads as success.
    const OrgReplyReader::Result result = OrgReplyReader::readTree(
        R"({"emp":[{"userId":"u","nickName":"n","presence":)" + presence + "}]}");
    // Checked before the elements, so that a parse failure shows the reader's own message instead
    // of a wrong count.
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.elements.size(), 1);
    QCOMPARE(result.elements.at(0).pcShowType, pcShowType);
    QCOMPARE(result.elements.at(0).mobileType, mobileType);
}

void TestOrgTree::statuses_data()
{
    QTest::addColumn<bool>("locate");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("status"); // the signal's status, where it has one
    QTest::addColumn<int>("sends");
    QTest::addColumn<QString>("tag");

    const FakeReply notJson = FakeReply().setBody("<html>busy</html>");
    // A tree reply without content is sent three times before it fails, while the same 204 for the
    // location ends after one send.
    QTest::newRow("tree 204") << false << FakeReply().setStatus(204) << "searchOrgFail" << 204 << 3
                              << QString();
    QTest::newRow("tree 401") << false << FakeReply().setStatus(401) << "searchOrgFail" << 401 << 1
                              << QString();
    // Of the statuses listed here only 403 is reported to the monitor, with a different tag for
    // each of the two calls.
    QTest::newRow("tree 403") << false << FakeReply().setStatus(403).setBody("no")
                              << "searchOrgFail" << 403 << 1 << "lumex-org-20002";
    QTest::newRow("tree 480") << false << FakeReply().setStatus(480) << "searchOrgFail" << 480 << 1
                              << QString();
    QTest::newRow("tree 302") << false << FakeReply().setStatus(302) << "searchOrgFail" << 302 << 3
                              << QString();
    QTest::newRow("tree 500") << false << FakeReply().setStatus(500) << "searchOrgFail" << 500 << 3
                              << QString();
    // The session's own abort ends each send through the reply slot.
    QTest::newRow("tree stalled") << false << FakeReply::stall() << "searchOrgFail" << 0 << 3
                                  << QString();
    // The status line had arrived, so the failure says 200, but the broken transfer is tried
    // again. A complete body that cannot be read, as in the next rows, fails after one send.
    QTest::newRow("tree cut short") << false << FakeReply::truncated(R"({"code":0,"org":[]})")
                                    << "searchOrgFail" << 200 << 3 << QString();
    QTest::newRow("tree not JSON") << false << notJson << "searchOrgFail" << 200 << 1 << QString();
    QTest::newRow("tree array root") << false << FakeReply::json("[]") << "searchOrgFail" << 200
                                     << 1 << QString();
    // "org" is an object instead of an array. That fails the whole reply; it is not read as an
    // empty list.
    QTest::newRow("tree wrong type") << false << FakeReply::json(R"({"code":0,"org":{}})")
                                     << "searchOrgFail" << 200 << 1 << QString();
    // For the location, 204, 401 and 403 end in signal_noLocate, which carries the status.
    QTest::newRow("locate 204") << true << FakeReply().setStatus(204) << "signal_noLocate" << 204
                                << 1 << QString();
    QTest::newRow("locate 401") << true << FakeReply().setStatus(401) << "signal_noLocate" << 401
                                << 1 << QString();
    QTest::newRow("locate 403") << true << FakeReply().setStatus(403).setBody("no")
                                << "signal_noLocate" << 403 << 1 << "lumex-org-20009";
    // signal_locateOrgFail has no status argument. The -1 here is only a filler that statuses()
    // does not compare.
    QTest::newRow("locate 480") << true << FakeReply().setStatus(480) << "signal_locateOrgFail"
                                << -1 << 1 << QString();
    QTest::newRow("locate 302") << true << FakeReply().setStatus(302) << "signal_locateOrgFail"
                                << -1 << 3 << QString();
    QTest::newRow("locate 500") << true << FakeReply().setStatus(500) << "signal_locateOrgFail"
                                << -1 << 3 << QString();
    QTest::newRow("locate stalled") << true << FakeReply::stall() << "signal_locateOrgFail" << -1
                                    << 3 << QString();
    QTest::newRow("locate not JSON") << true << notJson << "signal_locateOrgFail" << -1 << 1
                                     << QString();
}

void TestOrgTree::statuses()
{
    QFETCH(bool, locate);
    QFETCH(FakeReply, reply);
    QFETCH(QString, signal);
    QFETCH(int, status);
    QFETCH(int, sends);
    QFETCH(QString, tag);

    const QUrl route = locate ? locateUrl() : treeUrl();
    m_environment.service().setReply(route.host(), route.path(), reply);
    const TreeEnded ended = run(
        [locate](HttpOrgFun *client) {
            if (locate)
                client->locateOrg("u9", false);
            else
                client->searchOrg("d9", "c");
        },
        route);
    // Compared first because the signal decides the shape of the arguments: id and status, status
    // alone, or id alone. On a mismatch the test ends before it reads the wrong one.
    QCOMPARE(ended.signal, signal);
    QCOMPARE(ended.sends, sends);
    if (signal == QLatin1String("searchOrgFail")) {
        QCOMPARE(ended.arguments.at(0).toString(), QStringLiteral("d9"));
        QCOMPARE(ended.arguments.at(1).toInt(), status);
    } else if (signal == QLatin1String("signal_noLocate")) {
        QCOMPARE(ended.arguments.at(0).toInt(), status);
    } else {
        QCOMPARE(ended.arguments.at(0).toString(), QStringLiteral("u9"));
    }
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty())
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
    // One sample per send.
    QCOMPARE(m_monitor.samples().size(), sends);
}

void TestOrgTree::threeTimeouts()
{
    m_environment.service().setReply(treeUrl().host(), treeUrl().path(), FakeReply::stall());
    // The last argument lengthens the session's time-out, so the client's own timer has to end
    // each attempt. Without it the session could abort first, the case the "tree stalled" row
    // covers.
    const TreeEnded ended
        = run([](HttpOrgFun *client) { client->searchOrg("d7", "c"); }, treeUrl(), true);
    QCOMPARE(ended.signal, QStringLiteral("searchOrgFail"));
    QCOMPARE(ended.arguments, (QVariantList { QStringLiteral("d7"), 0 }));
    QCOMPARE(ended.sends, 3);
    // Each comparison adds 1 or 0, so the sum counts the samples that match in both code and text.
    // It must reach 3, one for each send.
    int timedOut = 0;
    for (const MonitorWatch::Sample &sample : m_monitor.samples())
        timedOut += sample.errorCode == QLatin1String("103")
            && sample.errorText == QStringLiteral("Http请求超时!");
    QCOMPARE(timedOut, 3);
}

void TestOrgTree::earlierReplyNeverHandled()
{
    FakeService &service = m_environment.service();
    // The queued reply serves the first request and the standing one serves the next. The gate
    // holds "old" back until the test releases it; the delay keeps "new" away long enough for
    // "old" to arrive first.
    service.queueReply(treeUrl().host(), treeUrl().path(),
                       FakeReply::json(R"({"code":0,"org":[{"orgId":"old"}]})").setGated());
    service.setReply(treeUrl().host(), treeUrl().path(),
                     FakeReply::json(R"({"code":0,"org":[{"orgId":"new"}]})").setDelay(1000));
    QPointer<HttpOrgFun> client = new HttpOrgFun;
    // Keeps the session from aborting the first request itself, so that its reply can still arrive
    // after the client has given up on it.
    client->findChild<CHttpSession *>()->setTimeout(600000);
    OrgSpies spies(client);
    const ClientWatch watch(client);
    client->searchOrg("d", "c");
    // The first send times out and the request goes again; the first reply
    // then arrives before the second.
    WAIT_COMPARE(service.requests(treeUrl().host(), treeUrl().path()).size(), 2);
    service.releaseGate();
    // Makes sure the old reply has really gone out before the next line. Otherwise the zero there
    // could merely mean that nothing had been sent yet.
    WAIT_VERIFY(service.requests(treeUrl().host(), treeUrl().path()).first().isFinished());
    // Holds only while the second reply is still delayed. A signal at this point would have to
    // come from the abandoned first reply.
    QCOMPARE(spies.total(), 0);
    WAIT_COMPARE(spies.total(), 1);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.name(), QStringLiteral("signal_searchOrgElements"));
    const OrgElementList elements = qvariant_cast<OrgElementList>(spies.arguments().at(0));
    QCOMPARE(elements.size(), 1);
    // The ids are the only difference between the two replies, so "new" proves which one was read.
    QCOMPARE(elements.at(0).elementId, QStringLiteral("new"));
}

// QCoreApplication provides the event loop that network, timers and waits need; no GUI is
// involved. The moc file is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
TOVANE_TEST_MAIN(TestOrgTree, QCoreApplication)
#include "tst_org_tree.moc"
