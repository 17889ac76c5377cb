/*
 * Tests what DBDuuMsg::openDuuDB leaves in the duu file: a fresh schema, the rows taken over from
 * the older basic-info file, or an upgrade of a file that already has rows. init gives each case,
 * and each data row, a signed-in environment with a directory of its own. A case then lays out
 * files on disk, calls open() and reads the rows back from the path through DBTestKit instead of
 * DBDuuMsg. Closing and opening again shows whether a second open finds the file settled.
 */
#include "core/appcontext.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "settings/usersettingdata.h"
#include "testmain.h"
#include "urgent/dbduumsg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>

namespace {

// The columns copied as they are (the three flags are repaired).
const QStringList kCopiedColumns {
    "sessionId", "createrJid", "createrNickName", "type", "msgContent", "fileList", "picList",
    "audioName", "readSeq", "maxSeq", "time", "ackUserIdList", "unAckUserIdList", "isRecv",
    "newReplyTime", "pcLink", "operatorIds", "isAtMyFlag", "updateTime", "methods", "buttons",
    "requestId", "memberlist", "buttonAcked", "level"
};

// quote() turns each value into an SQL literal, so NULL, '', '1' and 1 stay four different texts
// and a change of type in the copy shows up. The order by sessionId makes the lists of two files
// comparable row by row.
QStringList quotedDuuRows(const QString &path)
{
    QStringList quoted;
    for (const QString &column : kCopiedColumns)
        quoted << QStringLiteral("quote(%1)").arg(column);
    return DBTestKit::rows(path, QStringLiteral("SELECT %1 FROM duumsginfo ORDER BY sessionId")
                                     .arg(quoted.join(QLatin1Char(','))));
}

QStringList duuSchemas()
{
    QStringList names;
    QSqlQuery query(DBDuuMsg::getDuuDB());
    if (DBSql::exec(query, QStringLiteral("PRAGMA database_list")))
        while (query.next())
            names << query.value(1).toString();
    return names;
}

} // namespace

class TestDbDuuFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString duuPath() const { return m_env->duuPath(); }
    QString oldPath() const { return m_env->basicInfoPath(); }
    void open() { DBDuuMsg::openDuuDB(QStringLiteral("u1"), m_root); }

    // mkpath comes first because SQLite creates a missing file but not a missing directory. A
    // failing QVERIFY returns from this helper only; the calling case is marked failed but goes
    // on.
    void makeOldFile()
    {
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DBTestKit::runFixture(oldPath(), QStringLiteral("old_takeover.sql")));
    }

    void verifyTakenOver()
    {
        QCOMPARE(quotedDuuRows(duuPath()), quotedDuuRows(oldPath()));
        // The flags need literal values because the import may change them, so a comparison with
        // the old file would not do. The quotes in '0' and '1' show that they are stored as text,
        // and deleteSeqs stays NULL in rows taken over.
        QCOMPARE(DBTestKit::rows(duuPath(),
                                 QStringLiteral("SELECT sessionId, quote(isMyAckFlag), "
                                                "quote(category), quote(replied), "
                                                "quote(deleteSeqs) FROM duumsginfo ORDER BY 1")),
                 (QStringList { "d1|'0'|'0'|'0'|NULL", "d2|'1'|'1'|'1'|NULL", "d3|'0'|'0'|'0'|NULL" }));
        QCOMPARE(DBTestKit::rows(duuPath(), QStringLiteral("SELECT * FROM last_time")),
                 QStringList { "myDuuMsg_version|42" });
        QCOMPARE(DBTestKit::rows(duuPath(), QStringLiteral("SELECT * FROM duumsgfileoinfo")),
                 QStringList { "file1|/tmp/a b.txt" });
    }

