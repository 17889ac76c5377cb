#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "recordingview.h"
#include "webengineprocesses.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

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

private:
    FakeService m_service;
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

} // namespace

void TestRenderCrash::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/view.html"),
                               QStringLiteral("view.html")));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/other.html"),
                               QStringLiteral("solid.html")));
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

TOVANE_WEB_TEST_MAIN(TestRenderCrash)

#include "tst_render_crash.moc"
