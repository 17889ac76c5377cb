#include "core/cdbcheckthread.h"
#include "core/dbintegrity.h"
#include "core/timeoutscale.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>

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

// A value of 2 MB for every row: some milliseconds each, so that a check is
// stopped soon after its time or a cancel.
const QString kTwoMegabyteValues = QStringLiteral("length(hex(zeroblob(1000000 + b)))");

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

// Every file a check of `fileName` names its own in `dir`.
QStringList checkFiles(const QString &dir, const QString &fileName)
{
    return QDir(dir).entryList({ QLatin1Char('.') + fileName + QStringLiteral(".check-*") },
                               QDir::Hidden | QDir::Files | QDir::System, QDir::Name);
}

// The warnings Qt's SQL module gives while `work` runs, from any thread.
QStringList sqlWarningsOf(const std::function<void()> &work)
{
    static QMutex lock;
    static QStringList *caught = nullptr;
    QStringList warnings;
    {
        QMutexLocker locker(&lock);
        caught = &warnings;
    }
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
              QMutexLocker locker(&lock);
              if (caught && text.contains(QLatin1String("connection")))
                  caught->append(text);
          });
    work();
    qInstallMessageHandler(previous);
    QMutexLocker locker(&lock);
    caught = nullptr;
    return warnings;
}

// A writer on a connection of its own that commits one row every 10 ms
// until it is stopped; how many rows it wrote and how many writes failed.
class TickingWriter
{
public:
    explicit TickingWriter(const QString &path)
        : m_thread([this, path] { run(path); })
    {
    }
    ~TickingWriter() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int written() const { return m_written; }
    int failed() const { return m_failed; }

private:
    void run(const QString &path)
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr)
            != SQLITE_OK) {
            ++m_failed;
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 5000);
        // Its commits are short: the file is free between them.
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        while (!m_stop) {
            if (sqlite3_exec(db, "INSERT INTO t (v) VALUES ('ticking')", nullptr, nullptr,
                             nullptr)
                == SQLITE_OK)
                ++m_written;
            else
                ++m_failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sqlite3_close(db);
    }

    std::atomic<bool> m_stop { false };
    std::atomic<int> m_written { 0 };
    std::atomic<int> m_failed { 0 };
    std::thread m_thread;
};

} // namespace

Q_DECLARE_METATYPE(FileState)

// Checks the file args[0] with files limited to args[1] bytes, as on a full
// disk; prints the verdict. SIGXFSZ keeps its default action, ending the
// process: the check copies under the limit in any program.
TOVANE_CHILD_CASE(checkUnderSizeLimit)
{
    const rlim_t limit = args.value(1).toULongLong();
    const struct rlimit size { limit, limit };
    if (setrlimit(RLIMIT_FSIZE, &size) != 0)
        return 2;
    DBIntegrity integrity(1000, 60000);
    std::printf("verdict=%d\n", int(integrity.check(args.value(0), QStringLiteral("limited"))));
    std::fflush(stdout);
    return 0;
}

