// What the main window asks the facade for at login, answered by the demo's
// replies file through tovane-devservice on the production hosts.
#include "devserviceprocess.h"
#include "facade/httpmgr.h"
#include "httptestkit.h"
#include "signalrecorder.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"

#include <QTest>

#include <functional>

// Runs a service process on a file of sample replies and sends it one facade call per data row,
// expecting one signal back with known leading values. The environment and the process are started
// once in initTestCase and stay members, so they serve the rows that follow. Each row builds its
// own HttpMgr, so a late signal of one call cannot be counted in the next.
class TestFacadeDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loginCalls_data();
    void loginCalls();

private:
    HttpTestKit::Environment m_environment;
    DevServiceProcess m_devService;
};

void TestFacadeDemo::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(0);
    QVERIFY2(m_devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                                TestPaths::inBuildTree(SAMPLE_REPLIES),
                                TestSupport::makeCaseDir(QStringLiteral("devservice")), &error),
             qPrintable(error));
}

void TestFacadeDemo::loginCalls_data()
{
    QTest::addColumn<FacadeCall>("call");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("values"); // leading values; invalid: a record

    QTest::newRow("notice count") << FacadeCall([](HttpMgr *f) { f->getNoticeCount(0); })
                                  << "signal_getNoticeCountDone" << QVariantList { true, 5, 0, "" };
    // The third value is a record and stays invalid here, so the comparison loop skips it;
    // loginCalls reads the id out of that record itself.
    QTest::newRow("newest post id")
        << FacadeCall([](HttpMgr *f) { f->getLatestStatusId(false, 0); })
        << "signal_getLatestStatusIdDone" << QVariantList { true, 0, QVariant() };
    QTest::newRow("followed people")
        << FacadeCall([](HttpMgr *f) { f->queryConcernPeopleList("-1"); })
        << "signal_queryConcernPeopleListFinished"
        << QVariantList { true, QStringList { "10002", "10003" }, "17" };
    QTest::newRow("promotion switch")
        << FacadeCall([](HttpMgr *f) { f->getCloudPromotionEnable(); })
        << "signal_getCloudPromotionEnableFinished"
        << QVariantList { true, 0, true, "promo-1", "promo-wave.gif" };
}

void TestFacadeDemo::loginCalls()
{
    QFETCH(FacadeCall, call);
    QFETCH(QString, signal);
    QFETCH(QVariantList, values);

    HttpMgr facade;
    // Attached before the call, so a signal emitted while the call is still running is counted
    // too.
    const SignalRecorder results(&facade);
    call(&facade);
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, 30000);
    // One child is what remains once the request's client is gone. Checking the names after this
    // wait also catches a second signal sent before the client ended.
    QTRY_COMPARE_WITH_TIMEOUT(facade.children().size(), 1, 30000);
    QCOMPARE(results.names(), QStringList { signal });
    const QVariantList delivered = results.emissions().first().arguments;
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).isValid())
            QCOMPARE(delivered.at(i), values.at(i));
    }
    if (signal == QLatin1String("signal_getLatestStatusIdDone"))
        QCOMPARE(delivered.at(2).value<DynamicResponseData>().latestStatusId, 1024);
}

TOVANE_TEST_MAIN(TestFacadeDemo, QCoreApplication)
#include "tst_facade_demo.moc"
