// The enterprise onboarding clients against the service stand-in: the
// registration body and its business errors, adding an employee, the invite
// code and join calls, and their one result when the time-outs race.
#include "account/chttpcompanyregister.h"
#include "account/httpaddemployee.h"
#include "account/httpgetcompanyinfobyinvitecode.h"
#include "account/httpjoincompany.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "testmain.h"

#include "core/timeoutscale.h"

#include <QElapsedTimer>

using namespace HttpTestKit;

namespace {

// Maps a row's `kind` column to what the service does. "drop" ignores `body`, and a kind other
// than "drop" and "500" falls through to the JSON reply, so a misspelt kind runs as an ordinary
// answer.
FakeReply onboardingReply(const QString &kind, const QByteArray &body)
{
    if (kind == QLatin1String("drop"))
        return FakeReply::drop();
    // The body goes out with the 500 so that rows can pair an error status with an answer that
    // would otherwise count, such as {"code":0}.
    if (kind == QLatin1String("500"))
        return FakeReply().setStatus(500).setBody(body);
    return FakeReply::json(body);
}

} // namespace

// Each test scripts the service's reply for an endpoint, runs one client to its result signal and
// compares the signal's arguments, then checks what the service or the monitor recorded. The
// environment is started once and shared, so init() has to bring it back to a known state before
// each test.
class TestOnboardingClients : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls a `_data` slot first and then runs the slot of the same name once for each
    // row, with init() and cleanup() around every row.
    void registerBody();
    void registerReplies_data();
    void registerReplies();
    void addEmployee_data();
    void addEmployee();
    void formValuesEncodedOnce_data();
    void formValuesEncodedOnce();
    void passwordEncodedOnce_data();
    void passwordEncodedOnce();
    void inviteCodeAndJoin_data();
    void inviteCodeAndJoin();
    void timeoutsRace_data();
    void timeoutsRace();
    void inProduction();

private:
    // Replies are keyed by host and path alone; the scheme and a query in `url` play no part.
    // requestsTo() splits the URL the same way, so both must change together.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    // Callers mostly read the result with value(0): if no request arrived, that yields a default
    // FakeRequest and the comparison fails, where at(0) would assert.
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(QUrl(url).host(), QUrl(url).path());
    }
    // One invite-code look-up or join to its result.
    QList<QVariant> runCompanyCall(bool join);

    // Must stay declared before m_monitor, whose initializer already calls service() on it;
    // members are built in declaration order and destroyed in reverse.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
};

void TestOnboardingClients::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip the test functions, so none of them has to check that the
    // service is up.
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Runs before every data row too. The type is set back to 2 because inProduction() leaves it at 0,
// and the holder is cleared because other tests leave an auth id in it, which registerBody() must
// not find as a cookie.
void TestOnboardingClients::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

// Runs even when a check has ended the test early. A gated reply of timeoutsRace() is then let go,
// and waiting for the monitor keeps its late traffic out of the next test's log.
void TestOnboardingClients::cleanup()
{
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

// Both calls end in the same three values: whether a usable answer came, its code, and a text,
// which is the user id for a join and the company name for a look-up. That lets the tests share
// one expected list for both clients.
QList<QVariant> TestOnboardingClients::runCompanyCall(bool join)
{
    QList<QVariant> result;
    if (join)
        runToResult<HttpJoinCompany>(
            new HttpJoinCompany, &HttpJoinCompany::signal_OnRequestFinish,
            [](HttpJoinCompany *c) {
                // The password is handed over percent-encoded, as "pw+" would be, and is expected
                // in the body as pw%2B, not pw%252B.
                c->joinCompany(QStringLiteral("INV-1"), QStringLiteral("pw%2B"));
            },
            &result);
    else
        runToResult<HttpGetCompanyInfoByInviteCode>(
            new HttpGetCompanyInfoByInviteCode,
            &HttpGetCompanyInfoByInviteCode::signal_OnRequestFinish,
            [](HttpGetCompanyInfoByInviteCode *c) { c->getCompanyInfo(QStringLiteral("INV-1")); },
            &result);
    return result;
}

// The fourth and sixth arguments are empty and their fields are expected to be missing from the
// body altogether, not sent without a value.
void TestOnboardingClients::registerBody()
{
    const QString url = getUrlCenterCompanyCompanyRegister();
    script(url, FakeReply::json(R"({"errCode":"1001"})"));
    QList<QVariant> result;
    runToResult<CHttpCompanyRegister>(
        new CHttpCompanyRegister, &CHttpCompanyRegister::signal_RegisterCompanyFinish,
        [](CHttpCompanyRegister *c) {
            c->registerCompany(QStringLiteral("星河 科技&Co"), QStringLiteral("XH01"),
                               QStringLiteral("c2Vj+cmV0/w=="), QString(), QStringLiteral("上海"),
                               QString());
        },
        &result);
    QCOMPARE(result, (QVariantList { true, QStringLiteral("1001") }));
    const QList<FakeRequest> requests = requestsTo(url);
    QCOMPARE(requests.size(), 1);
    // The name's & must become %26 or it would start a new field, and the password's + must become
    // %2B because form decoding reads a bare + as a blank.
    const QByteArray expected = "companyName=%E6%98%9F%E6%B2%B3%20%E7%A7%91%E6%8A%80%26Co"
                                "&companyCode=XH01&encryptPassword=c2Vj%2BcmV0%2Fw%3D%3D"
                                "&location=%E4%B8%8A%E6%B5%B7";
    QCOMPARE(requests.at(0).body, expected);
    // The length counts encoded bytes, not characters: 星河 is two characters but 18 bytes in the
    // body.
    QCOMPARE(requests.at(0).header("Content-Length"), QByteArray::number(expected.size()));
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(!requests.at(0).hasCookie("imAuthId"));
    // The count is taken only once the monitor is idle, since a sample could still be on its way
    // when the client's result arrives.
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.samples().size(), 1);
}

