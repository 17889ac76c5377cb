#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "testmain.h"

#include <QNetworkCookie>
#include <QSslConfiguration>

using namespace HttpTestKit;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The source requests of the table, by row; every one has the URL `target`.
QNetworkRequest sourceFor(const QString &kind, const QUrl &target)
{
    QNetworkRequest source(target);
    // This kind leaves before the TLS, priority and redirect settings too; the Cookie header is
    // then the only one expected in the answer.
    if (kind == QLatin1String("no raw headers"))
        return source;
    // setHeader() fills the raw header list as well, so Content-Type comes first and User-Agent
    // second, the order the expected lists use.
    source.setHeader(QNetworkRequest::ContentTypeHeader,
                     QByteArrayLiteral("application/x-www-form-urlencoded"));
    source.setRawHeader("User-Agent", "PcClient");
    // A kind without a branch here, such as "query", gets no header beyond the two above.
    if (kind == QLatin1String("authorization removed"))
        source.setRawHeader("Authorization", "Bearer secret-token");
    // Qt matches header names without regard to case but keeps the spelling given. The tables
    // expect "Authorization" to be dropped and "authorization" to stay, hence a kind for each.
    if (kind == QLatin1String("lower-case authorization kept"))
        source.setRawHeader("authorization", "Basic kept");
    if (kind == QLatin1String("own cookie replaced"))
        source.setRawHeader("Cookie", "JSESSIONID=abc; imAuthId=stale");
    // What callers also set and the decoration does not carry over.
    QSslConfiguration lax = QSslConfiguration::defaultConfiguration();
    // The settings from here on differ from Qt's defaults, so an answer made by copying the whole
    // request fails the last checks of decoration().
    lax.setPeerVerifyMode(QSslSocket::VerifyNone);
    source.setSslConfiguration(lax);
    source.setPriority(QNetworkRequest::HighPriority);
    source.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    source.setMaximumRedirectsAllowed(3);
    return source;
}

// Keeps the order of the list and the spelling of the names, so comparing two results checks order
// and letter case along with the values.
Headers rawHeadersOf(const QNetworkRequest &request)
{
    Headers headers;
    for (const QByteArray &name : request.rawHeaderList())
        headers.append({ name, request.rawHeader(name) });
    return headers;
}

} // namespace

class TestRequestDecoration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void decoration_data();
    void decoration();
    void asTheServiceSawIt_data();
    void asTheServiceSawIt();
    void callerSslConfigurationIsNotCarried();
    void withoutHolderTheCookieIsEmpty();

private:
    Environment m_environment;
};

void TestRequestDecoration::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Qt Test calls this before each data row, not once per function. The rows of asTheServiceSawIt()
// share one path and expect one request there, so a log left over would make the count two.
void TestRequestDecoration::init()
{
    m_environment.holder()->clear();
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
}

void TestRequestDecoration::decoration_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("authId");
    QTest::addColumn<Headers>("expected"); // in order
    QTest::addColumn<int>("times");

    const QByteArray form("application/x-www-form-urlencoded");
    const Headers usual { { "Content-Type", form }, { "User-Agent", "PcClient" } };
    QTest::newRow("content type, user agent and authorization")
        << "authorization removed"
        << "A-1" << (usual + Headers { { "Cookie", "imAuthId=A-1" } }) << 1;
    QTest::newRow("lower-case authorization kept")
        << "lower-case authorization kept"
        << "A-1"
        << (usual + Headers { { "authorization", "Basic kept" }, { "Cookie", "imAuthId=A-1" } })
        << 1;
    // JSESSIONID goes together with the stale id: the caller's Cookie header is replaced as a
    // whole, not merged.
    QTest::newRow("own cookie replaced")
        << "own cookie replaced"
        << "A-1" << (usual + Headers { { "Cookie", "imAuthId=A-1" } }) << 1;
    QTest::newRow("query kept") << "query"
                                << "A-1" << (usual + Headers { { "Cookie", "imAuthId=A-1" } }) << 1;
    // The second pass meets the cookie of the first and must replace it, leaving one.
    QTest::newRow("decorated twice")
        << "authorization removed"
        << "A-1" << (usual + Headers { { "Cookie", "imAuthId=A-1" } }) << 2;
    QTest::newRow("no raw headers") << "no raw headers"
                                    << "A-1" << Headers { { "Cookie", "imAuthId=A-1" } } << 1;
    // An empty id still gives the cookie, with its name and no value.
    QTest::newRow("empty auth id") << "authorization removed"
                                   << "" << (usual + Headers { { "Cookie", "imAuthId=" } }) << 1;
}

