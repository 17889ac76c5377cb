#include "testmain.h"

#include <QProcess>

// The programs below are built with the project's flags; each must be stopped
// by the sanitizers with a report, which is what makes CI catch such faults.
class TestSanitizers : public QObject
{
    Q_OBJECT

private slots:
    void faultIsCaught_data();
    void faultIsCaught();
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
    process.start(QStringLiteral(SANITIZER_PROGRAM_DIR "/") + program, QStringList());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0, qPrintable(err));
    QVERIFY2(err.contains(report), qPrintable(err));
}

TOVANE_TEST_MAIN(TestSanitizers, QCoreApplication)
#include "tst_sanitizers.moc"
