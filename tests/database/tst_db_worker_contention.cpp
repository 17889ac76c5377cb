/*
 * Drives the message, session, contact, room and urgent stores through simultaneous writers, a
 * page limit, a lock held by another connection, and files deleted or swapped while in use. Tables
 * of lambdas (`storeBatches`, `loneWrites`, `movableStores`) describe how to write a store and
 * read its file back, so one test body serves several stores; a `_data` slot supplies the key and
 * the expected start of the log line. The failure tests share one path: open a case, disturb the
 * file, write while the log is captured, then check both the log and the rows in the file. Page
 * limits sit on a connection and the shortened busy time-out outlasts a test, so they have to be
 * lifted or reset afterwards.
 */
#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "basicinfo/contacts/dbmuc.h"
#include "core/dbbatch.h"
#include "core/dbconnectpool.h"
#include "log/logfilewriter.h"
#include "messages/dbmsgrecord.h"
#include "records/contacts/dbfrienddata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/messages/sessiondata.h"
#include "records/urgent/duumsgdata.h"
#include "testmain.h"
#include "workercase.h"

#include <atomic>
#include <thread>

namespace {

// `count` messages of thread `thread` from `from` on, to one chat or spread
// over `chats` chats.
QList<DBMessageSave> threadMessages(int thread, int from, int count, int chats)
{
    QList<DBMessageSave> list;
    for (int i = from; i < from + count; ++i) {
        // The thread number is part of the id, so threads counting over the same range never
        // produce the same message: thread 0 makes t0-0, thread 1 makes t1-0.
        const QString id = QStringLiteral("t%1-%2").arg(thread).arg(i);
        // The remainder picks the chat: with 24 chats message 25 goes to k1, and with one chat all
        // go to k0. `chats` must be above zero.
        list << MessageCase::message(QStringLiteral("k%1").arg(i % chats), id, id);
    }
    return list;
}

// Adds up the rows of the tables msgrecord_k0 to msgrecord_k(chats-1), the names that
// `threadMessages` leads to. An empty answer counts as 0, because value(0) of an empty list is an
// empty string, so a table without an answer shows up as a total that is too low.
int countMessages(const QString &path, int chats)
{
    int total = 0;
    for (int chat = 0; chat < chats; ++chat)
        total += MessageCase::query(
                     path,
                     QStringLiteral("SELECT count(*) FROM ")
                         + DBSql::quoteIdentifier(QStringLiteral("msgrecord_k%1").arg(chat)))
                     .value(0)
                     .toInt();
    return total;
}

// Makes rows heavy enough to hit a page limit quickly: 30 of them carry 45,000 characters, while
// six pages of 4096 bytes hold 24,576 bytes.
const QString kBigText = QString(1500, QLatin1Char('x'));

// One store's batch of `size` rows numbered from `batch`, and how many rows
// of that batch its file holds.
struct StoreBatch
{
    // SQLite keeps max_page_count per connection, so this has to return the connection that `save`
    // writes through, or the limit would not touch the batch.
    std::function<QSqlDatabase()> connection;
    // Takes the batch number, then the number of rows.
    std::function<void(int, int)> save;
    // Counts by batch number in the file itself, so a partly kept batch shows as a number between
    // 0 and its size.
    std::function<int(const DBTestKit::Environment &, int)> stored;
};

// Puts the batch number in place of the word BATCH: for batch 1 the pattern 'bBATCH-%' becomes
// 'b1-%'. The hyphen matters, as it keeps batch 1 from also counting the rows of batch 10.
int storedOf(const QString &path, const QString &sql, int batch)
{
    return DBTestKit::rows(path,
                           QString(sql).replace(QLatin1String("BATCH"), QString::number(batch)))
        .value(0)
        .toInt();
}

// The LIKE patterns handed to `storedOf` rely on this form, so the prefix and the hyphen have to
// change in both places together.
QString rowKey(int batch, int row)
{
    return QStringLiteral("b%1-%2").arg(batch).arg(row);
}

// The keys are the strings that `fullFileKeepsNoPartOfABatch_data` puts in its "store" column. A
// name not in the hash would yield empty functions, and calling one throws std::bad_function_call.
QHash<QString, StoreBatch> storeBatches()
{
    QHash<QString, StoreBatch> stores;
    // Each batch number gets a chat, and so a table, of its own: batch 1 lands in msgrecord_full1.
    // The count therefore needs no filter on the id, and an empty answer for a table that was
    // rolled back reads as 0.
    stores.insert(
        QStringLiteral("messages"),
        { [] { return DBMsgRecord::getThreadDB(); },
          [](int batch, int size) {
              QList<DBMessageSave> list;
              for (int i = 0; i < size; ++i) {
                  DBMessageSave record = MessageCase::message(QStringLiteral("full%1").arg(batch),
                                                              rowKey(batch, i), rowKey(batch, i));
                  record.content = kBigText;
                  list << record;
              }
              DBMessage::saveMessage(list);
          },
          [](const DBTestKit::Environment &env, int batch) {
              return MessageCase::query(MessageCase::messagePath(env),
                                        QStringLiteral("SELECT count(*) FROM ")
                                            + DBSql::quoteIdentifier(
                                                QStringLiteral("msgrecord_full%1").arg(batch)))
                  .value(0)
                  .toInt();
          } });
    // Here the batches share the chat c1 and its table, so the rows of one batch are told apart by
    // the prefix of their id.
    stores.insert(QStringLiteral("agent messages"),
                  { [] { return DBAgentMessage::getAgentDB(); },
                    [](int batch, int size) {
                        QList<DBMessageSave> list;
                        for (int i = 0; i < size; ++i) {
                            DBMessageSave record = AgentCase::message(
                                QStringLiteral("c1"), rowKey(batch, i), rowKey(batch, i));
                            record.content = kBigText;
                            list << record;
                        }
                        DBAgentMessage::saveMessage(AgentCase::kUser, list);
                    },
                    [](const DBTestKit::Environment &env, int batch) {
                        Q_UNUSED(env)
                        return storedOf(AgentCase::agentPath(QFileInfo(env.userDir()).path()),
                                        QStringLiteral("SELECT count(*) FROM agentMessage_c1 "
                                                       "WHERE id LIKE 'bBATCH-%'"),
                                        batch);
                    } });
    stores.insert(QStringLiteral("sessions"),
                  { [] { return DBSession::getThreadDB(); },
                    [](int batch, int size) {
                        QList<SessionData> list;
                        for (int i = 0; i < size; ++i) {
                            SessionData data;
                            data.sessionId = rowKey(batch, i);
                            // One long text field is enough to give the row its weight; the other
                            // stores below do the same with a text field of their own.
                            data.atList = kBigText;
                            list << data;
                        }
                        DBSession::batchSaveSession(list, false);
                    },
                    [](const DBTestKit::Environment &env, int batch) {
                        return storedOf(env.sessionPath(),
                                        QStringLiteral("SELECT count(*) FROM message_session "
                                                       "WHERE sessionId LIKE 'bBATCH-%'"),
                                        batch);
                    } });
    stores.insert(QStringLiteral("urgent messages"),
                  { [] { return DBDuuMsg::getDuuDB(); },
                    [](int batch, int size) {
                        QList<DuuMsgData> list;
                        for (int i = 0; i < size; ++i) {
                            DuuMsgData data;
                            data.sessionId = rowKey(batch, i);
                            data.msgContent = kBigText;
                            list << data;
                        }
                        DBDuuMsg::batchSaveDuuMsg(list);
                    },
                    [](const DBTestKit::Environment &env, int batch) {
                        return storedOf(env.duuPath(),
                                        QStringLiteral("SELECT count(*) FROM duumsginfo "
                                                       "WHERE sessionId LIKE 'bBATCH-%'"),
                                        batch);
                    } });
    // This store and the recent contacts below use the same connection getter and the same file.
    // They differ in the table, so each counts its rows in its own one.
    stores.insert(QStringLiteral("contacts"),
                  { [] { return DB::getBasicInfoThreadDB(); },
                    [](int batch, int size) {
                        QList<FriendData> list;
                        for (int i = 0; i < size; ++i) {
                            FriendData data;
                            data.jid = rowKey(batch, i);
                            data.mysetname = kBigText;
                            list << data;
                        }
                        DBLocalFriend::batchSaveFriendInfoList(list);
                    },
                    [](const DBTestKit::Environment &env, int batch) {
                        return storedOf(env.basicInfoPath(),
                                        QStringLiteral("SELECT count(*) FROM localfriendNew "
                                                       "WHERE jid LIKE 'bBATCH-%'"),
                                        batch);
                    } });
    stores.insert(QStringLiteral("recent contacts"),
                  { [] { return DB::getBasicInfoThreadDB(); },
                    [](int batch, int size) {
                        QList<DBFriendData> list;
                        for (int i = 0; i < size; ++i) {
                            DBFriendData data;
                            data.jid = rowKey(batch, i);
                            data.lastcontent = kBigText;
                            list << data;
                        }
                        DBLatestFriend::batchSaveLatestFriend(list);
                    },
                    [](const DBTestKit::Environment &env, int batch) {
                        return storedOf(env.basicInfoPath(),
                                        QStringLiteral("SELECT count(*) FROM latestfriendnew "
                                                       "WHERE jid LIKE 'bBATCH-%'"),
                                        batch);
                    } });
    return stores;
}

int pageCount(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA page_count")) && query.next() ? query.value(0).toInt()
                                                                           : -1;
}

// How many pages the connection may make the file hold.
bool limitPages(const QSqlDatabase &db, int pages)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA max_page_count = ") + QString::number(pages));
}

