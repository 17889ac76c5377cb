// The personal-account clients against the service stand-in: the bodies the
// service receives, and exactly one result for every kind of reply.
#include "account/chttpsendmobileverifycode.h"
#include "account/httpchecksmsverifycode.h"
#include "account/httpregisteraccount.h"
#include "account/httpsetpassword.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "testmain.h"

using namespace HttpTestKit;

namespace {

// How the stand-in answers a row: "json" (status 200), "500", "drop", "stall".
FakeReply accountReply(const QString &kind, const QByteArray &body)
{
    // Drop and stall ignore the body, so their rows pass an empty one. A kind that matches none of
    // the three names is answered as JSON with status 200.
    if (kind == QLatin1String("drop"))
        return FakeReply::drop();
    if (kind == QLatin1String("stall"))
        return FakeReply::stall();
    // The body still goes out with the 500, so a row can pair a failing status with an accepting
    // body and show that the status decides.
    if (kind == QLatin1String("500"))
        return FakeReply().setStatus(500).setBody(body);
    return FakeReply::json(body);
}

// Parsing the address lets callers take its host and path apart, which is how the fake service
// files its replies and requests.
QUrl endpoint(const QString &url)
{
    return QUrl(url);
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds each test from the _data
// slot of the same name. init() and cleanup() surround every row, not just every test, so a row
// starts without the replies and requests of the row before it.
class TestAccountClients : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void smsBodies_data();
    void smsBodies();
    void smsReplies_data();
    void smsReplies();
    void checkBody();
    void checkReplies_data();
    void checkReplies();
    void registerAndPasswordBodies();
    void registerAndPasswordReplies_data();
    void registerAndPasswordReplies();
    void inProduction();

private:
    // Replies are filed by host and path, so the address has to be taken from the registry while
    // the wanted environment type is set. inProduction() therefore scripts its replies after it
    // switches the type.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(endpoint(url).host(), endpoint(url).path(), reply);
    }
    // Uses the same host and path as script(), so a test counts the requests of one endpoint and
    // leaves out monitor uploads to other addresses.
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(endpoint(url).host(), endpoint(url).path());
    }

    // Must stay above m_monitor, whose initialiser takes the service out of this object. Members
    // are built in declaration order and destroyed in reverse, so the watch also goes away first.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
};

void TestAccountClients::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs against a service
    // that did not start.
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

void TestAccountClients::init()
{
    // Set again for every row because inProduction() leaves the type at 0.
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    // checkBody() and registerAndPasswordBodies() expect exactly this value in the imAuthId
    // cookie. smsBodies() clears it again for its own purpose.
    m_environment.holder()->setAuthId(QStringLiteral("auth-ac"));
    m_environment.service().clearReplies();
    m_monitor.reset();
    // The body tests expect exactly one request per row, which holds only if the log of the row
    // before is gone.
    m_environment.service().clearLog();
}

