/*
 * Runs the helper program directly, once with no arguments and once with unrelated ones, and
 * checks that it exits normally with code 0, prints nothing to standard output and leaves no
 * process behind. The setup must come first: it lets a grandchild orphaned by the helper's exit
 * still show up among this process's descendants.
 */
#include "core/timeoutscale.h"
#include "testmain.h"
#include "testpaths.h"
#include "webengineprocesses.h"

#include <QProcess>

#include <sys/prctl.h>

// TovaneIMWeb started by hand, without the engine's "--type=" switch.
class TestTovaneIMWeb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startedByHandEndsAtOnce_data();
    void startedByHandEndsAtOnce();
};

void TestTovaneIMWeb::initTestCase()
{
    // Whatever the program leaves running becomes this process's child.
    QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
}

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
    process.start(TestPaths::inBuildTree(TOVANE_WEB_PROGRAM), arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY(process.waitForFinished(TimeoutScale::scaled(10000)));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    // Nothing of it stays behind.
    QVERIFY(WebEngineProcesses::descendants(QCoreApplication::applicationPid()).isEmpty());
}

TOVANE_TEST_MAIN(TestTovaneIMWeb, QCoreApplication)
#include "tst_tovaneimweb.moc"
