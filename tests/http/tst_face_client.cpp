// The face-login client against the service stand-in: the signature, the
// signed look-up, the password check, the enrolment and the thresholds, each
// ending in one result, also when the service never answers.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "face/httpfacedetect.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QSettings>

using namespace HttpTestKit;

namespace {

// Used on both sides: writeFaceKeys() stores it for the client, and findPersonRoute() accepts only
// requests that carry it.
const QString kAppId = QStringLiteral("5d41402abc4b2a76b9719d911017c592");
// The key findPersonRoute() checks signatures with. It stays the same there even when a test gives
// the client another key, which is how a refused signature is produced.
const QString kFaceAppSecret = QStringLiteral("fedcba9876543210fedcba9876543210");
// Expected by the look-up route inside "findPerson" and by the enrolment test as the last field of
// the form body.
const QString kGroupId = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");

// Stores the application id, key and group where the client's configuration is kept. Only the key
// varies between tests. The tests call this before they create the client.
void writeFaceKeys(const QString &key)
{
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("serviceKeys/faceAppId"), kAppId);
    settings.setValue(QStringLiteral("serviceKeys/faceAppSecret"), key);
    settings.setValue(QStringLiteral("serviceKeys/faceGroupId"), kGroupId);
    // Writes the values out to the file at once, before a client is created.
    settings.sync();
}

// The face service's look-up: found only for its application, its group
// and a signature made with its key.
FakeReply findPersonRoute(const FakeRequest &request)
{
    // A body that is not JSON gives an empty object, so every field below reads as empty and the
    // request is refused without a special case.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonObject sign = body.value("sign").toObject();
    // Repeats the signing rule independently of the client: the three texts are sorted, joined
    // without a separator and put through HMAC-SHA256. The timestamp takes part as decimal digits,
    // so it is read as a 64-bit integer and printed again, not taken as a floating-point number.
    QStringList parts { QString::number(sign.value("timestamp").toVariant().toLongLong()),
                        sign.value("nonce").toString(), body.value("appId").toString() };
    // Plain character order, in which digits come before lower-case letters. The order of the
    // three parts therefore depends on their values and is not fixed.
    parts.sort(Qt::CaseSensitive);
    const QByteArray expected
        = QMessageAuthenticationCode::hash(parts.join(QString()).toUtf8(), kFaceAppSecret.toUtf8(),
                                           QCryptographicHash::Sha256)
              .toHex();
    // All three conditions must hold, so a request with a valid signature but the wrong group is
    // refused as well.
    const bool valid = body.value("appId").toString() == kAppId
        && body.value("findPerson").toObject().value("groupId").toString() == kGroupId
        && sign.value("sign").toString().toLatin1() == expected;
    // A refusal is still a well-formed answer. The client passes it on with true as its first
    // value and 4003 as the status, which separates it from a look-up that failed.
    return valid ? FakeReply::json(R"({"status":0,"msg":"found","requestId":"r-ok"})")
                 : FakeReply::json(R"({"status":4003,"msg":"bad sign","requestId":"r-bad"})");
}

// What a caller sees of one call: the result signals and the client's life.
struct FaceRun
{
    // The spies are attached here, before any request is made, so no result can be missed. The
    // manager and the session are looked up among the client's children now, because they can no
    // longer be reached once the client has been deleted.
    explicit FaceRun(HttpFaceDetect *faceClient)
        : client(faceClient)
        , manager(faceClient->findChild<QNetworkAccessManager *>())
        , session(faceClient->findChild<CHttpSession *>())
        , check(faceClient, &HttpFaceDetect::signal_CheckPasswordFinish)
        , find(faceClient, &HttpFaceDetect::signal_findPersonFaceFinish)
        , update(faceClient, &HttpFaceDetect::signal_updateRecpgnitionFinish)
        , threshold(faceClient, &HttpFaceDetect::signal_aRFaceThresholdFinish)
    { }
    // Adds up all four signals, so a test that expects 1 also notices a result sent through the
    // wrong signal.
    int results() const
    {
        return check.count() + find.count() + update.count() + threshold.count();
    }
    // Replies are children of the manager that created them, and the count drops as they are
    // deleted. With the manager gone it is 0, so the call remains valid after a client has
    // released itself.
    int ownReplies() const { return manager ? manager->findChildren<QNetworkReply *>().size() : 0; }

    // A QPointer turns null when its object is deleted. The threshold download deletes its own
    // client, so a plain pointer would be left dangling there.
    QPointer<HttpFaceDetect> client;
    QPointer<QNetworkAccessManager> manager;
    QPointer<CHttpSession> session;
    QSignalSpy check;
    QSignalSpy find;
    QSignalSpy update;
    QSignalSpy threshold;
};

} // namespace

