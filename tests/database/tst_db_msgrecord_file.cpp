/*
 * Runs DBMsgRecord against real SQLite files: a first opening, the upgrade of an older table,
 * reopening, failed openings, the list of known tables and the small SQL helpers. A test opens a
 * file through initOpenMsgDataBase, then checks the result from two sides, through the context's
 * connection and through DBTestKit helpers that take the file's path. A worker factory installed
 * once for the whole run records the newest worker in a file-level pointer, and tests compare that
 * pointer to learn whether an opening replaced the worker. The environment is rebuilt before a
 * test and torn down after it, so nothing read from it may be kept between tests.
 */
#include "core/appcontext.h"
#include "core/db.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "messages/dbmsgrecord.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <memory>

namespace {

// Overwritten whenever the factory runs, so it names just the newest worker. A test that needs the
// earlier one has to copy the pointer before the next opening.
DBTestKit::RowWriter *g_lastMessageWorker = nullptr;

// Gives a null string when no message database is open, which spares callers a null check. Two
// such strings compare equal, so a test that relies on a name should also check that it is not
// empty.
QString connectionName(AppContext *context)
{
    return context->getMessageDb() ? context->getMessageDb()->connectionName() : QString();
}

// Masking with 0777 drops the file type bits, so a regular file whose st_mode is 0100600 gives
// 0600. A failed stat gives -1, which cannot equal any masked mode, so a missing file fails the
// comparison.
int fileMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class TestDbMsgRecordFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    // Read from the settings on each call instead of being stored. It has to be filled in by the
    // end of init, because the upgrade test writes its fixture to this path before any opening.
    QString messagePath() const { return m_env->settings()->strLocalDataDb; }

private slots:
    void initTestCase()
    {
        // Installed once and not removed by cleanup, so it stays in force for all the tests here.
        // Without it g_lastMessageWorker would stay null and the worker checks would have nothing
        // to compare.
        DBMsgRecord::setMessageWorkerFactory([]() {
            g_lastMessageWorker = new DBTestKit::RowWriter(
                DBOperateThreadBase::MessageRecordFile, &DBMsgRecord::getThreadDB,
                QStringLiteral("msgrecord"), QStringLiteral("id"));
            return g_lastMessageWorker;
        });
    }

    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        // Needs the context of the environment built just above, and has to run before a test
        // calls LogCapture::capture.
        DBTestKit::LogCapture::start(m_env->context());
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        m_env->makePool();
    }

    void cleanup()
    {
        // The environment goes first, then the workers of this file kind are retired. Clearing the
        // pointer last keeps the next test from comparing against a worker of this one.
        m_env.reset();
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::MessageRecordFile);
        g_lastMessageWorker = nullptr;
    }

    // A fresh user directory: folder and owner-only file made, `msgrecord`
    // as committed with its one chat-and-time index, one worker.
    void freshDirectoryGetsFileAndTable()
    {
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        QVERIFY(m_env->context()->getMessageDb());
        QVERIFY(m_env->context()->getMessageDb()->isOpen());
        QCOMPARE(fileMode(messagePath()), 0600);
        QVERIFY(DBTestKit::matchesGolden(QStringLiteral("msgrecord.schema"),
                                         DBTestKit::schemaOf(messagePath())));
        // SQLite stores a null sql for the indexes it makes itself for PRIMARY KEY and UNIQUE
        // constraints. The filter leaves those out, so the list holds just the indexes created by
        // a statement.
        QCOMPARE(DBTestKit::rows(messagePath(),
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'index' AND sql IS NOT NULL")),
                 QStringList { "idx_msgrecord_unique_jid_ztime" });
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::MessageRecordFile), 1);
    }

    void olderTableGainsSecurityColumn()
    {
        // SQLite creates a missing database file but not a missing folder, so the folder has to
        // exist before the fixture runs.
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DBTestKit::runFixture(messagePath(), QStringLiteral("old_msgrecord.sql")));
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        // typeof tells a stored integer 0 from a NULL or a text '0', so this checks that the rows
        // already in the file got a usable default: m1 reads back as "m1|0|integer".
        QCOMPARE(DBTestKit::rows(messagePath(),
                                 QStringLiteral("SELECT id, bIsSecurity, typeof(bIsSecurity) FROM "
                                                "msgrecord ORDER BY id")),
                 (QStringList { "m1|0|integer", "m2|0|integer" }));
        QVERIFY(DBMsgRecord::isColumnExist(QStringLiteral("msgrecord"),
                                           QStringLiteral("bIsSecurity")));
        // An older file gains the chat-and-time index too.
        QVERIFY(DBTestKit::schemaOf(messagePath())
                    .contains(QLatin1String("CREATE INDEX idx_msgrecord_unique_jid_ztime ON "
                                            "msgrecord(unique_jid, ztime);")));
        // A second opening adds nothing.
        const QString schema = DBTestKit::schemaOf(messagePath());
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        QCOMPARE(DBTestKit::schemaOf(messagePath()), schema);
    }

    // Reopening: a new connection name, and the first worker is gone only
    // after every request it had queued reached the file.
    void secondOpeningReplacesConnectionAndWorker()
    {
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        const QString firstName = connectionName(m_env->context());
        // Copied now because the second opening makes the factory overwrite the global.
        DBTestKit::RowWriter *first = g_lastMessageWorker;
        QVERIFY(first);
        // The table starts empty, so the count of 50 further down holds just if none of these
        // requests is lost when the worker is replaced.
        for (int i = 0; i < 50; ++i)
            first->write(QStringLiteral("queued%1").arg(i));
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        QVERIFY(connectionName(m_env->context()) != firstName);
        QVERIFY(!connectionName(m_env->context()).isEmpty());
        // From the second opening on, first serves as an address to compare and must not be
        // called.
        QVERIFY(g_lastMessageWorker != first);
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::MessageRecordFile), 1);
        QCOMPARE(DBTestKit::rows(messagePath(), QStringLiteral("SELECT count(*) FROM msgrecord")),
                 QStringList { "50" });
        QVERIFY(!QSqlDatabase::contains(firstName));
    }

    // A file that cannot be made, or a name that cannot be opened, leaves the
    // open file, its connection and its worker as they were.
    void failedOpeningChangesNothing_data()
    {
        // The flag picks the stage that fails: false stops the opening before the database is
        // opened, true lets it get as far as open().
        QTest::addColumn<bool>("directory");
        QTest::newRow("uncreatable file") << false;
        QTest::newRow("a directory of that name") << true;
    }

    void failedOpeningChangesNothing()
    {
        QFETCH(bool, directory);
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        const QString name = connectionName(m_env->context());
        DBTestKit::RowWriter *worker = g_lastMessageWorker;

        const QString otherDir = m_root + QStringLiteral("/other");
        if (directory) {
            // The folder exists here, but SQLite cannot open a directory as a database, so the
            // failure comes from open() itself.
            QVERIFY(QDir().mkpath(otherDir + QStringLiteral("/localDataNew.db")));
        } else {
            // A plain file takes the place of a parent folder, so "blocker/sub" cannot be created
            // under it.
            QFile blocker(m_root + QStringLiteral("/blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QString target = directory ? otherDir : m_root + QStringLiteral("/blocker/sub");
        const QStringList log = DBTestKit::LogCapture::capture(
            [&]() { DBMsgRecord::initOpenMsgDataBase(target); });
        QCOMPARE(connectionName(m_env->context()), name);
        QVERIFY(m_env->context()->getMessageDb()->isOpen());
        QCOMPARE(g_lastMessageWorker, worker);
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::MessageRecordFile), 1);
        // The log shows how far the opening got. A directory in the file's place reaches open()
        // and reports its failure, while the uncreatable path leaves nothing but the "begin" line.
        if (directory)
            QVERIFY2(log.contains(QStringLiteral(
                         " DBMsgRecord::initOpenMsgDataBase:m_MsgRecordDB.open() fail")),
                     qPrintable(log.join(QStringLiteral(" / "))));
        else
            QCOMPARE(log, QStringList { " DBMsgRecord::initOpenMsgDataBase:begin" });
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/blocker/sub")));
    }

    // The known-table list answers bare and quoted names alike, keeps a table
    // dropped behind its back, and is emptied when another file opens.
    void knownMessageTables()
    {
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        // Created through the file's path, behind DBMsgRecord's back, so the list can learn of
        // chat_1 only by looking in the database.
        QVERIFY(!DBTestKit::sqlite3(messagePath(),
                                    QStringLiteral("CREATE TABLE \"chat_1\" (id TEXT);"))
                     .isNull());
        QVERIFY(!DBMsgRecord::isMessageTableExist(QStringLiteral("chat_2")));
        // This lookup finds the table and also records it. The context then knows it under the
        // bare name, although the question was asked with quotes.
        QVERIFY(DBMsgRecord::isMessageTableExist(QStringLiteral("\"chat_1\"")));
        QVERIFY(m_env->context()->hasMessageTable(QStringLiteral("chat_1")));
        QVERIFY(!DBTestKit::sqlite3(messagePath(), QStringLiteral("DROP TABLE chat_1;")).isNull());
        QVERIFY(DBMsgRecord::isMessageTableExist(QStringLiteral("chat_1")));
        // Adds a name without creating a table, so the true answer for chat_3 comes from the list
        // and not from the file.
        DBMsgRecord::addMessageTable(QStringLiteral("\"chat_3\""));
        QVERIFY(DBMsgRecord::isMessageTableExist(QStringLiteral("chat_3")));

        DBMsgRecord::initOpenMsgDataBase(m_root + QStringLiteral("/u2"));
        QVERIFY(!m_env->context()->hasMessageTable(QStringLiteral("chat_1")));
        // With the list emptied, the answer has to come from the new file, which has neither
        // table. A leftover entry would still give true here.
        QVERIFY(!DBMsgRecord::isMessageTableExist(QStringLiteral("chat_1")));
        QVERIFY(!DBMsgRecord::isMessageTableExist(QStringLiteral("chat_3")));
    }

    void helpers()
    {
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        // Doubled quotes are SQL escapes, so the stored text is: it's a 'b'. Replacing 'b' with
        // "c" must leave the apostrophe in "it's" alone.
        QVERIFY(!DBTestKit::sqlite3(messagePath(),
                                    QStringLiteral("INSERT INTO msgrecord (id, content) VALUES "
                                                   "('x', 'it''s a ''b''');"))
                     .isNull());
        // Old and new texts are values, quotes and all.
        QVERIFY(DBMsgRecord::replaceColumnText(DBMsgRecord::getDB(), QStringLiteral("msgrecord"),
                                               QStringLiteral("content"), QStringLiteral("'b'"),
                                               QStringLiteral("\"c\"")));
        QCOMPARE(DBTestKit::rows(messagePath(),
                                 QStringLiteral("SELECT content FROM msgrecord WHERE id = 'x'")),
                 QStringList { "it's a \"c\"" });
        QVERIFY(!DBMsgRecord::isIndexExist(QStringLiteral("msgrecord"), QStringLiteral("_index1")));
        // bIsSec is the beginning of bIsSecurity, so a check that matched part of a name would
        // wrongly find it.
        QVERIFY(!DBMsgRecord::isColumnExist(QStringLiteral("msgrecord"), QStringLiteral("bIsSec")));

        QSqlDatabase readOnly
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readonly"));
        readOnly.setDatabaseName(messagePath());
        QVERIFY(!DBMsgRecord::openReadOnly(readOnly));
        QVERIFY(!DBSql::run(readOnly, QStringLiteral("DELETE FROM msgrecord")).ok);
        readOnly.close();
        // Qt wants no QSqlDatabase handle left on a connection when it is removed. Assigning an
        // empty one drops this handle; otherwise removeDatabase warns that the connection is still
        // in use.
        readOnly = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("readonly"));
    }

    // Signing in with the create flag opens the message file too.
    void openDBOpensTheMessageFile()
    {
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
        QVERIFY(m_env->context()->getMessageDb());
        QCOMPARE(m_env->context()->getMessageDb()->databaseName(), messagePath());
        QCOMPARE(fileMode(messagePath()), 0600);
        // Closing everything has to cover the message file as well, which shows as a null pointer
        // in the context.
        DB::closeAllDatabases();
        QVERIFY(!m_env->context()->getMessageDb());
    }
};

TOVANE_TEST_MAIN(TestDbMsgRecordFile, QCoreApplication)
#include "tst_db_msgrecord_file.moc"
