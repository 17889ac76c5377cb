/*
 * Checks how DBAgentMessage opens, upgrades, switches and closes an agent's database file.
 * openAgentDB() takes a name and a root, places agentDataNew.db in a directory of that name,
 * stores the path in the settings and leaves the connection and a writing worker in the context.
 * The factory registered in initTestCase() makes those workers RowWriter objects, so a test can
 * queue rows itself and then look in the file for them. Each test signs in with its own root
 * directory and sets up the connection pool before it opens anything.
 */
#include "agent/dbagentmessage.h"
#include "core/appcontext.h"
#include "core/dbconnectpool.h"
#include "dbtestkit.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Set by the factory each time it makes a worker. It is not owned here and not cleared when a
// worker retires, so use it to compare pointers, not to reach the object.
DBTestKit::RowWriter *g_lastAgentWorker = nullptr;

// The cast is unchecked and holds only while the factory from initTestCase() is the one
// registered. A null worker stays null, which the callers test for.
DBTestKit::RowWriter *currentAgentWorker(AppContext *context)
{
    // The context stores what the registered factory made: a test worker.
    return reinterpret_cast<DBTestKit::RowWriter *>(context->getAgentDBOperateThread());
}

} // namespace

class TestDbAgentFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Root of the running test's files, named after the test function, so the tests do not see
    // each other's agent files.
    QString m_root;

    // Builds the path that openAgentDB() is expected to choose. It is made absolute because it is
    // compared as text with the path in the settings.
    QString agentPath(const QString &dirName) const
    {
        return QFileInfo(m_root + QLatin1Char('/') + dirName + QStringLiteral("/agentDataNew.db"))
            .absoluteFilePath();
    }
    // Empty while no agent file is open, so the tests can compare names without first checking the
    // pointer.
    QString connectionName() const
    {
        return m_env->context()->getAgentDb() ? m_env->context()->getAgentDb()->connectionName()
                                              : QString();
    }

