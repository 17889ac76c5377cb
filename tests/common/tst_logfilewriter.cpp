/*
 * Exercises LogFileWriter through the files it leaves behind. The cases write into a directory
 * prepared by init(), read Debug.log back with LogFileText or as raw bytes, and compare; they
 * usually close the writer first, because a line can sit in its buffer until then. The rotation
 * cases reduce the active file and its numbered backups to short tags, so that one string list
 * shows where the lines ended up. Custom log lines are checked in child processes whose working
 * directory decides which template they find.
 */
#include "log/logfilewriter.h"
#include "logsupport/logfiletext.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The file is opened without QIODevice::Text, so the bytes land as given. A failed check marks the
// test as failed but returns just from this helper.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

// One tag per line of a file: a log line gives its message, any other line
// the text before its first space ("b3", "A").
QStringList lineTags(const QString &path)
{
    // parse() puts the text ahead of the first log line into preamble. A file holding "A xxx" and
    // then the entry L1 gives the tags A and L1.
    const QString content = LogFileText::readFile(path);
    QString preamble;
    const QList<LogFileText::Entry> entries = LogFileText::parse(content, &preamble);
    QStringList tags;
    for (const QString &line : preamble.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        tags << line.section(QLatin1Char(' '), 0, 0);
    for (const LogFileText::Entry &entry : entries)
        tags << entry.message;
    return tags;
}

// "name=tag,tag" for the active file and every backup that exists.
QStringList logFiles(const QString &path)
{
    QStringList files;
    if (QFile::exists(path))
        files << QStringLiteral("active=") + lineTags(path).join(QLatin1Char(','));
    // Looks past the largest backup count in use, 10, so that a backup 11 or 12 left by mistake
    // shows up in the comparison.
    for (int i = 1; i <= 12; ++i) {
        const QString backup = path + QLatin1Char('.') + QString::number(i);
        if (QFileInfo(backup).isFile())
            files << QString::number(i) + QLatin1Char('=')
                    + lineTags(backup).join(QLatin1Char(','));
    }
    return files;
}

// %1 is the level name, %2 the location and %3 the message. They go into a regular expression, so
// a value with special characters has to be escaped first.
const QString kLinePattern
    = QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\]\[%1\]\[%2\]: %3\n$)");

} // namespace

class TestLogFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lineFormat_data();
    void lineFormat();
    void messageOnOneLine_data();
    void messageOnOneLine();
    void appendsToExistingFile();
    void failureReachesTheFileAtOnce_data();
    void failureReachesTheFileAtOnce();
    void rotation_data();
    void rotation();
    void failedRenameKeepsEveryLine();
    void writeAfterCloseWritesNothing();
    void unopenableFileDropsEntries();
    void clearStartsAnEmptyLog();
    void customLogLineWithoutTemplate();
    void customLogLineEscapesEighthValue();

private:
    QString m_dir;
    QString m_path;
};

// Rows of one function pass the same name here, and the cases count on finding no log from an
// earlier row: rotation() compares the whole list of files present.
void TestLogFileWriter::init()
{
    m_dir = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
    m_path = m_dir + QStringLiteral("/Debug.log");
}

// Levels 0 and 7 have no name yet are written, with empty brackets in the name's place; -1 is
// dropped.
void TestLogFileWriter::lineFormat_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("1 trace") << 1 << "TRACE";
    QTest::newRow("2 debug") << 2 << "DEBUG";
    QTest::newRow("3 info") << 3 << "INFO";
    QTest::newRow("4 warn") << 4 << "WARN";
    QTest::newRow("5 error") << 5 << "ERROR";
    QTest::newRow("6 fatal") << 6 << "FATAL";
    QTest::newRow("0 nameless") << 0 << "";
    QTest::newRow("7 nameless") << 7 << "";
    QTest::newRow("-1 nameless, below the lowest level: dropped") << -1 << "";
}