// Each test creates a client, scripts the service's answer, makes a call and compares the one
// result signal, then what the service received and what the monitor was told. Most close with
// release(), except where the client deletes itself.
class TestFaceClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signature_data();
    void signature();
    void lookUpBodyAndSignature_data();
    void lookUpBodyAndSignature();
    void lookUpFailures_data();
    void lookUpFailures();
    void passwordCheck_data();
    void passwordCheck();
    void nextCheckCarriesNoOldError();
    void enrolment_data();
    void enrolment();
    void enrolmentNeedsPasswordAndPicture_data();
    void enrolmentNeedsPasswordAndPicture();
    void thresholds_data();
    void thresholds();
    void gatedRequestsEndOnce_data();
    void gatedRequestsEndOnce();
    void inProduction();
    void untrustedCertificateRefused();

private:
    QUrl urlOf(const QString &url) const { return QUrl(url); }
    // Answers are kept by host and path, so scripting the same address again changes what the next
    // request there gets. nextCheckCarriesNoOldError() relies on this.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(urlOf(url).host(), urlOf(url).path(), reply);
    }
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(urlOf(url).host(), urlOf(url).path());
    }
    // Releases a client its caller kept, and checks nothing of it is left.
    void release(FaceRun &run);

    // Has to be declared before the monitor watch, which is constructed with this environment's
    // service. Members are initialised in the order of their declaration.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
};

// Started once for the whole class. A failure here makes Qt Test skip the tests, and the error
// text says why.
void TestFaceClient::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Runs before every row and puts back what a row may have changed: environment type, keys,
// credentials and scripted answers.
void TestFaceClient::init()
{
    m_environment.setEnvironmentType(2);
    writeFaceKeys(kFaceAppSecret);
    // The credentials are cleared first and then set to values that can be recognised, so a cookie
    // seen in a request can be traced back to them.
    m_environment.holder()->clear();
    m_environment.holder()->setAuthId(QStringLiteral("auth-fd"));
    m_environment.holder()->setTGC(QStringLiteral("tgc-fd"));
    m_environment.service().clearReplies();
    // Only the look-up has an answer by default, worked out from the request itself. A test that
    // wants a fixed answer at this address removes this one first.
    m_environment.service().setResponder(urlOf(getUrlFrpmRecognitionFindperson()).host(),
                                         urlOf(getUrlFrpmRecognitionFindperson()).path(),
                                         findPersonRoute);
    m_monitor.reset();
    // Comes last, so that the request log starts empty for the test.
    // enrolmentNeedsPasswordAndPicture() counts every request and expects none.
    m_environment.service().clearLog();
}

// Opens the gate first, as a row that stopped early may have left an answer held back. Waiting for
// the monitor then keeps late reports of one row out of the samples of the next.
void TestFaceClient::cleanup()
{
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

// Deleting the client must take its manager and session with it, as the guarded pointers show at
// once. Replies may take a little longer, so they are waited for. The run has no client
// afterwards, so this is the last step of a test.
void TestFaceClient::release(FaceRun &run)
{
    delete run.client.data();
    QVERIFY(run.client.isNull());
    QVERIFY(run.manager.isNull());
    QVERIFY(run.session.isNull());
    WAIT_COMPARE(liveReplies(), 0);
}

// The three rows put the sorted texts in different orders, so a fixed order of joining could not
// satisfy them all. The expected values come from a separate tool and not from the code under
// test.
void TestFaceClient::signature_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<QString>("nonce");
    QTest::addColumn<QString>("sign");

    // Worked out with: printf '%s' <sorted texts joined> | openssl dgst -sha256 -hmac <key>
    QTest::newRow("timestamp, id, nonce")
        << kAppId << qint64(1700000000) << "c3d5e7f90a1b2c3d4e5f60718293a4b5"
        << "bae9d054e67cdb43bd617e119e3e3954167c9c7c073e257b08916ceb341830e2";
    // "0a1b…" sorts before "1700000000", which sorts before "5d41…", so the nonce is now the first
    // text and the id the last.
    QTest::newRow("nonce before the timestamp")
        << kAppId << qint64(1700000000) << "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
        << "f499b95dae3c51246a5aa708ad74cffad3af57897c716cf05d40e7f0fccb9032";
    // Both texts begin with 0, so the second character decides: "1" comes before "a", and the id
    // goes ahead of the nonce. The timestamp, starting with 1, is last.
    QTest::newRow("id, nonce, timestamp")
        << "0123456789abcdef0123456789abcdef" << qint64(1700000000)
        << "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
        << "bb6a28ce8ea1cfb2a7e2ecc3cdd8c4be8677cecde65d52c9adcaa6abdc91d2df";
}

