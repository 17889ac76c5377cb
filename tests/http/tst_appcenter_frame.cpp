// The application-centre client's frame against the service stand-in, on its
// four operations of application details, status check, task list and
// activity entry: the requests as the service receives them, and for every
// kind of reply exactly one result signal, one sample, the business errors
// the monitor gets, and nothing left behind.
#include "appcenter/chttpapplicationoperationnew.h"
#include "appcenterharness.h"
#include "appcentersignals.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "log/clogmanger.h"
#include "monitorwatch.h"
#include "testmain.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>

using namespace HttpTestKit;

namespace {

// The values pass through the test tables as plain int columns and are cast back with
// FrameOperation(operation), so the enum needs no registration as a metatype. A new enumerator
// also needs its own case in frameOperationInfo(), which otherwise hands it the description of
// Event, and an entry in the loop of outcomes_data().
enum FrameOperation { AppInfo, StatusCheck, Tasks, Event };

// What one operation sends, emits and reports, kept in one place so that the tests can run the
// same steps for each of the four. frameOperationInfo() fills it by position, so a field moved or
// inserted here must be moved or inserted in all four initialisers.
struct FrameOperationInfo
{
    QString name;
    QString url;
    // SIGNAL() puts a digit before the signature and keeps the blanks after the commas, so this
    // text differs from the methodSignature() values that declaresTheFrame() compares. It serves
    // as the key for spies.args().
    QByteArray signal; // as SIGNAL() writes it
    // Starts the operation with fixed arguments. The bodies in requests_data() are the encoded
    // form of these arguments, so the two have to change together.
    std::function<void(AppCenterClient *)> start;
    // The arguments of the result signal for each kind of failure alike, be it a refusal, an
    // unreadable body, a bad status or a time-out.
    QVariantList failure;
    QByteArray successBody;
    QVariantList success;
    // Valid JSON whose code is 0 or left out, so that the failure can come from nothing but the
    // value: needUpdate as "yes", for instance, or an object where a name belongs.
    QByteArray wrongType; // a body whose values the operation cannot take
    QByteArray refusal; // a body with the service's refusing code
    // The code as text, whichever way the body writes it: the status check is refused with the
    // number 3 and the sample is expected to hold "3".
    QString refusalCode;
    bool refusalErrorInfo; // the sample carries the body with the code
    // True for the application details alone. It decides the rows for 302, 490, 500 and a dropped
    // connection; 480 and the time-outs report no business error for any of the four.
    bool businessErrorOnStatus; // transport failures and statuses report one too
};

// Builds the description afresh on each call, addresses included. inProduction() calls it after
// switching the environment and then expects an https address, so a result must not be kept across
// such a switch.
FrameOperationInfo frameOperationInfo(FrameOperation operation)
{
    switch (operation) {
    case AppInfo:
        // The body has no icon, so the record is expected to show the public portrait, and its
        // version, sent as the number 3, comes back as the text "3".
        return {
            "getApplicationInfo",
            getUrlMdmobileAdminWorkbenchGetAppInfo(),
            SIGNAL(signal_getNewApplicationInfo(bool, CApplicationDataNew)),
            [](AppCenterClient *c) { c->getApplicationInfo(QStringLiteral("role-7"), "a b/c"); },
            { false, AppCenterSignals::defaultRecord() },
            R"({"code":"0","result":{"appCode":"a1","name":"Mail","pcUrl":"https://m.test","version":3}})",
            { true, QVariantList { "a1", "Mail", "https://m.test", kPublicPortrait, 2, 0, "3" } },
            R"({"code":"0","result":{"name":{}}})",
            R"({"code":"12"})",
            "12",
            false,
            true
        };
    case StatusCheck:
        // The code has to be the number 0 here, since this operation answers false to the text
        // "0". The success body also needs needUpdate true: a successful answer of false would
        // emit the same argument as a failure.
        return { "checkWorkBenchStatus",
                 getUrlCenterWorkbenchCheckWorkBenchStatus(),
                 SIGNAL(signal_applicationStatusFinish(bool)),
                 [](AppCenterClient *c) { c->checkWorkBenchStatus(QStringLiteral("1.0 &x")); },
                 { false },
                 R"({"code":0,"needUpdate":true})",
                 { true },
                 R"({"code":0,"needUpdate":"yes"})",
                 R"({"code":3})",
                 "3",
                 true,
                 false };
    case Tasks:
        // The signal's map is compared as a list of "code=menu" texts, so appCode a1 with menuName
        // m1 becomes "a1=m1". The body with the wrong type leaves the code out, which this
        // operation accepts, and so fails on appCode.
        return { "getAppTaskList",
                 getUrlMdmobileAdminWorkbenchGetTaskAppList(),
                 SIGNAL(signal_getAppTaskListFinish(bool, QMap<QString, QString>)),
                 [](AppCenterClient *c) { c->getAppTaskList(); },
                 { false, QStringList() },
                 R"({"code":"0","result":[{"appCode":"a1","menuName":"m1"}]})",
                 { true, QStringList { "a1=m1" } },
                 R"({"result":[{"appCode":{}}]})",
                 R"({"code":"1"})",
                 "1",
                 true,
                 false };
    // Handled below the switch, so that the function ends in a return on every path.
    case Event:
        break;
    }
    // Unlike the details above, this body names an icon, so the expected path is worked out with
    // CommonFun::getHeadImagePath() instead of being the public portrait. It carries no version,
    // and the record's last value is empty.
    return {
        "getEventInfo",
        getUrlMdmobileAdminWorkbenchGetEventInfo(),
        SIGNAL(signal_getEventinfoFinish(bool, CApplicationDataNew)),
        [](AppCenterClient *c) { c->getEventInfo(); },
        { false, AppCenterSignals::defaultRecord() },
        R"({"code":"0","result":{"appCode":"e1","name":"Fest","pcUrl":"https://e.test","icon":"fest"}})",
        { true,
          QVariantList { "e1", "Fest", "https://e.test", CommonFun::getHeadImagePath("fest"), 2, -1,
                         "" } },
        R"({"result":{"name":[]}})",
        R"({"code":"1"})",
        "1",
        true,
        false
    };
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls init() and cleanup() around
// each data row. The tests share one pattern: script the reply, create a client on the heap,
// attach the spies and the watch, start the operation, then wait for one signal and for the client
// to be gone. The tests that start an operation do not delete their client; they expect it to go
// by itself.
class TestAppCenterFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_harness.init(); }
    void cleanup() { m_harness.cleanup(); }

