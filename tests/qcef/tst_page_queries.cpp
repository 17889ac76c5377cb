/*
 * Runs real pages in a view and watches both ends of each query. The fake service stands in for
 * the web host, and a script put into the page gives it ask(), which records what its callbacks
 * receive in a page-side list. On the host side a query shows up in the view's queries list, a
 * test answers it with answer(), and the page's list is then read back by running another script.
 * Page and view exchange messages asynchronously, so the tests poll up to pageWaitMs() wherever
 * something has to cross over. The service lives for the whole run, while the view is new for each
 * test row.
 */
#include "bridgemessage.h"
#include "bridgeview.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefqueryhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "webengineprocesses.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <memory>
#include <signal.h>

// Page queries: "QCefQuery" from a page to the view and back through
// responseQCefQuery, answered at most once, cancelled when their page goes.
class TestPageQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void answersReachThePage_data();
    void answersReachThePage();
    void secondAnswerAndPersistentQueryAnswerOnce();
    void answersReachOnlyTheAskingFrame();
    void cancelledQueriesAnswerFalse_data();
    void cancelledQueriesAnswerFalse();
    void queryNoViewTakesFailsAtOnce();
    void pendingQueriesAreBounded();
    void queryBeyondItsBoundFailsAtOnce();
    // Last: it kills the one render process every view shares.
    void rendererEndCancelsQueries();

private:
    // Loads the captcha page and defines ask(request, persistent) on it.
    void openAskingPage(const QString &suffix = QString());
    // Replaced before each test row, so its queries list holds just what that row asked. Tests
    // count entries in the list from zero and rely on this.
    std::unique_ptr<BridgeView> m_view;
    FakeService m_service;
};

using namespace PageCase;

namespace {

// Each outcome becomes one string: "ok:" and the response, or "fail:", the code, a colon and the
// message. ask() hands back what QCefQuery returns, the number a page needs for cancelling. The
// closing 1 gives the script a plain value that openAskingPage() can check. The literals join into
// one line without breaks, so a line comment inside the script would swallow the rest of it.
const char kAskScript[]
    = "window.answers = [];"
      "window.ask = function (request, persistent) {"
      "  return QCefQuery({ request: request, persistent: !!persistent,"
      "    onSuccess: function (response) { answers.push('ok:' + response); },"
      "    onFailure: function (code, message) { answers.push('fail:' + code + ':' + message); }"
      "  });"
      "}; 1";

// The return value tells whether the view still took the answer: the tests expect true for a first
// answer and false once the query is answered or cancelled.
bool answer(QCefView *view, const QCefQuery &query, bool success, const QString &text,
            int error = 0)
{
    query.setResponseResult(success, text, error);
    return view->responseQCefQuery(query);
}

} // namespace

void TestPageQueries::initTestCase()
{
    // The service must be running before the next step, which needs its port. A failure in this
    // function keeps the tests from running at all.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The tests load pages by host name without a port, so this proxy setting is what leads those
    // requests to the local service.
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(WebFixtures::serve(&m_service, kHost, kCaptchaPath,
                               QStringLiteral("CaptchaPlatformIndex.html")));
    // The second page is only a place to go: the navigation row leaves the asking page for it.
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/other.html"),
                               QStringLiteral("solid.html")));
}

void TestPageQueries::cleanupTestCase()
{
    m_service.stop();
}

void TestPageQueries::init()
{
    m_view = std::make_unique<BridgeView>();
    m_view->resize(400, 300);
    m_view->show();
}

void TestPageQueries::cleanup()
{
    // Drops the view while the service still runs, since cleanupTestCase() stops the service after
    // the last cleanup().
    m_view.reset();
}

void TestPageQueries::openAskingPage(const QString &suffix)
{
    // A failing check in this helper marks the test as failed but returns only from the helper, so
    // the calling test carries on with its next statement.
    QVERIFY(m_view->loadAndWait(QStringLiteral("http://") + kHost + kCaptchaPath + suffix));
    QCOMPARE(m_view->run(QString::fromLatin1(kAskScript)).toInt(), 1);
}

void TestPageQueries::answersReachThePage_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");
    // The error number reaches the page only on failure: the second row sends 7 with "the answer"
    // and the page records "fail:7:the answer", while the first row records just "ok:the answer".
    QTest::newRow("success") << true << 0 << QStringLiteral("ok:the answer");
    QTest::newRow("failure") << false << 7 << QStringLiteral("fail:7:the answer");
}

void TestPageQueries::answersReachThePage()
{
    QFETCH(bool, success);
    QFETCH(int, error);
    QFETCH(QString, expected);
    openAskingPage();
    QVERIFY(m_view->run(QStringLiteral("ask('question')")).toInt() > 0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 1, pageWaitMs());
    const QCefQuery query = m_view->queries.first();
    QCOMPARE(query.reqeust(), QStringLiteral("question"));
    QVERIFY(query.id() > 0);
    QVERIFY(answer(m_view.get(), query, success, QStringLiteral("the answer"), error));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("answers.join('|')")).toString(),
                                 expected, pageWaitMs());
}

