#include "childprocess.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "modalwatcher.h"
#include "pagecase.h"
#include "pageclicks.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/ccefwindow.h"
#include "qcefview/cefdialoghandler.h"
#include "qcefview/cefjsdialoghandler.h"
#include "qcefview/cefviewbrowserapp/popupallowlist.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "recordingview.h"
#include "webfixtures.h"
#include "webgallery.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

// The pages of one view: which popups open and how they close, closing the
// view's pages, and reports that come after the relay is gone.
class TestBrowserHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void allowListHoldsThePopupHosts();
    void popups_data();
    void popups();
    void closeBrowsers_data();
    void closeBrowsers();
    void reportsAfterTheRelayIsGoneAreDropped();
    void popupsThatNeverLoadAreFreed();
    void popupWindowsShowOnlyAllowedPages_data();
    void popupWindowsShowOnlyAllowedPages();
    void openPopupWindowsCountTowardsTheCap();
    void pagesGoWithTheirCallbacksPending_data();
    void pagesGoWithTheirCallbacksPending();
    void viewsEndWhileADialogOfTheirPageIsOpen_data();
    void viewsEndWhileADialogOfTheirPageIsOpen();
    void mainPageThatClosesItselfLeavesTheViewEmpty();

private:
    FakeService m_service;
};

using namespace PageCase;