private slots:
    void initTestCase()
    {
        // Registered once, before any file is opened, since the opener makes its worker through
        // this factory. The workers write into the uid column of latestFriend, which pathSwitch()
        // reads back.
        DBTestKit::registerAgentWorker([]() -> DBOperateThreadBase * {
            g_lastAgentWorker = new DBTestKit::RowWriter(
                DBOperateThreadBase::AgentFile, &DBAgentMessage::getAgentDB,
                QStringLiteral("latestFriend"), QStringLiteral("uid"));
            return g_lastAgentWorker;
        });
    }

    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        m_env->makePool();
    }

    void cleanup()
    {
        m_env.reset();
        // Workers are counted for the whole process, so one left over here would spoil the exact
        // counts that pathSwitch() expects.
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::AgentFile);
    }

    void freshFile()
    {
        DBAgentMessage::openAgentDB(QStringLiteral("agent1"), m_root);
        const QString path = agentPath(QStringLiteral("agent1"));
        QCOMPARE(m_env->settings()->strAgentDataDb, path);
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'table' ORDER BY name")),
                 (QStringList { "agentMessage", "filedisplayinfo", "filereceviestatus",
                                "filestatuslocalinfo", "latestFriend", "uncloseSession",
                                "videoinfo" }));
        // Indexes that SQLite makes by itself for keys and UNIQUE columns have a NULL sql, so the
        // condition leaves only those created by a statement.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'index' AND sql IS NOT NULL ORDER BY name")),
                 (QStringList { "agentMessage_index1", "agentMessage_index3",
                                "agentMessage_index_uniquejid_sequenceId",
                                "agentMessage_index_uniquejid_time" }));
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT count(*) FROM pragma_table_info("
                                                "'agentMessage')")),
                 QStringList { "25" });
        // The second argument is a suffix: agentMessage and _index3 together name
        // agentMessage_index3 from the list above.
        QVERIFY(DBAgentMessage::isIndexExist(QStringLiteral("agentMessage"),
                                             QStringLiteral("_index3")));

        // The known agent tables answer bare and quoted names alike.
        QVERIFY(DBAgentMessage::isMessageTableExist(QStringLiteral("\"agentMessage\"")));
        QVERIFY(m_env->context()->hasAgentTable(QStringLiteral("agentMessage")));
        // A name that is not in the file must get a no, or the positive answers above would prove
        // nothing.
        QVERIFY(!DBAgentMessage::isMessageTableExist(QStringLiteral("chat_9")));
    }

    void upgrade()
    {
        const QString path = agentPath(QStringLiteral("agent1"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // The old tables must be in place before openAgentDB() runs, so that it finds a file to
        // upgrade and not an empty one.
        QVERIFY(DBTestKit::runFixture(path, QStringLiteral("old_agent.sql")));
        DBAgentMessage::openAgentDB(QStringLiteral("agent1"), m_root);
        // quote() shows that workgroupId holds an empty string in the old row, not NULL, unlike
        // bIsSecurity below.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT sessionId, quote(workgroupId) FROM "
                                                "uncloseSession")),
                 QStringList { "c1|''" });
        // cid counts from 0, so 23 and 24 are the last two of 25 columns, the same number a fresh
        // file has.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT name FROM pragma_table_info("
                                                "'agentMessage') WHERE cid >= 23")),
                 (QStringList { "picSubDir", "bIsSecurity" }));
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT id, quote(bIsSecurity) FROM agentMessage")),
                 QStringList { "m1|NULL" });
        // The count is 1 when the column is there; without it the query would give 0.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT count(*) FROM pragma_table_info("
                                                "'latestFriend') WHERE name = 'employeeNumber'")),
                 QStringList { "1" });
        // An existing agentMessage gets no indexes.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                                "'index' AND sql IS NOT NULL")),
                 QStringList { "0" });
    }

    // The same path again: no schema step, the same connection.
    void samePathAgainChangesNothing()
    {
        DBAgentMessage::openAgentDB(QStringLiteral("agent1"), m_root);
        const QString name = connectionName();
        const QString path = agentPath(QStringLiteral("agent1"));
        // The dropped table is the probe: if the second open ran the schema step, videoinfo would
        // be back and the count below would be 1.
        QVERIFY(!DBTestKit::sqlite3(path, QStringLiteral("DROP TABLE videoinfo;")).isNull());
        DBAgentMessage::openAgentDB(QStringLiteral("agent1"), m_root);
        QCOMPARE(connectionName(), name);
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                                "'videoinfo'")),
                 QStringList { "0" });
    }

    // Another path: the old worker runs its queue into the old file and goes;
    // pooled connections of other threads move to the new file.
    void pathSwitch()
    {
        DBAgentMessage::openAgentDB(QStringLiteral("agentA"), m_root);
        DBTestKit::PoolClient client;
        // Asking before the switch gives the client a pooled connection to the old file, which is
        // the one that has to move.
        QCOMPARE(client.databaseName(DBConnectPool::AgentMsg), agentPath(QStringLiteral("agentA")));

        DBTestKit::RowWriter *first = currentAgentWorker(m_env->context());
        QVERIFY(first);
        // Nothing waits for these writes, so rows can still be queued when the switch starts. All
        // 40 must be in the old file once openAgentDB() returns, or rows were lost or went to the
        // new file.
        for (int i = 0; i < 40; ++i)
            first->write(QStringLiteral("a%1").arg(i));
        DBAgentMessage::openAgentDB(QStringLiteral("agentB"), m_root);
        QCOMPARE(DBTestKit::rows(agentPath(QStringLiteral("agentA")),
                                 QStringLiteral("SELECT count(*) FROM latestFriend")),
                 QStringList { "40" });
        // The new file's worker, made by its opener, alone.
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::AgentFile), 1);
        QVERIFY(currentAgentWorker(m_env->context()) != first);
        QCOMPARE(m_env->settings()->strAgentDataDb, agentPath(QStringLiteral("agentB")));

        // The same client asks again without being rebuilt, and must now get the new file.
        QCOMPARE(client.databaseName(DBConnectPool::AgentMsg), agentPath(QStringLiteral("agentB")));
        DBTestKit::RowWriter *second = currentAgentWorker(m_env->context());
        QVERIFY(second && second == g_lastAgentWorker);
        // Read back right after the close, so closeAgentDB() too has to finish the queue before it
        // returns.
        second->write(QStringLiteral("b1"));
        DBAgentMessage::closeAgentDB();
        QCOMPARE(DBTestKit::rows(agentPath(QStringLiteral("agentB")),
                                 QStringLiteral("SELECT uid FROM latestFriend")),
                 QStringList { "b1" });
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::AgentFile), 0);
        QVERIFY(!m_env->context()->getAgentDb());
    }

    // A new path that cannot be made keeps the open file and its path.
    void uncreatablePathKeepsTheOldFile()
    {
        DBAgentMessage::openAgentDB(QStringLiteral("agent1"), m_root);
        const QString name = connectionName();
        // A plain file stands where the root directory should be. No directory can be made below a
        // file, whatever rights the test runs with.
        QFile blocker(m_root + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DBAgentMessage::openAgentDB(QStringLiteral("agent2"), m_root + QStringLiteral("/blocker"));
        // The failed open must come before any change: the connection has the same name, is still
        // open, and the settings still point to agent1.
        QCOMPARE(connectionName(), name);
        QVERIFY(m_env->context()->getAgentDb()->isOpen());
        QCOMPARE(m_env->settings()->strAgentDataDb, agentPath(QStringLiteral("agent1")));
    }

    void nameStaysUnderTheRoot()
    {
        DBAgentMessage::openAgentDB(QStringLiteral("../x"), m_root);
        const QString stored = m_env->settings()->strAgentDataDb;
        // The slash at the end matters: without it a neighbour such as case2 would pass as lying
        // under case.
        QVERIFY2(stored.startsWith(QFileInfo(m_root).absoluteFilePath() + QLatin1Char('/')),
                 qPrintable(stored));
        // The prefix alone would also accept a path that climbs out again through "..", so the
        // directory name is checked too. The slash in the name becomes an underscore, and ".._x"
        // is one ordinary directory name.
        QCOMPARE(QFileInfo(stored).dir().dirName(), QStringLiteral(".._x"));
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/../x")));
        QVERIFY(QFileInfo(stored).isFile());
    }
};

TOVANE_TEST_MAIN(TestDbAgentFile, QCoreApplication)
#include "tst_db_agent_file.moc"
