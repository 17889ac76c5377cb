/*
 * Runs the built service program as a child process and talks to it over the network as a client
 * would. initTestCase starts it once with two replies files and a store folder, reads the port
 * from its output, trusts its certificate and routes this process through it as a proxy. The
 * request cases then share that process, one network manager and the output collected so far. The
 * log case counts lines left by an earlier case, so the order of the slots matters. brokenFile
 * stands apart: it starts a separate process per row and expects it to refuse its input and exit.
 */
#include "fakeservice.h"
#include "testmain.h"
#include "testpaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>

namespace {

// These constants are initialised before main runs, so both paths are worked out before an
// application object exists.
const QString kProgram = TestPaths::inBuildTree(DEVSERVICE_PROGRAM);
const QString kSample = TestPaths::inBuildTree(SAMPLE_REPLIES);
// The 8 bytes of the PNG signature and 18 bytes of text, 26 in total. servesTheStore expects
// exactly these back.
const QByteArray kAvatar("\x89PNG\r\n\x1a\n demo avatar bytes", 26);

// An empty result means the file could not be opened or was written short; callers check for it
// before they use the path.
QString writeFile(const QString &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

} // namespace

class TestDevService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersTheSample_data();
    void answersTheSample();
    void logsOneLinePerRequestWithoutSecrets();
    void servesTheStore();
    void servesTheSecondFile();
    void routesByForm_data();
    void routesByForm();
    void brokenFile_data();
    void brokenFile();

private:
    QProcess m_program;
    // Standard output of the shared program since its start. It is never cleared, so a count made
    // in one case includes the requests of the cases before it.
    QByteArray m_output;
    // Null until initTestCase has set up the certificate and the proxy. Owned by the test object.
    QNetworkAccessManager *m_manager = nullptr;
};

void TestDevService::initTestCase()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("devservice"));
    const QString caFile = dir + QStringLiteral("/ca.pem");
    // An object put into the store's folder by hand.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/store")));
    QFile avatar(dir + QStringLiteral("/store/avatar-1"));
    QVERIFY(avatar.open(QIODevice::WriteOnly));
    QCOMPARE(avatar.write(kAvatar), qint64(kAvatar.size()));
    // Flushes the bytes to disk before the program starts and counts the folder's objects.
    avatar.close();
    m_program.setProgram(kProgram);
    // A second replies file adds its routes after the sample's.
    const QString second = writeFile(
        dir, QStringLiteral("second.json"),
        R"({"routes": [{"host": "dl.prd.tovane.test", "path": "/second", "body": "from the second file"}]})");
    QVERIFY(!second.isEmpty());
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real number is
    // read from the output further down.
    m_program.setArguments({ QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--replies"), kSample, QStringLiteral("--replies"),
                             second, QStringLiteral("--ca-cert"),
                             caFile, QStringLiteral("--store"), dir + QStringLiteral("/store") });
    // Error text goes straight to the test's own error stream, which leaves standard output as the
    // one channel to parse.
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Connected before the start, so the first lines, which hold the port, are collected as well.
    connect(&m_program, &QProcess::readyReadStandardOutput, this,
            [this] { m_output += m_program.readAllStandardOutput(); });
    m_program.start();
    QVERIFY2(m_program.waitForStarted(), qPrintable(m_program.errorString()));

    // Every route of the sample and the second file's one.
    QFile sample(kSample);
    QVERIFY(sample.open(QIODevice::ReadOnly));
    // Counted from the sample itself, so a route added there needs no change here. The 1 is the
    // single route of second.json.
    const int routes
        = QJsonDocument::fromJson(sample.readAll()).object().value("routes").toArray().size() + 1;
    // A sample that does not parse yields an empty array and a total of 1, and stops here with a
    // clear failure instead of a timeout below.
    QVERIFY(routes > 1);
    const QRegularExpression listening(
        QStringLiteral("%1 routes; listening on 127\\.0\\.0\\.1:(\\d+)\\n").arg(routes));
    QTRY_VERIFY_WITH_TIMEOUT(listening.match(QString::fromUtf8(m_output)).hasMatch(), 30000);
    const int port = listening.match(QString::fromUtf8(m_output)).captured(1).toInt();
    QVERIFY(port > 0);
    // Checked without waiting, so the program has to print the certificate and store lines no
    // later than the listening line. The one object is the avatar written above.
    QVERIFY(m_output.contains("CA certificate in " + caFile.toUtf8()));
    QVERIFY(m_output.contains("/store: 1 objects"));

    const QList<QSslCertificate> ca = QSslCertificate::fromPath(caFile);
    QCOMPARE(ca.size(), 1);
    FakeService::trustCertificate(ca.first());
    // From here on requests of this process go through the program, which is how the made-up host
    // names below get an answer. It has to happen before the first request.
    FakeService::exportProxyEnvironment(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_manager = new QNetworkAccessManager(this);
}