namespace {

const QString kPopupUrl = QStringLiteral("http://popup.prd.tovane.test/p.html");
const QString kOutsideUrl = QStringLiteral("http://pages.example/evil.html");

std::unique_ptr<RecordingView> loadedView(const QString &url)
{
    auto view = std::make_unique<RecordingView>();
    view->resize(480, 320);
    view->show();
    view->loadUrl(false, url);
    if (!WebPageWait::until([&] { return !view->linesOf(QStringLiteral("loadEnd")).isEmpty(); },
                            pageWaitMs()))
        return nullptr;
    return view;
}

bool runScript(QCefView *view, const QString &script)
{
    QVariant value;
    return WebPageWait::runScript(handlerOf(view)->MainBrowser(), script, &value);
}

// In a child: a view on the page, which runs the script (or, for "delete on
// a failed load", a view loading a missing page that is deleted as its page
// ends the load); then it waits until every popup of the view has gone and
// prints "pages=<the pages the handler still holds>". A page that went while
// one of its callbacks was pending stops the child under the sanitizers.
int runPageThatGoes(const QString &script)
{
    auto view = std::make_unique<RecordingView>();
    view->resize(480, 320);
    view->show();
    if (script == QLatin1String("delete on a failed load")) {
        QPointer<RecordingView> guarded(view.get());
        view->loadUrl(false, pageUrl(QStringLiteral("/missing.html")));
        if (!WebPageWait::until([&] { return handlerOf(view.get())->MainBrowser(); },
                                pageWaitMs()))
            return 2;
        // After the page's own handling of the end: its callback is pending.
        QObject::connect(handlerOf(view.get())->MainBrowser(), &QWebEnginePage::loadFinished,
                         [&view](bool ok) {
                             if (!ok)
                                 view.reset();
                         });
        if (!WebPageWait::until([&] { return !guarded; }, pageWaitMs()))
            return 3;
        WebPageWait::idle(200);
        std::printf("pages=0\n");
        return 0;
    }
    view->loadUrl(false, pageUrl(QStringLiteral("/links.html")));
    if (!WebPageWait::until([&] { return !view->linesOf(QStringLiteral("loadEnd")).isEmpty(); },
                            pageWaitMs()))
        return 2;
    QCefViewBrowserHandler *handler = handlerOf(view.get());
    QVariant value;
    if (!WebPageWait::runScript(handler->MainBrowser(), script + QStringLiteral("; 1"), &value))
        return 3;
    // A popup still asked for is freed within the wait for its first load.
    WebPageWait::until([&] { return handler->findChildren<QCefViewPage *>().size() > 1; },
                       pageWaitMs(2000));
    if (!WebPageWait::until(
            [&] { return handler->findChildren<QCefViewPage *>().size() == 1; }, pageWaitMs()))
        return 4;
    WebPageWait::idle(200);
    std::printf("pages=%d\n", int(handler->findChildren<QCefViewPage *>().size()));
    std::fflush(stdout);
    view.reset();
    return 0;
}

// Answers every dialog of a page with a modal box of its own, as a plug-in's
// handler would: the view may go while the box runs.
class BoxAnsweringHandler : public CefJSDialogHandler, public CefDialogHandler
{
public:
    void OnAlert(const QString &, const QString &) override { runBox(); }
    bool OnConfirm(const QString &, const QString &) override { return runBox(); }
    bool OnPrompt(const QString &, const QString &, const QString &, QString *result) override
    {
        const bool accepted = runBox();
        if (accepted)
            *result = QStringLiteral("answer");
        return accepted;
    }
    QStringList OnFileDialog(FileDialogMode, const QStringList &) override
    {
        runBox();
        return {};
    }

private:
    static bool runBox()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("handler"),
                        QStringLiteral("the handler's box"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }
};

// In a child: a view whose page opens a dialog (the script's "alert",
// "confirm" or "prompt", the "leave" question, a file chooser of the
// "engine" or of the "view"), answered by the view's own box or, with
// "handler", by a dialog handler's box. While it is open the view is
// deleted ("delete") or loads a new page ("load"). Prints "seen=<dialogs
// seen>" and "pages=<pages of the first view left>". A page deleted while its
// dialog is on the stack, or a box deleted with the view, stops the child
// under the sanitizers.
int runViewEndsInADialog(const QString &dialog, const QString &answerer, const QString &end)
{
    auto view = std::make_unique<RecordingView>();
    view->resize(480, 320);
    view->show();
    view->loadUrl(false, pageUrl(QStringLiteral("/links.html")));
    if (!WebPageWait::until(
            [&] {
                return !view->linesOf(QStringLiteral("loadEnd")).isEmpty()
                    && handlerOf(view.get())->MainBrowser();
            },
            pageWaitMs()))
        return 2;
    BoxAnsweringHandler handler;
    if (answerer == QLatin1String("handler")) {
        view->setJSDialogHandler(&handler);
        view->setDialogHandler(&handler);
    }
    QPointer<QCefViewPage> first(handlerOf(view.get())->MainBrowser());
    bool ended = false;
    ModalOwnerDeleter deleter(
        [&] {
            ended = true;
            if (end == QLatin1String("delete"))
                view.reset();
            else
                view->loadUrl(false, pageUrl(QStringLiteral("/links.html")));
        },
        ModalWatcher::AnyModal);

    // A leave-page question and a file chooser need the user's click first,
    // on the target the script puts at the top of the page.
    const bool clicked = dialog == QLatin1String("leave") || dialog == QLatin1String("engine")
        || dialog == QLatin1String("view");
    QString script;
    if (dialog == QLatin1String("leave")) {
        script = QStringLiteral("window.onbeforeunload = function (event) {"
                                " event.preventDefault(); event.returnValue = 'stay';"
                                " return 'stay'; }; var target = document.createElement("
                                "'button'); target.onclick = function () {"
                                " window.clicked = true; };");
    } else if (clicked) {
        script = QStringLiteral("var target = document.createElement('input');"
                                " target.type = 'file'; target.multiple = %1;")
                     .arg(dialog == QLatin1String("view") ? "true" : "false");
    } else {
        script = QStringLiteral("var target = null; setTimeout(function () {"
                                " window.answer = %1('question'); }, 0);")
                     .arg(dialog);
    }
    script += QStringLiteral(" if (target) { target.id = 'target'; target.style.height = '60px';"
                             " document.body.insertBefore(target, document.body.firstChild); }"
                             " 1");
    QVariant value;
    if (!WebPageWait::runScript(first, script, &value))
        return 3;
    if (clicked && !PageClicks::click(view.get(), QStringLiteral("target")))
        return 4;
    if (dialog == QLatin1String("leave")) {
        // The engine asks before leaving only once the page has had the click:
        // the click reaches the renderer on its own way, the load on another.
        if (!WebPageWait::waitForScript(first, QStringLiteral("window.clicked === true")))
            return 4;
        view->navigateToUrl(QStringLiteral("about:blank"));
    }
    if (!WebPageWait::until([&] { return ended && !first; }, pageWaitMs()))
        return 5;
    if (view
        && !WebPageWait::until(
            [&] { return handlerOf(view.get()) && handlerOf(view.get())->MainBrowser(); },
            pageWaitMs()))
        return 6;
    WebPageWait::idle(200);
    std::printf("seen=%d\npages=%d\n", deleter.seen(), first ? 1 : 0);
    std::fflush(stdout);
    view.reset();
    return 0;
}

} // namespace

