// The database core as sign-in uses it: DB::openDB with the schema pass on a
// fresh file, against the baseline of the same tables, indexes and seed rows
// made raw in one transaction on a new file; on an up-to-date file and on an
// older file that needs upgrades; DBConnectPool::getConnection from several
// threads at once; the take-over of an older basicInfo.db's sessions and
// urgent messages by sessionManager.db and duuInfo.db, and the integrity check
// of a large file, each against the same statements run raw through the
// sqlite3 C API on a copy in the same run, the sides alternating round by
// round. The figures with a baseline also print a MARK line. No argument: 5
// rounds, take-over of 2,000 rows, a check of a 22 MB file; --full: 20
// openings, 10,000 rows, a 112 MB file; --smoke: a brief run.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/cdbcheckthread.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "records/account/loginuserinfo.h"
#include "sessions/dbsession.h"
#include "settings/usersettingdata.h"
#include "testpaths.h"
#include "urgent/dbduumsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a run cannot bend a measurement.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Points the account and the three database paths at the folder root/user. It goes before each
// opening and names the same user as that opening, so that the settings and the opened folder
// agree. It creates nothing on disk.
void signIn(AppContext &context, UserSettingData &settings, const QString &root,
            const QString &user)
{
    context.getLoginUserInfo()->userId = user;
    const QString dir = root + QLatin1Char('/') + user;
    settings.strBasicInfoDb = QFileInfo(dir + QStringLiteral("/basicInfo.db")).absoluteFilePath();
    settings.strSessionManagerDb
        = QFileInfo(dir + QStringLiteral("/sessionManager.db")).absoluteFilePath();
    settings.strLocalDataDb
        = QFileInfo(dir + QStringLiteral("/localDataNew.db")).absoluteFilePath();
}

