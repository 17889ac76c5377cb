// Secrets of the account and face calls: every client runs with distinctive
// passwords, SMS and operation codes, a face picture and a face key. The
// service receives each where it belongs and the key nowhere; the log and
// everything the monitor keeps or sends hold none of them.
#include "account/accountrecords.h"
#include "account/chttpcompanyregister.h"
#include "account/chttpsendmobileverifycode.h"
#include "account/httpchecksmsverifycode.h"
#include "account/httpjoincompany.h"
#include "account/httpregisteraccount.h"
#include "account/httpsetpassword.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "face/httpfacedetect.h"
#include "httptestkit.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitorwatch.h"
#include "testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>

using namespace HttpTestKit;

namespace {

// Alphanumeric, so that they read the same percent-encoded.
const QString kSecretPassword = QStringLiteral("EncPw7781Secret");
// Plain ASCII like the others, so toLatin1() in the checks below gives the exact bytes expected in
// a request.
const QString kSmsCode = QStringLiteral("SmsCode4455");
const QString kOperationCode = QStringLiteral("OpCode9911");
const QString kPicture = QStringLiteral("FacePic3344Data");
const QString kFaceKey = QStringLiteral("c0ffee00c0ffee00c0ffee00c0ffee00");

// Has to follow the five constants: within one source file, such objects are initialised in the
// order they are written. A new secret must be added here to be searched for.
const QStringList kSecrets { kSecretPassword, kSmsCode, kOperationCode, kPicture, kFaceKey };

// The secrets a text holds, as it is and percent-decoded.
QStringList secretsIn(const QString &text)
{
    // Catches a secret that was encoded on its way, for example EncPw%37781Secret, where %37
    // decodes to 7.
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    QStringList found;
    for (const QString &secret : kSecrets) {
        if (text.contains(secret) || decoded.contains(secret))
            found.append(secret);
    }
    // An empty list means that nothing was found. Returning the matches rather than a flag lets a
    // failed comparison with QStringList() show which secret it was.
    return found;
}

} // namespace

// One test does all the checks, because the request log, the monitor's batches, its file and the
// debug log are all looked at after the same run of the clients.
class TestAccountSecrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secretsStayWhereTheyBelong();

private:
    // Runs every client once; their answers make the monitor report samples,
    // failed samples and business errors.
    void runEveryClient();
    // Gives the first request's body, or an empty one if none was sent, so a contains() check on
    // it then fails.
    QByteArray bodyTo(const QString &url)
    {
        return m_environment.service().requests(QUrl(url).host(), pathOf(url)).value(0).body;
    }

    // Declared before m_monitor, which is built from its service.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    QString m_logPath;
};

void TestAccountSecrets::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    // Logging starts before any client runs, so their request lines reach the file that
    // finishLog() reads at the end.
    startLog(m_environment.context(), m_logPath);
    m_environment.setEnvironmentType(2);
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("serviceKeys/faceAppSecret"), kFaceKey);
    // Writes the key to the file at once, so that the read through CommonFun on the next line can
    // find it.
    settings.sync();
    // Without this check the test could pass for the wrong reason: a key that was not picked up
    // could not leak either.
    QCOMPARE(CommonFun::getFaceAppSecret(), kFaceKey);
    m_environment.holder()->setAuthId(QStringLiteral("auth-sec"));
}

