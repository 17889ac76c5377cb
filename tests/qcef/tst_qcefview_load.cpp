/*
 * Drives real pages in the web engine and checks what their view reports. RecordingView keeps the
 * reports as text lines in arrival order, and FakeService keeps the requests it got, so a test
 * acts, waits for a line or a request, and then compares. The service starts and the proxy ini is
 * written before the first page is made. Replies and the request log are shared by the tests,
 * while each test makes its own views. Where a report must not come, a later load or a script's
 * answer marks the point by which it would have arrived.
 */
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "recordingview.h"
#include "webfixtures.h"
#include "webgallery.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <memory>

// A view's page reports: their order, the load outcomes, history and page
// actions, HTML strings, which reports each way of creating the page gets, and
// the page widget's input rules. Pages come from FakeService through the
// proxy the ini names.
class TestQCefViewLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void reportsInOrder_data();
    void reportsInOrder();
    void loadOutcomes_data();
    void loadOutcomes();
    void historyActionsAndHtmlStrings();
    void popupAndSizeReachOnlyLoadUrlViews();
    void secondLoadUrlReplacesPageAndRelay();
    void pageWidgetPaintsTypesAndShowsNoMenu();
    void filePagesTakeNoDrops_data();
    void filePagesTakeNoDrops();

private:
    // Shared by all tests: replies set in one stay for the next, and request counts add up until
    // clearLog.
    FakeService m_service;
    QTemporaryDir m_files;
    // Set in initTestCase, which QtTest runs before the data functions that read it.
    QString m_filePage;
};

using namespace PageCase;

namespace {

// Without a url the view has no page until the test calls loadUrl; with one, the constructor makes
// the page. The two ways get different reports, so the choice matters to the caller. The fixed
// size keeps the sampled pixel and the mouse positions inside the page.
std::unique_ptr<RecordingView> shownRecordingView(const QString &url = QString())
{
    auto view = url.isEmpty() ? std::make_unique<RecordingView>()
                              : std::make_unique<RecordingView>(false, url);
    view->resize(480, 320);
    view->show();
    return view;
}

QWebEnginePage *mainPageOf(QCefView *view)
{
    QCefViewBrowserHandler *handler = handlerOf(view);
    return handler ? handler->MainBrowser() : nullptr;
}

// QWebEngineView passes focus to an inner widget, and that one takes the key and mouse events. It
// can be missing at first, so callers wait for it.
QWidget *inputWidgetOf(QCefView *view)
{
    auto *widget = view->findChild<QWebEngineView *>();
    return widget ? widget->focusProxy() : nullptr;
}

// Gives an invalid value when there is no page. A valid one proves that the page has answered,
// which tests also use as a round trip with the script "1".
QVariant mainPageScript(QCefView *view, const QString &text)
{
    QVariant value;
    if (QWebEnginePage *page = mainPageOf(view))
        WebPageWait::runScript(page, text, &value);
    return value;
}

} // namespace

void TestQCefViewLoad::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The port is known only once the service runs, so the ini is written after start and before
    // any view asks for a page.
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/view.html"),
                               QStringLiteral("view.html")));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/second.html"),
                               QStringLiteral("solid.html")));
    QVERIFY(m_files.isValid());
    m_filePage = WebFixtures::writeTo(m_files.path(), QStringLiteral("view.html"));
    QVERIFY(!m_filePage.isEmpty());
}

void TestQCefViewLoad::cleanupTestCase()
{
    m_service.stop();
}

// A file has no HTTP status, so its load ends with 0 where the service's page ends with 200.
void TestQCefViewLoad::reportsInOrder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("status");
    QTest::newRow("http") << pageUrl(QStringLiteral("/view.html")) << 200;
    QTest::newRow("file") << QUrl::fromLocalFile(m_filePage).toString() << 0;
}