// makeSign() is static and gets everything passed in, so time and nonce can be fixed here. In a
// real look-up both change from call to call.
void TestFaceClient::signature()
{
    QFETCH(QString, appId);
    QFETCH(qint64, timestamp);
    QFETCH(QString, nonce);
    QFETCH(QString, sign);
    QCOMPARE(HttpFaceDetect::makeSign(appId, kFaceAppSecret, timestamp, nonce), sign);
}

// The expected list is success, status, message and request id. Both rows expect true in first
// place, since that value says an answer was read and not that the person was found.
void TestFaceClient::lookUpBodyAndSignature_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("expected");
    QTest::newRow("signed with the service's key")
        << kFaceAppSecret
        << QVariantList { true, 0, QStringLiteral("found"), QStringLiteral("r-ok") };
    QTest::newRow("signed with another key")
        << "00000000000000000000000000000000"
        << QVariantList { true, 4003, QStringLiteral("bad sign"), QStringLiteral("r-bad") };
}

// Checks one look-up from both ends: the result the caller gets, and the exact request the service
// saw.
void TestFaceClient::lookUpBodyAndSignature()
{
    QFETCH(QString, key);
    QFETCH(QVariantList, expected);
    // Replaces the key that init() stored. The route keeps checking with the service's own key.
    writeFaceKeys(key);
    FaceRun run(new HttpFaceDetect);
    run.client->findPerson(QStringLiteral("310101199001011234"));
    WAIT_COMPARE(run.find.count(), 1);
    QCOMPARE(run.find.at(0), expected);
    WAIT_COMPARE(run.ownReplies(), 0);

    const QList<FakeRequest> requests = requestsTo(getUrlFrpmRecognitionFindperson());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    // The header has to match the number of bytes actually sent, not a count of characters.
    QCOMPARE(requests.at(0).header("Content-Length"),
             QByteArray::number(requests.at(0).body.size()));
    // The credentials set in init() are available to the client, yet the look-up must send none of
    // them.
    QVERIFY(!requests.at(0).hasHeader("Cookie"));
    // The layout is compared as text, because parsing would lose the member order, the three-space
    // indentation and the spaces around the colons.
    const QByteArray body = requests.at(0).body;
    // Styled JSON, members in order, the signature nested.
    QVERIFY(body.startsWith("{\n   \"appId\" : \"" + kAppId.toLatin1()
                            + "\",\n   \"findPerson\" : {\n"
                              "      \"ctfno\" : \"310101199001011234\",\n      \"groupId\" : \""
                            + kGroupId.toLatin1()
                            + "\"\n   },\n   \"sign\" : {\n      \"nonce\" : \""));
    // Closes the nested signature and then the outer object, with a line break at the very end.
    QVERIFY(body.endsWith("\n   }\n}\n"));
    const QJsonObject sign = QJsonDocument::fromJson(body).object().value("sign").toObject();
    // keys() returns the names in sorted order, so this shows which members there are and says
    // nothing about their order in the text.
    QCOMPARE(sign.keys(), (QStringList { "nonce", "sign", "timestamp" }));
    // The nonce differs with each request, so only its form can be checked: 32 lower-case hex
    // digits.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(sign.value("nonce").toString()).hasMatch());
    // An SHA-256 result has 32 bytes, which makes 64 hex digits.
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(sign.value("sign").toString()).hasMatch());
    // The margin is ten minutes either way. It also fixes the unit, as a timestamp in milliseconds
    // would be far outside it.
    QVERIFY(
        qAbs(sign.value("timestamp").toVariant().toLongLong() - QDateTime::currentSecsSinceEpoch())
        < 600);
    // The key itself never travels.
    QVERIFY(!body.contains(key.toLatin1()));
    WAIT_VERIFY(m_monitor.idle());
    // One look-up leaves exactly one sample with the monitor.
    QCOMPARE(m_monitor.samples().size(), 1);
    release(run);
}

