#include "testmain.h"
#include "workercase.h"

#include <QPointer>

namespace {

QString unreadIn(const QString &path)
{
    return MessageCase::query(path,
                              "SELECT group_concat(sessionId, ',') FROM (SELECT sessionId "
                              "FROM message_unread_session ORDER BY sessionId)")
        .value(0);
}

} // namespace

// Requests run once each in posting order; a file that closes or is replaced
// first runs what its worker holds; a stopped worker takes nothing more.
class TestDbWorkerLifecycle : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

private slots:
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = WorkerCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    void postingOrder()
    {
        QStringList ids;
        MessageCase::onWriterThread([&ids] {
            for (int i = 0; i < 1000; ++i) {
                const QString id = QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0'));
                DBMessageOperateThread::instance()->batchSaveMessage(
                    { MessageCase::message("order", id, id) });
                ids << id;
            }
        });
        WorkerCase::flush(DBMessageOperateThread::instance());
        QCOMPARE(MessageCase::query(MessageCase::messagePath(*m_env),
                                    "SELECT id FROM msgrecord_order ORDER BY rowid"),
                 ids);
    }

    // Everything queued lands before the files close; after that a request
    // is reported as a lost write of the file and table, naming the
    // operation and none of its values.
    void closeRunsTheQueueFirst()
    {
        SessionDBOperateThread *worker = SessionDBOperateThread::instance();
        for (int i = 0; i < 1000; ++i)
            worker->saveUnreadSession(QStringLiteral("s%1").arg(i));
        DB::closeAllDatabases();
        QCOMPARE(
            MessageCase::query(m_env->sessionPath(), "SELECT count(*) FROM message_unread_session"),
            QStringList { "1000" });
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries(
            [worker] { worker->saveUnreadSession("secret-late"); });
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, QStringLiteral("ERROR"));
        QVERIFY2(entries.first().message.startsWith(
                     "sessionManager.db: the write failed and nothing of it was kept, table "
                     "message_unread_session"),
                 qPrintable(entries.first().message));
        QVERIFY(entries.first().message.contains("SessionDBOperateThread::saveUnreadSession"));
        QVERIFY(!entries.first().message.contains("secret-late"));
        QCOMPARE(MessageCase::query(m_env->sessionPath(),
                                    "SELECT count(*) FROM message_unread_session WHERE "
                                    "sessionId = 'secret-late'"),
                 QStringList { "0" });
    }

    // basicInfo.db deleted under the program: the write that meets it has the
    // file made again, and every file's worker takes requests after it.
    void everyWorkerTakesRequestsAfterBasicInfoReopens()
    {
        AppContext *context = m_env->context();
        const QString mainName = context->getBasicInfoDb()->connectionName();
        // The worker's thread holds a connection to the file when it goes.
        BasicInfoDBOperateThread::instance()->saveDeletedFriend("before");
        WorkerCase::flush(BasicInfoDBOperateThread::instance());
        QVERIFY(QFile::remove(m_env->basicInfoPath()));
        BasicInfoDBOperateThread::instance()->saveDeletedFriend("meets-the-move");
        QTRY_VERIFY(context->getBasicInfoDb() && context->getBasicInfoDb()->isOpen()
                    && context->getBasicInfoDb()->connectionName() != mainName);

        BasicInfoDBOperateThread::instance()->saveDeletedFriend("after");
        DBMessageOperateThread::instance()->batchSaveMessage(
            { MessageCase::message("after", "m1", "m1") });
        SessionDBOperateThread::instance()->saveUnreadSession("after");
        DuuDBOperateThread::instance()->saveDuuMsgFileInfo("after", "/after");
        AgentDBOperateThread::instance()->agentSaveFileStatus("after", 1, 3);
        // No flush: a worker that stopped for good would never answer one.
        QTRY_COMPARE(MessageCase::query(m_env->basicInfoPath(), "SELECT jid FROM deletedfriendnew"),
                     QStringList { "after" });
        QTRY_COMPARE(MessageCase::query(MessageCase::messagePath(*m_env),
                                        "SELECT id FROM msgrecord_after"),
                     QStringList { "m1" });
        QTRY_COMPARE(unreadIn(m_env->sessionPath()), QStringLiteral("after"));
        QTRY_COMPARE(MessageCase::query(m_env->duuPath(), "SELECT fileId FROM duumsgfileoinfo"),
                     QStringList { "after" });
        QTRY_COMPARE(MessageCase::query(AgentCase::agentPath(m_root),
                                        "SELECT fileID FROM filestatuslocalinfo"),
                     QStringList { "after" });
    }

    // Another user's file: the old worker runs what it holds into the old
    // file and goes; the new one writes the new file.
    void anotherUsersSessionFile()
    {
        QPointer<SessionDBOperateThread> old = SessionDBOperateThread::instance();
        for (int i = 0; i < 100; ++i)
            old->saveUnreadSession(QStringLiteral("old%1").arg(i, 3, 10, QLatin1Char('0')));
        const QString oldPath = m_env->sessionPath();
        DBSession::openSessionDB("u2", m_root);
        QVERIFY(old.isNull());
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::SessionFile), 1);
        SessionDBOperateThread *current = SessionDBOperateThread::instance();
        QVERIFY(current);
        current->saveUnreadSession("new");
        WorkerCase::flush(current);
        QCOMPARE(MessageCase::query(oldPath, "SELECT count(*) FROM message_unread_session"),
                 QStringList { "100" });
        const QString newPath = QFileInfo(m_root + "/u2/sessionManager.db").absoluteFilePath();
        QCOMPARE(unreadIn(newPath), QStringLiteral("new"));
    }

    void anotherUsersBasicInfoFile()
    {
        QPointer<BasicInfoDBOperateThread> old = BasicInfoDBOperateThread::instance();
        QVERIFY(old);
        for (int i = 0; i < 100; ++i)
            old->saveDeletedFriend(QStringLiteral("old%1").arg(i, 3, 10, QLatin1Char('0')));
        const QString oldPath = m_env->basicInfoPath();
        QVERIFY(QDir().mkpath(m_root + "/u2"));
        QVERIFY(DB::openDB("u2", m_root, true));
        QVERIFY(old.isNull());
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::BasicInfoFile), 1);
        BasicInfoDBOperateThread *current = BasicInfoDBOperateThread::instance();
        QVERIFY(current);
        QVERIFY(current->isRunning());
        current->saveDeletedFriend("new");
        WorkerCase::flush(current);
        QCOMPARE(MessageCase::query(oldPath, "SELECT count(*) FROM deletedfriendnew"),
                 QStringList { "100" });
        QCOMPARE(MessageCase::query(QFileInfo(m_root + "/u2/basicInfo.db").absoluteFilePath(),
                                    "SELECT jid FROM deletedfriendnew"),
                 QStringList { "new" });
    }

    // A worker the context makes before the user's file is open: its request
    // fails in the store (no file is made) and lands in no other file, not in
    // the file closed before nor in the one opened after.
    void requestBeforeTheFileOpens()
    {
        const QString closedPath = m_env->basicInfoPath();
        m_env.reset();
        m_env = std::make_unique<DBTestKit::Environment>();
        m_env->signIn("u3", m_root);
        m_env->makePool();
        QPointer<BasicInfoDBOperateThread> early = BasicInfoDBOperateThread::instance();
        QVERIFY(early);
        early->saveDeletedFriend("early");
        WorkerCase::flush(early);
        QVERIFY(!QFileInfo::exists(m_env->basicInfoPath()));
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DB::openDB("u3", m_root, true));
        QVERIFY(early.isNull());
        for (const QString &path : { closedPath, m_env->basicInfoPath() })
            QCOMPARE(MessageCase::query(path, "SELECT count(*) FROM deletedfriendnew"),
                     QStringList { "0" });
    }

    void anotherUsersDuuFile()
    {
        QPointer<DuuDBOperateThread> old = DuuDBOperateThread::instance();
        for (int i = 0; i < 100; ++i)
            old->saveDuuMsgFileInfo(QStringLiteral("f%1").arg(i), "/old");
        const QString oldPath = m_env->duuPath();
        DBDuuMsg::openDuuDB("u2", m_root);
        QVERIFY(old.isNull());
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::DuuFile), 1);
        DuuDBOperateThread::instance()->saveDuuMsgFileInfo("fn", "/new");
        WorkerCase::flush(DuuDBOperateThread::instance());
        QCOMPARE(MessageCase::query(oldPath, "SELECT count(*) FROM duumsgfileoinfo"),
                 QStringList { "100" });
        QCOMPARE(MessageCase::query(QFileInfo(m_root + "/u2/duuInfo.db").absoluteFilePath(),
                                    "SELECT fileId FROM duumsgfileoinfo"),
                 QStringList { "fn" });
    }

    // Deleting a worker runs its queue first.
    void deletingRunsTheBasicInfoQueue()
    {
        BasicInfoDBOperateThread *worker = BasicInfoDBOperateThread::instance();
        for (int i = 0; i < 200; ++i)
            worker->saveDeletedFriend(QString::number(i));
        m_env->context()->setBasicInfoDBOperateThread(nullptr);
        DBOperateThreadBase::deleteWorkersOf(DBOperateThreadBase::BasicInfoFile);
        QCOMPARE(MessageCase::query(m_env->basicInfoPath(), "SELECT count(*) FROM deletedfriendnew"),
                 QStringList { "200" });
        QVERIFY(BasicInfoDBOperateThread::instance());
        QVERIFY(BasicInfoDBOperateThread::instance()->isRunning());
    }

    void deletingRunsTheQueue()
    {
        DBMessageOperateThread *worker = DBMessageOperateThread::instance();
        for (int i = 0; i < 200; ++i)
            worker->batchSaveMessage(
                { MessageCase::message("gone", QString::number(i), QString::number(i)) });
        m_env->context()->setDBMessageOperateThread(nullptr);
        DBOperateThreadBase::deleteWorkersOf(DBOperateThreadBase::MessageRecordFile);
        QCOMPARE(MessageCase::query(MessageCase::messagePath(*m_env),
                                    "SELECT count(*) FROM msgrecord_gone"),
                 QStringList { "200" });
        // The context makes the next one on first use.
        QVERIFY(DBMessageOperateThread::instance());
        QVERIFY(DBMessageOperateThread::instance()->isRunning());
    }

    // A request posted right after construction runs once the loop runs.
    void postedBeforeTheLoop()
    {
        auto *worker = new DuuDBOperateThread;
        worker->saveDuuMsgFileInfo("early", "/e");
        delete worker;
        QCOMPARE(MessageCase::query(m_env->duuPath(),
                                    "SELECT fileId FROM duumsgfileoinfo WHERE fileId = 'early'"),
                 QStringList { "early" });
        auto *basic = new BasicInfoDBOperateThread;
        basic->saveDeletedFriend("early");
        delete basic;
        QCOMPARE(MessageCase::query(m_env->basicInfoPath(), "SELECT jid FROM deletedfriendnew"),
                 QStringList { "early" });
    }
};

TOVANE_TEST_MAIN(TestDbWorkerLifecycle, QCoreApplication)
#include "tst_db_worker_lifecycle.moc"