private slots:
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        DBTestKit::LogCapture::start(m_env->context());
        // The data tag is part of the name so that the two rows of takeOver get separate
        // directories; without data the tag is null and adds nothing.
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                          + QString::fromLatin1(QTest::currentDataTag()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        m_env->makePool();
    }

    // The worker factory is set through a static call and does not belong to m_env, so the one
    // from freshFile has to be taken back here before the next case. QtTest calls cleanup after a
    // failed case too.
    void cleanup()
    {
        m_env.reset();
        DBDuuMsg::setDuuWorkerFactory(nullptr);
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::DuuFile);
    }

    // A fresh file: the committed schema, no row anywhere, and nothing
    // written into the session file.
    void freshFile()
    {
        DBDuuMsg::setDuuWorkerFactory([]() {
            return new DBTestKit::RowWriter(DBOperateThreadBase::DuuFile, &DBDuuMsg::getDuuDB,
                                            QStringLiteral("duumsgfileoinfo"),
                                            QStringLiteral("fileId"));
        });
        // A session file of zero bytes gives the size check below its meaning: a single table
        // written by SQLite would make it at least one page long.
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QFile sessionFile(m_env->sessionPath());
        QVERIFY(sessionFile.open(QIODevice::WriteOnly));
        sessionFile.close();
        open();
        QVERIFY(DBTestKit::matchesGolden(QStringLiteral("duuinfo.schema"),
                                         DBTestKit::schemaOf(duuPath())));
        QCOMPARE(DBTestKit::rows(duuPath(), QStringLiteral("SELECT count(*) FROM last_time")),
                 QStringList { "0" });
        QCOMPARE(QFileInfo(m_env->sessionPath()).size(), qint64(0));
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::DuuFile), 1);
        QVERIFY(DBDuuMsg::isIndexExist(QStringLiteral("duumsginfo"), QStringLiteral("_index2")));
        DBDuuMsg::closeDuuDB();
        QVERIFY(!m_env->context()->getDuuDb());
    }

    // To SQLite a zero-byte file is a valid empty database, so a file that merely exists must
    // still receive the old rows.
    void takeOver_data()
    {
        QTest::addColumn<bool>("emptyFileFirst");
        QTest::newRow("new file") << false;
        QTest::newRow("zero-byte file made before") << true;
    }

    // The old rows arrive value for value, their NULL flags repaired; the
    // session file's rows stay behind.
    void takeOver()
    {
        QFETCH(bool, emptyFileFirst);
        makeOldFile();
        if (emptyFileFirst) {
            QFile empty(duuPath());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        const QStringList log = DBTestKit::LogCapture::capture([this]() { open(); });
        QVERIFY2(log.isEmpty(), qPrintable(log.join(QStringLiteral(" / "))));
        verifyTakenOver();
        // The old file must not stay attached to the connection once its rows are copied.
        QCOMPARE(duuSchemas(), QStringList { "main" });
        // The second open meets a file that has rows by now, so nothing may be doubled, lost or
        // changed.
        DBDuuMsg::closeDuuDB();
        open();
        verifyTakenOver();
    }

    // An import that breaks off halfway must leave all three tables empty, so that a later open
    // can start over and succeed.
    void failedTakeOverRollsBack()
    {
        makeOldFile();
        // Only the id is given, which makes four old rows together with d1 to d3 of the fixture.
        QVERIFY(!DBTestKit::sqlite3(oldPath(),
                                    QStringLiteral("INSERT INTO duumsginfo (sessionId) VALUES "
                                                   "('d4');"))
                     .isNull());
        open();
        DBDuuMsg::closeDuuDB();
        // The first open made the tables; emptying them lets the next open import again. The
        // trigger lets two rows in and refuses the third. ABORT undoes only the statement that hit
        // it, so rows copied into the other tables by earlier statements would remain without a
        // rollback of the whole import.
        QVERIFY(!DBTestKit::sqlite3(duuPath(),
                                    QStringLiteral(
                                        "DELETE FROM last_time; DELETE FROM duumsginfo; "
                                        "DELETE FROM duumsgfileoinfo; "
                                        "CREATE TRIGGER third BEFORE INSERT ON duumsginfo "
                                        "WHEN (SELECT count(*) FROM duumsginfo) >= 2 "
                                        "BEGIN SELECT RAISE(ABORT, 'third row refused'); END;"))
                     .isNull());
        const QStringList log = DBTestKit::LogCapture::capture([this]() { open(); });
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral("DBDuuMsg::importFromBasicInfo(),ERROR:"))
                     && log.first().contains(QStringLiteral("third row refused")),
                 qPrintable(log.first()));
        for (const char *table : { "last_time", "duumsginfo", "duumsgfileoinfo" })
            QCOMPARE(DBTestKit::rows(duuPath(), QStringLiteral("SELECT count(*) FROM %1").arg(table)),
                     QStringList { "0" });
        DBDuuMsg::closeDuuDB();
        QVERIFY(!DBTestKit::sqlite3(duuPath(), QStringLiteral("DROP TRIGGER third;")).isNull());
        open();
        QCOMPARE(DBTestKit::rows(duuPath(), QStringLiteral("SELECT count(*) FROM duumsginfo")),
                 QStringList { "4" });
    }

    // A file with rows of its own takes nothing; it gains `deleteSeqs`, its
    // NULL flags read 0, and a missing file table is not made.
    void fileWithRowsIsUpgradedOnly()
    {
        // The old file is present on purpose: its rows could be taken, so their absence below
        // means something.
        makeOldFile();
        QVERIFY(!DBTestKit::sqlite3(duuPath(),
                                    QStringLiteral("CREATE TABLE duumsginfo (sessionId "
                                                   "VARCHAR(100) primary key, isMyAckFlag "
                                                   "VARCHAR(10), category VARCHAR(10), replied "
                                                   "VARCHAR(10)); INSERT INTO duumsginfo VALUES "
                                                   "('own', NULL, NULL, '1');"))
                     .isNull());
        open();
        // Only NULL is repaired: two flags become 0, while replied keeps its 1.
        QCOMPARE(DBTestKit::rows(duuPath(),
                                 QStringLiteral("SELECT sessionId, isMyAckFlag, category, "
                                                "replied, quote(deleteSeqs) FROM duumsginfo")),
                 QStringList { "own|0|0|1|NULL" });
        QCOMPARE(DBTestKit::rows(duuPath(),
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE name = "
                                                "'duumsgfileoinfo'")),
                 QStringList());
        // The count can be read only if last_time exists, so open() made this table but left out
        // the old file's row with version 42.
        QCOMPARE(DBTestKit::rows(duuPath(), QStringLiteral("SELECT count(*) FROM last_time")),
                 QStringList { "0" });
    }
};

TOVANE_TEST_MAIN(TestDbDuuFile, QCoreApplication)
#include "tst_db_duu_file.moc"