void TestAccountClients::cleanup()
{
    // Qt Test calls this after a failed row too. Waiting until the monitor is idle keeps late
    // uploads of this row out of the log that init() empties for the next one.
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

void TestAccountClients::smsBodies_data()
{
    // The values streamed into a row must follow the order and the types of these columns. A plain
    // string literal is accepted for a QString column, whereas the body needs an explicit
    // QByteArray.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("verifyCode");
    QTest::addColumn<QByteArray>("body");

    // A uuid and a code are handed in here as well, but without the ByImg type neither may appear
    // in the body.
    QTest::newRow("plain") << ""
                           << "u-1"
                           << "ab12" << QByteArray("mobile=13800001111&sceneId=1");
    // The awkward characters show that each value is encoded by itself: "u 1/+" becomes
    // u%201%2F%2B and "ab&12" becomes ab%2612. A bare & would end the field early and a bare +
    // would be read as a space by a form decoder.
    QTest::newRow("ByImg with ticket")
        << "ByImg"
        << "u 1/+"
        << "ab&12"
        << QByteArray("mobile=13800001111&verifyCodeTypeNew=true&uuid=u%201%2F%2B"
                      "&verifyCode=ab%2612&sceneId=1");
    // ByImg needs both the uuid and the code. With either one empty the body falls back to the
    // plain form, without verifyCodeTypeNew, though smsBodies() still expects the answer on the
    // ByImg signal.
    QTest::newRow("ByImg without uuid") << "ByImg"
                                        << ""
                                        << "ab12" << QByteArray("mobile=13800001111&sceneId=1");
    QTest::newRow("ByImg without code") << "ByImg"
                                        << "u-1"
                                        << "" << QByteArray("mobile=13800001111&sceneId=1");
}

void TestAccountClients::smsBodies()
{
    QFETCH(QString, type);
    QFETCH(QString, uuid);
    QFETCH(QString, verifyCode);
    QFETCH(QByteArray, body);
    // restNum is sent as the text "4" and is expected back as the number 4 in the third signal
    // argument.
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"1001","restNum":"4"})"));
    // Without an auth id the session sends no passport cookie, while the
    // decoration would still send an empty "imAuthId".
    m_environment.holder()->clear();

    auto *client = new CHttpSendMobileVerifyCode;
    const bool byImg = type == QLatin1String("ByImg");
    // Watches the signal that must stay silent, so the choice is the reverse of the one passed to
    // runToResult below. The spy keeps its own list of emissions, so its count can be read
    // whatever has become of the client by then.
    QSignalSpy other(client,
                     byImg ? &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish
                           : &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeByImgFinish);
    QList<QVariant> result;
    runToResult<CHttpSendMobileVerifyCode>(
        client,
        byImg ? &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeByImgFinish
              : &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish,
        [&](CHttpSendMobileVerifyCode *c) {
            c->requestMobileVerifyCode(QStringLiteral("13800001111"), QStringLiteral("1"), type,
                                       uuid, verifyCode);
        },
        &result);
    // The extra parentheses are needed: braces do not shield commas from the preprocessor, so
    // QCOMPARE would otherwise see too many arguments.
    QCOMPARE(result, (QVariantList { true, QStringLiteral("1001"), qlonglong(4) }));
    // The type alone picks the signal, so a caller connected to both would get a single result.
    QCOMPARE(other.count(), 0);

    const QList<FakeRequest> requests = requestsTo(getUrlIdsSendMobileVerifyCode());
    // Exactly one request also means that the client does not repeat the call by itself.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).body, body);
    // Not decorated.
    QVERIFY(!requests.at(0).hasCookie("imAuthId"));
}

void TestAccountClients::smsReplies_data()
{
    // The expected list mirrors the signal's arguments: success, the code as text, and the number
    // of messages left.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("expected");

    // Shared by every row whose reply yields no usable code: no success, an empty code and nothing
    // left.
    const auto failure = QVariantList { false, QString(), qlonglong(0) };
    QTest::newRow("1001 as text, 4 left")
        << "json" << QByteArray(R"({"errCode":"1001","restNum":"4"})")
        << QVariantList { true, "1001", qlonglong(4) };
    // A numeric errCode is turned into text, so 1001 and "1001" both give success, and a missing
    // restNum reads as 0.
    QTest::newRow("1001 as a number, none left said")
        << "json" << QByteArray(R"({"errCode":1001})")
        << QVariantList { true, "1001", qlonglong(0) };
    // A refusal keeps its code, so a caller can tell "-4" from a failed call, where the code is
    // empty. The errMsg is not part of the result.
    QTest::newRow("captcha needed") << "json" << QByteArray(R"({"errCode":"-4","errMsg":"img"})")
                                    << QVariantList { false, "-4", qlonglong(0) };
    // Codes are compared as text. Taken as numbers, 01001 would equal 1001 and this refusal would
    // pass for success.
    QTest::newRow("used up") << "json" << QByteArray(R"({"errCode":"01001","restNum":0})")
                             << QVariantList { false, "01001", qlonglong(0) };
    // The array is not unwrapped, even though its one element is the success code.
    QTest::newRow("errCode an array") << "json" << QByteArray(R"({"errCode":["1001"]})") << failure;
    // The bare number 1001 is the whole body here, and without an object around it there is no
    // errCode to read.
    QTest::newRow("not JSON") << "json" << QByteArray("1001") << failure;
    // The body alone would mean success; the 500 turns it into a plain failure.
    QTest::newRow("status 500") << "500" << QByteArray(R"({"errCode":"1001"})") << failure;
    QTest::newRow("dropped") << "drop" << QByteArray() << failure;
    // No reply ever comes, so the result depends on the client's own time-out, and this row lasts
    // at least that long.
    QTest::newRow("stalled past the time-out") << "stall" << QByteArray() << failure;
}

