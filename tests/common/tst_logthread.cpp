#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logfiletext.h"
#include "testmain.h"

#include <QProcess>

#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

QStringList numbered(const QString &prefix, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << prefix + QString::number(i);
    return texts;
}

} // namespace

class TestLogThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entriesWrittenInPushOrder();
    void stopBeforeStartWritesNothing();
    void entriesWithoutWriterAreDropped();
    void stopEndsAnIdleThread();
    void pushFromManyThreadsKeepsEachThreadsOrder();
    void shutdownWritesEverythingQueued();
    void linesReachTheFileUnflushed();
    void twoCopiesShareTheFileLineByLine();

private:
    QString m_path;
};

void TestLogThread::init()
{
    m_path = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()))
        + QStringLiteral("/Debug.log");
}

void TestLogThread::entriesWrittenInPushOrder()
{
    LogFileWriter writer(m_path);
    CLogThread thread;
    thread.setFileWriter(&writer);
    QCOMPARE(thread.fileWriter(), &writer);
    thread.start();
    const QStringList expected = numbered(QStringLiteral("e"), 250);
    for (const QString &message : expected)
        thread.push(3, QStringLiteral("a.cpp:1"), message);
    // Written while running, pauses included; not by the drain at stop.
    QTRY_COMPARE_WITH_TIMEOUT(
        (writer.flush(), LogFileText::messages(LogFileText::readFile(m_path)).size()), 250, 10000);
    QCOMPARE(LogFileText::messages(LogFileText::readFile(m_path)), expected);
    thread.stop();
    QVERIFY(thread.wait(10000));
}

void TestLogThread::stopBeforeStartWritesNothing()
{
    LogFileWriter writer(m_path);
    CLogThread thread;
    thread.setFileWriter(&writer);
    thread.pushEntry(LogEntry { 3, QStringLiteral("a.cpp:1"), QStringLiteral("never") });
    thread.stop();
    thread.start();
    QVERIFY(thread.wait(10000));
    writer.close();
    QCOMPARE(LogFileText::readFile(m_path), QString());
}

void TestLogThread::entriesWithoutWriterAreDropped()
{
    LogFileWriter writer(m_path);
    {
        CLogThread thread;
        thread.start();
        for (const QString &message : numbered(QStringLiteral("lost"), 5))
            thread.push(3, QStringLiteral("a.cpp:1"), message);
        thread.stop();
        QVERIFY(thread.wait(10000));
        // Taken off the queue, not kept for a writer that comes later.
        thread.setFileWriter(&writer);
    }
    writer.close();
    QCOMPARE(LogFileText::readFile(m_path), QString());
}

void TestLogThread::stopEndsAnIdleThread()
{
    CLogThread thread;
    thread.start();
    QTRY_VERIFY(thread.isRunning());
    thread.stop();
    QVERIFY(thread.wait(10000));
    QVERIFY(thread.isFinished());
}

void TestLogThread::pushFromManyThreadsKeepsEachThreadsOrder()
{
    LogFileWriter writer(m_path);
    CLogThread thread;
    thread.setFileWriter(&writer);
    thread.start();
    const int threads = 4, perThread = 300;
    QList<QThread *> pushers;
    for (int t = 0; t < threads; ++t) {
        pushers << QThread::create([&thread, t] {
            for (int i = 0; i < perThread; ++i)
                thread.push(2, QString::number(t), QString::number(i));
        });
        pushers.last()->start();
    }
    for (QThread *pusher : qAsConst(pushers)) {
        QVERIFY(pusher->wait(10000));
        delete pusher;
    }
    thread.stop();
    QVERIFY(thread.wait(10000));
    writer.close();

    QVector<int> next(threads, 0);
    const QList<LogFileText::Entry> entries = LogFileText::parse(LogFileText::readFile(m_path));
    QCOMPARE(entries.size(), threads * perThread);
    for (const LogFileText::Entry &entry : entries) {
        const int t = entry.location.toInt();
        QCOMPARE(entry.message.toInt(), next[t]++);
    }
}

void TestLogThread::shutdownWritesEverythingQueued()
{
    AppContext context;
    auto *writer = new LogFileWriter(m_path);
    auto *thread = new CLogThread;
    context.setLogFileWriter(writer);
    context.setLogThread(thread);
    CommonFun::setAppContext(&context);
    thread->start();

    const QStringList queued = numbered(QStringLiteral("q"), 10000);
    for (const QString &message : queued)
        CLogManger::instance()->write(2, QStringLiteral("a.cpp:1"), message);
    CLogManger::shutdown(QStringLiteral("main.cpp:925"), QStringLiteral("IM退出-----"));

    QVERIFY(thread->isFinished());
    const QList<LogFileText::Entry> entries = LogFileText::parse(LogFileText::readFile(m_path));
    QCOMPARE(entries.size(), 10001);
    QCOMPARE(entries.last().message, QStringLiteral("IM退出-----"));
    QCOMPARE(entries.last().level, QStringLiteral("INFO"));
    QCOMPARE(entries.last().location, QStringLiteral("main.cpp:925"));
    QStringList messages;
    for (int i = 0; i < 10000; ++i)
        messages << entries.at(i).message;
    QCOMPARE(messages, queued);

    // The file is closed: a late entry goes nowhere.
    writer->write(3, QStringLiteral("a.cpp:1"), QStringLiteral("late"));
    QCOMPARE(LogFileText::parse(LogFileText::readFile(m_path)).size(), 10001);
    CommonFun::setAppContext(nullptr);
    delete thread;
    delete writer;
}

