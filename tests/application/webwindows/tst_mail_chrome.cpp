/*
 * Drives the mail window's browser chrome through real page loads, direct signals and slot calls,
 * and checks what its widgets show and which signals it passes on. Pages come from a local service
 * reached through a proxy setting; its request log shows whether a load, reload or stop really
 * took place. Tests of the loading states build a chrome of their own, while those that talk to
 * page script share one loaded chrome, obtained through sharedChrome, which empties the page's
 * list of received calls. Scripts go in through run, and the page's "received" array tells what
 * came back. The engine is warmed up once before the tests, because the chrome gives up on a load
 * after a fixed time.
 */
#include "cmenuex.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "mail/kemailembedbrowser.h"
#include "mail/kemailinnerbrowner.h"
#include "mailpagefixture.h"
#include "qcefview/qmailcefview.h"
#include "settings/usersettingdata.h"
#include "trayhost.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"
#include "windowplacementcheck.h"

#include <QClipboard>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

using namespace ControlsTestKit;
using namespace MailPageFixture;

namespace {

// The chrome's state as the tests see it: the object name of the stacked page on top, one of
// loadingPage, webViewPage and loadFailedPage in these tests. Like the helpers below, it looks the
// child up by object name without a null check, so renaming a widget in the chrome breaks the
// tests here.
QString chromePage(QWidget *chrome)
{
    return chrome->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

QMailCefView *chromeView(QWidget *chrome)
{
    return chrome->findChild<QMailCefView *>(QStringLiteral("webEngineView"));
}

QProgressBar *progressOf(QWidget *chrome)
{
    return chrome->findChild<QProgressBar *>(QStringLiteral("webViewloadProgress"));
}

// The named widget is a wrapper; the glyph is the text of the push button inside it.
QString chromeGlyph(QWidget *chrome, const char *button)
{
    return chrome->findChild<QWidget *>(QLatin1String(button))->findChild<QPushButton *>()->text();
}

// Asks the inner push button, as chromeGlyph does, and not the wrapper around it.
bool buttonEnabled(QWidget *chrome, const char *button)
{
    return chrome->findChild<QWidget *>(QLatin1String(button))->findChild<QPushButton *>()->isEnabled();
}

// Calls a slot by name through the meta-object, which also reaches slots that are not public. An
// unknown name fails the test, but QVERIFY returns only from this helper, so the caller still runs
// on to its own checks.
void invoke(QObject *object, const char *slot, QGenericArgument argument = QGenericArgument())
{
    QVERIFY(QMetaObject::invokeMethod(object, slot, argument));
}

// A spy on every signal the chrome declares, by signature.
class ChromeSignals
{
public:
    explicit ChromeSignals(KeMailInnerBrowner *chrome)
    {
        // Its own and those of the chrome it shares with the browser panel.
        const QMetaObject *meta = chrome->metaObject();
        // Method indexes run from the base class to the derived one. Starting at QWidget's count
        // leaves out the signals of QWidget and QObject and keeps those of each class between
        // QWidget and the chrome.
        for (int index = QWidget::staticMetaObject.methodCount(); index < meta->methodCount();
             ++index) {
            const QMetaMethod method = meta->method(index);
            // The key is the normalized signature without spaces or parameter names, such as
            // "signal_joinMeeting(int,QString)". Expected signatures in the data tables have to be
            // written the same way.
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace(QString::fromLatin1(method.methodSignature()),
                                std::make_unique<QSignalSpy>(chrome, method));
        }
    }
    // Signatures that fired, with their counts.
    QMap<QString, int> fired() const
    {
        QMap<QString, int> result;
        for (const auto &entry : m_spies) {
            if (!entry.second->isEmpty())
                result.insert(entry.first, entry.second->size());
        }
        return result;
    }
    // Arguments of the first emission, or an empty list if there was none. A signature the chrome
    // doesn't declare makes at() throw.
    QVariantList arguments(const QString &signature) const { return m_spies.at(signature)->value(0); }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

// Hidden popups don't count here, while cleanup deletes those as well.
QList<KeMailEmbedBrowser *> openPopups()
{
    QList<KeMailEmbedBrowser *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<KeMailEmbedBrowser *>(widget); popup && popup->isVisible())
            found << popup;
    }
    return found;
}

} // namespace

// Owns the service, the settings and the shared chrome for the whole run. Tests that change the
// shared chrome have to put it back, since later ones start from it.
class TestMailChrome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void construction();
    void loadUrlShowsLoadingAndArmsTheGuard();
    void progress_data();
    void progress();
    void finishedLoadShowsThePage_data();
    void finishedLoadShowsThePage();
    void timeoutStopsTheLoad();
    void secondLoadRestartsTheGuard();
    void retryReloads();
    void refresh();
    void loadStartShowsCancel();
    void titleElides();
    void buttonBar();
    void openUrlByLocal();
    void viewSignalsReachTheChrome_data();
    void viewSignalsReachTheChrome();
    void scriptTextsArriveExactly_data();
    void scriptTextsArriveExactly();
    void selectUserInfo_data();
    void selectUserInfo();
    void replies();
    void menuActions_data();
    void menuActions();
    void copyAndOpen();
    void popups();
    void starUserMode();
    void snapshot();