void TestLogFileWriter::lineFormat()
{
    QFETCH(int, level);
    QFETCH(QString, name);
    QCOMPARE(LogFileWriter::levelName(level), name);

    LogFileWriter writer(m_path);
    QCOMPARE(writer.isLevelEnabled(level), level >= 0);
    writer.write(level, QStringLiteral("src\\common\\x.cpp:12"), QStringLiteral("登录 ok"));
    writer.close();
    if (level < 0) {
        QCOMPARE(LogFileText::readFile(m_path), QString());
        return;
    }
    // Read without QIODevice::Text, which would hide a carriage return before a line feed.
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), "no byte-order mark");
    QVERIFY2(!bytes.contains('\r'), "a line ends in a line feed alone");
    const QRegularExpression line(
        kLinePattern.arg(name, QRegularExpression::escape(QStringLiteral("src\\common\\x.cpp:12")),
                         QStringLiteral("登录 ok")));
    QVERIFY2(line.match(QString::fromUtf8(bytes)).hasMatch(), bytes.constData());
}

void TestLogFileWriter::messageOnOneLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written");
    QTest::newRow("placeholders") << "50%1 done, %2 left, %%"
                                  << "50%1 done, %2 left, %%";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("backslashes kept") << "C:\\dir\\n.txt"
                                      << "C:\\dir\\n.txt";
    QTest::newRow("line feeds") << "first\nsecond\n\nfourth"
                                << "first\\nsecond\\n\\nfourth";
    QTest::newRow("forged entry") << "user=x\r\n[2026-01-01 00:00:00.000][ERROR][a.cpp:9]: forged"
                                  << "user=x\\r\\n[2026-01-01 00:00:00.000][ERROR][a.cpp:9]: forged";
    // The length of 8 is needed to get past the NUL: six characters of name=a, the NUL and b.
    // Without it the string would end at the NUL.
    QTest::newRow("NUL") << QString::fromUtf16(u"name=a\0b", 8) << "name=a\\0b";
}

// A value inside a message can neither cut its line nor forge another entry.
void TestLogFileWriter::messageOnOneLine()
{
    QFETCH(QString, message);
    QFETCH(QString, written);
    LogFileWriter writer(m_path);
    writer.write(3, QStringLiteral("a.cpp:1"), message);
    writer.write(3, QStringLiteral("a.cpp:2"), QStringLiteral("next"));
    writer.close();
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count('\n'), 2);
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(!bytes.contains('\0'));
    const QList<LogFileText::Entry> entries = LogFileText::parse(QString::fromUtf8(bytes));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).message, written);
    QCOMPARE(entries.at(0).location, QStringLiteral("a.cpp:1"));
    QCOMPARE(entries.at(1).message, QStringLiteral("next"));
}

void TestLogFileWriter::appendsToExistingFile()
{
    writeFile(m_path, "earlier run\n");
    {
        LogFileWriter writer(m_path);
        writer.write(3, QStringLiteral("a.cpp:1"), QStringLiteral("one"));
    } // the destructor releases the file
    LogFileWriter writer(m_path);
    writer.write(3, QStringLiteral("a.cpp:1"), QStringLiteral("two"));
    writer.close();
    QString preamble;
    const auto entries = LogFileText::parse(LogFileText::readFile(m_path), &preamble);
    QCOMPARE(preamble, QStringLiteral("earlier run\n"));
    QCOMPARE(LogFileText::messages(LogFileText::readFile(m_path)), (QStringList { "one", "two" }));
    QCOMPARE(entries.size(), 2);
}

void TestLogFileWriter::failureReachesTheFileAtOnce_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("error") << 5;
    QTest::newRow("fatal") << 6;
}

// A log sent after a fault holds the fault's line, and the lines before it,
// with no flush and no log thread behind it.
void TestLogFileWriter::failureReachesTheFileAtOnce()
{
    QFETCH(int, level);
    LogFileWriter writer(m_path);
    writer.write(3, QStringLiteral("a.cpp:1"), QStringLiteral("before"));
    writer.write(level, QStringLiteral("a.cpp:2"), QStringLiteral("failed"));
    // The writer is still open and its destructor hasn't run, so the two lines must have reached
    // the file through write() alone.
    QCOMPARE(LogFileText::messages(LogFileText::readFile(m_path)),
             (QStringList { "before", "failed" }));
}

