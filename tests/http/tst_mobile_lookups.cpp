// The look-ups by mobile number against the service stand-in: the pending
// join application and the vCards, each ending in one result.
#include "account/httpgetvcardbymobile.h"
#include "account/httpqueryuserjoinapply.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "testenvironment.h"
#include "testmain.h"

using namespace HttpTestKit;

namespace {

// Sent as the form field and expected back in the vCard results. It consists of digits alone, so
// it appears in the body without any encoding.
const QString kMobile = QStringLiteral("13800002222");

// A stalled reply ignores the body, while a 500 keeps it. That lets a row pair a readable body
// with a failing status, to show that the status decides. Any other kind is served as a 200 with
// the body as given, even when it is not JSON.
FakeReply lookupReply(const QString &kind, const QByteArray &body)
{
    if (kind == QLatin1String("stall"))
        return FakeReply::stall();
    if (kind == QLatin1String("500"))
        return FakeReply().setStatus(500).setBody(body);
    return FakeReply::json(body);
}

// A vCard as a row of texts: name, code, employee code, user id, status,
// activated ("1"/"0"), mobile.
QStringList vcardRow(const MULTIPLEVCARD &vcard)
{
    return { vcard.companyName, vcard.companyCode,           vcard.employeeCode, vcard.userId,
             vcard.status,      vcard.activated ? "1" : "0", vcard.mobile };
}

} // namespace

// Each case sets one reply, lets runToResult() start a fresh client and collect the arguments of
// its finishing signal, and compares these with the data row. The request kept by the service is
// checked afterwards. init() empties the service's request log before each row, which is why the
// cases can take the request at index 0 as their own.
class TestMobileLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void joinApplication_data();
    void joinApplication();
    void vcards_data();
    void vcards();
    void inProduction();

private:
    // Both addresses are asked for anew on each call, so they follow the environment type in force
    // at that moment. inProduction() depends on this.
    QUrl joinUrl() const { return QUrl(getUrlCenterCompanyQueryUserJoinApply()); }
    QUrl vcardUrl() const { return QUrl(getUrlCenterUserGetVCardsByMobile()); }

    Environment m_environment;
    LogProbe m_log;
};

void TestMobileLookups::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    // The log needs the context of a started environment, so this comes after start(). The probe
    // is given the same path the log writes to.
    const QString path
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), path);
    m_log.setPath(path);
}

void TestMobileLookups::init()
{
    // Sets the type again for every row, because inProduction() leaves it at 0.
    m_environment.setEnvironmentType(2);
    // The id is set after the clearing, so that it is the one the requests carry as their imAuthId
    // cookie.
    m_environment.holder()->clear();
    m_environment.holder()->setAuthId(QStringLiteral("auth-ml"));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // Limits sinceMark() to what the coming row logs. vcards() checks that certain text is absent,
    // and lines from earlier rows would disturb that.
    m_log.mark();
}

// The usable column says whether the reply could be read, not whether the service agreed: code 1
// without data is usable and hands the code on. Rows that are not usable expect code 0 and an
// empty application.
void TestMobileLookups::joinApplication_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("application");

    const QStringList none { "", "" };
    // Only the first entry is delivered, here 甲 with 王; the second is passed over.
    QTest::newRow("first of two")
        << "json"
        << QByteArray(
               R"({"code":0,"data":{"dataList":[{"companyName":"甲","companyAdmin":"王"},{"companyName":"乙","companyAdmin":"李"}]}})")
        << true << 0 << QStringList { "甲", "王" };
    QTest::newRow("empty list") << "json" << QByteArray(R"({"code":0,"data":{"dataList":[]}})")
                                << true << 0 << none;
    QTest::newRow("no data") << "json" << QByteArray(R"({"code":1})") << true << 1 << none;
    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << "json"
                             << QByteArray(R"({"data":{"dataList":[{"companyName":"甲"}]}})")
                             << true << 0 << QStringList { "甲", "" };
    QTest::newRow("data without list")
        << "json" << QByteArray(R"({"code":0,"data":{}})") << true << 0 << none;
    // A missing list and a list of the wrong type are treated differently: the row above is usable
    // with an empty result, this one is not usable.
    QTest::newRow("list an object")
        << "json" << QByteArray(R"({"code":0,"data":{"dataList":{}}})") << false << 0 << none;
    QTest::newRow("entry a text") << "json"
                                  << QByteArray(R"({"code":0,"data":{"dataList":["甲"]}})") << false
                                  << 0 << none;
    QTest::newRow("not JSON") << "json" << QByteArray("busy") << false << 0 << none;
    // The body alone would be a good reply with code 0. It is the status that makes it unusable.
    QTest::newRow("status 500") << "500" << QByteArray(R"({"code":0})") << false << 0 << none;
    QTest::newRow("stalled past the time-out") << "stall" << QByteArray() << false << 0 << none;
}

