/*
 * Calls the database workers from the test's own thread, waits for their queued work, then reads
 * the database files back to see what was really written. Around each case init() opens an
 * environment and cleanup() closes it, and a case also fails when a wrong-thread warning was
 * collected while it ran. The cases cover which thread and connection each worker uses, the
 * refusal of a connection borrowed from another thread, calls made from inside a result handler,
 * and the self-test's answers. Requests are asynchronous, so a case must flush a worker or wait
 * for its signal before it checks a file.
 */
#include "core/dbconnectpool.h"
#include "messages/dbmsgrecord.h"
#include "testmain.h"
#include "workercase.h"

#include <QSet>

#include <atomic>

namespace {

// Has to match the start of the text that DBSql logs. ownThreadsAndConnections() only checks that
// it is absent, which a changed wording would satisfy unnoticed; otherThreadsConnectionRefused()
// requires it and so pins the wording.
const QString kRefusal = QStringLiteral("DBSql: statement refused");

// The connection name the worker's thread uses for `kind`, and the one the
// pool names for that thread.
QStringList connectionOf(QObject *worker, const std::function<QSqlDatabase()> &connection, int kind)
{
    QStringList names;
    // Blocks until the lambda has run on the worker's thread, which keeps the captured references
    // valid and makes `names` complete on return. The worker must live on another thread than the
    // caller, or this call deadlocks. If the call cannot be made the list stays empty, which the
    // caller's size check catches.
    QMetaObject::invokeMethod(
        worker,
        [&names, &connection, kind] {
            names << connection().connectionName() << DBConnectPool::connectionName(kind);
        },
        Qt::BlockingQueuedConnection);
    return names;
}

} // namespace

// Each worker runs on a thread of its own and writes through that thread's
// connections; no statement runs on another thread's connection.
class TestDbWorkerThreads : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    std::unique_ptr<DBTestKit::WrongThreadWarnings> m_warnings;
    QString m_root;