// Looks in the file's own schema and not in what the program remembers about its tables;
// `rolledBackTableIsNotKnown` compares the two.
bool fileHasTable(const DBTestKit::Environment &env, const QString &table)
{
    return MessageCase::query(MessageCase::messagePath(env),
                              QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                              { table })
        == QStringList { QStringLiteral("1") };
}

// True when one single entry has the error level, begins with `start` and contains `part`. Matches
// spread over several entries do not count, so the store's name and the cause must stand in the
// same line.
bool hasErrorLine(const QList<LogFileText::Entry> &entries, const QString &start,
                  const QString &part)
{
    for (const LogFileText::Entry &entry : entries)
        if (entry.level == LogFileWriter::levelName(5) && entry.message.startsWith(start)
            && entry.message.contains(part))
            return true;
    return false;
}


// One write that runs outside any batch: what it changes is stored first,
// then `write` sets it to a value that `read` gives back.
struct LoneWrite
{
    // Has to run before `write`, since most of the updates below need a row to act on.
    std::function<void()> prepare;
    // Takes the value as text whatever the column holds, so one test body can write "1", "2" and
    // "3" to different stores.
    std::function<void(const QString &)> write;
    // A function because the path is known only once a case is open. std::function also accepts a
    // pointer to a member function here and calls it on the environment passed in, which is how
    // &DBTestKit::Environment::duuPath fits.
    std::function<QString(const DBTestKit::Environment &)> path;
    // Has to give exactly one row, as the test compares the answer with a list of one string.
    QString read;
};