    void declaresTheFrame();
    void requests_data();
    void requests();
    void outcomes_data();
    void outcomes();
    void secondOperationIsRefused();
    void inProduction_data();
    void inProduction();

private:
    AppCenterHarness m_harness;
};

// The harness is started once for the whole run. A failure here makes Qt Test skip the test
// functions, so they need no check of their own for a running service.
void TestAppCenterFrame::initTestCase()
{
    QString error;
    QVERIFY2(m_harness.start(&error), qPrintable(error));
}

// Reads the class's own methods from its meta-object and compares them as ordered lists, so a
// method that is added, renamed, moved or given another parameter type fails the test. A default
// argument would fail it too, because moc lists a shortened copy of such a method as an entry of
// its own.
void TestAppCenterFrame::declaresTheFrame()
{
    // The signals in the order the plug-ins build against.
    const QStringList expected {
        "signal_addPopularAppFinish(bool,QString,CApplicationDataNew,int)",
        "signal_removePopularAppFinish(bool,QString,int)",
        "signal_addAppFinish(bool,QString,CApplicationDataNew,int)",
        "signal_removeAppFinish(bool,QString,int)",
        "signal_myNewApplications(CApplicationDataNew,QList<CApplicationDataNew>,QString,"
        "CApplicationDataNew)",
        "signal_getMyCommonApplicationFinish(QString,QList<CApplicationDataNew>,QString)",
        "signal_getMyApplicationFail()",
        "signal_getNewApplicationInfo(bool,CApplicationDataNew)",
        "signal_applicationSearchFinish(bool,QList<CApplicationDataNew>)",
        "signal_listAppCenterTreeFinish(QString,QList<CApplicationDataNew>,QString)",
        "signal_listAppCenterTreeFail()",
        "signal_listAppsInCenterFinish(bool,QList<CApplicationDataNew>)",
        "signal_listGroupApplicationFinish(bool,QString,CApplicationDataNew)",
        "signal_listGroupTreeApplicationFinish(bool,QString,QList<CApplicationDataNew>)",
        "signal_applicationStatusFinish(bool)",
        "signal_getAppTaskListFinish(bool,QMap<QString,QString>)",
        "signal_getEventinfoFinish(bool,CApplicationDataNew)",
        "signal_getRoleListFinish(bool,QList<RoleInfo>)",
        "signal_getIntelligentAppListFinish(bool,QString,QList<CApplicationDataNew>,QString,"
        "QString)",
        "signal_getRecommendedApplicationFinish(bool,QString,QList<CApplicationDataNew>,QString)",
        "signal_getPopularAppListFinish(bool,QString,QList<CApplicationDataNew>,QString)",
        "signal_savePopularAppListFinish(bool,QString)",
        "signal_getWorkBenchAgencyInfo(bool,MyUpcomingData)",
        "signal_submitApproveProcess(bool,QString)",
    };
    const QMetaObject &meta = AppCenterClient::staticMetaObject;
    QStringList signalNames;
    QStringList slotNames;
    // Starting at methodOffset() leaves out what QObject declares, such as destroyed() and
    // deleteLater(). Whatever is not a signal counts as a slot, so an invokable method would show
    // up in the second list.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        (method.methodType() == QMetaMethod::Signal ? signalNames : slotNames)
            << QString::fromLatin1(method.methodSignature());
    }
    QCOMPARE(signalNames, expected);
    // Equal numbers mean that the class adds no property to those it inherits.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    // Every slot in the order the plug-ins build against.
    const QStringList slotsInOrder {
        "slot_addPopularAppFinish(QNetworkReply*)",
        "slot_removePopularAppFinish(QNetworkReply*)",
        "slot_addAppFinish(QNetworkReply*)",
        "slot_removeAppFinish(QNetworkReply*)",
        "slot_getApplicationInfoFinish(QNetworkReply*)",
        "slot_searchRequestFinish(QNetworkReply*)",
        "slot_listAppCenterTreeFinish(QNetworkReply*)",
        "slot_listAppsInCenterFinish(QNetworkReply*)",
        "slot_listGroupApplicationFinish(QNetworkReply*)",
        "slot_getMyCommonApplication(QNetworkReply*)",
        "slot_listGroupTreeApplicationFinish(QNetworkReply*)",
        "slot_checkWorkBenchStatusFinish(QNetworkReply*)",
        "slot_ReplyTimeOut()",
        "slot_submitIappStatLogger(QNetworkReply*)",
        "slot_getAppTaskList(QNetworkReply*)",
        "slot_getEventInfo(QNetworkReply*)",
        "slot_getRoleList(QNetworkReply*)",
        "slot_getIntelligentAppList(QNetworkReply*)",
        "slot_getRecommendedApplication(QNetworkReply*)",
        "slot_getPopularAppList(QNetworkReply*)",
        "slot_savePopularAppList(QNetworkReply*)",
        "slot_getWorkBenchAgencyInfo(QNetworkReply*)",
        "slot_submitApproveProcess(QNetworkReply*)",
    };
    QCOMPARE(slotNames, slotsInOrder);

    // The main window connects by signature text.
    QPointer<AppCenterClient> client = new AppCenterClient;
    QObject receiver;
    // connect() normalises the text, so "const QMap<QString, QString> &" has to match the
    // signature listed above without const, reference and blank. It returns false when no such
    // signal exists, which is what the check relies on; the slot is just one that any QObject has.
    QVERIFY(QObject::connect(
        client, SIGNAL(signal_getAppTaskListFinish(bool, const QMap<QString, QString> &)),
        &receiver, SLOT(deleteLater())));
    QVERIFY(QObject::connect(client,
                             SIGNAL(signal_getEventinfoFinish(bool, const CApplicationDataNew &)),
                             &receiver, SLOT(deleteLater())));
    // Deleted by hand because no operation was started on this client, so there is no end of a
    // request at which it could go by itself.
    delete client;
}

