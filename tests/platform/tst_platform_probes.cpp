/*
 * Checks the system probes against the running machine: CPU use, memory, system name, crash
 * address and free disk space. Exact figures cannot be known in advance, so the tests mostly check
 * ranges, units and the values that stand for failure. The CPU probes compare a sample with an
 * earlier one, which makes the order of calls part of what is tested. The crash address is read
 * from a real signal context that a handler copies into a global.
 */
#include "core/commonfun.h"
#include "platform.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ucontext.h>

namespace {

ucontext_t g_caughtContext;
// The type and volatile make this flag valid to set in a signal handler and read in normal code.
volatile sig_atomic_t g_caught = 0;

// The context handed to the handler lives on the signal frame and is gone once the handler
// returns, so it is copied out for later use.
void keepContext(int, siginfo_t *, void *context)
{
    std::memcpy(&g_caughtContext, context, sizeof(g_caughtContext));
    g_caught = 1;
}

// Keeps one processor busy for about `ms` milliseconds of CPU time.
void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    std::atomic<quint64> sink { 0 };
    while (timer.elapsed() < ms)
        sink += quint64(timer.nsecsElapsed());
}

} // namespace

class TestPlatformProbes : public QObject
{
    Q_OBJECT

private slots:
    void cpuUsageOfThisProcess();
    void cpuUsageOfOtherProcesses();
    void memoryFigures();
    void osName();
    void crashAddressFromASignal();
    void diskFreeBytes();
};

// Expects the first getCpuUsage call of the process to happen here. The next test calls it too, so
// moving that one ahead would take away the missing baseline that this one relies on.
void TestPlatformProbes::cpuUsageOfThisProcess()
{
    // The first call has nothing to compare with.
    QCOMPARE(CommonFun::getCpuUsage(), 0);

    // The load runs on a second thread, so the figure has to cover the whole process and not just
    // the calling thread.
    QThread *worker = QThread::create([] { spin(400); });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    const int busy = CommonFun::getCpuUsage();
    QVERIFY2(busy > 0 && busy <= 100, qPrintable(QString::number(busy)));

    // Calls in quick succession stay within bounds.
    for (int i = 0; i < 200; ++i) {
        // Back-to-back calls leave almost no time between samples, where a ratio of CPU time to
        // elapsed time is most easily thrown out of 0 to 100.
        const int usage = CommonFun::getCpuUsage();
        QVERIFY2(usage >= 0 && usage <= 100, qPrintable(QString::number(usage)));
    }
}

void TestPlatformProbes::cpuUsageOfOtherProcesses()
{
    // This id is 2147483632, far above the largest process id Linux gives out. The second call
    // shows that a failed sample is not kept as a baseline, since it too must give -1.
    QCOMPARE(CommonFun::getProcessCpuUsage(0x7FFFFFF0u), -1);
    QCOMPARE(CommonFun::getProcessCpuUsage(0x7FFFFFF0u), -1);

    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
    QVERIFY(sleeper.waitForStarted());
    const quint32 pid = quint32(sleeper.processId());
    QCOMPARE(CommonFun::getProcessCpuUsage(pid), -1); // first sample
    QTest::qWait(20);
    const int usage = CommonFun::getProcessCpuUsage(pid);
    QVERIFY2(usage >= 0 && usage <= 100, qPrintable(QString::number(usage)));
    // Sampling another process leaves this process's series alone.
    QVERIFY(CommonFun::getCpuUsage() >= 0);
    sleeper.kill();
    sleeper.waitForFinished();
}

void TestPlatformProbes::memoryFigures()
{
    const qint64 resident = CommonFun::getProcessMemoryKB();
    const qint64 total = CommonFun::getTotalPhysicalMemoryKB();
    QVERIFY(resident > 0);
    QVERIFY(total > 0);
    QVERIFY(resident < total);
}

void TestPlatformProbes::osName()
{
    const QString name = CommonFun::getOsName();
    QVERIFY2(name.endsWith(QLatin1String(" 64bit")) || name.endsWith(QLatin1String(" 32bit")),
             qPrintable(name));
    // The suffix " 64bit" is 6 characters long, so a longer string has a system name in front of
    // it.
    QVERIFY(name.size() > 6);
    if (QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64"))
        QVERIFY(name.endsWith(QLatin1String(" 64bit")));
}

void TestPlatformProbes::crashAddressFromASignal()
{
    struct sigaction action
    {
    };
    struct sigaction previous
    {
    };
    action.sa_sigaction = keepContext;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    // raise runs the handler on this thread before it returns, so the context is filled by the
    // next line. The previous action is then put back.
    QCOMPARE(sigaction(SIGUSR2, &action, &previous), 0);
    raise(SIGUSR2);
    sigaction(SIGUSR2, &previous, nullptr);
    QVERIFY(g_caught);

    const QString text = CommonFun::crashAddressText(&g_caughtContext);
    const QRegularExpression shape(
        QStringLiteral("^程序崩溃，AddrPC_Offset=(\\d+)AddrFrame\\.Offset=(\\d+)$"));
    const QRegularExpressionMatch match = shape.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // The program counter has to be non-zero, while the frame offset only has to be a number.
    QVERIFY(match.captured(1).toULongLong() != 0);
    QCOMPARE(CommonFun::crashAddressText(nullptr), QString());
}

void TestPlatformProbes::diskFreeBytes()
{
    // ok starts false and must turn true, then false again for the unknown volume, so a call that
    // left it untouched would be noticed.
    bool ok = false;
    QVERIFY(Platform::diskFreeBytes(TestSupport::sandboxRoot(), &ok) > 0);
    QVERIFY(ok);
    QCOMPARE(Platform::diskFreeBytes(QStringLiteral("/no-such-volume"), &ok), quint64(0));
    QVERIFY(!ok);
    QCOMPARE(Platform::diskFreeBytes(QString(), &ok), quint64(0));
    QVERIFY(!ok);
}

TOVANE_TEST_MAIN(TestPlatformProbes, QCoreApplication)
#include "tst_platform_probes.moc"
