#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace TestSupport {

// Runs a named case in a fresh child process of the test program, for state
// that exists once per process. The child shares the parent's sandbox folders.
struct ChildResult
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray standardOutput;
    QByteArray standardError;
};

using ChildCase = std::function<int(const QStringList &args)>;

// Registers a case of the program built from `sourceFile`; normally through
// TOVANE_CHILD_CASE. Programs linked into one suite may use the same case names.
bool registerChildCase(const char *sourceFile, const char *name, ChildCase body);

// Starts the test program again to run `name` with `args`. `program` may name
// another executable (for instance a copy of the test program elsewhere).
ChildResult runChild(const QString &name, const QStringList &args = {},
                     const QString &program = QString(), const QString &workingDir = QString());

// The same in a child whose DPI factor is that of a screen of `dpi` (the
// program reads TOVANE_DPI once per process); the parent's value is kept.
ChildResult runChildAtDpi(const QString &name, const QByteArray &dpi,
                          const QStringList &args = {});

// The same, but returns at once with the running child (null when it did not
// start), for a test that watches or signals it; the caller owns it.
QProcess *startChild(const QString &name, const QStringList &args = {});

// Reads the "key=value" lines a probe program prints; other lines are skipped.
QMap<QString, QString> parseKeyValueLines(const QByteArray &output);

// Called by the test entry point: when the command line asks for a child case,
// runs it and returns true with its exit code.
bool runRequestedChild(int argc, char **argv, int *exitCode);

} // namespace TestSupport

// Defines a case that runs in a child process; the body returns the exit code.
#define TOVANE_CHILD_CASE(name)                                                        \
    static int tovaneChildCase_##name(const QStringList &args);                        \
    static const bool tovaneChildCaseRegistered_##name =                               \
        TestSupport::registerChildCase(__FILE__, #name, tovaneChildCase_##name);                 \
    static int tovaneChildCase_##name(const QStringList &args)