private:
    // A chrome shown at 700 x 500 with the page loaded.
    std::unique_ptr<KeMailInnerBrowner> loadedChrome(const QString &url);
    // The one chrome the page-call cases share, with its bridge connected.
    KeMailInnerBrowner *sharedChrome();

    std::shared_ptr<AppContext> m_context;
    QTemporaryDir m_dataDir;
    UserSettingData m_settings;
    FakeService m_service;
    // Built at the first call of sharedChrome and released in cleanupTestCase while the service
    // and the settings are still there.
    std::unique_ptr<KeMailInnerBrowner> m_shared;
    // Address of the page in the shared chrome, also what the copy and open actions are expected
    // to hand out.
    QString m_inbox;
};

// Sets up the context, the settings and the route to the service before the first view asks for a
// page. The last load goes through a whole chrome, so a broken set-up stops the run here instead
// of failing test after test.
void TestMailChrome::initTestCase()
{
    m_context = installContext();
    QVERIFY(m_dataDir.isValid());
    m_settings.strMsgFilePath = m_dataDir.path();
    CommonFun::setUserSettings(&m_settings);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::routeThrough(&m_service));
    m_inbox = serve(&m_service, QStringLiteral("inbox"), QStringLiteral("Inbox"));
    // The engine's first start is slow on a busy machine: a bare view, without
    // the chrome's guard, waits for it, so that no guard pays for it.
    QMailCefView warmUp;
    // Set up before the load starts, so that the end of the load cannot be missed.
    QSignalSpy warmed(&warmUp, &QMailCefView::loadFinished);
    warmUp.loadUrl(true, m_inbox);
    WEB_TRY_VERIFY_WITH_TIMEOUT(!warmed.isEmpty(), 120000);
    QVERIFY(loadedChrome(m_inbox));
    // Tests compare exact request counts; the warm-up's requests must not be among them.
    m_service.clearLog();
}

// The shared chrome goes first, while the service it talks to and the settings it may read still
// exist.
void TestMailChrome::cleanupTestCase()
{
    m_shared.reset();
    m_service.stop();
    CommonFun::setUserSettings(nullptr);
}

// Removes popups a test left open, hidden ones included, and takes back the launcher, which lives
// on the stack of the test that set it.
void TestMailChrome::cleanup()
{
    // Guarded pointers, because deleting one popup could take another in the list with it. That
    // entry would then be null and deleting it does nothing.
    QList<QPointer<KeMailEmbedBrowser>> popups;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<KeMailEmbedBrowser *>(widget))
            popups << popup;
    }
    qDeleteAll(popups);
    ShellLauncher::setCurrent(nullptr);
}

std::unique_ptr<KeMailInnerBrowner> TestMailChrome::loadedChrome(const QString &url)
{
    auto chrome = std::make_unique<KeMailInnerBrowner>();
    chrome->resize(700, 500);
    chrome->show();
    QSignalSpy finished(chromeView(chrome.get()), &QMailCefView::loadFinished);
    chrome->loadUrl(QUrl(url));
    // wait() counts only signals that arrive while it runs. An end already reported during loadUrl
    // is in the spy, so the load has failed only if the spy is empty too.
    if (!finished.wait(kWait) && finished.isEmpty())
        return nullptr;
    // A load can end and still leave the failure page up; such a chrome is of no use to the
    // callers.
    if (chromePage(chrome.get()) != QLatin1String("webViewPage"))
        return nullptr;
    return chrome;
}

KeMailInnerBrowner *TestMailChrome::sharedChrome()
{
    if (!m_shared) {
        m_shared = loadedChrome(m_inbox);
        // A finished load isn't enough: the page script must also be ready before calls in either
        // direction can work.
        if (!m_shared
            || !WebPageWait::until([this] { return pageReady(chromeView(m_shared.get())); }, kWait))
            return nullptr;
    }
    // Drops what earlier tests left in the page, so each caller compares from an empty list. The
    // closing 1 makes the script's value a plain number.
    run(chromeView(m_shared.get()), QStringLiteral("received = []; 1"));
    return m_shared.get();
}

// State before any load: loading page with its animation running, menu button hidden and a menu of
// two actions. The other four actions appear only when switched on, as menuActions shows.
void TestMailChrome::construction()
{
    KeMailInnerBrowner chrome;
    chrome.show();
    QCOMPARE(chromePage(&chrome), QStringLiteral("loadingPage"));
    QCOMPARE(chrome.findChild<QLabel *>(QStringLiteral("lblLoading"))->movie()->state(), QMovie::Running);
    QVERIFY(chrome.findChild<QWidget *>(QStringLiteral("menuButton"))->isHidden());
    auto *menu = chrome.findChild<CMenuEx *>();
    QVERIFY(menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, QStringList({QObject::tr("openWebUrlDefault"), QObject::tr("copyWebUrl")}));
    QCOMPARE(chromeGlyph(&chrome, "refreshbutton"), QString(QChar(0xE690)));
    QCOMPARE(chrome.findChild<QPushButton *>(QStringLiteral("btnTryAgain"))->text(),
             QCoreApplication::translate("KeMailInnerBrowner", "加载失败，点击重试"));
}