void TestAccountClients::smsReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, expected);
    script(getUrlIdsSendMobileVerifyCode(), accountReply(kind, body));
    QList<QVariant> result;
    runToResult<CHttpSendMobileVerifyCode>(
        new CHttpSendMobileVerifyCode,
        &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish,
        [](CHttpSendMobileVerifyCode *c) {
            c->requestMobileVerifyCode(QStringLiteral("13800001111"), QStringLiteral("1"),
                                       QString(), QString(), QString());
        },
        &result);
    QCOMPARE(result, expected);
    // The sample has to be in before it is counted; the client's result alone does not show that
    // the monitor has finished.
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    // One call makes one sample, whether it succeeded, was refused or got no answer.
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, getUrlIdsSendMobileVerifyCode());
    // Compares two booleans: the status is empty exactly when no HTTP answer arrived. The 500 row
    // therefore must have a status, while dropped and stalled must not.
    QCOMPARE(samples.at(0).status.isEmpty(),
             kind == QLatin1String("drop") || kind == QLatin1String("stall"));
    // Holds for every row, so neither a refusal such as "-4" nor an unreadable body counts as a
    // business error for this client.
    QCOMPARE(m_monitor.businessErrors().size(), 0);
}

void TestAccountClients::checkBody()
{
    script(getUrlIdsCheckSmsVerifyCode(), FakeReply::json(R"({"code":0,"operationCode":"op"})"));
    QList<QVariant> result;
    runToResult<HttpCheckSmsVerifyCode>(
        new HttpCheckSmsVerifyCode, &HttpCheckSmsVerifyCode::signal_OnRequestFinish,
        [](HttpCheckSmsVerifyCode *c) {
            // The braces fill the request by position: mobile, code, scene. The body below shows
            // the same order.
            c->checkSmsVerifyCode(
                { QStringLiteral("13800001111"), QStringLiteral("12 4&6"), QStringLiteral("1") });
        },
        &result);
    const QList<FakeRequest> requests = requestsTo(getUrlIdsCheckSmsVerifyCode());
    QCOMPARE(requests.size(), 1);
    // The space in "12 4&6" becomes %20 and the & becomes %26, giving 12%204%266, so the code
    // stays one field.
    QCOMPARE(requests.at(0).body, QByteArray("mobile=13800001111&verifyCode=12%204%266&sceneId=1"));
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    // Unlike the call that sends the SMS code, this one is decorated and carries the auth id set
    // in init().
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-ac"));
}

void TestAccountClients::checkReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    // The error column holds a QNetworkReply error as an int, 0 meaning none. It is kept apart
    // from code, the service's own verdict.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("operationCode");

    QTest::newRow("accepted") << "json" << QByteArray(R"({"code":0,"operationCode":"op-7"})") << 0
                              << 0 << "op-7";
    // A refusal is a readable answer: the error stays 0 and the caller has to look at the code to
    // learn that it was refused.
    QTest::newRow("refused, no operation code")
        << "json" << QByteArray(R"({"code":1})") << 0 << 1 << "";
    // Stands for a reply that arrived with status 200 but cannot be used. It is stored as an int
    // because a test row accepts only the exact type of its column; the casts further down serve
    // the same end.
    const int unknown = QNetworkReply::UnknownContentError;
    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << "json" << QByteArray(R"({"operationCode":5})") << 0 << 0 << "5";
    // Text is not converted to a number here, although the SMS client takes its errCode in either
    // form.
    QTest::newRow("code as text") << "json" << QByteArray(R"({"code":"1001"})") << unknown << 0
                                  << "";
    // A code an int cannot hold is no code, never 0 (accepted).
    QTest::newRow("code 2^32") << "json" << QByteArray(R"({"code":4294967296,"operationCode":"o"})")
                               << unknown << 0 << "";
    // One below the smallest int, so it is refused, while the next row sits exactly on the limit
    // and passes unchanged.
    QTest::newRow("code below an int")
        << "json" << QByteArray(R"({"code":-2147483649})") << unknown << 0 << "";
    QTest::newRow("smallest int")
        << "json" << QByteArray(R"({"code":-2147483648})") << 0 << int(-2147483648LL) << "";
    // A lenient conversion would turn false into 0, which means accepted.
    QTest::newRow("code a boolean")
        << "json" << QByteArray(R"({"code":false})") << unknown << 0 << "";
    // A number such as 5 can be given as text, as in the row without a code, but an object cannot.
    // It spoils the whole answer although the code is 0.
    QTest::newRow("operation code an object")
        << "json" << QByteArray(R"({"code":0,"operationCode":{}})") << unknown << 0 << "";
    QTest::newRow("not JSON") << "json" << QByteArray("ok") << unknown << 0 << "";
    // The HTTP status becomes the matching Qt error, and the accepting body is not consulted.
    QTest::newRow("status 500") << "500" << QByteArray(R"({"code":0})")
                                << int(QNetworkReply::InternalServerError) << 0 << "";
    QTest::newRow("dropped") << "drop" << QByteArray() << int(QNetworkReply::RemoteHostClosedError)
                             << 0 << "";
    // OperationCanceledError is what Qt reports for an aborted reply, so a time-out reaches the
    // caller as an abort.
    QTest::newRow("stalled past the time-out")
        << "stall" << QByteArray() << int(QNetworkReply::OperationCanceledError) << 0 << "";
}