private slots:
    void initTestCase() { m_warnings = std::make_unique<DBTestKit::WrongThreadWarnings>(); }
    void cleanupTestCase() { m_warnings.reset(); }

    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = WorkerCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup()
    {
        // Closed before the warnings are taken, so that one raised while closing still counts
        // against this case.
        m_env.reset();
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void ownThreadsAndConnections()
    {
        const QList<QObject *> workers { BasicInfoDBOperateThread::instance(),
                                         DBMessageOperateThread::instance(),
                                         SessionDBOperateThread::instance(),
                                         DuuDBOperateThread::instance(),
                                         AgentDBOperateThread::instance() };
        // Seeded with the test's own thread: five workers must give 5 + 1 = 6 distinct handles. A
        // worker sharing a thread with another, or running on this one, leaves the set smaller.
        QSet<Qt::HANDLE> threads { QThread::currentThreadId() };
        for (QObject *worker : workers) {
            QVERIFY(worker);
            threads.insert(WorkerCase::threadOf(worker));
        }
        QCOMPARE(threads.size(), workers.size() + 1);

        const QStringList log = DBTestKit::LogCapture::capture([] {
            BasicInfoDBOperateThread::instance()->saveDeletedFriend("d1");
            // Written through the session file's pool from the same thread.
            BasicInfoDBOperateThread::instance()->updateLatestSessionSettingTime("1");
            DBMessageOperateThread::instance()->batchSaveMessage(
                { MessageCase::message("c1", "r1", "m1") });
            SessionDBOperateThread::instance()->saveUnreadSession("s1");
            DuuDBOperateThread::instance()->saveDuuMsgFileInfo("f1", "/p");
            AgentDBOperateThread::instance()->batchSaveMessage(
                "u1", { MessageCase::message("k1", "r1", "m1") });
            // Flushed inside the capture, so that a refusal logged by a write still queued is
            // caught too.
            WorkerCase::flushAll();
        });
        for (const QString &line : log)
            QVERIFY2(!line.contains(kRefusal), qPrintable(line));
        // The indexes follow the order of `workers`. Worker 0 is listed twice because it writes
        // through two pools, and SessionMrg appears for two workers, each compared with the name
        // for its own thread.
        const QList<QPair<QObject *, QPair<std::function<QSqlDatabase()>, int>>> connections {
            { workers.at(0), { &DB::getBasicInfoThreadDB, DBConnectPool::BasicInfo } },
            { workers.at(0), { &DBSession::getThreadDB, DBConnectPool::SessionMrg } },
            { workers.at(1), { &DBMsgRecord::getThreadDB, DBConnectPool::MessageRecord } },
            { workers.at(2), { &DBSession::getThreadDB, DBConnectPool::SessionMrg } },
            { workers.at(3), { &DBDuuMsg::getDuuDB, DBConnectPool::DuuMsg } },
            { workers.at(4), { &DBAgentMessage::getAgentDB, DBConnectPool::AgentMsg } },
        };
        for (const auto &entry : connections) {
            const QStringList names
                = connectionOf(entry.first, entry.second.first, entry.second.second);
            QCOMPARE(names.size(), 2);
            QCOMPARE(names.at(0), names.at(1));
        }
        QCOMPARE(
            MessageCase::query(MessageCase::messagePath(*m_env), "SELECT id FROM msgrecord_c1"),
            QStringList { "r1" });
        QCOMPARE(MessageCase::query(m_env->basicInfoPath(), "SELECT jid FROM deletedfriendnew"),
                 QStringList { "d1" });
    }

    // A statement on the GUI thread's main connection from another thread is
    // refused, logged once and writes nothing.
    void otherThreadsConnectionRefused()
    {
        const QSqlDatabase main = *m_env->context()->getMessageDb();
        // Starts true, so that a lambda that never ran fails the case as well.
        bool ran = true;
        const QList<LogFileText::Entry> entries
            = DBTestKit::LogCapture::captureEntries([&main, &ran] {
                  MessageCase::onWriterThread([&main, &ran] {
                      ran = DBSql::run(main, "INSERT INTO msgrecord (id) VALUES ('x')").ok;
                  });
              });
        QVERIFY(!ran);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, QStringLiteral("ERROR"));
        QVERIFY(entries.first().message.startsWith(kRefusal));
        QCOMPARE(
            MessageCase::query(MessageCase::messagePath(*m_env), "SELECT count(*) FROM msgrecord"),
            QStringList { "0" });
    }

    // A handler connected directly to a result calls the worker again on the
    // worker's thread, under the lock the slot holds; it completes within the
    // watchdog instead of waiting for ever.
    void handlerCallsTheWorkerAgain_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("message worker: self-test") << 0;
        QTest::newRow("basic-information worker: self-test") << 1;
        QTest::newRow("basic-information worker: group versions") << 2;
    }

    void handlerCallsTheWorkerAgain()
    {
        QFETCH(int, answer);
        // Atomic because the handler counts on the worker's thread while this thread polls.
        std::atomic<int> answers { 0 };
        DBMessageOperateThread *messages = DBMessageOperateThread::instance();
        BasicInfoDBOperateThread *basic = BasicInfoDBOperateThread::instance();
        QObject *worker = answer == 0 ? static_cast<QObject *>(messages) : basic;
        const auto writeAgain = [messages, basic, answer, &answers] {
            if (answer == 0)
                messages->batchSaveMessage({ MessageCase::message("again", "r1", "m1") });
            else
                basic->saveDeletedFriend("again");
            ++answers;
        };
        if (answer == 0) {
            // A direct connection runs the handler inside the emit, with the slot still on the
            // stack. A queued one would run after the slot had returned and would never meet the
            // held lock.
            connect(messages, &DBMessageOperateThread::signal_checkMessageDBResult, worker,
                    writeAgain, Qt::DirectConnection);
            messages->checkMessageDB();
        } else if (answer == 1) {
            connect(basic, &BasicInfoDBOperateThread::signal_checkMessageDBResult, worker,
                    writeAgain, Qt::DirectConnection);
            basic->checkMessageDB();
        } else {
            connect(basic, &BasicInfoDBOperateThread::signal_getGroupVersionInfoResult, worker,
                    writeAgain, Qt::DirectConnection);
            basic->getGroupVersionInfo("u1");
        }
        // The count rises only after the nested call has returned, so reaching 1 shows that it did
        // not block. The write it asked for may still be queued, hence the flush before the file
        // is read.
        QTRY_COMPARE_WITH_TIMEOUT(answers.load(), 1, 5000);
        WorkerCase::flush(worker);
        if (answer == 0)
            QCOMPARE(MessageCase::query(MessageCase::messagePath(*m_env),
                                        "SELECT id FROM msgrecord_again"),
                     QStringList { "r1" });
        else
            QCOMPARE(MessageCase::query(m_env->basicInfoPath(), "SELECT jid FROM deletedfriendnew"),
                     QStringList { "again" });
    }

    // The self-test answers once per request, on the receiver's thread; a
    // probe that the file refuses answers false.
    void selfTestAnswers()
    {
        DBMessageOperateThread *worker = DBMessageOperateThread::instance();
        QList<bool> results;
        QList<Qt::HANDLE> threads;
        // With `this` as context the answers are queued to the test's thread and delivered while
        // QTRY_COMPARE runs the event loop, so the two lists need no lock.
        connect(worker, &DBMessageOperateThread::signal_checkMessageDBResult, this,
                [&results, &threads](bool result) {
                    results << result;
                    threads << QThread::currentThreadId();
                });
        worker->checkMessageDB();
        worker->checkMessageDB();
        // Both answers must be in before the table is dropped, or the second probe could find it
        // gone and answer false.
        QTRY_COMPARE(results.size(), 2);
        // The probe's table gone: its insert fails.
        QVERIFY(MessageCase::execute(MessageCase::messagePath(*m_env), "DROP TABLE msgrecord"));
        worker->checkMessageDB();
        QTRY_COMPARE(results.size(), 3);
        WorkerCase::flush(worker);
        // Delivers any surplus answer the flushed worker has posted, so that a fourth result would
        // break the comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(results, (QList<bool> { true, true, false }));
        for (Qt::HANDLE thread : threads)
            QCOMPARE(thread, QThread::currentThreadId());
    }
};

TOVANE_TEST_MAIN(TestDbWorkerThreads, QCoreApplication)
#include "tst_db_worker_threads.moc"
