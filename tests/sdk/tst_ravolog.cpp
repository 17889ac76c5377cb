/*
 * Tests a logging library through its two C calls, Config and Log, by reading back what lands on
 * disk, on the console or in a callback. The cases point the logger at a folder with configure(),
 * log, and compare what loggedTexts() gets from the file there with the expected lines. The
 * logger's settings outlast a case, so a case that logs in this process configures it first. The
 * behaviour before any Config() needs a fresh process, so that part runs as a child and its parent
 * case judges the exit code, output and files.
 */
#include "testmain.h"

#include "ravolog.h"

#include <QDir>
#include <QRegularExpression>

#include <thread>
#include <vector>

namespace {

// The option lets the dot take any character, so a carriage return kept inside a message, as in
// the "lone CR stays" row, cannot spoil the match. The capture may be empty, which is how an empty
// line with its prefix passes.
const QRegularExpression kLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: (.*)$"),
                               QRegularExpression::DotMatchesEverythingOption);
// Names go down to the second, as in 2024-01-31_09-05-07.txt, so two files opened within one
// second get the same name.
const QRegularExpression
    kFileName(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt$"));

// A null `dir` is passed on as nullptr and selects the default folder, while an empty but non-null
// one reaches Config() as "" and means the current directory. `config` lives on this stack frame,
// so its address is good only during the call.
void configure(const QByteArray &dir, bool debug = false, LogHandler handler = nullptr)
{
    LogConfig config {};
    config.dir = dir.isNull() ? nullptr : dir.constData();
    config.debug = debug;
    config.handler = handler;
    Config(&config);
}

QStringList logFiles(const QString &dir)
{
    return QDir(dir).entryList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name);
}

// The texts of the lines of the one log file in `dir`, without their prefix.
QStringList loggedTexts(const QString &dir)
{
    const QStringList files = logFiles(dir);
    // Trouble comes back as a marker text instead of a failure, because a helper that returns a
    // value cannot use QCOMPARE; the marker then shows up in the caller's comparison.
    if (files.size() != 1) {
        qWarning() << "expected one log file in" << dir << "found" << files;
        return { QStringLiteral("<no single file>") };
    }
    QFile file(dir + QLatin1Char('/') + files.first());
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<unreadable>") };
    QByteArray content = file.readAll();
    // Without this, split() would turn an empty file into one empty line and report a bad prefix;
    // rows whose message is filtered out expect an empty list.
    if (content.isEmpty())
        return {};
    if (!content.endsWith('\n'))
        return { QStringLiteral("<last line not ended>") };
    // Drops the final newline, or split() would add an empty piece: "a\nb\n" becomes "a\nb" and
    // gives two lines, not three.
    content.chop(1);
    QStringList texts;
    for (const QByteArray &line : content.split('\n')) {
        const auto match = kLine.match(QString::fromUtf8(line));
        texts << (match.hasMatch()
                      ? match.captured(1)
                      : QStringLiteral("<bad prefix: %1>").arg(QString::fromUtf8(line)));
    }
    return texts;
}

struct Captured
{
    int level;
    QByteArray text;
    void *logger;
};
// Filled by captureHandler without a lock, so the handler suits a case that logs from one thread;
// the case clears it first.
std::vector<Captured> captured;

void captureHandler(int32_t level, const char *format, va_list args, void *logger)
{
    char text[256];
    // The arguments are valid only during the call, so the text is formatted here and copied;
    // messages over 255 characters would be cut.
    vsnprintf(text, sizeof(text), format, args);
    captured.push_back({ level, QByteArray(text), logger });
}

} // namespace

// Before any Config(): the console, by level, and no file anywhere; then
// Config() without a folder writes into the user's configuration folder.
TOVANE_CHILD_CASE(consoleThenDefaultFolder)
{
    // The parent passes its case folder as the first argument; this keeps the default folder out
    // of the real user's configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(args.value(0)));
    Log(RAVO_ERROR, "boom %d", 1);
    Log(RAVO_WARN, "careful");
    Log(RAVO_INFO, "hello");
    Log(RAVO_DEBUG, "details");
    Log(7, "silent");
    if (QDir(args.value(0)).exists(QStringLiteral("mixtro")))
        return 2;
    configure(QByteArray());
    Log(RAVO_INFO, "to the file");
    return 0;
}

class TestRavolog : public QObject
{
    Q_OBJECT

private slots:
    void consoleBeforeConfigThenDefaultFolder();
    void fileLines_data();
    void fileLines();
    void directoryJoins_data();
    void directoryJoins();
    void callerHandlerGetsEveryLaterCall();
    void configTwiceInOneSecondKeepsLines();
    void concurrentMessagesStayWhole();
};