// Checks the state right after loadUrl returns, before the page can have arrived, then waits for
// the page. That the guard ends a stuck load is covered by timeoutStopsTheLoad.
void TestMailChrome::loadUrlShowsLoadingAndArmsTheGuard()
{
    const QString path = QStringLiteral("/mail/slow.html");
    // The delay leaves room between the call and the answer, so the loading page can be observed.
    m_service.setReply(kHost, path, FakeReply().setBody(page(QStringLiteral("slow"))).setDelay(500));
    KeMailInnerBrowner chrome;
    chrome.show();
    chrome.loadUrl(QUrl(address(path)));
    QCOMPARE(chromePage(&chrome), QStringLiteral("loadingPage"));
    QCOMPARE(progressOf(&chrome)->value(), 0);
    QVERIFY(progressOf(&chrome)->isVisible());
    WEB_TRY_COMPARE_WITH_TIMEOUT(chromePage(&chrome), QStringLiteral("webViewPage"), kWait);
}

// Covers both ends and one value between. At 0 nothing has arrived and the loading page stays; at
// 50 the page is shown with the bar above it; at 100 the bar goes.
void TestMailChrome::progress_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("barVisible");
    QTest::newRow("0 keeps the loading page") << 0 << "loadingPage" << true;
    QTest::newRow("50 shows the page") << 50 << "webViewPage" << true;
    QTest::newRow("100 hides the bar") << 100 << "webViewPage" << false;
}

void TestMailChrome::progress()
{
    QFETCH(int, value);
    QFETCH(QString, page);
    QFETCH(bool, barVisible);
    KeMailInnerBrowner chrome;
    chrome.show();
    // Shown first, so that a hidden bar in the last row can only come from the slot.
    progressOf(&chrome)->show();
    invoke(&chrome, "slot_loadProgress", Q_ARG(int, value));
    QCOMPARE(chromePage(&chrome), page);
    QCOMPARE(progressOf(&chrome)->isVisible(), barVisible);
    // At 100 the bar is set back to 0, ready for the next load: 50 gives 50, while 100 gives 0.
    QCOMPARE(progressOf(&chrome)->value(), value == 100 ? 0 : value);
}

// An HTTP error that brings a page is still shown as a page; the failure page is kept for loads
// that time out.
void TestMailChrome::finishedLoadShowsThePage_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("200") << 200;
    QTest::newRow("404") << 404;
}

void TestMailChrome::finishedLoadShowsThePage()
{
    QFETCH(int, status);
    const QString path = QStringLiteral("/mail/status%1.html").arg(status);
    // Each row has its own path, so neither can be given the other's page.
    m_service.setReply(kHost, path, FakeReply().setBody(page(QStringLiteral("status"))).setStatus(status));
    KeMailInnerBrowner chrome;
    chrome.show();
    QSignalSpy finished(chromeView(&chrome), &QMailCefView::loadFinished);
    chrome.loadUrl(QUrl(address(path)));
    QVERIFY(finished.wait(kWait));
    // The view reports the 404 as a failed load, and the chrome shows the page all the same.
    QCOMPARE(finished.first().first().toBool(), status == 200);
    QCOMPARE(chromePage(&chrome), QStringLiteral("webViewPage"));
    // The finished state has its own glyph, neither the one set at construction (0xE690) nor the
    // one during a load (0xE62C).
    QCOMPARE(chromeGlyph(&chrome, "refreshbutton"), QString(QChar(0xE631)));
    QCOMPARE(chrome.findChild<QWidget *>(QStringLiteral("refreshbutton"))->toolTip(), QObject::tr("refresh"));
    QVERIFY(!progressOf(&chrome)->isVisible());
}

// Starts from a loaded page and then asks for one whose answer never comes. The guard has to show
// the failure page, stop the engine and end the request; leaving the load running behind the
// failure page would not pass.
void TestMailChrome::timeoutStopsTheLoad()
{
    auto chrome = loadedChrome(m_inbox);
    QVERIFY(chrome);
    const QString path = QStringLiteral("/mail/stall.html");
    m_service.setReply(kHost, path, FakeReply::stall());
    QElapsedTimer clock;
    clock.start();
    chrome->loadUrl(QUrl(address(path)));
    // kWait has to be longer than the guard's own time, or this wait would give up first.
    WEB_TRY_COMPARE_WITH_TIMEOUT(chromePage(chrome.get()), QStringLiteral("loadFailedPage"), kWait);
    // Shows that the guard didn't fire early. The 50 ms taken off allow for a timer that comes in
    // slightly ahead.
    QVERIFY(clock.elapsed() >= TimeoutScale::scaled(60000) - 50);
    WEB_TRY_VERIFY_WITH_TIMEOUT(!chromeView(chrome.get())->browserIsLoading(), kWait);
    // Seen from the service: the request is over, so the connection wasn't left open behind the
    // failure page.
    WEB_TRY_VERIFY_WITH_TIMEOUT(m_service.requests(kHost, path).first().isFinished(), kWait);

    // An end reported after the guard fired keeps the failure page.
    invoke(chrome.get(), "slot_loadFinished", Q_ARG(bool, true));
    QCOMPARE(chromePage(chrome.get()), QStringLiteral("loadFailedPage"));
}