// The column "status" is the HTTP status, while the member of that name in the body is the
// service's own result. Every row must end in the same failed result.
void TestFaceClient::lookUpFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty body") << 200 << QByteArray();
    QTest::newRow("not JSON") << 200 << QByteArray("found");
    QTest::newRow("status as text") << 200 << QByteArray(R"({"status":"0","msg":"found"})");
    // Found only when "status" says so, as a whole number an int holds.
    QTest::newRow("no status") << 200 << QByteArray(R"({"msg":"found","requestId":"r"})");
    // Cut down to 32 bits this number would be 0, the value that means found.
    QTest::newRow("status 2^32") << 200 << QByteArray(R"({"status":4294967296,"msg":"found"})");
    // One below the smallest 32-bit int, the matching case at the lower end of the range.
    QTest::newRow("status below an int") << 200 << QByteArray(R"({"status":-2147483649})");
    // Converting 0.5 to an int by truncation would give 0 and turn the answer into a success.
    QTest::newRow("status a fraction") << 200 << QByteArray(R"({"status":0.5,"msg":"found"})");
    // The body alone would read as found, so the HTTP status has to be looked at first.
    QTest::newRow("status 500") << 500 << QByteArray(R"({"status":0})");
    // 256 MiB without a length: read no further than the bound.
    QTest::newRow("a body without end") << 200 << QByteArray("ENDLESS");
}

void TestFaceClient::lookUpFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Removes the computed answer that init() installed for this address, so that the scripted one
    // is used.
    m_environment.service().removeReply(urlOf(getUrlFrpmRecognitionFindperson()).host(),
                                        urlOf(getUrlFrpmRecognitionFindperson()).path());
    FakeReply reply = FakeReply().setStatus(status).setBody(body);
    // "ENDLESS" is a mark for this test and is never sent. It is replaced by blocks of 64 KiB up
    // to 256 MiB, sent chunked so that no length announces the size in advance.
    if (body == "ENDLESS") {
        reply.setRepeatedBody(QByteArray(64 * 1024, ' '), 256 * 1024 * 1024);
        reply.chunked = true;
    }
    script(getUrlFrpmRecognitionFindperson(), reply);
    FaceRun run(new HttpFaceDetect);
    QElapsedTimer clock;
    clock.start();
    run.client->findPerson(QStringLiteral("id-1"));
    WAIT_COMPARE(run.find.count(), 1);
    if (body == "ENDLESS") {
        // Cut off at the bound, before the client's own time-out (which
        // would also have said "timeout").
        QVERIFY2(clock.elapsed() < TimeoutScale::scaled(HttpFaceDetect::kTimeoutMs),
                 qPrintable(QString::number(clock.elapsed())));
        const QUrl url = urlOf(getUrlFrpmRecognitionFindperson());
        // The service notices the broken connection a little after the client has given up, so
        // this is waited for.
        WAIT_VERIFY(m_environment.service().requests(url.host(), url.path()).value(0).clientAborted);
        // Data already on its way when the client stops still counts as sent, so the limit allows
        // twice the bound. That is enough to tell a cut-off from a full download.
        QVERIFY(m_environment.service().requests(url.host(), url.path()).value(0).bodyBytesSent
                < 2 * HttpReplyReader::kMaxBodyBytes);
    }
    // Code 0 with empty texts is the result for an unusable answer. A time-out differs, with code
    // 1000 and the text "timeout".
    QCOMPARE(run.find.at(0), (QVariantList { false, 0, QString(), QString() }));
    WAIT_COMPARE(run.ownReplies(), 0);
    release(run);
}

// "tag" is the error code the monitor should receive, and an empty one means no report is
// expected. The result code comes in as a number or as text and is passed on as text either way.
void TestFaceClient::passwordCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("tag");

    QTest::newRow("accepted, number 0") << 200 << QByteArray(R"({"code":0})") << true << "0"
                                        << "";
    QTest::newRow("accepted, text 0") << 200 << QByteArray(R"({"code":"0"})") << true << "0"
                                      << "";
    // Only the codes 10001 and 10002 have a tag here. Code 7 fails the check just as well but is
    // not reported as a business error.
    QTest::newRow("wrong password") << 200 << QByteArray(R"({"code":"10001"})") << false << "10001"
                                    << "lumex-login-20043";
    QTest::newRow("account locked") << 200 << QByteArray(R"({"code":10002})") << false << "10002"
                                    << "lumex-login-20044";
    QTest::newRow("other code") << 200 << QByteArray(R"({"code":"7"})") << false << "7"
                                << "";
    QTest::newRow("not JSON") << 200 << QByteArray("0") << false << ""
                              << "";
    // The body carries a code that would be reported with a 200. With a 500 it is not read at all,
    // so both the code and the tag stay empty.
    QTest::newRow("status 500") << 500 << QByteArray(R"({"code":"10001"})") << false << ""
                                << "";
}