// An empty `tag` means that no business error may be reported. `errCode` is what the caller gets,
// and it is empty when the reply gave no usable code.
void TestOnboardingClients::registerReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("errCode");
    QTest::addColumn<QString>("tag");

    QTest::newRow("1001") << "json" << QByteArray(R"({"errCode":"1001","errMsg":"ok"})") << true
                          << "1001"
                          << "";
    // For n = 1 the body carries "-1", the caller gets "-1" and the monitor gets
    // lumex-cRegister-20001. Only -1 to -4 have such a tag.
    for (int n = 1; n <= 4; ++n)
        QTest::addRow("-%d", n)
            << "json" << QStringLiteral(R"({"errCode":"-%1","errMsg":"no"})").arg(n).toUtf8()
            << false << QStringLiteral("-%1").arg(n)
            << QStringLiteral("lumex-cRegister-2000%1").arg(n);
    // The code comes as a JSON number here and still reaches the caller as the text "-5"; lying
    // outside -1 to -4, it is not reported.
    QTest::newRow("-5") << "json" << QByteArray(R"({"errCode":-5})") << false << "-5"
                        << "";
    // The -1 inside the object must not be dug out: no code for the caller, no report.
    QTest::newRow("errCode an object")
        << "json" << QByteArray(R"({"errCode":{"v":-1}})") << false << ""
        << "";
    QTest::newRow("not JSON") << "json" << QByteArray("-1") << false << ""
                              << "";
    // The body alone would count as error -1. With status 500 it is not read, so neither the code
    // nor a report comes of it.
    QTest::newRow("status 500") << "500" << QByteArray(R"({"errCode":"-1"})") << false << ""
                                << "";
    QTest::newRow("dropped") << "drop" << QByteArray() << false << ""
                             << "";
}

void TestOnboardingClients::registerReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, errCode);
    QFETCH(QString, tag);
    const QString url = getUrlCenterCompanyCompanyRegister();
    script(url, onboardingReply(kind, body));
    QList<QVariant> result;
    runToResult<CHttpCompanyRegister>(
        new CHttpCompanyRegister, &CHttpCompanyRegister::signal_RegisterCompanyFinish,
        [](CHttpCompanyRegister *c) { c->registerCompany("Co", "C1", "pw", "10-50", "", "IT"); },
        &result);
    QCOMPARE(result, (QVariantList { success, errCode }));
    WAIT_VERIFY(m_monitor.idle());
    // Business errors are looked at apart from the samples: a failed call without a tag adds none,
    // yet still leaves its one sample.
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    // The comparison above returns from the test if the count is wrong, so at(0) is within range
    // here.
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        // The report carries the whole reply as received, not just its errMsg.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("cRegister"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("CRegister interface"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), url);
    }
    QCOMPARE(m_monitor.samples().size(), 1);
}

