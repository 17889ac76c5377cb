/*
 * Loads real pages through the shared engine profile and checks which proxy is used, which program
 * the engine processes run, how the qcef scheme answers and how users of the engine are counted.
 * Two fake services offer the same page: the ini names one and the environment the other, which
 * must receive nothing. pageShowsThroughTheIniProxy starts the engine and keeps its use open until
 * usesStartTheEngineOnce gives it back, so the order of the cases matters. Cases that need a fresh
 * engine run loadPageAndReport in a child and read the key=value lines it prints.
 */
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserapp.h"
#include "qcefview/cefviewbrowserapp/qcefviewdefaultbrowserdelegate.h"
#include "qcefview/cefviewbrowserapp/schemehandlers/qcefviewdefaultschemehandler.h"
#include "webengineprocesses.h"
#include "webfixtures.h"
#include "webgallery.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <memory>
#include <unistd.h>

// The embedded browser end to end, set up exactly as in TovaneIM (this program
// sits in bin beside TovaneIMWeb): a page of the service stand-in shows in a
// view on the shared profile, fetched through the proxy the ini names, while
// every engine process is TovaneIMWeb.
class TestWebEngineE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pageShowsThroughTheIniProxy();
    void engineProcessesAreTovaneIMWeb();
    void qcefSchemeRefusesEveryRequest();
    void usesStartTheEngineOnce();
    void withoutIniTheEngineConnectsDirectly();
    void runsFromDirectoryWithChineseNameAndSpace();

private:
    FakeService m_service; // the proxy the ini names
    FakeService m_systemProxy; // the proxy of the environment, which the engine must not use
};

using namespace PageCase;

namespace {

const QString kSolidPath = QStringLiteral("/solid.html");
const QUrl kPageUrl(QStringLiteral("http://imcenter.pre.tovane.test/solid.html"));
// Must equal the colour that solid.html paints, because the grabbed pixel is compared exactly.
const QColor kSolidColour(0x1e, 0x8c, 0xc8);

// A shown view on the shared profile.
std::unique_ptr<QWebEngineView> engineView()
{
    auto view = std::make_unique<QWebEngineView>();
    // The view is the page's parent and so deletes it; setPage alone does not pass on ownership.
    view->setPage(new QWebEnginePage(CCefManager::getInstance()->sharedProfile(), view.get()));
    view->resize(320, 240);
    view->show();
    return view;
}

// Each case may run alone: the engine's first user is the first case, or else
// the case itself.
void ensureEngineStarted()
{
    // An existing profile means that the engine has been started, and then no further use is
    // counted. That keeps useCount at 1 for usesStartTheEngineOnce, whether it runs alone or after
    // the other cases.
    if (!CCefManager::getInstance()->sharedProfile())
        CCefManager::getInstance()->initializeCef();
}

bool loadsInView(QWebEngineView *view, const QUrl &url)
{
    bool ok = false;
    // The return value says whether the load finished in time and ok whether it succeeded. Both
    // are needed.
    return WebPageWait::load(view->page(), url, &ok) && ok;
}

QString ownTovaneIMWeb()
{
    // The canonical path has its symbolic links resolved and is empty when the file does not
    // exist.
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/TovaneIMWeb"))
            .canonicalFilePath();
}

// "pid<TAB>exe" per engine process, one line; what a child case prints.
QString describeEngineProcesses()
{
    QStringList described;
    // Two processes might read 41, tab, /a/TovaneIMWeb, then a bar, then 42, tab, /a/TovaneIMWeb.
    // The readers split at the bar first and at the tab second.
    for (const EngineProcess &process : WebEngineProcesses::ofThisProcess())
        described << QString::number(process.pid) + QLatin1Char('\t') + process.exe;
    return described.join(QLatin1Char('|'));
}

// The requests the environment's proxy received, one per line with what
// tells their sender apart; empty when there were none.
QByteArray strayRequests(const FakeService &proxy)
{
    QByteArray described;
    for (const FakeRequest &request : proxy.requests())
        described += request.method + ' ' + request.host.toUtf8() + request.path.toUtf8()
                + " connection " + QByteArray::number(request.connection) + " User-Agent \""
                + request.header("User-Agent") + "\"\n";
    return described;
}

void printLine(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Standard output is buffered when it goes to a pipe. The flush hands each line over even if
    // the child dies later.
    std::fflush(stdout);
}

// In a child: starts the engine as TovaneIM would, loads the page and reports
// "loaded=0|1" and "engines=pid<TAB>exe|...".
int loadPageAndReport(const QUrl &url)
{
    CCefManager::getInstance()->initializeCef();
    auto view = engineView();
    bool ok = false;
    // A direct connection may wait on a slow name server.
    const bool finished = WebPageWait::load(view->page(), url, &ok, 90000);
    // Printed apart from loaded because a load may finish and still fail: that gives finished=1
    // and loaded=0, while a timeout gives finished=0.
    printLine(QStringLiteral("finished=%1").arg(finished ? 1 : 0));
    printLine(QStringLiteral("loaded=%1").arg(ok ? 1 : 0));
    // Listed while the view is still open, so that its renderer is among the processes.
    printLine(QStringLiteral("engines=") + describeEngineProcesses());
    // The view and its page go before the engine use they depend on is released.
    view.reset();
    CCefManager::getInstance()->uninitializeCef();
    // Returns 0 even when the page did not load. The parent judges the printed lines; another exit
    // code means that the child itself went wrong.
    return 0;
}

// The engine processes a child listed are all gone once it has ended.
bool enginesEnded(const QString &engines)
{
    // An empty list counts as ended, so a caller that expects processes has to check for them
    // separately.
    for (const QString &entry : engines.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qint64 pid = entry.section(QLatin1Char('\t'), 0, 0).toLongLong();
        if (WebEngineProcesses::isRunning(pid))
            return false;
    }
    return true;
}

// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture anything.
QStringList messagesSeen;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    messagesSeen << message;
    // Passes the message on, so recording it does not hide it from the usual output.
    previousHandler(type, context, message);
}

