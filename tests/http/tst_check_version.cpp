// The version check against the service stand-in: the query it sends, the
// result it reads, the gray release it stores and its one result in time.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "settings/chttpcheckversion.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

using namespace HttpTestKit;

namespace {

// The ten arguments of the result signal for a failed check: success flag, version, update flag,
// change log, chosen download address, name, url, postpone time, type and size. The type is -1
// here, while a successful reply with "type":0 gives 0, so the two can be told apart.
const QVariantList kFailure { false,     QString(), false,        QString(),     QString(),
                              QString(), QString(), qlonglong(0), qlonglong(-1), qlonglong(0) };

// Built anew on each call and not cached, because the address depends on the environment type:
// inProduction() changes that type and then expects https here.
QUrl checkUrl()
{
    return QUrl(getUrlCenterClientVersionCheck());
}

// The gray-release record of the context, in the order of its setters.
QVariantList grayRecord(const AppContext *context)
{
    // The third value is the download address picked from several fields, the fourth the plain url
    // field. Expected lists must keep this order, as the comparison goes by position.
    return { context->getGrayVersionNo(),   context->getGrayImName(),
             context->getGrayDownloadUrl(), context->getGrayUrl(),
             context->getGrayChangeLog(),   context->getGrayVersionSize() };
}

} // namespace

// Most tests set one reply for the check address, let runCheck() drive a client to its end, then
// compare the signal's arguments, the gray record in the context and what the monitor received.
// The context, service and monitor are shared by all tests, so init() has to bring them back to a
// known state.
class TestCheckVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void query();
    void result_data();
    void result();
    void grayRelease_data();
    void grayRelease();
    void failures_data();
    void failures();
    void gatedReplyEndsOnceAtTheLimit();
    void inProduction();

private:
    // Runs one check to its result and the client's end.
    QVariantList runCheck();

    Environment m_environment;
    // Must stay below m_environment: members are initialized in declaration order, and this one
    // takes the service from it.
    MonitorWatch m_monitor { m_environment.service() };
};

void TestCheckVersion::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip the test functions, so none of them runs without a started
    // environment.
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Qt Test calls this before each data row too, so a gray release stored by one row can't pass for
// the result of the next.
void TestCheckVersion::init()
{
    // Undoes the type 0 that inProduction() leaves behind.
    m_environment.setEnvironmentType(2);
    AppContext *context = m_environment.context();
    context->setGrayVersionNo(QString());
    context->setGrayImName(QString());
    context->setGrayDownloadUrl(QString());
    context->setGrayUrl(QString());
    context->setGrayChangeLog(QString());
    context->setGrayVersionSize(0);
    m_environment.service().clearReplies();
    m_monitor.reset();
    // The tests count requests exactly, for example one for a check, so entries from earlier rows
    // have to be gone before the client starts.
    m_environment.service().clearLog();
}

