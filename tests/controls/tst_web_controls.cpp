/*
 * Drives the captcha widget, the in-app browser and the frameless web window through page loads
 * answered by a local fake service, and checks what they show, request, emit and save. A test sets
 * the service's replies, acts on a widget, polls with the waiting macros, and then compares the
 * request log, recorded signals or values read back by running script in the page. The test pages
 * help by storing each call made into them in a script array. The service, user settings and
 * message log are shared by the whole run: initTestCase() sets them up, cleanup() puts the captcha
 * replies back and empties the logs after each test or data row, and cleanupTestCase() takes them
 * down.
 */
#include "captchaplatformwidget.h"
#include "cinnerbrowner.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "innerbrowserwithnobtn.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefview.h"
#include "settings/usersettingdata.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebEnginePage>

#include <memory>


using namespace ControlsTestKit;

namespace {

// Engine waits are not scaled: only the widgets' own time-outs are. A
// loaded machine took more than half a minute to start the engine and load
// the first page.
constexpr int kWait = 120000;
// The .test domain is reserved and has no public hosts, so these names get an answer only through
// the fake service. Replies and the request log are looked up by host and path, so a test must
// pass the same host here and in the address it loads.
const QString kPageHost = QStringLiteral("imcenter.pre.tovane.test");
const QString kFilesHost = QStringLiteral("files.pre.tovane.test");

// The captcha page: records every ticket handed to it.
const QByteArray kCaptchaPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>captcha</title><script>
window.tickets = [];
function setTicket(ticket) { tickets.push(ticket); }
</script></head><body>captcha</body></html>)";

// A page of the mail kind: records what the program runs in it.
QByteArray mailPage(const QString &title)
{
    // Each function pushes one prefixed line, so joining the array shows which functions ran and
    // in what order. selectUserInfo() stores its argument as JSON: an object gives
    // info:{"uid":"u1"}, while the same content passed as text would show up with escaped quotes.
    // The title is the only placeholder and goes in unescaped, so it must not contain markup.
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>%1</title><script>
window.received = [];
window.reverseImJsInterface = {
  onStartSelectContactUIResult: function (text) { received.push('contacts:' + text); }
};
function getShareMember(ids, group) { received.push('share:' + ids + '|' + group); }
function selectUserResult(text) { received.push('result:' + text); }
function selectUserInfo(value) { received.push('info:' + JSON.stringify(value)); }
</script></head><body><input id="field"></body></html>)")
        .arg(title)
        .toUtf8();
}

// The charset in the header takes precedence over the meta tag, so the bytes made with toUtf8()
// are decoded the same way whatever the page body declares.
FakeReply html(const QByteArray &body)
{
    return FakeReply().setBody(body).addHeader("Content-Type", "text/html; charset=utf-8");
}

QByteArray ticketBody(int code, const QString &ticket)
{
    // QJsonDocument writes only arrays and objects, so the ticket is wrapped in an array and the
    // two brackets are cut off again: a"b becomes ["a\"b"] and then "a\"b", quotes included. A
    // null QString gives "". The ticket is filled in last, so a percent sign inside it is not
    // taken for a placeholder.
    return QStringLiteral(R"({"code":%1,"verifyCodeTicket":%2})")
        .arg(code)
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{ticket}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))
        .toUtf8();
}

QString pageUrl(const QString &path)
{
    // The path follows the host directly and must begin with a slash.
    return QStringLiteral("http://") + kPageHost + path;
}

QWebEnginePage *pageOf(QCefView *view)
{
    // Null when the view has no handler child, so callers check the result.
    // browserSecondLoadRestartsTimer() also relies on this pointer to tell a reused page from a
    // replaced one.
    auto *handler = view->findChild<QCefViewBrowserHandler *>();
    return handler ? handler->MainBrowser() : nullptr;
}

bool bridgeConnected(QCefView *view)
{
    // The cast is unchecked and relies on the handler's page being a QCefViewPage; a null page
    // stays null and yields false. Tests whose script calls imJsInterface or messageObject wait
    // for this first, because such a call has to travel over the bridge.
    auto *page = static_cast<QCefViewPage *>(pageOf(view));
    return page && page->bridgeClient()->isDocumentConnected();
}

QVariant run(QCefView *view, const QString &script)
{
    QVariant value;
    // A failure gives a text and not an invalid value, so a failed comparison prints something
    // readable. Its toInt() is 0, which lets a polling comparison against 1 simply try again. A
    // single call can block for as long as kWait. Callers that want only the side effect end their
    // script with 1, so that it has a plain result.
    if (!pageOf(view) || !WebPageWait::runScript(pageOf(view), script, &value, kWait))
        return QStringLiteral("<no result>");
    return value;
}

QString currentPage(QWidget *widget)
{
    // The page is identified by its object name, so renaming a page in a form breaks the
    // comparisons at run time. The widget must own a child called stackedWidget; there is no null
    // check.
    return widget->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

// What the widgets print on Qt's message output, for the download path.
QStringList g_messages;
// The handler that was active before recordMessage(). Messages are passed on to it, so they still
// reach the test output, and cleanupTestCase() installs it again.
QtMessageHandler g_handlerBeforeWebControls = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A QtMessageHandler is a plain function pointer and can't carry state, which is why the list
    // is a global.
    g_messages << message;
    if (g_handlerBeforeWebControls)
        g_handlerBeforeWebControls(type, context, message);
}

int messagesContaining(const QString &text)
{
    // Counts messages and not occurrences within one message. The list is emptied after each data
    // row, so an expected count of 1 means once since this row began.
    int count = 0;
    for (const QString &message : qAsConst(g_messages))
        count += message.contains(text) ? 1 : 0;
    return count;
}

} // namespace

// Receives what QDesktopServices hands to the test's URL handler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler() names this slot as text and calls it through the meta-object. Renaming it or
    // moving it out of the slots section still compiles, but the handler then no longer reaches
    // it.
    void open(const QUrl &url) { urls << url; }
};

// Qt Test runs the private slots as tests in the order they are declared, and a slot ending in
// _data fills the table for the test of the same name. The helpers sit under plain private so that
// they are not run as tests.
class TestWebControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void captchaTicketReachesPage_data();
    void captchaTicketReachesPage();
    void captchaTokensAndCancel();
    void captchaFailures_data();
    void captchaFailures();
    void captchaTicketTimesOut_data();
    void captchaTicketTimesOut();
    void captchaLateReplyStillLoads();
    void captchaRetryKeepsLatestRequest();

    void browserLoadsAndReportsProgress();
    void browserStalledLoadTimesOut();
    void browserSecondLoadRestartsTimer();
    void browserRefreshWhileLoadingStops();
    void browserRetryReloads();
    void browserHistoryAndGloryHall();
    void browserTitleElides();
    void browserHiddenToolBarStillReportsTitle();
    void browserMoreMenu_data();
    void browserMoreMenu();
    void browserScriptsReachPage();
    void browserPageScriptLoadsNoOtherScheme_data();
    void browserPageScriptLoadsNoOtherScheme();
    void browserPageCalls_data();
    void browserPageCalls();
    void browserCopyOpenAndPicture();

    void webWindowLayout_data();
    void webWindowLayout();
    void webWindowLoads();
    void webWindowClosesOnce();
    void webWindowDrag();
    void webWindowInputMethod();
    void webWindowDownloadRedirects();
    void webWindowDownloadRefusesWrongCertificate();