void TestAccountClients::checkReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(int, error);
    QFETCH(int, code);
    QFETCH(QString, operationCode);
    script(getUrlIdsCheckSmsVerifyCode(), accountReply(kind, body));
    QList<QVariant> result;
    runToResult<HttpCheckSmsVerifyCode>(
        new HttpCheckSmsVerifyCode, &HttpCheckSmsVerifyCode::signal_OnRequestFinish,
        [](HttpCheckSmsVerifyCode *c) {
            c->checkSmsVerifyCode(
                { QStringLiteral("13800001111"), QStringLiteral("123456"), QStringLiteral("1") });
        },
        &result);
    QCOMPARE(result.value(0).toInt(), error);
    // The second signal argument is a struct wrapped in a QVariant. On a failure it is still
    // compared in full and must hold code 0 and an empty operation code, so the error has to be
    // checked first.
    const CheckSmsVerifyCodeResult value = result.value(1).value<CheckSmsVerifyCodeResult>();
    QCOMPARE(value.code, code);
    QCOMPARE(value.operationCode, operationCode);
}

void TestAccountClients::registerAndPasswordBodies()
{
    script(getUrlIdsRegisterAccount(), FakeReply::json(R"({"code":0})"));
    script(getUrlIdsSetPassword(), FakeReply::json(R"({"code":0})"));
    // The caller hands the password RSA-encrypted and percent-encoded.
    const QString encrypted = QString::fromLatin1(QUrl::toPercentEncoding("c2Vj+cmV0/w=="));
    QList<QVariant> result;
    runToResult<HttpRegisterAccount>(
        new HttpRegisterAccount, &HttpRegisterAccount::signal_OnRequestFinish,
        [&](HttpRegisterAccount *c) {
            // The narrow literals become QString as UTF-8, so this source must stay UTF-8 for the
            // two characters of the name to yield the six encoded bytes expected below. The device
            // number and description get the same value here.
            c->registerAccount({ "13800001111", "张三", encrypted, "op-1", "A&B 公司",
                                 "00:11:22:33:44:55", "00:11:22:33:44:55" });
        },
        &result);
    runToResult<HttpSetPassword>(
        new HttpSetPassword, &HttpSetPassword::signal_OnRequestFinish,
        [&](HttpSetPassword *c) {
            c->setPassword(
                { "13800001111", "u1", "C9", encrypted, "123456", "op-2", "dev", "desc" });
        },
        &result);

    const QList<FakeRequest> registered = requestsTo(getUrlIdsRegisterAccount());
    QCOMPARE(registered.size(), 1);
    // The password arrives encoded and must be passed on as it is: a second encoding would turn
    // %2B into %252B. The name and the company are encoded by the client. resource=pc is added by
    // the client too, between the two device fields.
    QCOMPARE(registered.at(0).body,
             QByteArray("mobile=13800001111&userName=%E5%BC%A0%E4%B8%89"
                        "&encryptPassword=c2Vj%2BcmV0%2Fw%3D%3D&operationCode=op-1"
                        "&companyName=A%26B%20%E5%85%AC%E5%8F%B8&deviceNo=00%3A11%3A22%3A33%3A44%3A55"
                        "&resource=pc&deviceDesc=00%3A11%3A22%3A33%3A44%3A55"));
    QCOMPARE(registered.at(0).cookie("imAuthId"), QByteArray("auth-ac"));
    const QList<FakeRequest> passwords = requestsTo(getUrlIdsSetPassword());
    QCOMPARE(passwords.size(), 1);
    // Here resource=pc comes last, after deviceDesc, unlike in the registration body. The
    // comparison is byte for byte, so field order counts as well as content.
    QCOMPARE(
        passwords.at(0).body,
        QByteArray("mobile=13800001111&userId=u1&companyCode=C9"
                   "&encryptPassword=c2Vj%2BcmV0%2Fw%3D%3D&verifyCode=123456&operationCode=op-2"
                   "&deviceNo=dev&deviceDesc=desc&resource=pc"));
    QCOMPARE(passwords.at(0).cookie("imAuthId"), QByteArray("auth-ac"));
}