// Runs after a failed test as well. Opening the gate frees a reply that a test left held, and
// waiting for the monitor keeps late reports out of the next test's counts.
void TestCheckVersion::cleanup()
{
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

// Returns the arguments of the one result signal, or an empty list if there was no signal or more
// than one. Callers read it with value(), which gives an invalid variant, hence false, for an
// empty list.
QVariantList TestCheckVersion::runCheck()
{
    // Nothing here deletes the client. The wait on watch.allGone() expects it to go by itself once
    // it has answered.
    QPointer<CHttpCheckVersion> client = new CHttpCheckVersion;
    // Connected before the call starts, so even a result emitted directly from checkVersion()
    // would be counted.
    QSignalSpy done(client.data(), &CHttpCheckVersion::signal_CheckVersionResult);
    const ClientWatch watch(client);
    client->checkVersion();
    // A checking macro leaves its function with a bare return on failure, which doesn't fit a
    // function returning a list. The lambda gives it a void function to leave, so after a failed
    // wait the following ones still run.
    [&] { WAIT_COMPARE(done.count(), 1); }();
    [&] { WAIT_VERIFY(watch.allGone()); }();
    [&] { WAIT_COMPARE(liveReplies(), 0); }();
    [&] { WAIT_VERIFY(m_monitor.idle()); }();
    // Counted again after the client has gone: a second signal sent late turns the result into an
    // empty list and fails the caller's comparison.
    return done.count() == 1 ? done.at(0) : QVariantList();
}

void TestCheckVersion::query()
{
    m_environment.service().setReply(checkUrl().host(), checkUrl().path(),
                                     FakeReply::json(R"({"code":"0"})"));
    QCOMPARE(runCheck().value(0).toBool(), true);
    const QList<FakeRequest> requests
        = m_environment.service().requests(checkUrl().host(), checkUrl().path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    // Compared as raw text, so the order of the parameters and their encoding both count.
    // Percent-encoding leaves the dots of a version such as 5.50 alone, but would turn a colon in
    // an address into %3A.
    const QString expected = QStringLiteral("platformId=PC&usId=tovane&versionNo=")
        + QString::fromLatin1(QUrl::toPercentEncoding(CommonFun::getClientVersionString()))
        + QStringLiteral("&ip=")
        + QString::fromLatin1(QUrl::toPercentEncoding(CommonFun::getLocalIpAddress()))
        + QStringLiteral("&isAuto=true");
    QCOMPARE(requests.at(0).query, expected);
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    // The sample carries the bare address, without the query string checked above.
    QCOMPARE(samples.at(0).url, getUrlCenterClientVersionCheck());
    QCOMPARE(samples.at(0).status, QStringLiteral("200"));
}

void TestCheckVersion::result_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("expected");

    // A JSON fragment without braces. Rows add the opening brace, their own fields and the closing
    // brace, so the first two rows differ only in the update flag and the address fields.
    const QByteArray base
        = R"("code":"0","versionNo":"5.50.0.0","changeLog":"fixes","imName":"IM 5.50","url":"https://u.test/a","postponeTime":3600,"type":2,"versionSize":104857600)";
    QTest::newRow("classdownUrl first")
        << "{" + base + R"(,"isupdate":"Y","classdownUrl":"https://c.test/a","districtUrl":""})"
        << QVariantList { true,
                          "5.50.0.0",
                          true,
                          "fixes",
                          "https://c.test/a",
                          "IM 5.50",
                          "https://u.test/a",
                          qlonglong(3600),
                          qlonglong(2),
                          qlonglong(104857600) };
    // An empty classdownUrl counts as absent, so districtUrl becomes the download address in the
    // fifth place. The lower-case "y" doesn't count as an update: the third value is false.
    QTest::newRow("districtUrl next")
        << "{" + base + R"(,"isupdate":"y","classdownUrl":"","districtUrl":"https://d.test/a"})"
        << QVariantList {
               true,      "5.50.0.0",         false,           "fixes",      "https://d.test/a",
               "IM 5.50", "https://u.test/a", qlonglong(3600), qlonglong(2), qlonglong(104857600)
           };
    // With neither special address present, url fills both the fifth and the seventh place. The
    // code may be the number 0, but a size sent as text is not converted: "900" gives 0.
    QTest::newRow("url last, size as text") << QByteArray(
        R"({"code":0,"isupdate":"N","url":"https://u.test/b","versionSize":"900","type":0})")
                                            << QVariantList { true,
                                                              "",
                                                              false,
                                                              "",
                                                              "https://u.test/b",
                                                              "",
                                                              "https://u.test/b",
                                                              qlonglong(0),
                                                              qlonglong(0),
                                                              qlonglong(0) };
    // The number 5 is taken as the version text "5", and a postpone time of -1 is passed on
    // unchanged. Missing addresses give empty texts and don't fail the check.
    QTest::newRow("numbers as texts")
        << QByteArray(R"({"code":"0","versionNo":5,"isupdate":"Y","postponeTime":-1,"type":1})")
        << QVariantList {
               true, "5", true, "", "", "", "", qlonglong(-1), qlonglong(1), qlonglong(0)
           };
}

void TestCheckVersion::result()
{
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, expected);
    m_environment.service().setReply(checkUrl().host(), checkUrl().path(), FakeReply::json(body));
    QCOMPARE(runCheck(), expected);
    QCOMPARE(m_monitor.businessErrors().size(), 0);
}

void TestCheckVersion::grayRelease_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantList>("stored");

    // The same values init() stores, so a row expecting this list shows that nothing of the reply
    // reached the context.
    const QVariantList nothing { "", "", "", "", "", qlonglong(0) };
    // Code 1000 fails the check, yet its gray release is stored. With url as the only address, it
    // serves as the download address too.
    QTest::newRow("1000, url only") << QByteArray(
        R"({"code":"1000","grayRelease":{"versionNo":"5.51","imName":"Gray","url":"https://g.test/x","changeLog":"new","versionSize":77}})")
                                    << false << QVariantList { "5.51",
                                                               "Gray",
                                                               "https://g.test/x",
                                                               "https://g.test/x",
                                                               "new",
                                                               qlonglong(77) };
    QTest::newRow("1000, districtUrl, size as text") << QByteArray(
        R"({"code":"1000","grayRelease":{"url":"https://g.test/x","districtUrl":"https://gd.test/x","versionSize":"77"}})")
                                                     << false << QVariantList { "",
                                                                                "",
                                                                                "https://gd.test/x",
                                                                                "https://g.test/x",
                                                                                "",
                                                                                qlonglong(0) };
    // Without a url the whole record is dropped, even though a version and a classdownUrl are
    // given.
    QTest::newRow("1000, empty url") << QByteArray(
        R"({"code":"1000","grayRelease":{"versionNo":"5.51","classdownUrl":"https://c.test","url":""}})")
                                     << false << nothing;
    // A null gray release is treated like a missing one: nothing is stored and no business error
    // is reported. An array in its place is an error, as failures() shows.
    QTest::newRow("1000, null") << QByteArray(R"({"code":"1000","grayRelease":null})") << false
                                << nothing;
    // A successful reply stores its gray release as well, and classdownUrl goes before url as the
    // download address.
    QTest::newRow("0 with gray release") << QByteArray(
        R"({"code":"0","grayRelease":{"versionNo":"5.52","url":"https://g.test/y","classdownUrl":"https://gc.test/y"}})")
                                         << true << QVariantList { "5.52",
                                                                   "",
                                                                   "https://gc.test/y",
                                                                   "https://g.test/y",
                                                                   "",
                                                                   qlonglong(0) };
}

void TestCheckVersion::grayRelease()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QVariantList, stored);
    m_environment.service().setReply(checkUrl().host(), checkUrl().path(), FakeReply::json(body));
    const QVariantList result = runCheck();
    QCOMPARE(result.value(0).toBool(), success);
    // Only failures have one fixed list. The other values of a successful result are covered by
    // result().
    if (!success)
        QCOMPARE(result, kFailure);
    QCOMPARE(grayRecord(m_environment.context()), stored);
    QCOMPARE(m_monitor.businessErrors().size(), 0);
}

void TestCheckVersion::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("businessError");

    QTest::newRow("code 3") << 200 << QByteArray(R"({"code":"3","msg":"no"})") << true;
    QTest::newRow("no code") << 200 << QByteArray(R"({"versionNo":"1"})") << true;
    QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << true;
    QTest::newRow("not an object") << 200 << QByteArray(R"(["code"])") << true;
    // One field of the wrong type fails the whole reply, although its code is "0".
    QTest::newRow("text an object") << 200 << QByteArray(R"({"code":"0","versionNo":{}})") << true;
    QTest::newRow("gray release an array")
        << 200 << QByteArray(R"({"code":"1000","grayRelease":[]})") << true;
    // The one row without a business error: status 999 fails the check quietly, while status 500
    // is reported.
    QTest::newRow("status 999") << 999 << QByteArray("maintenance") << false;
    QTest::newRow("status 500") << 500 << QByteArray("busy") << true;
}

void TestCheckVersion::failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, businessError);
    m_environment.service().setReply(checkUrl().host(), checkUrl().path(),
                                     FakeReply().setStatus(status).setBody(body));
    QCOMPARE(runCheck(), kFailure);
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    QCOMPARE(grayRecord(m_environment.context()),
             (QVariantList { "", "", "", "", "", qlonglong(0) }));
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-version-20001"));
        // The report carries the reply body word for word, whether or not it could be parsed.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("version"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("Clientversioninterface"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), getUrlCenterClientVersionCheck());
    }
    QCOMPARE(m_monitor.samples().size(), 1);
    // The sample is taken for status 999 too and holds the HTTP status, not the outcome of the
    // check: a body that isn't JSON still gives "200".
    QCOMPARE(m_monitor.samples().at(0).status, QString::number(status));
}