void TestQCefViewLoad::reportsInOrder()
{
    QFETCH(QString, url);
    QFETCH(int, status);
    // The request counts at the end are for this row alone; earlier rows and tests fetched the
    // same paths.
    m_service.clearLog();
    auto view = shownRecordingView();
    view->loadUrl(false, url);
    // Before the page is announced: requested, but nothing to act on yet.
    QVERIFY(view->isbrowserStartInit());
    QVERIFY(!view->browserCanGoBack());
    // This call has to be dropped, not kept for later: the end of the test checks that
    // /second.html was never requested.
    view->navigateToUrl(pageUrl(QStringLiteral("/second.html")));
    // loadUrl reports nothing while it is still running; reports come once the event loop turns.
    QVERIFY(view->lines.isEmpty());

    // loadEnd is the last report in the order below, so the others have to be there once it is.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!view->linesOf(QStringLiteral("loadEnd")).isEmpty(), pageWaitMs());
    QCOMPARE(view->linesOf(QStringLiteral("loadEnd")),
             QStringList { QStringLiteral("loadEnd %1").arg(status) });
    QCOMPARE(view->linesOf(QStringLiteral("lifeSpan")),
             QStringList { QStringLiteral("lifeSpan true") });
    const QStringList order
        = { QStringLiteral("lifeSpan"), QStringLiteral("loadStart"), QStringLiteral("state"),
            QStringLiteral("url"),      QStringLiteral("title"),     QStringLiteral("progress 100"),
            QStringLiteral("loadEnd") };
    // The engine reports "progress 0" as soon as it starts: the full progress
    // is the one that follows the title.
    int previous = -1;
    // Each index must exceed the one before. Starting at -1 makes a missing report fail too, since
    // its index is also -1 and so never greater.
    for (const QString &word : order) {
        const int index = word.startsWith(QLatin1String("progress")) ? view->lines.indexOf(word)
                                                                     : view->firstIndexOf(word);
        QVERIFY2(index > previous,
                 qPrintable(word + QStringLiteral(" out of order: ")
                            + view->lines.join(QStringLiteral(" | "))));
        previous = index;
    }
    QCOMPARE(view->linesOf(QStringLiteral("url")).first(), QStringLiteral("url ") + url);
    QCOMPARE(view->title(), QStringLiteral("View fixture"));
    QCOMPARE(view->url(), url);
    QVERIFY(view->linesOf(QStringLiteral("progress")).contains(QStringLiteral("progress 100")));
    QVERIFY(m_service.requests(kHost, QStringLiteral("/second.html")).isEmpty());
    if (status == 200)
        QCOMPARE(m_service.requests(kHost, QStringLiteral("/view.html")).size(), 1);
    // Painting can lag behind loadEnd, so the pixel is polled until it has the fixture's colour.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        view->grab().toImage().pixelColor(10, 10) == QColor(0x1e, 0x8c, 0xc8), pageWaitMs());
    if (status == 200) {
        QVERIFY(!WebGallery::save(view->grab().toImage(), QStringLiteral("qcefview_fixture"))
                     .isEmpty());
    }
}

void TestQCefViewLoad::loadOutcomes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // the one outcome line, empty for none
    // The error line joins the code, the error text and the address.
    QTest::newRow("dropped") << "/dropped.html"
                             << "loadError -2 net::ERR_FAILED " + pageUrl("/dropped.html");
    // An error status with a body still counts as a finished load, so loadEnd is expected and not
    // loadError; the 404 is reported as 400.
    QTest::newRow("404 page") << "/missing.html"
                              << "loadEnd 400";
    QTest::newRow("stopped") << "/stalled.html" << QString();
}

