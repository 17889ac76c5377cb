// What the application-centre client reads from the service's answers to its
// task list, activity entry, application details and status check.
#include "appcenterharness.h"
#include "appcentersignals.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "testmain.h"

using namespace HttpTestKit;
using AppCenterSignals::plainArgs;

// Each test hands a reply body, a signal and a call to run(), which plays them through a fresh
// client and gives back the signal's arguments, the number of business errors and the sample's
// result code. The tests then compare these with the row. The environment and the monitor are
// shared by all rows, and init() and cleanup() keep one row's records out of the next.
class TestAppCenterInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void taskList_data();
    void taskList();
    void eventInfo_data();
    void eventInfo();
    void applicationInfo_data();
    void applicationInfo();
    void applicationInfoFields();
    void statusCheck_data();
    void statusCheck();

private:
    // Runs one operation against `body` to its one result (empty when the
    // client emitted more than one signal), counts the business errors and
    // takes the sample's result code.
    template<typename Signal>
    void run(const QString &url, const QByteArray &body, Signal signal,
             const std::function<void(AppCenterClient *)> &start, QList<QVariant> *result,
             int *businessErrors, QString *resultCode);

    Environment m_environment;
    // Declared after m_environment on purpose: members are built in the order of declaration, and
    // this one takes the environment's service in its initialiser.
    MonitorWatch m_monitor { m_environment.service() };
};

void TestAppCenterInfo::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Runs before each row. Dropping the replies, the monitor's records and the service's log lets
// run() insist on exactly one sample.
void TestAppCenterInfo::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

// A report that arrives late would be counted in the next row, so the row ends only when the
// monitor has nothing outstanding.
void TestAppCenterInfo::cleanup()
{
    WAIT_VERIFY(m_monitor.idle());
}

// A template because the four signals have different parameter types. The checks in here return
// from run() alone, not from the test, so each caller has to ask QTest::currentTestFailed() before
// it uses the results.
template<typename Signal>
void TestAppCenterInfo::run(const QString &url, const QByteArray &body, Signal signal,
                            const std::function<void(AppCenterClient *)> &start,
                            QList<QVariant> *result, int *businessErrors, QString *resultCode)
{
    // The reply is registered under the host and path of the address, so a request sent elsewhere
    // would not get this body.
    m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), FakeReply::json(body));
    auto *client = new AppCenterClient;
    // Attached before the operation starts, beside the one signal that runToResult() waits for, to
    // notice signals of the other kinds.
    const AppCenterSignals::AllSignals spies(client);
    runToResult<AppCenterClient>(client, signal, start, result);
    // The monitor hears of the outcome apart from the signal, so its counts are read only after it
    // has come to rest.
    WAIT_VERIFY(m_monitor.idle());
    *businessErrors = m_monitor.businessErrors().size();
    // One operation gives one sample, whether it succeeds or fails. A caller that runs twice in
    // one test has to reset the monitor in between.
    QCOMPARE(m_monitor.samples().size(), 1);
    const QList<QMap<QString, QString>> failed = m_monitor.failedSamples();
    *resultCode = failed.isEmpty() ? QString() : failed.first().value("ResCode");
    // An emptied result makes the caller's comparison fail, so a second signal shows up as a wrong
    // result without a check in each test.
    if (spies.total() != 1)
        result->clear();
}