// QFileInfo::path() drops the last part of the path, so `agentPath` is given the directory above
// the user's: for /tmp/case/user that is /tmp/case.
QString agentFileOf(const DBTestKit::Environment &env)
{
    return AgentCase::agentPath(QFileInfo(env.userDir()).path());
}

// The keys match the "write" column of `heldFileReportsSingleWrites_data`. The read queries have
// no WHERE clause, which works because a freshly opened case holds no rows but those that
// `prepare` and `write` put there.
QHash<QString, LoneWrite> loneWrites()
{
    QHash<QString, LoneWrite> writes;
    writes.insert(QStringLiteral("urgent read sequence"),
                  { [] {
                       DuuMsgData data;
                       data.sessionId = QStringLiteral("s1");
                       DBDuuMsg::batchSaveDuuMsg({ data });
                   },
                    [](const QString &value) {
                        DBDuuMsg::updateDuuMsgReadSeq(value.toLongLong(), QStringLiteral("s1"));
                    },
                    &DBTestKit::Environment::duuPath,
                    QStringLiteral("SELECT readSeq FROM duumsginfo") });
    writes.insert(QStringLiteral("room exit mark"),
                  { [] { DBMuc::updateMuc(QStringLiteral("me"), MucData(QStringLiteral("r1"))); },
                    [](const QString &value) { DBMuc::updateMucIsExit(QStringLiteral("r1"), value); },
                    &DBTestKit::Environment::basicInfoPath,
                    QStringLiteral("SELECT isExist FROM mucrecord") });
    // Needs no row beforehand, because the write stores the version itself. group_concat joins the
    // versions of all rows, so a write that added a row instead of replacing the old one would
    // read "1,3" and fail the comparison with "3".
    writes.insert(QStringLiteral("room list version"),
                  { [] {},
                    [](const QString &value) {
                        DBMuc::saveRoomIdVersion(AgentCase::kUser, value);
                    },
                    &DBTestKit::Environment::basicInfoPath,
                    QStringLiteral("SELECT group_concat(version) FROM mucroomidversion") });
    // The message is saved with the same "5" that the status update is given. Keep the two equal
    // when changing either, as the update has to reach this message.
    writes.insert(QStringLiteral("message status"),
                  { [] {
                       DBMessage::saveMessage({ MessageCase::message(
                           QStringLiteral("k0"), QStringLiteral("m1"), QStringLiteral("m1"),
                           QStringLiteral("5")) });
                   },
                    [](const QString &value) {
                        DBMessage::updateMessageStatus(AgentCase::kUser, QStringLiteral("k0"),
                                                       QStringLiteral("5"), value);
                    },
                    [](const DBTestKit::Environment &env) { return MessageCase::messagePath(env); },
                    QStringLiteral("SELECT msgStatus FROM msgrecord_k0") });
    writes.insert(QStringLiteral("agent message status"),
                  { [] {
                       DBAgentMessage::saveMessage(
                           AgentCase::kUser,
                           { AgentCase::message(QStringLiteral("c1"), QStringLiteral("m1"),
                                                QStringLiteral("m1"), QStringLiteral("5")) });
                   },
                    [](const QString &value) {
                        DBAgentMessage::updateMessageStatus(AgentCase::kUser, QStringLiteral("c1"),
                                                            QStringLiteral("5"), value);
                    },
                    &agentFileOf, QStringLiteral("SELECT msgStatus FROM agentMessage_c1") });
    return writes;
}