void TestRavolog::consoleBeforeConfigThenDefaultFolder()
{
    const QString home = TestSupport::makeCaseDir(QStringLiteral("console"));
    const auto result = TestSupport::runChild(QStringLiteral("consoleThenDefaultFolder"), { home });
    QVERIFY2(!result.crashed && result.exitCode == 0, result.standardError.constData());
    QCOMPARE(result.standardOutput, QByteArray("WARN: careful\nINFO: hello\nDEBUG: details\n"));
    QVERIFY(result.standardError.contains("ERROR: boom 1\n"));
    QVERIFY(!result.standardError.contains("silent"));

    const QString logs = home + QStringLiteral("/mixtro/logs");
    const QStringList files = logFiles(logs);
    QCOMPARE(files.size(), 1);
    QVERIFY2(kFileName.match(files.first()).hasMatch(), qPrintable(files.first()));
    QCOMPARE(loggedTexts(logs), QStringList { QStringLiteral("to the file") });
}

// Levels run from 0 for errors to 3 for debug. The rows pin that levels 3 and 7 reach the file
// only with debug set, while -1 is written even without it.
void TestRavolog::fileLines_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("one line") << 2 << false << QByteArray("obscfg|init begin")
                              << QStringList { QStringLiteral("obscfg|init begin") };
    QTest::newRow("CRLF between words")
        << 0 << false << QByteArray("one\r\ntwo")
        << QStringList { QStringLiteral("one"), QStringLiteral("two") };
    // The line feed inside the message starts a second line with its own prefix and no text, hence
    // the empty second entry.
    QTest::newRow("trailing LF") << 1 << false << QByteArray("last\n")
                                 << QStringList { QStringLiteral("last"), QString() };
    QTest::newRow("leading LF") << 2 << false << QByteArray("\nfirst\nsecond")
                                << QStringList { QString(), QStringLiteral("first"),
                                                 QStringLiteral("second") };
    QTest::newRow("lone CR stays")
        << 2 << false << QByteArray("a\rb") << QStringList { QStringLiteral("a\rb") };
    QTest::newRow("cut at 4094") << 2 << false << QByteArray(5000, 'x')
                                 << QStringList { QString(4094, QLatin1Char('x')) };
    QTest::newRow("negative level")
        << -1 << false << QByteArray("odd") << QStringList { QStringLiteral("odd") };
    QTest::newRow("debug level, no debug") << 3 << false << QByteArray("hidden") << QStringList();
    QTest::newRow("debug level, debug")
        << 3 << true << QByteArray("shown") << QStringList { QStringLiteral("shown") };
    QTest::newRow("level 7, no debug") << 7 << false << QByteArray("hidden") << QStringList();
    QTest::newRow("level 7, debug")
        << 7 << true << QByteArray("shown") << QStringList { QStringLiteral("shown") };
}

void TestRavolog::fileLines()
{
    QFETCH(int, level);
    QFETCH(bool, debug);
    QFETCH(QByteArray, message);
    QFETCH(QStringList, texts);

    const QString dir = TestSupport::makeCaseDir(QStringLiteral("lines"));
    configure(QFile::encodeName(dir), debug);
    Log(level, "%s", message.constData());
    QCOMPARE(loggedTexts(dir), texts);
}

void TestRavolog::directoryJoins_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("length"); // of the whole directory, 0 = as it comes
    QTest::addColumn<bool>("accepted");

    QTest::newRow("trailing slash") << QStringLiteral("logs/") << 0 << true;
    QTest::newRow("no trailing slash") << QStringLiteral("logs") << 0 << true;
    // The limit counts the bytes of the whole path: 255 is the longest accepted and 256 the
    // shortest refused.
    QTest::newRow("255 bytes") << QString() << 255 << true;
    QTest::newRow("256 bytes") << QString() << 256 << false;
    QTest::newRow("300 bytes") << QString() << 300 << false;
    QTest::newRow("empty: current directory") << QStringLiteral("<empty>") << 0 << true;
}

