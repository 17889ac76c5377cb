/*
 * Loads a captcha page in a web engine view against a fake HTTP service and checks which frames
 * get the bridge object, what their calls carry to the view, and where events sent back run. Calls
 * go from page script through the page's bridge client to BridgeView, which records them;
 * triggerEvent and broadcastEvent go the other way and run script text in frames. The service and
 * the temporary directory last for the whole run, while each test gets a new view with empty
 * records. Calls arrive asynchronously, so checks that nothing arrived mostly send a marker behind
 * the refused input and wait for the marker first.
 */
#include "bridgemessage.h"
#include "bridgeview.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "pagecase.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefevent.h"
#include "webfixtures.h"
#include "webgallery.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// The page bridge in a page: the captcha kind's object, its calls, the safe
// page test, frames and events.
class TestBridgeFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs init and cleanup around each test function and, in data-driven tests, around
    // each row, so a row cannot see calls recorded in the row before it.
    void init();
    void cleanup();
    void objectHoldsTheKindsFunctionsReadOnly();
    void pageTestBindsOnlyServicePagesByPath_data();
    void pageTestBindsOnlyServicePagesByPath();
    void argumentsArriveTyped();
    void callsBeforeTheChannelArriveInOrder();
    void innerFrameHasItsOwnObjectAndId();
    void eventsRunInTheKindsFrames();
    void forgedMessagesAchieveNothing();
    void localPageFrameHoldsTheBridge();
    void sandboxedFrameOfALocalPageGetsNoBridge_data();
    void sandboxedFrameOfALocalPageGetsNoBridge();
    void sandboxedFrameOfItsOwnOriginGetsNoBridge_data();
    void sandboxedFrameOfItsOwnOriginGetsNoBridge();
    void queryIdsOutsideTheCountAreRefused();
    void framesStayUntilANewDocument();
    void reopenedFrameDocumentLeavesTheBridge();
    void callsOfTheWrongShapeAreRefusedWhole_data();
    void callsOfTheWrongShapeAreRefusedWhole();

private:
    // The suffix is appended as it is, so a query has to bring its own "?".
    QString captchaUrl(const QString &suffix = QString()) const;
    // Built in init and dropped in cleanup, so it is null while initTestCase and cleanupTestCase
    // run.
    std::unique_ptr<BridgeView> m_view;
    // Plays the hosts the pages are loaded from and is also what the written proxy settings point
    // to, so invented host names such as pages.example need no name lookup.
    FakeService m_service;
    // Holds the local copy of the captcha page for the file: tests and the Debug.log of the
    // refusal test.
    QTemporaryDir m_files;
    AppContext m_context;
    // Unbound until callsOfTheWrongShapeAreRefusedWhole needs it; a null thread means not bound
    // yet. Its thread and writer are deleted by hand in cleanupTestCase.
    LogCapture m_log;
};

using namespace PageCase;

QString TestBridgeFrame::captchaUrl(const QString &suffix) const
{
    return QStringLiteral("http://") + kHost + kCaptchaPath + suffix;
}

// The service has to be started before the proxy settings are written, because they hold the port
// it runs on. Every page a test loads over HTTP is registered here, before the first view exists.
void TestBridgeFrame::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    // The same page body is served under several addresses, so when one address binds and another
    // does not, the address makes the difference and not the content.
    const QString page = QStringLiteral("CaptchaPlatformIndex.html");
    QVERIFY(WebFixtures::serve(&m_service, kHost, kCaptchaPath, page));
    // Served under the lower-case path as well, so that the "lower case" row loads a real page and
    // tests the spelling of the path rather than a failed load.
    QVERIFY(
        WebFixtures::serve(&m_service, kHost, QStringLiteral("/captcha/") + page.toLower(), page));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/plain.html"), page));
    QVERIFY(WebFixtures::serve(&m_service, QStringLiteral("pages.example"), kCaptchaPath, page));
    // Where a browser goes for "http://pages.example\@<service host><path>".
    QVERIFY(WebFixtures::serve(&m_service, QStringLiteral("pages.example"),
                               QStringLiteral("/@") + kHost + kCaptchaPath, page));
    // Where the inner frame goes in innerFrameHasItsOwnObjectAndId: a page of the same host under
    // another name.
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/captcha/other.html"),
                               QStringLiteral("solid.html")));
    // writeTo gives an empty result on failure; the tests of local pages build their file:
    // addresses from this copy.
    QVERIFY(!WebFixtures::writeTo(m_files.path(), page).isEmpty());

    // A site that registers with the relay from a sandboxed frame, claiming a
    // local page of the captcha kind, then calls and queries through it.
    const QByteArray forge
        = "<script>"
          "var channel = new MessageChannel();"
          "window.top.postMessage({ tovaneBridgeConnect: true }, '*', [channel.port2]);"
          "channel.port1.postMessage({ op: 'register', frame: 4242, kinds: ['QCaptchaPlatform'],"
          " address: 'file:///forged/CaptchaPlatformIndex.html' });"
          "channel.port1.postMessage({ op: 'invoke', message: { name:"
          " 'QCefClient#InvokeMethodNotify', entries: [['int', 4242],"
          " ['string', 'CaptchaPlatform'], ['string', 'slot_setToken'],"
          " ['string', 'forged']] } });"
          "channel.port1.postMessage({ op: 'query', id: 1, request: 'forged' });"
          "window.top.postMessage('forged', '*');"
          "</script>";
    const auto html = [](const QByteArray &body) {
        return FakeReply().addHeader("Content-Type", "text/html").setBody(body);
    };
    const QString site = QStringLiteral("pages.example");
    m_service.setReply(site, QStringLiteral("/forge.html"), html(forge));
    m_service.setReply(site, QStringLiteral("/forge-sandboxed.html"),
                       html(forge).addHeader("Content-Security-Policy", "sandbox allow-scripts"));
    // The forging script is placed inside a double-quoted srcdoc attribute. That works because the
    // script uses single quotes throughout; one double quote in it would end the attribute early.
    QByteArray maker = "<iframe sandbox='allow-scripts' srcdoc=\"" + forge + "\"></iframe>";
    m_service.setReply(site, QStringLiteral("/maker.html"), html(maker));
    // A page of the kind sandboxed by its own header: no element shows it.
    m_service.setReply(kHost, QStringLiteral("/captcha/sandboxed/") + page,
                       html(WebFixtures::page(page))
                           .addHeader("Content-Security-Policy", "sandbox allow-scripts"));
    // A main-frame navigation that never commits: the document stays.
    m_service.setReply(kHost, QStringLiteral("/captcha/nothing"), FakeReply().setStatus(204));
}