// Follows one password check through the result signal, the request body and cookies, and the
// monitor's reports.
void TestFaceClient::passwordCheck()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, code);
    QFETCH(QString, tag);
    const QString url = getUrlCenterMobileVerifyPassword();
    script(url, FakeReply().setStatus(status).setBody(body));
    FaceRun run(new HttpFaceDetect);
    run.client->checkPassword(QStringLiteral("zhang.san"), QStringLiteral("c2Vj+cmV0/w=="));
    WAIT_COMPARE(run.check.count(), 1);
    QCOMPARE(run.check.at(0), (QVariantList { success, code }));

    const FakeRequest request = requestsTo(url).value(0);
    // The "+", "/" and "=" of the password have to be percent-encoded. A bare "+" in a form body
    // is commonly read as a space, which would change the password.
    QCOMPARE(request.body, QByteArray("user=zhang.san&password=c2Vj%2BcmV0%2Fw%3D%3D"));
    QCOMPARE(request.header("Content-Length"), QByteArray::number(request.body.size()));
    QCOMPARE(request.cookie(CommonFun::getTgcCookieName().toLatin1()), QByteArray("tgc-fd"));
    // init() set an auth id as well, but this request identifies itself with the ticket cookie
    // alone.
    QVERIFY(!request.hasCookie("imAuthId"));
    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    // Waiting for the monitor to be idle comes first, since a count taken earlier could miss a
    // report still under way.
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        // The report carries the service's answer word for word, not a rebuilt text.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("login"));
        QCOMPARE(errors.at(0).value("activityName").toString(), QStringLiteral("Facelogin"));
    }
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(run.results(), 1);
    release(run);
}

// One client checks twice: the first check's connection drops, the second is
// answered. The second sample reports no error of the first.
void TestFaceClient::nextCheckCarriesNoOldError()
{
    const QString url = getUrlCenterMobileVerifyPassword();
    FaceRun run(new HttpFaceDetect);
    // The connection ends without an answer, so the first check leaves a network error behind in
    // the client.
    script(url, FakeReply::drop());
    run.client->checkPassword(QStringLiteral("zhang.san"), QStringLiteral("secret"));
    WAIT_COMPARE(run.check.count(), 1);
    // Changed only after the first result is in. Otherwise the first request could already get the
    // good answer.
    script(url, FakeReply::json(R"({"code":0})"));
    run.client->checkPassword(QStringLiteral("zhang.san"), QStringLiteral("secret"));
    // The spy keeps counting over both calls, so the second result is the entry at index 1.
    WAIT_COMPARE(run.check.count(), 2);
    QCOMPARE(run.check.at(1), (QVariantList { true, QStringLiteral("0") }));

    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 2);
    // The first sample must carry an error. Without that, the empty fields of the second one would
    // prove nothing.
    QVERIFY(!samples.at(0).errorCode.isEmpty());
    QCOMPARE(samples.at(1).status, QStringLiteral("200"));
    QCOMPARE(samples.at(1).errorCode, QString());
    QCOMPARE(samples.at(1).errorText, QString());
    release(run);
}

// Success means that a usable code was read, even if it is a refusal: code 12 comes with true and
// the service's message. Everything unusable gives false, 1000 and an empty message, whatever
// message the body held.
void TestFaceClient::enrolment_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");

    QTest::newRow("enrolled, code as text")
        << 200 << QByteArray(R"({"code":"0","msg":"ok"})") << true << 0 << "ok";
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":12,"msg":"blurred"})") << true << 12
                             << "blurred";
    QTest::newRow("empty body") << 200 << QByteArray() << false << 1000 << "";
    QTest::newRow("not JSON") << 200 << QByteArray("ok") << false << 1000 << "";
    // A code that is no whole number an int holds is no code, never 0 (enrolled).
    QTest::newRow("code abc") << 200 << QByteArray(R"({"code":"abc","msg":"ok"})") << false << 1000
                              << "";
    QTest::newRow("code 0.5 as text")
        << 200 << QByteArray(R"({"code":"0.5","msg":"ok"})") << false << 1000 << "";
    QTest::newRow("code 0.5") << 200 << QByteArray(R"({"code":0.5,"msg":"ok"})") << false << 1000
                              << "";
    // The same limits apply to a code sent as text, which must not wrap round to 0 either.
    QTest::newRow("code 2^32 as text")
        << 200 << QByteArray(R"({"code":"4294967296","msg":"ok"})") << false << 1000 << "";
    QTest::newRow("code 2^32") << 200 << QByteArray(R"({"code":4294967296,"msg":"ok"})") << false
                               << 1000 << "";
    QTest::newRow("no code") << 200 << QByteArray(R"({"msg":"ok"})") << false << 1000 << "";
    // The code alone would pass here. A message of the wrong type makes the whole answer unusable.
    QTest::newRow("msg an object")
        << 200 << QByteArray(R"({"code":0,"msg":{}})") << false << 1000 << "";
    QTest::newRow("status 500") << 500 << QByteArray(R"({"code":0})") << false << 1000 << "";
}

