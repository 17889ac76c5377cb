// The build step that compiles the pinyin table in: it writes the committed
// table the same way every time and stops, naming the file and line, when a
// hand edit broke the table.
#include "testmain.h"
#include "testpaths.h"

#include <QFile>
#include <QProcess>

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file, so callers
// first check for content they know must be there.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct GeneratorRun
{
    bool started = false;
    // Stays -1 when the generator never started, crashed or ran past its 60 seconds, so such a run
    // matches neither the 0 nor the 1 the tests expect.
    int exitCode = -1;
    QString errors;
};

GeneratorRun runGenerator(const QString &input, const QString &output)
{
    GeneratorRun run;
    QProcess process;
    process.start(QStringLiteral(PYTHON3_EXECUTABLE),
                  { TestPaths::inBuildTree(GEN_PINYIN), QStringLiteral("cpp"),
                    QStringLiteral("--input"), input, QStringLiteral("--output"), output });
    // Kept apart from the exit code, so that a Python that cannot be launched shows up as such and
    // not as a generator that failed.
    run.started = process.waitForStarted();
    if (run.started && process.waitForFinished(60000)
        && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestPinyinGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void committedTable();
    void brokenTable_data();
    void brokenTable();

private:
    QString m_dir;
    QByteArray m_table;
};

void TestPinyinGenerator::initTestCase()
{
    m_dir = TestSupport::makeCaseDir(QStringLiteral("generator"));
    m_table = readBytes(TestPaths::inBuildTree(PINYIN_TABLE));
    // The "gap" and "overlap" rows edit this very line. An unreadable table also fails here, and a
    // failed initTestCase keeps Qt Test from running the other tests.
    QVERIFY(m_table.contains("range\t1616\t1624\tAN\n"));
}

void TestPinyinGenerator::committedTable()
{
    const QString first = m_dir + QStringLiteral("/first.cpp");
    const QString second = m_dir + QStringLiteral("/second.cpp");
    const GeneratorRun one = runGenerator(TestPaths::inBuildTree(PINYIN_TABLE), first);
    QVERIFY(one.started);
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(runGenerator(TestPaths::inBuildTree(PINYIN_TABLE), second).exitCode, 0);
    const QByteArray source = readBytes(first);
    QVERIFY(source.contains("const int spanCount = 3402;"));
    // Compared after the span count was found in the first output, so two missing files cannot
    // pass as equal.
    QCOMPARE(readBytes(second), source);
}

void TestPinyinGenerator::brokenTable_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QString>("message");

    // Line numbers count the table's four comment lines.
    QTest::newRow("gap") << QByteArray("range\t1616\t1624\tAN\n")
                         << QByteArray("range\t1617\t1624\tAN\n") << "7: gap: codes 1616-1616";
    QTest::newRow("overlap") << QByteArray("range\t1616\t1624\tAN\n")
                             << QByteArray("range\t1615\t1624\tAN\n")
                             << "7: range 1615-1624 overlaps";
    // The codes still join up and only the names are swapped, so the order check alone can object.
    // It does so at the second line, where BAN follows BANG.
    QTest::newRow("syllables out of order")
        << QByteArray("range\t1663\t1677\tBAN\nrange\t1678\t1689\tBANG\n")
        << QByteArray("range\t1663\t1677\tBANG\nrange\t1678\t1689\tBAN\n")
        << "13: syllable BAN does not come after BANG";
    // Moving the border by one leaves neither gap nor overlap: 1637-1653 is followed by 1654-1662.
    // Only a comparison with fixed ranges can notice it.
    QTest::newRow("a telling range moved")
        << QByteArray("range\t1637\t1654\tBA\nrange\t1655\t1662\tBAI\n")
        << QByteArray("range\t1637\t1653\tBA\nrange\t1654\t1662\tBAI\n")
        << "10: BA covers 1637-1653, the standard has 1637-1654";
    QTest::newRow("a telling level-2 reading changed")
        << QByteArray("code\t5604\t5604\tGAI\n") << QByteArray("code\t5604\t5604\tGE\n")
        << "402: level-2 code 5604 reads GE";
    QTest::newRow("a level-2 code out of range")
        << QByteArray("code\t8794\t8794\tZHA\n") << QByteArray("code\t8795\t8795\tZHA\n")
        << "3406: level-2 code 8795 outside 5601-8794";
}

void TestPinyinGenerator::brokenTable()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, replacement);
    QFETCH(QString, message);
    // replace() changes each occurrence. With none the table would stay valid, and with two the
    // reported line might be another one.
    QVERIFY(m_table.count(line) == 1);

    const QString input = m_dir + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag())
        + QStringLiteral(".tsv");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // replace() edits in place, so it works on a copy and m_table stays whole for the next row.
    file.write(QByteArray(m_table).replace(line, replacement));
    file.close();
    const QString output = m_dir + QStringLiteral("/broken.cpp");
    // The rows share this output path. A file left from an earlier run would spoil the check that
    // a refused table writes nothing.
    QFile::remove(output);

    const GeneratorRun run = runGenerator(input, output);
    QVERIFY(run.started);
    QCOMPARE(run.exitCode, 1);
    // The complaint must come first on the error stream, as in "<dir>/gap.tsv:7: gap: codes
    // 1616-1616".
    QVERIFY2(run.errors.startsWith(input + QLatin1Char(':') + message), qPrintable(run.errors));
    QVERIFY(!QFile::exists(output));
}

TOVANE_TEST_MAIN(TestPinyinGenerator, QCoreApplication)
#include "tst_pinyin_generator.moc"