// Runs after the last cleanup, when no view is left to make requests. The log part is skipped when
// the refusal test did not run, for instance when a single other test was picked on the command
// line. The application context is cleared before the log objects are deleted, so that they are
// not reached through it afterwards.
void TestBridgeFrame::cleanupTestCase()
{
    m_service.stop();
    if (m_log.thread) {
        CommonFun::setAppContext(nullptr);
        delete m_log.thread;
        delete m_log.writer;
    }
}

// The view is shown because one test compares a painted pixel at (15, 200), which must lie inside
// the 480 by 360 area.
void TestBridgeFrame::init()
{
    m_view = std::make_unique<BridgeView>();
    m_view->resize(480, 360);
    m_view->show();
}

// Destroys the view now rather than when the next init replaces it, so that the last one is gone
// before the service stops.
void TestBridgeFrame::cleanup()
{
    m_view.reset();
}

// Covers the object as the page sees it: its names, its resistance to assignment, one call out to
// the view and one event back in.
void TestBridgeFrame::objectHoldsTheKindsFunctionsReadOnly()
{
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    // Object.keys keeps the order of the properties, so this fixes the order of the functions as
    // well as their names.
    QCOMPARE(m_view->run(QStringLiteral("JSON.stringify(Object.keys(imJsInterface))")).toString(),
             QStringLiteral("[\"slot_setToken\",\"slot_cancelToken\",\"getAuthList\","
                            "\"startSetCaptchaTokenUI\",\"startCancelCaptchaTokenUI\","
                            "\"startSetTicketUI\"]"));
    // typeof yields "undefined" for a missing name instead of throwing. The last two words show
    // that the channel's own globals are not visible to the page.
    QCOMPARE(m_view
                 ->run(QStringLiteral("typeof QCefQuery + ' ' + typeof QCefQueryCancel + ' ' "
                                      "+ typeof qt + ' ' + typeof QWebChannel"))
                 .toString(),
             QStringLiteral("function function undefined undefined"));
    // Sloppy assignments change nothing; strict ones throw.
    QCOMPARE(m_view
                 ->run(QStringLiteral("var before = imJsInterface.slot_setToken;"
                                      "imJsInterface.slot_setToken = 1; imJsInterface = 2;"
                                      "imJsInterface.slot_setToken === before"))
                 .toBool(),
             true);
    // Writes to a function of the object; the check after it replaces the object itself on window.
    // In strict mode a write to a read-only property throws a TypeError, so a result of "set"
    // would mean that the write went through.
    QCOMPARE(m_view
                 ->run(QStringLiteral("(function () { 'use strict'; try {"
                                      " imJsInterface.getAuthList = 1; return 'set'; }"
                                      " catch (e) { return e.name; } })()"))
                 .toString(),
             QStringLiteral("TypeError"));
    QCOMPARE(m_view
                 ->run(QStringLiteral("(function () { 'use strict'; try {"
                                      " window.imJsInterface = 1; return 'set'; }"
                                      " catch (e) { return e.name; } })()"))
                 .toString(),
             QStringLiteral("TypeError"));
    // An unknown name is a script error and sends nothing; a known one sends.
    QCOMPARE(m_view
                 ->run(QStringLiteral("try { imJsInterface.slot_praise('x'); 'called' }"
                                      " catch (e) { e.name }"))
                 .toString(),
             QStringLiteral("TypeError"));
    // The returned true tells the page that the call was taken. Its arrival in the view comes
    // later, which is why the record is polled next.
    QCOMPARE(m_view->run(QStringLiteral("imJsInterface.slot_setToken('token')")).toBool(), true);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_setToken")).size(), 1,
                                 pageWaitMs());
    // The slot_praise attempt came before slot_setToken, whose call has arrived by now, so an
    // empty record means that nothing was sent for the unknown name.
    QVERIFY(m_view->callsOf(QStringLiteral("slot_praise")).isEmpty());
    const BridgeView::Call call = m_view->callsOf(QStringLiteral("slot_setToken")).first();
    QCOMPARE(call.arguments, QVariantList { QStringLiteral("token") });
    QVERIFY(call.frameId > 0);
    // Calls carry the id of the main browser, as the handler that lives below the view reports it.
    QCOMPARE(call.browserId, m_view->findChild<QCefViewBrowserHandler *>()->MainBrowserId());

    // What the page shows it received, for a person to look at.
    QCefEvent event("CaptchaPlatformEvent");
    // jsContents is script text that runs in the receiving frame; note() there adds its text to
    // the page's received array, which the tests read back.
    event.setStringProperty("jsContents", QStringLiteral("note('event: hello from TovaneIM')"));
    QVERIFY(m_view->broadcastEvent(QStringLiteral("CaptchaPlatform"), event));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("received.length")).toInt(), 1,
                                 pageWaitMs());
    // Painted: the page marks its left edge once it received something.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        m_view->grab().toImage().pixelColor(15, 200) == QColor(0x1e, 0x8c, 0xc8), pageWaitMs());
    QVERIFY(!WebGallery::save(m_view->grab().toImage(), QStringLiteral("bridge_captcha_page"))
                 .isEmpty());
}

