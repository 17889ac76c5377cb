/*
 * Checks that rows queued to the database workers reach the right user's files when those files
 * are closed or the account changes, that closing clears the context's pointers, and that pooled
 * connections stop with their file. Factories installed once in initTestCase make row-writing
 * workers, and each one made is noted in a shared map from which the tests take their writers. A
 * user's five files have to be opened through signInAndOpen before anything is written or closed.
 * Rows are then counted by reading the files by path.
 */
#include "accounts/callluserinfodb.h"
#include "agent/dbagentmessage.h"
#include "core/appcontext.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "dbtestkit.h"
#include "messages/dbmsgrecord.h"
#include "sessions/dbsession.h"
#include "settings/usersettingdata.h"
#include "testmain.h"
#include "urgent/dbduumsg.h"

#include <QFileInfo>

#include <memory>

namespace {

// The test worker of each file and the table it writes.
struct FileWorker
{
    DBOperateThreadBase::DatabaseFile file;
    const char *table;
    const char *column;
    std::function<QSqlDatabase()> connection;
};

// The order matters: initTestCase picks entries by position, 0 for the basic info file up to 4 for
// the agent's, so a new entry in the middle shifts the factories after it.
const QList<FileWorker> &fileWorkers()
{
    static const QList<FileWorker> workers {
        { DBOperateThreadBase::BasicInfoFile, "deletedfriendnew", "jid", &DB::getBasicInfoThreadDB },
        { DBOperateThreadBase::MessageRecordFile, "msgrecord", "id", &DBMsgRecord::getThreadDB },
        { DBOperateThreadBase::SessionFile, "message_unread_session", "sessionId",
          &DBSession::getThreadDB },
        { DBOperateThreadBase::DuuFile, "duumsgfileoinfo", "fileId", &DBDuuMsg::getDuuDB },
        { DBOperateThreadBase::AgentFile, "latestFriend", "uid", &DBAgentMessage::getAgentDB },
    };
    return workers;
}

// The newest writer made for each file, keyed by the file's enum value. The map does not own them,
// and a pointer kept here can outlive its writer.
QMap<int, DBTestKit::RowWriter *> &liveWriters()
{
    static QMap<int, DBTestKit::RowWriter *> writers;
    return writers;
}

DBTestKit::RowWriter *makeWriter(const FileWorker &worker)
{
    auto *writer = new DBTestKit::RowWriter(worker.file, worker.connection,
                                            QString::fromLatin1(worker.table),
                                            QString::fromLatin1(worker.column));
    // A second worker for the same file replaces the first here; the queue test compares pointers
    // to tell whether a writer has been replaced.
    liveWriters()[worker.file] = writer;
    return writer;
}

} // namespace

class TestDbFileLifecycle : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    // For u1 the session file is <root>/u1/sessionManager.db, while the agent file is
    // <root>/agent_u1/agentDataNew.db: it alone sits in a folder with a prefix.
    QString pathOf(const QString &user, DBOperateThreadBase::DatabaseFile file) const
    {
        // Indexed by the enum value itself, so the names must stand in the order of the
        // DatabaseFile enumerators, counted from 0.
        static const char *const names[] = { "basicInfo.db", "localDataNew.db",
                                             "sessionManager.db", "duuInfo.db",
                                             "agentDataNew.db" };
        const QString dir = file == DBOperateThreadBase::AgentFile
            ? QStringLiteral("agent_") + user
            : user;
        return QFileInfo(m_root + QLatin1Char('/') + dir + QLatin1Char('/')
                         + QLatin1String(names[file]))
            .absoluteFilePath();
    }

    void signInAndOpen(const QString &user)
    {
        m_env->signIn(user, m_root);
        QVERIFY(DB::openDB(user, m_root, true));
        DBSession::openSessionDB(user, m_root);
        DBDuuMsg::openDuuDB(user, m_root);
        // The prefix has to match the one pathOf adds, or the agent rows would be looked for in
        // another folder.
        DBAgentMessage::openAgentDB(QStringLiteral("agent_") + user, m_root);
        m_env->context()->getAgentDBOperateThread();
        // A file without a writer gives a null pointer here, and the failure then names its table.
        for (const FileWorker &worker : fileWorkers())
            QVERIFY2(liveWriters().value(worker.file), worker.table);
    }

    // A count query gives one row even for an empty table, so an empty list means the file or
    // table could not be read. That becomes -1, which cannot pass for the 0 or 30 the test
    // expects.
    int rowCount(const QString &user, const FileWorker &worker) const
    {
        const QStringList rows = DBTestKit::rows(
            pathOf(user, worker.file),
            QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(worker.table)));
        return rows.isEmpty() ? -1 : rows.first().toInt();
    }

