// The workbench roles with their counted retry, one page of the to-do list,
// the approval of a process and the usage report, against the service
// stand-in: the bodies as the service receives them, what the replies give,
// and for every kind of reply exactly one result (none for the report).
#include "appcenterharness.h"
#include "constants/endpointregistry.h"
#include "testmain.h"

#include <QUrlQuery>

namespace {

// Exercises four AppCenterClient calls with scripted replies: the role list, which asks again
// after an unusable answer, a to-do page, an approval and a usage report. roleOperationInfo()
// gives each call its URL, signal, good reply and expected arguments; the tests run it through one
// shared harness and read the spies, the requests and the monitor. The report has no signal, so it
// is judged by its request and its sample. The advice text is followed to the end:
// cleanupTestCase() searches the finished log for it after the last test.
enum RoleOperation { RoleList, Agency, Approve, Report };
// Indexed by RoleOperation, so the order must follow the enum.
const char *const kRoleNames[]
    = { "getRoleList", "getWorkBenchAgencyInfo", "submitApproveProcess", "submitIappStatLogger" };

// Letters and hyphens pass the form encoding unchanged, so the same text serves to check the
// request body and to search the log.
const QString kAdvice = QStringLiteral("advice-only-for-the-service");
const QByteArray kRolesSignal = SIGNAL(signal_getRoleListFinish(bool, QList<RoleInfo>));
const QByteArray kAgencySignal = SIGNAL(signal_getWorkBenchAgencyInfo(bool, MyUpcomingData));
const QByteArray kApproveSignal = SIGNAL(signal_submitApproveProcess(bool, QString));

struct RoleOperationInfo
{
    QString url;
    QByteArray signal; // empty: the operation emits nothing
    AppCenterHarness::Start start;
    QByteArray successBody;
    // Arguments in plain form: a role is the text "rid/rname", and a page is the list of page
    // count, page number, last-page flag and number of items.
    QVariantList successArgs;
    QVariantList failureArgs;
};

RoleOperationInfo roleOperationInfo(RoleOperation operation)
{
    switch (operation) {
    case RoleList:
        return { getUrlMdmobileAdminWorkbenchGetRoleList(),
                 kRolesSignal,
                 [](AppCenterClient *c) { c->getRoleList(); },
                 R"({"code":"0","result":[{"rid":"r1","rname":"Admin"}]})",
                 { true, QStringList { "r1/Admin" } },
                 { false, QStringList() } };
    // The last 1 in the expected page is the number of items in dataList, not a value from the
    // reply.
    case Agency:
        return { getUrlMdmobileAdminFlowsGetWorkBenchAgencyInfo(),
                 kAgencySignal,
                 [](AppCenterClient *c) { c->getWorkBenchAgencyInfo(0, 20); },
                 R"({"code":"0","data":{"pageCount":3,"pageNumber":1,"isLastPage":false,
                     "dataList":[{"id":"i1","processId":"p1","title":"Leave"}]}})",
                 { true, QVariantList { 3, 1, false, 1 } },
                 { false, QVariantList { 0, 0, false, 0 } } };
    // An approval is judged by retCode inside data; this body has no outer code at all.
    case Approve:
        return { getUrlMdmobileAdminFlowsSubmitApproveProcess(),
                 kApproveSignal,
                 [](AppCenterClient *c) { c->submitApproveProcess("p 1", kAdvice, "2"); },
                 R"({"data":{"retCode":"1","retMsg":"done"}})",
                 { true, "done" },
                 { false, "" } };
    case Report:
        break;
    }
    // With no signal, success and failure can't be told apart by arguments, so both lists are
    // empty.
    return { getUrlCenterIappSubmitIappStatLogger(),
             QByteArray(),
             [](AppCenterClient *c) { c->submitIappStatLogger("a 1", "pc&web"); },
             R"({"code":"0"})",
             {},
             {} };
}

} // namespace

