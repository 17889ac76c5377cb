#include "core/timeoutscale.h"
#include "testmain.h"
#include "webengineprocesses.h"

#include <QProcess>

// TovaneIMWeb started by hand, without the engine's "--type=" switch.
class TestTovaneIMWeb : public QObject
{
    Q_OBJECT

private slots:
    void startedByHandEndsAtOnce_data();
    void startedByHandEndsAtOnce();
};

void TestTovaneIMWeb::startedByHandEndsAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("unrelated arguments")
            << QStringList { "--renderer-process-limit=1", "/SysEnvironment:PRE", "page.html" };
}

void TestTovaneIMWeb::startedByHandEndsAtOnce()
{
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(QStringLiteral(TOVANE_WEB_PROGRAM), arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    const qint64 pid = process.processId();
    QVERIFY(process.waitForFinished(TimeoutScale::scaled(10000)));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    // Nothing of it stays behind.
    QVERIFY(WebEngineProcesses::descendants(pid).isEmpty());
    QVERIFY(WebEngineProcesses::descendants(QCoreApplication::applicationPid()).isEmpty());
}

TOVANE_TEST_MAIN(TestTovaneIMWeb, QCoreApplication)
#include "tst_tovaneimweb.moc"
