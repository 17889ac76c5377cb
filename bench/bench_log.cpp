// The log as the program runs it: what a log statement costs the thread that
// writes it (8 threads at once), and how many lines per second reach the file
// with rotation, while running (with the log thread's pauses) and in the drain
// at exit. The first two against the bare Qt way of the same lines: a
// QTextStream on a QFile, written under a mutex by the thread that logs, in
// alternating rounds (the drain happens once, at exit: no baseline). No
// argument: 5 rounds of 2,000 statements per thread and bursts of 5,000
// lines; --full: 20,000 and 50,000; --smoke: a brief run.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits until the active log file ends with the given message.
void waitForLine(LogFileWriter *writer, const QString &path, const QByteArray &message)
{
    for (;;) {
        writer->flush();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 size = file.size();
            file.seek(qMax<qint64>(0, size - 256));
            if (file.readAll().contains(message))
                return;
        }
        QThread::msleep(2);
    }
}

int backupCount(const QString &path)
{
    int count = 0;
    while (QFile::exists(path + QLatin1Char('.') + QString::number(count + 1)))
        ++count;
    return count;
}

// The baseline's log: the same line written at once, under a mutex.
class BareLog
{
public:
    explicit BareLog(const QString &path)
        : m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append);
        m_stream.setDevice(&m_file);
        m_stream.setCodec("UTF-8");
    }
    void write(const char *level, const QString &location, const QString &message)
    {
        const QString time
            = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        QMutexLocker locker(&m_mutex);
        m_stream << time << ' ' << level << ' ' << location << ' ' << message << '\n';
    }
    void flush()
    {
        QMutexLocker locker(&m_mutex);
        m_stream.flush();
    }

private:
    QMutex m_mutex;
    QFile m_file;
    QTextStream m_stream;
};

// Each of `threads` threads times `perThread` calls of `statement`; the
// latencies of all calls, in nanoseconds.
template<typename Statement>
std::vector<double> callerLatencies(int threads, int perThread, Statement statement)
{
    std::vector<std::vector<double>> latencies { size_t(threads) };
    QList<QThread *> loggers;
    for (int t = 0; t < threads; ++t) {
        loggers << QThread::create([t, perThread, &latencies, &statement] {
            std::vector<double> &mine = latencies[size_t(t)];
            mine.reserve(size_t(perThread));
            for (int i = 0; i < perThread; ++i) {
                const auto start = Clock::now();
                statement(t, i);
                mine.push_back(
                    std::chrono::duration<double, std::nano>(Clock::now() - start).count());
            }
        });
    }
    for (QThread *logger : qAsConst(loggers))
        logger->start();
    for (QThread *logger : qAsConst(loggers)) {
        logger->wait();
        delete logger;
    }
    std::vector<double> all;
    for (const auto &mine : latencies)
        all.insert(all.end(), mine.begin(), mine.end());
    return all;
}