void TestAppCenterFrame::requests_data()
{
    // The column is an int because the enum is no registered metatype. inProduction_data() reuses
    // this table, so a row added here also runs against the production addresses.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");

    // The argument "a b/c" must arrive as a%20b%2Fc: the blank as %20, not as a plus sign, and the
    // slash escaped as well.
    QTest::newRow("getApplicationInfo") << int(AppInfo) << QByteArray("code=a%20b%2Fc&dcType=pc");
    // The argument is "1.0 &x". Left unescaped, its ampersand would end the version and begin
    // another form field.
    QTest::newRow("checkWorkBenchStatus") << int(StatusCheck) << QByteArray("version=1.0%20%26x");
    QTest::newRow("getAppTaskList") << int(Tasks) << QByteArray("dcType=pc");
    QTest::newRow("getEventInfo") << int(Event) << QByteArray("dcType=pc");
}

void TestAppCenterFrame::requests()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    const FrameOperationInfo info = frameOperationInfo(FrameOperation(operation));
    m_harness.script(info.url, FakeReply::json(info.successBody));

    auto *client = new AppCenterClient;
    // The spies are attached before the start and count over the client's signals together, so a
    // total of 1 also rules out an extra signal of another kind.
    AppCenterSignals::AllSignals spies(client);
    const ClientWatch watch(client);
    info.start(client);
    WAIT_COMPARE(spies.total(), 1);
    QCOMPARE(spies.args(info.signal), info.success);
    WAIT_VERIFY(watch.allGone());

    const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    // Comparing the whole list of values catches a header sent twice as well as a wrong one. The
    // closing semicolon is part of the expected text.
    QCOMPARE(request.headerValues("Content-Type"),
             QList<QByteArray> { "application/x-www-form-urlencoded; charset=UTF-8;" });
    QCOMPARE(request.headerValues("User-Agent"), QList<QByteArray> { "PcClient" });
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-wb"));
    QVERIFY(!request.hasHeader("Authorization"));
    QCOMPARE(request.body, body);

    // The sample names the endpoint and carries the body; the role id stays
    // in the log.
    const QList<MonitorWatch::Sample> samples = m_harness.monitor().samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, info.url);
    QCOMPARE(samples.at(0).status, QStringLiteral("200"));
    QCOMPARE(samples.at(0).requestBody, QString::fromLatin1(body));
    // The role id is an argument of this operation alone. It must be missing from the body and
    // still be found in the log line.
    if (operation == AppInfo) {
        QVERIFY(!request.body.contains("role-7"));
        WAIT_COMPARE(
            m_harness.logCount("Entry fun getApplicationInfo appcode=a b/c roleid = role-7"), 1);
    }
}