// An entry is in the file as soon as the thread has written it: nothing
// flushes here, and a line held back would never appear.
void TestLogThread::linesReachTheFileUnflushed()
{
    LogFileWriter writer(m_path);
    CLogThread thread;
    thread.setFileWriter(&writer);
    thread.start();
    QStringList expected;
    for (const QString &message : { QStringLiteral("first"), QStringLiteral("second") }) {
        thread.push(3, QStringLiteral("a.cpp:1"), message);
        expected << message;
        QTRY_COMPARE(LogFileText::messages(LogFileText::readFile(m_path)), expected);
    }
    // A burst past the thread's pause is in the file too, to its last line.
    const QStringList burst = numbered(QStringLiteral("b"), 250);
    for (const QString &message : burst)
        thread.push(3, QStringLiteral("a.cpp:2"), message);
    expected << burst;
    QTRY_COMPARE(LogFileText::messages(LogFileText::readFile(m_path)), expected);
    thread.stop();
    QVERIFY(thread.wait(10000));
}

namespace {

// The message of line `index` of a copy's burst: long enough, now and then,
// that one line fills several of the file system's blocks.
QString burstLine(const QString &tag, int index)
{
    return tag + QString::number(index) + QLatin1Char(' ')
        + QString((index * 37) % 2000, QChar(index % 2 ? u'字' : u'x'));
}

} // namespace

// One copy of the program's log: a writer and its thread on the shared file.
// Each line read from the named pipe is logged; "burst N" logs N lines at
// once; the end of the pipe ends the copy.
TOVANE_CHILD_CASE(logCopy)
{
    const QString tag = args.value(1);
    LogFileWriter writer(args.value(0));
    writer.setMaxSizeKb(1024);
    CLogThread thread;
    thread.setFileWriter(&writer);
    thread.start();
    std::ifstream commands(QFile::encodeName(args.value(2)).toStdString());
    std::string input;
    while (std::getline(commands, input)) {
        const QString line = QString::fromStdString(input);
        if (line.startsWith(QLatin1String("burst "))) {
            const int count = line.mid(6).toInt();
            for (int i = 0; i < count; ++i)
                thread.push(3, tag, burstLine(tag, i));
        } else {
            thread.push(3, tag, line);
        }
    }
    thread.stop();
    thread.wait();
    writer.close();
    return 0;
}

// The old copy and the new one of a relogin log into one file: each line is
// there as soon as its copy wrote it, so the file keeps the order in which the
// copies logged, and under a burst from both no line is split by the other's.
void TestLogThread::twoCopiesShareTheFileLineByLine()
{
    const QString tags[2] = { QStringLiteral("old"), QStringLiteral("new") };
    std::unique_ptr<QProcess> copies[2];
    std::unique_ptr<QFile> pipes[2];
    for (int c = 0; c < 2; ++c) {
        const QString pipePath = m_path + QStringLiteral(".commands-") + tags[c];
        QCOMPARE(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
        copies[c].reset(
            TestSupport::startChild(QStringLiteral("logCopy"), { m_path, tags[c], pipePath }));
        QVERIFY(copies[c]);
        // Opens once the copy has opened its end.
        pipes[c].reset(new QFile(pipePath));
        QVERIFY(pipes[c]->open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    }

    QStringList expected;
    for (int turn = 0; turn < 6; ++turn) {
        const QString message
            = tags[turn % 2] + QString::number(turn) + QLatin1Char(' ') + QString(3000, u'登');
        pipes[turn % 2]->write(message.toUtf8() + '\n');
        expected << message;
        QTRY_COMPARE(LogFileText::messages(LogFileText::readFile(m_path)), expected);
    }

    const int burst = 1500;
    for (auto &pipe : pipes) {
        pipe->write("burst " + QByteArray::number(burst) + '\n');
        pipe->close();
    }
    for (auto &copy : copies) {
        QVERIFY(copy->waitForFinished(60000));
        QCOMPARE(copy->exitCode(), 0);
    }

    // Both copies rotate the file (1 MiB each) several times: every line is
    // in one of the files, whole, and each copy's in its order, oldest file
    // first.
    QList<LogFileText::Entry> entries;
    for (int backup = 10; backup >= 0; --backup) {
        const QString path = backup ? m_path + QLatin1Char('.') + QString::number(backup) : m_path;
        QString preamble;
        entries += LogFileText::parse(LogFileText::readFile(path), &preamble);
        QCOMPARE(preamble, QString());
    }
    QVERIFY(QFile::exists(m_path + QStringLiteral(".3")));
    QCOMPARE(entries.size(), expected.size() + 2 * burst);
    int next[2] = { 0, 0 };
    for (const LogFileText::Entry &entry : qAsConst(entries)) {
        if (expected.contains(entry.message))
            continue;
        const int c = entry.location == tags[0] ? 0 : 1;
        QCOMPARE(entry.location, tags[c]);
        QCOMPARE(entry.message, burstLine(tags[c], next[c]++));
    }
    QCOMPARE(next[0], burst);
    QCOMPARE(next[1], burst);
}

TOVANE_TEST_MAIN(TestLogThread, QCoreApplication)
#include "tst_logthread.moc"