// The client's result is a single int: the service's own code passed on unchanged, or -1 when
// there is no usable answer.
void TestOnboardingClients::addEmployee_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");

    QTest::newRow("added") << "json" << QByteArray(R"({"code":0})") << 0;
    QTest::newRow("already registered") << "json" << QByteArray(R"({"code":3})") << 3;
    QTest::newRow("only administrators") << "json" << QByteArray(R"({"code":2})") << 2;
    // Unlike the registration's errCode, a code in quotes is not converted: "3" gives -1, not 3.
    QTest::newRow("code as text") << "json" << QByteArray(R"({"code":"3"})") << -1;
    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << "json" << QByteArray(R"({"msg":"ok"})") << 0;
    // A code an int cannot hold is no code, never 0 (added).
    QTest::newRow("code 2^32") << "json" << QByteArray(R"({"code":4294967296})") << -1;
    // One below the smallest int. Cut to 32 bits it would turn into 2147483647, the very value the
    // next row accepts as a real code.
    QTest::newRow("code below an int") << "json" << QByteArray(R"({"code":-2147483649})") << -1;
    QTest::newRow("largest int") << "json" << QByteArray(R"({"code":2147483647})") << 2147483647;
    QTest::newRow("not JSON") << "json" << QByteArray("oops") << -1;
    // Reading the body despite the status would report the employee as added.
    QTest::newRow("status 500") << "500" << QByteArray(R"({"code":0})") << -1;
    QTest::newRow("dropped") << "drop" << QByteArray() << -1;
}

// The request is checked in the failing rows as well: it has reached the service even when the
// reply is a 500 or a dropped connection.
void TestOnboardingClients::addEmployee()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    m_environment.holder()->setAuthId(QStringLiteral("auth-on"));
    const QString url = getUrlCenterCompanyAddEmployee();
    script(url, onboardingReply(kind, body));
    QList<QVariant> result;
    runToResult<HttpAddEmployee>(
        new HttpAddEmployee, &HttpAddEmployee::signal_OnRequestFinish,
        [](HttpAddEmployee *c) {
            c->addEmployee(QStringLiteral("13800001111"), QStringLiteral("李 四"));
        },
        &result);
    QCOMPARE(result, (QVariantList { code }));
    const FakeRequest request = requestsTo(url).value(0);
    QCOMPARE(request.body, QByteArray("mobile=13800001111&employeeName=%E6%9D%8E%20%E5%9B%9B"));
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-on"));
}

// Each value is plain text to the client, even when it looks encoded already.
void TestOnboardingClients::formValuesEncodedOnce_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("plus and blank") << "C++ team" << QByteArray("C%2B%2B%20team");
    // The percent sign itself is escaped, giving %2541. Sent as %41, the value would be decoded to
    // "A" by the service.
    QTest::newRow("escape of a letter") << "%41" << QByteArray("%2541");
    QTest::newRow("escaped path") << "%2e%2e%2f" << QByteArray("%252e%252e%252f");
    QTest::newRow("separators") << "a&b=c" << QByteArray("a%26b%3Dc");
    QTest::newRow("Base64") << "kR3+/zQ1+" << QByteArray("kR3%2B%2FzQ1%2B");
    QTest::newRow("Chinese") << "李 四" << QByteArray("%E6%9D%8E%20%E5%9B%9B");
}

// Every value reaches the service as typed: the body the stand-in receives.
void TestOnboardingClients::formValuesEncodedOnce()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    const QString url = getUrlCenterCompanyAddEmployee();
    script(url, FakeReply::json(R"({"code":0})"));
    QList<QVariant> result;
    // The same value goes into both parameters, so one row covers the encoding of both fields.
    runToResult<HttpAddEmployee>(
        new HttpAddEmployee, &HttpAddEmployee::signal_OnRequestFinish,
        [&](HttpAddEmployee *c) { c->addEmployee(value, value); }, &result);
    QCOMPARE(result, (QVariantList { 0 }));
    QCOMPARE(requestsTo(url).value(0).body, "mobile=" + encoded + "&employeeName=" + encoded);
}

// Two spellings of one password, which must give the same body. They cannot be confused, as Base64
// text never contains a percent sign.
void TestOnboardingClients::passwordEncodedOnce_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("percent-encoded by the caller") << "kR3%2B%2FzQ1%2B%3D";
    QTest::newRow("as the cipher's Base64 text") << "kR3+/zQ1+=";
}