// A store whose file can be deleted or replaced under it: its batch save of
// one key and the keys its file holds.
struct MovableStore
{
    std::function<QString(const DBTestKit::Environment &)> path;
    // Gives the connection held by the context, as a pointer that the test checks for null while
    // the file is being reopened.
    std::function<QSqlDatabase *(const AppContext &)> main;
    std::function<void(const QString &)> save;
    // Sorted, so that the answer can be compared with a fixed list.
    QString keys;
};

// Keyed by the "store" column of `movedFileIsReopened_data`. `save` writes one row whose key is
// the given text, so the list of keys tells which of the saves reached the file.
QHash<QString, MovableStore> movableStores()
{
    QHash<QString, MovableStore> stores;
    stores.insert(QStringLiteral("sessions"),
                  { &DBTestKit::Environment::sessionPath,
                    [](const AppContext &context) { return context.getSessionDb(); },
                    [](const QString &key) {
                        SessionData data;
                        data.sessionId = key;
                        DBSession::batchSaveSession({ data }, false);
                    },
                    QStringLiteral("SELECT sessionId FROM message_session ORDER BY 1") });
    stores.insert(QStringLiteral("contacts"),
                  { &DBTestKit::Environment::basicInfoPath,
                    [](const AppContext &context) { return context.getBasicInfoDb(); },
                    [](const QString &key) {
                        FriendData data;
                        data.jid = key;
                        DBLocalFriend::batchSaveFriendInfoList({ data });
                    },
                    QStringLiteral("SELECT jid FROM localfriendNew ORDER BY 1") });
    return stores;
}