private:
    // Taken from the endpoint registry and not written out, so the replies follow the address if
    // the registry changes.
    QString ticketHost() const { return QUrl(getUrlIdsGetVerifyCodeTicket()).host(); }
    QString ticketPath() const { return QUrl(getUrlIdsGetVerifyCodeTicket()).path(); }
    // Returns the log entries for the ticket address since the last cleanup(), oldest first. The
    // list may be empty, so tests wait for its size before they call first() or at().
    QList<FakeRequest> ticketRequests() const { return m_service.requests(ticketHost(), ticketPath()); }
    void serveCaptchaPage(const FakeReply &reply);
    // A browser shown at 600 x 400 with the page loaded.
    std::unique_ptr<CInnerBrowner> loadedBrowser(const QString &path);
    // A browser whose first page never answers, once the service has the request.
    std::unique_ptr<CInnerBrowner> browserOnStalledPage();

    std::shared_ptr<AppContext> m_context;
    // The settings' message path points here. QTemporaryDir deletes the directory with its content
    // when the test object goes, so files saved below it do not outlast the run.
    QTemporaryDir m_dataDir;
    // Handed to CommonFun by address, so it must stay alive until cleanupTestCase() has replaced
    // that pointer with null.
    UserSettingData m_settings;
    FakeService m_service;
};

void TestWebControls::initTestCase()
{
    // Installed before anything else so that messages from the set-up are recorded as well. Those
    // stay in the list until the first cleanup().
    g_handlerBeforeWebControls = qInstallMessageHandler(recordMessage);
    m_context = installContext();
    QVERIFY(m_dataDir.isValid());
    m_settings.strMsgFilePath = m_dataDir.path();
    CommonFun::setUserSettings(&m_settings);

    // A failed check here makes Qt Test skip the tests, so none of them runs without the service.
    // Routing comes second because it is given the service that has just been started.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::routeThrough(&m_service));

    serveCaptchaPage(html(kCaptchaPage));
    // The titles tell the pages apart: first.html is called Page first, and the title tests
    // compare exactly that text.
    for (const char *name : {"first", "second", "third"}) {
        const QString path = QStringLiteral("/meeting-web/%1.html").arg(QLatin1String(name));
        m_service.setReply(kPageHost, path, html(mailPage(QStringLiteral("Page %1").arg(QLatin1String(name)))));
    }
    // This reply and the page replies around it stay for the whole run, because cleanup() resets
    // only the two captcha addresses.
    m_service.setReply(kPageHost, QStringLiteral("/meeting-web/stall.html"), FakeReply::stall());
    m_service.setReply(QUrl(getUrlResWishIndex()).host(), QUrl(getUrlResWishIndex()).path(),
                       html(mailPage(QStringLiteral("wishes"))));
}

void TestWebControls::cleanupTestCase()
{
    // The message handler is put back last, so what the service prints while stopping still goes
    // through recordMessage(). The settings pointer is cleared because m_settings dies with this
    // object.
    m_service.stop();
    CommonFun::setUserSettings(nullptr);
    qInstallMessageHandler(g_handlerBeforeWebControls);
}

void TestWebControls::cleanup()
{
    // Runs after each data row, also after a failed one. captchaFailures() leaves a 404 or a
    // dropped connection behind as the captcha page, and the next row needs the good page again.
    // Replies for other addresses are kept, so a test that adds one uses a path of its own, such
    // as flaky.html, or removes it itself.
    m_service.removeReply(ticketHost(), ticketPath());
    serveCaptchaPage(html(kCaptchaPage));
    m_service.clearLog();
    g_messages.clear();
}

void TestWebControls::serveCaptchaPage(const FakeReply &reply)
{
    const QUrl page(getUrlPcloginCaptchaPlatformIndex());
    m_service.setReply(page.host(), page.path(), reply);
}

// Captcha -------------------------------------------------------------------

void TestWebControls::captchaTicketReachesPage_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::newRow("plain") << QStringLiteral("T-100");
    // The text contains both kinds of quote, a backslash and the characters that would close a
    // call written as setTicket('...'). It has to arrive as one unchanged argument, so pasting it
    // into a script without escaping would fail this row.
    QTest::newRow("quotes and a backslash") << QStringLiteral(R"(it's "a" \ ticket');alert(1);//)");
}

void TestWebControls::captchaTicketReachesPage()
{
    QFETCH(QString, ticket);
    // Registered for POST only, and before the widget asks, so the first request already finds its
    // answer.
    m_service.setReply("POST", ticketHost(), ticketPath(), FakeReply::json(ticketBody(0, ticket)));
    CaptchaPlatformWidget widget;
    widget.show();
    widget.getVerifyCodeTicket(0);
    // Compared without waiting: getVerifyCodeTicket() has to switch the page before it returns,
    // not when the reply arrives.
    QCOMPARE(currentPage(&widget), QStringLiteral("loadingPage"));

    WEB_TRY_COMPARE_WITH_TIMEOUT(ticketRequests().size(), 1, kWait);
    const FakeRequest request = ticketRequests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The pattern covers the whole body, so an extra field fails too. The 36 characters between
    // the braces are the usual form of a uuid, 32 hex digits in groups of 8, 4, 4, 4 and 12 plus
    // four dashes.
    QVERIFY2(QRegularExpression(QStringLiteral("^uuid=\\{[0-9a-f-]{36}\\}$"))
                 .match(QString::fromUtf8(request.body))
                 .hasMatch(),
             request.body.constData());

    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(&widget), QStringLiteral("picPage"), kWait);
    auto *view = widget.findChild<QCefView *>(QStringLiteral("webEngineView"));
    // The ticket may be handed over some time after picPage appears, so the count is polled. A
    // count of 1 also rules out that the ticket was delivered twice by then.
    WEB_TRY_COMPARE_WITH_TIMEOUT(run(view, QStringLiteral("tickets.length")).toInt(), 1, kWait);
    QCOMPARE(run(view, QStringLiteral("tickets[0]")).toString(), ticket);
}