// The arguments contain a space, "+", "/" and "=", so that the encoding of each field shows in the
// request body.
void TestFaceClient::enrolment()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(QString, msg);
    const QString url = getUrlIdsFrpmUpdateRecognition();
    script(url, FakeReply().setStatus(status).setBody(body));
    FaceRun run(new HttpFaceDetect);
    run.client->updateRecpgnition(QStringLiteral("u 1"), QStringLiteral("rem-1"),
                                  QStringLiteral("c2Vj+cmV0/w=="), QStringLiteral("/9j/4AAQ+x=="),
                                  3);
    WAIT_COMPARE(run.update.count(), 1);
    const QVariantList result = run.update.at(0);
    // Only the first three values can be predicted. The fourth is the measured duration in
    // milliseconds and is merely required not to be negative.
    QCOMPARE(result.mid(0, 3), (QVariantList { success, code, msg }));
    QVERIFY(result.at(3).toInt() >= 0);

    const FakeRequest request = requestsTo(url).value(0);
    // The space in "u 1" must appear as %20 and not as "+". The group id is not an argument of the
    // call but comes from the stored settings.
    QCOMPARE(request.body,
             QByteArray("userId=u%201&encryptPassword=c2Vj%2BcmV0%2Fw%3D%3D"
                        "&regFileData=%2F9j%2F4AAQ%2Bx%3D%3D&type=3&groupId=")
                 + kGroupId.toLatin1());
    QCOMPARE(request.header("Content-Length"), QByteArray::number(request.body.size()));
    // The cookie holds the second argument of the call, not a value from the credentials set in
    // init().
    QCOMPARE(request.cookie(CommonFun::getRememberMeCookieName().toLatin1()), QByteArray("rem-1"));
    QVERIFY(!request.hasCookie("imAuthId"));
    WAIT_COMPARE(run.ownReplies(), 0);
    QCOMPARE(run.results(), 1);
    release(run);
}

void TestFaceClient::enrolmentNeedsPasswordAndPicture_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("picture");
    QTest::newRow("no password") << ""
                                 << "/9j/";
    QTest::newRow("no picture") << "c2Vj"
                                << "";
}

// With either field missing, the call sends nothing and reports nothing. A caller therefore cannot
// wait for a result in this case.
void TestFaceClient::enrolmentNeedsPasswordAndPicture()
{
    QFETCH(QString, password);
    QFETCH(QString, picture);
    // A good answer is ready, so a request that did go out would produce a visible result.
    script(getUrlIdsFrpmUpdateRecognition(), FakeReply::json(R"({"code":0})"));
    FaceRun run(new HttpFaceDetect);
    run.client->updateRecpgnition(QStringLiteral("u1"), QStringLiteral("rem"), password, picture,
                                  1);
    // Waits past the client's time-out, because a timer started in vain would only report then.
    QTest::qWait(TimeoutScale::scaled(HttpFaceDetect::kTimeoutMs) + 200);
    QCOMPARE(run.results(), 0);
    QCOMPARE(m_environment.service().requestCount(), 0);
    release(run);
}

// The eight expected values are success, code, version, parameter, the clarity, angle and
// brightness scores and the lowest confidence. The scores are delivered as text even when sent as
// numbers, as with brightScore 80.
void TestFaceClient::thresholds_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("expected");

    QTest::newRow("code 0") << QByteArray(
        R"({"code":0,"version":9,"parameter":"p","clarityScore":"0.6","angleScore":"15","brightScore":80,"minConfidenceValue":"0.9"})")
                            << QVariantList {
                                   true, 0, qlonglong(9), "p", "0.6", "15", "80", "0.9"
                               };
    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << QByteArray(R"({"version":4,"parameter":"q"})")
                             << QVariantList { true, 0, qlonglong(4), "q", "", "", "", "" };
    // With any code but 0 the other fields are dropped: the 9 in the body arrives as version 0.
    QTest::newRow("code 3") << QByteArray(R"({"code":3,"version":9})")
                            << QVariantList { false, 3, qlonglong(0), "", "", "", "", "" };
    // The version must be a number. As text it makes the answer a failure although the code is 0.
    QTest::newRow("version as text") << QByteArray(R"({"code":0,"version":"9"})")
                                     << QVariantList { false, 0, qlonglong(0), "", "", "", "", "" };
    QTest::newRow("not JSON") << QByteArray("{")
                              << QVariantList { false, 0, qlonglong(0), "", "", "", "", "" };
}