// Checks the file args[0] until it is killed.
TOVANE_CHILD_CASE(checkToBeKilled)
{
    DBIntegrity integrity(1000, 600000);
    integrity.check(args.value(0), QStringLiteral("killed"));
    return 3;
}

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
    // the run says it did not finish, and changes nothing. The second file
    // holds more work than even the unscaled bound allows (50,000 values of
    // 2 MB, each some milliseconds), in values short enough that only the
    // time bound can stop it: its answer shows the bound stopped it.
    void costlySchemasAreNotAnswered_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("values past the longest") << "length(hex(zeroblob(60000000 + b)))" << 20;
        QTest::newRow("values within it, for many rows") << kTwoMegabyteValues << 50000;
    }

    void costlySchemasAreNotAnswered()
    {
        QFETCH(QString, cost);
        QFETCH(int, rowCount);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("costly"));
        makeFile(dir + QStringLiteral("/basicInfo.db"), FileState::Intact);
        makeCostlyFile(dir + QStringLiteral("/localDataNew.db"), cost, rowCount);
        const QStringList before = DBTestKit::folderSnapshot(dir);
        QList<int> signalled;
        runCheck(dir, QString(), true, &signalled);
        QCOMPARE(signalled, QList<int> { CDBCheckThread::kResultUnfinished });
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A cancelled check stops at once, long before its own bound (600 s,
    // or the end of its 30 s wait for a held file: within half of it here,
    // whatever the machine's load), and still ends its run with one result:
    // not finished.
    void cancelStopsTheCheck_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("a costly check") << false << 600000 / 2;
        QTest::newRow("the wait for a held file") << true << 30000 / 2;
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
            makeCostlyFile(path, kTwoMegabyteValues, 50000);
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

    // A copy the disk refuses to take says nothing of the file: the check is
    // unfinished, never "damaged", and leaves nothing beside the file.
    void copyTheDiskRefuses_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("no room at all") << 0;
        QTest::newRow("room for a part of the copy") << 64 * 1024;
    }

    void copyTheDiskRefuses()
    {
        QFETCH(int, limit);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("full"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeFile(path, FileState::Intact);
        QVERIFY(QFileInfo(path).size() > 2 * 64 * 1024);
        const QStringList before = DBTestKit::folderSnapshot(dir);
        const TestSupport::ChildResult result = TestSupport::runChild(
            QStringLiteral("checkUnderSizeLimit"), { path, QString::number(limit) });
        QVERIFY2(!result.crashed, result.standardError.constData());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(TestSupport::parseKeyValueLines(result.standardOutput).value("verdict"),
                 QString::number(DBIntegrity::Unfinished));
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A check killed while it reads leaves its copy; the next check of the
    // file removes it, and nothing of another name.
    void leftoversOfAKilledCheckGo()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("killed"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeCostlyFile(path, kTwoMegabyteValues, 50000);
        std::unique_ptr<QProcess> child(
            TestSupport::startChild(QStringLiteral("checkToBeKilled"), { path }));
        QVERIFY(child);
        QTRY_VERIFY_WITH_TIMEOUT(!checkFiles(dir, QStringLiteral("basicInfo.db")).isEmpty(),
                                 60000);
        child->kill();
        QVERIFY(child->waitForFinished(30000));
        const QStringList left = checkFiles(dir, QStringLiteral("basicInfo.db"));
        QVERIFY(!left.isEmpty());
        // Files a check does not make, under names close to its own.
        const QStringList others { ".basicInfo.db.check-ABC", ".basicInfo.db.check-ABCDEF.bak",
                                   "x.basicInfo.db.check-ABCDEF", "basicInfo.db.check-ABCDEF",
                                   ".basicInfo.db.check-ABCDEF-journal.old" };
        for (const QString &name : others) {
            QFile file(dir + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The file itself is sound by now, and small.
        QVERIFY(QFile::remove(path));
        makeFile(path, FileState::Intact);
        QList<int> signalled;
        runCheck(dir, QString(), true, &signalled);
        qInfo("left by the killed check: %s", qPrintable(left.join(QLatin1Char(' '))));
        QCOMPARE(signalled, QList<int> { 0 });
        QStringList expected = others;
        expected.sort();
        QCOMPARE(QDir(dir).entryList({ QStringLiteral("*basicInfo.db.check-*") },
                                     QDir::Hidden | QDir::Files, QDir::Name),
                 expected);
    }

    // Two runs at once, round after round, both waiting on a held file at the
    // same moment: each answers for itself on connections of its own, which
    // it closes, and neither leaves a copy.
    void twoChecksAtOnce()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("twice"));
        makeFile(dir + QStringLiteral("/basicInfo.db"), FileState::Intact);
        makeFile(dir + QStringLiteral("/localDataNew.db"), FileState::PageOverwritten);
        QList<int> first;
        QList<int> second;
        const QStringList warnings = sqlWarningsOf([&] {
            for (int round = 0; round < 3; ++round) {
                ExclusiveHolder holder(dir + QStringLiteral("/basicInfo.db"));
                QVERIFY(holder.held());
                QPointer<CDBCheckThread> one = startCheck(dir, &first);
                QPointer<CDBCheckThread> other = startCheck(dir, &second);
                QTest::qWait(200);
                holder.release();
                QTRY_VERIFY_WITH_TIMEOUT(one.isNull() && other.isNull(), 120000);
            }
        });
        QCOMPARE(warnings, QStringList());
        QCOMPARE(first, (QList<int> { 2, 2, 2 }));
        QCOMPARE(second, (QList<int> { 2, 2, 2 }));
        QStringList open;
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name.contains(QLatin1String("check")))
                open << name;
        QCOMPARE(open, QStringList());
        QCOMPARE(checkFiles(dir, QStringLiteral("basicInfo.db")), QStringList());
        QCOMPARE(checkFiles(dir, QStringLiteral("localDataNew.db")), QStringList());
    }

    // A file written every 10 ms keeps restarting the copy: it is checked
    // within a wait a user can bear (here a fraction of the bound, 600 s
    // unscaled), not stopped by the bound; its writer goes on writing.
    void aFileWrittenEvery10ms()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("ticking"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        QDir().mkpath(dir);
        DBTestKit::sqlite3(path, QStringLiteral(
                                     "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                                     "CREATE INDEX t_v ON t(v);"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 30000) INSERT INTO t SELECT i, "
                                     "hex(randomblob(60)) FROM n;"));
        TickingWriter writer(path);
        QTRY_VERIFY(writer.written() > 0);
        QElapsedTimer timer;
        timer.start();
        QList<int> signalled;
        runCheck(dir, QString(), true, &signalled);
        const qint64 elapsed = timer.elapsed();
        const int writtenDuringTheCheck = writer.written();
        writer.stop();
        qInfo("checked in %lld ms, answer %s, %d rows written, %d writes failed", elapsed,
              qPrintable(QString::number(signalled.value(0, 99))), writtenDuringTheCheck,
              writer.failed());
        QCOMPARE(signalled, QList<int> { 0 });
        QCOMPARE(writer.failed(), 0);
        // Well inside the check's bound of 600 s, scaled.
        QVERIFY2(elapsed < TimeoutScale::scaled(600000) * 5 / 6,
                 qPrintable(QString::number(elapsed)));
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