TOVANE_CHILD_CASE(pageThatGoes)
{
    return runPageThatGoes(args.value(0));
}

TOVANE_CHILD_CASE(viewEndsInADialog)
{
    return runViewEndsInADialog(args.value(0), args.value(1), args.value(2));
}

void TestBrowserHandler::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QByteArray links = WebFixtures::page(QStringLiteral("links.html"));
    links.replace("FILE_LINK", "/none");
    links.replace("POPUP_LINK", kPopupUrl.toUtf8());
    links.replace("PLAIN_LINK", "/none");
    m_service.setReply(kHost, QStringLiteral("/links.html"),
                       FakeReply().addHeader("Content-Type", "text/html").setBody(links));
    for (const QString &host :
         { QStringLiteral("popup.prd.tovane.test"), QStringLiteral("popup.sit.tovane.test") })
        QVERIFY(WebFixtures::serve(&m_service, host, QStringLiteral("/p.html"),
                                   QStringLiteral("view.html")));
    QVERIFY(WebFixtures::serve(&m_service, QStringLiteral("pages.example"),
                               QStringLiteral("/evil.html"), QStringLiteral("view.html")));
    m_service.setReply(kHost, QStringLiteral("/missing.html"),
                       FakeReply().setStatus(404).addHeader("Content-Type", "text/html").setBody(
                           "<p>not here</p>"));
    m_service.setReply(QStringLiteral("popup.prd.tovane.test"), QStringLiteral("/away"),
                       FakeReply().setStatus(302).addHeader("Location", kOutsideUrl.toUtf8()));
}

void TestBrowserHandler::cleanupTestCase()
{
    m_service.stop();
}

void TestBrowserHandler::allowListHoldsThePopupHosts()
{
    QStringList hosts = PopupAllowList::hosts();
    hosts.sort();
    QCOMPARE(hosts,
             QStringList({ "popup-second.prd.tovane.test", "popup-second.sit.tovane.test",
                           "popup.prd.tovane.test", "popup.prexg.tovane.test",
                           "popup.sit.tovane.test" }));
}

void TestBrowserHandler::popups_data()
{
    QTest::addColumn<QString>("action"); // "open <url>" by script, "click" or "ctrl-click" the link
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("reported"); // the refused popup's report, empty for none
    QTest::newRow("allowed, window.open") << "open " + kPopupUrl << true << QString();
    QTest::newRow("allowed, target=_blank link") << "click" << true << QString();
    QTest::newRow("allowed, upper-case host")
        << "open http://POPUP.SIT.TOVANE.TEST/p.html" << true << QString();
    QTest::newRow("other host") << "open http://elsewhere.test/a?b=1" << false
                                << "http://elsewhere.test/a?b=1";
    QTest::newRow("allowed host in a query")
        << "open http://elsewhere.test/?next=popup.prd.tovane.test" << false
        << "http://elsewhere.test/?next=popup.prd.tovane.test";
    QTest::newRow("background tab") << "ctrl-click" << false << QString();
}

