#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "recordingview.h"
#include "webengineprocesses.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <signal.h>

// A page whose renderer dies: reported, and reloaded once per interval. Its
// own program: it kills the engine's render process.
class TestRenderCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedRendererIsReportedAndReloadedOnce();
    void shownStringStaysAStringAfterTheRendererDies_data();
    void shownStringStaysAStringAfterTheRendererDies();
    void refusedLoadIsNotRepeatedAfterTheRendererDies_data();
    void refusedLoadIsNotRepeatedAfterTheRendererDies();

private:
    FakeService m_service;
    QTemporaryDir m_files;
};

using namespace PageCase;

namespace {

// The render process of this program, 0 while there is none.
qint64 rendererPid()
{
    for (const EngineProcess &process : WebEngineProcesses::ofThisProcess()) {
        if (process.kind == QLatin1String("renderer"))
            return process.pid;
    }
    return 0;
}

// A shown view on the service's page, once it has loaded and its page is
// announced; null when it did not.
std::unique_ptr<RecordingView> viewOnServicePage()
{
    auto view = std::make_unique<RecordingView>();
    view->resize(400, 300);
    view->show();
    view->loadUrl(false, pageUrl(QStringLiteral("/view.html")));
    if (!WebPageWait::until(
            [&] {
                return view->linesOf(QStringLiteral("loadEnd")).size() == 1
                    && handlerOf(view.get())->MainBrowser();
            },
            TimeoutScale::scaled(30000)))
        return nullptr;
    return view;
}

} // namespace

void TestRenderCrash::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/view.html"),
                               QStringLiteral("view.html")));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/other.html"),
                               QStringLiteral("solid.html")));
    m_service.setReply(kHost, QStringLiteral("/shown.html"),
                       FakeReply().addHeader("Content-Type", "text/html").setBody(
                           "<p>SERVICE-TEXT</p>"));
    QVERIFY(m_files.isValid());
    for (const auto &[name, text] : { std::pair { "shown.html", "<p>FILE-TEXT</p>" },
                                      std::pair { "beside.txt", "BESIDE-TEXT" } }) {
        QFile file(m_files.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text) > 0);
    }
}

void TestRenderCrash::cleanupTestCase()
{
    m_service.stop();
}

void TestRenderCrash::killedRendererIsReportedAndReloadedOnce()
{
    const int wait = TimeoutScale::scaled(30000);
    auto view = std::make_unique<RecordingView>();
    view->resize(400, 300);
    view->show();
    view->loadUrl(false, QStringLiteral("http://") + kHost + QStringLiteral("/view.html"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size(), 1, wait);
    QCOMPARE(m_service.requests(kHost, QStringLiteral("/view.html")).size(), 1);

    qint64 pid = 0;
    WEB_TRY_VERIFY_WITH_TIMEOUT((pid = rendererPid()) != 0, wait);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("terminated")),
                                 QStringList { QStringLiteral("terminated 1") }, wait);
    // Reloaded: the service sees the page again and it ends loading.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, QStringLiteral("/view.html")).size(), 2,
                                 wait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size(), 2, wait);

    // A second death within the interval is only reported.
    qint64 second = 0;
    WEB_TRY_VERIFY_WITH_TIMEOUT((second = rendererPid()) != 0 && second != pid, wait);
    QCOMPARE(::kill(pid_t(second), SIGKILL), 0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("terminated")).size(), 2, wait);
    QCOMPARE(view->linesOf(QStringLiteral("terminated")).last(), QStringLiteral("terminated 1"));
    // A reload would have been asked for before the report arrived; a load of
    // the program's now shows whether the page was fetched again.
    view->navigateToUrl(QStringLiteral("http://") + kHost + QStringLiteral("/other.html"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, QStringLiteral("/other.html")).size(), 1,
                                 wait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size(), 3, wait);
    QCOMPARE(m_service.requests(kHost, QStringLiteral("/view.html")).size(), 2);
}

void TestRenderCrash::shownStringStaysAStringAfterTheRendererDies_data()
{
    QTest::addColumn<QString>("address"); // the string's address, where a page lies too
    QTest::newRow("under a file address")
        << QUrl::fromLocalFile(m_files.filePath(QStringLiteral("shown.html"))).toString();
    QTest::newRow("under a service address") << pageUrl(QStringLiteral("/shown.html"));
}