void TestQCefViewLoad::loadOutcomes()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    m_service.setReply(kHost, QStringLiteral("/dropped.html"),
                       FakeReply().setAction(FakeReply::Drop));
    m_service.setReply(kHost, QStringLiteral("/missing.html"),
                       FakeReply()
                           .setStatus(404)
                           .addHeader("Content-Type", "text/html")
                           .setBody("<html><title>Not here</title><body style='background:"
                                    "#c83c1e'><h1>404 Not here</h1></body></html>"));
    m_service.setReply(kHost, QStringLiteral("/stalled.html"),
                       FakeReply().setAction(FakeReply::Stall));

    auto view = shownRecordingView();
    view->loadUrl(false, pageUrl(path));
    // The stalled reply never finishes by itself, so this row has to stop it and has no outcome
    // line to wait for.
    if (expected.isEmpty()) {
        WEB_TRY_VERIFY_WITH_TIMEOUT(view->firstIndexOf(QStringLiteral("loadStart")) >= 0,
                                    pageWaitMs());
        // Stopping only after the service has the request makes sure a load in progress is cut
        // off, not one that never left.
        WEB_TRY_VERIFY_WITH_TIMEOUT(m_service.requests(kHost, path).size() == 1, pageWaitMs());
        view->browserStopLoad();
        WEB_TRY_VERIFY_WITH_TIMEOUT(view->lines.contains(QStringLiteral("state 0 0 0")),
                                    pageWaitMs());
    } else {
        // Either outcome ends the wait, so a wrong one shows up in the comparison below and not as
        // a timeout.
        WEB_TRY_VERIFY_WITH_TIMEOUT(!view->linesOf(QStringLiteral("loadEnd")).isEmpty()
                                        || !view->linesOf(QStringLiteral("loadError")).isEmpty(),
                                    pageWaitMs());
    }
    if (path == QLatin1String("/missing.html")) {
        QVERIFY(
            !WebGallery::save(view->grab().toImage(), QStringLiteral("qcefview_404")).isEmpty());
    }
    // A later load's report fences anything the first would still send.
    view->navigateToUrl(pageUrl(QStringLiteral("/second.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        view->linesOf(QStringLiteral("loadEnd")).contains(QStringLiteral("loadEnd 200")),
        pageWaitMs());
    QStringList outcomes
        = view->linesOf(QStringLiteral("loadEnd")) + view->linesOf(QStringLiteral("loadError"));
    // Takes out one line, the fencing load's own. For the 404 row "loadEnd 400" and "loadEnd 200"
    // shrink to "loadEnd 400"; a second, unexpected "loadEnd 200" would stay and fail.
    outcomes.removeOne(QStringLiteral("loadEnd 200"));
    QCOMPARE(outcomes, expected.isEmpty() ? QStringList() : QStringList { expected });
}

void TestQCefViewLoad::historyActionsAndHtmlStrings()
{
    // A known text that lacks the fixture's words, so the wait after Copy cannot be met by what
    // was there earlier.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    auto view = shownRecordingView();
    view->loadUrl(false, pageUrl(QStringLiteral("/view.html")));
    // The number of loadEnd lines counts the steps of this test from 1 to 4. Waiting for the exact
    // number keeps one load from overlapping the next.
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 1, pageWaitMs());
    view->navigateToUrl(pageUrl(QStringLiteral("/second.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 2, pageWaitMs());
    QVERIFY(view->browserCanGoBack());
    QVERIFY(!view->browserCanGoForward());
    view->browserGoBack();
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->url(), pageUrl(QStringLiteral("/view.html")), pageWaitMs());
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 3, pageWaitMs());
    QVERIFY(view->browserCanGoForward());

    // Select all and copy reach the clipboard.
    view->triggerPageAction(QCefView::SelectAll);
    // Copy has to follow SelectAll, because it takes the page's current selection.
    view->triggerPageAction(QCefView::Copy);
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        QApplication::clipboard()->text().contains(QStringLiteral("Fixture words")), pageWaitMs());
    // Undo and Redo do nothing: typed text stays.
    QCOMPARE(mainPageScript(view.get(),
                            QStringLiteral("var f = document.getElementById('field');"
                                           "f.focus(); document.execCommand('insertText', "
                                           "false, 'ab'); f.value"))
                 .toString(),
             QStringLiteral("ab"));
    // insertText is an edit the page could undo, so a working Undo would empty the field and be
    // noticed.
    view->triggerPageAction(QCefView::Undo);
    view->triggerPageAction(QCefView::Redo);
    // The two markers are no actions and must leave the page as it is.
    view->triggerPageAction(QCefView::NoWebAction);
    view->triggerPageAction(QCefView::WebActionCount);
    QCOMPARE(mainPageScript(view.get(), QStringLiteral("document.getElementById('field').value"))
                 .toString(),
             QStringLiteral("ab"));

    // An HTML string becomes the document at the given address, fetched from nowhere.
    const QString address = pageUrl(QStringLiteral("/string.html"));
    view->navigateToString(
        QStringLiteral("<html><title>From a string</title><body>s</body></html>"), address);
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 4, pageWaitMs());
    // The string was not fetched over HTTP, so there is no status and the load ends with 0.
    QCOMPARE(view->linesOf(QStringLiteral("loadEnd")).last(), QStringLiteral("loadEnd 0"));
    QCOMPARE(mainPageScript(view.get(), QStringLiteral("location.href")).toString(), address);
    QCOMPARE(view->url(), address);
    QCOMPARE(view->title(), QStringLiteral("From a string"));
    QVERIFY(m_service.requests(kHost, QStringLiteral("/string.html")).isEmpty());

    // Beyond the engine's limit: a load error, not a cut page.
    const QString huge
        = QStringLiteral("<p>") + QString(QCefViewPage::kMaxHtmlAddressLength, QLatin1Char('x'));
    // The text is three characters longer than kMaxHtmlAddressLength, because of the leading <p>.
    view->navigateToString(huge, pageUrl(QStringLiteral("/huge.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!view->linesOf(QStringLiteral("loadError")).isEmpty(),
                                pageWaitMs());
    QCOMPARE(
        view->linesOf(QStringLiteral("loadError")),
        QStringList { "loadError -2 net::ERR_FAILED " + pageUrl(QStringLiteral("/huge.html")) });
    // The failed load leaves the address of the last page shown.
    QCOMPARE(view->url(), address);
}

// Both views open the same page, which calls window.open and then grows. The view that used
// loadUrl must report both; the one that got its address in the constructor must report neither,
// though it still announces its page.
void TestQCefViewLoad::popupAndSizeReachOnlyLoadUrlViews()
{
    m_service.setReply(kHost, QStringLiteral("/opener.html"),
                       FakeReply()
                           .addHeader("Content-Type", "text/html")
                           .setBody("<html><body><div id='grow' style='height:10px'></div><script>"
                                    "window.open('http://elsewhere.test/x?a=1');"
                                    "document.getElementById('grow').style.height='2000px';"
                                    "</script></body></html>"));
    const QString url = pageUrl(QStringLiteral("/opener.html"));
    auto constructed = shownRecordingView(url);
    auto loaded = shownRecordingView();
    loaded->loadUrl(false, url);
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        loaded->lines.contains(QStringLiteral("popup http://elsewhere.test/x?a=1")), pageWaitMs());
    // The page grows to 2000 pixels in a view 320 high, so its contents size has to change.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!loaded->linesOf(QStringLiteral("size")).isEmpty(), pageWaitMs());
    WEB_TRY_VERIFY_WITH_TIMEOUT(!constructed->linesOf(QStringLiteral("loadEnd")).isEmpty(),
                                pageWaitMs());
    // The constructed view's page did the same: a round trip to it fences its reports.
    QVERIFY(mainPageScript(constructed.get(), QStringLiteral("1")).isValid());
    // Delivers reports that are already queued, so an unwanted one would be in lines before the
    // checks.
    QCoreApplication::processEvents();
    QCOMPARE(constructed->linesOf(QStringLiteral("popup")), QStringList());
    QCOMPARE(constructed->linesOf(QStringLiteral("size")), QStringList());
    QCOMPARE(constructed->linesOf(QStringLiteral("lifeSpan")),
             QStringList { QStringLiteral("lifeSpan true") });
}