void TestDevService::servesTheSecondFile()
{
    QNetworkReply *reply
        = m_manager->get(QNetworkRequest(QUrl(QStringLiteral("http://dl.prd.tovane.test/second"))));
    // Creating the spy after the request loses nothing: the reply finishes from the event loop,
    // which does not run until wait.
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    QCOMPARE(reply->readAll(), QByteArray("from the second file"));
    reply->deleteLater();
}

void TestDevService::cleanupTestCase()
{
    m_program.terminate();
    // Gives the program time to end by itself; the destructor of a QProcess that is still running
    // kills it.
    m_program.waitForFinished();
}

void TestDevService::answersTheSample_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("setCookie");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<QByteArray>("location");

    // Bodies are compared byte for byte. The JSON texts here have their keys in alphabetical order
    // and no blanks between tokens, the form in which QJsonDocument writes compact output.
    const QByteArray version = "{\"code\":0,\"data\":{\"force\":false,\"version\":\"1.0.0\"}}";
    // The expected login body is read from the file next to the sample, so editing that file does
    // not break the row.
    QFile loginFile(QFileInfo(kSample).absolutePath() + QStringLiteral("/sample-login.json"));
    QVERIFY(loginFile.open(QIODevice::ReadOnly));
    const QByteArray login = loginFile.readAll();
    // Qt joins several Set-Cookie headers into one value with a line break between them, so this
    // stands for two cookies.
    const QByteArray cookies = "IMTGC=sample-tgc; Path=/; HttpOnly\nim_ids_r_me=sample-rm; Path=/";
    const QByteArray tasks = R"({"code":"0","result":[{"appCode":"sample-approval","menuName":)"
                             R"("Approvals"},{"appCode":"sample-mail","menuName":"Mail tasks"}]})";
    const QByteArray event = R"({"code":"0","result":{"appCode":"sample-event","icon":)"
                             R"("sample-event-icon","name":"Spring campaign","pcUrl":)"
                             R"("https://events.tovane.test/spring"}})";

    const QByteArray desk = "https://workbench-portal.prd.tovane.test/ewpMobile/";
    // The raw strings break off wherever the common address prefix goes in; joined, they form one
    // line of JSON with four addresses.
    const QByteArray roles = R"({"code":"0","list":[{"butUrl":")" + desk
        + R"(menu/index.html#/portal?desk=2","deskName":"Sales desk","id":"2","url":")" + desk
        + R"(index.html#/portal?desk=2"},{"butUrl":")" + desk
        + R"(menu/index.html#/portal?desk=1","deskName":"My desk","id":"1","url":")" + desk
        + R"(index.html#/portal?desk=1"}]})";

    // Runs the whole set over plain HTTP and again through a TLS tunnel. The scheme in front keeps
    // the row names distinct: nine rows, eighteen tests.
    for (const QString &scheme : { QStringLiteral("http"), QStringLiteral("https") }) {
        const QByteArray tag = scheme.toLatin1() + ' ';
        QTest::newRow(tag + "inline JSON body")
            << QUrl(scheme + "://imcenter.prd.tovane.test/api/client/version?v=1")
            << QByteArray("GET") << 200 << version << QByteArray() << 0 << QByteArray();
        QTest::newRow(tag + "body file and cookies")
            << QUrl(scheme + "://passport.prd.tovane.test/ids/login") << QByteArray("POST") << 200
            << login << cookies << 0 << QByteArray();
        // Same address as the row before, but the route answers POST, so a GET finds nothing. The
        // empty body means that the text of the 404 is not compared.
        QTest::newRow(tag + "other method")
            << QUrl(scheme + "://passport.prd.tovane.test/ids/login") << QByteArray("GET") << 404
            << QByteArray() << QByteArray() << 0 << QByteArray();
        // The one row with a delay: the answer must take at least 200 ms, and its body is compared
        // although the status is an error.
        QTest::newRow(tag + "status and delay")
            << QUrl(scheme + "://imcenter.prd.tovane.test/api/busy") << QByteArray("GET") << 503
            << QByteArray("busy, try later") << QByteArray() << 200 << QByteArray();
        // The special-attention list the main window asks for after login.
        QTest::newRow(tag + "attention list")
            << QUrl(scheme + "://imcenter.prd.tovane.test/center/attention/queryAttentionPeople.do")
            << QByteArray("POST") << 200
            << QByteArray("{\"code\":0,\"data\":{\"userIdList\":[\"10002\",\"10003\"],"
                          "\"version\":17}}")
            << QByteArray() << 0 << QByteArray();
        QTest::newRow(tag + "application tasks")
            << QUrl(scheme
                    + "://workbench-api.prd.tovane.test/mdmobile-admin/workbench/getTaskAppList.do")
            << QByteArray("POST") << 200 << tasks << QByteArray() << 0 << QByteArray();
        QTest::newRow(tag + "activity entry")
            << QUrl(scheme
                    + "://workbench-api.prd.tovane.test/mdmobile-admin/workbench/getEventInfo.do")
            << QByteArray("POST") << 200 << event << QByteArray() << 0 << QByteArray();
        // The desks the workbench button asks for, id "1" second in the reply.
        QTest::newRow(tag + "workbench roles")
            << QUrl(scheme + "://workbench-menu.prd.tovane.test/ewpMobileAdmin/myMenu/roleList")
            << QByteArray("POST") << 200 << roles << QByteArray() << 0 << QByteArray();
        // The mail button's authorisation link redirects to the mail site.
        QTest::newRow(tag + "mail authorisation")
            << QUrl(scheme + "://passport.prd.tovane.test/ids/oauth20/authorize?client_id=mail")
            << QByteArray("GET") << 302 << QByteArray() << QByteArray() << 0
            << QByteArray("https://mail-site.prd.tovane.test/kemweb-mail/tovaneImCallBack.htm"
                          "?code=sample-code");
    }
}