void TestRequestDecoration::decoration()
{
    QFETCH(QString, kind);
    QFETCH(QString, authId);
    QFETCH(Headers, expected);
    QFETCH(int, times);

    m_environment.holder()->setAuthId(authId);
    // arg() replaces the lowest-numbered marker alone, so %1 becomes the host and the %2 in "%2F"
    // stays. A second arg() would break the escape.
    const QUrl target(
        QStringLiteral("https://%1/center/x.do?ticket=t%2F1&b=%E4%B8%AD").arg(centerHost()));
    const QNetworkRequest source = sourceFor(kind, target);
    // Qt detaches a request's data when one copy is changed, so this copy would not follow a
    // change to source.
    const QNetworkRequest sourceCopy = source;

    QNetworkRequest answer = source;
    for (int i = 0; i < times; ++i)
        answer = m_environment.context()->prepareRequest(answer);

    QCOMPARE(source, sourceCopy); // the caller's request is left alone
    QCOMPARE(rawHeadersOf(answer), expected);
    QCOMPARE(answer.url(), target);
    // A "%2F" decoded to a slash on the way would show up here, as FullyEncoded does not turn a
    // slash in a query back into an escape.
    QCOMPARE(answer.url().query(QUrl::FullyEncoded), QStringLiteral("ticket=t%2F1&b=%E4%B8%AD"));
    const auto cookies
        = answer.header(QNetworkRequest::CookieHeader).value<QList<QNetworkCookie>>();
    QCOMPARE(cookies.size(), 1);
    QCOMPARE(cookies.first().name(), QByteArray("imAuthId"));
    QCOMPARE(cookies.first().value(), authId.toLatin1());
    // sourceFor() does not set this attribute, so the value cannot come from the source.
    QCOMPARE(answer.attribute(QNetworkRequest::Http2AllowedAttribute).toBool(), true);

    // Nothing else of the caller's request comes along.
    QCOMPARE(answer.sslConfiguration(), QSslConfiguration::defaultConfiguration());
    QCOMPARE(answer.priority(), QNetworkRequest::NormalPriority);
    QVERIFY(!answer.attribute(QNetworkRequest::CacheLoadControlAttribute).isValid());
    QCOMPARE(answer.maximumRedirectsAllowed(), QNetworkRequest().maximumRedirectsAllowed());
}

void TestRequestDecoration::asTheServiceSawIt_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("authId");
    QTest::addColumn<QByteArray>("authorization"); // the header name the service saw, or none
    QTest::addColumn<QByteArray>("contentType");

    const QByteArray form("application/x-www-form-urlencoded");
    for (const char *scheme : { "http", "https" }) {
        const QByteArray tag = QByteArray(scheme) + ' ';
        QTest::newRow(tag + "authorization removed") << scheme << "authorization removed"
                                                     << "A-7" << QByteArray() << form;
        QTest::newRow(tag + "lower-case authorization kept")
            << scheme << "lower-case authorization kept"
            << "A-7" << QByteArray("authorization") << form;
        QTest::newRow(tag + "own cookie replaced") << scheme << "own cookie replaced"
                                                   << "A-7" << QByteArray() << form;
        QTest::newRow(tag + "empty auth id") << scheme << "authorization removed"
                                             << "" << QByteArray() << form;
        QTest::newRow(tag + "no raw headers") << scheme << "no raw headers"
                                              << "A-7" << QByteArray() << QByteArray();
    }
}