// A row that binds must get all three globals and record calls; a row that does not must get none
// of either.
void TestBridgeFrame::pageTestBindsOnlyServicePagesByPath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("binds");
    QTest::newRow("path") << captchaUrl() << true;
    // A local page binds without the service's host in its address.
    QTest::newRow("file page") << QUrl::fromLocalFile(
                                      m_files.filePath(QStringLiteral("CaptchaPlatformIndex.html")))
                                      .toString()
                               << true;
    // The page's name stands in the query here and in the fragment in the next row, while the path
    // is /plain.html: neither part counts for the match.
    QTest::newRow("query") << QStringLiteral("http://") + kHost
            + QStringLiteral("/plain.html?page=CaptchaPlatformIndex.html")
                           << false;
    QTest::newRow("fragment") << QStringLiteral("http://") + kHost
            + QStringLiteral("/plain.html#CaptchaPlatformIndex.html")
                              << false;
    // Here the path is the right one and the host is not, so the path alone does not bind a web
    // page.
    QTest::newRow("outside host") << QStringLiteral("http://pages.example") + kCaptchaPath << false;
    // Typed into the page (QUrl would move the "\" into the user part): the
    // engine ends the authority there, so the page is pages.example's.
    QTest::newRow("backslash in the authority")
        << QStringLiteral("script:http://pages.example\\@") + kHost + kCaptchaPath << false;
    // The name differs from the binding one in case alone: the comparison is case-sensitive.
    QTest::newRow("lower case") << QStringLiteral("http://") + kHost
            + QStringLiteral("/captcha/captchaplatformindex.html")
                                << false;
    QTest::newRow("sandboxed by its header")
        << QStringLiteral("http://") + kHost
            + QStringLiteral("/captcha/sandboxed/CaptchaPlatformIndex.html")
        << false;
}

// Rows that start with "script:" load a plain page first and let that page navigate; the others
// are loaded by the view. Both ways end in the same checks.
void TestBridgeFrame::pageTestBindsOnlyServicePagesByPath()
{
    QFETCH(QString, url);
    QFETCH(bool, binds);
    if (url.startsWith(QLatin1String("script:"))) {
        // Navigated by the page itself: the address reaches the engine as written.
        QVERIFY(m_view->loadAndWait(QStringLiteral("http://") + kHost
                                    + QStringLiteral("/plain.html")));
        // Taken before the navigation, so that the wait below cannot be satisfied by the load of
        // the plain page that has just ended.
        const int ends = m_view->loadEnds;
        // Wrapping the address in a JSON array lets the JSON writer quote it and escape the
        // backslash. The script then reads element 0 and gets back exactly the text after
        // "script:".
        const QJsonArray address { url.mid(int(qstrlen("script:"))) };
        m_view->run(QStringLiteral("location.href = %1[0]; 1")
                        .arg(QString::fromUtf8(QJsonDocument(address).toJson(QJsonDocument::Compact))));
        // Needs both a further load end and the new host, so the checks that follow look at the
        // page of pages.example and not at the plain page still in place.
        WEB_TRY_VERIFY_WITH_TIMEOUT(m_view->loadEnds > ends
                                        && m_view->run(QStringLiteral("location.host")).toString()
                                            == QLatin1String("pages.example"),
                                    pageWaitMs());
        // This route does not go through loadAndWait, so the bridge has to be waited for here.
        // Without it, "undefined" could just mean that the bridge was not ready yet.
        WEB_TRY_VERIFY_WITH_TIMEOUT(
            static_cast<QCefViewPage *>(m_view->page())->bridgeClient()->isDocumentConnected(),
            pageWaitMs());
    } else {
        QVERIFY(m_view->loadAndWait(url));
    }
    const QString expected = binds ? QStringLiteral("object function function")
                                   : QStringLiteral("undefined undefined undefined");
    // All three names are read in one script and compared as one text, so a page that got a part
    // of the bridge fails in both kinds of row.
    QCOMPARE(m_view
                 ->run(QStringLiteral("typeof window.imJsInterface + ' ' + typeof QCefQuery"
                                      " + ' ' + typeof QCefQueryCancel"))
                 .toString(),
             expected);
    // The captcha page calls startSetTicketUI by itself while it loads, so a bound page has left
    // calls in the record and an unbound one has left none.
    QCOMPARE(m_view->callsOf(QStringLiteral("startSetTicketUI")).isEmpty(), !binds);
}