void TestCheckVersion::gatedReplyEndsOnceAtTheLimit()
{
    FakeService &service = m_environment.service();
    // The gate holds the answer back until releaseGate(), so only the client's own time limit can
    // end this check.
    service.setReply(checkUrl().host(), checkUrl().path(),
                     FakeReply::json(R"({"code":"0","versionNo":"9"})").setGated());
    QElapsedTimer clock;
    clock.start();
    QPointer<CHttpCheckVersion> client = new CHttpCheckVersion;
    QSignalSpy done(client.data(), &CHttpCheckVersion::signal_CheckVersionResult);
    const ClientWatch watch(client);
    client->checkVersion();
    WAIT_COMPARE(done.count(), 1);
    // Proves that the limit ended the check and not an early error. The slack of a tenth allows
    // for timers firing a little early: for a scaled limit of 1000 ms, 900 ms is enough.
    QVERIFY(clock.elapsed() >= TimeoutScale::scaled(CHttpCheckVersion::kTimeoutMs) * 9 / 10);
    QCOMPARE(done.at(0), kFailure);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    // Waited for, because the service notices the closed connection only after the client has
    // dropped it. value(0) also copes with an empty list.
    WAIT_VERIFY(service.requests(checkUrl().host(), checkUrl().path()).value(0).clientAborted);

    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).value("errorDetail").toString(), QString());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).status, QString());
    // The time limit shows up as a cancelled request, not as a network time-out, and no HTTP
    // status was received.
    QCOMPARE(samples.at(0).errorCode, QString::number(int(QNetworkReply::OperationCanceledError)));

    // The held answer released now reaches nobody.
    service.releaseGate();
    // A fixed wait, since there is no event to wait for: the checks below show that nothing
    // happens. The spy outlives the client and would still count a second signal.
    QTest::qWait(200);
    QCOMPARE(done.count(), 1);
    QCOMPARE(liveReplies(), 0);
    QCOMPARE(grayRecord(m_environment.context()),
             (QVariantList { "", "", "", "", "", qlonglong(0) }));
}

