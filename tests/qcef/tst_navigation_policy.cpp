#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "pageclicks.h"
#include "qcefview/cefviewbrowserapp/navigationpolicy.h"
#include "recordingview.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QTemporaryDir>

#include <memory>

// Which addresses a page may open: the rule as a table, then the same rule
// met by a user's clicks, the program's loads, a redirect and a frame.
Q_DECLARE_METATYPE(NavigationPolicy::Decision)

class TestNavigationPolicy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void decide_data();
    void decide();
    void pageNavigations_data();
    void pageNavigations();

private:
    FakeService m_service;
    QTemporaryDir m_files;
    QString m_localPage;
    std::unique_ptr<RecordingView> m_view;
};

using namespace PageCase;

namespace {

using NavigationPolicy::Decision;

} // namespace

void TestNavigationPolicy::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(m_files.isValid());
    m_localPage = WebFixtures::writeTo(m_files.path(), QStringLiteral("view.html"));
    QVERIFY(!m_localPage.isEmpty());
    QByteArray links = WebFixtures::page(QStringLiteral("links.html"));
    links.replace("FILE_LINK", QUrl::fromLocalFile(m_localPage).toEncoded());
    links.replace("POPUP_LINK", "about:blank");
    links.replace("PLAIN_LINK", "/view.html");
    m_service.setReply(kHost, QStringLiteral("/links.html"),
                       FakeReply().addHeader("Content-Type", "text/html").setBody(links));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/view.html"),
                               QStringLiteral("view.html")));
    m_service.setReply(kHost, QStringLiteral("/redirect"),
                       FakeReply().setStatus(302).addHeader("Location", "tovane://open?x=1"));
    m_service.setReply(kHost, QStringLiteral("/framed.html"),
                       FakeReply()
                           .addHeader("Content-Type", "text/html")
                           .setBody("<html><title>framed</title><body>"
                                    "<iframe src='tovane://frame/1'></iframe></body></html>"));
    m_view = std::make_unique<RecordingView>();
    m_view->resize(480, 320);
    m_view->show();
}

void TestNavigationPolicy::cleanupTestCase()
{
    m_view.reset();
    m_service.stop();
}

void TestNavigationPolicy::decide_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("userGesture");
    QTest::addColumn<Decision>("expected");
    QTest::newRow("http") << "http" << false << true << Decision::Proceed;
    QTest::newRow("https") << "https" << false << false << Decision::Proceed;
    QTest::newRow("devtools") << "chrome-devtools" << false << true << Decision::Proceed;
    QTest::newRow("qrc") << "qrc" << false << false << Decision::Proceed;
    QTest::newRow("HTTP, other case") << "HTTP" << false << false << Decision::LinkClicked;
    QTest::newRow("file by the program") << "file" << true << false << Decision::Proceed;
    QTest::newRow("file clicked") << "file" << true << true << Decision::Cancel;
    QTest::newRow("missing file") << "file" << false << false << Decision::Cancel;
    QTest::newRow("missing file clicked") << "file" << false << true << Decision::Cancel;
    QTest::newRow("mailto") << "mailto" << false << true << Decision::LinkClicked;
    QTest::newRow("tel") << "tel" << false << false << Decision::LinkClicked;
    QTest::newRow("custom") << "tovane" << false << false << Decision::LinkClicked;
    QTest::newRow("data") << "data" << false << false << Decision::LinkClicked;
    QTest::newRow("about") << "about" << false << false << Decision::LinkClicked;
    QTest::newRow("none") << "" << false << false << Decision::LinkClicked;
}

void TestNavigationPolicy::decide()
{
    QFETCH(QString, scheme);
    QFETCH(bool, fileExists);
    QFETCH(bool, userGesture);
    QFETCH(Decision, expected);
    QCOMPARE(NavigationPolicy::decide(scheme, fileExists, userGesture), expected);
}

void TestNavigationPolicy::pageNavigations_data()
{
    QTest::addColumn<QString>("action"); // click <id>, load <url>
    QTest::addColumn<QString>("expectedLink"); // empty: no linkClicked
    QTest::addColumn<QString>("expectedUrl"); // the view's address afterwards
    const QString links = pageUrl(QStringLiteral("/links.html"));
    const QString local = QUrl::fromLocalFile(m_localPage).toString();
    QTest::newRow("mailto clicked") << "click mail"
                                    << "mailto:someone@example.test?subject=Hello%20there" << links;
    QTest::newRow("file link clicked") << "click file" << QString() << links;
    QTest::newRow("file loaded by the program") << "load " + local << QString() << local;
    QTest::newRow("missing file loaded")
        << "load " + QUrl::fromLocalFile(m_files.filePath("none.html")).toString() << QString()
        << links;
    QTest::newRow("redirect to a custom scheme")
        << "load " + pageUrl("/redirect") << "tovane://open?x=1" << links;
    QTest::newRow("frame on a custom scheme")
        << "load " + pageUrl("/framed.html") << "tovane://frame/1" << pageUrl("/framed.html");
}

void TestNavigationPolicy::pageNavigations()
{
    QFETCH(QString, action);
    QFETCH(QString, expectedLink);
    QFETCH(QString, expectedUrl);
    const int wait = TimeoutScale::scaled(30000);
    RecordingView *view = m_view.get();
    if (!view->isbrowserStartInit())
        view->loadUrl(false, pageUrl(QStringLiteral("/links.html")));
    else
        view->navigateToUrl(pageUrl(QStringLiteral("/links.html")));
    view->lines.clear();
    WEB_TRY_VERIFY2_WITH_TIMEOUT(view->lines.contains(QStringLiteral("loadEnd 200")),
                                 qPrintable(view->lines.join(QStringLiteral(" | "))), wait);
    view->lines.clear();

    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString target = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("click"))
        QVERIFY(PageClicks::click(view, target));
    else
        view->navigateToUrl(target);

    if (!expectedLink.isEmpty())
        WEB_TRY_VERIFY2_WITH_TIMEOUT(!view->linesOf(QStringLiteral("link")).isEmpty(),
                                     qPrintable(view->lines.join(QStringLiteral(" | "))), wait);
    if (expectedUrl != pageUrl(QStringLiteral("/links.html")))
        WEB_TRY_COMPARE_WITH_TIMEOUT(view->url(), expectedUrl, wait);
    // A round trip to the page fences whatever the action would still send.
    QVERIFY(PageClicks::centreOf(view, QStringLiteral("none")).x() < 0);
    QCOMPARE(view->url(), expectedUrl);
    QCOMPARE(view->linesOf(QStringLiteral("link")),
             expectedLink.isEmpty() ? QStringList() : QStringList { "link " + expectedLink });
    QCOMPARE(view->linesOf(QStringLiteral("loadError")), QStringList());
    if (expectedUrl == pageUrl(QStringLiteral("/links.html")))
        QCOMPARE(view->linesOf(QStringLiteral("url")), QStringList());
}

TOVANE_WEB_TEST_MAIN(TestNavigationPolicy)

#include "tst_navigation_policy.moc"
