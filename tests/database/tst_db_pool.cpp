/*
 * Checks how DBConnectPool hands out SQLite connections by thread and by kind, and when it closes
 * them. A test asks for a connection on the test thread, on a short-lived QThread or on a
 * LiveThread, and copies its name, file and open state into a Seen that is compared afterwards.
 * The environment built in init() is shared state: the pool reads paths from its settings, so
 * tests steer the pool by changing settings or files. Thread lifetime matters throughout, because
 * connection names carry a per-thread number and a thread's connections go when it finishes.
 */
#include "core/appcontext.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "dbtestkit.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Plain values rather than the QSqlDatabase itself, so a result can be read on the test thread
// after the connection, or the thread that owned it, is gone.
struct Seen
{
    QString name;
    QString file;
    bool open = false;
};

// What a pooled connection is, read on the thread that asked for it: its name
// and the file SQLite really has open.
Seen seeConnection(int kind)
{
    // The handle stays local to this function, so no copy of it outlives the call or crosses to
    // another thread.
    const QSqlDatabase db = DBConnectPool::getConnection(kind);
    Seen seen;
    seen.name = db.connectionName();
    seen.open = db.isOpen();
    QSqlQuery query(db);
    // The first row of database_list is the main database and column 2 is its file path. If the
    // connection is not usable the query fails and file stays empty.
    if (query.exec(QStringLiteral("PRAGMA database_list")) && query.next())
        seen.file = query.value(2).toString();
    return seen;
}

// Runs seeConnection() on a thread that has ended by the time this returns. Two calls in a row
// therefore never have their threads alive together, and the second thread may get the id of the
// first.
Seen seeOnNewThread(int kind)
{
    Seen seen;
    std::unique_ptr<QThread> thread(
        QThread::create([&seen, kind]() { seen = seeConnection(kind); }));
    thread->start();
    // The lambda writes to the local variable seen, so the function must not return before the
    // thread has finished.
    thread->wait();
    return seen;
}

// A thread with an event loop that runs functions on request.
class LiveThread
{
public:
    LiveThread()
    {
        m_thread.start();
        // Functions invoked on m_context run in the thread it belongs to. Only the thread that
        // owns an object may move it away, which is why this happens in the constructor, on the
        // creating thread.
        m_context.moveToThread(&m_thread);
    }
    ~LiveThread() { stop(); }
    // Blocks until the function has returned on the worker, so callers may capture locals by
    // reference and read them on the next line. It must not be called from the worker itself,
    // which would wait for itself, nor after stop(), when no event loop is left to run the
    // function.
    template<typename F> void run(F function)
    {
        QMetaObject::invokeMethod(&m_context, function, Qt::BlockingQueuedConnection);
    }
    // Returns once the thread has really finished. A test may call it early; the second call from
    // the destructor then finds a finished thread and returns at once.
    void stop()
    {
        m_thread.quit();
        m_thread.wait();
    }

private:
    QThread m_thread;
    // Destroyed before m_thread, at a point where the destructor has already stopped the thread,
    // so no event can still be running on it.
    QObject m_context;
};

// Creates an empty file, or empties one that exists. SQLite accepts a file of zero bytes as an
// empty database, so this is enough for the pool to open it.
bool makeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestDbPool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