// Starts a second load when half of the first one's time is gone. At scale 1 the second begins at
// 30 s, so the guard must fire at about 90 s. A guard still counting from the first load would
// fire at 60 s, only 30 s after the second, and fail the last check.
void TestMailChrome::secondLoadRestartsTheGuard()
{
    auto chrome = loadedChrome(m_inbox);
    QVERIFY(chrome);
    const QString first = QStringLiteral("/mail/stall-a.html");
    const QString second = QStringLiteral("/mail/stall-b.html");
    m_service.setReply(kHost, first, FakeReply::stall());
    m_service.setReply(kHost, second, FakeReply::stall());
    chrome->loadUrl(QUrl(address(first)));
    WebPageWait::idle(TimeoutScale::scaled(60000) / 2);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    chrome->loadUrl(QUrl(address(second)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(chromePage(chrome.get()), QStringLiteral("loadFailedPage"), kWait);
    QVERIFY(sinceSecond.elapsed() >= TimeoutScale::scaled(60000) - 50);
}

// Lets a load time out, then serves a good page at the same address and clicks the retry button.
// The click goes back to the loading page at once and asks the service again.
void TestMailChrome::retryReloads()
{
    const QString path = QStringLiteral("/mail/flaky.html");
    m_service.setReply(kHost, path, FakeReply::stall());
    KeMailInnerBrowner chrome;
    chrome.show();
    chrome.loadUrl(QUrl(address(path)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(chromePage(&chrome), QStringLiteral("loadFailedPage"), kWait);

    m_service.setReply(kHost, path, FakeReply().setBody(page(QStringLiteral("flaky"))));
    // The retry needs no new address from the caller: the chrome loads the one that failed.
    QSignalSpy finished(chromeView(&chrome), &QMailCefView::loadFinished);
    QTest::mouseClick(chrome.findChild<QPushButton *>(QStringLiteral("btnTryAgain")), Qt::LeftButton);
    QCOMPARE(chromePage(&chrome), QStringLiteral("loadingPage"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(chromePage(&chrome), QStringLiteral("webViewPage"), kWait);
    // At least two, not exactly two: the stalled request and the retry are what matters, and a
    // repeat by the engine would do no harm.
    WEB_TRY_VERIFY_WITH_TIMEOUT(m_service.requests(kHost, path).size() >= 2, kWait);
}

// One slot does both jobs, depending on whether the view is loading. Request counts tell them
// apart: a reload adds a request and a stop does not.
void TestMailChrome::refresh()
{
    // Not loading: a reload on the page shown.
    const QString path = QStringLiteral("/mail/refresh.html");
    m_service.setReply(kHost, path, FakeReply().setBody(page(QStringLiteral("refresh"))));
    auto chrome = loadedChrome(address(path));
    QVERIFY(chrome);
    QCOMPARE(m_service.requests(kHost, path).size(), 1);
    invoke(chrome.get(), "slot_refresh");
    // A refresh keeps the current page on screen, unlike loadUrl, which switches to the loading
    // page.
    QCOMPARE(chromePage(chrome.get()), QStringLiteral("webViewPage"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, path).size(), 2, kWait);

    // Loading: a stop.
    const QString stall = QStringLiteral("/mail/refresh-stall.html");
    m_service.setReply(kHost, stall, FakeReply::stall());
    chrome->loadUrl(QUrl(address(stall)));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, stall).size(), 1, kWait);
    // The stop is asked for only once the request is in and the button says cancel. Called
    // earlier, the slot could still find the view idle and reload.
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        chrome->findChild<QWidget *>(QStringLiteral("refreshbutton"))->toolTip(),
        QObject::tr("cancel"), kWait);
    invoke(chrome.get(), "slot_refresh");
    WEB_TRY_VERIFY_WITH_TIMEOUT(!chromeView(chrome.get())->browserIsLoading(), kWait);
    // Still one request, so the slot stopped the load and didn't start it again.
    QCOMPARE(m_service.requests(kHost, stall).size(), 1);
}

// Emits the view's own signal instead of loading a page, which keeps the loading state in place
// for the checks.
void TestMailChrome::loadStartShowsCancel()
{
    KeMailInnerBrowner chrome;
    chrome.show();
    // The bar is hidden beforehand, so that its being visible below is the work of loadStart.
    progressOf(&chrome)->hide();
    emit chromeView(&chrome)->loadStart();
    QCOMPARE(chromeGlyph(&chrome, "refreshbutton"), QString(QChar(0xE62C)));
    QCOMPARE(chrome.findChild<QWidget *>(QStringLiteral("refreshbutton"))->toolTip(), QObject::tr("cancel"));
    QVERIFY(!buttonEnabled(&chrome, "forwardbutton"));
    QVERIFY(progressOf(&chrome)->isVisible());
}

// A title wider than its label is cut in the label, while the tooltip and the signal carry it
// whole.
void TestMailChrome::titleElides()
{
    KeMailInnerBrowner chrome;
    chrome.resize(400, 300);
    chrome.show();
    // How much of the title fits depends on the label's width, which is settled only once the
    // window is laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&chrome));
    QSignalSpy titles(&chrome, &KeMailInnerBrowner::signal_titleChanged);
    const QString title = QStringLiteral("Quarterly planning for the whole department, with every attachment");
    emit chromeView(&chrome)->titleChange(title);
    auto *label = chrome.findChild<QLabel *>(QStringLiteral("webViewTitle"));
    QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
    // Without the ellipsis the label must be the beginning of the title, which means it was cut at
    // the right end.
    QVERIFY(title.startsWith(label->text().chopped(1)));
    QCOMPARE(label->toolTip(), title);
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first().first().toString(), title);

    // A title that fits is shown as it is, with nothing left of the earlier cut.
    emit chromeView(&chrome)->titleChange(QStringLiteral("Inbox"));
    QCOMPARE(label->text(), QStringLiteral("Inbox"));
}

// Hiding the bar brings the progress bar into view, so it is hidden first to make that visible.
// The two looks differ in the background colour and in whether widget_2 is shown.
void TestMailChrome::buttonBar()
{
    KeMailInnerBrowner chrome;
    chrome.show();
    auto *bar = chrome.findChild<QWidget *>(QStringLiteral("buttonWidget"));
    progressOf(&chrome)->hide();
    chrome.setButtonBarVisible(false);
    QVERIFY(!bar->isVisible());
    QVERIFY(progressOf(&chrome)->isVisible());
    chrome.setButtonBarVisible(true);
    QVERIFY(bar->isVisible());

    chrome.setButtonBarTransparent();
    // The whole style sheet is compared, so a change of colour or border in the chrome has to be
    // made here too.
    QCOMPARE(bar->styleSheet(),
             QStringLiteral("QWidget#buttonWidget{background:transparent;border-bottom:1px solid #e1e2e1;}"));
    QVERIFY(chrome.findChild<QWidget *>(QStringLiteral("widget_2"))->isVisible());
    chrome.setButtonBarTinted();
    QCOMPARE(bar->styleSheet(),
             QStringLiteral("QWidget#buttonWidget{background:#F7F9FD;border-bottom:1px solid #e1e2e1;}"));
    QVERIFY(!chrome.findChild<QWidget *>(QStringLiteral("widget_2"))->isVisible());
}

// The flag decides who follows a clicked link. Off, the chrome loads it itself and signals
// nothing; on, it emits signal_OpenUrlByLocal with the address and stays on its page.
void TestMailChrome::openUrlByLocal()
{
    const QString path = QStringLiteral("/mail/clicked.html");
    m_service.setReply(kHost, path, FakeReply().setBody(page(QStringLiteral("clicked"))));
    KeMailInnerBrowner chrome;
    chrome.show();
    QSignalSpy local(&chrome, &KeMailInnerBrowner::signal_OpenUrlByLocal);

    chrome.setOpenUrlByLocal(false);
    emit chromeView(&chrome)->linkClicked(QUrl(address(path)));
    QCOMPARE(chromePage(&chrome), QStringLiteral("loadingPage"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(chromePage(&chrome), QStringLiteral("webViewPage"), kWait);
    // Gives a second request or a late signal time to show up before the counts are read.
    WebPageWait::idle(200);
    QCOMPARE(m_service.requests(kHost, path).size(), 1);
    QCOMPARE(local.size(), 0);

    chrome.setOpenUrlByLocal(true);
    emit chromeView(&chrome)->linkClicked(QUrl(address(QStringLiteral("/mail/elsewhere.html"))));
    QCOMPARE(local.size(), 1);
    QCOMPARE(local.first().first().toString(), address(QStringLiteral("/mail/elsewhere.html")));
    QCOMPARE(chromePage(&chrome), QStringLiteral("webViewPage"));
    // Proving that no request was sent needs a pause; checked at once, the count would be 0 even
    // if one was about to go out.
    WebPageWait::idle(200);
    QCOMPARE(m_service.requests(kHost, QStringLiteral("/mail/elsewhere.html")).size(), 0);
}

// Each row names a call on the page's messageObject, the chrome signal it must cause and that
// signal's arguments. The call doubles as the row's name.
void TestMailChrome::viewSignalsReachTheChrome_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    auto row = [](const char *call, const char *signal, const QVariantList &arguments) {
        QTest::newRow(call) << QString::fromLatin1(call) << QString::fromLatin1(signal) << arguments;
    };
    row("slot_mailShare(5)", "signal_mailShare(int)", {5});
    row("slot_scheduleSelect(4)", "signal_scheduleSelect(int)", {4});
    // From here on, several calls come in an older and a "UI" form that end in the same signal,
    // such as joinMeeting and startJoinMeetingUI. The numbers differ between the two, so an
    // argument from the wrong row would not match.
    row("joinMeeting(1, 'm-1')", "signal_joinMeeting(int,QString)", {1, "m-1"});
    row("startJoinMeetingUI(2, 'm-2')", "signal_joinMeeting(int,QString)", {2, "m-2"});
    row("startMeeting(1, 'topic', 'u1,u2')", "signal_startMeeting(int,QString,QString)", {1, "topic", "u1,u2"});
    row("startCreateMeetingUI(3, 'm-3', 'u3')", "signal_startMeeting(int,QString,QString)", {3, "m-3", "u3"});
    row("selectUserList(6)", "signal_selectUserList(int)", {6});
    row("shareMeetingToChats(1, 'p-1')", "signal_shareMeetingToChat(int,QString)", {1, "p-1"});
    row("startMeetingToChatUI(2, 'p-2')", "signal_shareMeetingToChat(int,QString)", {2, "p-2"});
    row("setExpand(true)", "signal_isExpanded(bool)", {true});
    row("startScheduleExpandUI(false)", "signal_isExpanded(bool)", {false});
    row("noticeMessage('saved')", "signal_noticeMessage(QString)", {"saved"});
    row("startNoticeMessageUI('sent')", "signal_noticeMessage(QString)", {"sent"});
    row("slot_onLineDocShare(3)", "signal_onLineDocShare(int)", {3});
    // These four "UI" calls have signals of their own and must not be joined with slot_mailShare,
    // slot_scheduleSelect, selectUserList and slot_onLineDocShare.
    row("startMailShareUI(7)", "signal_startMailShareUI(int)", {7});
    row("startScheduleSelectUI(8)", "signal_startScheduleSelectUI(int)", {8});
    row("startSelectUserUI(9)", "signal_startSelectUserUI(int)", {9});
    row("startOnlineDocShareUI(2)", "signal_startOnlineDocShareUI(int)", {2});
}

// Runs the call in the page and checks that exactly one signal left the chrome, once, with the
// right arguments. The spies are set up after the chrome is ready, so signals from its loading
// don't count.
void TestMailChrome::viewSignalsReachTheChrome()
{
    QFETCH(QString, script);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    ChromeSignals fired(chrome);
    run(chromeView(chrome), QStringLiteral("messageObject.") + script + QStringLiteral("; 1"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!fired.fired().isEmpty(), kWait);
    // The wait above ends at the first signal. This pause lets an unwanted second one arrive, so
    // that the compare can find it.
    WebPageWait::idle(50);
    QCOMPARE(fired.fired(), (QMap<QString, int>{{signal, 1}}));
    QCOMPARE(fired.arguments(signal), arguments);
}

// Texts that would break or change a script if they were pasted into it unescaped.
void TestMailChrome::scriptTextsArriveExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("u1,u2");
    QTest::newRow("quotes") << QStringLiteral(R"(it's "quoted"');alert(1);//)");
    QTest::newRow("backslashes") << QStringLiteral("a\\'b\\\\c\\");
    QTest::newRow("line feeds") << QStringLiteral("one\ntwo\r\nthree");
    // U+2028 and U+2029 used to count as line ends inside JavaScript strings, so left unescaped
    // they could cut the literal in two.
    QTest::newRow("line separator") << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029);
    QTest::newRow("script end") << QStringLiteral("</script><script>alert(1)</script>");
    QTest::newRow("empty") << QString();
}

// Sends the text through two calls and reads both back from the page. For "u1,u2" the page must
// hold "share:u1,u2|u1,u2|room" and "result:u1,u2", joined by the character 0x01, which occurs in
// none of the texts.
void TestMailChrome::scriptTextsArriveExactly()
{
    QFETCH(QString, text);
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    chrome->runGetShareMember(text, text + QStringLiteral("|room"));
    chrome->runSelectUserResult(text);
    // The escape \x01 ends at the r of "result", which is no hex digit. A word starting with a to
    // f would have to go into a separate literal.
    const QString expected = QStringLiteral("share:") + text + QStringLiteral("|") + text
        + QStringLiteral("|room\x01result:") + text;
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        run(chromeView(chrome), QStringLiteral("received.join('\\x01')")).toString(), expected,
        kWait);
}

// The text is taken as the inside of a JSON array. What parses reaches the page as data; what
// doesn't makes no call at all, shown by an empty second column.
void TestMailChrome::selectUserInfo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("received");
    QTest::newRow("two numbers") << "10001,10002" << "info:[10001,10002]";
    // The keys come back in alphabetical order, names before uid, because the text is parsed and
    // written anew and not passed through.
    QTest::newRow("an object") << R"({"uid":"u1","names":["a","b"]})" << R"(info:[{"names":["a","b"],"uid":"u1"}])";
    // An empty text is valid and gives an empty list, so the page is still called.
    QTest::newRow("empty") << "" << "info:[]";
    QTest::newRow("bare ids") << "u1,u2" << "";
    QTest::newRow("code") << "alert(1)" << "";
    // Pasted into a script, this would close the call and run a statement of its own.
    QTest::newRow("code after a value") << "1);received.push('ran');(2" << "";
}