// The caller encodes the password's Base64 text; the client sends it encoded
// once, and so it would a password its caller left as it is.
void TestOnboardingClients::passwordEncodedOnce()
{
    QFETCH(QString, password);
    const QString url = getUrlCenterCompanyJoinCompany();
    script(url, FakeReply::json(R"({"code":0,"data":{"userId":"u9"}})"));
    QList<QVariant> result;
    // Only the password may come encoded. The invite code "%41+1" in the same call is taken
    // literally and goes out as %2541%2B1.
    runToResult<HttpJoinCompany>(
        new HttpJoinCompany, &HttpJoinCompany::signal_OnRequestFinish,
        [&](HttpJoinCompany *c) { c->joinCompany(QStringLiteral("%41+1"), password); }, &result);
    QCOMPARE(result, (QVariantList { true, 0, QStringLiteral("u9") }));
    QCOMPARE(requestsTo(url).value(0).body,
             QByteArray("inviteCode=%2541%2B1&encryptPassword=kR3%2B%2FzQ1%2B%3D"));
}

void TestOnboardingClients::inviteCodeAndJoin_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("expected");

    // The code is 0 here as well, so only the first value tells a failure from a success with code
    // 0.
    const QVariantList failure { false, 0, QString() };
    QTest::newRow("company found")
        << false << "json" << QByteArray(R"({"code":0,"data":{"companyName":"星河"}})")
        << QVariantList { true, 0, "星河" };
    QTest::newRow("company, no data")
        << false << "json" << QByteArray(R"({"code":0})") << QVariantList { true, 0, "" };
    // The first value says that the answer could be read, not that the service agreed: a refusal
    // with code 2 still gives true. Null data is accepted like missing data.
    QTest::newRow("company, wrong code")
        << false << "json" << QByteArray(R"({"code":2,"data":null})")
        << QVariantList { true, 2, "" };
    // Data that is present but of the wrong type spoils the whole answer, even with code 0.
    QTest::newRow("company, data an array")
        << false << "json" << QByteArray(R"({"code":0,"data":[]})") << failure;
    QTest::newRow("company, not JSON") << false << "json" << QByteArray("x") << failure;
    QTest::newRow("company, status 500")
        << false << "500" << QByteArray(R"({"code":0})") << failure;
    QTest::newRow("joined") << true << "json" << QByteArray(R"({"code":0,"data":{"userId":"u9"}})")
                            << QVariantList { true, 0, "u9" };
    QTest::newRow("already joined")
        << true << "json" << QByteArray(R"({"code":4})") << QVariantList { true, 4, "" };
    // The service may leave the code out: it reads as 0.
    QTest::newRow("joined, no code") << true << "json" << QByteArray(R"({"data":{"userId":"u9"}})")
                                     << QVariantList { true, 0, "u9" };
    // A numeric id is turned into text, whereas a code of another type, as in the next row, is a
    // failure.
    QTest::newRow("join, user id a number")
        << true << "json" << QByteArray(R"({"code":0,"data":{"userId":42}})")
        << QVariantList { true, 0, "42" };
    QTest::newRow("join, code a boolean")
        << true << "json" << QByteArray(R"({"code":true})") << failure;
    // Cut to 32 bits, 4294967296 becomes 0 and the call would pass for a successful join of u9.
    QTest::newRow("join, code 2^32")
        << true << "json" << QByteArray(R"({"code":4294967296,"data":{"userId":"u9"}})") << failure;
    QTest::newRow("company, code below an int")
        << false << "json" << QByteArray(R"({"code":-2147483649,"data":{"companyName":"x"}})")
        << failure;
    QTest::newRow("join, dropped") << true << "drop" << QByteArray() << failure;
}

void TestOnboardingClients::inviteCodeAndJoin()
{
    QFETCH(bool, join);
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, expected);
    m_environment.holder()->setAuthId(QStringLiteral("auth-on"));
    const QString url
        = join ? getUrlCenterCompanyJoinCompany() : getUrlCenterCompanyGetCompanyInfoByInviteCode();
    script(url, onboardingReply(kind, body));
    QCOMPARE(runCompanyCall(join), expected);
    const FakeRequest request = requestsTo(url).value(0);
    QCOMPARE(request.body,
             join ? QByteArray("inviteCode=INV-1&encryptPassword=pw%2B")
                  : QByteArray("inviteCode=INV-1"));
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-on"));
}

// With the session first, both timers have the same length and run out close together, so these
// rows are repeated to give the order a chance to vary. The client-first rows force their order
// and run once.
void TestOnboardingClients::timeoutsRace_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<bool>("clientFirst");
    for (int round = 1; round <= 3; ++round) {
        QTest::addRow("invite code, session first, round %d", round) << false << false;
        QTest::addRow("join, session first, round %d", round) << true << false;
    }
    QTest::newRow("invite code, client first") << false << true;
    QTest::newRow("join, client first") << true << true;
}

