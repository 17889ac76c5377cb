/*
 * Checks how an agent's recent customers and open service sessions are stored, through the static
 * functions of DBAgentLatestFriend and DBAgentUncloseSession. Before each test init() opens an
 * environment on a case directory; the test then saves records and compares them either by reading
 * back through the same class or by raw SQL on the agent's file. The SQL route keeps a mistake in
 * a reader from hiding one in a writer. Sample records derive their values from their key, and two
 * row helpers flatten a record to one string so that one comparison covers every field. A last
 * test sends the same records over queued connections between threads.
 */
#include "agent/dbagentlatestfriend.h"
#include "agent/dbagentunclosesession.h"
#include "agentcase.h"
#include "core/displayclock.h"
#include "log/logfilewriter.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
#include "records/messages/messagedata.h"
#include "testmain.h"

#include <QSemaphore>

namespace {

// Leaves startTime and endTime empty. Which of the two is filled decides what a save writes, so a
// test sets the ones it is about.
DBAgentLatestFriendData customer(const QString &uid)
{
    DBAgentLatestFriendData data;
    data.uid = uid;
    data.name = "name-" + uid;
    data.employeeNumber = "emp-" + uid;
    data.icon = "icon-" + uid;
    data.msgTime = "2026-03-01 10:00:00.000";
    data.content = "hello";
    return data;
}

// Fills all eight fields, each text distinct or prefixed by its field, so that swapped columns
// show in a comparison. Tests clear or replace fields on their own copy.
DBAgentUncloseSessionData session(const QString &sessionId)
{
    DBAgentUncloseSessionData data;
    data.sessionId = sessionId;
    data.uid = "uid-" + sessionId;
    data.name = "name-" + sessionId;
    data.icon = "icon-" + sessionId;
    data.startTime = "2026-03-01 09:00:00.000";
    data.msgTime = "2026-03-01 10:00:00.000";
    data.content = "hello";
    data.workgroupId = "wg1";
    return data;
}

// The order is that of the SELECT in latestFriendSaves(), with endTime before startTime, so the
// string matches a row as the query helper returns it. An empty record gives the seven bars alone.
QString latestRow(const DBAgentLatestFriendData &data)
{
    return QStringList { data.uid,       data.name,    data.icon,    data.endTime,
                         data.startTime, data.msgTime, data.content, data.employeeNumber }
        .join('|');
}

// The order puts sessionId first, so a sorted list of these strings is ordered by session.
QString sessionRow(const DBAgentUncloseSessionData &data)
{
    return QStringList { data.sessionId, data.uid,     data.name,    data.icon,
                         data.startTime, data.msgTime, data.content, data.workgroupId }
        .join('|');
}

// Carries the records across threads by their registered names.
class Carrier : public QObject
{
    Q_OBJECT

public:
    // The slots write these fields on the receiver's thread. The test reads them only after that
    // thread has ended, so they need no lock.
    QVector<DBAgentLatestFriendData> friends;
    QList<DBAgentUncloseSessionData> sessions;
    DBAgentLatestFriendData oneFriend;
    DBAgentUncloseSessionData oneSession;
    // Gains one permit per slot call; holding four permits means that all four records have been
    // delivered.
    QSemaphore arrived;

signals:
    void signal_friend(DBAgentLatestFriendData friendData);
    void signal_friends(QVector<DBAgentLatestFriendData> listFriendData);
    void signal_session(DBAgentUncloseSessionData data);
    void signal_sessions(QList<DBAgentUncloseSessionData> list);

public slots:
    // The record is stored before the release, here and in the other slots, so that a permit
    // stands for a finished assignment.
    void slot_friend(DBAgentLatestFriendData friendData)
    {
        oneFriend = friendData;
        arrived.release();
    }
    void slot_friends(QVector<DBAgentLatestFriendData> listFriendData)
    {
        friends = listFriendData;
        arrived.release();
    }
    void slot_session(DBAgentUncloseSessionData data)
    {
        oneSession = data;
        arrived.release();
    }
    void slot_sessions(QList<DBAgentUncloseSessionData> list)
    {
        sessions = list;
        arrived.release();
    }
};

} // namespace

