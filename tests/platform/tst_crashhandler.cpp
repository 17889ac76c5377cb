/*
 * Checks the crash handler mostly from outside the process that crashes. The crash test starts a
 * child with a log directory, a signal name and a comma list of steps. The child carries out the
 * create, destroy and crash calls in that order and prints key=value lines. The parent then judges
 * three things: the printed lines, the way the child ended, and the marker file in the log
 * directory. The remaining test calls CrashHandler_SetCrashParams in its own process and reads
 * back the record of that call.
 */
#include "testmain.h"
#include "zocrashhandler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const char kVersion[] = "9.8.7.6";

// Uses nothing but write and _exit, since both may be called inside a signal handler while printf
// and exit may not. Exit code 42 tells the parent that this handler ran, because a process ended
// by SIGABRT itself counts as crashed and has no such code.
void ownAbortHandler(int)
{
    // The array holds 13 bytes with its terminating null, so sizeof text - 1 writes the 12 visible
    // ones.
    static const char text[] = "own handler\n";
    [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, text, sizeof text - 1);
    ::_exit(42);
}

} // namespace

// args: log directory, signal ("SIGSEGV", "SIGABRT"), steps: a comma list of
// "own" (an own SIGABRT handler first), "create", "destroy", "crash".
TOVANE_CHILD_CASE(crashChild)
{
    // data keeps a raw pointer into this array through constData(), so the array needs a name that
    // lives until the last step has run.
    const QByteArray logDir = args.value(0).toLocal8Bit();
    const QString signalName = args.value(1);
    const ZoCrInitInputData data { "tst_crashhandler", kVersion,
                                   "TovaneIM",         "/nonexistent/LogShip.exe",
                                   logDir.constData(), "TovaneIM_WAIT",
                                   "TovaneIM" };
    // Order matters: with "own,create,crash" the abort handler is already in place when the crash
    // handler is created, which makes it the previous handler. A step with an unknown name does
    // nothing.
    for (const QString &step : args.value(2).split(QLatin1Char(','))) {
        if (step == QLatin1String("own")) {
            std::signal(SIGABRT, ownAbortHandler);
        } else if (step == QLatin1String("create")) {
            std::printf("created=%d\n", CrashHandler_CreateProcessCrashHandler(&data) ? 1 : 0);
        } else if (step == QLatin1String("destroy")) {
            CrashHandler_DestroyProcessCrashHandler();
        } else if (step == QLatin1String("crash")) {
            // Neither death by a signal nor _exit flushes stdio, and output to a pipe is buffered,
            // so without this flush the parent would lose the "created=" line.
            std::fflush(stdout);
            if (signalName == QLatin1String("SIGSEGV")) {
                // A real fault at an unmapped low address.
                volatile quintptr address = 16;
                *reinterpret_cast<volatile int *>(address) = 1;
            } else {
                std::abort();
            }
        }
    }
    // Reached only when no step ended the process, so the parent takes this line as proof of
    // survival.
    std::printf("survived=1\n");
    std::fflush(stdout);
    return 0;
}

class TestCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void crash_data();
    void crash();
    void crashParamsRecordedWithoutValues();
};

// An ownHandlerExit of -1 means that the child's own SIGABRT handler is not expected to end the
// process.
void TestCrashHandler::crash_data()
{
    QTest::addColumn<QString>("signalName");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("failCreate"); // TOVANE_CRASHHANDLER_FAIL=1
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("survives");
    QTest::addColumn<int>("ownHandlerExit"); // the own handler's exit code, or -1

    QTest::newRow("SIGSEGV") << "SIGSEGV"
                             << "create,crash" << false << true << false << -1;
    QTest::newRow("SIGABRT") << "SIGABRT"
                             << "create,crash" << false << true << false << -1;
    // Marker and exit code 42 together show that both handlers ran: the crash handler wrote its
    // file and the earlier handler still got the signal.
    QTest::newRow("previous handler still runs")
        << "SIGABRT"
        << "own,create,crash" << false << true << false << 42;
    QTest::newRow("destroyed: no marker")
        << "SIGSEGV"
        << "create,destroy,crash" << false << false << false << -1;
    // Code 42 without a marker shows that only the earlier handler was left after destroy.
    QTest::newRow("destroy puts the previous handler back")
        << "SIGABRT"
        << "own,create,destroy,crash" << false << false << false << 42;
    QTest::newRow("destroy twice is harmless")
        << "SIGABRT"
        << "create,destroy,destroy" << false << false << true << -1;
    QTest::newRow("destroy without create") << "SIGABRT"
                                            << "destroy,destroy" << false << false << true << -1;
    // The destroy step also covers tearing down after a create that returned failure; the crash
    // must then end the process with no marker.
    QTest::newRow("failed create installs nothing")
        << "SIGABRT"
        << "create,destroy,crash" << true << false << false << -1;
}

