#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