// Makes the program available under a second path, as a hard link if possible and otherwise as a
// copy, for instance across file systems. A symbolic link would not do, because its canonical path
// leads back to the source. An existing target makes both ways fail.
bool placeProgram(const QString &source, const QString &target)
{
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(source, target)
            && QFile::setPermissions(target, QFile::permissions(source));
}

} // namespace

// The parent removes the ini before it starts this case and passes the page's address as the
// argument.
TOVANE_CHILD_CASE(directWithoutIni)
{
    return loadPageAndReport(QUrl(args.value(0)));
}

// Does the same work as directWithoutIni, but is started from the copied program and with the ini
// in place.
TOVANE_CHILD_CASE(loadFromCopy)
{
    return loadPageAndReport(QUrl(args.value(0)));
}

void TestWebEngineE2e::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebFixtures::serve(&m_service, kHost, kSolidPath, QStringLiteral("solid.html")));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    // The environment names another proxy serving the same page: the engine
    // follows the ini, and without one goes direct.
    QVERIFY2(m_systemProxy.start(), qPrintable(m_systemProxy.errorString()));
    QVERIFY(WebFixtures::serve(&m_systemProxy, kHost, kSolidPath, QStringLiteral("solid.html")));
    // Done before the first case starts the engine, so an engine that followed the environment
    // would really reach this proxy and be counted.
    m_systemProxy.exportProxyEnvironment();
}

void TestWebEngineE2e::cleanupTestCase()
{
    // The count covers the whole run, so this also catches requests from cases that do not check
    // it themselves. It is read before the service stops.
    QVERIFY2(m_systemProxy.requestCount() == 0, strayRequests(m_systemProxy).constData());
    m_systemProxy.stop();
    m_service.stop();
}

void TestWebEngineE2e::pageShowsThroughTheIniProxy()
{
    CCefManager *manager = CCefManager::getInstance();
    // This has to be the first case to touch the engine: a profile that exists already would mean
    // that something else had started it.
    QVERIFY(!manager->sharedProfile());
    manager->initializeCef(); // held until usesStartTheEngineOnce
    QWebEngineProfile *profile = manager->sharedProfile();
    QVERIFY(profile);
    QVERIFY(profile->isOffTheRecord());

    auto view = engineView();
    QVERIFY(loadsInView(view.get(), kPageUrl));

    const QList<FakeRequest> requests = m_service.requests(kHost, kSolidPath);
    QCOMPARE(requests.size(), 1);
    QVERIFY2(m_systemProxy.requestCount() == 0, strayRequests(m_systemProxy).constData());
    const FakeRequest &request = requests.first();
    QVERIFY(request.proxied);
    QCOMPARE(request.scheme, QStringLiteral("http")); // absolute form, not a tunnel
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("User-Agent"), QByteArray("TovaneIM (Windows; en-us)"));
    QVERIFY2(request.header("Accept-Language").startsWith("zh-CN"),
             request.header("Accept-Language").constData());

    // Painting is the behaviour: the fixture's colour fills the view.
    const QPoint centre(view->width() / 2, view->height() / 2);
    // Polled, because the picture can reach the view some time after the load has ended.
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->grab().toImage().pixelColor(centre), kSolidColour,
                                 TimeoutScale::scaled(20000));
    QVERIFY(!WebGallery::save(view->grab().toImage(), QStringLiteral("webengine_e2e_solid"))
                     .isEmpty());
}