void TestAppCenterInfo::taskList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    // The expected map as "code=menu" texts, the form plainArgs() gives it.
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QString>("resCode");

    // a1 is first set to m1, the entry with the empty code is dropped, and the last entry replaces
    // m1, which leaves the single task a1=m3.
    QTest::newRow("the later menu of a code wins, an empty code is left out") << QByteArray(
        R"({"code":"0","result":[{"appCode":"a1","menuName":"m1"},{"appCode":"","menuName":"m2"},{"appCode":"a1","menuName":"m3"}]})")
                                                                              << true
                                                                              << QStringList { "a1="
                                                                                               "m"
                                                                                               "3" }
                                                                              << QString();
    // a2 has a code but no menu and is dropped, while b is kept: both values must be filled for a
    // task to count.
    QTest::newRow("an empty menu is left out") << QByteArray(
        R"({"code":0,"result":[{"appCode":"a2","menuName":""},{"appCode":"b","menuName":"x"}]})")
                                               << true << QStringList { "b=x" } << QString();
    // Only a code of 0 delivers the tasks; the service may leave it out.
    QTest::newRow("code missing") << QByteArray(R"({"result":[{"appCode":"a","menuName":"m"}]})")
                                  << true << QStringList { "a=m" } << QString();
    QTest::newRow("code 0") << QByteArray(R"({"code":0,"result":[]})") << true << QStringList()
                            << QString();
    // No result at all reads like an empty one: a success with no tasks and no business error.
    QTest::newRow("code \"0\"") << QByteArray(R"({"code":"0"})") << true << QStringList()
                                << QString();
    // The body does carry a task, but the refusing code withholds it. The number 1 is reported as
    // the text "1".
    QTest::newRow("code 1 as a number")
        << QByteArray(R"({"code":1,"result":[{"appCode":"a","menuName":"m"}]})") << false
        << QStringList() << QStringLiteral("1");
    // Numbers are accepted for both values and turned into text, giving 5=6.
    QTest::newRow("numbers as texts")
        << QByteArray(R"({"code":"0","result":[{"appCode":5,"menuName":6}]})") << true
        << QStringList { "5=6" } << QString();
    QTest::newRow("code \"1\"") << QByteArray(R"({"code":"1","result":[]})") << false
                                << QStringList() << "1";
    // The code is 0, so there is no result code to report. It is the shape of the result that
    // makes the answer a failure.
    QTest::newRow("result an object")
        << QByteArray(R"({"code":"0","result":{"appCode":"a","menuName":"m"}})") << false
        << QStringList() << QString();
    QTest::newRow("an element a text")
        << QByteArray(R"({"code":"0","result":["a"]})") << false << QStringList() << QString();
}

void TestAppCenterInfo::taskList()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QStringList, tasks);
    QFETCH(QString, resCode);
    int businessErrors = -1;
    QString sampleCode;
    QList<QVariant> result;
    run(
        getUrlMdmobileAdminWorkbenchGetTaskAppList(), body,
        &AppCenterClient::signal_getAppTaskListFinish,
        [](AppCenterClient *c) { c->getAppTaskList(); }, &result, &businessErrors, &sampleCode);
    // A failed check inside run() has ended just that function, so the test has to stop here
    // itself before it reads half-filled results.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(plainArgs(result), (QVariantList { success, tasks }));
    // Starts at -1, so a run() that never got as far as counting could not pass for one without
    // errors.
    QCOMPARE(businessErrors, success ? 0 : 1);
    QCOMPARE(sampleCode, resCode);
}

void TestAppCenterInfo::eventInfo_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantList>("record"); // appCode, name, pcUrl, iconPath, sortKey, nodeType

    // The record that goes with a failure is untouched: its icon path and sort key are empty. An
    // accepted answer without these values gets the public portrait and "20000" instead.
    const QVariantList none { "", "", "", "", "", 2 };
    // With pcSort 2 and global true the sort key is expected to be "10002"; the accepted rows that
    // have neither key expect "20000". This row therefore pins down the two keys together.
    QTest::newRow("an application") << QByteArray(
        R"({"code":"0","result":{"appCode":"e1","name":"Fest","pcUrl":"https://e.test/f","icon":"fest","pcSort":2,"global":true}})")
                                    << true << QVariantList { "e1",
                                                              "Fest",
                                                              "https://e.test/f",
                                                              CommonFun::getHeadImagePath("fest"),
                                                              "10002",
                                                              2 };
    QTest::newRow("code 0 as a number")
        << QByteArray(R"({"code":0,"result":{"appCode":"e1","pcUrl":"u","icon":""}})") << true
        << QVariantList { "e1", "", "u", kPublicPortrait, "20000", 2 };
    // Still a success, though the record holds nothing but defaults. The node type is 1 here and 2
    // in the accepted rows that name an application.
    QTest::newRow("result missing") << QByteArray(R"({"code":"0"})") << true
                                    << QVariantList { "", "", "", kPublicPortrait, "20000", 1 };
    // The service may leave the code out: it reads as 0.
    QTest::newRow("code missing")
        << QByteArray(R"({"result":{"appCode":"e1","pcUrl":"u","icon":""}})") << true
        << QVariantList { "e1", "", "u", kPublicPortrait, "20000", 2 };
    QTest::newRow("code \"1\"") << QByteArray(R"({"code":"1","result":{"appCode":"e1"}})") << false
                                << none;
    QTest::newRow("result an array")
        << QByteArray(R"({"code":"0","result":[{"appCode":"e1"}]})") << false << none;
    // A number written as text is not converted; it fails the whole answer, and the record stays
    // empty although appCode could be read.
    QTest::newRow("pcSort a text")
        << QByteArray(R"({"code":"0","result":{"appCode":"e1","pcSort":"2"}})") << false << none;
}