void TestLogFileWriter::rotation_data()
{
    QTest::addColumn<QList<int>>("backups"); // numbered backups present before
    QTest::addColumn<int>("backupCount");
    QTest::addColumn<int>("maxKb");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("files"); // afterwards, by logFiles()

    // The active file starts above 1 KiB, so with a 1 KiB limit the first
    // line written rotates it; that line was still buffered and goes along.
    QTest::newRow("below the limit: no rotation")
        << QList<int> { 1 } << 10 << 10240 << QStringList { "L1" }
        << QStringList { "active=A,L1", "1=b1" };
    // L1 joins the 1103-byte active file and trips the limit: b10 goes, the others move up one,
    // and A with L1 becomes backup 1. L2 then starts a small new file.
    QTest::newRow("backups 1 to 10 shift, 10 is dropped")
        << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } << 10 << 1 << QStringList { "L1", "L2" }
        << QStringList { "active=L2", "1=A,L1", "2=b1", "3=b2", "4=b3", "5=b4",
                         "6=b5",      "7=b6",   "8=b7", "9=b8", "10=b9" };
    QTest::newRow("only 1 and 3: each moves up one")
        << QList<int> { 1, 3 } << 10 << 1 << QStringList { "L1" }
        << QStringList { "active=", "1=A,L1", "2=b1", "4=b3" };
    // With no backup to move to, A and L1 are lost when the limit trips, and L2 is the first line
    // of the emptied file.
    QTest::newRow("backup count 0 empties the log")
        << QList<int> {} << 0 << 1 << QStringList { "L1", "L2" } << QStringList { "active=L2" };
    QTest::newRow("limit 0 rotates after every line")
        << QList<int> {} << 10 << 0 << QStringList { "L1", "L2", "L3" }
        << QStringList { "active=", "1=L3", "2=L2", "3=A,L1" };
    // After L1 the backups are A,L1 and b1, with b2 dropped; after L2 they are L2 and A,L1, with
    // b1 dropped too.
    QTest::newRow("backup count 2 keeps two")
        << QList<int> { 1, 2 } << 2 << 0 << QStringList { "L1", "L2" }
        << QStringList { "active=", "1=L2", "2=A,L1" };
}

void TestLogFileWriter::rotation()
{
    QFETCH(QList<int>, backups);
    QFETCH(int, backupCount);
    QFETCH(int, maxKb);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, files);

    // 2 + 1100 + 1 = 1103 bytes, just over 1 KiB, written before the writer opens the file. L1 is
    // far shorter, so the size already there has to count towards the limit.
    writeFile(m_path, "A " + QByteArray(1100, 'x') + "\n");
    for (int i : backups)
        writeFile(m_path + QLatin1Char('.') + QString::number(i),
                  "b" + QByteArray::number(i) + "\n");

    LogFileWriter writer(m_path);
    writer.setBackupCount(unsigned(backupCount));
    writer.setMaxSizeKb(maxKb);
    for (const QString &line : lines)
        writer.write(3, QStringLiteral("a.cpp:1"), line);
    writer.close();
    QCOMPARE(logFiles(m_path), files);
}

// With a limit of 0 each of the three writes calls for a rotation that can't succeed. The active
// file must then go on growing; emptying it, as backup count 0 does, would lose lines.
void TestLogFileWriter::failedRenameKeepsEveryLine()
{
    // A non-empty directory where backup 1 belongs can be neither removed nor
    // replaced, whoever runs the test.
    QVERIFY(QDir().mkpath(m_path + QStringLiteral(".1/held")));
    writeFile(m_path, "A before\n");

    LogFileWriter writer(m_path);
    writer.setBackupCount(1);
    writer.setMaxSizeKb(0);
    for (const char *line : { "L1", "L2", "L3" })
        writer.write(4, QStringLiteral("a.cpp:1"), QString::fromLatin1(line));
    writer.close();

    QCOMPARE(lineTags(m_path), (QStringList { "A", "L1", "L2", "L3" }));
    QVERIFY(QFileInfo(m_path + QStringLiteral(".1/held")).isDir());
}

