/*
 * Checks what DBSession does when it opens the session file of a user who may still have an older
 * basicInfo.db: it makes the tables, copies the old session rows and leaves a seed row in
 * last_time where no time came along. Tests first put files into a chosen state, then open, and
 * compare the files by path. The kill test runs the child case below as a second process, which
 * reports its progress on stdout. The worker factory and the workers are static state that
 * outlives a test, so cleanup() resets them.
 */
#include "core/appcontext.h"
#include "core/db.h"
#include "core/dblasttime.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "sessions/dbsession.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

#include <csignal>
#include <memory>

namespace {

// atList is left out, as verifyTakenOver() expects it to be NULL in the new file instead of
// comparing it. The list is queried in both files, so a column can stand here only if both have
// it.
const QStringList kSessionColumns {
    "sessionId", "localDelete", "serverDelete", "localRead", "serverRead", "localReadStatus",
    "serverReadStatus", "archSeq", "startSeq", "endSeq", "maxSeq", "recall", "noticeid",
    "noticestatus"
};

// Every value of a table as SQL literals, so NULL, '' and types compare.
QStringList quotedRows(const QString &path, const QString &table, const QStringList &columns,
                       const QString &order)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << QStringLiteral("quote(%1)").arg(column);
    // The fixed order makes row n of one file line up with row n of the other.
    return DBTestKit::rows(path, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                     .arg(quoted.join(QLatin1Char(',')), table, order));
}

QStringList attachedSchemas()
{
    QStringList names;
    // Attachments belong to a connection, so this asks the one DBSession itself uses. Column 1 is
    // the schema name; an old file still attached would add a name next to main. A failed query
    // gives an empty list, which doesn't pass for main alone either.
    QSqlQuery query(DBSession::getDB());
    if (DBSql::exec(query, QStringLiteral("PRAGMA database_list")))
        while (query.next())
            names << query.value(1).toString();
    return names;
}

qint64 sizeOf(const QString &path)
{
    // QFileInfo gives 0 for a file that does not exist, so a positive size also proves that it is
    // there.
    return QFileInfo(path).size();
}

} // namespace

// Opens the session file of a user whose old basicInfo.db is large and
// reports when the copy is under way (the new file grows past the schema),
// so that the parent can kill it in the middle.
TOVANE_CHILD_CASE(sessionTakeOverToBeKilled)
{
    DBTestKit::Environment env;
    env.signIn(QStringLiteral("u1"), args.value(0));
    env.makePool();
    const QString target = env.sessionPath();
    // openSessionDB() keeps this thread busy until the copy is over, so a second thread watches
    // the size. It takes the path by value and builds a new QFileInfo on each pass, because one
    // object may keep the size it read first.
    std::unique_ptr<QThread> watcher(QThread::create([target]() {
        while (QFileInfo(target).size() < 4 * 1024 * 1024)
            QThread::usleep(500);
        // Output to a pipe is held back in a buffer; without the flush the parent might see the
        // line only at exit, too late to kill.
        std::fputs("copy began\n", stdout);
        std::fflush(stdout);
    }));
    watcher->start();
    DBSession::openSessionDB(QStringLiteral("u1"), args.value(0));
    // Tells the parent that the copy is complete and a kill would prove nothing.
    std::fputs("copy ended\n", stdout);
    std::fflush(stdout);
    // A QThread must not be destroyed while it runs. The watcher ends once the file has reached 4
    // MiB, so the old file has to be large enough to get it there.
    watcher->wait();
    // Reached only without a kill. The exit is then a normal one, which the parent's check for
    // CrashExit rejects.
    return 3;
}

class TestDbSessionFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Handed to the child process as well, so that both work on the same user's files.
    QString m_root;

    QString sessionPath() const { return m_env->sessionPath(); }
    QString oldPath() const { return m_env->basicInfoPath(); }

    void makeOldFile()
    {
        // SQLite creates a missing file but not a missing directory.
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DBTestKit::runFixture(oldPath(), QStringLiteral("old_takeover.sql")));
    }

    // User and root have to be those of signIn() in init(), as the paths that get compared come
    // from the environment.
    void open() { DBSession::openSessionDB(QStringLiteral("u1"), m_root); }

    // Every session table of the new file holds the old file's rows.
    void verifyTakenOver(const QString &allSession)
    {
        // Comparing quoted values shows a NULL turned into '' or a number turned into text, which
        // plain output could blur.
        QCOMPARE(quotedRows(sessionPath(), QStringLiteral("message_session"), kSessionColumns,
                            QStringLiteral("sessionId")),
                 quotedRows(oldPath(), QStringLiteral("message_session"), kSessionColumns,
                            QStringLiteral("sessionId")));
        // The count of 3 also rules out that the comparison above passed on two empty tables.
        QCOMPARE(DBTestKit::rows(sessionPath(),
                                 QStringLiteral("SELECT count(*) FROM message_session WHERE atList "
                                                "IS NULL")),
                 QStringList { "3" });
        // The caller supplies the all_session time, since it depends on the old file:
        // 1600000000000 when that had the row, empty for the seed. The session_set row is expected
        // in both cases.
        QCOMPARE(DBTestKit::rows(sessionPath(),
                                 QStringLiteral("SELECT * FROM last_time ORDER BY sessionId")),
                 (QStringList { "all_session|" + allSession, "session_set|1600000000001" }));
        for (const char *table : { "message_unread_session", "sessionsinsidegroup",
                                   "sessionsetting", "sessiongroups" }) {
            // SELECT * compares by position, so both files need the same columns in the same order
            // here.
            const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table);
            QCOMPARE(DBTestKit::rows(sessionPath(), select), DBTestKit::rows(oldPath(), select));
        }
        // Two empty tables would compare equal too, so one of the four is counted as well.
        QCOMPARE(DBTestKit::rows(sessionPath(), QStringLiteral("SELECT count(*) FROM sessiongroups")),
                 QStringList { "1" });
    }

