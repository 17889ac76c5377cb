/*
 * Checks the CLogManger stream and the IMLOG macros from end to end: text goes in through the
 * shared stream or a macro statement, the log thread writes it to Debug.log, and the cases compare
 * what is read back. One log is bound to the application context for the whole run, so the cases
 * share its file, its thread and the CLogManger singleton. init() empties the log before each
 * case, and written() waits for the log thread before anything is compared.
 * threadsWriteWholeEntries() shuts the log down for good, so cases that still write have to run
 * before it, and cleanupTestCase() counts on the thread having ended.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "testmain.h"

#include <memory>

using ManagerSteps = std::function<void(CLogManger &)>;
// Lets a test data column hold a callable: QFETCH takes its values out of a QVariant, which needs
// the type registered.
Q_DECLARE_METATYPE(ManagerSteps)

namespace {

// Start of the location a macro statement in here gets: the path from the source root with
// backslashes, then the colon before the line number. Moving or renaming the test changes it.
const QString kThisFile = QStringLiteral("tests\\common\\tst_logmanager.cpp:");

// Joins an entry as "level|location|message". The message comes last, so section('|', 2) gives it
// back whole even if it holds a '|' itself.
QString describe(const LogFileText::Entry &entry)
{
    return entry.level + QLatin1Char('|') + entry.location + QLatin1Char('|') + entry.message;
}

} // namespace

class TestLogManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sharedStream_data();
    void sharedStream();
    void piecesConvertAsATextStream();
    void statementsThroughMacros();
    void macroStatementLeavesSharedEntryAlone();
    // Ends the log, so it comes last.
    void threadsWriteWholeEntries();
    void cleanupTestCase();

private:
    // Every entry written since init(), waiting for the log thread to get
    // there; the sentinel that marks the end is left out.
    QStringList written();

    AppContext m_context;
    LogCapture m_log;
};

void TestLogManager::initTestCase()
{
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
}

// QtTest runs this before each data row too, so a row compares only its own entries.
void TestLogManager::init()
{
    // The previous case waited for its last entry, so the log thread is idle.
    m_log.writer->clear();
}

QStringList TestLogManager::written()
{
    return m_log.textsUpToNow(describe);
}

// Each row sets level and location itself and ends with a "\n" piece, because the steps run on the
// singleton and leftover settings or unfinished text would run into the next row.
void TestLogManager::sharedStream_data()
{
    QTest::addColumn<ManagerSteps>("steps");
    QTest::addColumn<QStringList>("entries");

    // clang-format off
    QTest::newRow("a, line feed, b, line feed")
        << ManagerSteps([](CLogManger &m) {
               m.setLevel(4);
               m.setLocation(QStringLiteral("src\\x.cpp:7"));
               m << "a" << "\n" << "b" << "\n";
           })
        << QStringList { "WARN|src\\x.cpp:7|a", "WARN|src\\x.cpp:7|b" };
    // Only a C string that is exactly "\n" ends an entry. Line feeds inside other pieces reach the
    // file as a backslash and an n, which keeps the entry on one line.
    QTest::newRow("a QString line feed and a longer text are text")
        << ManagerSteps([](CLogManger &m) {
               m.setLevel(2);
               m.setLocation(QStringLiteral("l:1"));
               m << QStringLiteral("one\n") << "two\nthree" << "\n";
           })
        << QStringList { "DEBUG|l:1|one\\ntwo\\nthree" };
    // The cast picks the const char * overload, so a null C string is tried as well as an empty
    // one and a null QString.
    QTest::newRow("null and empty texts add nothing")
        << ManagerSteps([](CLogManger &m) {
               m.setLevel(3);
               m.setLocation(QStringLiteral("l:2"));
               m << static_cast<const char *>(nullptr) << "" << QString() << "x" << "\n";
           })
        << QStringList { "INFO|l:2|x" };
    // Booleans go out as digits: 42, then 1, then 0 give "4210".
    QTest::newRow("42, true and false")
        << ManagerSteps([](CLogManger &m) {
               m.setLevel(3);
               m.setLocation(QStringLiteral("l:3"));
               m << 42 << true << false << "\n";
           })
        << QStringList { "INFO|l:3|4210" };
    // write() goes past the pending text: its entry is in the file first, and "a" stays pending
    // until "b" and the line feed complete it as "ab" under the stream's own level and location.
    QTest::newRow("write between the pieces")
        << ManagerSteps([](CLogManger &m) {
               m.setLevel(3);
               m.setLocation(QStringLiteral("p:1"));
               m << "a";
               m.write(5, QStringLiteral("w:9"), QStringLiteral("direct"));
               m << "b" << "\n";
           })
        << QStringList { "ERROR|w:9|direct", "INFO|p:1|ab" };
    QTest::newRow("level and location stay for the next entry")
        << ManagerSteps([](CLogManger &m) {
               m.setLevel(5);
               m.setLocation(QStringLiteral("s:3"));
               m << "first" << "\n";
               m << "second" << "\n";
           })
        << QStringList { "ERROR|s:3|first", "ERROR|s:3|second" };
    // The location is read when the line feed ends the entry, not when its text began, so "begun "
    // comes out under w:2.
    QTest::newRow("text without a line feed waits for the next entry")
        << ManagerSteps([](CLogManger &m) {
               m.setLevel(2);
               m.setLocation(QStringLiteral("w:1"));
               m << "begun ";
               m.setLocation(QStringLiteral("w:2"));
               m << "ended" << "\n";
           })
        << QStringList { "DEBUG|w:2|begun ended" };
    // clang-format on
}

void TestLogManager::sharedStream()
{
    QFETCH(ManagerSteps, steps);
    QFETCH(QStringList, entries);
    steps(*CLogManger::instance());
    QCOMPARE(written(), entries);
}

// A QTextStream given the same pieces supplies the expected text, so no number format is spelled
// out here. The three lists of pieces must stay identical; a piece added to one has to be added to
// the others.
void TestLogManager::piecesConvertAsATextStream()
{
    QString expected;
    QTextStream stream(&expected);
    // Only the address is printed; the pointer is never dereferenced.
    const void *pointer = reinterpret_cast<const void *>(quintptr(0x12ab));
    stream << 1.5 << ' ' << 0.1 << ' ' << 1e20 << ' ' << 123456789.0 << ' ' << -2.5f << ' '
           << qint64(-5) << ' ' << quint64(18446744073709551615ULL) << ' ' << short(-3) << ' '
           << 'c' << ' ' << QChar(0x4e2d) << ' ' << pointer << ' ' << QByteArray("字")
           << QLatin1String(" lat");
    stream.flush();

    CLogManger &m = *CLogManger::instance();
    m.setLevel(2);
    m.setLocation(QStringLiteral("c:1"));
    m << 1.5 << ' ' << 0.1 << ' ' << 1e20 << ' ' << 123456789.0 << ' ' << -2.5f << ' ' << qint64(-5)
      << ' ' << quint64(18446744073709551615ULL) << ' ' << short(-3) << ' ' << 'c' << ' '
      << QChar(0x4e2d) << ' ' << pointer << ' ' << QByteArray("字") << QLatin1String(" lat");
    // The shared stream needs this piece to end its entry, while the macro statement below ends
    // its own.
    m << "\n";
    IMLOG_DEBUG << 1.5 << ' ' << 0.1 << ' ' << 1e20 << ' ' << 123456789.0 << ' ' << -2.5f << ' '
                << qint64(-5) << ' ' << quint64(18446744073709551615ULL) << ' ' << short(-3) << ' '
                << 'c' << ' ' << QChar(0x4e2d) << ' ' << pointer << ' ' << QByteArray("字")
                << QLatin1String(" lat");

    const QStringList entries = written();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).section(QLatin1Char('|'), 2), expected);
    QCOMPARE(entries.at(1).section(QLatin1Char('|'), 2), expected);
}

void TestLogManager::statementsThroughMacros()
{
    // One statement a line: the locations are counted from here.
    // clang-format off
    const int line = __LINE__ + 1;
    IMLOG_WARN << "a" << 42;
    // A line feed inside a statement splits it in two entries, both with the statement's level and
    // location.
    IMLOG_INFO << "x" << "\n" << "y";
    // Level 7 has no name, so the level field is expected to be empty.
    IMLOG_AT(7) << "seven";
    // A statement without any pieces still writes an entry, with an empty message.
    IMLOG_ERROR;
    // clang-format on

    QCOMPARE(written(),
             (QStringList { "WARN|" + kThisFile + QString::number(line) + "|a42",
                            "INFO|" + kThisFile + QString::number(line + 1) + "|x",
                            "INFO|" + kThisFile + QString::number(line + 1) + "|y",
                            "|" + kThisFile + QString::number(line + 2) + "|seven",
                            "ERROR|" + kThisFile + QString::number(line + 3) + "|" }));
    // A path outside the source tree is kept in full, with its slashes turned into backslashes.
    QCOMPARE(CLogStatement::locationText("/elsewhere/a/b.cpp", 3),
             QStringLiteral("\\elsewhere\\a\\b.cpp:3"));
}

// A macro statement collects its text apart from the shared stream: "own" is written while
// "pending" still waits, and the later "\n" ends only the shared entry, with its own level and
// location.
void TestLogManager::macroStatementLeavesSharedEntryAlone()
{
    CLogManger &m = *CLogManger::instance();
    m.setLevel(2);
    m.setLocation(QStringLiteral("shared:1"));
    m << "pending";
    const int line = __LINE__ + 1;
    IMLOG_INFO << "own";
    m << "\n";
    QCOMPARE(written(),
             (QStringList { "INFO|" + kThisFile + QString::number(line) + "|own",
                            "DEBUG|shared:1|pending" }));
}

// Each message carries its thread, its index, its level and its line, as in "t3 i17 WARN" and a
// line number, so an entry mixed from two statements shows up as a mismatch between message, level
// and location.
void TestLogManager::threadsWriteWholeEntries()
{
    const int threads = 8, perThread = 400;
    QList<QThread *> loggers;
    for (int t = 0; t < threads; ++t) {
        loggers << QThread::create([t] {
            for (int i = 0; i < perThread; ++i) {
                // Each level from a line of its own; the message names both.
                switch ((i + t) % 4) {
                case 0:
                    IMLOG_DEBUG << "t" << t << " i" << i << " DEBUG " << __LINE__;
                    break;
                case 1:
                    IMLOG_INFO << "t" << t << " i" << i << " INFO " << __LINE__;
                    break;
                case 2:
                    IMLOG_WARN << "t" << t << " i" << i << " WARN " << __LINE__;
                    break;
                default:
                    IMLOG_ERROR << "t" << t << " i" << i << " ERROR " << __LINE__;
                    break;
                }
            }
        });
        loggers.last()->start();
    }
    for (QThread *logger : qAsConst(loggers)) {
        QVERIFY(logger->wait(30000));
        delete logger;
    }
    // Called once the loggers have ended, so "exit" is the last entry. It also ends the log
    // thread, so the file can be read without written().
    CLogManger::shutdown(IMLOG_LOCATION, QStringLiteral("exit"));

    const QList<LogFileText::Entry> entries = LogFileText::parse(LogFileText::readFile(m_log.path));
    QCOMPARE(entries.size(), threads * perThread + 1);
    QCOMPARE(entries.last().message, QStringLiteral("exit"));
    // next[t] is the index expected from thread t. Entries of different threads may interleave,
    // but those of one thread must come in order without a gap.
    QVector<int> next(threads, 0);
    for (int n = 0; n < entries.size() - 1; ++n) {
        const LogFileText::Entry &entry = entries.at(n);
        const QStringList parts = entry.message.split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 4);
        const int t = parts.at(0).mid(1).toInt();
        QCOMPARE(parts.at(1), QStringLiteral("i") + QString::number(next[t]++));
        QCOMPARE(entry.level, parts.at(2));
        QCOMPARE(entry.location, kThisFile + parts.at(3));
    }
    QCOMPARE(next, QVector<int>(threads, perThread));
}

void TestLogManager::cleanupTestCase()
{
    // The context is taken away before the objects it leads to are deleted. The thread goes before
    // the writer it writes through.
    CommonFun::setAppContext(nullptr);
    delete m_log.thread;
    delete m_log.writer;
}

TOVANE_TEST_MAIN(TestLogManager, QCoreApplication)
#include "tst_logmanager.moc"