// An older file from the upgrade fixture of the tests.
bool makeOldFile(const QString &path)
{
    QFile script(
        TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/database/fixtures/old_basicinfo.sql"));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    // SQLite creates a file that is not there but not its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(path).path());
    bool ok = true;
    {
        // The connection has a name of its own, which keeps it apart from those of the code under
        // test. The braces end the life of the handle and its queries before removeDatabase, which
        // needs a connection that nothing uses any more.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        ok = db.open();
        // The script is cut only where a semicolon ends a line, so one in the middle of a line
        // does not split a statement. Comment lines are dropped from each piece, and a piece with
        // nothing else in it comes out blank and is skipped.
        for (const QString &statement : QString::fromUtf8(script.readAll()).split(";\n")) {
            QString sql;
            for (const QString &line : statement.split(QLatin1Char('\n')))
                if (!line.startsWith(QLatin1String("--")))
                    sql += line + QLatin1Char('\n');
            // Once a statement has failed, ok stays false and the rest are passed over, so the
            // caller learns of a half-made file.
            if (ok && !sql.trimmed().isEmpty())
                ok = QSqlQuery(db).exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    return ok;
}

// What a fresh file holds, as statements: its tables and indexes in the order
// they were made, then its rows.
struct FreshContent
{
    // The order matters when they are run again: an index can only be made once its table exists.
    QStringList definitions;
    QList<QPair<QString, QVariantList>> rows; // insert statement, values
};

// Reads a file that openDB made back into statements, so the baseline follows the schema and seed
// rows by itself when they change.
FreshContent readFreshContent(const QString &path)
{
    FreshContent content;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        db.setDatabaseName(path);
        db.open();
        QStringList tables;
        QSqlQuery schema(db);
        // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE have no sql text. They are
        // left out here and come back on their own when the tables are made. The order by rowid
        // gives the order of creation.
        schema.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                   "WHERE sql IS NOT NULL ORDER BY rowid"));
        while (schema.next()) {
            content.definitions << schema.value(2).toString();
            // Tables and indexes both go into the definitions, but only tables have rows to read.
            if (schema.value(0).toString() == QLatin1String("table"))
                tables << schema.value(1).toString();
        }
        for (const QString &table : qAsConst(tables)) {
            QSqlQuery rows(db);
            // The name is quoted, so a table called like a keyword still works.
            rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            while (rows.next()) {
                const QSqlRecord record = rows.record();
                QVariantList values;
                QStringList marks;
                for (int i = 0; i < record.count(); ++i) {
                    values << record.value(i);
                    marks << QStringLiteral("?");
                }
                // One ? for each column: a table of three gives VALUES (?,?,?). No column names
                // are needed, since SELECT * returns the values in the order the table declares
                // them.
                content.rows.append({ QStringLiteral("INSERT INTO \"%1\" VALUES (%2)")
                                          .arg(table, marks.join(QLatin1Char(','))),
                                      values });
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
    return content;
}

// The baseline: a new file made from `content` in one transaction.
bool makeRaw(const QString &path, const FreshContent &content)
{
    bool ok = true;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        // SQLite takes CREATE statements into a transaction too, so tables, indexes and rows reach
        // the disk with one commit. The path has to be new, because the CREATE statements fail
        // where the tables exist.
        ok = db.open() && db.transaction();
        for (const QString &sql : content.definitions)
            ok = ok && QSqlQuery(db).exec(sql);
        for (const auto &row : content.rows) {
            // A new query for each row, since the next row may belong to another table and so need
            // another INSERT.
            QSqlQuery insert(db);
            ok = ok && insert.prepare(row.first);
            for (const QVariant &value : row.second)
                insert.addBindValue(value);
            ok = ok && insert.exec();
        }
        // After a failure the commit is skipped, and closing the connection then rolls back what
        // was done.
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

void report(const char *what, const std::vector<double> &ms)
{
    std::printf("DB::openDB, %s: p50 %.2f ms, p90 %.2f ms (%zu openings)\n", what,
                percentile(ms, 0.5), percentile(ms, 0.9), ms.size());
}


// Statements run raw on one file through the C API; false on the first error.
bool runRaw(const QString &path, const QStringList &statements)
{
    // sqlite3_open usually sets the handle even when it fails, and sqlite3_close accepts a null
    // one, so the close below stands on every path.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    for (const QString &statement : statements) {
        if (!ok)
            break;
        ok = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr)
            == SQLITE_OK;
    }
    // Closing rolls back a transaction left open by a statement that failed between BEGIN and
    // COMMIT.
    sqlite3_close(db);
    return ok;
}

// An older basicInfo.db with `rows` sessions and `rows` urgent messages.
bool makeTakeOverSource(const QString &path, int rows)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString count = QString::number(rows);
    // The recursive query counts from 1 to `rows`, which gives the sessions s1, s2 and so on, and
    // the messages d1, d2. The tables have 14 and 7 columns, and the raw take-over copies them
    // with SELECT *, so their number and order have to fit its column lists. category and
    // isMyAckFlag are NULL in each message, which gives the later UPDATEs rows to change.
    return runRaw(path, {
        QStringLiteral("CREATE TABLE last_time (sessionId VARCHAR(40) primary key, lastTime "
                       "VARCHAR(20))"),
        QStringLiteral("INSERT INTO last_time VALUES ('all_session', '1'), ('myDuuMsg_version', "
                       "'2')"),
        QStringLiteral("CREATE TABLE message_session (sessionId VARCHAR(40) primary key, "
                       "localDelete TEXT, serverDelete TEXT, localRead TEXT, serverRead TEXT, "
                       "localReadStatus TEXT, serverReadStatus TEXT, archSeq VARCHAR(20), "
                       "startSeq VARCHAR(20), endSeq VARCHAR(20), maxSeq VARCHAR(20), recall "
                       "TEXT, noticeid VARCHAR(100), noticestatus INT)"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
            + count
            + QStringLiteral(") INSERT INTO message_session SELECT 's' || i, '1-9', '', '5', "
                             "'6', 'a', 'b', '1', '2', '3', '4', '', 'n', 0 FROM n"),
        QStringLiteral("CREATE TABLE duumsginfo (sessionId VARCHAR(100) primary key, createrJid "
                       "VARCHAR(100), msgContent TEXT, isMyAckFlag VARCHAR(10), category "
                       "VARCHAR(10), replied VARCHAR(10), time VARCHAR(100))"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ")
            + count
            + QStringLiteral(") INSERT INTO duumsginfo SELECT 'd' || i, 'u', hex(randomblob(80)), "
                             "NULL, NULL, '1', '2021' FROM n"),
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const bool full = size == BenchMark::Size::Full;
    const int rounds = full ? 20 : 5;
    const int threads = 8;
    // The number for each thread: 5,000 by default, which makes 40,000 over the 8 threads.
    const int requests = smoke ? 200 : full ? 20000 : 5000;

    QTemporaryDir dir;
    AppContext context;
    UserSettingData settings;
    LoginUserInfo account;
    // The context is given the addresses of these two locals, so they have to live as long as it
    // is used, which here is the rest of main.
    context.setUserSettings(&settings);
    context.setLoginUserInfo(&account);
    CommonFun::setAppContext(&context);
    const QString root = dir.path();

    // What a fresh file holds, for the baseline to make raw.
    signIn(context, settings, root, QStringLiteral("template"));
    // This opening is not timed. It makes a fresh basicInfo.db whose content the baseline then
    // copies.
    if (!DB::openDB(QStringLiteral("template"), root, true))
        return 1;
    // Closed first, so that readFreshContent looks at a finished file through a connection of its
    // own.
    DB::closeAllDatabases();
    const FreshContent content = readFreshContent(root + QStringLiteral("/template/basicInfo.db"));

    // Each side counts its own openings, so each one gets a new file: fresh0, fresh1 for openDB
    // and raw0.db, raw1.db for the baseline. A file used twice would already have its tables.
    int oursOpening = 0;
    int rawOpening = 0;
    std::vector<double> current;
    std::vector<double> old;
    bool ok = true;
    // In both sides the call stands before `&& ok`, so it still runs after an earlier failure and
    // its counter moves on. One failure is enough to keep ok false to the end.
    const AlternatingTimes fresh = alternateMs(
        rounds,
        [&] {
            DB::closeAllDatabases();
            // Reads the counter before openDB raises it, so the sign-in names the user that is
            // opened next. When the baseline comes first, the same sign-in is just repeated.
            signIn(context, settings, root, QStringLiteral("fresh%1").arg(oursOpening));
        },
        [&] { ok = DB::openDB(QStringLiteral("fresh%1").arg(oursOpening++), root, true) && ok; },
        [&] { ok = makeRaw(root + QStringLiteral("/raw%1.db").arg(rawOpening++), content) && ok; });
    DB::closeAllDatabases();
    if (!ok)
        return 1;
    for (int i = 0; i < rounds; ++i) {
        // The same users as in the rounds above, whose files now have the whole schema. What is
        // timed here is the pass that finds them up to date.
        const QString user = QStringLiteral("fresh%1").arg(i);
        signIn(context, settings, root, user);
        auto start = Clock::now();
        DB::openDB(user, root, true);
        // The time is taken before the close, so only the opening is counted.
        current.push_back(millisecondsSince(start));
        DB::closeAllDatabases();

        const QString oldUser = QStringLiteral("old%1").arg(i);
        signIn(context, settings, root, oldUser);
        // Built before the clock starts, so making the older file is not part of its upgrade time.
        if (!makeOldFile(root + QLatin1Char('/') + oldUser + QStringLiteral("/basicInfo.db")))
            return 1;
        start = Clock::now();
        DB::openDB(oldUser, root, true);
        old.push_back(millisecondsSince(start));
        DB::closeAllDatabases();
    }
    report("fresh file (all 62 tables)", fresh.ours);
    // The first number counts tables and indexes together, as read from the template file.
    std::printf("baseline, the same %d tables and indexes and %d rows made raw in one "
                "transaction: p50 %.2f ms; ratio openDB/raw %.2f\n",
                int(content.definitions.size()), int(content.rows.size()), fresh.baselineMedian(),
                fresh.ratio());
    BenchMark::figure("DB::openDB of a fresh file / the same schema and rows made raw, time",
                      fresh.ratio());
    report("up-to-date file", current);
    report("older file (columns, row fixes, index, local files moved)", old);

    // Contention: every thread asks for its three connections over and over.
    signIn(context, settings, root, QStringLiteral("fresh0"));
    DB::openDB(QStringLiteral("fresh0"), root, true);
    for (const QString &path : { settings.strSessionManagerDb, settings.strLocalDataDb }) {
        QFile file(path);
        // WriteOnly creates the file or cuts it to zero bytes. SQLite opens an empty file as a
        // database without tables, which is enough for timing connections.
        file.open(QIODevice::WriteOnly);
    }
    // One list for each thread, all in place before the threads start. A thread writes only to its
    // own, so no lock disturbs the timing.
    std::vector<std::vector<double>> latencies(threads);
    // A starting gate: each thread counts itself in and spins until all 8 are there, so the first
    // requests really meet. The number of workers has to equal `threads`, or the loop would never
    // end.
    std::atomic<int> ready { 0 };
    QList<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it. latencies and ready are
        // captured by reference and outlive the threads, which are waited for below.
        workers << QThread::create([t, requests, threads, &latencies, &ready] {
            ++ready;
            while (ready.load() < threads)
                QThread::yieldCurrentThread();
            std::vector<double> &mine = latencies[size_t(t)];
            // Space is set aside first, so the list does not have to grow and move between
            // requests.
            mine.reserve(size_t(requests));
            for (int i = 0; i < requests; ++i) {
                const auto start = Clock::now();
                // The argument runs through 0, 2, 3 and starts again; 1 is never asked for.
                const QSqlDatabase db = DBConnectPool::getConnection((i % 3 == 0) ? 0 : i % 3 + 1);
                mine.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                if (!db.isOpen())
                    std::printf("connection not open\n");
            }
        });
    }
    // The span for requests per second runs from before the first start to the end of the last
    // thread. It therefore includes the starting of the threads, the wait at the gate and the
    // first openings.
    const auto start = Clock::now();
    for (QThread *worker : qAsConst(workers))
        worker->start();
    for (QThread *worker : qAsConst(workers)) {
        // A QThread must not be deleted while it runs. After these waits the lists can also be
        // read without a lock.
        worker->wait();
        delete worker;
    }
    const double seconds = millisecondsSince(start) / 1000.0;
    std::vector<double> all;
    for (const auto &mine : latencies)
        all.insert(all.end(), mine.begin(), mine.end());
    std::printf("DBConnectPool::getConnection, %d threads: p50 %.1f us, p99 %.1f us, "
                "%.0f requests/s (first request of a thread opens the file)\n",
                threads, percentile(all, 0.5), percentile(all, 0.99), all.size() / seconds);

    DB::closeAllDatabases();

    // Take-over of an older file's sessions and urgent messages: every round
    // takes over a copy of the same older file, ours in a user folder of its
    // own, the raw statements in a folder of their own.
    const int takeOverRows = smoke ? 200 : full ? 10000 : 2000;
    // Only ever copied from, never opened by either side, so each round starts from the same rows.
    const QString sourcePath = root + QStringLiteral("/takeoversource/basicInfo.db");
    if (!makeTakeOverSource(sourcePath, takeOverRows))
        return 1;
    context.setDBConnectPool(new DBConnectPool);
    // Both sides of a round get fresh copies: prepared before the first side.
    int sidesPrepared = 0;
    QString user;
    QString rawDir;
    QString attach;
    const auto prepareTakeOver = [&] {
        DB::closeAllDatabases();
        if (!context.getDBConnectPool())
            context.setDBConnectPool(new DBConnectPool);
        // A round prepares twice, once for each side, and only the first of the two makes new
        // copies. The count goes 0, 1, 2, so the folders are takeover1, takeover3 and so on. It
        // runs on through both take-over cases, so no folder comes up twice.
        if (sidesPrepared++ % 2 == 1)
            return;
        // user, rawDir and attach are captured by reference, so the timed sides see the values of
        // the current round.
        user = QStringLiteral("takeover%1").arg(sidesPrepared);
        signIn(context, settings, root, user);
        const QString userDir = root + QLatin1Char('/') + user;
        rawDir = root + QStringLiteral("/raw-takeover%1").arg(sidesPrepared);
        // QFile::copy neither makes folders nor overwrites a file, so the folders have to exist
        // and be new.
        QDir().mkpath(userDir);
        QDir().mkpath(rawDir);
        QFile::copy(sourcePath, userDir + QStringLiteral("/basicInfo.db"));
        QFile::copy(sourcePath, rawDir + QStringLiteral("/basicInfo.db"));
        // The name given after AS is the one by which the raw statements address the older file;
        // main is the new file beside it.
        attach = QStringLiteral("ATTACH DATABASE '") + rawDir
            + QStringLiteral("/basicInfo.db' AS basicInfo");
    };
    const AlternatingTimes sessions = alternateMs(
        rounds, prepareTakeOver, [&] { DBSession::openSessionDB(user, root); },
        [&] {
            // The new message_session has atList, which the older one lacks, so the INSERT names
            // the 14 columns it fills and atList stays NULL. Of the two last_time rows only
            // all_session passes the filter. DETACH stands after COMMIT because SQLite refuses it
            // inside a transaction.
            ok = runRaw(rawDir + QStringLiteral("/sessionManager.db"),
                        { QStringLiteral("CREATE TABLE last_time (sessionId VARCHAR(40) primary "
                                         "key, lastTime VARCHAR(20))"),
                          QStringLiteral("CREATE TABLE message_session (sessionId VARCHAR(40) "
                                         "primary key, localDelete TEXT, serverDelete TEXT, "
                                         "localRead TEXT, serverRead TEXT, localReadStatus TEXT, "
                                         "serverReadStatus TEXT, archSeq VARCHAR(20), startSeq "
                                         "VARCHAR(20), endSeq VARCHAR(20), maxSeq VARCHAR(20), "
                                         "recall TEXT, noticeid VARCHAR(100), noticestatus INT, "
                                         "atList TEXT)"),
                          attach, QStringLiteral("BEGIN"),
                          QStringLiteral("INSERT INTO main.last_time SELECT * FROM "
                                         "basicInfo.last_time WHERE sessionId IN ('all_session', "
                                         "'session_set')"),
                          QStringLiteral("INSERT INTO main.message_session (sessionId, "
                                         "localDelete, serverDelete, localRead, serverRead, "
                                         "localReadStatus, serverReadStatus, archSeq, startSeq, "
                                         "endSeq, maxSeq, recall, noticeid, noticestatus) SELECT "
                                         "* FROM basicInfo.message_session"),
                          QStringLiteral("COMMIT"), QStringLiteral("DETACH DATABASE basicInfo") })
                && ok;
        });
    const AlternatingTimes duu = alternateMs(
        rounds, prepareTakeOver, [&] { DBDuuMsg::openDuuDB(user, root); },
        [&] {
            // The indexes exist before the copy, so they are kept up row by row. With 2,000
            // messages the first two UPDATEs change 2,000 rows each and the third none, since
            // replied is 1 throughout. deleteSeqs is not in the column list and stays NULL.
            ok = runRaw(rawDir + QStringLiteral("/duuInfo.db"),
                        { QStringLiteral("CREATE TABLE duumsginfo (sessionId VARCHAR(100) primary "
                                         "key, createrJid VARCHAR(100), msgContent TEXT, "
                                         "isMyAckFlag VARCHAR(10), category VARCHAR(10), replied "
                                         "VARCHAR(10), time VARCHAR(100), deleteSeqs TEXT)"),
                          QStringLiteral("CREATE INDEX duumsginfo_index1 on duumsginfo(sessionId)"),
                          QStringLiteral("CREATE INDEX duumsginfo_index2 on duumsginfo(time)"),
                          attach, QStringLiteral("BEGIN"),
                          QStringLiteral("INSERT INTO main.duumsginfo (sessionId, createrJid, "
                                         "msgContent, isMyAckFlag, category, replied, time) "
                                         "SELECT * FROM basicInfo.duumsginfo"),
                          QStringLiteral("UPDATE duumsginfo SET category = 0 WHERE category IS "
                                         "NULL"),
                          QStringLiteral("UPDATE duumsginfo SET isMyAckFlag = 0 WHERE isMyAckFlag "
                                         "IS NULL"),
                          QStringLiteral("UPDATE duumsginfo SET replied = 0 WHERE replied IS "
                                         "NULL"),
                          QStringLiteral("COMMIT"), QStringLiteral("DETACH DATABASE basicInfo") })
                && ok;
        });
    DB::closeAllDatabases();
    if (!ok) {
        std::fprintf(stderr, "bench_dbcore: the raw take-over failed\n");
        return 1;
    }
    // Kept as a string of its own because both reports use its c_str().
    const std::string rows = groupedCount(takeOverRows);
    reportTimes(formatted("take-over of %s sessions (opening included)", rows.c_str()).c_str(),
                formatted("session take-over / raw sqlite3, %s rows, time", rows.c_str()),
                sessions);
    reportTimes(
        formatted("take-over of %s urgent messages (opening included)", rows.c_str()).c_str(),
        formatted("urgent-message take-over / raw sqlite3, %s rows, time", rows.c_str()), duu);

    // The integrity check of a large file, and of a copy through the C API.
    const QString checkDir = root + QStringLiteral("/check");
    QDir().mkpath(checkDir);
    // The index t_v holds a second copy of each 500-byte blob, so 20,000 rows come to 20 MB of
    // blobs, and about 22 MB with the overhead of the pages.
    const int blobs = smoke ? 200 : full ? 100000 : 20000;
    runRaw(checkDir + QStringLiteral("/basicInfo.db"),
           { QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)"),
             QStringLiteral("CREATE INDEX t_v ON t(v)"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < ")
                 + QString::number(blobs)
                 + QStringLiteral(") INSERT INTO t SELECT i, randomblob(500) FROM n") });
    // Copied after runRaw has closed the file, so the copy is complete. Each side then checks a
    // file of its own with the same content.
    QFile::copy(checkDir + QStringLiteral("/basicInfo.db"), checkDir + QStringLiteral("/copy.db"));
    const AlternatingTimes check = alternateMs(
        rounds, [] {},
        [&] {
            CDBCheckThread checker;
            // The spy is connected before the check starts, so the signal is recorded however soon
            // it comes.
            QSignalSpy result(&checker, &CDBCheckThread::signal_dbCheckResult);
            checker.startCheck(checkDir, QString(), true);
            // Waits up to ten minutes. The result is read only when wait returned true, since an
            // empty spy has no first entry; 0 as the signal's first argument counts as success.
            ok = result.wait(600000) && result.first().first().toInt() == 0 && ok;
            // Lets the checker come to its end before it goes out of scope with the round.
            checker.wait();
        },
        [&] {
            ok = runRaw(checkDir + QStringLiteral("/copy.db"),
                        { QStringLiteral("PRAGMA integrity_check") })
                && ok;
        });
    if (!ok) {
        std::fprintf(stderr, "bench_dbcore: the integrity check failed\n");
        return 1;
    }
    // Decimal megabytes, rounded down by the integer division.
    const long long megabytes = QFileInfo(checkDir + QStringLiteral("/copy.db")).size() / 1000000;
    reportTimes(formatted("integrity check of a %lld MB file", megabytes).c_str(),
                formatted("integrity check / raw PRAGMA integrity_check, %lld MB, time", megabytes),
                check);

    // The pool was created in main with new and handed to the context. It is released while the
    // context is still in place.
    context.releaseDBConnectPool();
    // The context is a local of main, so the global pointer is cleared before it is destroyed.
    CommonFun::setAppContext(nullptr);
    return 0;
}