private slots:
    // The session file stays unopened here: each test first puts its files in place, as the
    // opening is what is being tested.
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        DBTestKit::LogCapture::start(m_env->context());
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        m_env->makePool();
    }

    void cleanup()
    {
        // Closing the file leaves its worker alive, as freshFile() shows, and the factory is
        // static. Both have to go, or the next test would start with this one's writer.
        m_env.reset();
        DBSession::setSessionWorkerFactory(nullptr);
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::SessionFile);
    }

    // Without an old file: the committed schema and the seed row.
    void freshFile()
    {
        // Set before open(), because opening starts the worker that the count of 1 below looks
        // for.
        DBSession::setSessionWorkerFactory([]() {
            return new DBTestKit::RowWriter(DBOperateThreadBase::SessionFile,
                                            &DBSession::getThreadDB,
                                            QStringLiteral("message_unread_session"),
                                            QStringLiteral("sessionId"));
        });
        open();
        QVERIFY(DBTestKit::matchesGolden(QStringLiteral("sessionmanager.schema"),
                                         DBTestKit::schemaOf(sessionPath())));
        // quote() shows that the seed time is the empty text and not NULL.
        QCOMPARE(DBTestKit::rows(sessionPath(),
                                 QStringLiteral("SELECT sessionId, quote(lastTime) FROM last_time")),
                 QStringList { "all_session|''" });
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::SessionFile), 1);
        QCOMPARE(m_env->context()->getSessionDb()->databaseName(), sessionPath());
        QVERIFY(DBSession::isTableExist(QStringLiteral("sessiongroups")));
        // The column is written atList elsewhere, so the capitals check that names match without
        // regard to case.
        QVERIFY(DBSession::isColumnExist(QStringLiteral("message_session"),
                                         QStringLiteral("ATLIST")));
        QVERIFY(!DBSession::isIndexExist(QStringLiteral("message_session"),
                                         QStringLiteral("_index1")));
        // Closing takes the database out of the context but leaves the worker running. The second
        // close finds nothing open and has to cope with that.
        DBSession::closeSessionDB();
        QVERIFY(!m_env->context()->getSessionDb());
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::SessionFile), 1);
        DBSession::closeSessionDB();
    }

    // The old rows arrive value for value; the old "all_session" is kept, or
    // the seed written when the old file had none.
    void takeOver_data()
    {
        // The flags say whether the old file keeps its all_session row and whether a zero-byte
        // session file exists before the opening. Such a file holds no rows, so it must not stop
        // the copy.
        QTest::addColumn<bool>("oldAllSession");
        QTest::addColumn<bool>("emptyFileFirst");
        QTest::newRow("old file with its time row") << true << false;
        QTest::newRow("old file without it") << false << false;
        QTest::newRow("zero-byte file made before") << true << true;
    }

    void takeOver()
    {
        QFETCH(bool, oldAllSession);
        QFETCH(bool, emptyFileFirst);
        makeOldFile();
        // A DELETE prints nothing, so success shows as an empty text and failure as a null one.
        if (!oldAllSession)
            QVERIFY(!DBTestKit::sqlite3(oldPath(),
                                        QStringLiteral("DELETE FROM last_time WHERE sessionId = "
                                                       "'all_session';"))
                         .isNull());
        // The end of the block closes the file, leaving zero bytes on disk before DBSession opens
        // it.
        if (emptyFileFirst) {
            QFile empty(sessionPath());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        // A copy that works writes no log line, so silence is part of the expected result.
        const QStringList log = DBTestKit::LogCapture::capture([this]() { open(); });
        QVERIFY2(log.isEmpty(), qPrintable(log.join(QStringLiteral(" / "))));
        verifyTakenOver(oldAllSession ? QStringLiteral("1600000000000") : QString());
        // Nothing but main may stay attached once the copy is done.
        QCOMPARE(attachedSchemas(), QStringList { "main" });
        // A later opening takes nothing more.
        DBSession::closeSessionDB();
        open();
        verifyTakenOver(oldAllSession ? QStringLiteral("1600000000000") : QString());
    }

    // A failure on the third copied row leaves the file with the seed alone
    // and one ERROR line, so the session time is kept from the start; the
    // next opening copies everything, the old time in the seed's place.
    void failedTakeOverRollsBack()
    {
        makeOldFile();
        // This opening serves to create the real tables. The script below empties them again, so
        // the next opening finds a file without rows and tries the copy anew.
        open();
        DBSession::closeSessionDB();
        // The trigger counts the rows already there: 0 and 1 let the first two in, 2 aborts the
        // third. The failure thus comes when part of the work is done.
        QVERIFY(!DBTestKit::sqlite3(sessionPath(),
                                    QStringLiteral(
                                        "DELETE FROM last_time; DELETE FROM message_session; "
                                        "DELETE FROM message_unread_session; "
                                        "DELETE FROM sessionsinsidegroup; DELETE FROM sessiongroups; "
                                        "DELETE FROM sessionsetting; "
                                        "CREATE TRIGGER third BEFORE INSERT ON message_session "
                                        "WHEN (SELECT count(*) FROM message_session) >= 2 "
                                        "BEGIN SELECT RAISE(ABORT, 'third row refused'); END;"))
                     .isNull());
        const QStringList log = DBTestKit::LogCapture::capture([this]() { open(); });
        QCOMPARE(log.size(), 1);
        // The line has to name the old file and carry the database's own text, here the trigger's
        // message.
        QVERIFY2(log.first().startsWith(QStringLiteral("DBSession::importFromBasicInfo(),ERROR:"))
                     && log.first().contains(oldPath())
                     && log.first().contains(QStringLiteral("third row refused")),
                 qPrintable(log.first()));
        // message_session held two copied rows when the trigger fired; a count of 0 shows that
        // they were undone.
        for (const char *table : { "message_session", "message_unread_session",
                                   "sessionsinsidegroup", "sessiongroups", "sessionsetting" })
            QCOMPARE(DBTestKit::rows(sessionPath(),
                                     QStringLiteral("SELECT count(*) FROM %1").arg(table)),
                     QStringList { "0" });
        // The seed has to be there despite the failure, so it can't be part of what is rolled
        // back.
        QCOMPARE(DBTestKit::rows(sessionPath(),
                                 QStringLiteral("SELECT sessionId, quote(lastTime) FROM last_time")),
                 QStringList { "all_session|''" });
        QCOMPARE(attachedSchemas(), QStringList { "main" });
        // The first sync's time is kept and read back at the next start.
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("-1"));
        DBLastTime::updateLastTime(QStringLiteral("1700000000000"));
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("1700000000000"));
        DBSession::closeSessionDB();
        // The trigger still stands, so this opening can't complete a copy. The saved time has to
        // outlive it all the same.
        open();
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("1700000000000"));
        DBSession::closeSessionDB();
        // verifyTakenOver() expects the old 1600000000000 at the end, so the newer time is removed
        // before the last opening.
        QVERIFY(!DBTestKit::sqlite3(sessionPath(), QStringLiteral("DELETE FROM last_time;"))
                     .isNull());

        DBSession::closeSessionDB();
        // With the trigger gone, all three old rows can go in.
        QVERIFY(!DBTestKit::sqlite3(sessionPath(), QStringLiteral("DROP TRIGGER third;")).isNull());
        open();
        verifyTakenOver(QStringLiteral("1600000000000"));
    }

    // A file that holds rows of its own takes nothing, but is upgraded.
    void fileWithRowsTakesNothing()
    {
        makeOldFile();
        // A narrow table with one row: enough to count as a file with rows, yet without atList and
        // the other later columns.
        QVERIFY(!DBTestKit::sqlite3(sessionPath(),
                                    QStringLiteral("CREATE TABLE message_session (sessionId "
                                                   "VARCHAR(40) primary key, localDelete TEXT); "
                                                   "INSERT INTO message_session VALUES ('own', "
                                                   "'1');"))
                     .isNull());
        open();
        // The single row shows that the old file's three were not merged in. That atList can be
        // queried at all shows that the opening added it, NULL for the row already there.
        QCOMPARE(DBTestKit::rows(sessionPath(),
                                 QStringLiteral("SELECT sessionId, quote(atList) FROM "
                                                "message_session")),
                 QStringList { "own|NULL" });
        // The time is the seed's empty one and not the old 1600000000000, so last_time isn't
        // copied either.
        QCOMPARE(DBTestKit::rows(sessionPath(), QStringLiteral("SELECT * FROM last_time")),
                 QStringList { "all_session|" });
        QCOMPARE(DBTestKit::rows(sessionPath(),
                                 QStringLiteral("SELECT count(*) FROM message_unread_session")),
                 QStringList { "0" });
    }

    // Killed in the middle of the copy: the file stays sound, holds none of
    // the copied rows, and the next opening copies all of them.
    void killedDuringTakeOver()
    {
        QVERIFY(QDir().mkpath(m_env->userDir()));
        // Each of the 300000 rows carries 80 + 120 hex digits, about 60 MB in all. The child
        // reports at 4 MiB, some 7 percent of that, which leaves room to kill it before the copy
        // ends.
        QVERIFY(!DBTestKit::sqlite3(
                     oldPath(),
                     QStringLiteral(
                         "CREATE TABLE message_session (sessionId VARCHAR(40) primary key, "
                         "localDelete TEXT, recall TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 300000) INSERT INTO message_session SELECT 's' || i, "
                         "hex(randomblob(40)), hex(randomblob(60)) FROM n;"))
                     .isNull());
        std::unique_ptr<QProcess> child(
            TestSupport::startChild(QStringLiteral("sessionTakeOverToBeKilled"), { m_root }));
        QVERIFY(child);
        QByteArray output;
        // Ends at the first report or when the child is gone. The wait is limited to a second so
        // that a child that dies without output is noticed.
        while (!output.contains("copy") && child->state() == QProcess::Running) {
            child->waitForReadyRead(1000);
            output += child->readAllStandardOutput();
        }
        // Rejects a run in which the child finished first or never got as far as copying.
        QVERIFY2(output.contains("copy began") && !output.contains("copy ended"),
                 output.constData());
        ::kill(pid_t(child->processId()), SIGKILL);
        QVERIFY(child->waitForFinished(60000));
        // Qt reports a process ended by a signal as CrashExit, so this confirms that the kill came
        // before a normal exit.
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);

        // SQLite drops an unfinished transaction when the file is next read, so this looks at the
        // state a later start would find.
        QCOMPARE(DBTestKit::sqlite3(sessionPath(), QStringLiteral("PRAGMA integrity_check;\n")),
                 QStringLiteral("ok\n"));
        // The query works only if the table exists, so the schema was in place before the copy was
        // cut off.
        QCOMPARE(DBTestKit::rows(sessionPath(), QStringLiteral("SELECT count(*) FROM message_session")),
                 QStringList { "0" });
        // The old file has to survive the kill, as the next opening copies from it.
        QVERIFY(sizeOf(oldPath()) > 0);
        open();
        // The full count also shows that an old file with a single three-column table is enough
        // for the copy.
        QCOMPARE(DBTestKit::rows(sessionPath(), QStringLiteral("SELECT count(*) FROM message_session")),
                 QStringList { "300000" });
    }
};

TOVANE_TEST_MAIN(TestDbSessionFile, QCoreApplication)
#include "tst_db_session_file.moc"