// The page reloaded after its renderer died is what the program showed, with
// the rights it had: a string stays a string, and its address names no
// folder the page may read.
void TestRenderCrash::shownStringStaysAStringAfterTheRendererDies()
{
    QFETCH(QString, address);
    const int wait = TimeoutScale::scaled(30000);
    auto view = viewOnServicePage();
    QVERIFY(view);
    view->navigateToString(QStringLiteral("<title>string</title><p>STRING-TEXT</p>"), address);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size(), 2, wait);
    const auto shown = [&] {
        QVariant text;
        const QString beside
            = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("beside.txt"))).toString();
        if (!WebPageWait::runScript(
                handlerOf(view.get())->MainBrowser(),
                QStringLiteral("(function () { var read; try { var request = new XMLHttpRequest();"
                               " request.open('GET', '%1', false); request.send();"
                               " read = request.responseText; } catch (error) { read = 'blocked'; }"
                               " return document.body.innerText.trim() + ' ' + read; })()")
                    .arg(beside),
                &text))
            return QStringLiteral("<no script>");
        return text.toString().replace(QLatin1String("BESIDE-TEXT"), QLatin1String("read"));
    };
    QCOMPARE(shown(), QStringLiteral("STRING-TEXT blocked"));

    qint64 pid = 0;
    WEB_TRY_VERIFY_WITH_TIMEOUT((pid = rendererPid()) != 0, wait);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("terminated")).size(), 1, wait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("loadEnd")).size(), 3, wait);
    QCOMPARE(view->linesOf(QStringLiteral("loadEnd")).last(), QStringLiteral("loadEnd 0"));
    QCOMPARE(shown(), QStringLiteral("STRING-TEXT blocked"));
    QCOMPARE(m_service.requests(kHost, QStringLiteral("/shown.html")).size(), 0);
}

void TestRenderCrash::refusedLoadIsNotRepeatedAfterTheRendererDies_data()
{
    QTest::addColumn<QString>("address"); // loaded by the program, and refused
    QTest::addColumn<QString>("link"); // what it is handed on as, once; empty for nothing
    QTest::newRow("mail address") << "mailto:someone@example.test"
                                  << "link mailto:someone@example.test";
    QTest::newRow("custom scheme") << "tovane://open/1"
                                   << "link tovane://open/1";
    QTest::newRow("missing file")
        << QUrl::fromLocalFile(m_files.filePath(QStringLiteral("none.html"))).toString()
        << QString();
}

// The reload after the renderer died repeats the program's last load that
// was carried out: one the policy refused is not handed on again (the mail
// program would open twice), and the page shown comes back.
void TestRenderCrash::refusedLoadIsNotRepeatedAfterTheRendererDies()
{
    QFETCH(QString, address);
    QFETCH(QString, link);
    const int wait = TimeoutScale::scaled(30000);
    const int requests = m_service.requests(kHost, QStringLiteral("/view.html")).size();
    auto view = viewOnServicePage();
    QVERIFY(view);
    view->navigateToUrl(address);
    const QStringList handedOn = link.isEmpty() ? QStringList() : QStringList { link };
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("link")), handedOn, wait);
    // A round trip fences a load that would still start.
    QVariant value;
    QVERIFY(WebPageWait::runScript(handlerOf(view.get())->MainBrowser(), QStringLiteral("1"),
                                   &value));

    qint64 pid = 0;
    WEB_TRY_VERIFY_WITH_TIMEOUT((pid = rendererPid()) != 0, wait);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("terminated")).size(), 1, wait);
    WebPageWait::until([&] { return view->linesOf(QStringLiteral("loadEnd")).size() == 2; },
                       wait);
    QCOMPARE(view->linesOf(QStringLiteral("link")), handedOn);
    QCOMPARE(view->linesOf(QStringLiteral("loadEnd")).size(), 2);
    QCOMPARE(m_service.requests(kHost, QStringLiteral("/view.html")).size(), requests + 2);
}

TOVANE_WEB_TEST_MAIN(TestRenderCrash)

#include "tst_render_crash.moc"