void TestMailChrome::selectUserInfo()
{
    QFETCH(QString, text);
    QFETCH(QString, received);
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    chrome->runSelectUserInfo(text);
    // A marker call after it: once the marker is in, the call before it is too.
    chrome->runSelectUserResult(QStringLiteral("marker"));
    // When no call is expected, the marker alone must be in the list. Otherwise it follows the
    // call, separated by 0x01.
    const QString expected = received.isEmpty() ? QStringLiteral("result:marker")
                                                : received + QStringLiteral("\x01result:marker");
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        run(chromeView(chrome), QStringLiteral("received.join('\\x01')")).toString(), expected,
        kWait);
}

// Checks the JSON the page gets for each of the three selections. "a,b" with a room gives two
// vcards and a roomId; the other two calls carry no roomId.
void TestMailChrome::replies()
{
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    chrome->replyShareSelection(QStringLiteral("a,b"), QStringLiteral("r1"));
    // An empty selection still gives one vcard, with an empty uid, and not an empty list.
    chrome->replyScheduleSelection(QString());
    // The empty part between the commas is kept, so three entries arrive. The quote in the last
    // one must come through unchanged.
    chrome->replyUserSelection(QStringLiteral("u1,,u'2"));
    const QStringList expected{
        QStringLiteral(R"(contacts:{"code":0,"data":{"roomId":"r1","vcards":[{"uid":"a"},{"uid":"b"}]}})"),
        QStringLiteral(R"(contacts:{"code":0,"data":{"vcards":[{"uid":""}]}})"),
        QStringLiteral("contacts:{\"code\":0,\"data\":{\"vcards\":[{\"uid\":\"u1\"},{\"uid\":\"\"},"
                       "{\"uid\":\"u'2\"}]}}"),
    };
    // The compact JSON contains no line feed, so a line feed can separate the three replies.
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        run(chromeView(chrome), QStringLiteral("received.join('\\n')")).toString(),
        expected.join(QLatin1Char('\n')), kWait);
}

