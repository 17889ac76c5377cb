/*
 * Checks how DB opens, switches and closes the basic info file that a user has under a shared root
 * folder. Tests call openDB with or without the create flag, then look at the context's pointers,
 * at Qt's list of connection names and at the files themselves, read back by path. A small worker
 * whose queue can be held by a mutex makes the order of queued writes and closing visible. init
 * signs in userA but opens nothing, so a test decides itself when and how the file is opened.
 */
#include "core/appcontext.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "settings/usersettingdata.h"
#include "testmain.h"
#include "workers/dboperatethreadbase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>

#include <memory>

// A worker on the database workers' base that writes one row per request
// through its thread's pooled connection, as the real workers do.
// Held by a test to keep a worker from starting its queue.
QMutex g_writeGate;

class TestWriter : public DBOperateThreadBase
{
    Q_OBJECT

public:
    TestWriter()
        : DBOperateThreadBase(BasicInfoFile)
    {
        // With the default connection type Qt compares threads at each emission. When the worker
        // lives in another thread, write() merely queues the request and returns, and the insert
        // runs later in that thread.
        connect(this, &TestWriter::signal_write, this, &TestWriter::slot_write);
    }
    void write(const QString &jid) { emit signal_write(jid); }

signals:
    void signal_write(const QString &jid);

public slots:
    // The gate is taken and released at once, so a test that holds it stalls the worker at its
    // next request, yet the insert itself never runs under it. The thread's connection is fetched
    // inside the slot because the lookup has to happen on the thread that uses it.
    void slot_write(const QString &jid)
    {
        { QMutexLocker gate(&g_writeGate); }
        QMutexLocker locker(&m_mutex);
        DBSql::run(DB::getBasicInfoThreadDB(),
                   QStringLiteral("INSERT INTO deletedfriendnew (jid) VALUES (?)"), { jid });
    }
};

namespace {

TestWriter *g_lastWriter = nullptr;

// count(*) yields one row even for an empty table, so 0 means no rows, while -1 means that the
// query returned nothing at all.
int rowCount(const QString &path)
{
    const QStringList rows
        = DBTestKit::rows(path, QStringLiteral("SELECT count(*) FROM deletedfriendnew"));
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

// Sorted by name, so two files can be compared as whole lists whatever order their tables were
// created in.
QStringList tables(const QString &path)
{
    return DBTestKit::rows(path,
                           QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "ORDER BY name"));
}

} // namespace

class TestDbOpenClose : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    // For userA this gives root/userA/basicInfo.db, the layout openDB is expected to follow.
    QString userPath(const QString &user) const
    {
        return m_root + QLatin1Char('/') + user + QStringLiteral("/basicInfo.db");
    }