// Fixes how script values become variants: 7 stays an int, 7.5 is a double, and 2147483648, one
// above the largest 32-bit int, becomes a double too. null, undefined, an object, an array and a
// function each arrive as the int 0, so later arguments keep their positions.
void TestBridgeFrame::argumentsArriveTyped()
{
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    QCOMPARE(m_view
                 ->run(QStringLiteral("[imJsInterface.getAuthList(true, 7, 7.5, 2147483648, 'a',"
                                      " null, undefined, {}, [], function () {}),"
                                      " imJsInterface.slot_cancelToken()].join()"))
                 .toString(),
             QStringLiteral("true,true"));
    // slot_cancelToken was called second and calls arrive in order, so once it is there the
    // getAuthList call is recorded and first() has an element.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_cancelToken")).size(), 1,
                                 pageWaitMs());
    const QVariantList arguments = m_view->callsOf(QStringLiteral("getAuthList")).first().arguments;
    const QVariantList expected { true, 7, 7.5, 2147483648.0, QStringLiteral("a"), 0, 0, 0, 0, 0 };
    QCOMPARE(arguments, expected);
    // The types are compared separately because QVariant equality converts between numbers: 7 and
    // 7.0 count as equal, so the list comparison alone would miss an int that arrived as a double.
    const QList<int> types { QMetaType::Bool,   QMetaType::Int,     QMetaType::Double,
                             QMetaType::Double, QMetaType::QString, QMetaType::Int,
                             QMetaType::Int,    QMetaType::Int,     QMetaType::Int,
                             QMetaType::Int };
    for (int index = 0; index < types.size(); ++index)
        QCOMPARE(arguments.at(index).userType(), types.at(index));
    // A call without arguments arrives with an empty list and no filler values.
    QVERIFY(m_view->callsOf(QStringLiteral("slot_cancelToken")).first().arguments.isEmpty());
}

// The page makes these calls on its own while it loads; the test does nothing but load it and
// wait.
void TestBridgeFrame::callsBeforeTheChannelArriveInOrder()
{
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("startSetTicketUI")).size(), 3,
                                 pageWaitMs());
    // The second argument is a counter from 1, so position 0 must hold ("early", 1) and position 2
    // ("early", 3). A call that was lost, doubled or swapped breaks this.
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(m_view->callsOf(QStringLiteral("startSetTicketUI")).at(index).arguments,
                 (QVariantList { QStringLiteral("early"), index + 1 }));
    }
}

void TestBridgeFrame::innerFrameHasItsOwnObjectAndId()
{
    // With withFrame=1 the page also holds a frame with the element id "inner" that makes the same
    // early calls, which gives 3 + 3 = 6.
    QVERIFY(m_view->loadAndWait(captchaUrl(QStringLiteral("?withFrame=1"))));
    // Each frame's early calls carry its own id.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("startSetTicketUI")).size(), 6,
                                 pageWaitMs());
    // A set folds the six calls into the distinct ids behind them. Two must remain, one for each
    // frame.
    QSet<int> ids;
    for (const BridgeView::Call &call : m_view->callsOf(QStringLiteral("startSetTicketUI")))
        ids << call.frameId;
    QCOMPARE(ids.size(), 2);
    QVERIFY(m_view
                ->run(QStringLiteral("document.getElementById('inner').contentWindow"
                                     ".imJsInterface !== window.imJsInterface"))
                .toBool());
    QVERIFY(m_view
                ->run(QStringLiteral("document.getElementById('inner').contentWindow"
                                     ".imJsInterface.slot_setToken('inner')"))
                .toBool());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_setToken")).size(), 1,
                                 pageWaitMs());
    const int innerId = m_view->callsOf(QStringLiteral("slot_setToken")).first().frameId;
    QVERIFY(ids.contains(innerId));
    // The set has exactly two ids and innerId is one of them, both checked above, so find_if
    // always finds the other and the dereference is valid.
    const int mainId
        = *std::find_if(ids.cbegin(), ids.cend(), [&](int id) { return id != innerId; });

    // One frame's event runs there only.
    QCefEvent event("CaptchaPlatformEvent");
    event.setStringProperty("jsContents", QStringLiteral("note('to inner')"));
    QVERIFY(m_view->triggerEvent(innerId, QStringLiteral("CaptchaPlatform"), event));
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        m_view
            ->run(QStringLiteral("document.getElementById('inner').contentWindow.received"
                                 ".join()"))
            .toString(),
        QStringLiteral("to inner"), pageWaitMs());
    // The inner frame has received its event by now, so an empty list here shows that the event
    // did not go to the main frame too.
    QCOMPARE(m_view->run(QStringLiteral("received.join()")).toString(), QString());

    // Broadcast: every captcha frame.
    event.setStringProperty("jsContents", QStringLiteral("note('to all')"));
    // The same event object is used again; setting jsContents replaced its text, so the inner
    // frame ends with "to inner,to all" and the main frame with "to all".
    QVERIFY(m_view->broadcastEvent(QStringLiteral("CaptchaPlatform"), event));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("received.join()")).toString(),
                                 QStringLiteral("to all"), pageWaitMs());
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        m_view
            ->run(QStringLiteral("document.getElementById('inner').contentWindow.received"
                                 ".join()"))
            .toString(),
        QStringLiteral("to inner,to all"), pageWaitMs());

    // The inner frame navigates away: its id is gone, the main frame's stays.
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    // Confirms that the id is known first; otherwise the wait for its removal below would pass
    // without proving anything.
    QVERIFY(client->hasFrame(innerId));
    m_view->run(QStringLiteral("document.getElementById('inner').src = 'other.html'; 1"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!client->hasFrame(innerId), pageWaitMs());
    // An event for an id that is gone is refused with false, while the id of the main frame still
    // takes one.
    QVERIFY(!m_view->triggerEvent(innerId, QStringLiteral("CaptchaPlatform"), event));
    QVERIFY(m_view->triggerEvent(mainId, QStringLiteral("CaptchaPlatform"), event));
}