void TestMobileLookups::joinApplication()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, usable);
    QFETCH(int, code);
    QFETCH(QStringList, application);
    m_environment.service().setReply(joinUrl().host(), joinUrl().path(), lookupReply(kind, body));
    QList<QVariant> result;
    runToResult<HttpQueryUserJoinApply>(
        new HttpQueryUserJoinApply, &HttpQueryUserJoinApply::signal_OnRequestFinish,
        [](HttpQueryUserJoinApply *c) { c->queryUserJoinApply(kMobile); }, &result);
    QCOMPARE(result.value(0).toBool(), usable);
    QCOMPARE(result.value(1).toInt(), code);
    const auto value = result.value(2).value<QueryUserJoinApplyResult>();
    QCOMPARE((QStringList { value.companyName, value.companyAdmin }), application);

    // value(0) gives a default request if nothing arrived, so the comparison of the body fails
    // instead of the access going out of range.
    const FakeRequest request
        = m_environment.service().requests(joinUrl().host(), joinUrl().path()).value(0);
    QCOMPARE(request.body, "mobile=" + kMobile.toLatin1());
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-ml"));
    // Giving up must also drop the connection, which the service notices a little later. The
    // request is fetched again here because the one above is a copy and would not change.
    if (kind == QLatin1String("stall"))
        WAIT_VERIFY(m_environment.service()
                        .requests(joinUrl().host(), joinUrl().path())
                        .value(0)
                        .clientAborted);
}

void TestMobileLookups::vcards_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<QStringList>>("rows");

    // Shows the types the reader accepts. The status may be text, number or boolean and becomes
    // "0", "1" and "true"; the employee code 3 becomes "3". A missing activated and the number 0
    // both give "0". The entries hold no mobile number, so the last column is filled from the
    // number asked for.
    QTest::newRow("three in reply order")
        << "json" << QByteArray(R"({"code":0,"data":{"dataList":[
               {"companyName":"甲","companyCode":"A","employeeCode":"e1","userId":"u1","status":"0","activated":true},
               {"companyName":"乙","companyCode":"B","employeeCode":"e2","userId":"u2","status":1},
               {"companyName":"丙","companyCode":"C","employeeCode":3,"userId":"u3","status":true,"activated":0}]}})")
        << true << 0
        << QList<QStringList> { { "甲", "A", "e1", "u1", "0", "1", kMobile },
                                { "乙", "B", "e2", "u2", "1", "0", kMobile },
                                { "丙", "C", "3", "u3", "true", "0", kMobile } };
    QTest::newRow("empty list") << "json" << QByteArray(R"({"code":0,"data":{"dataList":[]}})")
                                << true << 0 << QList<QStringList>();
    QTest::newRow("no data, other code")
        << "json" << QByteArray(R"({"code":5})") << true << 5 << QList<QStringList>();
    QTest::newRow("no code") << "json" << QByteArray(R"({"data":{"dataList":[]}})") << true << 0
                             << QList<QStringList>();
    // One bad entry makes the whole reply unusable. The activated field may be a boolean or a
    // number, as in the first row, but not text.
    QTest::newRow("activated as text")
        << "json"
        << QByteArray(R"({"code":0,"data":{"dataList":[{"userId":"u1","activated":"yes"}]}})")
        << false << 0 << QList<QStringList>();
    // An array can't be turned into a status text, so this is refused, unlike the text, number and
    // boolean in the first row.
    QTest::newRow("status an array")
        << "json" << QByteArray(R"({"code":0,"data":{"dataList":[{"status":[1]}]}})") << false << 0
        << QList<QStringList>();
    QTest::newRow("data a list") << "json" << QByteArray(R"({"code":0,"data":[]})") << false << 0
                                 << QList<QStringList>();
    QTest::newRow("not JSON") << "json" << QByteArray("<html/>") << false << 0
                              << QList<QStringList>();
    QTest::newRow("stalled past the time-out")
        << "stall" << QByteArray() << false << 0 << QList<QStringList>();
}