void TestBrowserHandler::popups()
{
    QFETCH(QString, action);
    QFETCH(bool, opens);
    QFETCH(QString, reported);
    auto view = loadedView(pageUrl(QStringLiteral("/links.html")));
    QVERIFY(view);
    QCefViewBrowserHandler *handler = handlerOf(view.get());
    const int loadsBefore = view->linesOf(QStringLiteral("loadEnd")).size();

    if (action.startsWith(QLatin1String("open ")))
        QVERIFY(runScript(view.get(), QStringLiteral("window.open('%1'); 1").arg(action.mid(5))));
    else
        QVERIFY(PageClicks::click(view.get(), QStringLiteral("popup"), Qt::LeftButton,
                                  action == QLatin1String("ctrl-click") ? Qt::ControlModifier
                                                                        : Qt::NoModifier));
    if (opens) {
        WEB_TRY_COMPARE_WITH_TIMEOUT(handler->popupBrowsers().size(), 1, pageWaitMs());
        QPointer<QCefViewPage> popup(handler->popupBrowsers().first());
        QPointer<QWebEngineView> window(handler->popupWindow(popup));
        QVERIFY(window);
        QVERIFY(window->isWindow());
        WEB_TRY_VERIFY_WITH_TIMEOUT(window->isVisible(), pageWaitMs());
        QCOMPARE(window->page(), popup.data());
        // The popup reports to the same relay as the main page.
        WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() > loadsBefore,
                                    pageWaitMs());
        QCOMPARE(popup->url().host(),
                 QUrl(action == QLatin1String("click") ? kPopupUrl : action.mid(5)).host());
        if (action == QLatin1String("click")) {
            WEB_TRY_VERIFY_WITH_TIMEOUT(window->grab().toImage().pixelColor(10, 10)
                                            == QColor(0x1e, 0x8c, 0xc8),
                                        pageWaitMs());
            QVERIFY(!WebGallery::save(window->grab().toImage(), QStringLiteral("qcefview_popup"))
                         .isEmpty());
        }
        QVERIFY(view->linesOf(QStringLiteral("popup")).isEmpty());
        // It closes with the main page.
        handler->CloseBrowsers(true);
        WEB_TRY_VERIFY_WITH_TIMEOUT(!popup && !window, pageWaitMs());
        return;
    }
    if (!reported.isEmpty())
        WEB_TRY_VERIFY_WITH_TIMEOUT(!view->linesOf(QStringLiteral("popup")).isEmpty(),
                                    pageWaitMs());
    // A round trip to the page fences what the action would still send.
    QVERIFY(runScript(view.get(), QStringLiteral("1")));
    QCoreApplication::processEvents();
    QCOMPARE(view->linesOf(QStringLiteral("popup")),
             reported.isEmpty() ? QStringList() : QStringList { "popup " + reported });
    QVERIFY(handler->popupBrowsers().isEmpty());
    QCOMPARE(handler->findChildren<QCefViewPage *>().size(), 1);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<QWebEngineView *>(widget) && widget->isVisible()));
}

void TestBrowserHandler::closeBrowsers_data()
{
    QTest::addColumn<bool>("force");
    QTest::newRow("asked") << false;
    QTest::newRow("forced") << true;
}

void TestBrowserHandler::closeBrowsers()
{
    QFETCH(bool, force);
    auto view = loadedView(pageUrl(QStringLiteral("/links.html")));
    QVERIFY(view);
    QCefViewBrowserHandler *handler = handlerOf(view.get());
    QVERIFY(runScript(view.get(), QStringLiteral("window.open('%1'); 1").arg(kPopupUrl)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(handler->popupBrowsers().size(), 1, pageWaitMs());
    QPointer<QCefViewPage> popup(handler->popupBrowsers().first());
    QPointer<QCefViewPage> main(handler->MainBrowser());
    QVERIFY(main);
    QCOMPARE(handler->MainBrowserId(), main->identifier());
    QVERIFY(popup->identifier() != main->identifier());

    handler->CloseBrowsers(force);
    // Returns at once; the pages go from the next turn on.
    QVERIFY(main && popup);
    QVERIFY(!handler->IsMainBrowserClosing());
    WEB_TRY_VERIFY_WITH_TIMEOUT(!main && !popup, pageWaitMs());
    QVERIFY(handler->IsMainBrowserClosing());
    QVERIFY(!handler->MainBrowser());
    QVERIFY(handler->popupBrowsers().isEmpty());
    // The view stays usable as a widget and answers empty.
    QVERIFY(view->url().isEmpty());
    QVERIFY(!view->browserCanGoBack());
}

void TestBrowserHandler::reportsAfterTheRelayIsGoneAreDropped()
{
    // A handler whose relay goes while its page still loads and reports.
    auto *relay = new CCefWindow;
    QCefViewBrowserHandler handler(relay);
    QPointer<QCefViewPage> page(
        handler.createMainPage(QUrl(pageUrl(QStringLiteral("/links.html")))));
    QSignalSpy loaded(page.data(), &QWebEnginePage::loadFinished);
    QSignalSpy lifeSpans(relay, &CCefWindow::notifyBrowserLifeSpan);
    delete relay;
    QVERIFY(loaded.wait(pageWaitMs()));
    QCOMPARE(lifeSpans.count(), 0);
    QVERIFY(handler.MainBrowser());
    // Popups asked for now are refused without a report and without a window.
    QVariant value;
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("window.open('http://elsewhere.test/'); 1"),
                                   &value));
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("1"), &value));
    QVERIFY(handler.popupBrowsers().isEmpty());
}