void TestAppCenterInfo::eventInfo()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QVariantList, record);
    int businessErrors = -1;
    QString sampleCode;
    QList<QVariant> result;
    run(
        getUrlMdmobileAdminWorkbenchGetEventInfo(), body,
        &AppCenterClient::signal_getEventinfoFinish, [](AppCenterClient *c) { c->getEventInfo(); },
        &result, &businessErrors, &sampleCode);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).toBool(), success);
    const CApplicationDataNew event = result.at(1).value<CApplicationDataNew>();
    // The six fields have to stand in the order of the "record" column, because the lists are
    // compared place by place.
    QCOMPARE((QVariantList { event.appCode, event.name, event.pcUrl, event.iconPath, event.sortKey,
                             event.nodeType }),
             record);
    QCOMPARE(businessErrors, success ? 0 : 1);
}

void TestAppCenterInfo::applicationInfo_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("resCode");

    QTest::newRow("code \"0\"") << QByteArray(R"({"code":"0","result":{"appCode":"a1"}})") << true
                                << QString();
    QTest::newRow("code 0") << QByteArray(R"({"code":0,"result":{"appCode":"a1"}})") << true
                            << QString();
    // The service may leave the code out: it reads as 0.
    QTest::newRow("code missing") << QByteArray(R"({"result":{"appCode":"a1"}})") << true
                                  << QString();
    QTest::newRow("code \"12\"") << QByteArray(R"({"code":"12","result":{"appCode":"a1"}})")
                                 << false << "12";
    // The same refusal as a number and without a result: the code alone decides, and it is
    // reported as text.
    QTest::newRow("code 12") << QByteArray(R"({"code":12})") << false << "12";
    // A code need not be a number to refuse; its text is passed on as it came.
    QTest::newRow("code \"abc\"") << QByteArray(R"({"code":"abc","result":{"appCode":"a1"}})")
                                  << false << "abc";
    // The text is neither trimmed nor read as a number. Both " 0" and "00" would come to 0 that
    // way, yet they refuse and are reported unchanged.
    QTest::newRow("code \" 0\"") << QByteArray(R"({"code":" 0"})") << false << " 0";
    QTest::newRow("code \"00\"") << QByteArray(R"({"code":"00"})") << false << "00";
    // The key lacks its quotes, so the body cannot be parsed. No code is known then and the result
    // code stays empty.
    QTest::newRow("not JSON") << QByteArray("{code:0}") << false << QString();
    // The version has to arrive as a number, although the record keeps it as text.
    QTest::newRow("version as text")
        << QByteArray(R"({"code":"0","result":{"version":"3"}})") << false << QString();
    QTest::newRow("pclevel as text")
        << QByteArray(R"({"code":"0","result":{"pclevel":"3"}})") << false << QString();
    QTest::newRow("isAdded as text")
        << QByteArray(R"({"code":"0","result":{"isAdded":"true"}})") << false << QString();
    QTest::newRow("pictureList an object")
        << QByteArray(R"({"code":"0","result":{"pictureList":{"a":"p"}}})") << false << QString();
    // The list itself is right and one element is not, which is enough to fail the whole answer.
    QTest::newRow("a picture an object")
        << QByteArray(R"({"code":"0","result":{"pictureList":[{}]}})") << false << QString();
    QTest::newRow("result an array")
        << QByteArray(R"({"code":"0","result":[]})") << false << QString();
}