// The slots run in the order declared and cleanupTestCase() after the last of them, so its log
// search covers the approvals made by the tests before it.
class TestAppCenterRoles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_harness.init(); }
    void cleanup() { m_harness.cleanup(); }
    void cleanupTestCase();

    void requests_data();
    void requests();
    void roleRetry();
    void roleRetrySucceeds();
    void roleReadings_data();
    void roleReadings();
    void agency_data();
    void agency();
    void contentLines();
    void approval_data();
    void approval();
    void outcomes_data();
    void outcomes();
    void inProduction();

private:
    QList<QVariant> answer(RoleOperation operation, const QByteArray &body);

    AppCenterHarness m_harness;
};

void TestAppCenterRoles::initTestCase()
{
    QString error;
    QVERIFY2(m_harness.start(&error), qPrintable(error));
}

void TestAppCenterRoles::cleanupTestCase()
{
    // The advice went to the service only, never to the log.
    const QStringList lines = HttpTestKit::finishLog(m_harness.logPath());
    // Without this check the searches below would also pass on an empty log: the line proves that
    // an approval was logged.
    QVERIFY(
        !lines.filter(QStringLiteral("Entry Fun submitApproveProcess strProcessId:p 1")).isEmpty());
    QCOMPARE(lines.filter(kAdvice).size(), 0);
    // The shorter search would also find the advice if the log had cut it off.
    QCOMPARE(lines.filter(QStringLiteral("advice-only")).size(), 0);
}

// An empty list means that there wasn't exactly one signal. The report can't be tested through
// here, as it emits none.
QList<QVariant> TestAppCenterRoles::answer(RoleOperation operation, const QByteArray &body)
{
    const RoleOperationInfo info = roleOperationInfo(operation);
    m_harness.script(info.url, FakeReply::json(body));
    const auto spies = m_harness.run(info.start);
    if (spies->total() != 1)
        return {};
    return spies->rawArgs(info.signal);
}

void TestAppCenterRoles::requests_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("entryLine");

    QTest::newRow("getRoleList") << int(RoleList) << QByteArray()
                                 << "Entry Fun getRoleList tryCount :0";
    QTest::newRow("getWorkBenchAgencyInfo") << int(Agency) << QByteArray("id=0&pageSize=20")
                                            << "Entry Fun getWorkBenchAgencyInfo "
                                               "strLastProcessId:0;nPageSize: 20";
    // The advice is in the body but not in the entry line, and cleanupTestCase() holds the log to
    // this.
    QTest::newRow("submitApproveProcess, in its order")
        << int(Approve)
        << QByteArray("processId=p%201&adviceContentTemp=advice-only-for-the-service"
                      "&processStatusTemp=2")
        << "Entry Fun submitApproveProcess strProcessId:p 1;strProcessStatusTemp: 2";
    // The ampersand in pc&web must be sent as %26, or the form would get a further field named
    // web.
    QTest::newRow("submitIappStatLogger")
        << int(Report) << QByteArray("appCode=a%201&clientSource=pc%26web")
        << "Entry CHttpApplicationOperationNew::submitIappStatLogger-strAppCode: a 1";
}

void TestAppCenterRoles::requests()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, entryLine);
    const RoleOperationInfo info = roleOperationInfo(RoleOperation(operation));
    m_harness.script(info.url, FakeReply::json(info.successBody));
    // Other tests make the same calls, so the count before the call is kept and a growth of one is
    // expected, not a total.
    const int entries = m_harness.logCount(entryLine);
    const auto spies = m_harness.run(info.start, operation == Report ? 0 : 1);
    if (operation == Report)
        QCOMPARE(spies->total(), 0);
    else
        QCOMPARE(spies->args(info.signal), info.successArgs);
    const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).headerValues("User-Agent"), QList<QByteArray> { "PcClient" });
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-wb"));
    QCOMPARE(requests.at(0).body, body);
    // One request gives one sample in the monitor; with a retry there is one for each try, as
    // roleRetrySucceeds() shows.
    QCOMPARE(m_harness.monitor().samples().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.logCount(entryLine), entries + 1, 10000);
}

