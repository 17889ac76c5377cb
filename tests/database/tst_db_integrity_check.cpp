#include "core/cdbcheckthread.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <memory>

namespace {

// One file's state before the check.
enum class FileState { Intact, PageOverwritten, NotADatabase, Directory, Missing };

void makeFile(const QString &path, FileState state)
{
    QDir().mkpath(QFileInfo(path).path());
    switch (state) {
    case FileState::Missing:
        return;
    case FileState::Directory:
        QDir().mkpath(path);
        return;
    case FileState::NotADatabase: {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("this is a text file, not a database\n");
        return;
    }
    case FileState::Intact:
    case FileState::PageOverwritten:
        DBTestKit::sqlite3(path, QStringLiteral(
                                     "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                                     "CREATE INDEX t_v ON t(v);"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 400) INSERT INTO t SELECT i, "
                                     "hex(randomblob(100)) FROM n;"));
        if (state == FileState::PageOverwritten) {
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.seek(4096 * 3 + 100);
            file.write(QByteArray(2000, '\xa5'));
        }
        return;
    }
}

// A sound file whose index on an expression computes `cost` for every row
// it checks; the expression's value is the row's b, so the index made on b
// alone (making the file costs nothing) matches it.
void makeCostlyFile(const QString &path, const QString &cost, int rowCount)
{
    QDir().mkpath(QFileInfo(path).path());
    DBTestKit::sqlite3(path, QStringLiteral("CREATE TABLE t(a INTEGER PRIMARY KEY, b); "
                                            "CREATE INDEX costly ON t(b); "
                                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                            "i + 1 FROM n WHERE i < %1) INSERT INTO t SELECT i, "
                                            "i FROM n; PRAGMA writable_schema=ON; "
                                            "UPDATE sqlite_master SET sql = 'CREATE INDEX costly "
                                            "ON t(b + 0 * %2)' WHERE name = 'costly';\n")
                                 .arg(rowCount)
                                 .arg(cost));
}

// Another connection holding the file in an exclusive transaction until it
// goes or releases it.
class ExclusiveHolder
{
public:
    explicit ExclusiveHolder(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"))
            && QSqlQuery(db).exec(QStringLiteral("INSERT INTO t (v) VALUES ('held')"));
    }
    ~ExclusiveHolder()
    {
        release();
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    bool held() const { return m_held; }
    void release() { QSqlDatabase::database(kName, false).rollback(); }

private:
    const QString kName = QStringLiteral("holder");
    bool m_held = false;
};

} // namespace

Q_DECLARE_METATYPE(FileState)

class TestDbIntegrityCheck : public QObject
{
    Q_OBJECT

private:
    // Runs one check; the codes signalled, after the object has gone.
    void runCheck(const QString &dataPath, const QString &agentDir, bool notifyNormal,
                  QList<int> *codes)
    {
        QPointer<CDBCheckThread> check = new CDBCheckThread;
        connect(check, &CDBCheckThread::signal_dbCheckResult, this,
                [codes](int nResult) { *codes << nResult; });
        check->startCheck(dataPath, agentDir, notifyNormal);
        // It deletes itself once its thread has finished.
        QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), 120000);
    }

    // Starts a check of `dataPath` whose codes go to `codes`; the caller
    // waits for its end.
    QPointer<CDBCheckThread> startCheck(const QString &dataPath, QList<int> *codes)
    {
        QPointer<CDBCheckThread> check = new CDBCheckThread;
        connect(check, &CDBCheckThread::signal_dbCheckResult, this,
                [codes](int nResult) { *codes << nResult; });
        check->startCheck(dataPath, QString(), true);
        return check;
    }

    // Whether the check's copy of `fileName` is there: it is reading the file.
    static bool copying(const QString &dir, const QString &fileName)
    {
        return !QDir(dir)
                    .entryList({ QLatin1Char('.') + fileName + QStringLiteral(".check-*") },
                               QDir::Hidden | QDir::Files)
                    .isEmpty();
    }