void TestAccountClients::registerAndPasswordReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    // The texts are account, companyCode and employeeCode, in that order. One table serves both
    // clients because they read the same reply format.
    QTest::addColumn<QStringList>("texts");

    // The employee code is sent as the number 7 and comes out as the text "7".
    QTest::newRow("registered")
        << "json"
        << QByteArray(R"({"code":0,"data":{"account":"a1","companyCode":"C9","employeeCode":7}})")
        << 0 << QStringList { "a1", "C9", "7" };
    // Missing data is allowed, and so is null in the next row: the service's code is passed on and
    // the texts stay empty.
    QTest::newRow("expired operation, no data")
        << "json" << QByteArray(R"({"code":1})") << 1 << QStringList { "", "", "" };
    QTest::newRow("data null") << "json" << QByteArray(R"({"code":0,"data":null})") << 0
                               << QStringList { "", "", "" };
    // Data of the wrong kind is not the same as no data: the result becomes 2, the code these
    // clients give for any reply they cannot use, although the service said 0.
    QTest::newRow("data an array")
        << "json" << QByteArray(R"({"code":0,"data":["a1"]})") << 2 << QStringList { "", "", "" };
    // One unreadable field is enough to reject the whole reply.
    QTest::newRow("account an object")
        << "json" << QByteArray(R"({"code":0,"data":{"account":{}}})") << 2
        << QStringList { "", "", "" };
    QTest::newRow("not JSON") << "json" << QByteArray("<html>busy</html>") << 2
                              << QStringList { "", "", "" };
    QTest::newRow("not an object")
        << "json" << QByteArray(R"([{"code":0}])") << 2 << QStringList { "", "", "" };
    QTest::newRow("code as text") << "json" << QByteArray(R"({"code":"0"})") << 2
                                  << QStringList { "", "", "" };
    // Cut down to 32 bits, 4294967296 would be 0 and look like a successful registration. The
    // account and company are filled in to show that they are dropped along with the code.
    QTest::newRow("code 2^32")
        << "json"
        << QByteArray(R"({"code":4294967296,"data":{"account":"a1","companyCode":"C9"}})") << 2
        << QStringList { "", "", "" };
    QTest::newRow("code below an int")
        << "json" << QByteArray(R"({"code":-2147483649})") << 2 << QStringList { "", "", "" };
    // The limit itself still fits and is passed on unchanged, so the range check must include it.
    QTest::newRow("largest int") << "json" << QByteArray(R"({"code":2147483647})") << 2147483647
                                 << QStringList { "", "", "" };
    // These clients have no separate error argument, so a bad status, a dropped connection and a
    // time-out all end in the same code 2.
    QTest::newRow("status 500") << "500" << QByteArray(R"({"code":0})") << 2
                                << QStringList { "", "", "" };
    QTest::newRow("dropped") << "drop" << QByteArray() << 2 << QStringList { "", "", "" };
    QTest::newRow("stalled past the time-out")
        << "stall" << QByteArray() << 2 << QStringList { "", "", "" };
}