private slots:
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        // The data tag keeps the rows of a data-driven test in separate folders, so files made by
        // one row cannot affect the next. Without a data row the tag is null and adds nothing.
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                          + QString::fromLatin1(QTest::currentDataTag()));
        m_env->signIn(QStringLiteral("userA"), m_root);
    }

    void cleanup()
    {
        m_env.reset();
        // The factory is set through a static call and outlives the environment, so it is cleared
        // here; otherwise later tests would go on creating TestWriter objects.
        DB::setBasicInfoWorkerFactory(nullptr);
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::BasicInfoFile);
    }

    void withoutCreateFlagNothingIsMade_data()
    {
        QTest::addColumn<bool>("makeDir");
        QTest::newRow("no directory") << false;
        QTest::newRow("no file") << true;
    }

    void withoutCreateFlagNothingIsMade()
    {
        QFETCH(bool, makeDir);
        const QString dir = m_root + QStringLiteral("/userA");
        if (makeDir)
            QVERIFY(QDir().mkpath(dir));
        QVERIFY(!DB::openDB(QStringLiteral("userA"), m_root, false));
        // The folder may exist afterwards only if the test made it, so a refused opening must not
        // leave an empty user folder behind.
        QCOMPARE(QFileInfo(dir).isDir(), makeDir);
        QVERIFY(!QFileInfo::exists(userPath(QStringLiteral("userA"))));
        QVERIFY(!m_env->context()->getBasicInfoDb());
        QVERIFY(!m_env->context()->getDBConnectPool());
    }

    // An empty id would make the root shared by every user the user's folder.
    void emptyUserIdIsRefused_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("with the create flag") << true;
        QTest::newRow("without it, a file in the root") << false;
    }

    void emptyUserIdIsRefused()
    {
        QFETCH(bool, create);
        const QString rootFile = m_root + QStringLiteral("/basicInfo.db");
        // With an empty id the user's path collapses to this file in the root. Having it there
        // shows that the id is refused even when a file could be opened without the create flag.
        if (!create)
            QVERIFY(!DBTestKit::sqlite3(rootFile, QStringLiteral("CREATE TABLE kept (a INT);"))
                         .isNull());
        const QStringList before = QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        DBTestKit::LogCapture::start(m_env->context());
        // Starts as true so that the check below passes only if openDB really returned false.
        bool opened = true;
        const QStringList log = DBTestKit::LogCapture::capture(
            [&] { opened = DB::openDB(QString(), m_root, create); });
        QVERIFY(!opened);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(QLatin1String("user id is empty")), qPrintable(log.first()));
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!m_env->context()->getBasicInfoDb());
        QVERIFY(!m_env->context()->getDBConnectPool());
        // A loginInfo table next to "kept" would mean that the login step had run on the root's
        // file.
        if (!create)
            QCOMPARE(tables(rootFile), QStringList { "kept" });
    }

    void withoutCreateFlagOnlyTheLoginStepRuns()
    {
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/userA")));
        QVERIFY(!DBTestKit::sqlite3(userPath(QStringLiteral("userA")),
                                    QStringLiteral("CREATE TABLE kept (a INT);"))
                     .isNull());
        // Succeeds without the create flag because the file is already there. Of the schema just
        // loginInfo is added, and the existing table stays.
        QVERIFY(DB::openDB(QStringLiteral("userA"), m_root, false));
        QCOMPARE(tables(userPath(QStringLiteral("userA"))), (QStringList { "kept", "loginInfo" }));
        QVERIFY(m_env->context()->getDBConnectPool());
    }

    // Opening user B closes A first; B gets the full schema, which a cache
    // still describing A would have withheld.
    void anotherUserClosesTheFirst()
    {
        QVERIFY(DB::openDB(QStringLiteral("userA"), m_root, true));
        const QString nameA = DB::getBasicInfoDB().connectionName();
        DBConnectPool *poolA = m_env->context()->getDBConnectPool();
        QVERIFY(poolA);
        // Asks about a table while A is open, so that a cache of table names has something about A
        // to hold when B is opened.
        QVERIFY(DB::isTableExist(QStringLiteral("latestfriendnew")));

        m_env->signIn(QStringLiteral("userB"), m_root);
        QVERIFY(DB::openDB(QStringLiteral("userB"), m_root, true));
        QVERIFY(!QSqlDatabase::connectionNames().contains(nameA));
        QVERIFY(DB::getBasicInfoDB().connectionName() != nameA);
        QCOMPARE(DB::getBasicInfoDB().databaseName(), userPath(QStringLiteral("userB")));
        // This thread's pooled connection went with A; the next one is B's.
        QCOMPARE(DB::getBasicInfoThreadDB().databaseName(), userPath(QStringLiteral("userB")));
        // The full number of tables after an opening with the create flag. It has to change
        // whenever the schema gains or loses a table.
        QCOMPARE(tables(userPath(QStringLiteral("userB"))).size(), 62);
        QCOMPARE(tables(userPath(QStringLiteral("userB"))),
                 tables(userPath(QStringLiteral("userA"))));
    }

    // Writes queued to the file's worker before a close all land in that
    // file; none queued afterwards lands anywhere.
    void queuedWritesLandBeforeTheFileCloses()
    {
        // The assignment's value is the new pointer, so the lambda both records the worker and
        // returns it.
        DB::setBasicInfoWorkerFactory([]() { return g_lastWriter = new TestWriter; });
        QVERIFY(DB::openDB(QStringLiteral("userA"), m_root, true));
        TestWriter *first = g_lastWriter;
        QVERIFY(first);
        // Attached while the thread is still running, since a spy counts just the signals sent
        // after it was made.
        QSignalSpy firstEnded(first->workerThread(), &QThread::finished);
        // The worker starts on its queue only once the settings name user B.
        g_writeGate.lock();
        for (int i = 0; i < 300; ++i)
            first->write(QStringLiteral("a%1").arg(i));

        m_env->signIn(QStringLiteral("userB"), m_root);
        // Has to come before openDB. Opening B waits for A's worker to finish its queue, and that
        // worker would be waiting for the gate, so neither could go on.
        g_writeGate.unlock();
        QVERIFY(DB::openDB(QStringLiteral("userB"), m_root, true));
        QCOMPARE(firstEnded.count(), 1);
        QVERIFY(g_lastWriter != first);
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::BasicInfoFile), 1);
        TestWriter *second = g_lastWriter;
        for (int i = 0; i < 200; ++i)
            second->write(QStringLiteral("b%1").arg(i));
        DB::closeAllDatabases();
        // The worker is still called after the close, here and in the loop below, so closing must
        // end its thread without destroying the object.
        QVERIFY(!second->isRunning());
        for (int i = 0; i < 50; ++i)
            second->write(QStringLiteral("late%1").arg(i));
        // Gives any late request that is waiting on this thread a chance to run before the rows
        // are counted, so a stray write shows up as more than 200 rows for B.
        QCoreApplication::processEvents();

        QCOMPARE(rowCount(userPath(QStringLiteral("userA"))), 300);
        QCOMPARE(rowCount(userPath(QStringLiteral("userB"))), 200);
        QVERIFY(!m_env->context()->getBasicInfoDb());
    }

    void closeAllWithNothingOpenOrTwice()
    {
        DB::closeAllDatabases();
        QVERIFY(!m_env->context()->getBasicInfoDb());
        QVERIFY(DB::openDB(QStringLiteral("userA"), m_root, true));
        // Both names are saved while the file is open, because the handles no longer lead to them
        // after the close.
        const QString name = DB::getBasicInfoDB().connectionName();
        const QString pooled = DB::getBasicInfoThreadDB().connectionName();
        QVERIFY(pooled.startsWith(QLatin1String("BasicInfoThread")));
        DB::closeAllDatabases();
        QVERIFY(!m_env->context()->getBasicInfoDb());
        QVERIFY(!QSqlDatabase::connectionNames().contains(name));
        QVERIFY(!QSqlDatabase::connectionNames().contains(pooled));
        QVERIFY(!DB::getBasicInfoDB().isValid());
        // Repeated closing, through either function, has to be harmless when nothing is open.
        DB::closeAllDatabases();
        DB::closeBasicInfoDB();
        QVERIFY(!m_env->context()->getBasicInfoDb());
        // The file opens again in the same process under a new name.
        QVERIFY(DB::openDB(QStringLiteral("userA"), m_root, false));
        QVERIFY(DB::getBasicInfoDB().isOpen());
    }
};

TOVANE_TEST_MAIN(TestDbOpenClose, QCoreApplication)
#include "tst_db_open_close.moc"