void TestRequestDecoration::asTheServiceSawIt()
{
    QFETCH(QString, scheme);
    QFETCH(QString, kind);
    QFETCH(QString, authId);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, contentType);

    FakeService &service = m_environment.service();
    const QString path = QStringLiteral("/center/decorated.do");
    service.setReply(centerHost(), path, FakeReply::json("{\"code\":0}"));
    m_environment.holder()->setAuthId(authId);

    TestClient client;
    // Far above the 20000 ms of the wait below, so that the session's own timeout does not end the
    // request first.
    client.session()->setTimeout(600000);
    const QUrl target = url(scheme, centerHost(), path + QStringLiteral("?sign=s%2Bg&n=1"));
    const QNetworkRequest request
        = m_environment.context()->prepareRequest(sourceFor(kind, target));
    // Qt adds a form Content-Type to a POST that has none. This kind expects an empty one, so it
    // goes out as a GET.
    if (kind == QLatin1String("no raw headers"))
        client.session()->get(request);
    else
        client.session()->post(request, QStringLiteral("a=1"));
    // The event loop first runs in wait(), so a reply delivered through it cannot slip past a spy
    // made after the send.
    QSignalSpy replied(&client, &TestClient::replied);
    QVERIFY(replied.wait(20000));
    QCOMPARE(client.results().first().status, 200);

    const QList<FakeRequest> seen = service.requests(centerHost(), path);
    QCOMPARE(seen.size(), 1);
    const FakeRequest &request0 = seen.first();
    QCOMPARE(request0.scheme, scheme);
    QCOMPARE(request0.query, QStringLiteral("sign=s%2Bg&n=1"));
    // Nothing for this host in the jar: the decoration's cookie is all there is.
    QCOMPARE(request0.cookies.size(), 1);
    QCOMPARE(request0.cookies.first().first, QByteArray("imAuthId"));
    QCOMPARE(request0.cookies.first().second, authId.toLatin1());
    QCOMPARE(request0.headerValues("Cookie").size(), 1);
    QCOMPARE(request0.header("Content-Type"), contentType);
    if (kind != QLatin1String("no raw headers"))
        QCOMPARE(request0.header("User-Agent"), QByteArray("PcClient"));
    // any finds the header in whatever spelling, exact tells whether it was spelled as the table
    // says. With an empty table entry any must stay false, so a removed header that came back in
    // another case fails too.
    bool exact = false, any = false;
    for (const auto &field : request0.headers) {
        if (field.first.compare("authorization", Qt::CaseInsensitive) == 0) {
            any = true;
            exact = field.first == authorization;
        }
    }
    QCOMPARE(any, !authorization.isEmpty());
    if (any)
        QVERIFY(exact); // sent under the caller's own spelling
}

void TestRequestDecoration::callerSslConfigurationIsNotCarried()
{
    // A caller that switched verification off still gets a verified request:
    // a certificate the process does not trust fails it before the origin.
    // A host no connection has been opened to: a kept-alive tunnel would skip
    // the handshake.
    FakeService &service = m_environment.service();
    const QString host = QStringLiteral("lax.prd.tovane.test");
    service.setTlsIdentity(host, FakeService::TlsIdentity::Untrusted);
    // Runs on every way out, including the early return of a failed check. init() does not reset
    // identities, so the host would otherwise stay untrusted for later cases.
    auto restore
        = qScopeGuard([&] { service.setTlsIdentity(host, FakeService::TlsIdentity::Trusted); });
    // With a reply ready, a request that got past the handshake would succeed and so fail the
    // check of the error below.
    service.setReply(host, QStringLiteral("/center/lax.do"), FakeReply::json("{\"code\":0}"));

    TestClient client;
    client.session()->setTimeout(600000);
    client.session()->post(
        m_environment.context()->prepareRequest(
            sourceFor(QStringLiteral("authorization removed"),
                      url(QStringLiteral("https"), host, QStringLiteral("/center/lax.do")))),
        QString());
    QSignalSpy replied(&client, &TestClient::replied);
    QVERIFY(replied.wait(20000));
    QCOMPARE(client.results().first().error, QNetworkReply::SslHandshakeFailedError);
    QVERIFY(service.requests(host).isEmpty());
}

void TestRequestDecoration::withoutHolderTheCookieIsEmpty()
{
    // Outside the decoration's contract, but no crash: no holder, empty auth id.
    AppContext bare;
    const QNetworkRequest answer = bare.prepareRequest(
        sourceFor(QStringLiteral("no raw headers"), QUrl(QStringLiteral("http://x.test/"))));
    QCOMPARE(answer.rawHeader("Cookie"), QByteArray("imAuthId="));
}

TOVANE_TEST_MAIN(TestRequestDecoration, QCoreApplication)

#include "tst_request_decoration.moc"
