#include "testmain.h"
#include "testpaths.h"

#include <QProcess>

namespace {

// How one of the programs below ended: `ended` is false, with the reason in
// `why`, when it did not start or did not end within a minute.
struct ProgramRun
{
    bool ended = false;
    QString why;
    bool cleanExit = false;
    QString standardOutput;
    QString standardError;
};

ProgramRun runProgram(const QString &name, const QStringList &arguments,
                      const QProcessEnvironment &environment
                      = QProcessEnvironment::systemEnvironment())
{
    ProgramRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(TestPaths::inBuildTree(SANITIZER_PROGRAM_DIR "/") + name, arguments);
    if (!process.waitForStarted()) {
        run.why = process.errorString();
        return run;
    }
    if (!process.waitForFinished(60000)) {
        run.why = QStringLiteral("%1 did not end within a minute").arg(name);
        return run;
    }
    run.ended = true;
    run.cleanExit = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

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

    const ProgramRun run = runProgram(program, {});
    QVERIFY2(run.ended, qPrintable(run.why));
    QVERIFY2(!run.cleanExit, qPrintable(run.standardError));
    QVERIFY2(run.standardError.contains(report), qPrintable(run.standardError));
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

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LIBGL_DRIVERS_PATH"),
                       TestPaths::inBuildTree(SANITIZER_DRIVER_DIR));
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const ProgramRun run = runProgram(QStringLiteral("sanitizer_gui_leak"), { mode }, environment);
    QVERIFY2(run.ended, qPrintable(run.why));
    QCOMPARE(run.standardError.contains(QLatin1String("Direct leak of 128 byte(s)")), reported);
    QCOMPARE(run.cleanExit, !reported);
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

    const ProgramRun run = runProgram(QStringLiteral("sanitizer_loaded_module_tls"),
                                      { TestPaths::inBuildTree(SANITIZER_TLS_MODULE), mode });
    QVERIFY2(run.ended, qPrintable(run.why));
    QVERIFY2(run.cleanExit, qPrintable(run.standardError));
    QVERIFY2(run.standardOutput.contains(QStringLiteral(" leaks=%1").arg(leaks)),
             qPrintable(run.standardOutput + run.standardError));
}

TOVANE_TEST_MAIN(TestSanitizers, QCoreApplication)
#include "tst_sanitizers.moc"