void TestAppCenterRoles::roleRetry()
{
    // Three unusable answers: three requests at once, then one failure.
    const QByteArray refused = R"({"code":"9","result":[{"rid":"r1","rname":"Admin"}]})";
    QList<int> entries;
    // Counts the entry lines of tryCount 0 to 3, although three tries are expected: the lines for
    // 0, 1 and 2 must grow by one, and the one for 3 must not, which proves that the retry stops.
    for (int i = 0; i < 4; ++i)
        entries << m_harness.logCount(QStringLiteral("Entry Fun getRoleList tryCount :%1").arg(i));
    AppCenterOutcome outcome;
    outcome.reply = QStringLiteral("json");
    outcome.body = refused;
    outcome.signal = kRolesSignal;
    outcome.args = roleOperationInfo(RoleList).failureArgs;
    outcome.businessError = true;
    outcome.signalBeforeError = true; // the role list answers its caller first
    outcome.resCode = QStringLiteral("9");
    outcome.requests = 3;
    m_harness.checkOutcome(getUrlMdmobileAdminWorkbenchGetRoleList(),
                           roleOperationInfo(RoleList).start, outcome);
    for (int i = 0; i < 4; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(
            m_harness.logCount(QStringLiteral("Entry Fun getRoleList tryCount :%1").arg(i)),
            entries.at(i) + (i < 3 ? 1 : 0), 10000);

    // Not JSON is retried the same way.
    m_harness.monitor().reset();
    // What the first half left must go, or the second outcome would be measured against both runs,
    // with six requests where three are expected.
    m_harness.service().clearLog();
    // The same outcome serves again with a new body; resCode is emptied because this reply has no
    // code to report.
    outcome.body = "<html>busy</html>";
    outcome.resCode.clear();
    m_harness.checkOutcome(getUrlMdmobileAdminWorkbenchGetRoleList(),
                           roleOperationInfo(RoleList).start, outcome);
}

void TestAppCenterRoles::roleRetrySucceeds()
{
    const QString url = getUrlMdmobileAdminWorkbenchGetRoleList();
    // The queued reply answers the first request and the scripted one the next, so code 9 is met
    // once and the second try succeeds.
    m_harness.queue(url, FakeReply::json(R"({"code":"9"})"));
    m_harness.script(url, FakeReply::json(R"({"code":"0","result":[{"rid":"r2","rname":"Ops"}]})"));
    const auto spies = m_harness.run(roleOperationInfo(RoleList).start);
    QCOMPARE(spies->total(), 1);
    QCOMPARE(spies->args(kRolesSignal), (QVariantList { true, QStringList { "r2/Ops" } }));
    QCOMPARE(m_harness.requestsTo(url).size(), 2);
    // A failed try that a later one makes good is not a business error, but it still counts as a
    // sample.
    QCOMPARE(m_harness.monitor().businessErrors().size(), 0);
    QCOMPARE(m_harness.monitor().samples().size(), 2);
}

void TestAppCenterRoles::roleReadings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("roles");

    const QString huge(1 << 20, QLatin1Char('r'));
    // r2 has an empty name, Guest an empty id and NoId no id at all. They are skipped without
    // making the reply fail, so one of the four roles is left.
    QTest::newRow("only roles with an id and a name") << QByteArray(R"({"code":"0","result":[
        {"rid":"r1","rname":"Admin"},{"rid":"r2","rname":""},{"rid":"","rname":"Guest"},
        {"rname":"NoId"}]})") << true << QStringList { "r1/Admin" };
    QTest::newRow("code 0 as a number")
        << QByteArray(R"({"code":0,"result":[{"rid":7,"rname":"N"}]})") << true
        << QStringList { "7/N" };
    // Only a code of 0 delivers the roles; the service may leave it out.
    QTest::newRow("no code") << QByteArray(R"({"result":[{"rid":"r1","rname":"A"}]})") << true
                             << QStringList { "r1/A" };
    // Sent as a number, 9 is expected to fail after a single request, while in roleRetry() the
    // text "9" leads to three.
    QTest::newRow("code 9 as a number")
        << QByteArray(R"({"code":9,"result":[]})") << false << QStringList();
    QTest::newRow("no result") << QByteArray(R"({"code":"0"})") << true << QStringList();
    // Roles are shown as id, slash, name, so the second one, with the name "/..", has two slashes
    // in a row.
    QTest::newRow("a name of 1 MB, quotes, NUL and dots kept")
        << QByteArray(R"({"code":"0","result":[{"rid":"../'; --","rname":")" + huge.toLatin1()
                      + R"("},{"rid":"x\u0000y","rname":"/.."}]})")
        << true
        << QStringList { QStringLiteral("../'; --/") + huge,
                         QStringLiteral("x") + QChar(0) + QStringLiteral("y//..") };
    QTest::newRow("code an array")
        << QByteArray(R"({"code":["0"],"result":[]})") << false << QStringList();
    QTest::newRow("result an object")
        << QByteArray(R"({"code":"0","result":{"rid":"r"}})") << false << QStringList();
    QTest::newRow("an element a text")
        << QByteArray(R"({"code":"0","result":["r1"]})") << false << QStringList();
    // An id of the wrong type fails the whole reply, unlike an empty or missing one, which costs
    // just its own role.
    QTest::newRow("rid an object")
        << QByteArray(R"({"code":"0","result":[{"rid":{},"rname":"A"}]})") << false
        << QStringList();
}