// Each row has one effect: the address goes to the launcher, it goes to the clipboard, or a signal
// is emitted. An empty signal column means that none may fire.
void TestMailChrome::menuActions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("copies");
    QTest::newRow("openWebUrlDefault") << "openWebUrlDefault" << "" << true << false;
    QTest::newRow("copyWebUrl") << "copyWebUrl" << "" << false << true;
    QTest::newRow("transmit") << "transmit" << "signal_Transmit()" << false << false;
    QTest::newRow("favorite") << "favorite" << "signal_Favorite()" << false << false;
    QTest::newRow("shareToFriends") << "shareToFriends" << "signal_ShareToFriends()" << false << false;
    // The key is spelled as the chrome looks it up for translation; correcting it here alone would
    // leave the action unfound.
    QTest::newRow("sharetofrum") << "sharetofrum" << "signal_ShareToForum()" << false << false;
}

// Triggers one action and checks all three possible effects, so an action that also did something
// else would fail.
void TestMailChrome::menuActions()
{
    QFETCH(QString, key);
    QFETCH(QString, signal);
    QFETCH(bool, opens);
    QFETCH(bool, copies);
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    chrome->setTransmitActionVisible(true);
    chrome->setFavoriteActionVisible(true);
    chrome->setShareToFriendsActionVisible(true);
    chrome->setShareToForumActionVisible(true);
    auto *menu = chrome->findChild<CMenuEx *>();
    // Two permanent actions and the four just switched on.
    QCOMPARE(menu->actions().size(), 6);
    // Records the addresses, so no real browser is started on the machine that runs the test.
    RecordingLauncher launcher;
    ShellLauncher::setCurrent(&launcher);
    // A known text shows whether an action that shouldn't copy has touched the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ChromeSignals fired(chrome);

    QAction *action = nullptr;
    for (QAction *candidate : menu->actions()) {
        if (candidate->text() == QObject::tr(qPrintable(key)))
            action = candidate;
    }
    QVERIFY(action);
    action->trigger();

    QMap<QString, int> expected;
    if (!signal.isEmpty())
        expected.insert(signal, 1);
    QCOMPARE(fired.fired(), expected);
    QCOMPARE(launcher.urls, opens ? QList<QUrl>{QUrl(m_inbox)} : QList<QUrl>());
    QCOMPARE(QApplication::clipboard()->text(), copies ? m_inbox : QStringLiteral("before"));

    // The chrome is shared, so it goes back to its two permanent actions for the tests after this.
    chrome->setTransmitActionVisible(false);
    chrome->setFavoriteActionVisible(false);
    chrome->setShareToFriendsActionVisible(false);
    chrome->setShareToForumActionVisible(false);
    QCOMPARE(menu->actions().size(), 2);
}