void TestAppCenterInfo::applicationInfo()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, resCode);
    int businessErrors = -1;
    QString sampleCode;
    QList<QVariant> result;
    run(
        getUrlMdmobileAdminWorkbenchGetAppInfo(), body,
        &AppCenterClient::signal_getNewApplicationInfo,
        [](AppCenterClient *c) {
            c->getApplicationInfo(QStringLiteral("r1"), QStringLiteral("a1"));
        },
        &result, &businessErrors, &sampleCode);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).toBool(), success);
    const CApplicationDataNew record = result.at(1).value<CApplicationDataNew>();
    // On failure the code must be empty even where the body names a1, as with code "12": no part
    // of a refused answer may reach the record.
    QCOMPARE(record.appCode, success ? QStringLiteral("a1") : QString());
    QCOMPARE(businessErrors, success ? 0 : 1);
    QCOMPARE(sampleCode, resCode);
}

void TestAppCenterInfo::applicationInfoFields()
{
    // Holds some values in unusual forms on purpose: frequentlyUsed as 1, bindService as text and
    // an empty entry among the pictures. The version is 2^53 + 1, the first whole number a double
    // cannot hold.
    const QByteArray full = R"({"code":"0","result":{"appCode":"a1","name":"Mail","isAdded":true,
        "description":"D","pcUrl":"https://m.test","icon":"mail","contactUser":"Lee",
        "contactWay":"1234","version":9007199254740993,"groupName":"Office","frequentlyUsed":1,
        "defaultNavigator":true,"pclevel":3,"bindService":"true","pictureList":["p1","","p2"],
        "type":"1","child":[{"appCode":"x"}]}})";
    int businessErrors = -1;
    QString sampleCode;
    QList<QVariant> result;
    run(
        getUrlMdmobileAdminWorkbenchGetAppInfo(), full,
        &AppCenterClient::signal_getNewApplicationInfo,
        [](AppCenterClient *c) { c->getApplicationInfo(QString(), QStringLiteral("a1")); }, &result,
        &businessErrors, &sampleCode);
    if (QTest::currentTestFailed())
        return;
    // value() gives an invalid QVariant when run() has emptied the list, so the comparison fails
    // where at() would assert.
    QCOMPARE(result.value(0).toBool(), true);
    CApplicationDataNew record = result.value(1).value<CApplicationDataNew>();
    QCOMPARE(record.appCode, QStringLiteral("a1"));
    QCOMPARE(record.name, QStringLiteral("Mail"));
    QCOMPARE(record.isAdded, true);
    QCOMPARE(record.description, QStringLiteral("D"));
    QCOMPARE(record.pcUrl, QStringLiteral("https://m.test"));
    QCOMPARE(record.icon, QStringLiteral("mail"));
    QCOMPARE(record.iconPath, CommonFun::getHeadImagePath("mail"));
    QCOMPARE(record.contactUser, QStringLiteral("Lee"));
    QCOMPARE(record.contactWay, QStringLiteral("1234"));
    // Read through a double, the number would end in 992. The exact digits show that it is taken
    // as an integer.
    QCOMPARE(record.version, QStringLiteral("9007199254740993"));
    QCOMPARE(record.groupName, QStringLiteral("Office"));
    QCOMPARE(record.frequentlyUsed, true);
    QCOMPARE(record.defaultNavigator, true);
    QCOMPARE(record.level, 3);
    QCOMPARE(record.nodeType, 2);
    QCOMPARE(record.bindService, true);
    // The empty entry between p1 and p2 is left out, and the order of the others is kept.
    QCOMPARE(record.pictureList, (QStringList { "p1", "p2" }));
    // The body has a child, but the details are expected to deliver none.
    QCOMPARE(record.children.size(), 0);
    QCOMPARE(businessErrors, 0);

    // Missing keys: a version of "0", level 0, the public portrait.
    m_monitor.reset();
    // Both are cleared as init() would do it between two rows. Without the reset, the sample of
    // the first run would make the count in run() come to 2.
    m_environment.service().clearLog();
    run(
        getUrlMdmobileAdminWorkbenchGetAppInfo(), R"({"code":"0","result":{"bindService":"TRUE"}})",
        &AppCenterClient::signal_getNewApplicationInfo,
        [](AppCenterClient *c) { c->getApplicationInfo(QString(), QStringLiteral("a1")); }, &result,
        &businessErrors, &sampleCode);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.value(0).toBool(), true);
    record = result.value(1).value<CApplicationDataNew>();
    QCOMPARE(record.version, QStringLiteral("0"));
    QCOMPARE(record.level, 0);
    QCOMPARE(record.nodeType, 2);
    QCOMPARE(record.iconPath, kPublicPortrait);
    // The spelling matters: "true" above is read as true, "TRUE" is not, and it does not fail the
    // answer either.
    QCOMPARE(record.bindService, false);
    QCOMPARE(record.pictureList, QStringList());
    // The request asked for a1, but the record is filled from the answer alone, which names no
    // application.
    QCOMPARE(record.appCode, QString());
}