void TestAppCenterRoles::roleReadings()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QStringList, roles);
    const QList<QVariant> args = answer(RoleList, body);
    QCOMPARE(AppCenterSignals::plainArgs(args), (QVariantList { success, roles }));
    // A wrong type is no reason to ask again.
    QCOMPARE(m_harness.requestsTo(getUrlMdmobileAdminWorkbenchGetRoleList()).size(), 1);
    QCOMPARE(m_harness.monitor().businessErrors().size(), success ? 0 : 1);
}

void TestAppCenterRoles::agency_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("result"); // success, pageCount, pageNumber, last, items
    QTest::addColumn<QString>("resCode");

    // Wraps the data in a reply with code "0", so that in the rows using it the data alone
    // decides.
    const auto page
        = [](const QByteArray &data) { return QByteArray(R"({"code":"0","data":)") + data + "}"; };
    QTest::newRow("a page") << page(R"({"pageCount":3,"pageNumber":2,"isLastPage":1,
        "dataList":[{"id":1},{"id":2}]})")
                            << QVariantList { true, 3, 2, true, 2 } << QString();
    // A count that is a text or has a fraction leaves its field at 0 and the page still succeeds;
    // a flag or a list of the wrong type fails the page, as rows below show.
    QTest::newRow("pageCount as text keeps 0")
        << page(R"({"pageCount":"3","pageNumber":2.5,"isLastPage":false})")
        << QVariantList { true, 0, 0, false, 0 } << QString();
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit field can hold.
    QTest::newRow("pageCount beyond 32 bits keeps 0")
        << page(R"({"pageCount":4294967296})") << QVariantList { true, 0, 0, false, 0 }
        << QString();
    QTest::newRow("code 0 as a number, no data")
        << QByteArray(R"({"code":0})") << QVariantList { true, 0, 0, false, 0 } << QString();
    // Stricter than the role list, which takes a missing code as success.
    QTest::newRow("no code fails") << QByteArray(R"({"data":{"pageCount":3}})")
                                   << QVariantList { false, 0, 0, false, 0 } << QString();
    // The refusing code is expected as ResCode of the failed sample. The other failing rows have
    // no such code in their replies and expect the text to be empty.
    QTest::newRow("code \"2\"") << QByteArray(R"({"code":"2","data":{"pageCount":3}})")
                                << QVariantList { false, 0, 0, false, 0 } << "2";
    QTest::newRow("not JSON") << QByteArray("page") << QVariantList { false, 0, 0, false, 0 }
                              << QString();
    QTest::newRow("data an array")
        << page("[]") << QVariantList { false, 0, 0, false, 0 } << QString();
    QTest::newRow("isLastPage a text")
        << page(R"({"isLastPage":"true"})") << QVariantList { false, 0, 0, false, 0 } << QString();
    QTest::newRow("dataList an object")
        << page(R"({"dataList":{"id":1}})") << QVariantList { false, 0, 0, false, 0 } << QString();
    QTest::newRow("a title an array") << page(R"({"dataList":[{"title":[]}]})")
                                      << QVariantList { false, 0, 0, false, 0 } << QString();
    // The member must be an array; a single text fails the page, even one in the form of a good
    // line.
    QTest::newRow("contentJsonStr a text") << page(R"({"dataList":[{"contentJsonStr":"a：b"}]})")
                                           << QVariantList { false, 0, 0, false, 0 } << QString();
}