// The return value tells whether an event was passed on, not whether its script ran. Without a
// browser, with an empty kind or with an unknown frame id it is false; a kind that no frame has
// still gives true, as NoSuchKind shows below.
void TestBridgeFrame::eventsRunInTheKindsFrames()
{
    QCefEvent event("CaptchaPlatformEvent");
    event.setStringProperty("jsContents", QStringLiteral("note('ran')"));
    // No browser yet.
    QVERIFY(!m_view->broadcastEvent(QStringLiteral("CaptchaPlatform"), event));
    QVERIFY(!m_view->triggerEvent(1, QStringLiteral("CaptchaPlatform"), event));
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    QVERIFY(!m_view->broadcastEvent(QString(), event));
    QVERIFY(!m_view->triggerEvent(12345, QStringLiteral("CaptchaPlatform"), event));

    // A number "jsContents" and a tag of no kind run nothing; the marker after
    // them shows they were handled before it.
    QCefEvent number("CaptchaPlatformEvent");
    number.setIntProperty("jsContents", 5);
    QVERIFY(m_view->broadcastEvent(QStringLiteral("CaptchaPlatform"), number));
    QVERIFY(m_view->broadcastEvent(QStringLiteral("NoSuchKind"), event));
    QCefEvent marker("CaptchaPlatformEvent");
    marker.setStringProperty("jsContents", QStringLiteral("note('marker')"));
    QVERIFY(m_view->broadcastEvent(QStringLiteral("CaptchaPlatform"), marker));
    // The exact text matters: had either earlier event run its script, there would be an entry
    // before "marker".
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("received.join()")).toString(),
                                 QStringLiteral("marker"), pageWaitMs());
}

// Tries several ways around the page functions: the call event with an unknown method, the call
// event with a kind the page does not have, a relay registration posted by the main frame, and
// finally messages given straight to the client.
void TestBridgeFrame::forgedMessagesAchieveNothing()
{
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    // The page's world dispatches the bridge's own call event with a method of
    // no kind, and posts a relay request from the main frame itself.
    m_view->run(QStringLiteral(
        "window.seen = 0;"
        "window.addEventListener('message', function () { ++window.seen; });"
        "window.dispatchEvent(new CustomEvent('tovanebridgecall', { detail: JSON.stringify("
        " { op: 'invoke', kind: 'QCaptchaPlatform', method: 'forged', args: [] }) }));"
        "window.dispatchEvent(new CustomEvent('tovanebridgecall', { detail: JSON.stringify("
        " { op: 'invoke', kind: 'QOther', method: 'slot_setToken', args: [] }) }));"
        "var channel = new MessageChannel();"
        "window.postMessage({ tovaneBridgeConnect: true }, '*', [channel.port2]);"
        "channel.port1.postMessage({ op: 'register', frame: 77, kinds: ['QCaptchaPlatform'],"
        " address: location.href });"
        "channel.port1.postMessage({ op: 'invoke', message: { name:"
        " 'QCefClient#InvokeMethodNotify', entries: [['int', 77], ['string', 'CaptchaPlatform'],"
        " ['string', 'slot_setToken']] } });"
        "imJsInterface.slot_cancelToken('marker'); 1"));
    // The marker is sent after both call events in the same script, so its arrival shows that
    // those two were dealt with.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_cancelToken")).size(), 1,
                                 pageWaitMs());
    QVERIFY(m_view->callsOf(QStringLiteral("forged")).isEmpty());
    QVERIFY(m_view->callsOf(QStringLiteral("slot_setToken")).isEmpty());
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    QVERIFY(!client->hasFrame(77));
    // The one id left is the main frame's own registration.
    QCOMPARE(client->frameIds().size(), 1);
    // The relay request never reached the page's own listener either.
    QCOMPARE(m_view->run(QStringLiteral("window.seen")).toInt(), 0);

    // On the channel itself: a frame the view never saw registered, and a
    // method its kind does not hold, are refused.
    const int frameId = client->frameIds().constFirst();
    // Builds the message an ordinary page call turns into, with frame id, kind and method in this
    // order, and hands it to the client directly. The refusals below are therefore the client's
    // own and owe nothing to the script in the page.
    const auto callFrom = [client](int frame, const QString &method) {
        BridgeMessage message(QString::fromLatin1(BridgeMessage::kInvokeMethodNotify),
                              { frame, QStringLiteral("CaptchaPlatform"), method });
        client->InvokeMethodNotify(message.toJson().toObject());
    };
    // One frame is registered at this point, so the id after its own belongs to nobody.
    callFrom(frameId + 1, QStringLiteral("getAuthList"));
    callFrom(frameId, QStringLiteral("slot_praise"));
    // The same method as in the first refused call, now from the registered frame. It also serves
    // as the marker: a count of 1 with this frame's id means that the other two were dropped.
    callFrom(frameId, QStringLiteral("getAuthList"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("getAuthList")).size(), 1,
                                 pageWaitMs());
    QCOMPARE(m_view->callsOf(QStringLiteral("getAuthList")).first().frameId, frameId);
    QVERIFY(m_view->callsOf(QStringLiteral("slot_praise")).isEmpty());
}