void TestDevService::answersTheSample()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, setCookie);
    QFETCH(int, atLeastMs);
    QFETCH(QByteArray, location);

    QElapsedTimer clock;
    // Started before the request is sent, so the delay of the service falls entirely inside the
    // measured time.
    clock.start();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The body "user=u" also serves the log case, which checks that it does not turn up in the
    // output.
    QNetworkReply *reply
        = m_manager->sendCustomRequest(request, method, method == "POST" ? "user=u" : "");
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    // A 200 must match its body even if the row leaves it empty. For other statuses the body is
    // compared when the row names one, which among these rows is the 503.
    if (status == 200) {
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), body);
    } else if (!body.isEmpty()) {
        QCOMPARE(reply->readAll(), body);
    }
    QCOMPARE(reply->rawHeader("Set-Cookie"), setCookie);
    QCOMPARE(reply->rawHeader("Location"), location);
    // A lower bound only, since a slow machine may take longer; rows without a delay pass 0.
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
    delete reply;
}

void TestDevService::logsOneLinePerRequestWithoutSecrets()
{
    // The word "secret" is planted in three places, the query, the Cookie header and the form
    // body, so that one search of the output covers them together.
    QNetworkRequest request(
        QUrl(QStringLiteral("https://passport.prd.tovane.test/ids/login?ticket=secret-ticket")));
    request.setRawHeader("Cookie", "TGC=secret-cookie");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = m_manager->post(request, "password=secret-body");
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(15000));
    delete reply;

    // The logged address ends at the path, without the ticket. The count of 2 below is the https
    // login POST from answersTheSample plus the request just made, so this case has to run after
    // that table and before routesByForm, which posts to the same address.
    const QString line = QStringLiteral("POST https://passport.prd.tovane.test/ids/login 200\n");
    // The earlier table made the same request twice over https, once per row.
    QTRY_COMPARE(QString::fromUtf8(m_output).count(line), 2);
    // These lines also come from answersTheSample. The CONNECT line is the tunnel that an https
    // request opens through the proxy before its own request is logged.
    for (const char *expected : { "GET http://imcenter.prd.tovane.test/api/client/version 200\n",
                                  "POST http://passport.prd.tovane.test/ids/login 200\n",
                                  "GET https://passport.prd.tovane.test/ids/login 404\n",
                                  "GET https://imcenter.prd.tovane.test/api/busy 503\n",
                                  "CONNECT passport.prd.tovane.test:443 200\n" })
        QVERIFY2(m_output.contains(expected), expected);
    // Searched in the whole output since the start: "sample-tgc" is a cookie the service itself
    // sent, "user=u" a form body and "v=1" a query from the table.
    for (const char *secret : { "secret", "sample-tgc", "user=u", "v=1" })
        QVERIFY2(!m_output.contains(secret), secret);
}