// The agent's recent customers and open service sessions.
class TestDbAgentSessions : public QObject
{
    Q_OBJECT

private:
    // Owns the database environment of the running test. Anything that borrows the connection from
    // its context, such as the statement trace in batches(), must end before cleanup() resets it.
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString path() const { return AgentCase::agentPath(m_root); }
    // Reads the file by SQL, past the classes under test. Each row comes back as one string with
    // its columns joined by bars; an empty value leaves nothing between two bars, so tests that
    // must recognise NULL ask for quote().
    QStringList rows(const QString &sql) const { return MessageCase::query(path(), sql); }

private slots:
    // When the check fails here, Qt Test skips the test function, so the tests use m_env without
    // looking at it again.
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = AgentCase::open(m_root);
        QVERIFY(m_env);
    }

    // Runs after a failed test too. The clock is handed back here because a failing QCOMPARE
    // returns from the test at once, and a fixed time left behind would leak into the next one.
    void cleanup()
    {
        m_env.reset();
        DisplayClock::useSystemTime();
    }

    // Ranges count today as their first day back. Seven days from 15 March start six days earlier,
    // on the 9th; a month starts on the day after the same date one month back, 15 February plus
    // one day, and three months likewise give 16 December. Every start is at midnight, whatever
    // the time of day.
    void rangeStart_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("start");
        const QDateTime march15(QDate(2026, 3, 15), QTime(10, 30));
        const QDateTime march31(QDate(2026, 3, 31), QTime(23, 59, 59));
        const QDateTime january1(QDate(2026, 1, 1), QTime(0, 0, 1));
        QTest::newRow("15 March, today") << march15 << 0 << "2026-03-15 00:00:00.000";
        QTest::newRow("15 March, 7 days") << march15 << 1 << "2026-03-09 00:00:00.000";
        QTest::newRow("15 March, a month") << march15 << 2 << "2026-02-16 00:00:00.000";
        QTest::newRow("15 March, 3 months") << march15 << 3 << "2025-12-16 00:00:00.000";
        QTest::newRow("31 March, 7 days") << march31 << 1 << "2026-03-25 00:00:00.000";
        // February has no 31st, so a month back from 31 March falls on 28 February, and the day
        // after that is 1 March.
        QTest::newRow("31 March, a month") << march31 << 2 << "2026-03-01 00:00:00.000";
        QTest::newRow("31 March, 3 months") << march31 << 3 << "2026-01-01 00:00:00.000";
        QTest::newRow("1 January, today") << january1 << 0 << "2026-01-01 00:00:00.000";
        // The ranges must also cross the year: six days before 1 January 2026 is 26 December 2025.
        QTest::newRow("1 January, 7 days") << january1 << 1 << "2025-12-26 00:00:00.000";
        QTest::newRow("1 January, a month") << january1 << 2 << "2025-12-02 00:00:00.000";
        QTest::newRow("1 January, 3 months") << january1 << 3 << "2025-10-02 00:00:00.000";
        // Kinds outside 0 to 3, on either side, have no start and give an empty string.
        QTest::newRow("kind 7") << march15 << 7 << "";
        QTest::newRow("kind -1") << march15 << -1 << "";
    }

    void rangeStart()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, kind);
        QFETCH(QString, start);
        // The function takes only the kind and gets the present from DisplayClock, so the clock
        // has to be fixed before the call.
        DisplayClock::setFixedNow(now);
        QCOMPARE(DBAgentLatestFriend::getRangeStartTime(kind), start);
    }

    // Customers whose service ended within the range; every ended one for a
    // kind without a start.
    void listByRange_data()
    {
        // The expected uids are in alphabetical order, because listByRange() sorts what it gets
        // before comparing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("uids");
        QTest::newRow("today") << 0 << QStringList { "today" };
        QTest::newRow("7 days") << 1 << QStringList { "day9", "today" };
        QTest::newRow("a month") << 2 << QStringList { "day9", "feb16", "today" };
        QTest::newRow("kind 7") << 7 << QStringList { "day9", "feb15", "feb16", "today" };
        QTest::newRow("kind -1") << -1 << QStringList { "day9", "feb15", "feb16", "today" };
    }

    void listByRange()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, uids);
        // At this time the seven-day range starts on 9 March and the month on 16 February, both at
        // midnight. "day9" ended one millisecond after the first limit and is listed; "feb15"
        // ended one millisecond before the second and is not.
        DisplayClock::setFixedNow(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        const QList<QPair<QString, QString>> ends {
            { "today", "2026-03-15 08:00:00.000" },
            { "day9", "2026-03-09 00:00:00.001" },
            { "feb16", "2026-02-16 12:00:00.000" },
            { "feb15", "2026-02-15 23:59:59.999" },
            { "open", "" },
        };
        // "open" keeps an empty end time and appears in no expected list, not even for the kinds
        // without a start.
        for (const auto &end : ends) {
            DBAgentLatestFriendData data = customer(end.first);
            // The start time stays empty, since an update given both times stores the start alone,
            // as latestFriendSaves() shows.
            data.endTime = end.second;
            DBAgentLatestFriend::saveLatestFriend(data);
        }
        QStringList listed;
        for (const DBAgentLatestFriendData &data : DBAgentLatestFriend::getLatestFriendList(kind))
            listed << data.uid;
        // The order of the returned list is not part of this test.
        listed.sort();
        QCOMPARE(listed, uids);
    }

    // One customer goes through a chain of saves, each building on the row the previous step left,
    // so the steps cannot be reordered. The end time in particular must still be empty after the
    // second full save for the later check to show where it came from.
    void latestFriendSaves()
    {
        DBAgentLatestFriendData first = customer("c1");
        first.startTime = "2026-03-01 09:00:00.000";
        DBAgentLatestFriend::saveLatestFriend(first);
        QCOMPARE(latestRow(DBAgentLatestFriend::getLatestFriend("c1")), latestRow(first));

        // Both times given: only the start is stored; the rest is updated.
        DBAgentLatestFriendData again = customer("c1");
        // Every value differs from the first save, so a column that the update left out would
        // still show its old text.
        again.name = "renamed";
        again.icon = "icon2";
        again.employeeNumber = "emp2";
        again.msgTime = "2026-03-02 10:00:00.000";
        again.content = "again";
        again.startTime = "2026-03-02 09:00:00.000";
        again.endTime = "2026-03-02 11:00:00.000";
        DBAgentLatestFriend::saveLatestFriend(again);
        QCOMPARE(rows("SELECT uid, name, icon, endTime, startTime, msgTime, content, "
                      "employeeNumber FROM latestFriend"),
                 QStringList { "c1|renamed|icon2||2026-03-02 09:00:00.000|2026-03-02 "
                               "10:00:00.000|again|emp2" });

        // The end alone; then neither: no time is overwritten by an empty one.
        DBAgentLatestFriendData ended = again;
        ended.startTime.clear();
        DBAgentLatestFriend::saveLatestFriendMessage(ended);
        ended.endTime.clear();
        ended.content = "last";
        DBAgentLatestFriend::saveLatestFriendMessage(ended);
        // Three saves meet in this row: the start time is from the full save, the end time from
        // the first message save and the content from the second, which carried neither time.
        QCOMPARE(rows("SELECT startTime, endTime, content FROM latestFriend"),
                 QStringList { "2026-03-02 09:00:00.000|2026-03-02 11:00:00.000|last" });
        // The last message takes its time from msgTime, not from the start or end of the service.
        QCOMPARE(DBAgentLatestFriend::getLastMessage("c1").content, QStringLiteral("last"));
        QCOMPARE(DBAgentLatestFriend::getLastMessage("c1").time,
                 QStringLiteral("2026-03-02 10:00:00.000"));

        // A new customer by its message: name, icon and number stay empty
        // until a full save or the info update.
        DBAgentLatestFriend::saveLatestFriendMessage(customer("c2"));
        const DBAgentLatestFriendData byMessage = DBAgentLatestFriend::getLatestFriend("c2");
        QCOMPARE(byMessage.name + byMessage.icon + byMessage.employeeNumber, QString());
        QCOMPARE(byMessage.content, QStringLiteral("hello"));
        DBAgentLatestFriend::updateLatestFriendInfo("c2", "Two", "i2", "e2");
        // The condition is needed because c1 is in the table as well.
        QCOMPARE(rows("SELECT name, icon, employeeNumber FROM latestFriend WHERE uid = 'c2'"),
                 QStringList { "Two|i2|e2" });

        // An unknown uid gives a record whose eight fields are all empty, hence seven bars, and
        // not an error.
        QCOMPARE(latestRow(DBAgentLatestFriend::getLatestFriend("absent")),
                 QStringLiteral("|||||||"));
        QCOMPARE(DBAgentLatestFriend::getLastMessage("absent").content, QString());
        QVERIFY(!DBAgentLatestFriend::isLatestFriendExist(""));
    }

    // The trigger turns every UPDATE of a stored customer into an error whose text is "no", while
    // inserts still work. Saving a known customer then has to log each statement that failed.
    void latestFriendFailuresLogged()
    {
        DBAgentLatestFriend::saveLatestFriend(customer("c1"));
        // The trigger fires per matched row, so c1 has to be stored first; without the row the
        // update would touch nothing and raise nothing.
        QVERIFY(MessageCase::execute(path(),
                                     "CREATE TRIGGER refuse BEFORE UPDATE ON latestFriend "
                                     "BEGIN SELECT RAISE(ABORT, 'no'); END"));
        DBAgentLatestFriendData data = customer("c1");
        // A start time that is not empty brings in a second statement, updateStartTime(). It is
        // attempted even though the update before it failed, which is why two entries are
        // expected.
        data.startTime = "2026-03-02 09:00:00.000";
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries(
            [&data] { DBAgentLatestFriend::saveLatestFriend(data); });
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).level, LogFileWriter::levelName(5));
        // The driver's error text follows directly.
        QVERIFY(entries.at(0).message.startsWith(
            QStringLiteral("DBAgentLatestFriend::updateLatestFriend(),ERROR:"
                           "更新最近联系人失败.uid=c1，数据库错误:no")));
        QVERIFY(entries.at(1).message.startsWith(
            QStringLiteral("DBAgentLatestFriend::updateStartTime(),ERROR:"
                           "更新最近联系人接入时间失败.uid=c1，数据库错误:no")));
        // The location is matched by file name alone, so the folder and the position in the file
        // may change.
        QVERIFY(entries.at(1).location.contains(QLatin1String("dbagentlatestfriend.cpp:")));
    }

    // More than one record: one transaction; one record: none.
    void batches()
    {
        QVector<DBAgentLatestFriendData> friends;
        QList<DBAgentUncloseSessionData> sessions;
        for (int i = 0; i < 50; ++i) {
            friends << customer(QStringLiteral("c%1").arg(i));
            sessions << session(QStringLiteral("s%1").arg(i));
        }
        // SQLite raises the file's change counter once per committed write transaction. Fifty
        // records that move it by one were therefore committed together; fifty separate commits
        // would move it by fifty.
        quint32 before = BasicInfoCase::changeCounter(path());
        DBAgentLatestFriend::batchSaveLatestFriendMessage(friends);
        QCOMPARE(BasicInfoCase::changeCounter(path()), before + 1);
        before = BasicInfoCase::changeCounter(path());
        DBAgentUncloseSession::saveSessionMessage(sessions);
        QCOMPARE(BasicInfoCase::changeCounter(path()), before + 1);
        QCOMPARE(rows("SELECT count(*) FROM latestFriend"), QStringList { "50" });
        // Saving by message does not store the name, though the records carry one.
        QCOMPARE(rows("SELECT count(*) FROM uncloseSession WHERE name IS NULL"),
                 QStringList { "50" });

        // The trace starts after the big batches, so it holds only the statements of the two saves
        // below it.
        DBTestKit::StatementTrace trace(*m_env->context()->getAgentDb());
        DBAgentLatestFriend::batchSaveLatestFriendMessage({ customer("one") });
        DBAgentUncloseSession::saveSessionMessage({ session("one") });
        // A single statement commits by itself in SQLite, so one record needs no explicit
        // transaction around it.
        QCOMPARE(MessageCase::countOf(trace.statements(), "BEGIN"), 0);
        QCOMPARE(MessageCase::countOf(trace.statements(), "COMMIT"), 0);
        // The fifty from the batch and the single one: the save without a transaction was stored
        // too.
        QCOMPARE(rows("SELECT count(*) FROM uncloseSession"), QStringList { "51" });
    }

    // The steps work on the same session s1 and depend on their order; s2 exists only to be
    // deleted, s3 to show that a full save also inserts.
    void uncloseSessions()
    {
        // The batch makes a session without name and icon; a full save
        // fills them.
        DBAgentUncloseSession::saveSessionMessage({ session("s1"), session("s2") });
        // quote() prints NULL for a missing value and '' for an empty text, which the plain column
        // would not tell apart.
        QCOMPARE(rows("SELECT quote(name), quote(icon), workgroupId FROM uncloseSession WHERE "
                      "sessionId = 's1'"),
                 QStringList { "NULL|NULL|wg1" });
        DBAgentUncloseSession::saveSession(session("s1"));
        QCOMPARE(rows("SELECT name, icon FROM uncloseSession WHERE sessionId = 's1'"),
                 QStringList { "name-s1|icon-s1" });

        // Empty work group and start time never overwrite stored ones.
        DBAgentUncloseSessionData later = session("s1");
        // The same emptied record goes through both saveSession() and the batch, since each must
        // spare the stored group and start time while still replacing the content.
        later.workgroupId.clear();
        later.startTime.clear();
        later.content = "later";
        DBAgentUncloseSession::saveSession(later);
        later.content = "latest";
        DBAgentUncloseSession::saveSessionMessage({ later });
        QCOMPARE(rows("SELECT workgroupId, startTime, content FROM uncloseSession WHERE "
                      "sessionId = 's1'"),
                 QStringList { "wg1|2026-03-01 09:00:00.000|latest" });
        // The counterpart: a group and start time that are filled do replace the stored ones. The
        // final row also keeps its name and icon, although this save goes through the batch.
        DBAgentUncloseSessionData moved = session("s1");
        moved.workgroupId = "wg2";
        moved.startTime = "2026-03-03 09:00:00.000";
        DBAgentUncloseSession::saveSessionMessage({ moved });

        DBAgentUncloseSession::saveSession(session("s3"));
        DBAgentUncloseSession::deleteSession("s2");
        // Deleting an unknown session must leave the others alone; s1 and s3 are both still
        // expected below.
        DBAgentUncloseSession::deleteSession("absent");
        QStringList all;
        for (const DBAgentUncloseSessionData &data : DBAgentUncloseSession::getAllUncloseSession())
            all << sessionRow(data);
        // Sorting makes the comparison independent of the order in which the sessions are read.
        all.sort();
        QCOMPARE(all,
                 (QStringList { "s1|uid-s1|name-s1|icon-s1|2026-03-03 09:00:00.000|2026-03-01 "
                                "10:00:00.000|hello|wg2",
                                sessionRow(session("s3")) }));

        // A stored empty group reads back as the record's default.
        QVERIFY(MessageCase::execute(path(), "UPDATE uncloseSession SET workgroupId = ''"));
        // The UPDATE has no condition, so both remaining rows have an empty group and it does not
        // matter which comes first.
        QCOMPARE(DBAgentUncloseSession::getAllUncloseSession().first().workgroupId, QString());
    }

    // The trigger blocks only deletes, so the session can still be stored after it is created. The
    // row is needed, because a delete that matches nothing would not fire the trigger.
    void uncloseSessionFailuresLogged()
    {
        QVERIFY(MessageCase::execute(path(),
                                     "CREATE TRIGGER refuse BEFORE DELETE ON "
                                     "uncloseSession BEGIN SELECT RAISE(ABORT, 'no'); END"));
        DBAgentUncloseSession::saveSession(session("s1"));
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries(
            [] { DBAgentUncloseSession::deleteSession("s1"); });
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().message.startsWith(
            QStringLiteral("DBAgentUncloseSession::deleteSession(),ERROR:"
                           "删除未关闭的会话信息失败.userId=s1，数据库错误:no")));
    }

    // The records cross a queued connection between two threads intact.
    void recordsCrossThreads()
    {
        // Declared before the receiver, so that it is destroyed after the object living on it. The
        // default run() of QThread starts an event loop, which the queued slots need.
        QThread thread;
        Carrier receiver;
        receiver.moveToThread(&thread);
        thread.start();
        Carrier sender;
        // Connections by text are matched at run time, and a queued one is refused if an argument
        // type is unknown to Qt's meta-type system. Checking each result catches a missing
        // registration here and not as a delivery that never comes.
        QVERIFY(connect(&sender, SIGNAL(signal_friend(DBAgentLatestFriendData)), &receiver,
                        SLOT(slot_friend(DBAgentLatestFriendData)), Qt::QueuedConnection));
        QVERIFY(connect(&sender, SIGNAL(signal_friends(QVector<DBAgentLatestFriendData>)),
                        &receiver, SLOT(slot_friends(QVector<DBAgentLatestFriendData>)),
                        Qt::QueuedConnection));
        QVERIFY(connect(&sender, SIGNAL(signal_session(DBAgentUncloseSessionData)), &receiver,
                        SLOT(slot_session(DBAgentUncloseSessionData)), Qt::QueuedConnection));
        QVERIFY(connect(&sender, SIGNAL(signal_sessions(QList<DBAgentUncloseSessionData>)),
                        &receiver, SLOT(slot_sessions(QList<DBAgentUncloseSessionData>)),
                        Qt::QueuedConnection));
        DBAgentLatestFriendData friendData = customer("c1");
        // The times are carried as plain text, so any distinct markers will do.
        friendData.endTime = "end";
        friendData.startTime = "start";
        // Each emit copies its arguments into an event for the receiver's thread and returns
        // without waiting.
        emit sender.signal_friend(friendData);
        emit sender.signal_friends({ customer("c2"), friendData });
        emit sender.signal_session(session("s1"));
        emit sender.signal_sessions({ session("s2"), session("s3") });
        // Must come before quit(), which could end the event loop with deliveries still queued.
        // The limit of ten seconds turns a lost delivery into a failure instead of a hang.
        QVERIFY(receiver.arrived.tryAcquire(4, 10000));
        thread.quit();
        // Once the thread has ended nothing writes to the receiver any more, so its fields can be
        // read from here.
        QVERIFY(thread.wait());
        QCOMPARE(latestRow(receiver.oneFriend), latestRow(friendData));
        QCOMPARE(receiver.friends.size(), 2);
        // The second element is compared because it has both times set, which the first has not.
        QCOMPARE(latestRow(receiver.friends.at(1)), latestRow(friendData));
        QCOMPARE(receiver.oneFriend.employeeNumber, QStringLiteral("emp-c1"));
        QCOMPARE(sessionRow(receiver.oneSession), sessionRow(session("s1")));
        QCOMPARE(receiver.sessions.size(), 2);
        QCOMPARE(sessionRow(receiver.sessions.at(1)), sessionRow(session("s3")));
    }
};

// The generated moc code is included after this line because the classes with Q_OBJECT are defined
// in this source file and not in a header.
TOVANE_TEST_MAIN(TestDbAgentSessions, QCoreApplication)
#include "tst_db_agent_sessions.moc"