// Empty and script popups never start a load: a view holds only a few of
// them, and each is refused as a popup of its address after a while.
void TestBrowserHandler::popupsThatNeverLoadAreFreed()
{
    auto view = loadedView(pageUrl(QStringLiteral("/links.html")));
    QVERIFY(view);
    QCefViewBrowserHandler *handler = handlerOf(view.get());
    QVariant opened;
    QVERIFY(WebPageWait::runScript(
        handler->MainBrowser(),
        QStringLiteral("(function () { var opened = 0; for (var i = 0; i < 40; ++i) {"
                       " if (window.open(i % 2 ? 'about:blank' : 'javascript:1')) ++opened; }"
                       " return opened; })()"),
        &opened));
    QCoreApplication::processEvents();
    QVERIFY2(handler->findChildren<QCefViewPage *>().size() <= 1 + 8,
             qPrintable(QString::number(handler->findChildren<QCefViewPage *>().size())));
    WEB_TRY_COMPARE_WITH_TIMEOUT(handler->findChildren<QCefViewPage *>().size(), 1, pageWaitMs());
    QVERIFY(handler->popupBrowsers().isEmpty());
    const QStringList reported = view->linesOf(QStringLiteral("popup"));
    QVERIFY(!reported.isEmpty());
    QCOMPARE(QSet<QString>(reported.begin(), reported.end()),
             QSet<QString> { QStringLiteral("popup about:blank") });
    // The page still opens an allowed popup.
    QVERIFY(runScript(view.get(), QStringLiteral("window.open('%1'); 1").arg(kPopupUrl)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(handler->popupBrowsers().size(), 1, pageWaitMs());
}

// A popup window has no address bar: every navigation of it is judged, not
// only its first.
void TestBrowserHandler::popupWindowsShowOnlyAllowedPages_data()
{
    // Run in the opener once the popup has loaded; empty: the popup's own
    // script moves it on.
    QTest::addColumn<QString>("script");
    QTest::newRow("its location set by the opener")
        << QStringLiteral("popup.location = '%1'; 1").arg(kOutsideUrl);
    QTest::newRow("the named window opened again")
        << QStringLiteral("window.open('%1', 'named'); 1").arg(kOutsideUrl);
    QTest::newRow("its own script moves on") << QString();
    QTest::newRow("an allowed address that redirects")
        << QStringLiteral("popup.location = 'http://popup.prd.tovane.test/away'; 1");
}

void TestBrowserHandler::popupWindowsShowOnlyAllowedPages()
{
    QFETCH(QString, script);
    auto view = loadedView(pageUrl(QStringLiteral("/links.html")));
    QVERIFY(view);
    QCefViewBrowserHandler *handler = handlerOf(view.get());
    QVERIFY(runScript(view.get(),
                      QStringLiteral("window.popup = window.open('%1', 'named'); 1").arg(kPopupUrl)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(handler->popupBrowsers().size(), 1, pageWaitMs());
    QPointer<QCefViewPage> popup(handler->popupBrowsers().first());
    QSignalSpy loaded(popup.data(), &QWebEnginePage::loadFinished);
    WEB_TRY_VERIFY_WITH_TIMEOUT(popup->url() == QUrl(kPopupUrl) && !loaded.isEmpty(),
                                pageWaitMs());
    if (script.isEmpty()) {
        QVariant value;
        QVERIFY(WebPageWait::runScript(
            popup, QStringLiteral("location.href = '%1'; 1").arg(kOutsideUrl), &value));
    } else {
        QVERIFY(runScript(view.get(), script));
    }
    WEB_TRY_VERIFY_WITH_TIMEOUT(!view->linesOf(QStringLiteral("popup")).isEmpty(), pageWaitMs());
    QCOMPARE(view->linesOf(QStringLiteral("popup")), QStringList { "popup " + kOutsideUrl });
    // A round trip to the popup fences a navigation that would still commit.
    QVariant href;
    QVERIFY(WebPageWait::runScript(popup, QStringLiteral("location.href"), &href));
    QCOMPARE(href.toString(), kPopupUrl);
    QCOMPARE(popup->url(), QUrl(kPopupUrl));
    QCOMPARE(handler->popupBrowsers().size(), 1);
}

// The cap counts every popup a view holds: asked for, loading or loaded.
void TestBrowserHandler::openPopupWindowsCountTowardsTheCap()
{
    auto view = loadedView(pageUrl(QStringLiteral("/links.html")));
    QVERIFY(view);
    QCefViewBrowserHandler *handler = handlerOf(view.get());
    QVERIFY(runScript(view.get(),
                      QStringLiteral("for (var i = 0; i < 8; ++i) window.open('%1'); 1")
                          .arg(kPopupUrl)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(handler->popupBrowsers().size(), 8, pageWaitMs());
    // One more is refused: a round trip to the page fences it.
    QVERIFY(runScript(view.get(), QStringLiteral("window.open('%1'); 1").arg(kPopupUrl)));
    QVERIFY(runScript(view.get(), QStringLiteral("1")));
    QCoreApplication::processEvents();
    QCOMPARE(handler->popupBrowsers().size(), 8);
    QCOMPARE(handler->findChildren<QCefViewPage *>().size(), 1 + 8);
    // A closed window makes room for one more.
    delete handler->popupWindow(handler->popupBrowsers().first());
    WEB_TRY_COMPARE_WITH_TIMEOUT(handler->findChildren<QCefViewPage *>().size(), 1 + 7,
                                 pageWaitMs());
    QVERIFY(runScript(view.get(), QStringLiteral("window.open('%1'); 1").arg(kPopupUrl)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(handler->popupBrowsers().size(), 8, pageWaitMs());
}

// A page that goes while the engine still owes it an answer (the address
// its failed load ended at, asked for with a script) never hears it: each
// case in a process of its own, which the sanitizers stop at a callback that
// reaches a page being destroyed.
void TestBrowserHandler::pagesGoWithTheirCallbacksPending_data()
{
    QTest::addColumn<QString>("script"); // run in the view's page
    QTest::newRow("popup closed at once")
        << QStringLiteral("var w = window.open('%1'); w.close()").arg(kPopupUrl);
    QTest::newRow("popup closed in a time-out")
        << QStringLiteral("var w = window.open('%1'); setTimeout(function () { w.close(); }, 0)")
               .arg(kPopupUrl);
    QTest::newRow("blank popup that moves on and closes itself")
        << QStringLiteral("var w = window.open(''); w.document.write('<script>location = \"%1\";"
                          " window.close();<' + '/script>'); w.document.close()")
               .arg(kPopupUrl);
    QTest::newRow("view deleted on a failed load") << QStringLiteral("delete on a failed load");
}

void TestBrowserHandler::pagesGoWithTheirCallbacksPending()
{
    QFETCH(QString, script);
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("pageThatGoes"), { script });
    QVERIFY2(child.exitCode == 0 && !child.crashed, child.standardError.constData());
    QVERIFY2(!child.standardError.contains("runtime error")
                 && !child.standardError.contains("Sanitizer"),
             child.standardError.constData());
    QCOMPARE(TestSupport::parseKeyValueLines(child.standardOutput).value(QStringLiteral("pages")),
             QString::fromLatin1(script == QLatin1String("delete on a failed load") ? "0" : "1"));
}

// No page goes while a dialog of its own is open: the engine answers the
// dialog on the page once it returns. Each case in a process of its own.
void TestBrowserHandler::viewsEndWhileADialogOfTheirPageIsOpen_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("answerer"); // "box": the view's own, "handler": a handler's
    QTest::addColumn<QString>("end"); // "delete" the view, or "load" a new page in it
    QTest::newRow("alert, the view's box, view deleted") << "alert" << "box" << "delete";
    QTest::newRow("alert, a handler's box, new page") << "alert" << "handler" << "load";
    QTest::newRow("confirm, the view's box, new page") << "confirm" << "box" << "load";
    QTest::newRow("confirm, a handler's box, view deleted") << "confirm" << "handler" << "delete";
    QTest::newRow("prompt, the view's box, view deleted") << "prompt" << "box" << "delete";
    QTest::newRow("prompt, a handler's box, new page") << "prompt" << "handler" << "load";
    QTest::newRow("leave-page question, the view's box, view deleted")
        << "leave" << "box" << "delete";
    QTest::newRow("leave-page question, a handler's box, new page") << "leave" << "handler"
                                                                    << "load";
    QTest::newRow("file chooser of the engine, view deleted") << "engine" << "box" << "delete";
    QTest::newRow("file chooser of the view, view deleted") << "view" << "box" << "delete";
}

void TestBrowserHandler::viewsEndWhileADialogOfTheirPageIsOpen()
{
    QFETCH(QString, dialog);
    QFETCH(QString, answerer);
    QFETCH(QString, end);
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("viewEndsInADialog"), { dialog, answerer, end });
    // The sanitizer's report, or the child's last words.
    const int report = child.standardError.indexOf("ERROR: AddressSanitizer");
    const QByteArray said = report >= 0 ? child.standardError.mid(report, 3000)
                                        : child.standardError.right(3000);
    QVERIFY2(child.exitCode == 0 && !child.crashed,
             qPrintable(QStringLiteral("exit %1: %2")
                            .arg(child.exitCode)
                            .arg(QString::fromLocal8Bit(said))));
    QVERIFY2(!child.standardError.contains("runtime error")
                 && !child.standardError.contains("Sanitizer"),
             said.constData());
    const QMap<QString, QString> printed = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(printed.value(QStringLiteral("seen")), QStringLiteral("1"));
    QCOMPARE(printed.value(QStringLiteral("pages")), QStringLiteral("0"));
}

// The main page closes itself (a page with one history entry may): the view
// says so and stays empty, never with a page of the engine's default
// profile, which writes to disk; the program's next load makes a new page.
void TestBrowserHandler::mainPageThatClosesItselfLeavesTheViewEmpty()
{
    auto view = loadedView(pageUrl(QStringLiteral("/links.html")));
    QVERIFY(view);
    QCefViewBrowserHandler *handler = handlerOf(view.get());
    QPointer<QCefViewPage> page(handler->MainBrowser());
    QVERIFY(page);
    QVERIFY(runScript(view.get(),
                      QStringLiteral("setTimeout(function () { window.close(); }, 0); 1")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!page, pageWaitMs());
    view->hide();
    view->show();
    QCoreApplication::processEvents();
    QWebEngineProfile *shared = CCefManager::getInstance()->sharedProfile();
    for (const QWebEnginePage *shown : view->findChildren<QWebEnginePage *>())
        QCOMPARE(shown->profile(), shared);
    QVERIFY(!QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                  + QStringLiteral("/QtWebEngine"))
                 .exists());
    WEB_TRY_COMPARE(view->linesOf(QStringLiteral("lifeSpan")),
                    (QStringList { "lifeSpan true", "lifeSpan false" }));
    QVERIFY(!handler->MainBrowser());
    QVERIFY(view->url().isEmpty());

    const int loads = view->linesOf(QStringLiteral("loadEnd")).size();
    view->navigateToUrl(pageUrl(QStringLiteral("/links.html")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size() > loads
                                    && handler->MainBrowser(),
                                pageWaitMs());
    QCOMPARE(handler->MainBrowser()->profile(), shared);
    QCOMPARE(view->url(), pageUrl(QStringLiteral("/links.html")));
    QCOMPARE(view->linesOf(QStringLiteral("lifeSpan")),
             (QStringList { "lifeSpan true", "lifeSpan false", "lifeSpan true" }));
    // It shows in the view.
    QVERIFY(PageClicks::centreOf(view.get(), QStringLiteral("plain")).x() >= 0);
    auto *widget = view->findChild<QWebEngineView *>();
    QVERIFY(widget && widget->isVisible());
    QCOMPARE(widget->page(), handler->MainBrowser());
}

TOVANE_WEB_TEST_MAIN(TestBrowserHandler)

#include "tst_browser_handler.moc"