void TestWebEngineE2e::engineProcessesAreTovaneIMWeb()
{
    ensureEngineStarted();
    // The three views stay open together until the processes have been listed. Closing each after
    // its load would say nothing about sharing.
    std::unique_ptr<QWebEngineView> views[3];
    for (auto &view : views) {
        view = engineView();
        QVERIFY(loadsInView(view.get(), kPageUrl));
    }
    const QList<EngineProcess> processes = WebEngineProcesses::ofThisProcess();
    QVERIFY(!processes.isEmpty());
    int renderers = 0;
    for (const EngineProcess &process : processes) {
        QVERIFY2(process.exe == ownTovaneIMWeb(),
                 qPrintable(QStringLiteral("%1 %2: %3").arg(process.pid).arg(process.kind,
                                                                              process.exe)));
        renderers += process.kind == QLatin1String("renderer") ? 1 : 0;
    }
    // Three open pages of one site on one profile must share a single renderer, so the count is 1
    // and not 3.
    QCOMPARE(renderers, 1);
}

void TestWebEngineE2e::qcefSchemeRefusesEveryRequest()
{
    ensureEngineStarted();
    // The cast gives null for a missing handler and for one of another type, so the check below
    // covers both.
    const auto *handler = qobject_cast<const QCefViewDefaultSchemeHandler::SchemeHandler *>(
            CCefManager::getInstance()->sharedProfile()->urlSchemeHandler("qcef"));
    QVERIFY(handler);
    // The handler counts for the whole process, so only the difference is compared.
    const int before = handler->requestCount();
    auto view = engineView();
    for (const char *address : { "qcef://x/a", "qcef://other.test/b" }) {
        // Starts as true, so a load that never reports a result fails the check below.
        bool ok = true;
        QVERIFY(WebPageWait::load(view->page(), QUrl(QLatin1String(address)), &ok));
        QVERIFY2(!ok, address);
    }
    // One request for each of the two addresses proves that the loads were refused by the handler
    // and did not fail before reaching it.
    QCOMPARE(handler->requestCount() - before, 2);
}

void TestWebEngineE2e::usesStartTheEngineOnce()
{
    ensureEngineStarted();
    CCefManager *manager = CCefManager::getInstance();
    QWebEngineProfile *profile = manager->sharedProfile();
    // Both variables are saved to show that later calls of initializeCef leave them as the first
    // one set them.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray processPath = qgetenv("QTWEBENGINEPROCESS_PATH");
    QCOMPARE(QFile::decodeName(processPath),
             QCoreApplication::applicationDirPath() + QStringLiteral("/TovaneIMWeb"));
    // Exactly one use is open here, from the first case or from ensureEngineStarted. The counts
    // below build on it: 2 after the second user, 0 after two releases, 1 after the third.
    QCOMPARE(manager->useCount(), 1);

    const std::shared_ptr<QCefViewBrowserApp> app = manager->browserApp();
    QVERIFY(app);
    QCOMPARE(app->delegates().size(), std::size_t(1));
    // This shared pointer keeps the delegate alive after the manager has dropped its app, so its
    // count can still be read further down.
    auto delegate = std::dynamic_pointer_cast<QCefViewDefaultBrowserDelegate::BrowserDelegate>(
            *app->delegates().begin());
    QVERIFY(delegate);

    manager->initializeCef(); // a second user only counts
    QCOMPARE(manager->useCount(), 2);
    QCOMPARE(manager->sharedProfile(), profile);
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);

    messagesSeen.clear();
    previousHandler = qInstallMessageHandler(recordMessage);
    manager->uninitializeCef();
    manager->uninitializeCef();
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // the recorder installed.
    qInstallMessageHandler(previousHandler);
    // The release's line goes to the log: nothing reaches standard error.
    QCOMPARE(messagesSeen, QStringList());
    QCOMPARE(manager->useCount(), 0);
    QVERIFY(!manager->browserApp());

    manager->initializeCef(); // a third user afterwards starts nothing new
    QCOMPARE(manager->useCount(), 1);
    QCOMPARE(manager->sharedProfile(), profile);
    // The app is not created again, and the delegate's count of 1 below confirms that the context
    // was initialised just once.
    QVERIFY(!manager->browserApp());
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    QCOMPARE(qgetenv("QTWEBENGINEPROCESS_PATH"), processPath);
    QCOMPARE(delegate->contextInitializedCount(), 1);
    // A real load shows that the profile still works after the count has been down to 0.
    auto view = engineView();
    QVERIFY(loadsInView(view.get(), kPageUrl));
    view.reset();
    manager->uninitializeCef();
}