void TestAppCenterFrame::outcomes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("reply"); // json, status, drop, stall, client time-out
    // Doubles as the status expected in the sample. 0 stands for no HTTP answer at all, which
    // outcomes() expects as an empty text.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("businessError");
    QTest::addColumn<QString>("resCode");
    QTest::addColumn<QString>("errorInfo");
    // The QNetworkReply error number as text, empty where Qt sees no error, as with a refusal sent
    // under status 200.
    QTest::addColumn<QString>("errorCode");

    // Twelve kinds of reply for each of the four operations, 48 rows in all.
    for (const FrameOperation operation : { AppInfo, StatusCheck, Tasks, Event }) {
        const FrameOperationInfo info = frameOperationInfo(operation);
        const auto row
            = [&](const QString &name, const QString &reply, int status, const QByteArray &body,
                  bool success, bool businessError, const QString &resCode = QString(),
                  const QString &errorInfo = QString(), const QString &errorCode = QString()) {
                  // The operation's name goes first to keep the row names unique, as in
                  // "getAppTaskList, dropped". newRow() copies the name, so the temporary text may
                  // go afterwards.
                  QTest::newRow(qPrintable(info.name + QLatin1String(", ") + name))
                      << int(operation) << reply << status << body << success << businessError
                      << resCode << errorInfo << errorCode;
              };
        const bool statusError = info.businessErrorOnStatus;
        row("success", "json", 200, info.successBody, true, false);
        row("not JSON", "json", 200, "<html>busy</html>", false, true);
        row("a JSON array", "json", 200, R"([{"code":"0"}])", false, true);
        row("a wrong type", "json", 200, info.wrongType, false, true);
        row("a business code", "json", 200, info.refusal, false, true, info.refusalCode,
            info.refusalErrorInfo ? QString::fromLatin1(info.refusal) : QString());
        // Without a Location there is nothing to follow and Qt reports no error, so the error code
        // stays empty. The caller still gets a failure, but the sample does not count as failed.
        row("302 without Location", "status", 302, "moved", false, statusError);
        // Qt has no error of its own for 480 and 490 and reports such 4xx statuses as
        // UnknownContentError, while 500 has a separate value.
        const QString unknownContent = QString::number(int(QNetworkReply::UnknownContentError));
        row("480", "status", 480, "expired", false, false, QString(), QString(), unknownContent);
        row("490", "status", 490, "degraded", false, statusError, QString(), QString(),
            unknownContent);
        row("500", "status", 500, "busy", false, statusError, QString(), QString(),
            QString::number(int(QNetworkReply::InternalServerError)));
        row("dropped", "drop", 0, QByteArray(), false, statusError, QString(), QString(),
            QString::number(int(QNetworkReply::RemoteHostClosedError)));
        // The client's and the session's time-outs are equal: whichever fires
        // first, the request ends once, as a time-out.
        row("stalled, either time-out", "stall", 0, info.successBody, false, false, QString(),
            QString(), QString::number(int(QNetworkReply::OperationCanceledError)));
        // The held body is a success, so if the answer got through after the time-out, the
        // signal's arguments would give it away.
        row("stalled, the client's time-out first", "client time-out", 0, info.successBody, false,
            false, QString(), QString(),
            QString::number(int(QNetworkReply::OperationCanceledError)));
    }
}