void TestBridgeFrame::localPageFrameHoldsTheBridge()
{
    // A local page's local frame of a kind: its own object, its own id.
    const QString page = m_files.filePath(QStringLiteral("CaptchaPlatformIndex.html"));
    // The query is added to the finished address text. Given to fromLocalFile, the "?" would
    // become an encoded part of the file name.
    QVERIFY(
        m_view->loadAndWait(QUrl::fromLocalFile(page).toString() + QStringLiteral("?withFrame=1")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("startSetTicketUI")).size(), 6,
                                 pageWaitMs());
    QSet<int> ids;
    for (const BridgeView::Call &call : m_view->callsOf(QStringLiteral("startSetTicketUI")))
        ids << call.frameId;
    QCOMPARE(ids.size(), 2);
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    // The client's own list agrees with the ids seen in the calls: the local main frame and its
    // local inner frame.
    QCOMPARE(client->frameIds().size(), 2);
}

void TestBridgeFrame::sandboxedFrameOfALocalPageGetsNoBridge_data()
{
    // Any text here makes the test put a sandbox attribute on the frame. The rows with a null
    // string rely on the site to do the sandboxing, by its header or by a frame it makes itself.
    QTest::addColumn<QString>("frame"); // the iframe the local page adds
    QTest::addColumn<QString>("path");
    QTest::newRow("sandbox attribute") << "sandbox"
                                       << "/forge.html";
    QTest::newRow("sandbox header") << QString() << "/forge-sandboxed.html";
    QTest::newRow("sandboxed frame the site makes") << QString() << "/maker.html";
}

void TestBridgeFrame::sandboxedFrameOfALocalPageGetsNoBridge()
{
    QFETCH(QString, frame);
    QFETCH(QString, path);
    const QString page = m_files.filePath(QStringLiteral("CaptchaPlatformIndex.html"));
    QVERIFY(m_view->loadAndWait(QUrl::fromLocalFile(page).toString()));
    // Waits for the local page's own three calls, so that its bridge is known to work before the
    // foreign frame is added.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("startSetTicketUI")).size(), 3,
                                 pageWaitMs());
    // The listener is in place before the frame is added, so the frame's message cannot be missed.
    // An empty first argument turns the condition into if (''), which is false and leaves the
    // attribute off.
    m_view->run(QStringLiteral("window.addEventListener('message', function (event) {"
                               " if (event.data === 'forged') window.forged = true; });"
                               "var frame = document.createElement('iframe');"
                               "if ('%1') frame.setAttribute('sandbox', 'allow-scripts');"
                               "frame.src = 'http://pages.example%2';"
                               "document.body.appendChild(frame); 1")
                    .arg(frame, path));
    // Posting 'forged' to the top window is the last statement of the forging script. Seeing it
    // proves that the script ran to its end, so the checks below do not pass merely because the
    // frame failed to load.
    WEB_TRY_VERIFY_WITH_TIMEOUT(m_view->run(QStringLiteral("window.forged === true")).toBool(),
                                pageWaitMs());
    // A call of the page itself, after the frame's: the frame's went first.
    m_view->run(QStringLiteral("imJsInterface.slot_cancelToken('marker'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_cancelToken")).size(), 1,
                                 pageWaitMs());
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    // 4242 is the frame id that the forging script claims in its registration and in its call.
    QVERIFY(!client->hasFrame(4242));
    QCOMPARE(client->frameIds().size(), 1);
    QVERIFY(m_view->callsOf(QStringLiteral("slot_setToken")).isEmpty());
    // The script also sent a query over its channel, and that must not show up either.
    QVERIFY(m_view->queries.isEmpty());
}

void TestBridgeFrame::sandboxedFrameOfItsOwnOriginGetsNoBridge_data()
{
    // "local" loads the file copy and "web" the served page; the flags become the value of the
    // frame's sandbox attribute.
    QTest::addColumn<QString>("page"); // "local" or "web"
    QTest::addColumn<QString>("flags");
    // With allow-same-origin alone the frame keeps its origin but runs no script of its own; with
    // allow-scripts added it has both. Each case is tried for a local and a served page.
    QTest::newRow("local, same origin only") << "local" << "allow-same-origin";
    QTest::newRow("local, scripts and same origin") << "local" << "allow-scripts allow-same-origin";
    QTest::newRow("web, same origin only") << "web" << "allow-same-origin";
    QTest::newRow("web, scripts and same origin") << "web" << "allow-scripts allow-same-origin";
}

