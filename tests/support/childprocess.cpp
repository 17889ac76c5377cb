/*
 * Lets a test program start itself again to run one named case in a process of its own. Cases
 * enter a table while static objects are initialised; the parent builds a command line from the
 * child switch, the case name and its arguments, and in the child runRequestedChild() looks the
 * case up and runs it. Results come back through the exit code and the two output streams.
 */
#include "childprocess.h"

#include "testprograms.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>

#include <cstdio>

namespace TestSupport {
namespace {

const char kChildSwitch[] = "--tovane-child";

struct RegisteredChildCase
{
    QString program;
    ChildCase body;
};

// A function-local static, since cases register from static initialisers of other source files,
// whose order against this one is not fixed.
QMultiMap<QString, RegisteredChildCase> &childCases()
{
    static QMultiMap<QString, RegisteredChildCase> cases;
    return cases;
}

// The case of the running program; a case from a shared source (a test kit)
// is found by its name alone.
ChildCase findChildCase(const QString &name)
{
    const QList<RegisteredChildCase> candidates = childCases().values(name);
    for (const RegisteredChildCase &candidate : candidates) {
        if (candidate.program == currentTestProgram())
            return candidate.body;
    }
    // With several cases of that name and none from the running program the choice would be
    // arbitrary, so none is returned and the child ends with 127.
    return candidates.size() == 1 ? candidates.first().body : ChildCase();
}

// A child runs the same program: in a suite, the suite's first argument names it.
QStringList childArguments(const QString &name, const QStringList &args)
{
    QStringList arguments;
    if (!currentTestProgram().isEmpty())
        arguments << currentTestProgram();
    // In a suite the line reads: program, switch, name, arguments. runRequestedChild() expects the
    // switch at argv[1], so the program name has to be taken off before it is called.
    return arguments << QString::fromLatin1(kChildSwitch) << name << args;
}

} // namespace

bool registerChildCase(const char *sourceFile, const char *name, ChildCase body)
{
    childCases().insert(QString::fromLatin1(name),
                        RegisteredChildCase{testProgramName(sourceFile), std::move(body)});
    return true;
}

ChildResult runChild(const QString &name, const QStringList &args, const QString &program,
                     const QString &workingDir)
{
    ChildResult result;
    QProcess process;
    process.setProgram(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
    process.setArguments(childArguments(name, args));
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start();
    // exitCode keeps its initial -1 here and after a timeout, so neither looks like a case that
    // returned 0.
    if (!process.waitForStarted(30000)) {
        result.standardError = process.errorString().toUtf8();
        return result;
    }
    // A case that reads standard input gets end of file instead of waiting for the parent.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.standardError = "child case timed out";
        return result;
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

ChildResult runChildAtDpi(const QString &name, const QByteArray &dpi, const QStringList &args)
{
    // The child inherits this process's environment, so the value is changed here for the length
    // of the call. Whether it was set is asked separately, because qgetenv() gives an empty array
    // both for an unset variable and for an empty one.
    const bool wasSet = qEnvironmentVariableIsSet("TOVANE_DPI");
    const QByteArray before = qgetenv("TOVANE_DPI");
    qputenv("TOVANE_DPI", dpi);
    ChildResult result = runChild(name, args);
    if (wasSet)
        qputenv("TOVANE_DPI", before);
    else
        qunsetenv("TOVANE_DPI");
    return result;
}

QProcess *startChild(const QString &name, const QStringList &args)
{
    auto *process = new QProcess;
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments(childArguments(name, args));
    process->start();
    if (!process->waitForStarted(30000)) {
        delete process;
        return nullptr;
    }
    process->closeWriteChannel();
    return process;
}

QMap<QString, QString> parseKeyValueLines(const QByteArray &output)
{
    QMap<QString, QString> values;
    for (const QByteArray &line : output.split('\n')) {
        const int eq = line.indexOf('=');
        // Only the first "=" divides: "a=b=c" gives the key "a" and the value "b=c". A line that
        // starts with "=" has no key and is skipped, and a repeated key keeps its last value.
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

bool runRequestedChild(int argc, char **argv, int *exitCode)
{
    if (argc < 3 || qstrcmp(argv[1], kChildSwitch) != 0)
        return false;
    const QString name = QString::fromLocal8Bit(argv[2]);
    const ChildCase childCase = findChildCase(name);
    if (!childCase) {
        qWarning("no child case named %s", argv[2]);
        *exitCode = 127;
        return true;
    }
    QStringList args;
    for (int i = 3; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    *exitCode = childCase(args);
    // What the case printed reaches the parent now: a sanitizer report at exit
    // ends the process without flushing stdio, and the parent would read nothing.
    std::fflush(stdout);
    std::fflush(stderr);
    return true;
}

} // namespace TestSupport
