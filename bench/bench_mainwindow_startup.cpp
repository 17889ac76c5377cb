// TovaneIM's start-up with the demo's automatic login against a bare
// QMainWindow program holding as many widgets as the main window's form,
// alternating, on the tray host's display: the time from starting the
// process to its main window's first appearance
// (Platform::findProcessMainWindow) and the process's peak resident memory
// at that moment, as ratios. Marks: time and memory each at most 1.5 times
// the bare window's. Plain timed program: the medians of 5 alternating
// rounds (--full 9); --smoke runs one round.
#include "demoprogramrun.h"
#include "devserviceprocess.h"
#include "platform.h"
#include "trayhost.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <utility>

#include "benchchildrun.h"
#include "benchmark.h"
#include "testpaths.h"

namespace {

// Upper bounds for program over bare window. The printed summary and the recorded ratios both read
// them, so the two cannot disagree.
constexpr double kTimeMark = 1.5;
constexpr double kMemoryMark = 1.5;

// The bare side: a main window of `count` plain widgets, shown until killed.
int runBareWindow(QApplication &app, int count)
{
    QMainWindow window;
    auto *central = new QWidget;
    auto *grid = new QGridLayout(central);
    // Counts from 1 because the central widget is the first of `count`; a count of 5 gives it and
    // four children. The window itself is not counted.
    for (int i = 1; i < count; ++i) {
        QWidget *widget = i % 2 ? static_cast<QWidget *>(new QLabel(QStringLiteral("label %1").arg(i)))
                                : new QPushButton(QStringLiteral("button %1").arg(i));
        // Four columns, filled by index: widget 1 goes to row 0, column 1, and widget 6 to row 1,
        // column 2. Cell 0,0 stays empty.
        grid->addWidget(widget, i / 4, i % 4);
    }
    window.setCentralWidget(central);
    window.resize(890, 620);
    window.show();
    return app.exec();
}

// Reads the kernel's high-water mark of resident memory, in kB, so a peak before the call counts
// even if the memory has since been released. Returns -1 if the status file cannot be opened or
// has no such line.
double peakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

// Starts the process and waits (two minutes at most) for its main window;
// the time and the peak memory then. The process is killed afterwards.
ChildRun measureStart(QProcess &process, const std::function<void()> &endAll)
{
    // Started before the process, so that creating it and loading its program count towards the
    // time.
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(30000))
        return {};
    const QDeadlineTimer deadline(120000);
    ChildRun run;
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        // Zero means no main window yet. The time is taken before the memory is read, so that read
        // is not part of it; the 2 ms sleep between looks limits how finely the time is resolved.
        if (Platform::findProcessMainWindow(process.processId()) != 0) {
            run.ms = double(clock.nsecsElapsed()) / 1e6;
            run.kb = peakResidentKb(process.processId());
            break;
        }
        QThread::msleep(2);
    }
    // Reached with or without a window. The memory must have been read by now, since the figure
    // goes away with the process.
    endAll();
    process.kill();
    // Waits for the killed process to go, so that it does not compete with the next side's start.
    process.waitForFinished(10000);
    return run;
}

// Gives the program a folder named after the round, so no round starts on files left by an earlier
// one. `run` has to outlive measureStart, which calls its endCopies through the lambda.
ChildRun runProgram(const QString &root, int round)
{
    DemoProgramRun run(TestPaths::inBuildTree(TOVANE_MAIN_PROGRAM),
                       TestPaths::inBuildTree(RUN_DEMO_SCRIPT));
    QString error;
    if (!run.prepare(root + QStringLiteral("/round%1").arg(round),
                     root + QStringLiteral("/devservice-ca.pem"), QJsonArray(), &error)) {
        std::fprintf(stderr, "bench_mainwindow_startup: %s\n", qPrintable(error));
        return {};
    }
    QProcess process;
    QProcessEnvironment environment = run.environment();
    // This side's environment comes from the demo run, while the bare side takes
    // benchChildEnvironment whole; copying this variable gives both the same sanitizer options.
    const QString sanitizer = benchChildEnvironment().value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
    process.setProcessEnvironment(environment);
    process.setProgram(run.program());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(root + QStringLiteral("/round%1.stderr").arg(round));
    return measureStart(process, [&run] { run.endCopies(); });
}

// Starts this same executable again in its `--bare` role. Platform and display are set explicitly,
// so the window opens on the tray host's display whatever the inherited environment says.
ChildRun runBare(const QString &self)
{
    QProcess process;
    QProcessEnvironment environment = benchChildEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), TestSupport::TrayHost::display());
    process.setProcessEnvironment(environment);
    process.setProgram(self);
    process.setArguments({ QStringLiteral("--bare"), QString::number(MAINWINDOW_FORM_WIDGETS) });
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return measureStart(process, [] {});
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided from the raw arguments, before QApplication exists: a bare child must not start a
    // tray host of its own, as runBare has already given it the parent's display.
    const bool bare = argc == 3 && qstrcmp(argv[1], "--bare") == 0;
    if (!bare && !TestSupport::TrayHost::start())
        return 1;
    QApplication app(argc, argv);
    if (bare)
        return runBareWindow(app, QByteArray(argv[2]).toInt());

    const BenchMark::Size size = BenchMark::size(argc, argv);
    const int rounds = size == BenchMark::Size::Smoke ? 1 : size == BenchMark::Size::Full ? 9 : 5;
    QTemporaryDir root;
    // Declared after the folder, so it is destroyed first, while the folder it was started on
    // still exists. One service serves all rounds.
    DevServiceProcess service;
    QString error;
    if (!root.isValid()
        || !service.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                          TestPaths::inBuildTree(SAMPLE_REPLIES), root.path(), &error)) {
        std::fprintf(stderr, "bench_mainwindow_startup: %s\n", qPrintable(error));
        return 1;
    }

    ChildRunMedians medians;
    const bool measured = runBenchRounds(
        rounds,
        [&](int round) {
            // Kept in a variable because the evaluation order of make_pair's arguments is
            // unspecified; this way the program runs before the bare window in every round.
            const ChildRun ours = runProgram(root.path(), round);
            return std::make_pair(ours, runBare(app.applicationFilePath()));
        },
        &medians);
    if (!measured) {
        std::fprintf(stderr, "bench_mainwindow_startup: a side did not show its window\n");
        return 1;
    }
    std::printf("TovaneIM, automatic login to the main window: %9.0f ms  %9.0f KB peak\n",
                medians.ms, medians.kb);
    std::printf("bare QMainWindow of %d widgets:               %9.0f ms  %9.0f KB peak\n",
                MAINWINDOW_FORM_WIDGETS, medians.baseMs, medians.baseKb);
    std::printf("time ratio %.2f (mark %.1f), memory ratio %.2f (mark %.1f), median of %d\n",
                medians.timeRatio(), kTimeMark, medians.memoryRatio(), kMemoryMark, rounds);
    // The smoke run's timings mean nothing.
    if (size != BenchMark::Size::Smoke) {
        BenchMark::ratio("TovaneIM / bare QMainWindow, start to main window, time",
                         medians.timeRatio(), kTimeMark);
        BenchMark::ratio("TovaneIM / bare QMainWindow, peak memory at main window",
                         medians.memoryRatio(), kMemoryMark);
        BenchMark::peakMemory("TovaneIM at its main window", long(medians.kb));
        BenchMark::peakMemory("bare QMainWindow at its window", long(medians.baseKb));
    }
    return 0;
}
