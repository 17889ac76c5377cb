#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logfiletext.h"
#include "testmain.h"

#include <memory>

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

TOVANE_TEST_MAIN(TestLogThread, QCoreApplication)
#include "tst_logthread.moc"