void TestAccountSecrets::runEveryClient()
{
    FakeService &service = m_environment.service();
    auto script = [&service](const QString &url, const FakeReply &reply) {
        service.setReply(QUrl(url).host(), pathOf(url), reply);
    };
    // Failures too, so that failed samples and business errors carry bodies.
    script(getUrlIdsSendMobileVerifyCode(), FakeReply().setStatus(500).setBody("busy"));
    // The reply carries the operation code, so a secret also comes in from the service and not
    // just out from the caller.
    script(getUrlIdsCheckSmsVerifyCode(),
           FakeReply::json(("{\"code\":0,\"operationCode\":\"" + kOperationCode + "\"}").toUtf8()));
    script(getUrlIdsRegisterAccount(), FakeReply::json(R"({"code":0})"));
    script(getUrlIdsSetPassword(), FakeReply::json(R"({"code":1})"));
    script(getUrlCenterCompanyCompanyRegister(), FakeReply().setStatus(500).setBody("down"));
    script(getUrlCenterCompanyJoinCompany(), FakeReply::json(R"({"code":0})"));
    script(getUrlCenterMobileVerifyPassword(), FakeReply::json(R"({"code":"10001"})"));
    script(getUrlIdsFrpmUpdateRecognition(), FakeReply().setStatus(500).setBody("{}"));
    script(getUrlFrpmRecognitionFindperson(), FakeReply::json(R"({"status":0})"));

    QList<QVariant> result;
    // The ByImg type with a uuid is needed here, since the plain form leaves the code out of the
    // body.
    runToResult<CHttpSendMobileVerifyCode>(
        new CHttpSendMobileVerifyCode,
        &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeByImgFinish,
        [](CHttpSendMobileVerifyCode *c) {
            c->requestMobileVerifyCode("13800001111", "1", "ByImg", "uuid-1", kSmsCode);
        },
        &result);
    runToResult<HttpCheckSmsVerifyCode>(
        new HttpCheckSmsVerifyCode, &HttpCheckSmsVerifyCode::signal_OnRequestFinish,
        [](HttpCheckSmsVerifyCode *c) {
            c->checkSmsVerifyCode({ "13800001111", kSmsCode, "1" });
        },
        &result);
    // Shows that the secret really travelled in the reply, which gives the later searches
    // something to find.
    QCOMPARE(result.value(1).value<CheckSmsVerifyCodeResult>().operationCode, kOperationCode);
    runToResult<HttpRegisterAccount>(
        new HttpRegisterAccount, &HttpRegisterAccount::signal_OnRequestFinish,
        [](HttpRegisterAccount *c) {
            c->registerAccount(
                { "13800001111", "n", kSecretPassword, kOperationCode, "c", "d", "d" });
        },
        &result);
    runToResult<HttpSetPassword>(
        new HttpSetPassword, &HttpSetPassword::signal_OnRequestFinish,
        [](HttpSetPassword *c) {
            c->setPassword(
                { "13800001111", "u", "c", kSecretPassword, kSmsCode, kOperationCode, "d", "d" });
        },
        &result);
    runToResult<CHttpCompanyRegister>(
        new CHttpCompanyRegister, &CHttpCompanyRegister::signal_RegisterCompanyFinish,
        [](CHttpCompanyRegister *c) {
            c->registerCompany("Co", "C1", kSecretPassword, "", "", "");
        },
        &result);
    runToResult<HttpJoinCompany>(
        new HttpJoinCompany, &HttpJoinCompany::signal_OnRequestFinish,
        [](HttpJoinCompany *c) { c->joinCompany("INV", kSecretPassword); }, &result);

    // Three calls run on one object at the same time, so it gets a spy per signal instead of going
    // through runToResult.
    auto *face = new HttpFaceDetect;
    QSignalSpy checked(face, &HttpFaceDetect::signal_CheckPasswordFinish);
    QSignalSpy enrolled(face, &HttpFaceDetect::signal_updateRecpgnitionFinish);
    QSignalSpy found(face, &HttpFaceDetect::signal_findPersonFaceFinish);
    face->checkPassword(QStringLiteral("u"), kSecretPassword);
    face->updateRecpgnition(QStringLiteral("u"), QStringLiteral("r"), kSecretPassword, kPicture, 1);
    face->findPerson(QStringLiteral("id-1"));
    // Sums the three signals because their order does not matter; the total of 3 is reached when
    // each call has given its one result.
    WAIT_COMPARE(checked.count() + enrolled.count() + found.count(), 3);
    delete face;
    // Lets the replies go away before the caller starts to inspect what the run left behind.
    WAIT_COMPARE(liveReplies(), 0);
}