void TestPageQueries::secondAnswerAndPersistentQueryAnswerOnce()
{
    openAskingPage();
    // Both queries leave from one script, and the checks below count on them arriving in the order
    // asked: "once" at 0, "kept" at 1.
    m_view->run(QStringLiteral("ask('once'); ask('kept', true); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 2, pageWaitMs());
    const QCefQuery once = m_view->queries.at(0);
    const QCefQuery kept = m_view->queries.at(1);
    QVERIFY(once.id() != kept.id());
    QVERIFY(answer(m_view.get(), once, true, QStringLiteral("first")));
    QVERIFY(!answer(m_view.get(), once, true, QStringLiteral("second")));
    // A persistent query is used up by its first answer just like a plain one, so the next attempt
    // is turned down.
    QVERIFY(answer(m_view.get(), kept, true, QStringLiteral("persistent")));
    QVERIFY(!answer(m_view.get(), kept, true, QStringLiteral("again")));
    // The whole list is compared, so a "second" or "again" recorded before the two expected
    // entries would break the match.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("answers.join('|')")).toString(),
                                 QStringLiteral("ok:first|ok:persistent"), pageWaitMs());
}

void TestPageQueries::answersReachOnlyTheAskingFrame()
{
    openAskingPage(QStringLiteral("?withFrame=1"));
    const QString inner = QStringLiteral("document.getElementById('inner').contentWindow");
    // The inner document loads on its own schedule. Its QCefQuery must exist before the inner
    // frame asks, because ask() calls it by name.
    WEB_TRY_VERIFY_WITH_TIMEOUT(m_view
                                    ->run(QStringLiteral("%1.document.readyState === 'complete'"
                                                         " && typeof %1.QCefQuery === 'function'")
                                              .arg(inner))
                                    .toBool(),
                                pageWaitMs());
    // Evaluating the script through the inner window gives that frame its own ask() and its own
    // answers list. The script travels as a single-quoted literal, so each quote in it is escaped
    // first: 'ok:' becomes \'ok:\'. The two-argument arg() fills both places in one pass, so
    // nothing inside the inserted script can be taken for a place marker.
    QCOMPARE(m_view
                 ->run(QStringLiteral("(function (w) { w.eval(%1); return 1; })(%2)")
                           .arg(QStringLiteral("'")
                                    + QString::fromLatin1(kAskScript)
                                          .replace(QLatin1Char('\''), QStringLiteral("\\'"))
                                    + QStringLiteral("'"),
                                inner))
                 .toInt(),
             1);
    // Both frames ask at once, with the same page-side query number.
    m_view->run(QStringLiteral("ask('main'); %1.ask('inner'); 1").arg(inner));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 2, pageWaitMs());
    // Each answer repeats its own request, so the order in which the two queries arrived does not
    // matter and an answer sent to the wrong frame shows by its text.
    for (const QCefQuery &query : m_view->queries)
        QVERIFY(answer(m_view.get(), query, true, QStringLiteral("for ") + query.reqeust()));
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        m_view->run(QStringLiteral("%1.answers.join('|')").arg(inner)).toString(),
        QStringLiteral("ok:for inner"), pageWaitMs());
    QCOMPARE(m_view->run(QStringLiteral("answers.join('|')")).toString(),
             QStringLiteral("ok:for main"));
}

void TestPageQueries::cancelledQueriesAnswerFalse_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("by the page") << QStringLiteral("page");
    QTest::newRow("by a navigation") << QStringLiteral("navigation");
    QTest::newRow("by the page closing") << QStringLiteral("close");
    QTest::newRow("by a refused navigation") << QStringLiteral("refused");
}

void TestPageQueries::cancelledQueriesAnswerFalse()
{
    QFETCH(QString, how);
    openAskingPage();
    // The number is kept on the window because the "page" row passes it to QCefQueryCancel in a
    // later script.
    m_view->run(QStringLiteral("window.asked = ask('pending'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 1, pageWaitMs());
    auto *queries = m_view->findChild<QCefQueryHandler *>();
    QCOMPARE(queries->pendingCount(), 1);
    if (how == QLatin1String("page")) {
        m_view->run(QStringLiteral("QCefQueryCancel(asked); 1"));
    } else if (how == QLatin1String("navigation")) {
        m_view->navigateToUrl(QStringLiteral("http://") + kHost + QStringLiteral("/other.html"));
    } else if (how == QLatin1String("refused")) {
        // A mail link: the view is told, the page stays.
        m_view->run(QStringLiteral("location.href = 'mailto:someone@example.test'; 1"));
    } else {
        // Closing the browser leaves the view object standing, so its query handler can still be
        // asked for its count and the late answer can still be tried.
        auto *handler = m_view->findChild<QCefViewBrowserHandler *>();
        handler->CloseBrowsers(true);
        WEB_TRY_VERIFY_WITH_TIMEOUT(!handler->MainBrowser(), pageWaitMs());
    }
    WEB_TRY_COMPARE_WITH_TIMEOUT(queries->pendingCount(), 0, pageWaitMs());
    // The view's list keeps the query after its cancellation, which is what lets the test try to
    // answer it late.
    QVERIFY(!answer(m_view.get(), m_view->queries.first(), true, QStringLiteral("late")));
    if (how == QLatin1String("refused")) {
        // The document kept its frames: it asks and is answered as before.
        m_view->run(QStringLiteral("ask('after'); 1"));
        // Two entries, because the cancelled query is still in the list beside the new one.
        WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 2, pageWaitMs());
        QVERIFY(answer(m_view.get(), m_view->queries.last(), true, QStringLiteral("still here")));
        // The cancelled query left no entry of its own: neither of its callbacks added to the
        // list.
        WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("answers.join('|')")).toString(),
                                     QStringLiteral("ok:still here"), pageWaitMs());
    }
}