void TestAppCenterFrame::outcomes()
{
    QFETCH(int, operation);
    QFETCH(QString, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(bool, businessError);
    QFETCH(QString, resCode);
    QFETCH(QString, errorInfo);
    QFETCH(QString, errorCode);
    const FrameOperationInfo info = frameOperationInfo(FrameOperation(operation));
    FakeService &service = m_harness.service();
    if (reply == QLatin1String("json"))
        m_harness.script(info.url, FakeReply::json(body));
    else if (reply == QLatin1String("status"))
        m_harness.script(info.url, FakeReply().setStatus(status).setBody(body));
    else if (reply == QLatin1String("drop"))
        m_harness.script(info.url, FakeReply::drop());
    else
        m_harness.script(info.url, FakeReply::json(body).setGated());

    // The counts are taken before the start and the checks at the end compare with them, so lines
    // logged earlier do not matter.
    const int refreshes
        = m_harness.logCount("CPassportLoginServer::ManualRefreshAuthID return direct.");
    const int overdues = m_harness.logCount("CPassportLoginServer::UserOverdue return direct.");
    const int timeOuts = m_harness.logCount("enter fun slot_ReplyTimeOut operateType = ");

    auto *client = new AppCenterClient;
    AppCenterSignals::AllSignals spies(client);
    // Notes how many business errors the monitor has at the moment of each signal, which the final
    // counts could not tell.
    ErrorsAtSignals errorsAtSignals(client);
    const ClientWatch watch(client);
    info.start(client);
    if (reply == QLatin1String("client time-out")) {
        // The slot may run only once the service holds the request; sooner, the time-out could
        // come before the request was sent and there would be nothing to abort.
        WAIT_COMPARE(service.gateHeld(), 1);
        // Called by name, and at once, since the client lives in the test's thread.
        QVERIFY(QMetaObject::invokeMethod(client, "slot_ReplyTimeOut"));
    }
    WAIT_COMPARE(spies.total(), 1);
    QCOMPARE(spies.args(info.signal), success ? info.success : info.failure);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    // Counted again after the client and its replies are gone, to catch a second signal emitted on
    // the way out.
    QCOMPARE(spies.total(), 1);

    if (reply.contains(QLatin1String("time-out")) || reply == QLatin1String("stall")) {
        WAIT_VERIFY(m_harness.requestsTo(info.url).value(0).clientAborted);
        // The answer released now reaches nobody.
        service.releaseGate();
        // That nothing happens cannot be waited for, so the test allows a fixed 100 ms and then
        // checks that no request or reply was added.
        QTest::qWait(100);
        QCOMPARE(m_harness.requestsTo(info.url).size(), 1);
        QCOMPARE(liveReplies(), 0);
    }
    // Checked just for the slot called by hand. In the "stall" row the session's time-out may come
    // first, so the number of these lines is not settled there.
    if (reply == QLatin1String("client time-out"))
        WAIT_COMPARE(m_harness.logCount("enter fun slot_ReplyTimeOut operateType = "),
                     timeOuts + 1);

    // The reports travel apart from the result signal, so the monitor has to come to rest before
    // its records are read.
    WAIT_VERIFY(m_harness.monitor().idle());
    const QList<QJsonObject> errors = m_harness.monitor().businessErrors();
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        QCOMPARE(errors.at(0).value("errorCode").toString(),
                 QStringLiteral("lumex-workBench-20001"));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("workBench"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("Newworkbenchinterface"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), info.url);
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        // These four tell the monitor before their caller.
        QCOMPARE(errorsAtSignals.counts().value(0), 1);
    }
    const QList<MonitorWatch::Sample> samples = m_harness.monitor().samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, info.url);
    QCOMPARE(samples.at(0).status, status ? QString::number(status) : QString());
    QCOMPARE(samples.at(0).errorCode, errorCode);
    // A refusing code goes with the failed sample's record, beside the body
    // where the operation reports it so.
    const QList<QMap<QString, QString>> failed = m_harness.monitor().failedSamples();
    // One cause is enough: status 500, a dropped connection with an error code but no status, or a
    // refusal under 200 with its result code. A body that is not JSON has none of them, so it
    // gives a business error but no failed sample.
    const bool failedSample = status >= 400 || !errorCode.isEmpty() || !resCode.isEmpty();
    QCOMPARE(failed.size(), failedSample ? 1 : 0);
    if (failedSample) {
        // Empty for transport failures and bad statuses. For those the error text is not compared,
        // since the table does not state it.
        QCOMPARE(failed.at(0).value("ResCode"), resCode);
        if (!resCode.isEmpty())
            QCOMPARE(failed.at(0).value("ErrorString"), errorInfo);
    }

    // A 302 asks for a new session id once and a 480 reports the session as overdue once. The
    // other rows add 0, so they also prove that neither call was made.
    WAIT_COMPARE(m_harness.logCount("CPassportLoginServer::ManualRefreshAuthID return direct."),
                 refreshes + (status == 302 ? 1 : 0));
    WAIT_COMPARE(m_harness.logCount("CPassportLoginServer::UserOverdue return direct."),
                 overdues + (status == 480 ? 1 : 0));
}

