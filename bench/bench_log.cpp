// The log as the program runs it: what a log statement costs the thread that
// writes it (8 threads at once), and how many lines per second reach the file
// with rotation, while running (with the log thread's pauses) and in the drain
// at exit. Plain timed program; --smoke runs it briefly.
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int threads = 8;
    const int perThread = smoke ? 200 : 20000;
    const int burst = smoke ? 1000 : 50000;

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

    // Caller latency per statement.
    std::vector<std::vector<double>> latencies(threads);
    QList<QThread *> loggers;
    for (int t = 0; t < threads; ++t) {
        loggers << QThread::create([t, perThread, &latencies] {
            std::vector<double> &mine = latencies[size_t(t)];
            mine.reserve(size_t(perThread));
            for (int i = 0; i < perThread; ++i) {
                const auto start = Clock::now();
                IMLOG_INFO << "send message " << i << " to room " << t << ", "
                           << QStringLiteral("state ok, elapsed ") << 12.5 << " ms";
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
    std::printf(
        "log statement, caller latency (%d threads, %zu statements): p50 %.0f ns, p99 %.0f ns\n",
        threads, all.size(), percentile(all, 0.50), percentile(all, 0.99));

    // Let the first phase reach the file before timing the next.
    CLogManger::instance()->write(3, QStringLiteral("bench"), QStringLiteral("phase-1-end"));
    waitForLine(writer, path, "phase-1-end");

    // Running: a burst, written with the log thread's pauses.
    auto start = Clock::now();
    for (int i = 0; i < burst; ++i)
        CLogManger::instance()->write(
            2, QStringLiteral("bench.cpp:1"),
            QStringLiteral("burst line %1 of a realistic length, with some text").arg(i));
    CLogManger::instance()->write(3, QStringLiteral("bench"), QStringLiteral("phase-2-end"));
    waitForLine(writer, path, "phase-2-end");
    double seconds = secondsSince(start);
    std::printf("lines reaching the file while running: %.0f lines/s (%d lines, %.2f s)\n",
                (burst + 1) / seconds, burst + 1, seconds);

    // Exit: the drain writes without pauses, then the file is closed.
    for (int i = 0; i < burst; ++i)
        CLogManger::instance()->write(
            2, QStringLiteral("bench.cpp:1"),
            QStringLiteral("burst line %1 of a realistic length, with some text").arg(i));
    start = Clock::now();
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