void TestCrashHandler::crash()
{
    QFETCH(QString, signalName);
    QFETCH(QString, steps);
    QFETCH(bool, failCreate);
    QFETCH(bool, marker);
    QFETCH(bool, survives);
    QFETCH(int, ownHandlerExit);

    const QString logDir
        = TestSupport::makeCaseDir(QStringLiteral("crash")) + QStringLiteral("/IMLog");
    // The variable is set only around runChild, so the rows that follow run without it.
    if (failCreate)
        qputenv("TOVANE_CRASHHANDLER_FAIL", "1");
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("crashChild"), { logDir, signalName, steps });
    qunsetenv("TOVANE_CRASHHANDLER_FAIL");
    const QMap<QString, QString> output = TestSupport::parseKeyValueLines(result.standardOutput);

    // The "destroy,destroy" row never calls create, so its child prints no such line and there is
    // nothing to compare.
    if (steps.contains(QLatin1String("create")))
        QCOMPARE(output.value(QStringLiteral("created")), QString(failCreate ? "0" : "1"));
    QCOMPARE(output.contains(QStringLiteral("survived")), survives);
    // Three endings are told apart: a normal exit with code 0, an exit through the child's own
    // handler, and an end by the signal.
    if (survives) {
        QCOMPARE(result.exitCode, 0);
        QVERIFY(!result.crashed);
    } else if (ownHandlerExit >= 0) {
        QVERIFY(!result.crashed);
        QCOMPARE(result.exitCode, ownHandlerExit);
    } else {
        // Ended by the signal, or by the sanitizer's report of it.
        QVERIFY2(result.crashed || result.exitCode != 0, result.standardError.constData());
#ifdef TOVANE_ASAN
        // The sanitizer installs a SIGSEGV handler of its own, so its report in the error output
        // shows that the fault still reached it, with or without the crash handler in between.
        if (signalName == QLatin1String("SIGSEGV"))
            QVERIFY2(result.standardError.contains("AddressSanitizer"),
                     result.standardError.constData());
#endif
    }

    const QString markerPath = logDir + QStringLiteral("/" ZOCR_MARKER_FILE_NAME);
    QCOMPARE(QFile::exists(markerPath), marker);
    if (marker) {
        QFile file(markerPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains(QByteArray("client version: ") + kVersion), text.constData());
        // The marker must hold number and name together, on Linux "signal: 11 SIGSEGV" or "signal:
        // 6 SIGABRT".
        const int number = signalName == QLatin1String("SIGSEGV") ? SIGSEGV : SIGABRT;
        QVERIFY2(
            text.contains("signal: " + QByteArray::number(number) + ' ' + signalName.toLatin1()),
            text.constData());
        // The moment of the crash is not known here, so only the shape of the time is checked, a
        // UTC stamp such as 2001-02-03T04:05:06Z.
        QVERIFY2(
            QRegularExpression(QStringLiteral("time: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"))
                .match(QString::fromLatin1(text))
                .hasMatch(),
            text.constData());
    }
}

// The session's cookies reach the handler as parameters: its record of the
// call keeps the key and a digest, never the value.
void TestCrashHandler::crashParamsRecordedWithoutValues()
{
    const QString recordDir = TestSupport::makeCaseDir(QStringLiteral("params"));
    // Set for this one call, so that its record lands in the folder read below.
    qputenv("TOVANE_STANDIN_RECORD", recordDir.toLocal8Bit());
    CrashHandler_SetCrashParams("TGCCookie", "tgc:dummy-cookie");
    qunsetenv("TOVANE_STANDIN_RECORD");

    QFile file(recordDir + QStringLiteral("/ZoCrashHandler.jsonl"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Searching for the part after "tgc:" also catches a record that dropped the prefix but kept
    // the rest.
    QVERIFY2(!text.contains("dummy-cookie"), text.constData());
    QVERIFY(text.contains("\"key\":\"TGCCookie\""));
    // The digest is the SHA-256 of the whole value with its prefix, in lower-case hex.
    QVERIFY(text.contains(
        QCryptographicHash::hash("tgc:dummy-cookie", QCryptographicHash::Sha256).toHex()));
}

TOVANE_TEST_MAIN(TestCrashHandler, QCoreApplication)
#include "tst_crashhandler.moc"