void TestQCefViewLoad::secondLoadUrlReplacesPageAndRelay()
{
    auto view = shownRecordingView();
    view->loadUrl(false, pageUrl(QStringLiteral("/view.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 1, pageWaitMs());
    // QPointer turns null when its object is destroyed, which shows the moment the first page and
    // its handler go.
    QPointer<QCefViewBrowserHandler> firstHandler(handlerOf(view.get()));
    QPointer<QWebEnginePage> firstPage(mainPageOf(view.get()));
    QVERIFY(firstPage);

    view->loadUrl(false, pageUrl(QStringLiteral("/second.html")));
    // No event loop runs between loadUrl and these checks, so the old handler and page must be
    // destroyed within the call and not by a deferred delete.
    QVERIFY(!firstHandler);
    QVERIFY(!firstPage);
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 2, pageWaitMs());
    // The lines belong to the view and outlive the page, so both announcements are there, one for
    // each loadUrl.
    QCOMPARE(view->linesOf(QStringLiteral("lifeSpan")).size(), 2);
    QCOMPARE(view->url(), pageUrl(QStringLiteral("/second.html")));

    // A view destroyed mid-load: its page goes with it and nothing arrives later.
    m_service.setReply(kHost, QStringLiteral("/slow.html"),
                       FakeReply().setDelay(300).setBody("<html>slow</html>"));
    {
        auto doomed = shownRecordingView();
        doomed->loadUrl(false, pageUrl(QStringLiteral("/slow.html")));
        // The request has reached the service, so the load is under way when the view goes.
        WEB_TRY_VERIFY_WITH_TIMEOUT(
            m_service.requests(kHost, QStringLiteral("/slow.html")).size() == 1, pageWaitMs());
        QPointer<QWebEnginePage> page(mainPageOf(doomed.get()));
        QVERIFY(page);
        // Destroying the view has to destroy its page at once, with no event loop in between.
        doomed.reset();
        QVERIFY(!page);
    }
    // The surviving view keeps working.
    view->navigateToUrl(pageUrl(QStringLiteral("/view.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 3, pageWaitMs());
}

void TestQCefViewLoad::pageWidgetPaintsTypesAndShowsNoMenu()
{
    auto view = shownRecordingView();
    view->loadUrl(false, pageUrl(QStringLiteral("/view.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 1, pageWaitMs());
    QVERIFY(view->getCefWinId() != 0);

    // Still painted and still typed into after the native id was taken.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        view->grab().toImage().pixelColor(10, 10) == QColor(0x1e, 0x8c, 0xc8), pageWaitMs());
    QWidget *input = nullptr;
    // The assignment inside the condition is tried again until the inner widget exists, and leaves
    // it in input.
    WEB_TRY_VERIFY_WITH_TIMEOUT((input = inputWidgetOf(view.get())) != nullptr, pageWaitMs());
    QCOMPARE(mainPageScript(view.get(),
                            QStringLiteral("document.getElementById('field').focus(); "
                                           "document.activeElement.id"))
                 .toString(),
             QStringLiteral("field"));
    // A marker text: if a plain key copied anything, this would be replaced.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    view->activateWindow();
    // Key events go to the inner widget, which needs the focus for the page's field to receive the
    // typing.
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("abc"));
    // Keys reach the page asynchronously, so the script is run again until the field holds the
    // three letters.
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        mainPageScript(view.get(), QStringLiteral("document.getElementById('field').value"))
            .toString(),
        QStringLiteral("abc"), pageWaitMs());
    // The C key only types: the clipboard keeps its text.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));

    // With words of the page selected, a plain C still leaves the clipboard
    // alone; Ctrl+C copies them.
    QCOMPARE(mainPageScript(view.get(),
                            QStringLiteral("document.activeElement.blur();"
                                           "window.keys = '';"
                                           "document.addEventListener('keydown',"
                                           " function (e) { window.keys += e.key; });"
                                           "getSelection().selectAllChildren("
                                           "document.getElementById('text'));"
                                           "getSelection().toString()"))
                 .toString(),
             QStringLiteral("Fixture words"));
    QTest::keyClick(input, Qt::Key_C);
    // Waiting until the page has seen the key gives a wrong copy time to happen; checking the
    // clipboard straight away could pass too early.
    WEB_TRY_COMPARE_WITH_TIMEOUT(mainPageScript(view.get(), QStringLiteral("window.keys")).toString(),
                                 QStringLiteral("c"), pageWaitMs());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    WEB_TRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QStringLiteral("Fixture words"),
                                 pageWaitMs());

    // A right click opens no menu.
    const QPoint inside(40, 60);
    QTest::mouseClick(input, Qt::RightButton, Qt::NoModifier, inside);
    // The page handles the click in its own process. Its answer to a script sent afterwards, and
    // then the queued events, give a menu time to open.
    QVERIFY(mainPageScript(view.get(), QStringLiteral("1")).isValid());
    QCoreApplication::processEvents();
    // An open menu is a top-level widget of its own. Hidden menus may exist, so only a visible one
    // fails the test.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!(qobject_cast<QMenu *>(widget) && widget->isVisible()), "a context menu opened");
}

void TestQCefViewLoad::filePagesTakeNoDrops_data()
{
    QTest::addColumn<bool>("filePage");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a page loaded from a file") << true << false;
    QTest::newRow("a page of the service") << false << true;
}

// A file dragged over a page loaded from a local file is refused there, so
// that page never reads what is dropped on it; other pages take drops.
void TestQCefViewLoad::filePagesTakeNoDrops()
{
    QFETCH(bool, filePage);
    QFETCH(bool, accepted);
    auto view = shownRecordingView();
    view->loadUrl(false, filePage ? QUrl::fromLocalFile(m_filePage).toString()
                                  : pageUrl(QStringLiteral("/view.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() == 1, pageWaitMs());
    // The drag is sent to the page's view widget itself, where the rule has to act.
    auto *pageWidget = view->findChild<QWebEngineView *>();
    QVERIFY(pageWidget);

    QMimeData dragged;
    // Only the address is dragged; the file it names is not read here.
    dragged.setUrls({ QUrl::fromLocalFile(m_files.filePath(QStringLiteral("other.html"))) });
    QDragEnterEvent enter(QPoint(40, 60), Qt::CopyAction, &dragged, Qt::LeftButton,
                          Qt::NoModifier);
    // Starts as refused, so an accepted event can only come from the widget's handling.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(pageWidget, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Ends the drag that the enter event began, so the view is not destroyed in the middle of one.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(pageWidget, &leave);
}

TOVANE_WEB_TEST_MAIN(TestQCefViewLoad)

#include "tst_qcefview_load.moc"