void TestAppCenterInfo::statusCheck_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("needUpdate");
    // A column of its own, because false does not mean failure here: code 0 without needUpdate is
    // a proper answer, while code 3 gives the same false together with a business error.
    QTest::addColumn<int>("businessErrors");
    QTest::addColumn<QString>("resCode");

    // Unlike the other three operations, this one does not take the text "0" for the number. The
    // update is withheld, yet no business error is reported.
    QTest::newRow("code \"0\" as text")
        << QByteArray(R"({"code":"0","needUpdate":true})") << false << 0 << QString();
    QTest::newRow("code 0, needUpdate true")
        << QByteArray(R"({"code":0,"needUpdate":true})") << true << 0 << QString();
    // The number 1 counts as true, whereas the text "yes" further down is a wrong type and a
    // business error.
    QTest::newRow("code 0, needUpdate 1")
        << QByteArray(R"({"code":0,"needUpdate":1})") << true << 0 << QString();
    QTest::newRow("code 0 without needUpdate")
        << QByteArray(R"({"code":0})") << false << 0 << QString();
    // A missing code does not read as 0 here, as it does for the task list, the activity entry and
    // the application details.
    QTest::newRow("code missing") << QByteArray(R"({"needUpdate":true})") << false << 0
                                  << QString();
    // 4294967296 is 2^32, so cutting it down to 32 bits would leave 0 and let needUpdate through.
    // The expected false shows that this does not happen.
    QTest::newRow("code beyond 32 bits")
        << QByteArray(R"({"code":4294967296,"needUpdate":true})") << false << 0 << QString();
    QTest::newRow("code 3") << QByteArray(R"({"code":3,"needUpdate":true})") << false << 1 << "3";
    QTest::newRow("needUpdate \"yes\"")
        << QByteArray(R"({"code":0,"needUpdate":"yes"})") << false << 1 << QString();
    QTest::newRow("not JSON") << QByteArray("needUpdate") << false << 1 << QString();
}

void TestAppCenterInfo::statusCheck()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, needUpdate);
    QFETCH(int, businessErrors);
    QFETCH(QString, resCode);
    int errors = -1;
    QString sampleCode;
    QList<QVariant> result;
    run(
        getUrlCenterWorkbenchCheckWorkBenchStatus(), body,
        &AppCenterClient::signal_applicationStatusFinish,
        [](AppCenterClient *c) { c->checkWorkBenchStatus(QStringLiteral("7")); }, &result, &errors,
        &sampleCode);
    if (QTest::currentTestFailed())
        return;
    // The signal has a single argument, so the list compared holds one bool. An emptied result
    // from run() differs from it even where false is expected.
    QCOMPARE(result, (QList<QVariant> { needUpdate }));
    QCOMPARE(errors, businessErrors);
    QCOMPARE(sampleCode, resCode);
}

TOVANE_TEST_MAIN(TestAppCenterInfo, QCoreApplication)
#include "tst_appcenter_info.moc"
