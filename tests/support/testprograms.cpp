/*
 * Keeps a table from program name to entry point and runs the one that the command line names.
 * Registration fills the table, and the later lookup uses the same names. The chosen name is
 * stored before the entry runs, so code inside the program can ask for it.
 */
#include "testprograms.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <vector>

namespace TestSupport {
namespace {

// A function-local static exists from its first use, so static initialisers in other sources can
// register in any order.
QMap<QString, TestProgramEntry> &programs()
{
    static QMap<QString, TestProgramEntry> registered;
    return registered;
}

QString &selectedProgram()
{
    static QString name;
    return name;
}

} // namespace

QString testProgramName(const char *sourceFile)
{
    QString name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName();
    if (name.startsWith(QLatin1String("tst_")))
        name.remove(0, 4);
    return name;
}

bool registerTestProgram(const char *sourceFile, TestProgramEntry entry)
{
    const QString name = testProgramName(sourceFile);
    if (programs().contains(name)) {
        std::fprintf(stderr, "two test programs named %s in one suite\n", qPrintable(name));
        std::abort();
    }
    programs().insert(name, std::move(entry));
    return true;
}

QString currentTestProgram()
{
    return selectedProgram();
}

int runSelectedTestProgram(int argc, char **argv)
{
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto it = programs().constFind(name);
    if (it == programs().constEnd()) {
        std::fprintf(stderr, "usage: %s <program> [arguments]; the programs:\n",
                     argc > 0 ? argv[0] : "suite");
        for (const QString &program : programs().keys())
            std::fprintf(stderr, "  %s\n", qPrintable(program));
        // Exit status 2 means no name was given, 127 an unknown one.
        return name.isEmpty() ? 2 : 127;
    }
    selectedProgram() = name;
    // The program sees the suite's path as its own name and its own arguments after it.
    std::vector<char *> programArgs{argv[0]};
    // For "suite db_pool -v2" the program gets argc 2 and {suite, -v2, nullptr}; the closing null
    // is not counted.
    programArgs.insert(programArgs.end(), argv + 2, argv + argc);
    programArgs.push_back(nullptr);
    return it.value()(argc - 1, programArgs.data());
}

} // namespace TestSupport