void TestRavolog::directoryJoins()
{
    QFETCH(QString, suffix);
    QFETCH(int, length);
    QFETCH(bool, accepted);

    // The folder in force before: a refused directory leaves it in use.
    const QString before = TestSupport::makeCaseDir(QStringLiteral("before"));
    configure(QFile::encodeName(before));
    const QString base = TestSupport::makeCaseDir(QStringLiteral("join"));
    QVERIFY(QDir::setCurrent(base));

    QString dir;
    QString expectedFolder;
    if (suffix == QLatin1String("<empty>")) {
        expectedFolder = base;
    } else if (length > 0) {
        // Components of 40 bytes keep every name within the file system's limit.
        dir = base;
        // Each round adds a slash and up to 40 characters. From a base of 30 to a length of 255
        // the size goes 71, 112, 153, 194, 235; then `room` is 19 and the last round lands exactly
        // on 255.
        while (dir.size() < length) {
            const int room = length - dir.size() - 1;
            dir += QLatin1Char('/') + QString(qMin(room, 40), QLatin1Char('d'));
        }
        QCOMPARE(QFile::encodeName(dir).size(), length);
        expectedFolder = dir;
    } else {
        dir = base + QLatin1Char('/') + suffix;
        expectedFolder = base + QStringLiteral("/logs");
    }

    // An explicit "" is needed, since a null array would select the default folder instead.
    configure(dir.isEmpty() ? QByteArray("") : QFile::encodeName(dir));
    Log(RAVO_INFO, "joined");
    // Comes before the checks because a failing one returns at once and would leave the process
    // inside the case folder.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));

    if (accepted) {
        QCOMPARE(loggedTexts(expectedFolder), QStringList { QStringLiteral("joined") });
        QVERIFY(logFiles(before).size() == 1);
    } else {
        QVERIFY(!QFileInfo::exists(dir));
        // Both files of `before` may share one name when they open in the same second.
        QStringList all;
        for (const QString &name : logFiles(before)) {
            QFile file(before + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            all << QString::fromUtf8(file.readAll());
        }
        QVERIFY2(all.join(QString()).contains(QStringLiteral(": joined\n")),
                 qPrintable(all.join('|')));
    }
}

void TestRavolog::callerHandlerGetsEveryLaterCall()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("handler"));
    captured.clear();
    configure(QFile::encodeName(dir), false, captureHandler);
    Log(RAVO_ERROR, "first %s", "call");
    Log(RAVO_DEBUG, "second %d", 2);
    // Debug is off, yet levels 3 and 42 are expected in the handler: filtering by level is not
    // applied to a caller's handler.
    Log(42, "third");
    // Configuring again without a handler must detach the first one, so the next message may not
    // become a fourth entry.
    configure(QFile::encodeName(TestSupport::makeCaseDir(QStringLiteral("after"))));
    Log(RAVO_INFO, "not captured");

    QCOMPARE(int(captured.size()), 3);
    QCOMPARE(captured[0].level, 0);
    QCOMPARE(captured[0].text, QByteArray("first call"));
    QCOMPARE(captured[1].level, 3);
    QCOMPARE(captured[1].text, QByteArray("second 2"));
    QCOMPARE(captured[2].level, 42);
    QVERIFY(captured[0].logger != nullptr);

    // The handler's own file is still started, and stays empty.
    const QStringList files = logFiles(dir);
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(dir + QLatin1Char('/') + files.first()).size(), qint64(0));
}

void TestRavolog::configTwiceInOneSecondKeepsLines()
{
    // Both files must open within one second to share a name; a run that
    // straddles a second is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("twice"));
        const QByteArray path = QFile::encodeName(dir);
        const time_t start = time(nullptr);
        configure(path);
        Log(RAVO_INFO, "first file");
        configure(path);
        Log(RAVO_INFO, "second file");
        // If the second is the same before and after, both opens fell inside it and share a name.
        if (time(nullptr) != start)
            continue;
        // Both lines in one file show that the second open adds to the file instead of emptying
        // it.
        QCOMPARE(loggedTexts(dir),
                 (QStringList { QStringLiteral("first file"), QStringLiteral("second file") }));
        return;
    }
    QFAIL("no two opens within one second");
}

void TestRavolog::concurrentMessagesStayWhole()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("threads"));
    configure(QFile::encodeName(dir));
    const int threadCount = 8;
    const int perThread = 300;
    const QByteArray payload(300, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < perThread; ++i)
                Log(RAVO_INFO, "thread %d message %d %s\nthread %d tail %d", t, i,
                    payload.constData(), t, i);
        });
    }
    for (auto &thread : threads)
        thread.join();

    const QStringList texts = loggedTexts(dir);
    // 8 threads times 300 messages times 2 lines gives 4800. The check also makes sure texts[i +
    // 1] exists below.
    QCOMPARE(texts.size(), threadCount * perThread * 2);
    QVector<int> next(threadCount, 0);
    for (int i = 0; i < texts.size(); i += 2) {
        const auto head = QRegularExpression(QStringLiteral("^thread (\\d) message (\\d+) p{300}$"))
                              .match(texts[i]);
        QVERIFY2(head.hasMatch(), qPrintable(texts[i].left(80)));
        const int t = head.captured(1).toInt();
        const int n = head.captured(2).toInt();
        // Threads may interleave, but each one's messages must come in order: a lost, repeated or
        // swapped message makes `n` differ from that thread's count.
        QCOMPARE(n, next[t]++);
        QCOMPARE(texts[i + 1], QStringLiteral("thread %1 tail %2").arg(t).arg(n));
    }
}

TOVANE_TEST_MAIN(TestRavolog, QCoreApplication)
#include "tst_ravolog.moc"