private slots:
    void initTestCase()
    {
        // The factories are only stored here and run whenever a worker is made, so each new
        // worker, the second user's too, passes through makeWriter and lands in the map.
        DB::setBasicInfoWorkerFactory([]() { return makeWriter(fileWorkers().at(0)); });
        DBMsgRecord::setMessageWorkerFactory([]() { return makeWriter(fileWorkers().at(1)); });
        DBSession::setSessionWorkerFactory([]() { return makeWriter(fileWorkers().at(2)); });
        DBDuuMsg::setDuuWorkerFactory([]() { return makeWriter(fileWorkers().at(3)); });
        DBTestKit::registerAgentWorker([]() { return makeWriter(fileWorkers().at(4)); });
    }

    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        // Test name and data tag together give each data row a folder of its own; a test without
        // data has a null tag, which adds nothing.
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                          + QString::fromLatin1(QTest::currentDataTag()));
        // Without this, the writer check in signInAndOpen could be met by pointers left from the
        // case before.
        liveWriters().clear();
    }

    void cleanup()
    {
        m_env.reset();
        for (const FileWorker &worker : fileWorkers())
            DBOperateThreadBase::retireWorkersOf(worker.file);
    }

    // Requests queued before a file closes land in it; none queued after
    // reaches any file, the next user's included.
    void queuedWritesLandInTheOldFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("each file's closer") << "closers";
        QTest::newRow("close-all") << "close-all";
        QTest::newRow("account switch") << "switch";
    }

    void queuedWritesLandInTheOldFiles()
    {
        QFETCH(QString, how);
        signInAndOpen(QStringLiteral("u1"));
        // A copy, because signing in as u2 puts new writers into the shared map.
        const QMap<int, DBTestKit::RowWriter *> before = liveWriters();
        // Each of the five writers gets 30 rows, before0 to before29, with no wait afterwards, so
        // the close that follows can meet a queue still full.
        for (DBTestKit::RowWriter *writer : before)
            for (int i = 0; i < 30; ++i)
                writer->write(QStringLiteral("before%1").arg(i));

        if (how == QLatin1String("closers")) {
            DBAgentMessage::closeAgentDB();
            DBSession::closeSessionDB();
            DBDuuMsg::closeDuuDB();
            DB::closeBasicInfoDB();
            DBMsgRecord::closeMsgDataBase();
        } else if (how == QLatin1String("close-all")) {
            DB::closeAllDatabases();
        } else {
            // Nothing of u1 is closed by hand in this row: opening u2's files has to finish u1's
            // queues by itself.
            signInAndOpen(QStringLiteral("u2"));
        }
        // Counted at once, with no waiting or retrying, so the rows must be in the file by the
        // time the close or switch returns.
        for (const FileWorker &worker : fileWorkers())
            QVERIFY2(rowCount(QStringLiteral("u1"), worker) == 30, worker.table);

        // Posted to the old workers after the close: never run. Those still
        // alive are stopped; the agent's is gone.
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            // An old writer is used only while its file still has a live worker and the map still
            // holds the same pointer. After a switch a replaced writer fails that comparison and
            // is not touched.
            if (it.key() != DBOperateThreadBase::AgentFile
                && DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::DatabaseFile(it.key()))
                    && liveWriters().value(it.key()) == it.value())
                it.value()->write(QStringLiteral("after"));
        }
        // The first two rows have only closed u1 so far. Opening u2 now gives a stray "after" row
        // a file to land in, where it would make the count 1 instead of 0.
        if (how != QLatin1String("switch"))
            signInAndOpen(QStringLiteral("u2"));
        DB::closeAllDatabases();
        for (const FileWorker &worker : fileWorkers()) {
            QCOMPARE(rowCount(QStringLiteral("u1"), worker), 30);
            QCOMPARE(rowCount(QStringLiteral("u2"), worker), 0);
        }
    }

    void closeAllClearsEveryPointer()
    {
        signInAndOpen(QStringLiteral("u1"));
        // signInAndOpen does not open the account index, so it is opened here; otherwise its
        // pointer would be null before the close and prove nothing.
        QVERIFY(CAllUserInfoDB::openDB());
        AppContext *context = m_env->context();
        QVERIFY(context->getUserInfoDb());
        DB::closeAllDatabases();
        const auto allNull = [context]() {
            return !context->getBasicInfoDb() && !context->getMessageDb()
                && !context->getSessionDb() && !context->getDuuDb() && !context->getAgentDb()
                && !context->getUserInfoDb();
        };
        QVERIFY(allNull());
        // The second call finds everything closed already and must leave the pointers null.
        DB::closeAllDatabases();
        QVERIFY(allNull());
        QVERIFY(!context->getDBConnectPool());
    }

    // Another thread's pooled connection is not handed out once its file has
    // closed, and follows the agent file when it moves.
    void noPooledConnectionAfterClose()
    {
        signInAndOpen(QStringLiteral("u1"));
        DBTestKit::PoolClient client;
        // The client asks for these connections while the files are open, so that the empty names
        // further down come from the close and not from connections that never existed.
        QCOMPARE(client.databaseName(DBConnectPool::SessionMrg),
                 pathOf(QStringLiteral("u1"), DBOperateThreadBase::SessionFile));
        QCOMPARE(client.databaseName(DBConnectPool::MessageRecord),
                 pathOf(QStringLiteral("u1"), DBOperateThreadBase::MessageRecordFile));
        QCOMPARE(client.databaseName(DBConnectPool::AgentMsg),
                 pathOf(QStringLiteral("u1"), DBOperateThreadBase::AgentFile));
        DBSession::closeSessionDB();
        DBMsgRecord::closeMsgDataBase();
        QCOMPARE(client.databaseName(DBConnectPool::SessionMrg), QString());
        QCOMPARE(client.databaseName(DBConnectPool::MessageRecord), QString());
        // Only the session and message files were closed; the basic info connection must still be
        // given out.
        QCOMPARE(client.databaseName(DBConnectPool::BasicInfo),
                 pathOf(QStringLiteral("u1"), DBOperateThreadBase::BasicInfoFile));

        // The agent file moves while the old one is open, and the same client must follow. The
        // expected path is spelled out since pathOf would add the agent prefix to the folder.
        DBAgentMessage::openAgentDB(QStringLiteral("other"), m_root);
        QCOMPARE(client.databaseName(DBConnectPool::AgentMsg),
                 QFileInfo(m_root + QStringLiteral("/other/agentDataNew.db")).absoluteFilePath());
        DB::closeAllDatabases();
        QCOMPARE(client.databaseName(DBConnectPool::AgentMsg), QString());
        QCOMPARE(client.databaseName(DBConnectPool::BasicInfo), QString());
    }
};

TOVANE_TEST_MAIN(TestDbFileLifecycle, QCoreApplication)
#include "tst_db_file_lifecycle.moc"