void TestDevService::servesTheStore()
{
    // The centre announces the object as a redirect to a signed storage URL,
    // which serves its bytes.
    QNetworkRequest first(QUrl(QStringLiteral(
        "http://imcenter.pre.tovane.test/center/im/downloadObject.do?fileName=a.png"
        "&fileType=permanent&isThumbnail=false&objectId=avatar-1")));
    // Without the manual policy the manager might follow the redirect by itself, and the 302 with
    // its Location could not be examined.
    first.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(first);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    const QUrl location(QString::fromUtf8(reply->rawHeader("Location")));
    delete reply;
    QCOMPARE(location.scheme(), QStringLiteral("https"));
    QVERIFY(location.query().contains(QStringLiteral("Signature=")));

    // The signed address is fetched as it came, with no further credentials. Its bytes must equal
    // the file that initTestCase put into the folder under the name used as objectId.
    reply = m_manager->get(QNetworkRequest(location));
    QSignalSpy stored(reply, &QNetworkReply::finished);
    QVERIFY(stored.wait(15000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), kAvatar);
    delete reply;
}

void TestDevService::routesByForm_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("holds"); // a text of the reply

    // The demo's poll details: one route per poll id, then one for any other.
    const QUrl poll(QStringLiteral("https://imcenter.prd.tovane.test/center/vote/getVoteInfo.do"));
    QTest::newRow("first poll") << poll << QByteArray("voteId=v1") << 200 << "团队午餐吃什么？";
    QTest::newRow("field among others")
        << poll << QByteArray("a=1&voteId=v2&b=%20") << 200 << "新办公室的装修风格";
    // %76%33 decodes to "v3", so the route has to be matched on the decoded value, not on the raw
    // body.
    QTest::newRow("encoded value") << poll << QByteArray("voteId=%76%33") << 200 << "年会节目投票";
    // No route names v9, so the request falls through to the route for the same path without a
    // form condition. The next row reaches it with an empty body.
    QTest::newRow("other poll") << poll << QByteArray("voteId=v9") << 200 << "{\"code\":1}";
    QTest::newRow("no field") << poll << QByteArray() << 200 << "{\"code\":1}";
    // The passport login: the group enterprise's user id logs in as that
    // user (the enterprise switch's relogin), any other name as the demo user.
    const QUrl login(QStringLiteral("https://passport.prd.tovane.test/ids/login"));
    // Both logins go to one address; loginName alone selects the reply, and the password plays no
    // part in what is expected.
    QTest::newRow("group user's login") << login << QByteArray("loginName=10002&password=p") << 200
                                        << "\"userId\":\"10002\"";
    QTest::newRow("demo user's login") << login << QByteArray("loginName=sampleuser&password=p")
                                       << 200 << "\"userId\":\"10001\"";
}

