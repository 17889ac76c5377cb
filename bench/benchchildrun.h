#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "benchstats.h"

#include <functional>
#include <utility>
#include <vector>

// One side of a benchmark measured in a child process of the bench, which
// prints "<milliseconds> <kilobytes>" on its standard output.
struct ChildRun
{
    double ms = -1;
    double kb = -1;
};

// Under AddressSanitizer the sides run without its quarantine of freed
// memory, which would count up to 256 MB of resident memory per process and
// is no part of what is compared.
inline QProcessEnvironment benchChildEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer + QStringLiteral(":quarantine_size_mb=0"));
    return environment;
}

// Runs the side to its end (half an hour at most); -1 values when it failed.
inline ChildRun runBenchChild(const QString &program, const QStringList &args,
                              const QProcessEnvironment &environment = benchChildEnvironment())
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    child.start(program, args);
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    return { values.value(0).toDouble(), values.value(1).toDouble() };
}

// The medians of the rounds of a bench's two sides, ours and the baseline.
struct ChildRunMedians
{
    double ms = -1;
    double baseMs = -1;
    double kb = -1;
    double baseKb = -1;

    double timeRatio() const { return baseMs > 0 ? ms / baseMs : 0; }
    double memoryRatio() const { return baseKb > 0 ? kb / baseKb : 0; }
};

// Runs the rounds (ours first, then the baseline, as the round function
// returns them); false as soon as a side fails.
inline bool runBenchRounds(int rounds,
                           const std::function<std::pair<ChildRun, ChildRun>(int round)> &runRound,
                           ChildRunMedians *medians)
{
    std::vector<double> ms, baseMs, kb, baseKb;
    for (int round = 0; round < rounds; ++round) {
        const std::pair<ChildRun, ChildRun> sides = runRound(round);
        if (sides.first.ms < 0 || sides.second.ms < 0)
            return false;
        ms.push_back(sides.first.ms);
        baseMs.push_back(sides.second.ms);
        kb.push_back(sides.first.kb);
        baseKb.push_back(sides.second.kb);
    }
    *medians = { percentile(ms, 0.5), percentile(baseMs, 0.5), percentile(kb, 0.5),
                 percentile(baseKb, 0.5) };
    return true;
}