// Holds the file with a write lock of another connection while it lives.
class FileHolder
{
public:
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the
    // first write. The constructor cannot report a failure, so a caller has to ask `held()` before
    // relying on the lock.
    explicit FileHolder(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Ends the transaction and removes the connection, so the file is free again as soon as the
    // holder's scope closes.
    ~FileHolder()
    {
        {
            // The inner block makes this handle go away before removeDatabase runs; Qt warns about
            // a connection that is removed while a handle to it exists. Passing false keeps Qt
            // from opening the connection anew if the constructor could not.
            QSqlDatabase db = QSqlDatabase::database(name(), false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    bool held() const { return m_held; }

private:
    // The name is fixed, so just one holder may live at a time: adding a second connection under
    // the same name would replace the first.
    static QString name() { return QStringLiteral("file holder"); }
    bool m_held = false;
};
} // namespace

// Writers meeting on one file, a file that cannot grow and a file held by
// another connection: every store keeps a batch whole or not at all, and a
// batch that could not be kept is reported, never lost in silence.
class TestDbWorkerContention : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, also when a check has ended the test early. The
    // short time-out that some tests set therefore cannot leak into the next one.
    void cleanup() { DBConnectPool::setBusyTimeout(5000); }

    // Eight threads save distinct messages at once, one of them through the
    // message worker, in single saves and batches: every message lands.
    void concurrentSaversLoseNothing_data()
    {
        QTest::addColumn<int>("chats");
        // With one chat all the threads meet on making the same table; with 24 they make many
        // tables while others are writing.
        QTest::newRow("one new chat") << 1;
        QTest::newRow("many new chats") << 24;
    }

    void concurrentSaversLoseNothing()
    {
        QFETCH(int, chats);
        auto env = WorkerCase::open(MessageCase::caseDir());
        QVERIFY(env);
        DBMessageOperateThread *worker = DBMessageOperateThread::instance();
        // Eight threads with 60 messages each make the 480 rows expected at the end.
        constexpr int kThreads = 8;
        constexpr int kEach = 60;
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries([&] {
            QList<QThread *> threads;
            for (int t = 0; t < kThreads; ++t) {
                // `t` is captured by value because the loop goes on changing it while the threads
                // run.
                threads << QThread::create([t, chats, worker] {
                    for (int i = 0; i < kEach;) {
                        // Mixes single saves and batches of eight by position: i = 0 to 5 go
                        // singly, i = 6 takes eight and leads to 14, which goes singly again up to
                        // 17. At i = 54 a batch of eight would pass the end, so qMin cuts it to
                        // the last six.
                        const int size = qMin((i / 6) % 2 == 0 ? 1 : 8, kEach - i);
                        const QList<DBMessageSave> batch = threadMessages(t, i, size, chats);
                        if (t == 0)
                            worker->batchSaveMessage(batch);
                        else
                            DBMessage::saveMessage(batch);
                        // The loop header has no step of its own; moving on by the size of the
                        // batch is what keeps ids from being repeated or skipped.
                        i += size;
                    }
                });
                threads.last()->start();
            }
            for (QThread *thread : qAsConst(threads)) {
                // A QThread must have finished before it is deleted. Waiting also ensures that
                // thread 0 hands nothing more to the worker after this loop.
                thread->wait();
                delete thread;
            }
            // Comes after the joins, when all of the worker's batches have been handed over, and
            // inside the capture, so that errors logged up to here are still seen.
            WorkerCase::flush(worker);
        });
        for (const LogFileText::Entry &entry : log)
            QVERIFY2(entry.level != LogFileWriter::levelName(5), qPrintable(entry.message));
        QCOMPARE(countMessages(MessageCase::messagePath(*env), chats), kThreads * kEach);
    }

    // A batch on a file that cannot grow keeps no part of itself and is
    // reported with its store and SQLite's message; the store stays usable.
    void fullFileKeepsNoPartOfABatch_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("logStart");
        QTest::newRow("messages") << "messages"
                                  << "DBMessage::saveMessage: ";
        QTest::newRow("agent messages") << "agent messages"
                                        << "DBAgentMessage::saveMessage: ";
        QTest::newRow("sessions") << "sessions"
                                  << "DBSession::batchSaveSession: ";
        QTest::newRow("urgent messages") << "urgent messages"
                                         << "DBDuuMsg::batchSaveDuuMsg: ";
        QTest::newRow("contacts") << "contacts"
                                  << "DBLocalFriend::batchSaveFriendInfoList: ";
        QTest::newRow("recent contacts") << "recent contacts"
                                         << "DBLatestFriend::batchSaveLatestFriend: ";
    }

    // Saves the same batch twice through one connection, first under a page limit and then without
    // it. Counting 0 and then 30 shows that the failure left neither rows nor a state that hinders
    // the next save.
    void fullFileKeepsNoPartOfABatch()
    {
        QFETCH(QString, store);
        QFETCH(QString, logStart);
        auto env = WorkerCase::open(MessageCase::caseDir());
        QVERIFY(env);
        const StoreBatch batch = storeBatches().value(store);
        const QSqlDatabase db = batch.connection();
        QVERIFY(db.isOpen());
        // Measured on the opened file, so that the limit below is relative to what the tables
        // already take up.
        const int pages = pageCount(db);
        QVERIFY(pages > 0);
        // Room for a few of the batch's 30 rows of 1.5 KB, never for all.
        QVERIFY(limitPages(db, pages + 6));
        const QList<LogFileText::Entry> log
            = DBTestKit::LogCapture::captureEntries([&] { batch.save(1, 30); });
        QCOMPARE(batch.stored(*env, 1), 0);
        // The text is SQLite's own for a full database. The second argument prints the last
        // captured entry on failure, and the check for an empty list is needed because last() must
        // not be called on one.
        QVERIFY2(hasErrorLine(log, logStart, QStringLiteral("database or disk is full")),
                 qPrintable(log.isEmpty() ? QString() : log.last().message));
        // A transaction left open would take in the later save as well, and that one would then
        // not be committed on its own.
        QVERIFY(!DBBatch::inTransaction(db));

        // Lifts the limit on the same connection to a value far above anything the test can reach.
        QVERIFY(limitPages(db, 1 << 30));
        batch.save(1, 30);
        QCOMPARE(batch.stored(*env, 1), 30);
    }

    // Another connection holds the file past the busy time-out, while the
    // batch begins (a writer) or while it commits (a reader): the batch
    // keeps nothing, is reported and leaves no transaction open behind it.
    void heldFileFailsTheWholeBatch_data()
    {
        QTest::addColumn<bool>("atCommit");
        QTest::newRow("a writer holds the file") << false;
        QTest::newRow("a reader holds it at the commit") << true;
    }

    void heldFileFailsTheWholeBatch()
    {
        QFETCH(bool, atCommit);
        // Keeps the wait for the lock short, and is set before the case is opened so that it
        // precedes the connections made there.
        DBConnectPool::setBusyTimeout(100);
        auto env = MessageCase::open(MessageCase::caseDir());
        QVERIFY(env);
        const QString path = MessageCase::messagePath(*env);
        // Makes the table and gives it two rows, which the reader below needs in order to stop
        // halfway through its result.
        DBMessage::saveMessage(threadMessages(0, 0, 2, 1));
        QList<LogFileText::Entry> log;
        {
            // `other` and `hold` live in this block so that both are gone before removeDatabase is
            // called for their connection.
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery hold(other);
            if (atCommit) {
                // A SELECT that has stepped to the first of two rows and stays there keeps its
                // shared lock. With SQLite's rollback journal a writer can still begin and insert
                // beside it, but cannot get the exclusive lock that the commit needs.
                QVERIFY(hold.exec(QStringLiteral("SELECT id FROM msgrecord_k0")));
                QVERIFY(hold.next());
            } else {
                // The write lock is taken already, so the batch fails when it begins and not at
                // its commit.
                QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
            }
            log = DBTestKit::LogCapture::captureEntries(
                [] { DBMessage::saveMessage(threadMessages(1, 0, 4, 1)); });
            // Asked while the other connection still holds the file, so the batch must have ended
            // its transaction without help from the lock's release.
            QVERIFY(!DBBatch::inTransaction(DBMsgRecord::getThreadDB()));
            // Ends the SELECT and with it the reader's lock; the writer's lock goes with the
            // ROLLBACK that follows.
            hold.finish();
            if (!atCommit)
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QVERIFY2(hasErrorLine(log, QStringLiteral("DBMessage::saveMessage: "),
                              QStringLiteral("database is locked")),
                 qPrintable(log.isEmpty() ? QString() : log.last().message));
        // The report names the table whose rows were lost.
        QVERIFY2(hasErrorLine(log, QStringLiteral("DBMessage::saveMessage: "),
                              QStringLiteral("table msgrecord_k0, database error")),
                 qPrintable(log.isEmpty() ? QString() : log.last().message));
        // The next batch commits its own rows only.
        DBMessage::saveMessage(threadMessages(2, 0, 2, 1));
        // None of t1-0 to t1-3 may appear. Had the failed batch stayed open, the commit of the t2
        // rows would have brought them in.
        QCOMPARE(
            MessageCase::query(path, QStringLiteral("SELECT id FROM msgrecord_k0 ORDER BY id")),
            (QStringList { "t0-0", "t0-1", "t2-0", "t2-1" }));
    }

    // A write outside any batch that meets a file held past the busy
    // time-out is lost, but reported as a batch is: one ERROR line (the
    // file's name, or the store's where the write is a batch of its own)
    // and the monitor's business error. Released, the next one lands.
    void heldFileReportsSingleWrites_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("logStart");
        QTest::newRow("urgent read sequence") << "urgent read sequence"
                                              << "duuInfo.db: ";
        QTest::newRow("room exit mark") << "room exit mark"
                                        << "basicInfo.db: ";
        QTest::newRow("room list version") << "room list version"
                                           << "DBMuc::saveRoomIdVersion: ";
        QTest::newRow("message status") << "message status"
                                        << "localDataNew.db: ";
        QTest::newRow("agent message status") << "agent message status"
                                              << "agentDataNew.db: ";
    }

    // Writes "1" freely, "2" while the file is held and "3" after its release. Three different
    // values let each read show which write it sees.
    void heldFileReportsSingleWrites()
    {
        QFETCH(QString, write);
        QFETCH(QString, logStart);
        DBConnectPool::setBusyTimeout(100);
        auto env = WorkerCase::open(MessageCase::caseDir());
        QVERIFY(env);
        const LoneWrite lone = loneWrites().value(write);
        const QString path = lone.path(*env);
        lone.prepare();
        // Proves first that the write and its query work at all; otherwise the unchanged value
        // after the held write would mean nothing.
        lone.write(QStringLiteral("1"));
        QCOMPARE(DBTestKit::rows(path, lone.read), QStringList { "1" });
        QList<LogFileText::Entry> log;
        {
            // The block bounds the lock: the holder lives through the write of "2" and lets go
            // before the file is read again.
            FileHolder holder(path);
            QVERIFY(holder.held());
            log = DBTestKit::LogCapture::captureEntries([&] { lone.write(QStringLiteral("2")); });
        }
        QVERIFY2(hasErrorLine(log, logStart, QStringLiteral("database is locked")),
                 qPrintable(log.isEmpty() ? QString() : log.last().message));
        // Read after the release, so a "2" that had been kept back and landed late would be
        // noticed.
        QCOMPARE(DBTestKit::rows(path, lone.read), QStringList { "1" });
        lone.write(QStringLiteral("3"));
        QCOMPARE(DBTestKit::rows(path, lone.read), QStringList { "3" });
    }

    // A file deleted or replaced by a copy under the running program: the
    // write that meets it is reported, the file's connections are reopened
    // (a deleted file is made anew with its tables), and the store writes
    // again.
    void movedFileIsReopened_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("logStart");
        QTest::newRow("sessions, file deleted") << "sessions" << false
                                                << "DBSession::batchSaveSession: ";
        QTest::newRow("sessions, file replaced") << "sessions" << true
                                                 << "DBSession::batchSaveSession: ";
        QTest::newRow("contacts, file deleted") << "contacts" << false
                                                << "DBLocalFriend::batchSaveFriendInfoList: ";
        QTest::newRow("contacts, file replaced") << "contacts" << true
                                                 << "DBLocalFriend::batchSaveFriendInfoList: ";
    }