void TestDevService::routesByForm()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, holds);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = m_manager->post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    const QString text = QString::fromUtf8(reply->readAll());
    QVERIFY2(text.contains(holds), qPrintable(text.left(200)));
    delete reply;

    // A form route answers its method only.
    reply = m_manager->get(request);
    QSignalSpy got(reply, &QNetworkReply::finished);
    QVERIFY(got.wait(15000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    delete reply;
}

void TestDevService::brokenFile_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QStringList>("extraArgs");
    QTest::addColumn<QString>("error");

    const QByteArray host = "\"host\": \"imcenter.prd.tovane.test\", ";
    // Builds a file with one valid route and appends the text under test. For example, routes(",
    // \"status\": 999") yields a route with host, path "/a" and status 999, so the appended key is
    // the only thing to object to.
    auto routes = [&](const QByteArray &route) {
        return "{\"routes\": [{" + host + "\"path\": \"/a\"" + route + "}]}";
    };
    QTest::newRow("missing file") << QByteArray() << QStringList() << "cannot read";
    QTest::newRow("not JSON") << QByteArray("{\"routes\": [") << QStringList() << "not JSON";
    QTest::newRow("routes not an array")
        << QByteArray("{\"routes\": {}}") << QStringList() << "holding only \"routes\"";
    QTest::newRow("route not an object")
        << QByteArray("{\"routes\": [3]}") << QStringList() << "routes[0]: must be an object";
    QTest::newRow("misspelt key") << routes(", \"staus\": 200") << QStringList()
                                  << "routes[0]: unknown key \"staus\"";
    // chopped(2) drops the comma and blank that end the host text. The JSON stays well formed and
    // the missing path is what gets reported.
    QTest::newRow("no path") << QByteArray("{\"routes\": [{" + host.chopped(2) + "}]}")
                             << QStringList() << "\"path\" must be a path";
    QTest::newRow("status out of range") << routes(", \"status\": 999") << QStringList()
                                         << "\"status\" must be an integer from 100 to 599";
    QTest::newRow("status as text")
        << routes(", \"status\": \"200\"") << QStringList() << "\"status\" must be an integer";
    // The doubled backslashes put a JSON escape into the file, which the parser turns into a real
    // line break. Sent as it stands, such a value would split into two headers.
    QTest::newRow("header with a line break")
        << routes(", \"headers\": {\"X-A\": \"1\\r\\nX-B: 2\"}") << QStringList()
        << "header \"X-A\" must be a name with a one-line text";
    QTest::newRow("cookie not text")
        << routes(", \"cookies\": [1]") << QStringList() << "\"cookies\" must be an array";
    QTest::newRow("body and body file")
        << routes(", \"body\": \"x\", \"bodyFile\": \"x.json\"") << QStringList()
        << "\"body\" and \"bodyFile\" exclude each other";
    QTest::newRow("body file missing")
        << routes(", \"bodyFile\": \"absent.json\"") << QStringList() << "cannot read body file";
    QTest::newRow("negative delay")
        << routes(", \"delay\": -5") << QStringList() << "\"delay\" must be milliseconds";
    // Two entries with equal host and path and no form. Positions count from 0, so the second one
    // is reported as routes[1].
    QTest::newRow("duplicate route") << QByteArray("{\"routes\": [{" + host + "\"path\": \"/a\"}, {"
                                                   + host + "\"path\": \"/a\"}]}")
                                     << QStringList() << "routes[1]: repeats an earlier route";
    QTest::newRow("form not an object")
        << routes(", \"form\": [\"a\"]") << QStringList() << "\"form\" must be an object";
    QTest::newRow("form field not text")
        << routes(", \"form\": {\"page\": 1}") << QStringList()
        << "form field \"page\" must be a text";
    // A repeated path is allowed when the form values differ, as with the polls in routesByForm.
    // Here the form is equal too, which makes the second entry a duplicate.
    QTest::newRow("duplicate form route")
        << QByteArray("{\"routes\": [{" + host + "\"path\": \"/a\", \"form\": {\"p\": \"1\"}}, {"
                      + host + "\"path\": \"/a\", \"form\": {\"p\": \"1\"}}]}")
        << QStringList() << "routes[1]: repeats an earlier route";
    // The replies file is valid and merely empty, so the port, 70000 against a limit of 65535, is
    // the sole cause of the refusal.
    QTest::newRow("bad port") << QByteArray("{\"routes\": []}")
                              << QStringList { QStringLiteral("--port"), QStringLiteral("70000") }
                              << "--port must be a number from 0 to 65535";
}

void TestDevService::brokenFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, extraArgs);
    QFETCH(QString, error);

    const QString dir = TestSupport::makeCaseDir(QStringLiteral("broken"));
    // Null and empty content differ here: null means that no file is written and the program gets
    // a path that does not exist.
    const QString file = content.isNull() ? dir + QStringLiteral("/absent.json")
                                          : writeFile(dir, QStringLiteral("replies.json"), content);
    QVERIFY(!file.isEmpty());
    QProcess program;
    program.start(kProgram,
                  QStringList { QStringLiteral("--replies"), file, QStringLiteral("--ca-cert"),
                                dir + QStringLiteral("/ca.pem") }
                      + extraArgs);
    // A program that accepted the input would go on serving, and this wait would fail after 30
    // seconds.
    QVERIFY(program.waitForFinished(30000));
    // Rules out a crash, which could also leave a nonzero exit code.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(program.exitCode() != 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(errors.contains(error), qPrintable(errors));
    // With no output and no certificate file, the refusal must come before the program announces
    // itself or writes anything to disk.
    QVERIFY(program.readAllStandardOutput().isEmpty());
    QVERIFY(!QFile::exists(dir + QStringLiteral("/ca.pem")));
}

TOVANE_TEST_MAIN(TestDevService, QCoreApplication)
#include "tst_devservice.moc"