void TestWebControls::captchaTokensAndCancel()
{
    m_service.setReply("POST", ticketHost(), ticketPath(), FakeReply::json(ticketBody(0, QStringLiteral("T"))));
    CaptchaPlatformWidget widget;
    widget.show();
    QSignalSpy tokens(&widget, &CaptchaPlatformWidget::signal_captchaPlatformToken);
    QSignalSpy cancels(&widget, &CaptchaPlatformWidget::signal_cancelToken);
    widget.getVerifyCodeTicket(0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(&widget), QStringLiteral("picPage"), kWait);
    auto *view = widget.findChild<QCefView *>(QStringLiteral("webEngineView"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(bridgeConnected(view), kWait);
    // Cuts off the five characters of uuid= and keeps the braces, which is the form the token
    // signal carries.
    const QString uuid = QString::fromUtf8(ticketRequests().first().body.mid(5));

    // slot_setToken() and startSetCaptchaTokenUI() are two names a page can call for the same
    // thing. Both must end in signal_captchaPlatformToken with the uuid of the ticket request.
    run(view, QStringLiteral("imJsInterface.slot_setToken('token-a'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(tokens.size(), 1, kWait);
    QCOMPARE(tokens.at(0), QVariantList({uuid, QStringLiteral("token-a"), 0}));
    run(view, QStringLiteral("imJsInterface.startSetCaptchaTokenUI('token-b'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(tokens.size(), 2, kWait);
    QCOMPARE(tokens.at(1), QVariantList({uuid, QStringLiteral("token-b"), 0}));

    // Two cancel calls in one script must give two signals, so neither name may be missing and the
    // calls may not be merged into one.
    run(view, QStringLiteral("imJsInterface.slot_cancelToken(); imJsInterface.startCancelCaptchaTokenUI(); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(cancels.size(), 2, kWait);
    QCOMPARE(cancels.at(0), QVariantList({0}));
    QCOMPARE(cancels.at(1), QVariantList({0}));
}

void TestWebControls::captchaFailures_data()
{
    QTest::addColumn<FakeReply>("ticketReply");
    QTest::addColumn<FakeReply>("pageReply");
    const FakeReply good = FakeReply::json(ticketBody(0, QStringLiteral("T")));
    const FakeReply page = html(kCaptchaPage);
    // The reply is copied before its status is changed, because good is used again in the page
    // rows. The body is still a valid ticket, so the status alone has to cause the failure.
    QTest::newRow("status 500") << FakeReply(good).setStatus(500) << page;
    QTest::newRow("not JSON") << FakeReply().setBody("<html>busy</html>") << page;
    QTest::newRow("code 1") << FakeReply::json(ticketBody(1, QStringLiteral("T"))) << page;
    QTest::newRow("code 0, empty ticket") << FakeReply::json(ticketBody(0, QString())) << page;
    // QJsonValue::toInt() gives 0 for a text unless told otherwise, and 0 is the success code.
    // This row therefore fails a reader that does not check the type of the code.
    QTest::newRow("code a text") << FakeReply::json(R"({"code":"zero","verifyCodeTicket":"T"})") << page;
    // A ticket followed by more than a service answer holds is not read, and
    // a ticket whose answer was cut short is not taken either.
    const QByteArray padded = ticketBody(0, QStringLiteral("T")) + QByteArray(40 * 1024 * 1024, ' ');
    // JSON allows white space after the value, so the body remains valid although it is 41,943,040
    // bytes longer. Only its size can be the reason for refusing it.
    QTest::newRow("a ticket padded to 40 MiB") << FakeReply::json(padded) << page;
    QTest::newRow("a ticket cut short")
        << FakeReply::truncated(ticketBody(0, QStringLiteral("T")) + QByteArray(4096, ' ')) << page;
    // In this row and the next the ticket is good and the second step fails: the captcha page
    // itself answers 404 or its connection is dropped. Both have to end on the same error page as
    // a bad ticket.
    QTest::newRow("page load fails") << good << FakeReply(page).setStatus(404);
    QTest::newRow("page unreachable") << good << FakeReply::drop();
}

void TestWebControls::captchaFailures()
{
    QFETCH(FakeReply, ticketReply);
    QFETCH(FakeReply, pageReply);
    m_service.setReply("POST", ticketHost(), ticketPath(), ticketReply);
    serveCaptchaPage(pageReply);
    CaptchaPlatformWidget widget;
    widget.show();
    auto *retry = widget.findChild<QPushButton *>(QStringLiteral("btnRetry"));
    widget.getVerifyCodeTicket(0);
    // The retry button must be off as soon as the request starts and on again once the error page
    // shows. Each row checks both ends of that cycle.
    QVERIFY(!retry->isEnabled());
    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(&widget), QStringLiteral("errorPage"), kWait);
    QVERIFY(retry->isEnabled());
}

// The ticket's limit ends a request without a reply: waited for in a test of
// its own, at the guards' scale.
void TestWebControls::captchaTicketTimesOut_data()
{
    QTest::addColumn<FakeReply>("ticketReply");
    QTest::addColumn<FakeReply>("pageReply");
    QTest::newRow("no reply in time") << FakeReply::stall() << html(kCaptchaPage);
}

void TestWebControls::captchaTicketTimesOut()
{
    // QFETCH reads the current row of whichever test is running, so the shared body works here as
    // long as both tables use the same column names and types.
    captchaFailures();
}

void TestWebControls::captchaLateReplyStillLoads()
{
    // The delay has to exceed the widget's own limit, or errorPage would never show. If scaled()
    // leaves the value as it is, the reply comes after 11,500 ms, 1.5 seconds past a 10,000 ms
    // limit.
    const int late = TimeoutScale::scaled(10000) + 1500;
    m_service.setReply("POST", ticketHost(), ticketPath(),
                       FakeReply::json(ticketBody(0, QStringLiteral("late"))).setDelay(late));
    CaptchaPlatformWidget widget;
    widget.show();
    widget.getVerifyCodeTicket(0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(&widget), QStringLiteral("errorPage"), kWait);
    // Shows that the error page came from the time limit and not from an answer: the request is
    // either not in the log yet or still open.
    QVERIFY(ticketRequests().isEmpty() || !ticketRequests().first().isFinished());
    // The error page does not end the request. When the ticket arrives after all, the widget must
    // leave errorPage and load the captcha.
    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(&widget), QStringLiteral("picPage"), kWait);
    auto *view = widget.findChild<QCefView *>(QStringLiteral("webEngineView"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(run(view, QStringLiteral("tickets.join()")).toString(),
                                 QStringLiteral("late"), kWait);
}

void TestWebControls::captchaRetryKeepsLatestRequest()
{
    // The queued reply serves one request and is held back by the gate; requests after it get the
    // reply set below. That way the first ticket can be made to arrive after the second.
    m_service.queueReply("POST", ticketHost(), ticketPath(),
                         FakeReply::json(ticketBody(0, QStringLiteral("first"))).setGated());
    m_service.setReply("POST", ticketHost(), ticketPath(), FakeReply::json(ticketBody(0, QStringLiteral("second"))));
    CaptchaPlatformWidget widget;
    widget.show();
    QSignalSpy tokens(&widget, &CaptchaPlatformWidget::signal_captchaPlatformToken);
    widget.getVerifyCodeTicket(0);
    // Waits until the first request has really taken the gated reply. Retrying earlier could hand
    // that reply to the second request and swap the roles.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.gateHeld(), 1, kWait);
    widget.slot_retryGetTicket();
    WEB_TRY_COMPARE_WITH_TIMEOUT(ticketRequests().size(), 2, kWait);
    // The bodies hold nothing but the uuid, so comparing them shows that a retry makes a new one
    // and does not send the old one again.
    const QByteArray firstUuid = ticketRequests().at(0).body;
    const QByteArray secondUuid = ticketRequests().at(1).body;
    QVERIFY(firstUuid != secondUuid);

    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(&widget), QStringLiteral("picPage"), kWait);
    auto *view = widget.findChild<QCefView *>(QStringLiteral("webEngineView"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(run(view, QStringLiteral("tickets.join()")).toString(),
                                 QStringLiteral("second"), kWait);
    // Released only after the second ticket is in the page, so the outdated answer arrives last.
    // The token sent afterwards must still carry the second uuid, and the page must not have
    // received the first ticket.
    m_service.releaseGate();
    WEB_TRY_VERIFY_WITH_TIMEOUT(ticketRequests().at(0).isFinished(), kWait);
    WEB_TRY_VERIFY_WITH_TIMEOUT(bridgeConnected(view), kWait);
    run(view, QStringLiteral("imJsInterface.slot_setToken('solved'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(tokens.size(), 1, kWait);
    QCOMPARE(tokens.at(0).at(0).toString(), QString::fromUtf8(secondUuid.mid(5)));
    QCOMPARE(run(view, QStringLiteral("tickets.join()")).toString(), QStringLiteral("second"));
}

// In-app browser -----------------------------------------------------------

std::unique_ptr<CInnerBrowner> TestWebControls::loadedBrowser(const QString &path)
{
    auto browser = std::make_unique<CInnerBrowner>();
    browser->resize(600, 400);
    browser->show();
    QSignalSpy finished(browser.get(), &CInnerBrowner::signal_loadFinished);
    browser->loadUrl(QUrl(pageUrl(path)));
    // wait() returns true only for a signal emitted while it waits. The isEmpty() check also
    // accepts one that came during loadUrl(). QVERIFY can't be used in a function that returns a
    // value, so a load that never ends is reported as null and the callers verify the pointer.
    if (!finished.wait(kWait) && finished.isEmpty())
        return nullptr;
    return browser;
}

std::unique_ptr<CInnerBrowner> TestWebControls::browserOnStalledPage()
{
    auto browser = std::make_unique<CInnerBrowner>();
    browser->resize(600, 400);
    browser->show();
    const QString path = QStringLiteral("/meeting-web/stall.html");
    browser->loadUrl(QUrl(pageUrl(path)));
    // Waiting for the request makes sure that the engine is running and the load is truly under
    // way, not just asked for. The exact count of 1 relies on cleanup() having cleared the log.
    if (!WebPageWait::until([&] { return m_service.requests(kPageHost, path).size() == 1; }, kWait))
        return nullptr;
    return browser;
}

void TestWebControls::browserLoadsAndReportsProgress()
{
    CInnerBrowner browser;
    browser.resize(600, 400);
    browser.show();
    QCOMPARE(currentPage(&browser), QStringLiteral("loadingPage"));
    auto *progress = browser.findChild<QProgressBar *>(QStringLiteral("webViewloadProgress"));
    QList<int> values;
    // The line is back at 0 when the load is over, so its final value says nothing. Recording each
    // change is the only way to see that it moved in between.
    connect(progress, &QProgressBar::valueChanged, this, [&values](int value) { values << value; });
    QSignalSpy finished(&browser, &CInnerBrowner::signal_loadFinished);
    QSignalSpy titles(&browser, &CInnerBrowner::signal_titleChanged);

    browser.loadUrl(QUrl(pageUrl(QStringLiteral("/meeting-web/first.html"))));
    // The browser switches from loadingPage to webViewPage at once, inside loadUrl(), and shows
    // the progress line there while the page is still loading.
    QCOMPARE(currentPage(&browser), QStringLiteral("webViewPage"));
    QVERIFY(progress->isVisibleTo(&browser));
    QVERIFY(finished.wait(kWait));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(currentPage(&browser), QStringLiteral("webViewPage"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!progress->isVisibleTo(&browser), kWait);
    QCOMPARE(progress->value(), 0);
    QVERIFY2(std::any_of(values.begin(), values.end(), [](int value) { return value > 0; }),
             "the progress line never moved");
    // Only asks that the page's title was among those reported, since other titles may be reported
    // before the document's own.
    WEB_TRY_VERIFY_WITH_TIMEOUT(titles.contains(QVariantList { QStringLiteral("Page first") }),
                                kWait);
    QCOMPARE(browser.findChild<QLabel *>(QStringLiteral("webViewTitle"))->text(), QStringLiteral("Page first"));
}

void TestWebControls::browserStalledLoadTimesOut()
{
    // A page is loaded normally first, so the stalled load below is timed with the engine already
    // running.
    auto browser = loadedBrowser(QStringLiteral("/meeting-web/first.html"));
    QVERIFY(browser);
    auto *view = browser->findChild<QCefView *>(QStringLiteral("webEngineView"));
    browser->loadUrl(QUrl(pageUrl(QStringLiteral("/meeting-web/stall.html"))));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->browserIsLoading(), kWait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(browser.get()), QStringLiteral("loadFailedPage"),
                                 kWait);
    QVERIFY(!browser->findChild<QProgressBar *>(QStringLiteral("webViewloadProgress"))->isVisibleTo(browser.get()));
    // Showing the failure page is not enough: the time-out also has to stop the load, which the
    // service sees as the end of its open request.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!view->browserIsLoading(), kWait);
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        m_service.requests(kPageHost, QStringLiteral("/meeting-web/stall.html"))
            .first()
            .isFinished(),
        kWait);

    // An end reported after the time-out keeps the failure page.
    QSignalSpy finished(browser.get(), &CInnerBrowner::signal_loadFinished);
    // Calls the slot directly, as if the engine had reported success too late. The signal is still
    // passed on once, but the page must not change back.
    browser->slot_loadFinished(true);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(currentPage(browser.get()), QStringLiteral("loadFailedPage"));
}

void TestWebControls::browserSecondLoadRestartsTimer()
{
    auto owner = browserOnStalledPage();
    QVERIFY(owner);
    CInnerBrowner &browser = *owner;
    auto *view = browser.findChild<QCefView *>(QStringLiteral("webEngineView"));
    QWebEnginePage *page = pageOf(view);
    QVERIFY(page);

    // The first load's time-out has run while the engine started; the second
    // load has the whole time again.
    QElapsedTimer sinceSecond;
    // Started before loadUrl(), so the measured time can't come out shorter than the browser's own
    // wait.
    sinceSecond.start();
    m_service.setReply(kPageHost, QStringLiteral("/meeting-web/stall2.html"), FakeReply::stall());
    browser.loadUrl(QUrl(pageUrl(QStringLiteral("/meeting-web/stall2.html"))));
    // The second load must go through the same page object, so what is tested is the restart of
    // the timer and not a new page.
    QCOMPARE(pageOf(view), page);
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        m_service.requests(kPageHost, QStringLiteral("/meeting-web/stall2.html")).size(), 1, kWait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(&browser), QStringLiteral("loadFailedPage"), kWait);
    // If the first load's timer were still running, the failure page would show up earlier than
    // this. The 50 ms leave room for a timer that fires slightly early.
    QVERIFY(sinceSecond.elapsed() >= TimeoutScale::scaled(20000) - 50);
}

void TestWebControls::browserRefreshWhileLoadingStops()
{
    auto owner = browserOnStalledPage();
    QVERIFY(owner);
    CInnerBrowner &browser = *owner;
    auto *view = browser.findChild<QCefView *>(QStringLiteral("webEngineView"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->browserIsLoading(), kWait);
    // Loading has started: the refresh button cancels.
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        browser.findChild<QWidget *>(QStringLiteral("refreshbutton"))->toolTip(),
        QObject::tr("cancel"), kWait);
    // The same slot that reloads a finished page has to stop one that is loading. The log settles
    // which it did: a reload would have sent a second request for stall.html.
    browser.slot_refresh();
    WEB_TRY_VERIFY_WITH_TIMEOUT(!view->browserIsLoading(), kWait);
    QCOMPARE(m_service.requests(kPageHost, QStringLiteral("/meeting-web/stall.html")).size(), 1);
}

void TestWebControls::browserRetryReloads()
{
    const QString path = QStringLiteral("/meeting-web/flaky.html");
    m_service.setReply(kPageHost, path, html(mailPage(QStringLiteral("flaky"))));
    auto browser = loadedBrowser(path);
    QVERIFY(browser);
    // Replaces the working reply, so the refresh of a page that loaded before runs into the
    // time-out.
    m_service.setReply(kPageHost, path, FakeReply::stall());
    browser->slot_refresh();
    WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(browser.get()), QStringLiteral("loadFailedPage"),
                                 kWait);

    m_service.setReply(kPageHost, path, html(mailPage(QStringLiteral("flaky again"))));
    // Created after the failure, so the signal awaited below belongs to the retry and not to the
    // stalled refresh.
    QSignalSpy finished(browser.get(), &CInnerBrowner::signal_loadFinished);
    QTest::mouseClick(browser->findChild<QPushButton *>(QStringLiteral("btnTryAgain")), Qt::LeftButton);
    QCOMPARE(currentPage(browser.get()), QStringLiteral("loadingPage"));
    QVERIFY(finished.wait(kWait));
    QCOMPARE(currentPage(browser.get()), QStringLiteral("webViewPage"));
    // Three requests: the first load, the refresh that stalled and the retry. A retry that only
    // switched pages without asking the service again would leave two.
    QCOMPARE(m_service.requests(kPageHost, path).size(), 3);
}

void TestWebControls::browserHistoryAndGloryHall()
{
    auto browser = loadedBrowser(QStringLiteral("/meeting-web/first.html"));
    QVERIFY(browser);
    auto *back = browser->findChild<QWidget *>(QStringLiteral("backbutton"));
    auto *forward = browser->findChild<QWidget *>(QStringLiteral("forwardbutton"));
    auto *view = browser->findChild<QCefView *>(QStringLiteral("webEngineView"));
    // The object called backbutton is a container; the enabled state belongs to the QPushButton
    // inside it. The forward button is built the same way.
    auto backEnabled = [back] { return back->findChild<QPushButton *>()->isEnabled(); };
    auto forwardEnabled = [forward] { return forward->findChild<QPushButton *>()->isEnabled(); };
    WEB_TRY_VERIFY_WITH_TIMEOUT(!backEnabled(), kWait);

    QSignalSpy finished(browser.get(), &CInnerBrowner::signal_loadFinished);
    browser->loadUrl(QUrl(pageUrl(QStringLiteral("/meeting-web/second.html"))));
    QVERIFY(finished.wait(kWait));
    WEB_TRY_VERIFY_WITH_TIMEOUT(backEnabled() && !forwardEnabled(), kWait);

    // Going back shows loadingPage straight away and webViewPage once the page has loaded. With
    // first.html showing again, nothing lies behind it and second.html lies ahead, so the two
    // buttons swap states.
    browser->slot_back();
    QCOMPARE(currentPage(browser.get()), QStringLiteral("loadingPage"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(QUrl(view->url()).path(),
                                 QStringLiteral("/meeting-web/first.html"), kWait);
    // One signal came from second.html and the other from going back.
    WEB_TRY_VERIFY_WITH_TIMEOUT(finished.size() >= 2, kWait);
    WEB_TRY_VERIFY_WITH_TIMEOUT(!backEnabled() && forwardEnabled(), kWait);
    QCOMPARE(currentPage(browser.get()), QStringLiteral("webViewPage"));

    // Glory-hall mode: no forward button, and page switches leave the
    // navigation buttons and the page alone.
    QSignalSpy titles(browser.get(), &CInnerBrowner::signal_titleChanged);
    browser->enterGloryHallMode();
    QVERIFY(forward->isHidden());
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first().first().toString(), QObject::tr("gloryHall"));
    QCOMPARE(browser->findChild<QLabel *>(QStringLiteral("webViewTitle"))->text(), QObject::tr("gloryHall"));
    // Enabled by hand although the history has nothing behind first.html. If showPage() still
    // worked out the state from the history in this mode, it would switch the button off again.
    back->findChild<QPushButton *>()->setEnabled(true);
    browser->showPage(CInnerBrowner::WebViewPage);
    QVERIFY(backEnabled());
    // Only the button is hidden; the slot still navigates. Unlike slot_back() above, it must stay
    // on webViewPage and not show loadingPage.
    browser->slot_forward();
    QCOMPARE(currentPage(browser.get()), QStringLiteral("webViewPage"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(QUrl(view->url()).path(),
                                 QStringLiteral("/meeting-web/second.html"), kWait);
}

void TestWebControls::browserTitleElides()
{
    CInnerBrowner browser;
    browser.resize(400, 400);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    auto *label = browser.findChild<QLabel *>(QStringLiteral("webViewTitle"));
    const QString title = QStringLiteral("A page title far longer than the room between the two button groups");
    // Passed to the slot directly, so the test depends on neither a page nor the engine. The tool
    // tip keeps the full title while the label ends in an ellipsis, U+2026.
    browser.slot_titleChanged(title);
    QCOMPARE(label->toolTip(), title);
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    const int narrowLength = label->text().size();

    // At 1400 pixels the complete title has to come back, which works only if the browser keeps
    // the original and shortens that on each resize. At 300 pixels the text must be shorter than
    // it was at 400.
    browser.resize(1400, 400);
    WEB_TRY_COMPARE(label->text(), title);
    browser.resize(300, 400);
    WEB_TRY_VERIFY(label->text().endsWith(QChar(0x2026)) && label->text().size() < narrowLength);
}

void TestWebControls::browserHiddenToolBarStillReportsTitle()
{
    CInnerBrowner browser;
    browser.resize(600, 400);
    browser.setButtonWidgetVisible(false);
    browser.show();
    QSignalSpy titles(&browser, &CInnerBrowner::signal_titleChanged);
    QSignalSpy finished(&browser, &CInnerBrowner::signal_loadFinished);
    browser.loadUrl(QUrl(pageUrl(QStringLiteral("/meeting-web/third.html"))));
    WEB_TRY_VERIFY_WITH_TIMEOUT(titles.contains(QVariantList { QStringLiteral("Page third") }),
                                kWait);
    // With the tool bar hidden the title is only passed on by the signal, and the label stays
    // empty.
    QCOMPARE(browser.findChild<QLabel *>(QStringLiteral("webViewTitle"))->text(), QString());
    WEB_TRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    // A value in the middle of the range would normally show the progress line. It is sent after
    // the load has ended, so no signal from the engine can interfere with the check.
    browser.slot_loadProgress(50);
    QVERIFY(!browser.findChild<QProgressBar *>(QStringLiteral("webViewloadProgress"))->isVisibleTo(&browser));
}

void TestWebControls::browserMoreMenu_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    // Menu entries are found by their translated text. The table and the menu therefore have to
    // use the same source text, or no entry is triggered and the row fails with an empty list.
    QTest::newRow("transmit") << QObject::tr("transmit") << QStringLiteral("transmit");
    QTest::newRow("favorite") << QObject::tr("favorite") << QStringLiteral("favorite");
    QTest::newRow("friends") << QObject::tr("shareToFriends") << QStringLiteral("friends");
    QTest::newRow("forum") << QObject::tr("sharetofrum") << QStringLiteral("forum");
}

void TestWebControls::browserMoreMenu()
{
    QFETCH(QString, action);
    QFETCH(QString, expected);
    CInnerBrowner browser;
    auto *more = browser.findChild<QWidget *>(QStringLiteral("menuButton"));
    // With no entry switched on the button must be hidden. The test calls updateMenuButton() after
    // each group of changes and looks at the button only then.
    browser.updateMenuButton();
    QVERIFY(more->isHidden());
    browser.setTransmitActionVisible(true);
    browser.setFavoriteActionVisible(true);
    browser.setShareToFriendsActionVisible(true);
    browser.setShareToForumActionVisible(true);
    browser.updateMenuButton();
    QVERIFY(!more->isHidden());

    QStringList emitted;
    connect(&browser, &CInnerBrowner::signal_Transmit, this, [&] { emitted << QStringLiteral("transmit"); });
    connect(&browser, &CInnerBrowner::signal_Favorite, this, [&] { emitted << QStringLiteral("favorite"); });
    connect(&browser, &CInnerBrowner::signal_ShareToFriends, this, [&] { emitted << QStringLiteral("friends"); });
    connect(&browser, &CInnerBrowner::signal_ShareToForum, this, [&] { emitted << QStringLiteral("forum"); });
    auto *menu = browser.findChild<CMenuEx *>();
    QCOMPARE(menu->actions().size(), 4);
    for (QAction *entry : menu->actions()) {
        if (entry->text() == action)
            entry->trigger();
    }
    // Comparing the whole list shows that the entry emitted its own signal once and none of the
    // other three.
    QCOMPARE(emitted, QStringList{expected});

    browser.setTransmitActionVisible(false);
    browser.setFavoriteActionVisible(false);
    browser.setShareToFriendsActionVisible(false);
    browser.setShareToForumActionVisible(false);
    browser.updateMenuButton();
    QVERIFY(more->isHidden());
}

void TestWebControls::browserScriptsReachPage()
{
    auto browser = loadedBrowser(QStringLiteral("/meeting-web/first.html"));
    QVERIFY(browser);
    auto *view = browser->findChild<QCefView *>(QStringLiteral("webEngineView"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(bridgeConnected(view), kWait);

    // Empty parts are kept: a,,b becomes three vcards with the uids a, empty and b, as the
    // expected text below shows.
    browser->setSelectContactResult(QStringLiteral("a,,b"));
    browser->setShareMember(QStringLiteral(R"(u1,u'2")"), QStringLiteral(R"(g\1)"));
    browser->selectUserResult(QStringLiteral(R"({"name":"it's"})"));
    // This text is not JSON and must leave no trace in the page, neither as an entry nor by being
    // run. Five calls are made, but only four lines are expected.
    browser->selectUserInfo(QStringLiteral("alert(1)"));
    browser->selectUserInfo(QStringLiteral(R"({"uid":"u1"})"));
    const QStringList expected{
        QStringLiteral(R"(contacts:{"code":0,"data":{"vcards":[{"uid":"a"},{"uid":""},{"uid":"b"}]}})"),
        QStringLiteral(R"(share:u1,u'2"|g\1)"),
        QStringLiteral(R"(result:{"name":"it's"})"),
        QStringLiteral(R"(info:{"uid":"u1"})"),
    };
    // The doubled backslash leaves \n for the script, so the entries are joined by line breaks as
    // in the expected text. The order counts too, since the page records calls as they arrive.
    WEB_TRY_COMPARE_WITH_TIMEOUT(run(view, QStringLiteral("received.join('\\n')")).toString(),
                                 expected.join(QLatin1Char('\n')), kWait);
}

void TestWebControls::browserPageScriptLoadsNoOtherScheme_data()
{
    QTest::addColumn<QString>("address"); // a script expression
    // The value is pasted behind location.href = and run, so a plain address needs script quotes
    // of its own. The blob row has none, because its address exists only once the page has created
    // it.
    QTest::newRow("data") << "'data:text/html,<title>data</title>'";
    QTest::newRow("blob") << "URL.createObjectURL(new Blob(['<title>blob</title>'],"
                             " { type: 'text/html' }))";
    QTest::newRow("custom scheme") << "'tovane://open/1'";
}

// The page sets its location to an address the view does not load: the view
// hands it over as a clicked link, and the browser keeps its page.
void TestWebControls::browserPageScriptLoadsNoOtherScheme()
{
    QFETCH(QString, address);
    auto browser = loadedBrowser(QStringLiteral("/meeting-web/first.html"));
    QVERIFY(browser);
    auto *view = browser->findChild<QCefView *>(QStringLiteral("webEngineView"));
    // QPointer becomes null when the page object is deleted. It can thus show that the page was
    // replaced even if a new one happened to get the same address.
    QPointer<QWebEnginePage> page = pageOf(view);
    QVERIFY(page);
    QSignalSpy clicked(view, &QCefView::linkClicked);
    QCOMPARE(run(view, QStringLiteral("location.href = %1; 1").arg(address)).toInt(), 1);
    WEB_TRY_VERIFY_WITH_TIMEOUT(!clicked.isEmpty(), kWait);
    // The browser's slot ran first: a load would have replaced the page.
    QVERIFY(page);
    QCOMPARE(pageOf(view), page.data());
    QCOMPARE(page->url().toString(), pageUrl(QStringLiteral("/meeting-web/first.html")));
    QCOMPARE(currentPage(browser.get()), QStringLiteral("webViewPage"));
}

void TestWebControls::browserPageCalls_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("arguments");
    // The signals travel through the table as text, so one test body can serve signals with
    // different parameters. The compiler doesn't check these signatures; spy.isValid() does so at
    // run time.
    const QByteArray join = SIGNAL(signal_joinMeeting(int, QString));
    const QByteArray start = SIGNAL(signal_startMeeting(int, QString, QString));
    const QByteArray select = SIGNAL(signal_selectUserList(int));
    const QByteArray share = SIGNAL(signal_shareMeetingToChat(int, QString));
    const QByteArray glory = SIGNAL(signal_openGloryHall(QString));
    // The rows come in pairs, because the page can reach each signal under two names. The values
    // differ between the two rows of a pair, so a mix-up would show.
    QTest::newRow("joinMeeting") << "messageObject.joinMeeting(1, 'm-1')" << join << QVariantList{1, "m-1"};
    QTest::newRow("startJoinMeetingUI") << "messageObject.startJoinMeetingUI(2, 'm-2')" << join
                                        << QVariantList{2, "m-2"};
    QTest::newRow("startMeeting") << "messageObject.startMeeting(1, 'topic', 'u1,u2')" << start
                                  << QVariantList{1, "topic", "u1,u2"};
    QTest::newRow("startCreateMeetingUI") << "messageObject.startCreateMeetingUI(3, 'm-3', 'u3')" << start
                                          << QVariantList{3, "m-3", "u3"};
    QTest::newRow("selectUserList") << "messageObject.selectUserList(5)" << select << QVariantList{5};
    QTest::newRow("startSelectUserUI") << "messageObject.startSelectUserUI(6)" << select << QVariantList{6};
    QTest::newRow("shareMeetingToChats") << "messageObject.shareMeetingToChats(1, 'p-1')" << share
                                         << QVariantList{1, "p-1"};
    QTest::newRow("startMeetingToChatUI") << "messageObject.startMeetingToChatUI(2, 'p-2')" << share
                                          << QVariantList{2, "p-2"};
    QTest::newRow("slot_openGloryHall") << "messageObject.slot_openGloryHall('http://h/1')" << glory
                                        << QVariantList{"http://h/1"};
    QTest::newRow("startGloryHallUI") << "messageObject.startGloryHallUI('http://h/2')" << glory
                                      << QVariantList{"http://h/2"};
}

void TestWebControls::browserPageCalls()
{
    QFETCH(QString, script);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, arguments);
    auto browser = loadedBrowser(QStringLiteral("/meeting-web/second.html"));
    QVERIFY(browser);
    auto *view = browser->findChild<QCefView *>(QStringLiteral("webEngineView"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(bridgeConnected(view), kWait);
    QSignalSpy spy(browser.get(), signal.constData());
    QVERIFY(spy.isValid());
    run(view, script + QStringLiteral("; 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, kWait);
    // Compares the whole argument list, so the number and order of the values and their conversion
    // from script types are all covered.
    QCOMPARE(spy.first(), arguments);
}

void TestWebControls::browserCopyOpenAndPicture()
{
    auto browser = loadedBrowser(QStringLiteral("/meeting-web/first.html"));
    QVERIFY(browser);
    const QString address = pageUrl(QStringLiteral("/meeting-web/first.html"));
    auto *view = browser->findChild<QCefView *>(QStringLiteral("webEngineView"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->url(), address, kWait);

    // A known text goes in first, so a leftover from elsewhere can't pass for the copied address.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    browser->copyUrlToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), address);

    UrlCatcher catcher;
    // While the handler is set, QDesktopServices passes http addresses to the catcher and starts
    // no browser on the desktop. It is removed right after the call, because the catcher is a
    // local object.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    browser->openUrlInDefaultBrowser();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(address)});

    const QString path = browser->grabPagePicture();
    QVERIFY(!path.isEmpty());
    QVERIFY2(path.startsWith(m_settings.getAbsoluteDataPath() + QStringLiteral("/starPic/")), qPrintable(path));
    QVERIFY(path.endsWith(QStringLiteral(".png")));
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    // The picture is as wide as the page in the stack and as high as the view alone, so the tool
    // bar area is not part of it.
    const QSize expected(browser->findChild<QWidget *>(QStringLiteral("webViewPage"))->width(), view->height());
    QCOMPARE(picture.size() / picture.devicePixelRatio(), expected);
}

// Frameless web window -----------------------------------------------------

void TestWebControls::webWindowLayout_data()
{
    QTest::addColumn<bool>("withoutButtons");
    QTest::newRow("without buttons") << true;
    QTest::newRow("with buttons") << false;
}

void TestWebControls::webWindowLayout()
{
    QFETCH(bool, withoutButtons);
    // Created with new because the window deletes itself on close; the guard turning null is the
    // proof. A window on the stack would be destroyed twice.
    auto *window = new InnerBrowserWithNoBtn(withoutButtons);
    QPointer<InnerBrowserWithNoBtn> guard(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(400, 600));
    auto *view = window->findChild<QWidget *>(QStringLiteral("webEngineView"));
    const QRect inWindow(view->mapTo(window, QPoint(0, 0)), view->size());
    auto *bar = window->findChild<QWidget *>(QStringLiteral("titleWidget"));
    if (withoutButtons) {
        QVERIFY(bar->isHidden());
        QCOMPARE(inWindow, QRect(0, 0, 400, 600));
    } else {
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->height(), 30);
        // The frame is 3 pixels wide on each side, so the width is 400 - 6 = 394 and the height
        // 600 - 6 - 30 = 564. The view begins right at the upper margin, which puts the 30 pixel
        // bar below it and not above.
        QCOMPARE(inWindow, QRect(3, 3, 394, 600 - 6 - 30));
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("btnMin"))->isVisible());
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("btnClose"))->isVisible());
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("macMinMaxWidget"))->isHidden());
    }
    window->close();
    WEB_TRY_VERIFY(!guard);
}

void TestWebControls::webWindowLoads()
{
    auto *window = new InnerBrowserWithNoBtn(true);
    QPointer<InnerBrowserWithNoBtn> guard(window);
    QSignalSpy finished(window, &InnerBrowserWithNoBtn::signal_loadFinished);
    window->openUrl(300, 200, pageUrl(QStringLiteral("/meeting-web/first.html")));
    window->show();
    // The size passed to openUrl() is scaled for the screen, so the expected size goes through the
    // same function and is not a fixed 300 x 200.
    QCOMPARE(window->size(), CommonFun::scaleSizeByDpi(QSize(300, 200)));
    QVERIFY(finished.wait(kWait));
    QCOMPARE(finished.first(), QVariantList{true});
    QCOMPARE(m_service.requests(kPageHost, QStringLiteral("/meeting-web/first.html")).size(), 1);

    const QUrl wish(getUrlResWishIndex());
    window->loadWishPage();
    QVERIFY(finished.wait(kWait));
    // The host comes from the registry but the path is written out, so a change of the registered
    // path is noticed here.
    QCOMPARE(m_service.requests(wish.host(), QStringLiteral("/res/wish/index.html")).size(), 1);
    delete window;
}

void TestWebControls::webWindowClosesOnce()
{
    auto *window = new InnerBrowserWithNoBtn(false);
    QPointer<InnerBrowserWithNoBtn> guard(window);
    window->show();
    QSignalSpy closed(window, &InnerBrowserWithNoBtn::signal_close);
    // As in the browser, the named widget is a container, and the click has to go to the push
    // button inside it.
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btnClose"))->findChild<QPushButton *>(),
                      Qt::LeftButton);
    WEB_TRY_VERIFY(!guard);
    // The spy keeps its records after the window is gone. One click may set off both the close and
    // the deletion, yet the signal must come only once.
    QCOMPARE(closed.size(), 1);
}

void TestWebControls::webWindowDrag()
{
    InnerBrowserWithNoBtn *window = new InnerBrowserWithNoBtn(false);
    std::unique_ptr<InnerBrowserWithNoBtn> owner(window);
    window->move(100, 100);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto send = [window](QEvent::Type type, const QPoint &local, Qt::MouseButton button, Qt::MouseButtons held) {
        // Events are built by hand and delivered at once with sendEvent(), so the position can be
        // compared without waiting. The global point is worked out from where the window is at
        // that moment.
        QMouseEvent event(type, local, window->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    // Read back and not assumed to be 100, 100, because the window system may place the window
    // elsewhere.
    const QPoint start = window->pos();
    send(QEvent::MouseMove, QPoint(50, 590), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window->pos(), start);
    // The point at y 590 lies in the strip below the web view, which ends at 567. From 50, 590 to
    // 80, 610 is a step of 30, 20, and the window has to move by exactly that.
    send(QEvent::MouseButtonPress, QPoint(50, 590), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(80, 610), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window->pos(), start + QPoint(30, 20));
    send(QEvent::MouseButtonRelease, QPoint(50, 590), Qt::LeftButton, Qt::NoButton);
    const QPoint dropped = window->pos();
    // After the release a move without a held button must leave the window where it was dropped,
    // just like the move before the press.
    send(QEvent::MouseMove, QPoint(10, 500), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window->pos(), dropped);
}

void TestWebControls::webWindowInputMethod()
{
    auto *window = new InnerBrowserWithNoBtn(true);
    std::unique_ptr<InnerBrowserWithNoBtn> owner(window);
    QSignalSpy finished(window, &InnerBrowserWithNoBtn::signal_loadFinished);
    window->openUrl(400, 600, pageUrl(QStringLiteral("/meeting-web/first.html")));
    window->show();
    QVERIFY(finished.wait(kWait));
    auto *view = window->findChild<QCefView *>(QStringLiteral("webEngineView"));

    // Sent to the view widget: a plain commit is swallowed, a composition
    // passes (the view leaves it unhandled).
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(view, &commit);
    QVERIFY(commit.isAccepted());
    QInputMethodEvent composing(QStringLiteral("zhong"), {});
    composing.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(view, &composing);
    QVERIFY(!composing.isAccepted());

    // Typed into the page: the engine's own input widget takes it.
    window->activateWindow();
    // QApplication::focusWidget() gives a widget only while a window of the program is active, so
    // the wait below depends on this one.
    QVERIFY(QTest::qWaitForWindowActive(window));
    run(view, QStringLiteral("document.getElementById('field').focus(); 1"));
    QWidget *engineInput = nullptr;
    // The assignment sits inside the condition so that each poll reads the focus again. The
    // engine's input widget is a child of the view, and it can take a while to receive the focus
    // after the script has run.
    WEB_TRY_VERIFY_WITH_TIMEOUT((engineInput = QApplication::focusWidget()) != nullptr
                                    && engineInput != view && view->isAncestorOf(engineInput),
                                kWait);
    QInputMethodEvent typed(QString(), {});
    typed.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(engineInput, &typed);
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        run(view, QStringLiteral("document.getElementById('field').value")).toString(),
        QStringLiteral("中文"), kWait);
}

void TestWebControls::webWindowDownloadRedirects()
{
    const QString path = QStringLiteral("/hop");
    m_service.setResponder(kFilesHost, path, [](const FakeRequest &request) {
        // Each answer points to the next number, so the chain has no end and only the window's own
        // limit can stop it.
        const int hop = QUrlQuery(request.query).queryItemValue(QStringLiteral("n")).toInt();
        return FakeReply().setStatus(302).addHeader(
            "Location", QStringLiteral("/hop?n=%1").arg(hop + 1).toUtf8());
    });
    InnerBrowserWithNoBtn window(true);
    // The window lives on the stack, so closing it must not delete it as it does by default.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.startDownload(QUrl(QStringLiteral("http://%1/hop?n=0").arg(kFilesHost)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(messagesContaining(QStringLiteral("too many redirections")), 1,
                                 kWait);
    const QList<FakeRequest> hops = m_service.requests(kFilesHost, path);
    // The first request is not a redirect, hence the extra one. With a limit of 3 the service
    // would see n=0, 1, 2 and 3: four requests, the last one with n equal to the limit.
    QCOMPARE(hops.size(), 1 + InnerBrowserWithNoBtn::kMaxRedirects);
    QCOMPARE(hops.last().query, QStringLiteral("n=%1").arg(InnerBrowserWithNoBtn::kMaxRedirects));
    // cleanup() doesn't know this address, so the test removes its responder itself.
    m_service.removeReply(kFilesHost, path);
}

void TestWebControls::webWindowDownloadRefusesWrongCertificate()
{
    const QString host = QStringLiteral("mismatch.pre.tovane.test");
    m_service.setTlsIdentity(host, FakeService::TlsIdentity::WrongHost);
    m_service.setReply(host, QStringLiteral("/file.bin"), FakeReply().setBody("secret"));
    InnerBrowserWithNoBtn window(true);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.startDownload(QUrl(QStringLiteral("https://%1/file.bin").arg(host)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(messagesContaining(QStringLiteral("down load error")), 1, kWait);
    // The refusal has to come during the TLS handshake: if the service had logged a request, the
    // window would have talked to a host whose certificate does not match.
    QVERIFY(m_service.requests(host, QStringLiteral("/file.bin")).isEmpty());
    // The two log texts are easy to confuse. The one with down load stands for the failed
    // transfer, the other for data that arrived but could not be stored, which must not happen
    // here.
    QCOMPARE(messagesContaining(QStringLiteral("download file error")), 0);

    // The same host with its own certificate downloads; with no output file
    // the data is dropped with its log line.
    m_service.setTlsIdentity(host, FakeService::TlsIdentity::Trusted);
    // Uses the same window again, so a refused download must not block the next one. Only the
    // certificate has changed, which shows that it was the cause of the refusal.
    window.startDownload(QUrl(QStringLiteral("https://%1/file.bin").arg(host)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(host, QStringLiteral("/file.bin")).size(), 1,
                                 kWait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(messagesContaining(QStringLiteral("download file error")), 1,
                                 kWait);
}

// The moc output is included below because both Q_OBJECT classes are defined in a .cpp file;
// without it their meta-objects would be missing at link time.
TOVANE_WEB_TEST_MAIN(TestWebControls)
#include "tst_web_controls.moc"