    // Saves "a" before the file is moved, "b" into the moved file and "c" after the reopening. The
    // key "b" is the one whose loss is expected, and it must be reported.
    void movedFileIsReopened()
    {
        QFETCH(QString, store);
        QFETCH(bool, replaced);
        QFETCH(QString, logStart);
        auto env = WorkerCase::open(MessageCase::caseDir());
        QVERIFY(env);
        const MovableStore movable = movableStores().value(store);
        const QString path = movable.path(*env);
        movable.save(QStringLiteral("a"));
        QCOMPARE(DBTestKit::rows(path, movable.keys), QStringList { "a" });
        // Reopening gives the main connection a new name, so a name that differs from this one is
        // the sign that the old connection has been replaced.
        const QString mainName = movable.main(*env->context())->connectionName();

        const QString copy = path + QStringLiteral(".copy");
        // Copied after "a" has been read back, so the replacement is a complete database with that
        // row in it.
        if (replaced)
            QVERIFY(QFile::copy(path, copy));
        QVERIFY(QFile::remove(path));
        // QFile::rename does not overwrite an existing file, so the original has to be removed
        // first.
        if (replaced)
            QVERIFY(QFile::rename(copy, path));
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries(
            [&] { movable.save(QStringLiteral("b")); });
        // On Unix-like systems open connections still refer to the removed file. SQLite notices
        // that the path no longer leads to it and refuses the write with its "readonly database"
        // error.
        QVERIFY2(hasErrorLine(log, logStart, QStringLiteral("readonly database")),
                 qPrintable(log.isEmpty() ? QString() : log.last().message));

        // The file's opener runs again on the opener's thread.
        QTRY_VERIFY(movable.main(*env->context())
                    && movable.main(*env->context())->isOpen()
                    && movable.main(*env->context())->connectionName() != mainName);
        movable.save(QStringLiteral("c"));
        // The replaced file brought "a" along in the copy, while a file made anew starts empty and
        // holds just "c".
        const QStringList expected = replaced ? QStringList { "a", "c" } : QStringList { "c" };
        QCOMPARE(DBTestKit::rows(path, movable.keys), expected);
    }

