/*
 * Tests the life of the database worker threads: what becomes of queued and late requests when a
 * file closes, is replaced or is deleted, or when its worker is deleted. The tests post through a
 * worker, usually the one instance() gives, then make the queue run by a flush, a close or a
 * deletion, or wait for the result. They judge the outcome by reading the SQLite files directly
 * and by the captured log lines. A fresh directory and environment from init serve each test row,
 * and the cases with several posting threads share constants and counting helpers.
 */
#include "testmain.h"
#include "workercase.h"

#include <QPointer>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The inner query puts the ids in order so that the answer can be compared as one string: sessions
// b and a give "a,b".
QString unreadIn(const QString &path)
{
    return MessageCase::query(path,
                              "SELECT group_concat(sessionId, ',') FROM (SELECT sessionId "
                              "FROM message_unread_session ORDER BY sessionId)")
        .value(0);
}


constexpr int kHandoverPosters = 3;
// Caps a poster that never sees the event finish: 120 batches at 8 ms each are about a second. The
// agent test below allows four times as many requests.
constexpr int kMostHandoverBatches = 120;
constexpr int kBatchesAfterTheStoreGoes = 10;
constexpr int kHandoverBatchRows = 3;

QString posterChat(int poster)
{
    return QStringLiteral("p%1").arg(poster);
}

QList<DBMessageSave> posterBatch(int poster, int batch)
{
    QList<DBMessageSave> rows;
    for (int row = 0; row < kHandoverBatchRows; ++row) {
        // Poster 2, batch 5, row 0 gives "p2b5-0". The dash must stay the only one in the id,
        // because the counting query cuts the batch key at the first dash.
        const QString id = QStringLiteral("%1b%2-%3").arg(posterChat(poster)).arg(batch).arg(row);
        rows << MessageCase::message(posterChat(poster), id, id);
    }
    return rows;
}

// How many rows of each batch of the poster's chat the file holds, by batch.
QHash<QString, int> storedRowsByBatch(const QString &path, int poster)
{
    QHash<QString, int> rows;
    const QString table = QStringLiteral("msgrecord_") + posterChat(poster);
    // The table name is looked up first, as a chat that never reached this file has no table to
    // count. That case gives an empty hash, not an error.
    if (!QFileInfo::exists(path)
        || MessageCase::query(path, "SELECT count(*) FROM sqlite_master WHERE name = ?",
                              { table })
                .value(0)
            != QLatin1String("1"))
        return rows;
    const QStringList counts = MessageCase::query(
        path, QStringLiteral("SELECT substr(id, 1, instr(id, '-') - 1), count(*) FROM ") + table
            + QStringLiteral(" GROUP BY 1"));
    // Each string holds key and count with a bar between them: "p2b5|3" becomes 3 rows for batch
    // "p2b5".
    for (const QString &count : counts)
        rows[count.section(QLatin1Char('|'), 0, 0)] += count.section(QLatin1Char('|'), 1).toInt();
    return rows;
}

