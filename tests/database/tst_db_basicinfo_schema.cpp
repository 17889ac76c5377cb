/*
 * Opens basicInfo.db through DB and reads the file back through DBTestKit, so that what DB reports
 * is held against what is on disk. The environment signs u1 in before a test, but the opening is
 * left to the test itself, as some need to see the state before it. The first tests check what an
 * opening creates and that further openings leave it alone. The later ones check the questions DB
 * answers about tables, columns and indexes, which come from a cache filled by DB::loadTableSql
 * or, when that cache is empty, from the file.
 */
#include "core/appcontext.h"
#include "core/db.h"
#include "dbtestkit.h"
#include "testmain.h"
#include "testpaths.h"
#include "workers/dboperatethreadbase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Gives an empty text when the file can't be opened. The caller therefore checks for empty first,
// so a missing golden file fails there and not as a puzzling difference in the schema.
QString golden()
{
    QFile file(TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/database/basicinfo.schema"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A worker the opener makes, to count them.
class IdleWorker : public DBOperateThreadBase
{
public:
    // Registers under BasicInfoFile, the same kind that liveWorkerCount and retireWorkersOf are
    // asked about below. It adds no work of its own.
    IdleWorker()
        : DBOperateThreadBase(BasicInfoFile)
    { }
};

} // namespace

class TestDbBasicInfoSchema : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Kept because openDB must get the same root that signIn got; otherwise the paths m_env gives
    // would not be those of the opened file.
    QString m_root;

private slots:
    void initTestCase()
    {
        // Set once, before any opening, and left in place for the whole run. Each call makes a new
        // worker, so an opening that called it again without need would show in the live count.
        DB::setBasicInfoWorkerFactory([]() { return new IdleWorker; });
    }

    void init()
    {
        // The order matters: the log capture needs the environment's context, and both stand
        // before the sign-in and any opening.
        m_env = std::make_unique<DBTestKit::Environment>();
        DBTestKit::LogCapture::start(m_env->context());
        // The name is that of the test function without its data row, so the seven rows of scans
        // ask for the same directory. Each needs a file without the table uml, as its CREATE TABLE
        // fails on one that has it.
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(QStringLiteral("u1"), m_root);
    }

    void cleanup()
    {
        m_env.reset();
        // Workers left over from one test would be counted in the next, and
        // secondOpeningChangesNothing expects exactly one.
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::BasicInfoFile);
    }

    // A first sign-in: directory and file are made and the pass gives the
    // committed schema, the first rows, and nothing in the session file.
    void freshFileGetsTheFullSchema()
    {
        // The sign-in alone must not make the directory, or the checks after the opening would not
        // show that openDB made it.
        QVERIFY(!QFileInfo::exists(m_env->userDir()));
        QStringList log;
        bool opened = false;
        // Only the opening runs inside the capture, so the list compared at the end holds none of
        // the lines later queries might log.
        log = DBTestKit::LogCapture::capture(
            [&]() { opened = DB::openDB(QStringLiteral("u1"), m_root, true); });
        QVERIFY(opened);
        QVERIFY(QFileInfo(m_env->basicInfoPath()).isFile());

        const QString schema
            = DBTestKit::sqlite3(m_env->basicInfoPath(), QStringLiteral(".schema\n"));
        // TOVANE_WRITE_GOLDEN=1 rewrites the golden file from this run (review the diff).
        if (qEnvironmentVariableIsSet("TOVANE_WRITE_GOLDEN")) {
            // The block ends before golden() reads the file again: the QFile closes there and its
            // text is flushed. A rewriting run then goes on to compare the schema with the text it
            // just wrote.
            QFile file(
                TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/database/basicinfo.schema"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(schema.toUtf8());
        }
        QVERIFY(!golden().isEmpty());
        QCOMPARE(schema, golden());

        const QStringList tables = DBTestKit::rows(
            m_env->basicInfoPath(),
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QCOMPARE(tables.size(), 62);
        for (const char *absent : { "localfileinfo", "applicationrecommendnew",
                                    "applicationrolerelationnew", "applicationroleversionnew" })
            QVERIFY2(!tables.contains(QLatin1String(absent)), absent);
        // SQLite keeps no sql text for the indexes it makes itself for PRIMARY KEY and UNIQUE, so
        // the NULL test leaves just those made by a CREATE INDEX.
        QCOMPARE(DBTestKit::rows(m_env->basicInfoPath(),
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'index' AND sql IS NOT NULL ORDER BY name")),
                 (QStringList { "dingmsginfo_index1", "dingmsginfo_index2",
                                "mucmembers_index_roomJid_memberJid", "mucrecord_index_roomJid" }));

        // The empty values are empty texts, not NULL.
        const auto rowsOf = [this](const char *select) {
            return DBTestKit::rows(m_env->basicInfoPath(), QString::fromLatin1(select));
        };
        // The typeof field at the end tells an empty text from a NULL, which can look the same in
        // a joined row. Here it also shows that -1 is stored as text and not as a number.
        QCOMPARE(rowsOf("SELECT *, typeof(lastTime) FROM dingmsglasttime"),
                 QStringList { "all_dingsession|-1|text" });
        QCOMPARE(rowsOf("SELECT *, typeof(version) FROM cloudimgversion"),
                 QStringList { "u1||text" });
        QCOMPARE(rowsOf("SELECT *, typeof(version) FROM promotionimgversion"),
                 QStringList { "u1||text" });
        QCOMPARE(rowsOf("SELECT *, typeof(concernjids) FROM myconcernjidlist"),
                 QStringList { "u1|0||text" });
        QVERIFY(DBTestKit::rows(m_env->basicInfoPath(), QStringLiteral("SELECT * FROM last_time"))
                    .isEmpty());

        // The session file's time mark is its own opener's to seed: the pass
        // neither makes that file nor logs a failure to reach it.
        QVERIFY(!QFileInfo::exists(m_env->sessionPath()));
        // With the create flag the message file opens too.
        QCOMPARE(QDir(m_env->userDir()).entryList(QDir::Files),
                 (QStringList { "basicInfo.db", "localDataNew.db" }));
        // The whole list is compared, so one extra line, such as a logged failure, is enough to
        // fail. The order also fixes that the message file is opened before DB::createTable logs.
        QCOMPARE(log,
                 (QStringList { " DB::openDB", " DBMsgRecord::initOpenMsgDataBase:begin",
                                " DBMsgRecord::initOpenMsgDataBase:1",
                                " DBMsgRecord::isExistTable:begin",
                                " DBMsgRecord::isExistTable:end",
                                " DBMsgRecord::initOpenMsgDataBase:end",
                                " DBMsgRecord::initOpenMsgDataBase", " DB::createTable" }));
    }

    void secondOpeningChangesNothing()
    {
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
        // A dump holds both the CREATE statements and the rows, so comparing two of them catches a
        // changed table as well as a row seeded twice.
        const QString dump = DBTestKit::sqlite3(m_env->basicInfoPath(), QStringLiteral(".dump\n"));
        const QString name = DB::getBasicInfoDB().connectionName();
        const auto *pool = m_env->context()->getDBConnectPool();
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::BasicInfoFile), 1);

        // Opened again with and without the create flag: neither may change the file, the
        // connection name, the pool or the number of workers.
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, false));
        QCOMPARE(DBTestKit::sqlite3(m_env->basicInfoPath(), QStringLiteral(".dump\n")), dump);
        QCOMPARE(DB::getBasicInfoDB().connectionName(), name);
        QCOMPARE(m_env->context()->getDBConnectPool(), pool);
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::BasicInfoFile), 1);
    }

    // The three tables no step makes come from their own operations, once.
    void tablesOutsideThePass()
    {
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
        for (int round = 0; round < 2; ++round) {
            DB::createApplicationRecommendNewTable();
            DB::createApplicationRoleRelationNewTable();
            DB::createApplicationRoleVersionNewTable();
            // Reads the table texts anew, so the second round of creations runs with a cache taken
            // from a file that already has the three tables.
            DB::loadTableSql();
        }
        QCOMPARE(DBTestKit::rows(m_env->basicInfoPath(),
                                 QStringLiteral("SELECT name FROM pragma_table_info("
                                                "'applicationroleversionnew')")),
                 (QStringList { "roleid", "popularversion", "commonversion", "recommendversion" }));
        // The pattern finds the three tables made here and two that the pass makes,
        // applicationinfonew among them, which gives 5.
        QCOMPARE(DBTestKit::rows(m_env->basicInfoPath(),
                                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name "
                                                "LIKE 'application%new'")),
                 QStringList { "5" });
        QVERIFY(!DB::createSchemaStep(0));
        QVERIFY(!DB::createSchemaStep(60));
    }

    void scans_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("tableFound");
        QTest::addColumn<bool>("columnFound");
        QTest::newRow("exact") << "localfriendNew"
                               << "namePY" << true << true;
        QTest::newRow("ascii case") << "localfriendNew"
                                    << "NAMEPY" << true << true;
        // The letters of name stand inside namePY, so a plain search of the CREATE text would find
        // them. Only a whole column name counts.
        QTest::newRow("inside a longer name") << "localfriendNew"
                                              << "name" << true << false;
        QTest::newRow("inside the type") << "localfriendNew"
                                         << "VARCHAR" << true << false;
        // Table names are compared with their case, unlike column names. A table that is not found
        // makes the column answer false too.
        QTest::newRow("table case") << "LOCALFRIENDNEW"
                                    << "jid" << false << false;
        QTest::newRow("unknown table") << "nosuchtable"
                                       << "jid" << false << false;
        // Case is ignored for ASCII letters only, as SQLite does it: the column is ä, so asking
        // for Ä finds nothing.
        QTest::newRow("non-ascii case")
            << QStringLiteral("uml") << QStringLiteral("Ä") << true << false;
    }

    // The cached and the queried answers agree.
    void scans()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, tableFound);
        QFETCH(bool, columnFound);
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
        QVERIFY(!DBTestKit::sqlite3(m_env->basicInfoPath(),
                                    QStringLiteral("CREATE TABLE uml (\"ä\" INT);"))
                     .isNull());
        // The table uml was added behind DB's back after the opening, so the cache must be read
        // again before it can answer for it.
        DB::loadTableSql();
        QCOMPARE(DB::isTableExist(table), tableFound);
        QCOMPARE(DB::isColumnExist(table, column), columnFound);
        DB::closeBasicInfoDB(); // empties the cache: the next answers are queried
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, false));
        QCOMPARE(DB::isTableExist(table), tableFound);
        QCOMPARE(DB::isColumnExist(table, column), columnFound);
    }

    // A cache that holds other tables answers false for one it lacks.
    void cacheWithoutTheTable()
    {
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
        QVERIFY(!DBTestKit::sqlite3(m_env->basicInfoPath(),
                                    QStringLiteral("CREATE TABLE late (a INT);"))
                     .isNull());
        // The file has the table by now, but a filled cache is not backed up by a query. Code that
        // adds a table by another way must call loadTableSql before it asks.
        QVERIFY(!DB::isTableExist(QStringLiteral("late")));
        QVERIFY(!DB::isColumnExist(QStringLiteral("late"), QStringLiteral("a")));
        DB::loadTableSql();
        QVERIFY(DB::isTableExist(QStringLiteral("late")));
        QVERIFY(DB::isColumnExist(QStringLiteral("late"), QStringLiteral("a")));
        // The table name and the second argument together make the index name. mucrecord gives
        // mucrecord_index_roomJid, which exists; mucmembers gives only the beginning of
        // mucmembers_index_roomJid_memberJid, and a beginning does not count.
        QVERIFY(DB::isIndexExist(QStringLiteral("mucrecord"), QStringLiteral("_index_roomJid")));
        QVERIFY(!DB::isIndexExist(QStringLiteral("mucmembers"), QStringLiteral("_index_roomJid")));
    }
};

TOVANE_TEST_MAIN(TestDbBasicInfoSchema, QCoreApplication)
#include "tst_db_basicinfo_schema.moc"