void TestAppCenterFrame::secondOperationIsRefused()
{
    const FrameOperationInfo tasks = frameOperationInfo(Tasks);
    const FrameOperationInfo event = frameOperationInfo(Event);
    m_harness.script(tasks.url, FakeReply::json(tasks.successBody));
    // The second operation gets a good reply as well, so if it were sent after all, its request
    // and its signal would both show.
    m_harness.script(event.url, FakeReply::json(event.successBody));
    const int refusals = m_harness.logCount("getEventInfo refused");

    auto *client = new AppCenterClient;
    AppCenterSignals::AllSignals spies(client);
    const ClientWatch watch(client);
    client->getAppTaskList();
    // Called without returning to the event loop, so the first operation cannot have finished yet.
    // The refusal is expected to leave a log line and no signal, not even a failure.
    client->getEventInfo();
    WAIT_COMPARE(spies.total(), 1);
    QCOMPARE(spies.args(tasks.signal), tasks.success);
    WAIT_VERIFY(watch.allGone());
    QTest::qWait(100);
    QCOMPARE(spies.total(), 1);
    QCOMPARE(m_harness.requestsTo(tasks.url).size(), 1);
    QCOMPARE(m_harness.requestsTo(event.url).size(), 0);
    WAIT_COMPARE(m_harness.logCount("getEventInfo refused"), refusals + 1);
}

void TestAppCenterFrame::inProduction_data()
{
    requests_data();
}

void TestAppCenterFrame::inProduction()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    // Must come before frameOperationInfo(), which reads the addresses. The check for https below
    // stops the test early if the switch had no effect.
    m_harness.enterProduction();
    const FrameOperationInfo info = frameOperationInfo(FrameOperation(operation));
    QVERIFY(info.url.startsWith(QLatin1String("https://")));
    m_harness.script(info.url, FakeReply::json(info.successBody));

    auto *client = new AppCenterClient;
    AppCenterSignals::AllSignals spies(client);
    const ClientWatch watch(client);
    info.start(client);
    WAIT_COMPARE(spies.total(), 1);
    QCOMPARE(spies.args(info.signal), info.success);
    WAIT_VERIFY(watch.allGone());
    const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-wb"));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it. A QCoreApplication is enough, as no window is shown.
TOVANE_TEST_MAIN(TestAppCenterFrame, QCoreApplication)
#include "tst_appcenter_frame.moc"
