/*
 * Gives each host a certificate identity on the fake service, loads a page from it over https and
 * checks both what the view recorded and which requests arrived. An accepted certificate must give
 * loadEnd 200 and one request; a refused one must give loadError and no request, so the connection
 * ended before any HTTP was sent. initTestCase has to start the service first, because the proxy
 * ini needs its port.
 */
#include "core/timeoutscale.h"
#include "httptestkit.h"
#include "recordingview.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <memory>

// Pages over TLS: only a certificate that verifies loads. The service's CA is
// trusted by this process as a test's own authority.
class TestViewTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identities_data();
    void identities();

private:
    HttpTestKit::Environment m_environment;
};

// Needed for the enum to travel through a test data column.
Q_DECLARE_METATYPE(FakeService::TlsIdentity)

void TestViewTls::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    QVERIFY(
        WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_environment.service().port()));
}

void TestViewTls::identities_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<FakeService::TlsIdentity>("identity");
    QTest::addColumn<bool>("loads");
    QTest::newRow("trusted") << "trusted.tovane.test" << FakeService::TlsIdentity::Trusted << true;
    QTest::newRow("wrong host") << "wronghost.tovane.test" << FakeService::TlsIdentity::WrongHost
                                << false;
    QTest::newRow("self-signed") << "selfsigned.tovane.test" << FakeService::TlsIdentity::Untrusted
                                 << false;
}

void TestViewTls::identities()
{
    QFETCH(QString, host);
    QFETCH(FakeService::TlsIdentity, identity);
    QFETCH(bool, loads);
    FakeService &service = m_environment.service();
    // Set before the view loads, since the certificate is chosen by host when the connection is
    // made.
    service.setTlsIdentity(host, identity);
    QVERIFY(WebFixtures::serve(&service, host, QStringLiteral("/view.html"),
                               QStringLiteral("view.html")));
    const QString url = QStringLiteral("https://") + host + QStringLiteral("/view.html");
    auto view = std::make_unique<RecordingView>();
    view->resize(400, 300);
    view->show();
    view->loadUrl(false, url);
    // Waits for either outcome, so a wrong result fails in the checks below at once instead of
    // running into the timeout.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!view->linesOf(QStringLiteral("loadEnd")).isEmpty()
                                    || !view->linesOf(QStringLiteral("loadError")).isEmpty(),
                                TimeoutScale::scaled(30000));
    if (loads) {
        // Compares the whole list, so a second loadEnd would fail too.
        QCOMPARE(view->linesOf(QStringLiteral("loadEnd")), QStringList { "loadEnd 200" });
        QCOMPARE(service.requests(host, QStringLiteral("/view.html")).size(), 1);
    } else {
        QCOMPARE(view->linesOf(QStringLiteral("loadError")),
                 QStringList { "loadError -2 net::ERR_FAILED " + url });
        QCOMPARE(service.requests(host, QStringLiteral("/view.html")).size(), 0);
    }
}

TOVANE_WEB_TEST_MAIN(TestViewTls)

#include "tst_view_tls.moc"