void TestAccountClients::registerAndPasswordReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QStringList, texts);
    // Both endpoints get the same reply, so a difference between the two clients shows up as a
    // failure in one half of the row.
    script(getUrlIdsRegisterAccount(), accountReply(kind, body));
    script(getUrlIdsSetPassword(), accountReply(kind, body));

    QList<QVariant> result;
    runToResult<HttpRegisterAccount>(
        new HttpRegisterAccount, &HttpRegisterAccount::signal_OnRequestFinish,
        [](HttpRegisterAccount *c) {
            c->registerAccount({ "13800001111", "n", "p", "o", "c", "d", "d" });
        },
        &result);
    QCOMPARE(result.value(0).toInt(), code);
    const RegisterAccountResult registered = result.value(1).value<RegisterAccountResult>();
    QCOMPARE((QStringList { registered.account, registered.companyCode, registered.employeeCode }),
             texts);

    // Runs after the registration checks and reuses the result list, so the values above must be
    // read before this call.
    runToResult<HttpSetPassword>(
        new HttpSetPassword, &HttpSetPassword::signal_OnRequestFinish,
        [](HttpSetPassword *c) {
            c->setPassword({ "13800001111", "u", "c", "p", "v", "o", "d", "d" });
        },
        &result);
    QCOMPARE(result.value(0).toInt(), code);
    const SetPasswordResult changed = result.value(1).value<SetPasswordResult>();
    QCOMPARE((QStringList { changed.account, changed.companyCode, changed.employeeCode }), texts);
}

void TestAccountClients::inProduction()
{
    // Has to come before any address is fetched, since the registry is asked again for each one
    // below. init() puts the type back to 2 before any other test.
    m_environment.setEnvironmentType(0);
    m_monitor.reset();
    for (const QString &url : { getUrlIdsSendMobileVerifyCode(), getUrlIdsCheckSmsVerifyCode(),
                                getUrlIdsRegisterAccount(), getUrlIdsSetPassword() })
        QCOMPARE(endpoint(url).scheme(), QStringLiteral("https"));
    // Scripted anew for this environment; init() has already removed earlier replies.
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"1001","restNum":"2"})"));
    script(getUrlIdsCheckSmsVerifyCode(), FakeReply::json(R"({"code":0,"operationCode":"op"})"));
    script(getUrlIdsRegisterAccount(), FakeReply::json(R"({"code":0,"data":{"account":"a"}})"));
    script(getUrlIdsSetPassword(), FakeReply::json(R"({"code":0,"data":{"account":"b"}})"));

    QList<QVariant> result;
    runToResult<CHttpSendMobileVerifyCode>(
        new CHttpSendMobileVerifyCode,
        &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish,
        [](CHttpSendMobileVerifyCode *c) {
            c->requestMobileVerifyCode("13800001111", "1", "", "", "");
        },
        &result);
    QCOMPARE(result, (QVariantList { true, QStringLiteral("1001"), qlonglong(2) }));
    runToResult<HttpCheckSmsVerifyCode>(
        new HttpCheckSmsVerifyCode, &HttpCheckSmsVerifyCode::signal_OnRequestFinish,
        [](HttpCheckSmsVerifyCode *c) {
            c->checkSmsVerifyCode({ "13800001111", "123456", "1" });
        },
        &result);
    QCOMPARE(result.value(1).value<CheckSmsVerifyCodeResult>().operationCode, QStringLiteral("op"));
    runToResult<HttpRegisterAccount>(
        new HttpRegisterAccount, &HttpRegisterAccount::signal_OnRequestFinish,
        [](HttpRegisterAccount *c) {
            c->registerAccount({ "1", "n", "p", "o", "c", "d", "d" });
        },
        &result);
    // The two accounts differ, "a" here and "b" for the password, so a reply delivered to the
    // wrong client would be noticed.
    QCOMPARE(result.value(1).value<RegisterAccountResult>().account, QStringLiteral("a"));
    runToResult<HttpSetPassword>(
        new HttpSetPassword, &HttpSetPassword::signal_OnRequestFinish,
        [](HttpSetPassword *c) {
            c->setPassword({ "1", "u", "c", "p", "v", "o", "d", "d" });
        },
        &result);
    QCOMPARE(result.value(1).value<SetPasswordResult>().account, QStringLiteral("b"));
    // The check at the top looked at the addresses; this one looks at what really arrived. If a
    // request is missing, value(0) gives a default one without the https scheme, so the comparison
    // fails instead of reading past the end.
    for (const QString &url : { getUrlIdsSendMobileVerifyCode(), getUrlIdsCheckSmsVerifyCode(),
                                getUrlIdsRegisterAccount(), getUrlIdsSetPassword() })
        QCOMPARE(requestsTo(url).value(0).scheme, QStringLiteral("https"));
}

// The clients need an event loop but no windows, so QCoreApplication is enough. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
TOVANE_TEST_MAIN(TestAccountClients, QCoreApplication)
#include "tst_account_clients.moc"