// A sandboxed frame keeps the origin of its address when it is allowed to:
// the bridge refuses it all the same, whatever its flags.
void TestBridgeFrame::sandboxedFrameOfItsOwnOriginGetsNoBridge()
{
    QFETCH(QString, page);
    QFETCH(QString, flags);
    const QString address = page == QLatin1String("local")
        ? QUrl::fromLocalFile(m_files.filePath(QStringLiteral("CaptchaPlatformIndex.html")))
              .toString()
        : captchaUrl();
    QVERIFY(m_view->loadAndWait(address));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("startSetTicketUI")).size(), 3,
                                 pageWaitMs());
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    // The starting count is fixed at one, so a later count of two means that exactly one of the
    // two added frames registered.
    QCOMPARE(client->frameIds().size(), 1);
    // The sandboxed frame, then, once it has loaded, a plain one of the same
    // page: its registration fences the sandboxed one's.
    m_view->run(QStringLiteral("var boxed = document.createElement('iframe');"
                               "boxed.setAttribute('sandbox', '%1');"
                               "boxed.onload = function () {"
                               " var plain = document.createElement('iframe');"
                               " plain.src = 'CaptchaPlatformIndex.html?plain=1';"
                               " document.body.appendChild(plain); };"
                               "boxed.src = 'CaptchaPlatformIndex.html?boxed=1';"
                               "document.body.appendChild(boxed); 1")
                    .arg(flags));
    // Waits for at least two instead of exactly two: if the sandboxed frame registered as well,
    // the wait still ends and the exact comparison below reports the real number.
    WEB_TRY_VERIFY_WITH_TIMEOUT(client->frameIds().size() >= 2, pageWaitMs());
    WEB_TRY_VERIFY_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("startSetTicketUI")).size() >= 6,
                                pageWaitMs());
    // Two frames, the main and the plain one, with three early calls each make six. A bridge in
    // the sandboxed frame would raise the first number to three.
    QCOMPARE(client->frameIds().size(), 2);
    QCOMPARE(m_view->callsOf(QStringLiteral("startSetTicketUI")).size(), 6);
}

// The page's world can send the call event itself: query ids it could never
// have counted to are refused and hold none of the page's query places.
void TestBridgeFrame::queryIdsOutsideTheCountAreRefused()
{
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    // The ids cover fractions, zero, a negative, a text, null and numbers too large for an int:
    // Math.pow(2, 31) is 2147483648, one above the largest. The genuine query comes last in the
    // same script, so it reaches the view after anything the forged ones might have caused.
    m_view->run(QStringLiteral(
        "[1e300, -5, 0, Math.pow(2, 31), 2.5, Math.pow(2, 53), '7', null].forEach(function (id) {"
        " window.dispatchEvent(new CustomEvent('tovanebridgecall', { detail: JSON.stringify("
        "  { op: 'query', id: id, request: 'forged ' + id }) })); });"
        "QCefQuery({ request: 'counted' }); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 1, pageWaitMs());
    // One more round trip: nothing else follows.
    QVERIFY(m_view->run(QStringLiteral("QCefQuery({ request: 'second' }) > 0")).toBool());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->queries.size(), 2, pageWaitMs());
    // The order is checked as well: both genuine queries arrived as they were made, with none of
    // the "forged" requests before or between them.
    QCOMPARE(m_view->queries.at(0).reqeust(), QStringLiteral("counted"));
    QCOMPARE(m_view->queries.at(1).reqeust(), QStringLiteral("second"));
}

// A main-frame navigation that never commits (a reply without content)
// leaves the document and its frames as they were: their calls still reach
// the view.
void TestBridgeFrame::framesStayUntilANewDocument()
{
    QVERIFY(m_view->loadAndWait(captchaUrl(QStringLiteral("?withFrame=1"))));
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    WEB_TRY_COMPARE_WITH_TIMEOUT(client->frameIds().size(), 2, pageWaitMs());
    // A copy of the ids, compared once after the navigation that changes nothing and once after
    // the one that replaces the document.
    const QList<int> before = client->frameIds();
    // The spy is attached before the navigation starts, so the end of the load cannot be missed.
    // loadFinished is watched directly here and its success flag is not looked at, because a reply
    // without content commits no page.
    QSignalSpy ended(m_view->page(), &QWebEnginePage::loadFinished);
    m_view->navigateToUrl(QStringLiteral("http://") + kHost + QStringLiteral("/captcha/nothing"));
    QVERIFY(ended.wait(pageWaitMs()));
    QCOMPARE(m_view->run(QStringLiteral("location.pathname")).toString(), kCaptchaPath);
    // Same ids in the same order: the frames were kept, not registered anew.
    QCOMPARE(client->frameIds(), before);
    m_view->run(QStringLiteral("imJsInterface.slot_setToken('main');"
                               "document.getElementById('inner').contentWindow"
                               ".imJsInterface.slot_setToken('inner'); 1"));
    // One call from each of the two frames shows that their bridges still work, beyond merely
    // being listed.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_setToken")).size(), 2,
                                 pageWaitMs());
    // A document that does commit replaces them.
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    WEB_TRY_COMPARE_WITH_TIMEOUT(client->frameIds().size(), 1, pageWaitMs());
    // The address is the same as before, yet the new document's frame has an id that neither old
    // frame had, so an id kept from the old document does not reach the new one.
    QVERIFY(!before.contains(client->frameIds().constFirst()));
}