void TestOnboardingClients::timeoutsRace()
{
    // The session's 10 s and the client's 10 s: the session's, started first,
    // ends the request; or the client's runs out first and aborts the session,
    // whose aborted reply then comes back. Either way the caller hears one
    // failure.
    QFETCH(bool, join);
    QFETCH(bool, clientFirst);
    const QString url
        = join ? getUrlCenterCompanyJoinCompany() : getUrlCenterCompanyGetCompanyInfoByInviteCode();
    // The URL whose request is left hanging: the endpoint itself, or the redirect's target when
    // the client's timer is to win.
    QString held = url;
    // The join client's constant serves the look-up rows too, so the two clients' time-outs have
    // to stay equal.
    const int timeout = TimeoutScale::scaled(HttpJoinCompany::kTimeoutMs);
    // With an unscaled 10 s the redirect comes at 6 s, the client's timer runs out at 10 s and the
    // session's restarted one not before 16 s. The delay has to stay below the time-out, or the
    // request ends before the redirect.
    const int redirectDelay = timeout * 3 / 5;
    if (clientFirst) {
        // A redirect halfway starts the session's time-out again, so the
        // client's own timer is the first to run out.
        QUrl stalled(url);
        stalled.setPath(QStringLiteral("/center/company/stalled.do"));
        held = stalled.toString();
        // The Location is only a path, so it resolves against the same host, where `held` is
        // scripted to stall.
        script(url, FakeReply().setStatus(302).addHeader("Location", stalled.path().toLatin1())
                        .setDelay(redirectDelay));
        script(held, FakeReply::stall());
    } else {
        // A good answer is held back at the gate, so only a time-out can end the call.
        script(url, FakeReply::json(R"({"code":0})").setGated());
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runCompanyCall(join), (QVariantList { false, 0, QString() }));
    // The session's time-out, started again at the redirect, cannot have run out yet.
    if (clientFirst)
        QVERIFY2(clock.elapsed() < redirectDelay + timeout,
                 "the client's own time-out must be what ended it");
    // Before the request is logged, value(0) is a default one, so the wait covers its arrival as
    // well as its abort.
    WAIT_VERIFY(requestsTo(held).value(0).clientAborted);
    // Nothing may be left at the gate, and below no reply object may be left behind, whichever
    // timer ended the call.
    QCOMPARE(m_environment.service().releaseGate(), 0);
    QCOMPARE(liveReplies(), 0);
}

// The endpoints are asked for only after the type is set, so the scripts match the URLs the
// clients will use. init() reset the monitor under type 2, hence the second reset.
void TestOnboardingClients::inProduction()
{
    m_environment.setEnvironmentType(0);
    m_monitor.reset();
    for (const QString &url :
         { getUrlCenterCompanyCompanyRegister(), getUrlCenterCompanyJoinCompany(),
           getUrlCenterCompanyGetCompanyInfoByInviteCode() })
        QCOMPARE(QUrl(url).scheme(), QStringLiteral("https"));
    script(getUrlCenterCompanyCompanyRegister(), FakeReply::json(R"({"errCode":"1001"})"));
    script(getUrlCenterCompanyJoinCompany(),
           FakeReply::json(R"({"code":0,"data":{"userId":"p1"}})"));
    script(getUrlCenterCompanyGetCompanyInfoByInviteCode(),
           FakeReply::json(R"({"code":0,"data":{"companyName":"P"}})"));
    QList<QVariant> result;
    runToResult<CHttpCompanyRegister>(
        new CHttpCompanyRegister, &CHttpCompanyRegister::signal_RegisterCompanyFinish,
        [](CHttpCompanyRegister *c) { c->registerCompany("Co", "C1", "pw", "", "", ""); }, &result);
    QCOMPARE(result, (QVariantList { true, QStringLiteral("1001") }));
    QCOMPARE(runCompanyCall(true), (QVariantList { true, 0, QStringLiteral("p1") }));
    QCOMPARE(runCompanyCall(false), (QVariantList { true, 0, QStringLiteral("P") }));
    // Checks the scheme the service saw on arrival, not just the one in the URL built above.
    QCOMPARE(requestsTo(getUrlCenterCompanyCompanyRegister()).value(0).scheme,
             QStringLiteral("https"));
}

// The Q_OBJECT class is defined in this source file, so moc's output has to be included after it.
TOVANE_TEST_MAIN(TestOnboardingClients, QCoreApplication)
#include "tst_onboarding_clients.moc"