void TestAccountSecrets::secretsStayWhereTheyBelong()
{
    // Old replies, samples and requests go first, so what is examined below comes from this run.
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
    // Every monitor upload fails, so each also lands in the failed-upload file.
    for (const QString &url : { getUrlPerfSDK(), getUrlCustomSDK(), getUrlBusinessErrorSDK4Json() })
        m_environment.service().setReply(QUrl(url).host(), pathOf(url), FakeReply().setStatus(500));
    CMonitorLogger *logger = CMonitorLoggerAccess::instance()->logger();
    // A file left by an earlier run could satisfy the check for stored uploads or bring in foreign
    // text.
    QFile::remove(logger->failFilePath());

    runEveryClient();
    // A failed check inside runEveryClient() returns from that function alone, so the failure has
    // to be noticed here before the results are examined.
    if (QTest::currentTestFailed())
        return;
    // The uploads, and the file that receives the failed ones, are complete only after the monitor
    // has settled.
    WAIT_VERIFY(m_monitor.idle());

    // Each secret went where its call sends it.
    QVERIFY(bodyTo(getUrlIdsSendMobileVerifyCode()).contains("&verifyCode=" + kSmsCode.toLatin1()));
    QVERIFY(bodyTo(getUrlIdsCheckSmsVerifyCode()).contains("verifyCode=" + kSmsCode.toLatin1()));
    QVERIFY(bodyTo(getUrlIdsRegisterAccount())
                .contains("encryptPassword=" + kSecretPassword.toLatin1()));
    QVERIFY(
        bodyTo(getUrlIdsRegisterAccount()).contains("operationCode=" + kOperationCode.toLatin1()));
    // This call carries three secrets at once, so its body is fetched once and searched for each.
    const QByteArray password = bodyTo(getUrlIdsSetPassword());
    for (const QString &secret : { kSecretPassword, kSmsCode, kOperationCode })
        QVERIFY(password.contains(secret.toLatin1()));
    QVERIFY(bodyTo(getUrlCenterCompanyCompanyRegister()).contains(kSecretPassword.toLatin1()));
    QVERIFY(bodyTo(getUrlCenterCompanyJoinCompany()).contains(kSecretPassword.toLatin1()));
    QVERIFY(bodyTo(getUrlCenterMobileVerifyPassword())
                .contains("password=" + kSecretPassword.toLatin1()));
    const QByteArray enrolment = bodyTo(getUrlIdsFrpmUpdateRecognition());
    QVERIFY(enrolment.contains("encryptPassword=" + kSecretPassword.toLatin1()));
    QVERIFY(enrolment.contains("regFileData=" + kPicture.toLatin1()));
    // Shows that the person search was sent, so the key check below has its request to look at.
    QVERIFY(!bodyTo(getUrlFrpmRecognitionFindperson()).isEmpty());

    // The key travels in no request, to no host.
    for (const FakeRequest &request : m_environment.service().requests()) {
        // Joins the body, the query and every header value, so one search covers these places. The
        // failure message names just the path and does not repeat the text.
        QString text = QString::fromUtf8(request.body) + request.query;
        for (const auto &header : request.headers)
            text += QString::fromLatin1(header.second);
        QVERIFY2(!text.contains(kFaceKey), qPrintable(request.path));
    }

    // Nothing the monitor sent holds a secret.
    int monitorUploads = 0;
    // Uploads are recognised by host, because the same log also holds the clients' own requests,
    // where the secrets are expected.
    const QStringList monitorHosts { QUrl(getUrlPerfSDK()).host(), QUrl(getUrlCustomSDK()).host(),
                                     QUrl(getUrlBusinessErrorSDK4Json()).host() };
    for (const FakeRequest &request : m_environment.service().requests()) {
        if (!monitorHosts.contains(request.host))
            continue;
        ++monitorUploads;
        QCOMPARE(secretsIn(QString::fromUtf8(request.body)), QStringList());
    }
    // Without a minimum, a monitor that sent nothing would pass the loop above untested.
    QVERIFY(monitorUploads >= 3);
    // For the same reason this list must not be empty: the loop over it would otherwise check
    // nothing.
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QVERIFY(!errors.isEmpty());
    for (const QJsonObject &error : errors)
        QCOMPARE(secretsIn(QString::fromUtf8(QJsonDocument(error).toJson())), QStringList());

    // Nor what it keeps: its batches and its failed-upload file.
    for (const HttpMonitorRecord &sample : logger->perfBatch().http)
        QCOMPARE(secretsIn(sample.toLine() + sample.requestBody), QStringList());
    for (const MonitorRecord &record : logger->customBatch().records)
        QCOMPARE(secretsIn(record.toLine()), QStringList());
    for (const BusinessErrorRecord &record : logger->businessErrorBatch().records)
        QCOMPARE(secretsIn(record.toLine()), QStringList());
    QFile failFile(logger->failFilePath());
    QVERIFY(failFile.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(failFile.readAll());
    // Proves that failed uploads were really stored, so the search that follows does not run on an
    // empty file.
    QVERIFY(stored.contains(QLatin1String("MonitorLog")));
    QCOMPARE(secretsIn(stored), QStringList());

    // Nor does the log.
    const QStringList lines = finishLog(m_logPath);
    // Request bodies must be present in the log; otherwise the absence of secrets in it would
    // prove nothing about them.
    QVERIFY(lines.join(QLatin1Char('\n')).contains(QLatin1String("RequestBody: ")));
    for (const QString &line : lines)
        QVERIFY2(secretsIn(line).isEmpty(), qPrintable(line));
}

TOVANE_TEST_MAIN(TestAccountSecrets, QCoreApplication)
#include "tst_account_secrets.moc"
