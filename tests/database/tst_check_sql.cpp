/*
 * Runs the tools/check-sql script as a separate Python process on small fixture sources and then
 * with no arguments, and checks its exit code and the places it reports. Each test goes through
 * checkSql(), which gathers the exit code and output lines, and locations() reduces those lines to
 * file and line number. The tests share only the fixture path and do not depend on each other's
 * order.
 */
#include "testmain.h"
#include "testpaths.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// The exit code stays -1 when python3 is not found, the script does not finish within 120 seconds
// or it crashes, so such a run matches neither the 0 nor the 1 the tests expect.
struct Run
{
    int exitCode = -1;
    QStringList lines;
};

// tools/check-sql, run as CI runs it.
Run checkSql(const QStringList &args)
{
    Run run;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return run;
    QProcess process;
    process.setWorkingDirectory(TestPaths::inBuildTree(TOVANE_SOURCE_DIR));
    process.start(python,
                  QStringList { TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tools/check-sql") }
                      + args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Standard output comes before standard error here, whatever order the script wrote them in.
    run.lines = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Cuts each report after the line number, at the second colon following ".cpp": "tests/a.cpp:4:
// text" becomes "tests/a.cpp:4". Several reports on one line of source count once, and the order
// of first appearance is kept, which the list comparison relies on.
QStringList locations(const Run &run)
{
    QStringList found;
    for (const QString &line : run.lines) {
        const int colon = line.indexOf(QLatin1Char(':'), line.indexOf(QLatin1String(".cpp")));
        if (line.startsWith(QLatin1String("tests/")) && colon > 0)
            found.append(line.left(line.indexOf(QLatin1Char(':'), colon + 1)));
    }
    found.removeDuplicates();
    return found;
}

const QString kFixtures = TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/database/checksql");

} // namespace

class TestCheckSql : public QObject
{
    Q_OBJECT

private slots:
    void reportsStatementsBuiltFromValues()
    {
        const Run run = checkSql({ QStringLiteral("--allowlist"), QString(), kFixtures });
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(locations(run),
                 (QStringList { "tests/database/checksql/concatenated.cpp:4",
                                "tests/database/checksql/filled.cpp:4",
                                "tests/database/checksql/numbered.cpp:4",
                                "tests/database/checksql/numbered.cpp:5" }));
        // The locations do not tell which rule fired, so the wording of each kind of report is
        // looked for in the whole output.
        const QString all = run.lines.join(QLatin1Char('\n'));
        QVERIFY(all.contains(QLatin1String(".arg() fills SQL text")));
        QVERIFY(all.contains(QLatin1String("QString::number() joined to SQL text")));
        QVERIFY(all.contains(QLatin1String("quoteSqlValue() joined to SQL text")));
        QVERIFY(all.contains(QLatin1String("a value joined to SQL text: jid")));
    }

    void reviewedExceptionsPass()
    {
        const Run run
            = checkSql({ QStringLiteral("--allowlist"), kFixtures + "/reviewed.allow", kFixtures });
        // The exit code is still 1 because the allowlist leaves filled.cpp:4 reported. Checking
        // for that report also proves the script produced findings, since empty output alone would
        // satisfy the absence check below.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(
            !locations(run).contains(QStringLiteral("tests/database/checksql/concatenated.cpp:4")));
        QVERIFY(locations(run).contains(QStringLiteral("tests/database/checksql/filled.cpp:4")));
    }

    void boundStatementsPass()
    {
        // Only bound.cpp is passed, because the other fixtures in the folder would make the exit
        // code 1.
        const Run run
            = checkSql({ QStringLiteral("--allowlist"), QString(), kFixtures + "/bound.cpp" });
        QCOMPARE(run.exitCode, 0);
    }

    void theTreePasses()
    {
        const Run run = checkSql({});
        // On failure the script's whole output becomes the test message, so the offending places
        // can be read from the test log.
        QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join(QLatin1Char('\n'))));
    }
};

TOVANE_TEST_MAIN(TestCheckSql, QCoreApplication)
#include "tst_check_sql.moc"