private slots:
    // Qt Test runs this before each test function and before each row of a data-driven one, so
    // changes a test makes to settings, pool or files do not reach the next.
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        const QString root
            = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(QStringLiteral("u1"), root);
        QVERIFY(QDir().mkpath(m_env->userDir()));
        // These are the files that kinds 0, 2 and 3 reach. They must exist beforehand, because the
        // pool gives an invalid connection for a missing file instead of creating it.
        for (const QString &path :
             { m_env->basicInfoPath(), m_env->sessionPath(), m_env->settings()->strLocalDataDb })
            QVERIFY(makeFile(path));
        DB::registerWithAppContext();
        m_env->context()->setDBConnectPool(new DBConnectPool);
    }

    void cleanup() { m_env.reset(); }

    void twoThreadsGetTheirOwnConnections()
    {
        // The names of a and b are not compared: the first thread is over before the second
        // starts, so an equal thread number would be no error.
        const Seen a = seeOnNewThread(DBConnectPool::MessageRecord);
        const Seen b = seeOnNewThread(DBConnectPool::MessageRecord);
        QVERIFY(a.open && b.open);
        QVERIFY(a.name.startsWith(QLatin1String("MessageRecordThread")));
        QVERIFY(b.name.startsWith(QLatin1String("MessageRecordThread")));
        bool numeric = false;
        // What follows the 19 characters of the prefix must be a number. A bare prefix fails too,
        // since converting an empty string sets numeric to false.
        a.name.mid(int(strlen("MessageRecordThread"))).toLongLong(&numeric);
        QVERIFY(numeric);
        QCOMPARE(a.file, m_env->settings()->strLocalDataDb);

        // Two threads alive at once never share a name.
        LiveThread first;
        LiveThread second;
        Seen one;
        Seen two;
        first.run([&one]() { one = seeConnection(DBConnectPool::MessageRecord); });
        second.run([&two]() { two = seeConnection(DBConnectPool::MessageRecord); });
        QVERIFY(one.open && two.open);
        QVERIFY(one.name != two.name);
    }

    void oneThreadReachesThreeFiles()
    {
        LiveThread thread;
        QList<Seen> seen;
        thread.run([&seen]() {
            for (int kind : { 0, 2, 3, 7 })
                seen.append(seeConnection(kind));
        });
        // A failed QCOMPARE leaves the function, so the indexing below is not reached with fewer
        // than four entries.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].file, m_env->basicInfoPath());
        QCOMPARE(seen[1].file, m_env->sessionPath());
        QCOMPARE(seen[2].file, m_env->settings()->strLocalDataDb);
        QVERIFY(seen[0].name.startsWith(QLatin1String("BasicInfoThread")));
        QVERIFY(seen[1].name.startsWith(QLatin1String("SessionMrgThread")));
        // Kind 7 is kind 0: the same connection.
        QCOMPARE(seen[3].name, seen[0].name);
        QCOMPARE(seen[3].file, m_env->basicInfoPath());
    }

    void invalidWithoutPoolSettingsOrFile_data()
    {
        // The setup column names what the test takes away before asking. Where it is empty the
        // environment stays as init() left it and the kind alone must lead to an invalid
        // connection.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::newRow("no pool") << "no pool" << 0;
        QTest::newRow("no settings record") << "no settings" << 0;
        QTest::newRow("missing file") << "" << 1;
        QTest::newRow("empty path") << "" << 4;
        QTest::newRow("deleted file") << "delete basic" << 0;
    }

    void invalidWithoutPoolSettingsOrFile()
    {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        if (setup == QLatin1String("no pool"))
            m_env->context()->releaseDBConnectPool();
        if (setup == QLatin1String("no settings"))
            m_env->context()->setUserSettings(nullptr);
        if (setup == QLatin1String("delete basic"))
            QVERIFY(QFile::remove(m_env->basicInfoPath()));
        // SQLite by default creates a missing file when it opens one. Comparing the directory
        // listing before and after shows that a refused request left no new file behind.
        const QStringList before = QDir(m_env->userDir()).entryList(QDir::Files);
        const Seen here = seeConnection(kind);
        const Seen there = seeOnNewThread(kind);
        QVERIFY(!here.open);
        QVERIFY(!there.open);
        QVERIFY(!DBConnectPool::getConnection(kind).isValid());
        QCOMPARE(QDir(m_env->userDir()).entryList(QDir::Files), before);
        m_env->context()->setUserSettings(m_env->settings());
    }

    // The caller's own connections close at once; another thread's become
    // stale and are replaced, on the path the settings hold then.
    void closeAllConnections()
    {
        const Seen mine = seeConnection(0);
        QVERIFY(mine.open);
        // One worker lives through the whole test, so its thread number, and with it the
        // connection name, stays the same before and after the closing.
        LiveThread worker;
        Seen before;
        worker.run([&before]() { before = seeConnection(0); });
        QCOMPARE(before.file, m_env->basicInfoPath());

        // A second file makes the replacement visible: the name of a reopened connection does not
        // change, so only its path tells it from the old one.
        const QString other = m_env->userDir() + QStringLiteral("/other.db");
        QVERIFY(makeFile(other));
        m_env->settings()->strBasicInfoDb = other;
        DBConnectPool::closeAllConnections();
        // The caller's name is gone at once, while the worker's is still registered, because a Qt
        // SQL connection may only be used from the thread that created it.
        QVERIFY(!QSqlDatabase::connectionNames().contains(mine.name));
        QVERIFY(QSqlDatabase::connectionNames().contains(before.name));

        const Seen again = seeConnection(0);
        QCOMPARE(again.name, mine.name);
        QVERIFY(again.open);
        QCOMPARE(again.file, other);
        Seen after;
        // The worker's next request is what swaps its stale connection, and it picks up the path
        // that was changed in the meantime.
        worker.run([&after]() { after = seeConnection(0); });
        QCOMPARE(after.name, before.name);
        QCOMPARE(after.file, other);
    }

    void finishedThreadLeavesNoConnection()
    {
        const Seen seen = seeOnNewThread(2);
        QVERIFY(seen.open);
        QVERIFY(!QSqlDatabase::connectionNames().contains(seen.name));
        // A stale connection of a thread that then finishes goes too.
        LiveThread worker;
        Seen held;
        worker.run([&held]() { held = seeConnection(3); });
        // Called from the test thread, so the worker's connection only becomes stale. The worker
        // asks for nothing afterwards, which leaves the end of its thread as the moment that must
        // remove it.
        DBConnectPool::closeAllConnections();
        worker.stop();
        QVERIFY(!QSqlDatabase::connectionNames().contains(held.name));
    }

    void mainConnectionStaysOnItsThread()
    {
        QFile::remove(m_env->basicInfoPath());
        // openDB() gets the parent of the user directory: for a user directory "/x/u1", path()
        // gives "/x".
        QVERIFY(DB::openDB(QStringLiteral("u1"), QFileInfo(m_env->userDir()).path(), true));
        const QString mainName = DB::getBasicInfoDB().connectionName();
        QVERIFY(mainName.startsWith(QLatin1String("TovaneIMBasicInfo")));
        QString offThread;
        std::unique_ptr<QThread> thread(QThread::create([&offThread]() {
            const QSqlDatabase db = DB::getBasicInfoDB();
            QSqlQuery query(db);
            // count(*) gives one row even for an empty table, so offThread stays empty only if the
            // query itself fails on the other thread.
            if (query.exec(QStringLiteral("SELECT count(*) FROM latestfriendnew")) && query.next())
                offThread = db.connectionName();
        }));
        thread->start();
        thread->wait();
        QVERIFY2(offThread.startsWith(QLatin1String("BasicInfoThread")), qPrintable(offThread));
        QVERIFY(offThread != mainName);
    }

    // Many threads at once: each gets its own names, nobody waits forever.
    void threadsHammeringThePool()
    {
        constexpr int kThreads = 8;
        constexpr int kRounds = 50;
        // One list per thread, sized in advance. Each thread touches only its own element, so no
        // lock is needed.
        std::vector<QStringList> names(kThreads);
        // All threads are alive together, so no two have the same id.
        std::atomic<int> started { 0 };
        std::atomic<int> finished { 0 };
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back(QThread::create([&, i]() {
                // A start barrier: nobody asks the pool for anything until all eight threads are
                // running.
                ++started;
                while (started.load() < kThreads)
                    QThread::yieldCurrentThread();
                for (int round = 0; round < kRounds; ++round) {
                    for (int kind : { 0, 2, 3 }) {
                        const QSqlDatabase db = DBConnectPool::getConnection(kind);
                        // A closed connection adds an entry of its own, which pushes the list past
                        // the three names expected below.
                        if (!db.isOpen())
                            names[i].append(QStringLiteral("closed"));
                        else if (!names[i].contains(db.connectionName()))
                            names[i].append(db.connectionName());
                    }
                    // Each thread closes everything in rounds 0, 10, 20, 30 and 40, while others
                    // are in the middle of their requests. Reopened connections keep their names,
                    // so the lists do not grow.
                    if (round % 10 == 0)
                        DBConnectPool::closeAllConnections();
                }
                // An end barrier: a thread that is done stays alive until the last one is, so none
                // finishes while others still use the pool.
                ++finished;
                while (finished.load() < kThreads)
                    QThread::yieldCurrentThread();
            }));
        }
        for (auto &thread : threads)
            thread->start();
        // Watchdog: a deadlock fails here instead of hanging the run.
        for (auto &thread : threads)
            QVERIFY2(thread->wait(120000), "pool deadlocked");
        QSet<QString> all;
        for (const QStringList &list : qAsConst(names)) {
            // One name for each of the three kinds. With no name seen twice, eight threads make 24
            // distinct names.
            QCOMPARE(list.size(), 3);
            for (const QString &name : list) {
                QVERIFY(!all.contains(name));
                all.insert(name);
            }
        }
        for (const QString &name : qAsConst(all))
            QVERIFY(!QSqlDatabase::connectionNames().contains(name));
    }
};

TOVANE_TEST_MAIN(TestDbPool, QCoreApplication)
#include "tst_db_pool.moc"