// The one call after which the client deletes itself, so this test waits for it to disappear and
// does not call release().
void TestFaceClient::thresholds()
{
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, expected);
    const QString url = getUrlCenterFaceidGetFaceDetectConfig();
    script(url, FakeReply::json(body));
    FaceRun run(new HttpFaceDetect);
    run.client->getARFaceThreshold(7);
    WAIT_COMPARE(run.threshold.count(), 1);
    QCOMPARE(run.threshold.at(0), expected);
    // The download releases its client, whatever the answer.
    WAIT_VERIFY(run.client.isNull());
    QVERIFY(run.manager.isNull());
    // The 7 passed by the caller travels as the version. The second field is the same for every
    // call.
    QCOMPARE(requestsTo(url).value(0).body, QByteArray("version=7&dcType=pc"));
}

// One row for each kind of request, all with an answer that never arrives in time.
void TestFaceClient::gatedRequestsEndOnce_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("password check") << "check";
    QTest::newRow("look-up") << "find";
    QTest::newRow("enrolment") << "update";
    QTest::newRow("thresholds") << "threshold";
}

// The service takes the request but holds its answer back, so only a time-out can end the call.
// The test then lets the answer go and checks that no second result follows.
void TestFaceClient::gatedRequestsEndOnce()
{
    QFETCH(QString, call);
    const QMap<QString, QString> urls { { "check", getUrlCenterMobileVerifyPassword() },
                                        { "find", getUrlFrpmRecognitionFindperson() },
                                        { "update", getUrlIdsFrpmUpdateRecognition() },
                                        { "threshold", getUrlCenterFaceidGetFaceDetectConfig() } };
    const QString url = urls.value(call);
    // Needed for the look-up, whose computed answer would otherwise reply at once.
    m_environment.service().removeReply(urlOf(url).host(), urlOf(url).path());
    // The body has both members, so it would count as a success for every kind of call if it were
    // read.
    script(url, FakeReply::json(R"({"code":0,"status":0})").setGated());

    QElapsedTimer clock;
    // Started before the client exists, so this time is at least as long as any duration the
    // client measures itself. The enrolment check below relies on that.
    clock.start();
    FaceRun run(new HttpFaceDetect);
    if (call == QLatin1String("check"))
        run.client->checkPassword(QStringLiteral("u"), QStringLiteral("p"));
    else if (call == QLatin1String("find"))
        run.client->findPerson(QStringLiteral("id"));
    else if (call == QLatin1String("update"))
        run.client->updateRecpgnition(QStringLiteral("u"), QString(), QStringLiteral("p"),
                                      QStringLiteral("pic"), 1);
    else
        run.client->getARFaceThreshold(1);
    WAIT_COMPARE(run.results(), 1);
    const qint64 elapsed = clock.elapsed();
    // Timers may fire slightly early, so nine tenths of the limit are enough. With a limit of
    // 10000 ms, a result after 9000 ms would be accepted.
    QVERIFY(elapsed >= TimeoutScale::scaled(HttpFaceDetect::kTimeoutMs) * 9 / 10);

    if (call == QLatin1String("check")) {
        // The client's time-out, or the session's equal one when it ran out first.
        const QVariantList result = run.check.at(0);
        QVERIFY2(result == (QVariantList { false, QStringLiteral("10003") })
                     || result == (QVariantList { false, QString() }),
                 qPrintable(result.value(1).toString()));
    } else if (call == QLatin1String("find")) {
        // Unlike an unusable answer, a time-out of the look-up has a code and a text of its own.
        QCOMPARE(run.find.at(0),
                 (QVariantList { false, 1000, QStringLiteral("timeout"), QString() }));
    } else if (call == QLatin1String("update")) {
        // The message is compared through the client's own tr(), so the test holds with or without
        // a translation loaded.
        const QVariantList result = run.update.at(0);
        QCOMPARE(result.mid(0, 3),
                 (QVariantList { false, 1000, HttpFaceDetect::tr("netLinkTimeout") }));
        QVERIFY(result.at(3).toInt() >= TimeoutScale::scaled(HttpFaceDetect::kTimeoutMs) * 9 / 10);
        // The client's own duration lies within the one measured here, which rules out a wrong
        // unit or a start time left from elsewhere.
        QVERIFY(result.at(3).toInt() <= elapsed);
    } else {
        QCOMPARE(run.threshold.at(0).mid(0, 3), (QVariantList { false, 0, qlonglong(0) }));
        WAIT_VERIFY(run.client.isNull());
    }
    // The client must break the connection itself and not just stop listening, and the service
    // sees that shortly after.
    WAIT_VERIFY(requestsTo(url).value(0).clientAborted);
    WAIT_COMPARE(run.ownReplies(), 0);
    WAIT_COMPARE(liveReplies(), 0);

    // Released now, the held answer reaches nobody.
    m_environment.service().releaseGate();
    // Gives the released answer time to arrive. The count of results must then still be 1.
    QTest::qWait(200);
    QCOMPARE(run.results(), 1);
    // After the threshold download no client is left, so there is nothing to release.
    if (run.client)
        release(run);
}