void TestAppCenterRoles::agency()
{
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, result);
    QFETCH(QString, resCode);
    const QList<QVariant> args = answer(Agency, body);
    const QVariantList plain = AppCenterSignals::plainArgs(args);
    QCOMPARE(plain.size(), 2);
    // Joins the success flag and the four page values into one list, the form of the result
    // column: true and { 3, 2, true, 2 } become { true, 3, 2, true, 2 }.
    QCOMPARE(QVariantList { plain.at(0) } + plain.at(1).toList(), result);
    // The to-do list reports no business errors at all.
    QCOMPARE(m_harness.monitor().businessErrors().size(), 0);
    const QList<QMap<QString, QString>> failed = m_harness.monitor().failedSamples();
    QCOMPARE(failed.isEmpty() ? QString() : failed.first().value("ResCode"), resCode);
}

void TestAppCenterRoles::contentLines()
{
    const QString huge(1 << 20, QLatin1Char('t'));
    const QByteArray body = QByteArray(R"({"code":"0","data":{"dataList":[{"time":12,
        "title":")")
        + huge.toUtf8() + R"(","pcUrl":"https://flow.test/p?id=1&x=../..",
        "processId":"p'1","id":true,"contentJsonStr":["Applicant：Lee","a：b：c","a:b",5,
        "say \"hi\" \\ ok：x\u0000y",null,{"k":"v"},"：only value"]}]}})";
    const QList<QVariant> args = answer(Agency, body);
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.at(0).toBool(), true);
    const MyUpcomingData page = args.at(1).value<MyUpcomingData>();
    QCOMPARE(page.dataList.size(), 1);
    const MyUpcomingItem &item = page.dataList.at(0);
    // Members that are no text arrive as texts: the number 12 as "12", and the id true as "true"
    // below.
    QCOMPARE(item.time, QStringLiteral("12"));
    QCOMPARE(item.title, huge);
    QCOMPARE(item.pcUrl, QStringLiteral("https://flow.test/p?id=1&x=../.."));
    QCOMPARE(item.processId, QStringLiteral("p'1"));
    QCOMPARE(item.id, QStringLiteral("true"));
    // The texts as typed; elements without the full-width colon, and those
    // that are no text, left out.
    const QList<QStringList> expected {
        { QStringLiteral("Applicant"), QStringLiteral("Lee") },
        { QStringLiteral("a"), QString::fromUtf8("b：c") },
        { QStringLiteral("say \"hi\" \\ ok"),
          QStringLiteral("x") + QChar(0) + QStringLiteral("y") },
        { QString(), QStringLiteral("only value") },
    };
    QCOMPARE(item.contentList, expected);
}

void TestAppCenterRoles::approval_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");

    // retCode decides, as the text "1" or the number 1; an outer code of "0" without data is no
    // success. The service's message is passed on after a refusal too.
    QTest::newRow("retCode \"1\"")
        << QByteArray(R"({"data":{"retCode":"1","retMsg":"ok"}})") << true << "ok";
    QTest::newRow("retCode 1") << QByteArray(R"({"data":{"retCode":1}})") << true << "";
    QTest::newRow("retCode \"0\" with the service's message")
        << QByteArray(R"({"data":{"retCode":"0","retMsg":"already approved"}})") << false
        << "already approved";
    QTest::newRow("no retCode") << QByteArray(R"({"data":{"retMsg":"why"}})") << false << "why";
    QTest::newRow("no data") << QByteArray(R"({"code":"0"})") << false << "";
    QTest::newRow("not JSON") << QByteArray("done") << false << "";
    QTest::newRow("data an array") << QByteArray(R"({"data":[1]})") << false << "";
    // A message of the wrong type fails the approval despite retCode "1", and the message comes
    // out empty.
    QTest::newRow("retMsg an object")
        << QByteArray(R"({"data":{"retCode":"1","retMsg":{}}})") << false << "";
    QTest::newRow("a message with quotes, NUL and dots kept")
        << QByteArray(R"({"data":{"retCode":"1","retMsg":"'; --\u0000/.."}})") << true
        << QStringLiteral("'; --") + QChar(0) + QStringLiteral("/..");
}

