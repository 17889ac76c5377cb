// Cache trimming past the count limits: one pass over a tree of small files
// keeping the newest 2,000, against the same number of deletions by a plain
// QDirIterator walk and QFile::remove, built and timed in the same run,
// alternating which goes first. Prints the median of each and their ratio;
// the mark is 1.3. Plain timed program: 10,000 files by default, 20,000 with
// --full; --smoke runs a small tree once.
#include "benchmark.h"
#include "benchstats.h"
#include "checks/cachetrimpass.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kKeep = 2000;

void makeTree(const QString &root, int files)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/d%1").arg(i % 20);
        if (i < 20)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/f%1.png").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write("x", 1);
        file.setFileTime(now.addSecs(-((i * 7919) % files)), QFileDevice::FileModificationTime);
    }
}

double trimmed(const QString &root)
{
    const auto start = Clock::now();
    CacheTrimPass(root, { kKeep, -1, true }, {}).run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double plainWalk(const QString &root)
{
    const auto start = Clock::now();
    QStringList found;
    QDirIterator walk(root, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        found.append(walk.next());
    for (int i = 0; i < found.size() - kKeep; ++i)
        QFile::remove(found.at(i));
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int remaining(const QString &root)
{
    int count = 0;
    QDirIterator walk(root, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int files = smoke ? 2500 : size == BenchMark::Size::Full ? 20000 : 10000;
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 7 : 5;

    std::vector<double> ours, plain;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir first;
        QTemporaryDir second;
        makeTree(first.path(), files);
        makeTree(second.path(), files);
        // Alternate which goes first, so neither gains from a warmer cache.
        if (round % 2 == 0) {
            ours.push_back(trimmed(first.path()));
            plain.push_back(plainWalk(second.path()));
        } else {
            plain.push_back(plainWalk(second.path()));
            ours.push_back(trimmed(first.path()));
        }
        if (remaining(first.path()) != kKeep || remaining(second.path()) != kKeep) {
            std::printf("the trees were not trimmed to %d files\n", kKeep);
            return 1;
        }
    }
    const double ratio = percentile(ours, 0.5) / std::max(percentile(plain, 0.5), 0.001);
    std::printf("trim %d files to %d (median of %d): CacheTrimPass %.1f ms, "
                "QDirIterator + QFile::remove %.1f ms, ratio %.2f (mark 1.3)\n",
                files, kKeep, rounds, percentile(ours, 0.5), percentile(plain, 0.5), ratio);
    if (!smoke)
        BenchMark::ratio(files == 20000
                             ? "CacheTrimPass / QDirIterator + remove, 20,000 files, time"
                             : "CacheTrimPass / QDirIterator + remove, 10,000 files, time",
                         ratio, 1.3);
    return 0;
}