void TestCheckVersion::inProduction()
{
    m_environment.setEnvironmentType(0);
    // init() reset the monitor while type 2 was set, so it is reset again for the new type.
    m_monitor.reset();
    QCOMPARE(checkUrl().scheme(), QStringLiteral("https"));
    m_environment.service().setReply(
        checkUrl().host(), checkUrl().path(),
        FakeReply::json(R"({"code":"0","versionNo":"6.0","isupdate":"Y","url":"https://u.test/p",
                           "grayRelease":{"url":"https://g.test/p","versionNo":"6.1"}})"));
    const QVariantList result = runCheck();
    QCOMPARE(result.value(0).toBool(), true);
    QCOMPARE(result.value(1).toString(), QStringLiteral("6.0"));
    // The fifth value is the chosen download address, here the plain url for want of any other.
    QCOMPARE(result.value(4).toString(), QStringLiteral("https://u.test/p"));
    QCOMPARE(m_environment.context()->getGrayVersionNo(), QStringLiteral("6.1"));
    QCOMPARE(m_environment.service().requests(checkUrl().host(), checkUrl().path()).value(0).scheme,
             QStringLiteral("https"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below.
TOVANE_TEST_MAIN(TestCheckVersion, QCoreApplication)
#include "tst_check_version.moc"