// flush() and a second close() are also called on the closed writer and must not bring the late
// line in.
void TestLogFileWriter::writeAfterCloseWritesNothing()
{
    LogFileWriter writer(m_path);
    writer.write(3, QStringLiteral("a.cpp:1"), QStringLiteral("kept"));
    writer.close();
    writer.write(3, QStringLiteral("a.cpp:1"), QStringLiteral("dropped"));
    writer.flush();
    writer.close();
    QCOMPARE(LogFileText::messages(LogFileText::readFile(m_path)), QStringList { "kept" });
}

// The writer is not expected to create the missing directory. An error entry normally goes
// straight to the file, so even that path must cope with having none.
void TestLogFileWriter::unopenableFileDropsEntries()
{
    const QString path = m_dir + QStringLiteral("/missing/Debug.log");
    LogFileWriter writer(path);
    writer.write(5, QStringLiteral("a.cpp:1"), QStringLiteral("dropped"));
    writer.flush();
    writer.rotate(); // tries to open again, still cannot
    writer.close();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(writer.fileName(), QStringLiteral("Debug.log"));
}

// The entry old may still be in the buffer when clear() is called, so the buffer has to go as well
// as the file's content, or old would turn up at close().
void TestLogFileWriter::clearStartsAnEmptyLog()
{
    LogFileWriter writer(m_path);
    writer.write(3, QStringLiteral("a.cpp:1"), QStringLiteral("old"));
    writer.clear();
    writer.write(3, QStringLiteral("a.cpp:1"), QStringLiteral("new"));
    writer.close();
    QCOMPARE(LogFileText::messages(LogFileText::readFile(m_path)), QStringList { "new" });
}

// The custom template is read once per process, so each case is a process of
// its own, started in a directory that holds (or lacks) the template.
TOVANE_CHILD_CASE(customWithoutTemplate)
{
    Q_UNUSED(args);
    // Nine distinct values, so a template that did get read would show: %1 %8 %9 would come out as
    // 1 8 9.
    const auto fill
        = [] { return formatCustomLogLine("1", "2", "3", "4", "5", "6", "7", "8", "9"); };
    // This first call settles that the process has no template. The exit codes 1 to 4 tell which
    // step failed.
    if (!fill().isEmpty() || !readCustomLogHeader().isEmpty())
        return 1;
    QDir().mkpath(QStringLiteral("Resources/CustomLog"));
    for (const char *name : { "LogTemplate.txt", "LogHeader.txt" }) {
        QFile file(QStringLiteral("Resources/CustomLog/") + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write("%1 %8 %9");
    }
    if (!fill().isEmpty())
        return 3; // the template is not read again
    // Unlike the template, the header is looked up again although the first read found none, and
    // its placeholders come back unfilled.
    return readCustomLogHeader() == QLatin1String("%1 %8 %9") ? 0 : 4;
}

TOVANE_CHILD_CASE(customWithTemplate)
{
    Q_UNUSED(args);
    const QString line = formatCustomLogLine("%2", "b", "c", "d", "e", "f", "g",
                                             QStringLiteral("say \"hi\"\nbye"), "z");
    // The parent reads this as one key=value line, which works because the line feed in the value
    // has been escaped by now.
    QTextStream(stdout) << "line=" << line << '\n';
    return 0;
}

void TestLogFileWriter::customLogLineWithoutTemplate()
{
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("customWithoutTemplate"), {}, QString(), m_dir);
    QCOMPARE(result.exitCode, 0);
}

// In the eighth value each quote is doubled and the line feed becomes a backslash and an n, so say
// "hi" turns into say ""hi"". The template must be in place before the child starts.
void TestLogFileWriter::customLogLineEscapesEighthValue()
{
    QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/Resources/CustomLog")));
    writeFile(m_dir + QStringLiteral("/Resources/CustomLog/LogTemplate.txt"),
              "{%1|%2|%3|%4|%5|%6|%7|%8|%9}");
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("customWithTemplate"), {}, QString(), m_dir);
    QCOMPARE(result.exitCode, 0);
    // A placeholder inside a value is not filled again.
    QCOMPARE(TestSupport::parseKeyValueLines(result.standardOutput).value(QStringLiteral("line")),
             QStringLiteral("{%2|b|c|d|e|f|g|say \"\"hi\"\"\\nbye|z}"));
}

TOVANE_TEST_MAIN(TestLogFileWriter, QCoreApplication)
#include "tst_logfilewriter.moc"