// Follows the copy and open buttons with four kinds of page: http, https, a local file and none.
// Only web addresses may reach the launcher.
void TestMailChrome::copyAndOpen()
{
    RecordingLauncher launcher;
    ShellLauncher::setCurrent(&launcher);
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    QTest::mouseClick(chrome->findChild<QWidget *>(QStringLiteral("copyBtn"))->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), m_inbox);
    QTest::mouseClick(chrome->findChild<QWidget *>(QStringLiteral("openBtn"))->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QCOMPARE(launcher.urls, QList<QUrl>{QUrl(m_inbox)});

    // A secure page goes as well.
    const QString secure = QStringLiteral("https://") + kHost + QStringLiteral("/mail/secure.html");
    m_service.setReply(kHost, QStringLiteral("/mail/secure.html"),
                       FakeReply().setBody(page(QStringLiteral("secure"))).addHeader("Content-Type", "text/html"));
    auto tls = loadedChrome(secure);
    QVERIFY(tls);
    // Emptied before each further click, so the list holds the result of that click alone.
    launcher.urls.clear();
    QTest::mouseClick(tls->findChild<QWidget *>(QStringLiteral("openBtn"))->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QCOMPARE(launcher.urls, QList<QUrl>{QUrl(secure)});

    // A page that is no web address stays in the program.
    QTemporaryDir folder;
    const QString file = WebFixtures::writeTo(folder.path(), QStringLiteral("solid.html"));
    QVERIFY(!file.isEmpty());
    auto local = loadedChrome(QUrl::fromLocalFile(file).toString());
    QVERIFY(local);
    // Waits until the view really has a file address. Otherwise the launcher could stay empty just
    // because there was no address yet.
    WEB_TRY_VERIFY_WITH_TIMEOUT(chromeView(local.get())->url().startsWith(QLatin1String("file:")),
                                kWait);
    launcher.urls.clear();
    QTest::mouseClick(local->findChild<QWidget *>(QStringLiteral("openBtn"))->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QVERIFY(launcher.urls.isEmpty());

    // Before any page there is no address to hand on.
    KeMailInnerBrowner blank;
    blank.show();
    invoke(&blank, "slot_openWidthDefaultBrowser");
    QVERIFY(launcher.urls.isEmpty());
}

// An address that contains "mailto:" opens no popup, whether it is the scheme or stands in the
// query of a web address. An ordinary address opens exactly one window, which takes its title from
// the page and asks for it once.
void TestMailChrome::popups()
{
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    emit chromeView(chrome)->signal_notifyBrowserPopup(
        QStringLiteral("mailto:someone@example.test"));
    emit chromeView(chrome)->signal_notifyBrowserPopup(
        address(QStringLiteral("/mail/x?to=mailto:a@b.test")));
    QVERIFY(openPopups().isEmpty());

    const QString popupAddress = serve(&m_service, QStringLiteral("popup"), QStringLiteral("Compose"));
    emit chromeView(chrome)->signal_notifyBrowserPopup(popupAddress);
    QCOMPARE(openPopups().size(), 1);
    KeMailEmbedBrowser *popup = openPopups().first();
    // No main window here: the popup opens centred on the screen.
    QCOMPARE(TestSupport::placementFault(popup, nullptr), QString());
    WEB_TRY_COMPARE_WITH_TIMEOUT(popup->windowTitle(), QStringLiteral("Compose"), kWait);
    QCOMPARE(m_service.requests(kHost, QStringLiteral("/mail/popup.html")).size(), 1);
}

// The mode hides the forward button and sets a fixed title, announced once through the signal.
void TestMailChrome::starUserMode()
{
    const QString path = QStringLiteral("/mail/star-link.html");
    m_service.setReply(kHost, path, FakeReply().setBody(page(QStringLiteral("link"))));
    KeMailInnerBrowner chrome;
    chrome.show();
    QSignalSpy titles(&chrome, &KeMailInnerBrowner::signal_titleChanged);
    chrome.enterStarUserMode();
    QVERIFY(chrome.findChild<QWidget *>(QStringLiteral("forwardbutton"))->isHidden());
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first().first().toString(), QObject::tr("starUser"));
    QCOMPARE(chrome.findChild<QLabel *>(QStringLiteral("webViewTitle"))->text(), QObject::tr("starUser"));

    // In this mode a clicked link isn't loaded. The chrome stays on the loading page it started
    // with, and after a pause the service has still seen no request.
    emit chromeView(&chrome)->linkClicked(QUrl(address(path)));
    QCOMPARE(chromePage(&chrome), QStringLiteral("loadingPage"));
    WebPageWait::idle(300);
    QCOMPARE(m_service.requests(kHost, path).size(), 0);
}

// Saves the view as a picture and checks the file's place, name and content. The folder is starPic
// under the data path, and the base name has 22 characters.
void TestMailChrome::snapshot()
{
    KeMailInnerBrowner *chrome = sharedChrome();
    QVERIFY(chrome);
    const QString path = chrome->saveSnapshot();
    QVERIFY(!path.isEmpty());
    const QFileInfo file(path);
    QCOMPARE(file.absolutePath(), QDir(m_settings.getAbsoluteDataPath() + QStringLiteral("/starPic")).absolutePath());
    QCOMPARE(file.suffix(), QStringLiteral("png"));
    QCOMPARE(file.completeBaseName().size(), 22);
    // Opens the file as an image, so the check covers its content and not just its suffix.
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    // The picture covers the web view alone, without the button bar around it.
    QCOMPARE(reader.size(), chromeView(chrome)->size());
}

// The tray host starts before the engine is prepared, and the program ends with 1 if it can't.
TOVANE_TEST_MAIN_PREPARED(TestMailChrome, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1;
                          CCefManager::prepareApplication())

#include "tst_mail_chrome.moc"