// A parent that opens its frame's document again (document.open) leaves a
// window whose listeners are gone: the frame leaves the bridge.
void TestBridgeFrame::reopenedFrameDocumentLeavesTheBridge()
{
    QVERIFY(m_view->loadAndWait(captchaUrl(QStringLiteral("?withFrame=1"))));
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    WEB_TRY_COMPARE_WITH_TIMEOUT(client->frameIds().size(), 2, pageWaitMs());
    // The frame has the same origin as its parent, which is why the parent may reopen its
    // document. The iframe element stays in the page; just the document inside it is replaced.
    m_view->run(QStringLiteral("var inner = document.getElementById('inner').contentDocument;"
                               "inner.open(); inner.write('<p>rewritten</p>'); inner.close(); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(client->frameIds().size(), 1, pageWaitMs());
    // The main frame stays.
    m_view->run(QStringLiteral("imJsInterface.slot_setToken('main'); 1"));
    // A call that still arrives from the main frame shows that the rewrite removed the inner
    // frame's bridge alone.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_setToken")).size(), 1,
                                 pageWaitMs());
}

void TestBridgeFrame::callsOfTheWrongShapeAreRefusedWhole_data()
{
    QTest::addColumn<QString>("call"); // the page's script; empty: on the channel itself
    // 1024 * 1024 + 1 is 1,048,577 characters. The short second argument would show up in the
    // record if just the long text were dropped.
    QTest::newRow("a text too long")
        << QStringLiteral("imJsInterface.getAuthList('x'.repeat(1024 * 1024 + 1), 'next')");
    QTest::newRow("too many arguments")
        << QStringLiteral("imJsInterface.getAuthList.apply(null, new Array(33).fill('a'))");
    // Each text has 1,048,576 characters, one fewer than in the first row, so this row is about
    // the sum: four of them make 4,194,304.
    QTest::newRow("texts together too long")
        << QStringLiteral("var t = 'x'.repeat(1024 * 1024); imJsInterface.getAuthList(t, t, t, t)");
    // Page functions turn an object into the int 0, as argumentsArriveTyped shows, so a dictionary
    // has to be sent on the channel directly; the empty script selects that.
    QTest::newRow("a dictionary among texts") << QString();
}

// A call beyond its bounds, or with an argument no page function takes, never
// reaches the view, not even in part: one WARN line says it was refused.
void TestBridgeFrame::callsOfTheWrongShapeAreRefusedWhole()
{
    QFETCH(QString, call);
    // Bound once for all rows. Later rows go on with the same log file, which is why each row
    // first counts the entries already in it.
    if (!m_log.thread)
        m_log.bind(&m_context, m_files.filePath(QStringLiteral("Debug.log")));
    QVERIFY(m_view->loadAndWait(captchaUrl()));
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    // The dictionary row takes the first frame id below, so the list must not be empty by then.
    WEB_TRY_COMPARE_WITH_TIMEOUT(client->frameIds().size(), 1, pageWaitMs());
    bool arrived = false;
    // Entries written before the call under test are skipped later by this count: with 5 entries
    // so far, the search starts at the sixth.
    const int earlier = m_log.entriesUpToNow(&arrived).size();
    QVERIFY(arrived);
    if (call.isEmpty()) {
        // The dictionary stands between two ordinary texts, so a client that dropped just the bad
        // argument would deliver the call with "a" and "b" and fail the test.
        const BridgeMessage::Dictionary dictionary { { QStringLiteral("k"), 1 } };
        BridgeMessage message(QString::fromLatin1(BridgeMessage::kInvokeMethodNotify),
                              { client->frameIds().constFirst(), QStringLiteral("CaptchaPlatform"),
                                QStringLiteral("getAuthList"), QStringLiteral("a"),
                                QVariant::fromValue(dictionary), QStringLiteral("b") });
        client->InvokeMethodNotify(message.toJson().toObject());
    } else {
        m_view->run(call + QStringLiteral("; 1"));
    }
    // Sent after the refused call; once it has arrived, an empty getAuthList record means refused
    // and not merely late.
    QVERIFY(m_view->run(QStringLiteral("imJsInterface.slot_cancelToken('marker')")).toBool());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_cancelToken")).size(), 1,
                                 pageWaitMs());
    QVERIFY(m_view->callsOf(QStringLiteral("getAuthList")).isEmpty());
    QStringList warnings;
    for (const LogFileText::Entry &entry : m_log.entriesUpToNow(&arrived).mid(earlier)) {
        if (entry.level == QLatin1String("WARN"))
            warnings << entry.message;
    }
    QVERIFY(arrived);
    // Compares the whole list, so the refusal must be logged exactly once and no other warning may
    // appear during the row.
    QCOMPARE(warnings, QStringList { QStringLiteral("page call refused: not a call of a page "
                                                    "function within its bounds") });
}

// The test class with Q_OBJECT is declared in a .cpp file, so its meta-object code has to be
// included in the same file, after the class, for the private slots to be found and run.
TOVANE_WEB_TEST_MAIN(TestBridgeFrame)

#include "tst_bridge_frame.moc"