void TestMobileLookups::vcards()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, usable);
    QFETCH(int, code);
    QFETCH(QList<QStringList>, rows);
    m_environment.service().setReply(vcardUrl().host(), vcardUrl().path(), lookupReply(kind, body));
    QList<QVariant> result;
    runToResult<HttpGetVcardByMobile>(
        new HttpGetVcardByMobile, &HttpGetVcardByMobile::signal_OnRequestFinish,
        [](HttpGetVcardByMobile *c) { c->getVcardByMobile(kMobile); }, &result);
    QCOMPARE(result.value(0).toBool(), usable);
    QCOMPARE(result.value(1).toInt(), code);
    // Turned into rows of text so that one comparison covers the number of cards, their order and
    // all seven fields.
    QList<QStringList> actual;
    for (const MULTIPLEVCARD &vcard : result.value(2).value<QList<MULTIPLEVCARD>>())
        actual.append(vcardRow(vcard));
    QCOMPARE(actual, rows);
    // The number asked for comes back on every path.
    QCOMPARE(result.value(3).toString(), kMobile);
    const FakeRequest request
        = m_environment.service().requests(vcardUrl().host(), vcardUrl().path()).value(0);
    QCOMPARE(request.body, "mobile=" + kMobile.toLatin1());
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-ml"));
    // The reply is the user's accounts in every enterprise: the log keeps its
    // size and code, never the body.
    const QString logged = m_log.sinceMark();
    QVERIFY2(!logged.contains(QLatin1String("ResponseBody")), qPrintable(logged));
    // The first 12 bytes serve as a sample of the body, for example {"code":0,"d. They are plain
    // ASCII in these rows, so the cut splits no character. An empty body is skipped because every
    // text contains the empty string.
    if (!body.isEmpty())
        QVERIFY2(!logged.contains(QString::fromUtf8(body.left(12))), qPrintable(logged));
    // The size is counted in bytes of the raw body, where a Chinese character takes three. The row
    // with {"code":5} must log "ResponseSize: 10 Code: 5" exactly once. The status is fixed at 200
    // since no row here uses another; a stalled request has no reply to measure.
    if (kind != QLatin1String("stall"))
        QCOMPARE(m_log.count(QStringLiteral("HttpStatus: 200 ResponseSize: %1 Code: %2")
                                 .arg(body.size())
                                 .arg(code)),
                 1);
}

void TestMobileLookups::inProduction()
{
    // Has to come before the reply is set, since the address that the reply is registered under is
    // looked up with the type then in force.
    m_environment.setEnvironmentType(0);
    QCOMPARE(joinUrl().scheme(), QStringLiteral("https"));
    m_environment.service().setReply(
        joinUrl().host(), joinUrl().path(),
        FakeReply::json(
            R"({"code":0,"data":{"dataList":[{"companyName":"P","companyAdmin":"Q"}]}})"));
    QList<QVariant> result;
    runToResult<HttpQueryUserJoinApply>(
        new HttpQueryUserJoinApply, &HttpQueryUserJoinApply::signal_OnRequestFinish,
        [](HttpQueryUserJoinApply *c) { c->queryUserJoinApply(kMobile); }, &result);
    QCOMPARE(result.value(0).toBool(), true);
    QCOMPARE(result.value(2).value<QueryUserJoinApplyResult>().companyAdmin, QStringLiteral("Q"));
    // The check above covers the address that is built; this one covers the request as the service
    // received it, so a change to plain http on the way would be noticed.
    QCOMPARE(m_environment.service().requests(joinUrl().host(), joinUrl().path()).value(0).scheme,
             QStringLiteral("https"));
}

TOVANE_TEST_MAIN(TestMobileLookups, QCoreApplication)
#include "tst_mobile_lookups.moc"
