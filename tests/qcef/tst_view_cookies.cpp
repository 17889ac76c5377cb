/*
 * Loads a page of the passport host in a RecordingView and compares the Cookie header that the
 * fake service received with the cookies set on the environment's holder. A second test lets the
 * page add cookies of its own and checks what VisitAllCookies reports. initTestCase must have
 * started the service, written the proxy ini and served the page. Each test then empties the
 * cookie store and sets the holder before loadUrl, because the cookies have to be in place for the
 * very first request.
 */
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/timeoutscale.h"
#include "httptestkit.h"
#include "pagecase.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "recordingview.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QWebEngineCookieStore>

#include <memory>

// The passport cookies a view copies into the shared profile before its page
// exists, as the passport host sees them, and the listing of the profile's
// cookies.
class TestViewCookies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passportCookies_data();
    void passportCookies();
    void visitReportsEachCookieOnce();

private:
    // Shared by all rows, so what one row leaves in the holder or the request log has to be
    // cleared by the next.
    HttpTestKit::Environment m_environment;
    QString m_passportPage;
};

using namespace PageCase;

namespace {

// Returns the script's result as text. The view needs its QCefViewBrowserHandler child by then, so
// the callers wait for loadEnd 200 first.
QString scriptText(QCefView *view, const QString &text)
{
    QVariant value;
    WebPageWait::runScript(view->findChild<QCefViewBrowserHandler *>()->MainBrowser(), text,
                           &value);
    return value.toString();
}

// A page load, the engine's start included: a loaded machine took more than
// half a minute for the first.
int cookiePageLoadMs()
{
    return pageWaitMs(120000);
}

// Starts each case with an empty cookie store.
void clearCookies()
{
    // There may be no shared profile until a view has started the engine. Nothing is stored then,
    // so there is nothing to delete.
    if (QWebEngineProfile *profile = CCefManager::getInstance()->sharedProfile())
        profile->cookieStore()->deleteAllCookies();
}

} // namespace

void TestViewCookies::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    FakeService &service = m_environment.service();
    // Comes after the start, which settles the port, and before the first view, because the engine
    // reads the ini once per process.
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), service.port()));
    const QString host = HttpTestKit::passportHost();
    QVERIFY(WebFixtures::serve(&service, host, QStringLiteral("/ids/page.html"),
                               QStringLiteral("view.html")));
    m_passportPage = QStringLiteral("https://") + host + QStringLiteral("/ids/page.html");
}

void TestViewCookies::passportCookies_data()
{
    QTest::addColumn<QString>("tgc");
    QTest::addColumn<QString>("remember");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("expected"); // the Cookie header the passport host sees
    const QString tgc = CommonFun::getTgcCookieName();
    const QString remember = CommonFun::getRememberMeCookieName();
    // The ticket comes first and the pairs are joined by a semicolon and a space. The value r%3Dme
    // must arrive still percent-encoded.
    QTest::newRow("both") << "TGT-1-abc"
                          << "r%3Dme" << true << tgc + "=TGT-1-abc; " + remember + "=r%3Dme";
    // An empty value means that no cookie is sent at all, not a name with nothing after the equals
    // sign.
    QTest::newRow("ticket only") << "TGT-2"
                                 << "" << true << tgc + "=TGT-2";
    QTest::newRow("none held") << ""
                               << "" << true << "";
    // Both values are held, yet with the flag false neither may be sent.
    QTest::newRow("flag false") << "TGT-3"
                                << "rem" << false << "";
}

void TestViewCookies::passportCookies()
{
    QFETCH(QString, tgc);
    QFETCH(QString, remember);
    QFETCH(bool, flag);
    QFETCH(QString, expected);
    clearCookies();
    m_environment.holder()->clear();
    m_environment.holder()->setTGC(tgc);
    m_environment.holder()->setRemCookie(remember);
    // Each row expects exactly one request for the page, so those of the row before must not
    // count.
    m_environment.service().clearLog();

    auto view = std::make_unique<RecordingView>();
    view->resize(400, 300);
    view->show();
    view->loadUrl(flag, m_passportPage);
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->lines.contains(QStringLiteral("loadEnd 200")),
                                cookiePageLoadMs());
    const QList<FakeRequest> requests = m_environment.service().requests(
        HttpTestKit::passportHost(), QStringLiteral("/ids/page.html"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(QString::fromLatin1(requests.first().header("Cookie")), expected);
    // Kept from the page's scripts.
    QCOMPARE(scriptText(view.get(), QStringLiteral("document.cookie")), QString());
}

void TestViewCookies::visitReportsEachCookieOnce()
{
    clearCookies();
    m_environment.holder()->setTGC(QStringLiteral("TGT-9"));
    m_environment.holder()->setRemCookie(QStringLiteral("r9"));
    auto view = std::make_unique<RecordingView>();
    view->resize(400, 300);
    view->show();
    view->loadUrl(true, m_passportPage);
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->lines.contains(QStringLiteral("loadEnd 200")),
                                cookiePageLoadMs());
    // The script sets two cookies and reads them back in one run. The passport cookies are missing
    // from the result because scripts cannot see them.
    QCOMPARE(scriptText(view.get(),
                        QStringLiteral("document.cookie='visible=1; path=/';"
                                       "document.cookie='blank=; path=/';"
                                       "document.cookie")),
             QStringLiteral("visible=1; blank="));
    // The cookie named blank has an empty value and is left out on purpose: the visit must not
    // report it, although document.cookie lists it.
    const QStringList expected = { "cookie " + CommonFun::getTgcCookieName() + "=TGT-9",
                                   "cookie " + CommonFun::getRememberMeCookieName() + "=r9",
                                   QStringLiteral("cookie visible=1") };
    // The store reports the page's cookies in its own time.
    WEB_TRY_VERIFY_WITH_TIMEOUT(([&] {
                                    // The wait evaluates this block again and again. Without the
                                    // clear, the lines of earlier visits would pile up and no
                                    // cookie would appear just once.
                                    view->lines.clear();
                                    view->VisitAllCookies();
                                    QCoreApplication::processEvents();
                                    QStringList seen = view->linesOf(QStringLiteral("cookie"));
                                    // Sorting both lists makes the order of the report irrelevant,
                                    // while a cookie reported twice still fails.
                                    seen.sort();
                                    QStringList sorted = expected;
                                    sorted.sort();
                                    return seen == sorted;
                                }()),
                                pageWaitMs());
}

TOVANE_WEB_TEST_MAIN(TestViewCookies)

#include "tst_view_cookies.moc"