    // A file deleted while the writing thread has no connection to it yet:
    // the write is reported as one the file refused, and the file is made
    // again with its tables, where the next write lands.
    void missingFileOnAFreshThread_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("logStart");
        QTest::newRow("room classify, basicInfo.db") << "basic"
                                                      << "basicInfo.db: the write failed";
        QTest::newRow("burnt message, localDataNew.db") << "messages"
                                                         << "localDataNew.db: the write failed";
    }

    // Here the first connection of the writing thread meets a path with no file behind it, unlike
    // `movedFileIsReopened`, where the connections were open before the file went.
    void missingFileOnAFreshThread()
    {
        QFETCH(QString, file);
        QFETCH(QString, logStart);
        auto env = WorkerCase::open(MessageCase::caseDir());
        QVERIFY(env);
        const bool basic = file == QLatin1String("basic");
        const QString path = basic ? env->basicInfoPath() : MessageCase::messagePath(*env);
        const QString table = basic ? QStringLiteral("mucrecord") : QStringLiteral("msgrecord_c1");
        // `value` is a room for basicInfo.db and a message id for the message file, so the same
        // two calls with "m1" and "m2" serve both cases.
        const std::function<void(const QString &)> write = [basic](const QString &value) {
            if (basic)
                DBMuc::updateMucClassify(value, MucData::MucClassify(1));
            else
                DBMessage::burnMessage(MessageCase::kUser, MessageCase::kChat, value);
        };
        // On a thread of its own, which has no connection yet.
        const auto onFreshThread = [&write](const QString &value) {
            // A new thread per call means that the second write does not inherit anything the
            // first one's thread had opened. The join keeps the captured references valid and the
            // write inside the log capture.
            std::thread writer([&write, value] { write(value); });
            writer.join();
        };
        // Makes the chat's table and a message to burn before the file is deleted.
        if (!basic)
            DBMessage::saveMessage({ MessageCase::message(MessageCase::kChat, "r1", "m1") });
        QVERIFY(QFile::remove(path));
        const QList<LogFileText::Entry> log
            = DBTestKit::LogCapture::captureEntries([&] { onFreshThread("m1"); });
        QVERIFY2(hasErrorLine(log, logStart, QStringLiteral("table ") + table),
                 qPrintable(log.isEmpty() ? QString() : log.last().message));
        // The file is made again outside this call chain, so the checks poll. QTRY also keeps
        // events running in this thread while it waits.
        QTRY_VERIFY(QFileInfo::exists(path));
        // One query serves both files: either name counts, and each case expects just one of them
        // in its file.
        QTRY_COMPARE(DBTestKit::rows(path, QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                          "WHERE name = 'mucrecord' OR name = "
                                                          "'msgrecord'")),
                     QStringList { "1" });
        // The remade file has lost the earlier rows, so the chat needs a new message before there
        // is one to burn.
        if (!basic)
            DBMessage::saveMessage({ MessageCase::message(MessageCase::kChat, "r2", "m2") });
        onFreshThread("m2");
        // A single row is expected: m1 went with the deleted file, and `burn` shows that the
        // second write reached the new one.
        if (!basic)
            QCOMPARE(DBTestKit::rows(path, "SELECT messageid, msgStatus FROM msgrecord_c1"),
                     QStringList { "m2|burn" });
    }

    // A batch that made a chat's table and then failed takes the table away
    // again: the chat is not taken as known, and its next save makes it.
    void rolledBackTableIsNotKnown()
    {
        auto env = MessageCase::open(MessageCase::caseDir());
        QVERIFY(env);
        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        // Room for the table and its indexes, not for the rows.
        QVERIFY(limitPages(db, pageCount(db) + 6));
        // Twenty rows of 1500 characters come to 30,000, more than six pages of 4096 bytes can
        // take even before the table and its indexes use their share.
        QList<DBMessageSave> batch = threadMessages(0, 0, 20, 1);
        for (DBMessageSave &record : batch)
            record.content = kBigText;
        DBMessage::saveMessage(batch);
        QVERIFY(!fileHasTable(*env, QStringLiteral("msgrecord_k0")));
        // The context's memory has to agree with the file. If it still listed the table, the next
        // save would go straight to a table that does not exist.
        QVERIFY(!env->context()->hasMessageTable(QStringLiteral("msgrecord_k0")));
        QVERIFY(limitPages(db, 1 << 30));
        // Sends the very same rows again, so a count of 20 shows that nothing of the first attempt
        // was left beside them.
        DBMessage::saveMessage(batch);
        QCOMPARE(countMessages(MessageCase::messagePath(*env), 1), 20);
    }

    // Lets the worker write 20 batches of 50 messages to one chat while this thread keeps reading
    // through `DBMsgRecord::getDB()`. Neither side may log a locked database, and all 1000 rows
    // must arrive.
    void writerAndGuiReader()
    {
        auto env = WorkerCase::open(MessageCase::caseDir());
        QVERIFY(env);
        DBMessageOperateThread *worker = DBMessageOperateThread::instance();
        // Set in the worker's thread and polled in this one, hence atomic; `reads` is touched by
        // this thread alone and can be a plain int.
        std::atomic<bool> done { false };
        int reads = 0;
        const QStringList log = DBTestKit::LogCapture::capture([worker, &done, &reads] {
            for (int batch = 0; batch < 20; ++batch) {
                QList<DBMessageSave> records;
                for (int i = 0; i < 50; ++i) {
                    const QString id = QStringLiteral("%1-%2").arg(batch).arg(i);
                    records << MessageCase::message("busy", id, id);
                }
                worker->batchSaveMessage(records);
            }
            // The queued call runs in the thread the worker object lives in, once its event loop
            // gets there after the batches were handed over. A direct call would set the flag here
            // at once, and the reading loop would never run.
            QMetaObject::invokeMethod(
                worker, [&done] { done = true; }, Qt::QueuedConnection);
            while (!done.load()) {
                QSqlQuery query(DBMsgRecord::getDB());
                // Counts a read only when the query ran and gave a row, so failed reads cannot
                // satisfy the check at the end.
                if (query.exec("SELECT count(*) FROM sqlite_master") && query.next())
                    ++reads;
                // Reads a message table as well as the schema. Its result is not used; a lock
                // error would surface through the captured log.
                QSqlQuery rows(DBMsgRecord::getDB());
                rows.exec("SELECT count(*) FROM msgrecord");
            }
        });
        for (const QString &line : log)
            QVERIFY2(!line.contains("database is locked"), qPrintable(line));
        QCOMPARE(MessageCase::query(MessageCase::messagePath(*env),
                                    "SELECT count(*) FROM msgrecord_busy"),
                 QStringList { "1000" });
        // Guards against a run in which the worker finished before any read took place, which
        // would say nothing about the two working side by side.
        QVERIFY(reads > 0);
    }
};

// The tests need an event loop for queued calls and polling but no windows, so QCoreApplication is
// enough. The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
TOVANE_TEST_MAIN(TestDbWorkerContention, QCoreApplication)
#include "tst_db_worker_contention.moc"