QString burstLine(int i)
{
    return QStringLiteral("burst line %1 of a realistic length, with some text").arg(i);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const bool full = size == BenchMark::Size::Full;
    const int threads = 8;
    const int rounds = 5;
    const int perThread = smoke ? 200 : full ? 20000 : 2000;
    const int burst = smoke ? 1000 : full ? 50000 : 5000;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Debug.log");
    AppContext context;
    auto *writer = new LogFileWriter(path);
    writer->setMaxSizeKb(1024); // rotate often: every 1 MiB
    writer->setBackupCount(3);
    auto *logThread = new CLogThread;
    context.setLogFileWriter(writer);
    context.setLogThread(logThread);
    CommonFun::setAppContext(&context);
    logThread->start();
    BareLog bare(dir.path() + QStringLiteral("/bare.log"));

    // Caller latency per statement: the median over rounds of each round's p50.
    AlternatingTimes latency;
    std::vector<double> all;
    std::vector<double> allBare;
    int phase = 0;
    const auto ours = [&] {
        const std::vector<double> round = callerLatencies(threads, perThread, [](int t, int i) {
            IMLOG_INFO << "send message " << i << " to room " << t << ", "
                       << QStringLiteral("state ok, elapsed ") << 12.5 << " ms";
        });
        latency.ours.push_back(percentile(round, 0.5));
        all.insert(all.end(), round.begin(), round.end());
        // Let the round reach the file before the next is timed.
        const QString end = QStringLiteral("round-end-%1").arg(++phase);
        CLogManger::instance()->write(3, QStringLiteral("bench"), end);
        waitForLine(writer, path, end.toUtf8());
    };
    const auto baseline = [&] {
        const std::vector<double> round
            = callerLatencies(threads, perThread, [&bare](int t, int i) {
                  bare.write("INFO", QStringLiteral("bench.cpp:1"),
                             QStringLiteral("send message %1 to room %2, state ok, elapsed %3 ms")
                                 .arg(i)
                                 .arg(t)
                                 .arg(12.5));
              });
        latency.baseline.push_back(percentile(round, 0.5));
        allBare.insert(allBare.end(), round.begin(), round.end());
        bare.flush();
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            ours();
            baseline();
        } else {
            baseline();
            ours();
        }
    }
    std::printf(
        "log statement, caller latency (%d threads, %zu statements): p50 %.0f ns, p99 %.0f ns; "
        "bare QTextStream under a mutex: p50 %.0f ns, p99 %.0f ns\n",
        threads, all.size(), percentile(all, 0.50), percentile(all, 0.99),
        percentile(allBare, 0.50), percentile(allBare, 0.99));
    BenchMark::figure(formatted("log statement / bare QTextStream under a mutex, %d threads, "
                                "caller's p50",
                                threads)
                          .c_str(),
                      latency.ratio());

    // Running: a burst, written with the log thread's pauses, against the bare
    // stream writing the same lines at once.
    AlternatingTimes running;
    for (int round = 0; round < rounds; ++round) {
        const auto oursBurst = [&] {
            const auto start = Clock::now();
            for (int i = 0; i < burst; ++i)
                CLogManger::instance()->write(2, QStringLiteral("bench.cpp:1"), burstLine(i));
            const QString end = QStringLiteral("burst-end-%1").arg(++phase);
            CLogManger::instance()->write(3, QStringLiteral("bench"), end);
            waitForLine(writer, path, end.toUtf8());
            running.ours.push_back(secondsSince(start));
        };
        const auto bareBurst = [&] {
            const auto start = Clock::now();
            for (int i = 0; i < burst; ++i)
                bare.write("DEBUG", QStringLiteral("bench.cpp:1"), burstLine(i));
            bare.write("INFO", QStringLiteral("bench"), QStringLiteral("burst-end"));
            bare.flush();
            running.baseline.push_back(secondsSince(start));
        };
        if (round % 2 == 0) {
            oursBurst();
            bareBurst();
        } else {
            bareBurst();
            oursBurst();
        }
    }
    double seconds = running.oursMedian();
    std::printf("lines reaching the file while running: %.0f lines/s (%d lines, median %.3f s); "
                "bare: %.0f lines/s\n",
                (burst + 1) / seconds, burst + 1, seconds, (burst + 1) / running.baselineMedian());
    // Lines per second: ours over the bare stream's, higher is better.
    BenchMark::figure(formatted("lines to the file while running / bare QTextStream, %s lines, "
                                "lines per second",
                                groupedCount(burst + 1).c_str())
                          .c_str(),
                      running.baselineMedian() / running.oursMedian());

    // Exit: the drain writes without pauses, then the file is closed.
    for (int i = 0; i < burst; ++i)
        CLogManger::instance()->write(2, QStringLiteral("bench.cpp:1"), burstLine(i));
    const auto start = Clock::now();
    CLogManger::shutdown(QStringLiteral("bench.cpp:2"), QStringLiteral("exit"));
    seconds = secondsSince(start);
    std::printf("lines reaching the file in the drain at exit: %.0f lines/s (%d lines, %.3f s)\n",
                (burst + 1) / seconds, burst + 1, seconds);
    std::printf("backups after rotation at 1 MiB: %d\n", backupCount(path));

    CommonFun::setAppContext(nullptr);
    delete logThread;
    delete writer;
    return 0;
}