void TestWebEngineE2e::withoutIniTheEngineConnectsDirectly()
{
    // The engine reads the ini once per process: a child without one.
    QVERIFY(WebProxyIni::remove());
    const int requestsBefore = m_service.requestCount();
    const TestSupport::ChildResult child
            = TestSupport::runChild(QStringLiteral("directWithoutIni"), { kPageUrl.toString() });
    // Put back before any check on the child, so that a failure here does not leave the next case
    // without its ini.
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY2(child.exitCode == 0 && !child.crashed, child.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value(QStringLiteral("finished")), QStringLiteral("1"));
    // The load must finish but fail: the host lies under the reserved test domain, which public
    // name servers do not resolve, so only a proxy can deliver the page.
    QCOMPARE(values.value(QStringLiteral("loaded")), QStringLiteral("0"));
    QCOMPARE(m_service.requestCount(), requestsBefore);
    QVERIFY2(m_systemProxy.requestCount() == 0, strayRequests(m_systemProxy).constData());
    // Engine processes may take a moment to go after the child has ended, so this is polled.
    WEB_TRY_VERIFY_WITH_TIMEOUT(enginesEnded(values.value(QStringLiteral("engines"))),
                                TimeoutScale::scaled(10000));
}

void TestWebEngineE2e::runsFromDirectoryWithChineseNameAndSpace()
{
    const QString directory
            = TestSupport::makeCaseDir(QStringLiteral("copy")) + QStringLiteral("/即时 通讯");
    QVERIFY(QDir().mkpath(directory));
    const QString program = directory + QLatin1Char('/')
            + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(placeProgram(QCoreApplication::applicationFilePath(), program));
    // The engine program is looked up in the application's own directory, so it has to lie beside
    // the copied test program.
    QVERIFY(placeProgram(ownTovaneIMWeb(), directory + QStringLiteral("/TovaneIMWeb")));
    // Taken after the file is in place, since the canonical path of a missing file is empty.
    const QString copiedWeb
            = QFileInfo(directory + QStringLiteral("/TovaneIMWeb")).canonicalFilePath();

    const int requestsBefore = m_service.requests(kHost, kSolidPath).size();
    const TestSupport::ChildResult child = TestSupport::runChild(
            QStringLiteral("loadFromCopy"), { kPageUrl.toString() }, program);
    QVERIFY2(child.exitCode == 0 && !child.crashed, child.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value(QStringLiteral("loaded")), QStringLiteral("1"));
    // One more request shows that the copy, too, went through the proxy the ini names.
    QCOMPARE(m_service.requests(kHost, kSolidPath).size(), requestsBefore + 1);

    const QStringList engines
            = values.value(QStringLiteral("engines")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Without this check an empty list would pass both the loop and enginesEnded.
    QVERIFY(!engines.isEmpty());
    // Takes everything after the first tab, so the space in the directory name does not cut the
    // path short.
    for (const QString &entry : engines)
        QCOMPARE(entry.section(QLatin1Char('\t'), 1), copiedWeb);
    WEB_TRY_VERIFY_WITH_TIMEOUT(enginesEnded(values.value(QStringLiteral("engines"))),
                                TimeoutScale::scaled(10000));
}

TOVANE_WEB_TEST_MAIN(TestWebEngineE2e)
#include "tst_webengine_e2e.moc"