void TestPageQueries::rendererEndCancelsQueries()
{
    openAskingPage();
    m_view->run(QStringLiteral("ask('pending'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 1, pageWaitMs());
    qint64 renderer = 0;
    for (const EngineProcess &process : WebEngineProcesses::ofThisProcess()) {
        if (process.kind == QLatin1String("renderer"))
            renderer = process.pid;
    }
    // Needed before the kill: a process id of 0 would send the signal to the test's own process
    // group.
    QVERIFY(renderer != 0);
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    auto *queries = m_view->findChild<QCefQueryHandler *>();
    WEB_TRY_COMPARE_WITH_TIMEOUT(queries->pendingCount(), 0, pageWaitMs());
    QVERIFY(!answer(m_view.get(), m_view->queries.first(), true, QStringLiteral("late")));
}

void TestPageQueries::queryNoViewTakesFailsAtOnce()
{
    openAskingPage();
    // The host has let go of the page's frames while the page still asks.
    static_cast<QCefViewPage *>(m_view->page())->bridgeClient()->forgetFrames();
    // The page still gets a positive number here; the refusal comes later through onFailure.
    QVERIFY(m_view->run(QStringLiteral("ask('orphan')")).toInt() > 0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("answers.join('|')")).toString(),
                                 QStringLiteral("fail:%1:").arg(PageBridgeClient::kQueryNotTaken),
                                 pageWaitMs());
    // Read after the failure has reached the page, so the query has been dealt with by then and an
    // empty list means that the view was passed over.
    QVERIFY(m_view->queries.isEmpty());
}

void TestPageQueries::pendingQueriesAreBounded()
{
    openAskingPage();
    const int most = PageBridgeClient::kMaxPendingQueries;
    const int past = 20;
    // Asks "q0" up to "q<most + 19>" in a single script, with no answer given in between. The
    // first ones fill the bound, so the last to reach the view is "q<most - 1>" and the remaining
    // 20 are refused.
    m_view->run(QStringLiteral("for (var i = 0; i < %1; ++i) ask('q' + i); 1").arg(most + past));
    // The queries past the bound fail at once; the others reach the view.
    const QString refused = QStringLiteral("fail:%1:").arg(PageBridgeClient::kTooManyQueries);
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        m_view
            ->run(QStringLiteral("answers.filter(function (a) { return a === '%1'; }).length")
                      .arg(refused))
            .toInt(),
        past, pageWaitMs());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), most, pageWaitMs());
    auto *queries = m_view->findChild<QCefQueryHandler *>();
    QCOMPARE(queries->pendingCount(), most);
    QCOMPARE(m_view->queries.last().reqeust(), QStringLiteral("q%1").arg(most - 1));
    // One answered: the page may ask once more.
    QVERIFY(answer(m_view.get(), m_view->queries.first(), true, QStringLiteral("done")));
    m_view->run(QStringLiteral("ask('again'); 1"));
    // The view's list also keeps the answered query, so it grows to most + 1 although the number
    // pending is back at most.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), most + 1, pageWaitMs());
    QCOMPARE(m_view->queries.last().reqeust(), QStringLiteral("again"));
}

void TestPageQueries::queryBeyondItsBoundFailsAtOnce()
{
    openAskingPage();
    // One character past the limit. The letter x is a single UTF-16 unit, so the page's repeat
    // count and QString::size() measure the same length.
    m_view->run(QStringLiteral("ask('x'.repeat(%1)); 1").arg(BridgeMessage::kMaxTextLength + 1));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("answers.join('|')")).toString(),
                                 QStringLiteral("fail:%1:").arg(PageBridgeClient::kQueryNotTaken),
                                 pageWaitMs());
    QVERIFY(m_view->queries.isEmpty());
    // The longest request reaches the view whole.
    m_view->run(QStringLiteral("ask('x'.repeat(%1)); 1").arg(BridgeMessage::kMaxTextLength));
    // The refused request never entered the list, so the accepted one is its first entry.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 1, pageWaitMs());
    QCOMPARE(m_view->queries.first().reqeust().size(), BridgeMessage::kMaxTextLength);
}

TOVANE_WEB_TEST_MAIN(TestPageQueries)

#include "tst_page_queries.moc"