// Repeats the successful calls with environment type 0, where the addresses use https, while the
// other tests run with type 2 from init().
void TestFaceClient::inProduction()
{
    m_environment.setEnvironmentType(0);
    // Stored again after the switch, so the keys are in place at whatever path applies now.
    writeFaceKeys(kFaceAppSecret);
    m_monitor.reset();
    for (const QString &url :
         { getUrlCenterMobileVerifyPassword(), getUrlIdsFrpmUpdateRecognition(),
           getUrlCenterFaceidGetFaceDetectConfig() })
        QCOMPARE(urlOf(url).scheme(), QStringLiteral("https"));
    script(getUrlCenterMobileVerifyPassword(), FakeReply::json(R"({"code":0})"));
    script(getUrlIdsFrpmUpdateRecognition(), FakeReply::json(R"({"code":"0","msg":"ok"})"));
    script(getUrlCenterFaceidGetFaceDetectConfig(), FakeReply::json(R"({"code":0,"version":2})"));

    // The face-login window keeps one client for the check and the enrolment.
    FaceRun run(new HttpFaceDetect);
    // Two different calls on one client, one after the other. The second starts only when the
    // first has reported, as the window would do it.
    run.client->checkPassword(QStringLiteral("u"), QStringLiteral("p"));
    WAIT_COMPARE(run.check.count(), 1);
    QCOMPARE(run.check.at(0), (QVariantList { true, QStringLiteral("0") }));
    run.client->updateRecpgnition(QStringLiteral("u"), QStringLiteral("r"), QStringLiteral("p"),
                                  QStringLiteral("pic"), 2);
    WAIT_COMPARE(run.update.count(), 1);
    QCOMPARE(run.update.at(0).mid(0, 3), (QVariantList { true, 0, QStringLiteral("ok") }));
    release(run);

    // Needs a client of its own, since the download deletes the client it runs on.
    FaceRun download(new HttpFaceDetect);
    download.client->getARFaceThreshold(1);
    WAIT_COMPARE(download.threshold.count(), 1);
    QCOMPARE(download.threshold.at(0).mid(0, 3), (QVariantList { true, 0, qlonglong(2) }));
    WAIT_VERIFY(download.client.isNull());
    // Taken from what the service received, so it shows the scheme really used and not just the
    // one in the address.
    QCOMPARE(requestsTo(getUrlIdsFrpmUpdateRecognition()).value(0).scheme, QStringLiteral("https"));
}

// The service presents a certificate the client does not trust, and the enrolment must fail before
// anything is sent.
void TestFaceClient::untrustedCertificateRefused()
{
    m_environment.setEnvironmentType(0);
    const QUrl url = urlOf(getUrlIdsFrpmUpdateRecognition());
    m_environment.service().setTlsIdentity(url.host(), FakeService::TlsIdentity::Untrusted);
    // A good answer is prepared, so ignoring the certificate error would show up as a successful
    // enrolment.
    script(url.toString(), FakeReply::json(R"({"code":"0","msg":"ok"})"));
    FaceRun run(new HttpFaceDetect);
    run.client->updateRecpgnition(QStringLiteral("u"), QStringLiteral("r"), QStringLiteral("p"),
                                  QStringLiteral("pic"), 2);
    WAIT_COMPARE(run.update.count(), 1);
    // The same code 1000 as for a time-out, but with an empty message.
    QCOMPARE(run.update.at(0).mid(0, 3), (QVariantList { false, 1000, QString() }));
    // The TLS handshake comes before the HTTP request, so refusing the certificate keeps the
    // password and the picture from leaving the client.
    QCOMPARE(requestsTo(url.toString()).size(), 0);
    // The service is shared by all tests of the class and init() does not reset this, so the
    // trusted identity is put back here.
    m_environment.service().setTlsIdentity(url.host(), FakeService::TlsIdentity::Trusted);
    release(run);
}

TOVANE_TEST_MAIN(TestFaceClient, QCoreApplication)
#include "tst_face_client.moc"