void TestAppCenterRoles::approval()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, message);
    const QList<QVariant> args = answer(Approve, body);
    QCOMPARE(args, (QList<QVariant> { success, message }));
    // An approval is not expected to report a business error, even when it fails.
    QCOMPARE(m_harness.monitor().businessErrors().size(), 0);
}

void TestAppCenterRoles::outcomes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AppCenterOutcome>("outcome");

    for (const RoleOperation operation : { RoleList, Agency, Approve, Report }) {
        const RoleOperationInfo info = roleOperationInfo(operation);
        const QString prefix = QString::fromLatin1(kRoleNames[operation]) + QStringLiteral(", ");
        AppCenterOutcome success;
        success.reply = QStringLiteral("json");
        success.body = info.successBody;
        success.signal = info.signal;
        success.args = info.successArgs;
        QTest::newRow(qPrintable(prefix + "success")) << int(operation) << success;

        // The role list is left out because a reply that is not JSON makes it ask three times,
        // which roleRetry() covers; the approval has such a row in approval_data().
        if (operation == Agency || operation == Report) {
            // Made from success, so no business error is asked for here, unlike in roleRetry().
            // For the report the two argument lists are equally empty.
            AppCenterOutcome notJson = success;
            notJson.body = "<html>busy</html>";
            notJson.args = info.failureArgs;
            QTest::newRow(qPrintable(prefix + "not JSON")) << int(operation) << notJson;
        }
        // The role list tells 302 and every other failure to the monitor,
        // after its caller.
        for (const auto &row : AppCenterOutcomes::statusRows(
                 info.signal, info.failureArgs, operation == RoleList, true, false, true))
            QTest::newRow(qPrintable(prefix + row.first)) << int(operation) << row.second;
    }
}

void TestAppCenterRoles::outcomes()
{
    QFETCH(int, operation);
    QFETCH(AppCenterOutcome, outcome);
    const RoleOperationInfo info = roleOperationInfo(RoleOperation(operation));
    const QString errorLine = QStringLiteral("http error,errorCode=");
    const int errorLines = m_harness.logCount(errorLine);
    m_harness.checkOutcome(info.url, info.start, outcome);
    // For the role list, a reply other than json or stall must add exactly one error line to the
    // count taken before the call. The other operations aren't checked for it.
    if (operation == RoleList && outcome.reply != QLatin1String("json")
        && outcome.reply != QLatin1String("stall"))
        QTRY_COMPARE_WITH_TIMEOUT(m_harness.logCount(errorLine), errorLines + 1, 10000);
}

void TestAppCenterRoles::inProduction()
{
    m_harness.enterProduction();
    for (const RoleOperation operation : { RoleList, Agency, Approve, Report }) {
        const RoleOperationInfo info = roleOperationInfo(operation);
        m_harness.script(info.url, FakeReply::json(info.successBody));
        const auto spies = m_harness.run(info.start, operation == Report ? 0 : 1);
        if (operation != Report)
            QCOMPARE(spies->args(info.signal), info.successArgs);
        const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
        // The good reply gives the role list no reason to retry, so it too sends a single request.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
    }
}

// QCoreApplication gives an event loop without a GUI. The moc include below must stay, since the
// Q_OBJECT class is defined in this source file and its meta-object code comes from there.
TOVANE_TEST_MAIN(TestAppCenterRoles, QCoreApplication)
#include "tst_appcenter_roles.moc"
