#include "testmain.h"
#include "testpaths.h"

#include <QProcess>

// The programs below are built with the project's flags; each must be stopped
// by the sanitizers with a report, which is what makes CI catch such faults.
class TestSanitizers : public QObject
{
    Q_OBJECT

private slots:
    void faultIsCaught_data();
    void faultIsCaught();
    void graphicsDriverBlocks_data();
    void graphicsDriverBlocks();
    void loadedModuleThreadStorage_data();
    void loadedModuleThreadStorage();
};

void TestSanitizers::faultIsCaught_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("report");
    QTest::newRow("use after free") << "sanitizer_use_after_free"
                                    << "AddressSanitizer: heap-use-after-free";
    QTest::newRow("double free") << "sanitizer_double_free" << "AddressSanitizer: attempting double-free";
    QTest::newRow("signed overflow") << "sanitizer_signed_overflow"
                                     << "runtime error: signed integer overflow";
}

void TestSanitizers::faultIsCaught()
{
    QFETCH(QString, program);
    QFETCH(QString, report);

    QProcess process;
    process.start(TestPaths::inBuildTree(SANITIZER_PROGRAM_DIR "/") + program, QStringList());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0, qPrintable(err));
    QVERIFY2(err.contains(report), qPrintable(err));
}

// A GUI program on the display with a GL driver that keeps a block for its
// life: the driver stays loaded, so its block is still referenced at the leak
// check and not reported, while a leak of the program's own still is.
void TestSanitizers::graphicsDriverBlocks_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("reported");
    QTest::newRow("driver kept") << "" << false;
    QTest::newRow("driver kept, own leak") << "ours" << true;
    QTest::newRow("driver unloaded at exit") << "unkept" << true;
}

void TestSanitizers::graphicsDriverBlocks()
{
    QFETCH(QString, mode);
    QFETCH(bool, reported);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display, as tools/run-tests gives");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LIBGL_DRIVERS_PATH"),
                       TestPaths::inBuildTree(SANITIZER_DRIVER_DIR));
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(TestPaths::inBuildTree(SANITIZER_PROGRAM_DIR "/sanitizer_gui_leak"), { mode });
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(err.contains(QLatin1String("Direct leak of 128 byte(s)")), reported);
    QCOMPARE(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, !reported);
}

// A thread's block held in a loaded module's thread-local storage at the
// address the sanitizer's own storage tracking misreads: the leak check runs
// to its end, counts the held block as reachable and still reports a lost one.
void TestSanitizers::loadedModuleThreadStorage_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("leaks");
    QTest::newRow("block held") << "" << 0;
    QTest::newRow("block held, another lost") << "lost" << 1;
}

void TestSanitizers::loadedModuleThreadStorage()
{
    QFETCH(QString, mode);
    QFETCH(int, leaks);

    QProcess process;
    process.start(TestPaths::inBuildTree(SANITIZER_PROGRAM_DIR "/sanitizer_loaded_module_tls"),
                  { TestPaths::inBuildTree(SANITIZER_TLS_MODULE), mode });
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(err));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral(" leaks=%1").arg(leaks)), qPrintable(out + err));
}

TOVANE_TEST_MAIN(TestSanitizers, QCoreApplication)
#include "tst_sanitizers.moc"