private slots:
    void resultCodes_data()
    {
        QTest::addColumn<FileState>("basic");
        QTest::addColumn<FileState>("messages");
        QTest::addColumn<FileState>("agent");
        QTest::addColumn<QString>("agentDir");
        QTest::addColumn<bool>("notifyNormal");
        QTest::addColumn<QList<int>>("codes");
        const FileState ok = FileState::Intact;
        const QString agent = QStringLiteral("channel1");
        QTest::newRow("all intact") << ok << ok << ok << agent << true << QList<int> { 0 };
        QTest::newRow("all intact, no report wanted") << ok << ok << ok << agent << false
                                                      << QList<int>();
        QTest::newRow("all missing") << FileState::Missing << FileState::Missing
                                     << FileState::Missing << agent << true << QList<int> { 0 };
        QTest::newRow("basicInfo page overwritten")
            << FileState::PageOverwritten << ok << ok << agent << false << QList<int> { 1 };
        QTest::newRow("messages not a database")
            << ok << FileState::NotADatabase << ok << agent << true << QList<int> { 2 };
        QTest::newRow("agent file a directory")
            << ok << ok << FileState::Directory << agent << true << QList<int> { 3 };
        QTest::newRow("agent file not a database")
            << ok << ok << FileState::NotADatabase << agent << true << QList<int> { 3 };
        QTest::newRow("agent not looked for")
            << ok << ok << FileState::NotADatabase << QString() << true << QList<int> { 0 };
        QTest::newRow("both user files damaged, agent missing")
            << FileState::Directory << FileState::PageOverwritten << FileState::Missing << agent
            << true << QList<int> { 4 };
        QTest::newRow("basicInfo and agent damaged")
            << FileState::NotADatabase << ok << FileState::PageOverwritten << agent << true
            << QList<int> { 5 };
        QTest::newRow("messages and agent damaged")
            << ok << FileState::NotADatabase << FileState::NotADatabase << agent << true
            << QList<int> { 5 };
        QTest::newRow("all three damaged")
            << FileState::NotADatabase << FileState::PageOverwritten << FileState::Directory
            << agent << true << QList<int> { 5 };
    }

    // The code names exactly the damaged files; nothing is created or written.
    void resultCodes()
    {
        QFETCH(FileState, basic);
        QFETCH(FileState, messages);
        QFETCH(FileState, agent);
        QFETCH(QString, agentDir);
        QFETCH(bool, notifyNormal);
        QFETCH(QList<int>, codes);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("check"));
        makeFile(dir + QStringLiteral("/basicInfo.db"), basic);
        makeFile(dir + QStringLiteral("/localDataNew.db"), messages);
        makeFile(dir + QStringLiteral("/channel1/agentDataNew.db"), agent);
        const QStringList before = DBTestKit::folderSnapshot(dir);
        QList<int> signalled;
        runCheck(dir, agentDir, notifyNormal, &signalled);
        QCOMPARE(signalled, codes);
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A file held in another connection's exclusive transaction is waited
    // for and then checked, not reported damaged.
    void lockedFileIsWaitedFor()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("locked"));
        makeFile(dir + QStringLiteral("/basicInfo.db"), FileState::Intact);
        ExclusiveHolder holder(dir + QStringLiteral("/basicInfo.db"));
        QVERIFY(holder.held());
        QTimer::singleShot(500, this, [&holder]() { holder.release(); });
        QList<int> signalled;
        runCheck(dir, QString(), true, &signalled);
        QCOMPARE(signalled, QList<int> { 0 });
    }

    // What an index on an expression makes the check compute is bounded: a
    // value past the longest one, or a check past its time (600 s unscaled,
    // a hundredth here), stops it. Such a file is neither damaged nor sound:
    // the run says it did not finish, and changes nothing.
    void costlySchemasAreNotAnswered_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("values past the longest") << "length(hex(zeroblob(60000000 + b)))" << 20;
        QTest::newRow("values within it, for many rows")
            << "length(hex(zeroblob(30000000 + b)))" << 2000;
    }

    void costlySchemasAreNotAnswered()
    {
        QFETCH(QString, cost);
        QFETCH(int, rowCount);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("costly"));
        makeFile(dir + QStringLiteral("/basicInfo.db"), FileState::Intact);
        makeCostlyFile(dir + QStringLiteral("/localDataNew.db"), cost, rowCount);
        const QStringList before = DBTestKit::folderSnapshot(dir);
        QElapsedTimer timer;
        timer.start();
        QList<int> signalled;
        runCheck(dir, QString(), true, &signalled);
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(signalled, QList<int> { CDBCheckThread::kResultUnfinished });
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A cancelled check stops at once, long before its own bound (or the
    // end of its wait for a held file), and still ends its run with one
    // result: not finished.
    void cancelStopsTheCheck_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("a costly check") << false << 30000;
        QTest::newRow("the wait for a held file") << true << 2000;
    }

    void cancelStopsTheCheck()
    {
        QFETCH(bool, held);
        QFETCH(int, withinMs);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("cancel"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        if (held)
            makeFile(path, FileState::Intact);
        else
            makeCostlyFile(path, QStringLiteral("length(hex(zeroblob(30000000 + b)))"), 5000);
        std::unique_ptr<ExclusiveHolder> holder;
        if (held) {
            holder = std::make_unique<ExclusiveHolder>(path);
            QVERIFY(holder->held());
        }
        QList<int> signalled;
        QPointer<CDBCheckThread> check = startCheck(dir, &signalled);
        QTRY_VERIFY(copying(dir, QStringLiteral("basicInfo.db")));
        QElapsedTimer timer;
        timer.start();
        check->cancelCheck();
        QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), 120000);
        QVERIFY2(timer.elapsed() < withinMs, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(signalled, QList<int> { CDBCheckThread::kResultUnfinished });
    }

    // A file held past the busy wait was not checked: neither sound nor
    // damaged (scaled: the wait is 30 s unscaled).
    void heldFileIsNotCalledSound()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("held"));
        makeFile(dir + QStringLiteral("/basicInfo.db"), FileState::Intact);
        ExclusiveHolder holder(dir + QStringLiteral("/basicInfo.db"));
        QVERIFY(holder.held());
        QList<int> signalled;
        runCheck(dir, QString(), true, &signalled);
        QCOMPARE(signalled, QList<int> { CDBCheckThread::kResultUnfinished });
    }

    // Writers of a file being checked wait at most one step of its reading:
    // with a short busy time-out, each of their commits still lands.
    void writersAreNotFailedByTheCheck()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("writers"));
        const QString path = dir + QStringLiteral("/localDataNew.db");
        QDir().mkpath(dir);
        DBTestKit::sqlite3(path, QStringLiteral(
                                     "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                                     "CREATE INDEX t_v ON t(v);"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 60000) INSERT INTO t SELECT i, "
                                     "hex(randomblob(60)) FROM n;"));
        QSqlDatabase writer
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.setDatabaseName(path);
        writer.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        QVERIFY(writer.open());
        QList<int> signalled;
        QPointer<CDBCheckThread> check = startCheck(dir, &signalled);
        QTRY_VERIFY(copying(dir, QStringLiteral("localDataNew.db")));
        QStringList failures;
        for (int i = 0; i < 20; ++i) {
            QSqlQuery insert(writer);
            if (!insert.exec(QStringLiteral("INSERT INTO t (v) VALUES ('written')")))
                failures << insert.lastError().text();
        }
        QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), 120000);
        QCOMPARE(failures, QStringList());
        QCOMPARE(signalled, QList<int> { 0 });
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT count(*) FROM t WHERE v = 'written'")),
                 QStringList { "20" });
    }

    void resultCodeTable()
    {
        QCOMPARE(CDBCheckThread::resultCode(false, false, false), 0);
        QCOMPARE(CDBCheckThread::resultCode(true, false, false), 1);
        QCOMPARE(CDBCheckThread::resultCode(false, true, false), 2);
        QCOMPARE(CDBCheckThread::resultCode(false, false, true), 3);
        QCOMPARE(CDBCheckThread::resultCode(true, true, false), 4);
        QCOMPARE(CDBCheckThread::resultCode(true, false, true), 5);
        QCOMPARE(CDBCheckThread::resultCode(false, true, true), 5);
        QCOMPARE(CDBCheckThread::resultCode(true, true, true), 5);
    }
};

TOVANE_TEST_MAIN(TestDbIntegrityCheck, QCoreApplication)
#include "tst_db_integrity_check.moc"