// How many ERROR lines report a lost write of the poster's chat.
int lossReportsOf(const QList<LogFileText::Entry> &log, int poster)
{
    // The closing word boundary makes the match end with the poster's number, so the table of chat
    // p1 is not found in a line about p12.
    const QRegularExpression table(QStringLiteral("\\bmsgrecord_") + posterChat(poster)
                                   + QStringLiteral("\\b"));
    int reports = 0;
    for (const LogFileText::Entry &entry : log) {
        // All three conditions must hold in one entry, and an entry counts once. The balance in
        // the tests therefore expects one log line for each lost batch.
        if (entry.level == QLatin1String("ERROR")
            && entry.message.contains(QLatin1String("nothing of it was kept"))
            && table.match(entry.message).hasMatch())
            ++reports;
    }
    return reports;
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

    QString messagePathOf(const QString &user) const
    {
        return QFileInfo(m_root + QLatin1Char('/') + user + QStringLiteral("/localDataNew.db"))
            .absoluteFilePath();
    }

    // What takes the store away; false when it could not be done.
    bool storeGoes(const QString &event)
    {
        if (event == QLatin1String("message reopen")) {
            // The same user's file is opened again, so batches posted before and after belong in
            // one file.
            DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
            return true;
        }
        if (event == QLatin1String("basic reopen")) {
            // Closing and opening are separate steps here, so posters can also meet the time in
            // between.
            DB::closeBasicInfoDB();
            return DB::openDB(AgentCase::kUser, m_root, true);
        }
        if (event == QLatin1String("logout")) {
            DB::closeAllDatabases();
            return true;
        }
        // The user changes before any file is opened: from here on userDir() means the second
        // user's directory, which is made before the open because SQLite creates no directories.
        m_env->signIn(QStringLiteral("u2"), m_root);
        if (!QDir().mkpath(m_env->userDir()) || !DB::openDB(QStringLiteral("u2"), m_root, true))
            return false;
        DBSession::openSessionDB(QStringLiteral("u2"), m_root);
        DBDuuMsg::openDuuDB(QStringLiteral("u2"), m_root);
        return true;
    }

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
                // Padding to four digits gives ids such as "r0007", of equal length and easy to
                // compare when a list differs.
                const QString id = QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0'));
                DBMessageOperateThread::instance()->batchSaveMessage(
                    { MessageCase::message("order", id, id) });
                ids << id;
            }
        });
        // The flush waits for the queue, so the query below sees the thousand writes finished.
        WorkerCase::flush(DBMessageOperateThread::instance());
        // Rowids grow with each insert, so reading by rowid gives the order in which the requests
        // ran. A skipped or swapped request changes the list.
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
        // The ids are all different, so the row count below equals the number of requests carried
        // out.
        for (int i = 0; i < 1000; ++i)
            worker->saveUnreadSession(QStringLiteral("s%1").arg(i));
        // There is no flush before this on purpose: the close itself has to work off the queue.
        DB::closeAllDatabases();
        QCOMPARE(
            MessageCase::query(m_env->sessionPath(), "SELECT count(*) FROM message_unread_session"),
            QStringList { "1000" });
        // Only the late request is captured, so exactly one entry is expected. The worker pointer
        // is used after the close, which relies on the object outliving its stop.
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries(
            [worker] { worker->saveUnreadSession("secret-late"); });
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, QStringLiteral("ERROR"));
        QVERIFY2(entries.first().message.startsWith(
                     "sessionManager.db: the write failed and nothing of it was kept, table "
                     "message_unread_session"),
                 qPrintable(entries.first().message));
        QVERIFY(entries.first().message.contains("SessionDBOperateThread::saveUnreadSession"));
        // The session id is user data and must stay out of the log, while the operation's name,
        // checked above, must be in it.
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
        // Remembered so that the reopened file can be told from the old one: the new main
        // connection has another name.
        const QString mainName = context->getBasicInfoDb()->connectionName();
        // The worker's thread holds a connection to the file when it goes.
        BasicInfoDBOperateThread::instance()->saveDeletedFriend("before");
        WorkerCase::flush(BasicInfoDBOperateThread::instance());
        QVERIFY(QFile::remove(m_env->basicInfoPath()));
        // This write is the one that finds the file gone and sets off the reopening. Its own row
        // is not expected in the new file, as the list checked below holds only "after".
        BasicInfoDBOperateThread::instance()->saveDeletedFriend("meets-the-move");
        // The database may be missing for a moment during the reopening, so the pointer is tested
        // before its state and name on every retry.
        QTRY_VERIFY(context->getBasicInfoDb() && context->getBasicInfoDb()->isOpen()
                    && context->getBasicInfoDb()->connectionName() != mainName);

        // One request goes to each of the five workers, because reopening this one file must not
        // leave another file's worker stopped.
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

    // Three threads post message batches to the message worker while its store
    // stops or is replaced: each batch is carried out or reported, none is
    // lost without a word.
    void postersMeetTheStoreGoing_data()
    {
        QTest::addColumn<QString>("event");
        // The first two events keep the user and the file, logout leaves nothing open, and the
        // switch moves posting to the second user's file.
        QTest::newRow("message file reopened") << "message reopen";
        QTest::newRow("basic-information file reopened") << "basic reopen";
        QTest::newRow("logout") << "logout";
        QTest::newRow("switch of user") << "switch";
    }

    void postersMeetTheStoreGoing()
    {
        QFETCH(QString, event);
        std::atomic<int> posted { 0 };
        std::atomic<bool> eventDone { false };
        int postedEach[kHandoverPosters] = {};
        bool gone = false;
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries([&] {
            std::vector<std::thread> posters;
            for (int poster = 0; poster < kHandoverPosters; ++poster) {
                // Paced, so that posting goes on all through the event.
                posters.emplace_back([poster, &posted, &eventDone, &postedEach] {
                    int after = 0;
                    int batch = 0;
                    // A poster runs until it has started ten batches after the event ended, or
                    // reaches the cap. Batch numbers start at 0, so the final value of "batch" is
                    // also the number posted.
                    for (; batch < kMostHandoverBatches && after < kBatchesAfterTheStoreGoes; ++batch) {
                        if (eventDone.load())
                            ++after;
                        // A null worker is skipped but the batch still counts, so a gap without a
                        // worker would appear as a loss, not go unnoticed.
                        if (DBMessageOperateThread *worker = DBMessageOperateThread::instance())
                            worker->batchSaveMessage(posterBatch(poster, batch));
                        ++posted;
                        std::this_thread::sleep_for(std::chrono::milliseconds(8));
                    }
                    // Written once at the end, into a slot no other thread touches, and read only
                    // after the join.
                    postedEach[poster] = batch;
                });
            }
            // Nine posts in all must have happened before the event, so that there is something in
            // flight for it to meet.
            while (posted.load() < 3 * kHandoverPosters)
                std::this_thread::yield();
            gone = storeGoes(event);
            // Needed after a failed event too, or the posters would go on to their cap. For the
            // same reason "gone" is checked outside the lambda, once no thread is left running.
            eventDone = true;
            for (std::thread &poster : posters)
                poster.join();
            // The last batches may still be queued after the join. Closing here settles them while
            // the log is still being captured.
            DB::closeAllDatabases();
        });
        QVERIFY(gone);

        int lost = 0;
        int reported = 0;
        int total = 0;
        for (int poster = 0; poster < kHandoverPosters; ++poster) {
            QHash<QString, int> rows = storedRowsByBatch(messagePathOf(AgentCase::kUser), poster);
            const QHash<QString, int> second = storedRowsByBatch(messagePathOf("u2"), poster);
            // Only the switch writes to the second user's file. The sum would exceed three rows if
            // a batch had landed in both.
            for (auto it = second.constBegin(); it != second.constEnd(); ++it)
                rows[it.key()] += it.value();
            // A batch has to be stored whole: one or two rows of it fail here, before the balance
            // is drawn up.
            for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
                QVERIFY2(it.value() == kHandoverBatchRows, qPrintable(it.key()));
            const int reports = lossReportsOf(log, poster);
            total += postedEach[poster];
            reported += reports;
            // Each batch found and each report accounts for one posted batch: 50 posted, 46 found
            // and 4 reported leave 0.
            lost += postedEach[poster] - rows.size() - reports;
        }
        qInfo("%s: %d of %d batches lost without a word, %d reported", qPrintable(event), lost,
              total, reported);
        QCOMPARE(lost, 0);
    }
    // Three threads save the agent's file states while the user logs out (and
    // in again): each request lands in the open agent file or is reported;
    // none runs on the closed file, where it would fail unreported.
    void agentPostersMeetTheFileClosing_data()
    {
        QTest::addColumn<bool>("loginAgain");
        QTest::newRow("logout") << false;
        QTest::newRow("logout and login") << true;
    }

    void agentPostersMeetTheFileClosing()
    {
        QFETCH(bool, loginAgain);
        std::atomic<int> posted { 0 };
        std::atomic<bool> eventDone { false };
        int postedEach[kHandoverPosters] = {};
        // Starts as true because the plain logout opens nothing again and must still pass the
        // check after the capture.
        bool reopened = true;
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries([&] {
            std::vector<std::thread> posters;
            for (int poster = 0; poster < kHandoverPosters; ++poster) {
                posters.emplace_back([poster, &posted, &eventDone, &postedEach] {
                    int after = 0;
                    int request = 0;
                    // Logging in again takes a while: posting goes on through it.
                    for (; request < 4 * kMostHandoverBatches
                         && after < kBatchesAfterTheStoreGoes;
                         ++request) {
                        if (eventDone.load())
                            ++after;
                        if (AgentDBOperateThread *worker = AgentDBOperateThread::instance())
                            worker->agentSaveFileStatus(
                                QStringLiteral("%1f%2").arg(posterChat(poster)).arg(request), 1,
                                3);
                        ++posted;
                        std::this_thread::sleep_for(std::chrono::milliseconds(4));
                    }
                    postedEach[poster] = request;
                });
            }
            while (posted.load() < 3 * kHandoverPosters)
                std::this_thread::yield();
            // Closing directly, not through storeGoes, leaves a gap between logout and login that
            // the next wait can stretch.
            DB::closeAllDatabases();
            // Posting goes on while no file is open.
            const int closedAt = posted.load();
            // Waits for nine more posts with the files closed, so that there are late requests to
            // report whichever row is run.
            while (posted.load() < closedAt + 3 * kHandoverPosters)
                std::this_thread::yield();
            // The comma drops whatever openAgentDB returns: success is judged by the context
            // holding an agent database. If openDB fails, the agent file is not tried at all.
            if (loginAgain)
                reopened = DB::openDB(AgentCase::kUser, m_root, true)
                    && (DBAgentMessage::openAgentDB(AgentCase::kAgentDir, m_root),
                        m_env->context()->getAgentDb() != nullptr);
            // Set only after the login, so each poster that has not reached its cap still sends
            // ten requests to the reopened file.
            eventDone = true;
            for (std::thread &poster : posters)
                poster.join();
            DB::closeAllDatabases();
        });
        QVERIFY(reopened);

        int total = 0;
        for (int poster = 0; poster < kHandoverPosters; ++poster)
            total += postedEach[poster];
        const int stored = MessageCase::query(AgentCase::agentPath(m_root),
                                              "SELECT count(DISTINCT fileID) FROM "
                                              "filestatuslocalinfo")
                               .value(0)
                               .toInt();
        int reported = 0;
        for (const LogFileText::Entry &entry : log) {
            // The file name at the start and the operation in brackets are both required, so loss
            // reports of other files or other agent requests are not counted.
            if (entry.level == QLatin1String("ERROR")
                && entry.message.startsWith(QLatin1String("agentDataNew.db: the write failed and "
                                                          "nothing of it was kept"))
                && entry.message.contains(
                    QLatin1String("(AgentDBOperateThread::agentSaveFileStatus)")))
                ++reported;
        }
        // What is neither stored nor reported: 300 posted, 200 stored and 100 reported leave 0.
        const int lost = total - stored - reported;
        qInfo("%d of %d requests ran on the closed file, %d stored, %d reported", lost, total,
              stored, reported);
        // Both outcomes must occur, or a balance of zero would prove little. The posts before the
        // close give stored rows, those during the gap give reports.
        QVERIFY(stored > 0);
        QVERIFY(reported > 0);
        QCOMPARE(lost, 0);
    }

    void aWorkerTakenBeforeItWent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("stored"); // or reported
        // Reopening gives the same file a new worker that can take the batch over. After the
        // switch the current worker belongs to another user's file, so the batch must be reported
        // instead.
        QTest::newRow("message file reopened") << "message reopen" << true;
        QTest::newRow("switch of user") << "switch" << false;
    }

    // A thread that took the worker from the context just before it went
    // still posts to it: the request goes on to its successor of the same
    // file, or is reported; it never reaches freed memory.
    void aWorkerTakenBeforeItWent()
    {
        QFETCH(QString, event);
        QFETCH(bool, stored);
        // Taken before the event and used after it, as a thread would that was interrupted between
        // the two steps.
        DBMessageOperateThread *taken = DBMessageOperateThread::instance();
        QVERIFY(taken);
        QVERIFY(storeGoes(event));
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries([&] {
            taken->batchSaveMessage(posterBatch(0, 0));
            // The flush goes to the current worker, not the old one, because a batch passed on
            // waits in the successor's queue.
            WorkerCase::flush(DBMessageOperateThread::instance());
        });
        QHash<QString, int> rows = storedRowsByBatch(messagePathOf(AgentCase::kUser), 0);
        const QHash<QString, int> second = storedRowsByBatch(messagePathOf("u2"), 0);
        for (auto it = second.constBegin(); it != second.constEnd(); ++it)
            rows[it.key()] += it.value();
        // The batch key is "p0b0". After a switch it must be in neither user's file, which is why
        // both were read and added up.
        QCOMPARE(rows.value(posterChat(0) + QStringLiteral("b0")), stored ? kHandoverBatchRows : 0);
        // Exactly one outcome is allowed: three rows and no report, or no rows and one report.
        QCOMPARE(lossReportsOf(log, 0), stored ? 0 : 1);
    }

    // Another user's file: the old worker runs what it holds into the old
    // file and goes; the new one writes the new file.
    void anotherUsersSessionFile()
    {
        // The QPointer turns null if the worker object is deleted, so the check below shows that
        // the object is still there and only its thread has ended.
        QPointer<SessionDBOperateThread> old = SessionDBOperateThread::instance();
        for (int i = 0; i < 100; ++i)
            old->saveUnreadSession(QStringLiteral("old%1").arg(i, 3, 10, QLatin1Char('0')));
        // Kept before the second user's file opens, to read the first file by its own path
        // afterwards.
        const QString oldPath = m_env->sessionPath();
        DBSession::openSessionDB("u2", m_root);
        QVERIFY(old && !old->isRunning());
        // The stopped worker must no longer count as live: two here would mean two workers for one
        // kind of file.
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::SessionFile), 1);
        SessionDBOperateThread *current = SessionDBOperateThread::instance();
        QVERIFY(current);
        current->saveUnreadSession("new");
        WorkerCase::flush(current);
        // No flush of the old worker came before this: opening the other file had to finish its
        // hundred requests. A count of 101 would mean the new request went astray.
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
        // The old object still exists but its thread has ended, so a pointer held elsewhere stays
        // usable.
        QVERIFY(old && !old->isRunning());
        QCOMPARE(DBOperateThreadBase::liveWorkerCount(DBOperateThreadBase::BasicInfoFile), 1);
        BasicInfoDBOperateThread *current = BasicInfoDBOperateThread::instance();
        QVERIFY(current);
        QVERIFY(current->isRunning());
        current->saveDeletedFriend("new");
        WorkerCase::flush(current);
        // The two queries together show the split: a hundred old rows in the first file, and
        // nothing but "new" in the second.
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
        // The old environment goes before the next is built. Assigning straight away would
        // construct the new one while the old was still alive.
        m_env.reset();
        m_env = std::make_unique<DBTestKit::Environment>();
        m_env->signIn("u3", m_root);
        m_env->makePool();
        // No basicInfo.db is open for this user yet, so the worker is made with no file to write
        // to.
        QPointer<BasicInfoDBOperateThread> early = BasicInfoDBOperateThread::instance();
        QVERIFY(early);
        early->saveDeletedFriend("early");
        WorkerCase::flush(early);
        // Checked before openDB, which does make the file; afterwards the check would say nothing.
        QVERIFY(!QFileInfo::exists(m_env->basicInfoPath()));
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DB::openDB("u3", m_root, true));
        // Opening the file replaces the early worker instead of using it further.
        QVERIFY(early && !early->isRunning());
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
        // Opening the second user's file must already have stopped the old worker when the call
        // returns.
        QVERIFY(old && !old->isRunning());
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
        // The context lets go of the worker first, then the workers of this file are retired. The
        // rows are counted without a flush, so the queue must have run by the time both calls are
        // done.
        m_env->context()->setBasicInfoDBOperateThread(nullptr);
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::BasicInfoFile);
        QCOMPARE(MessageCase::query(m_env->basicInfoPath(), "SELECT count(*) FROM deletedfriendnew"),
                 QStringList { "200" });
        // With the worker gone from the context, instance() must supply a running one again.
        QVERIFY(BasicInfoDBOperateThread::instance());
        QVERIFY(BasicInfoDBOperateThread::instance()->isRunning());
    }

    void deletingRunsTheQueue()
    {
        DBMessageOperateThread *worker = DBMessageOperateThread::instance();
        for (int i = 0; i < 200; ++i)
            worker->batchSaveMessage(
                { MessageCase::message("gone", QString::number(i), QString::number(i)) });
        // The same two steps as for the basic-information worker: release from the context, then
        // retirement.
        m_env->context()->setDBMessageOperateThread(nullptr);
        DBOperateThreadBase::retireWorkersOf(DBOperateThreadBase::MessageRecordFile);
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
        // Made directly and not through instance(), so the test owns the worker and deletes it
        // itself.
        auto *worker = new DuuDBOperateThread;
        worker->saveDuuMsgFileInfo("early", "/e");
        // Deleting at once leaves the thread hardly any time to start its loop, and the request
        // must still be in the file when delete returns.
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
