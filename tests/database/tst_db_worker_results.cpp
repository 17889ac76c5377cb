/*
 * Checks the answers of the database workers: one per request, on the right signal, on the thread
 * of the receiver and with the content of the files. A general test drives the table of requests
 * and counts arrivals on the result signals of the basic-information worker. The others fill the
 * tables with SQL first, connect a lambda, post a request and compare what comes back. Because
 * answers arrive through the event loop, the tests wait with QTRY_COMPARE, and settle is used
 * where a surplus answer must be ruled out. Warnings about wrong threads are gathered across the
 * class and fail the test after which they are found.
 */
#include "testmain.h"
#include "workercase.h"

#include <QMetaMethod>

#include <functional>

namespace {

// Counts the arrivals of one result signal and the threads they arrive on.
class Arrivals : public QObject
{
    Q_OBJECT

public:
    int count = 0;
    QList<Qt::HANDLE> threads;

public slots:
    // The slot takes no arguments, so it can be connected to result signals of any signature.
    void arrived()
    {
        ++count;
        threads << QThread::currentThreadId();
    }
};

// Ties a request to the name of the signal expected to answer it. The name is compared with the
// one in the meta-object, so it must match the signal's spelling exactly.
struct RequestCase
{
    const char *name;
    std::function<void(BasicInfoDBOperateThread *)> request;
    const char *answer; // the one result signal that answers
};

const QList<RequestCase> &requestCases()
{
    // Built once and kept, so the data rows can carry a plain index and the reference taken from
    // the list stays valid.
    static const QList<RequestCase> cases {
        { "group versions", [](BasicInfoDBOperateThread *w) { w->getGroupVersionInfo("u1"); },
          "signal_getGroupVersionInfoResult" },
        { "recent-contact search", [](BasicInfoDBOperateThread *w) { w->searchLatestFriend("a"); },
          "signal_getLatestFriendDataResult" },
        { "session times", [](BasicInfoDBOperateThread *w) { w->getLatestSessionTime(); },
          "signal_getSessionTimeResult" },
        { "member search",
          [](BasicInfoDBOperateThread *w) { w->searchLocalMucDataByMember("a"); },
          "signal_searchLocalMucDataByMemberResult" },
        { "rooms unsorted", [](BasicInfoDBOperateThread *w) { w->getAllMyLocalMucData(false); },
          "signal_getAllMyLocalMucDataResult" },
        { "rooms sorted", [](BasicInfoDBOperateThread *w) { w->getAllMyLocalMucData(true); },
          "signal_getAllMyLocalMucDataOrderSortResult" },
        { "room members", [](BasicInfoDBOperateThread *w) { w->getRoomMemberByJid("r1"); },
          "signal_getLocalRoomMembersDataResult" },
        { "open sessions", [](BasicInfoDBOperateThread *w) { w->getUnCloseSessionData({ "x" }); },
          "signal_getUnCloseSessionDataResult" },
        { "self-test", [](BasicInfoDBOperateThread *w) { w->checkMessageDB(); },
          "signal_checkMessageDBResult" },
    };
    return cases;
}

// The names of the worker's own signals that end in "Result".
QList<QMetaMethod> resultSignals(const QObject *worker)
{
    QList<QMetaMethod> signalsFound;
    const QMetaObject *meta = worker->metaObject();
    // Starting at methodOffset leaves out the methods inherited from base classes, so only signals
    // declared by the worker's own class are found.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Result"))
            signalsFound << method;
    }
    return signalsFound;
}

} // namespace

// The queries and self-tests answer once per request, only on their own
// result signal, on the receiver's thread, with what the files hold.
class TestDbWorkerResults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Lives for the whole class, unlike m_env, so that it also sees what happens while an
    // environment is taken down.
    std::unique_ptr<DBTestKit::WrongThreadWarnings> m_warnings;
    QString m_root;

    BasicInfoDBOperateThread *worker() const { return BasicInfoDBOperateThread::instance(); }

    void seed(const QString &sql, const QVariantList &values = {})
    {
        // A failing QVERIFY2 returns from this helper only: the test is marked as failed, but its
        // body runs on.
        QVERIFY2(MessageCase::execute(m_env->basicInfoPath(), sql, values), qPrintable(sql));
    }

    // Waits until the worker has run everything posted and the answers it
    // queued to this thread have arrived.
    void settle(QObject *target)
    {
        // The order matters: once the flush returns, the answers are waiting as events for this
        // thread, and processing them delivers the signals.
        WorkerCase::flush(target);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { m_warnings = std::make_unique<DBTestKit::WrongThreadWarnings>(); }
    void cleanupTestCase() { m_warnings.reset(); }

    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = WorkerCase::open(m_root);
        QVERIFY(m_env);
        QVERIFY(worker());
    }

    void cleanup()
    {
        // The environment goes first, so that warnings raised while it shuts down are counted for
        // this test and not the next.
        m_env.reset();
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void oncePerRequest_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < requestCases().size(); ++i)
            QTest::newRow(requestCases().at(i).name) << i;
    }

    // Two requests, two answers on the expected signal, none on the others.
    void oncePerRequest()
    {
        QFETCH(int, index);
        const RequestCase &request = requestCases().at(index);
        QMap<QByteArray, Arrivals *> arrivals;
        // The signals are picked at run time, so connect needs the slot as a QMetaMethod too,
        // looked up by its signature.
        const QMetaMethod arrived
            = Arrivals::staticMetaObject.method(Arrivals::staticMetaObject.indexOfSlot("arrived()"));
        for (const QMetaMethod &signal : resultSignals(worker())) {
            auto *counter = new Arrivals;
            counter->setParent(this);
            arrivals.insert(signal.name(), counter);
            QVERIFY(connect(worker(), signal, counter, arrived));
        }
        // Matches the nine entries in requestCases. A result signal added to the worker fails here
        // until it gets an entry and this number is raised.
        QCOMPARE(arrivals.size(), 9);
        QVERIFY(arrivals.contains(request.answer));

        // Two requests in a row show that equal requests are not merged into one answer.
        request.request(worker());
        request.request(worker());
        QTRY_COMPARE(arrivals.value(request.answer)->count, 2);
        // The wait above ends at the second answer. Settling lets a third one, or one on a wrong
        // signal, arrive before the counts are compared.
        settle(worker());
        for (auto it = arrivals.cbegin(); it != arrivals.cend(); ++it) {
            QCOMPARE(it.value()->count, it.key() == request.answer ? 2 : 0);
            for (Qt::HANDLE thread : it.value()->threads)
                QCOMPARE(thread, QThread::currentThreadId());
        }
        // Removes this row's counters and with them their connections, instead of keeping them
        // until the test object goes.
        qDeleteAll(arrivals);
    }

    void groupVersions_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("outside");
        QTest::addColumn<int>("innerVersion");
        QTest::addColumn<int>("outsideVersion");
        // A null string means that no version row is inserted, and the expected answer is -1. An
        // empty string is inserted and read as 0, as is text that is not a number.
        QTest::newRow("no rows") << QString() << QString() << -1 << -1;
        QTest::newRow("a number and a text") << "12" << "twelve" << 12 << 0;
        QTest::newRow("negative and empty") << "-7" << "" << -7 << 0;
    }

    void groupVersions()
    {
        QFETCH(QString, inner);
        QFETCH(QString, outside);
        QFETCH(int, innerVersion);
        QFETCH(int, outsideVersion);
        seed("INSERT INTO grouptable VALUES ('-1', 'hidden'), ('g1', 'Inner')");
        seed("INSERT INTO friendGrouptable VALUES ('-1', 'Outside')");
        // Tests for null and not for empty, since the last row needs its empty string stored.
        if (!inner.isNull())
            seed("INSERT INTO groupfriendversionNew VALUES ('u1', ?)", { inner });
        if (!outside.isNull())
            seed("INSERT INTO outsidegroupfriendversionNew VALUES ('u1', ?)", { outside });

        QList<QStringList> groups;
        QList<int> versions;
        // With "this" as context the lambda runs on the test's thread, so the two lists need no
        // lock.
        connect(worker(), &BasicInfoDBOperateThread::signal_getGroupVersionInfoResult, this,
                [&groups, &versions](const QList<GroupData> &innerGroups,
                                     const QList<GroupData> &outsideGroups, int innerNumber,
                                     int outsideNumber) {
                    QStringList ids;
                    // Inner groups come before outside ones in the joined list, so the order g1,
                    // -1 tells which list each id came from.
                    for (const GroupData &group : innerGroups + outsideGroups)
                        ids << group.groupId;
                    groups << ids;
                    versions << innerNumber << outsideNumber;
                });
        worker()->getGroupVersionInfo("u1");
        QTRY_COMPARE(groups.size(), 1);
        // The inner list leaves out the group -1, the outside list keeps it.
        QCOMPARE(groups.first(), (QStringList { "g1", "-1" }));
        QCOMPARE(versions, (QList<int> { innerVersion, outsideVersion }));
    }

    void roomsSortedOrNot_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("sorted") << true;
        QTest::newRow("unsorted") << false;
    }

    void roomsSortedOrNot()
    {
        QFETCH(bool, sorted);
        // Room rb is inserted before ra, so insertion order cannot pass for sorted order. Room rx
        // has isExist set to F and must be missing from both answers.
        seed("INSERT INTO mucrecord (roomJid, roomName, namePY, localExist, isExist) VALUES "
             "('rb', 'B', 'b', 'T', 'T'), ('ra', 'A', 'a', 'T', 'T'), ('rx', 'X', 'c', 'T', 'F')");
        QList<QStringList> sortedAnswers;
        QList<QStringList> unsortedAnswers;
        const auto idsOf = [](const QList<MucData> &rooms) {
            QStringList ids;
            for (const MucData &room : rooms)
                ids << room.roomJid;
            return ids;
        };
        connect(worker(), &BasicInfoDBOperateThread::signal_getAllMyLocalMucDataOrderSortResult,
                this, [&](const QList<MucData> &rooms) { sortedAnswers << idsOf(rooms); });
        connect(worker(), &BasicInfoDBOperateThread::signal_getAllMyLocalMucDataResult, this,
                [&](const QList<MucData> &rooms) { unsortedAnswers << idsOf(rooms); });
        worker()->getAllMyLocalMucData(sorted);
        // Waits for an answer on either signal. One on the wrong signal ends the wait too, and is
        // caught by the two counts below.
        QTRY_COMPARE(sortedAnswers.size() + unsortedAnswers.size(), 1);
        settle(worker());
        QCOMPARE(sortedAnswers.size(), sorted ? 1 : 0);
        QCOMPARE(unsortedAnswers.size(), sorted ? 0 : 1);
        QStringList answer = sorted ? sortedAnswers.first() : unsortedAnswers.first();
        // The unsorted request promises no order, so only the set of rooms is compared.
        if (!sorted)
            answer.sort();
        QCOMPARE(answer, (QStringList { "ra", "rb" }));
    }

    void memberSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rooms");
        QTest::newRow("a member's nickname") << "Zed" << QStringList { "rb" };
        QTest::newRow("nothing matches") << "no such 100%" << QStringList();
        // An empty search text matches the seeded member, so the room is found.
        QTest::newRow("empty text") << "" << QStringList { "rb" };
    }

    void memberSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rooms);
        seed("INSERT INTO mucrecord (roomJid, roomName, localExist, isExist) VALUES "
             "('rb', 'B', 'T', 'T')");
        seed("INSERT INTO mucmembers (roomJid, memberJid) VALUES ('rb', 'm1')");
        seed("INSERT INTO localfriendNew (jid, nickname, isemployee) VALUES ('m1', 'Zed', 1)");
        QStringList texts;
        QList<QStringList> answers;
        connect(worker(), &BasicInfoDBOperateThread::signal_searchLocalMucDataByMemberResult, this,
                [&texts, &answers](const QString &searchText, const QList<MucData> &found) {
                    // The answer carries the search text back, which lets a receiver tell to which
                    // search it belongs.
                    texts << searchText;
                    QStringList ids;
                    for (const MucData &room : found)
                        ids << room.roomJid;
                    answers << ids;
                });
        worker()->searchLocalMucDataByMember(text);
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(texts, QStringList { text });
        QCOMPARE(answers.first(), rooms);
    }

    void roomMembers()
    {
        // Member m2 has no row in localfriendNew and must still be listed, while m3 belongs to
        // another room and must not be.
        seed("INSERT INTO mucmembers (roomJid, memberJid, mucsignature) VALUES "
             "('rb', 'm1', 'sign'), ('rb', 'm2', ''), ('other', 'm3', '')");
        seed("INSERT INTO localfriendNew (jid, nickname) VALUES ('m1', 'Zed')");
        QStringList roomJids;
        QList<QStringList> members;
        connect(worker(), &BasicInfoDBOperateThread::signal_getLocalRoomMembersDataResult, this,
                [&](const QString &roomJid, const QMap<QString, MucMemberData> &found) {
                    roomJids << roomJid;
                    members << found.keys();
                });
        worker()->getRoomMemberByJid("rb");
        // A room without members is answered too, with an empty map, so a caller is not left
        // waiting.
        worker()->getRoomMemberByJid("empty");
        QTRY_COMPARE(members.size(), 2);
        QCOMPARE(roomJids, (QStringList { "rb", "empty" }));
        // The keys of a QMap come out sorted, so the expected list does not depend on the order of
        // the rows.
        QCOMPARE(members.at(0), (QStringList { "m1", "m2" }));
        QCOMPARE(members.at(1), QStringList());
    }

    void selfTests_data()
    {
        QTest::addColumn<bool>("basicInfo");
        QTest::newRow("basicInfo.db") << true;
        QTest::newRow("localDataNew.db") << false;
    }

    // True while the file takes writes; false once a trigger makes the
    // probe's insert fail; one answer per request on this thread.
    void selfTests()
    {
        QFETCH(bool, basicInfo);
        // The two workers are of different classes, so one is cast to QObject to give the
        // conditional a common type that settle can take.
        QObject *target = basicInfo ? static_cast<QObject *>(worker())
                                    : DBMessageOperateThread::instance();
        QList<bool> results;
        QList<Qt::HANDLE> threads;
        const auto record = [&results, &threads](bool result) {
            results << result;
            threads << QThread::currentThreadId();
        };
        if (basicInfo) {
            connect(worker(), &BasicInfoDBOperateThread::signal_checkMessageDBResult, this,
                    record);
            worker()->checkMessageDB();
        } else {
            connect(DBMessageOperateThread::instance(),
                    &DBMessageOperateThread::signal_checkMessageDBResult, this, record);
            DBMessageOperateThread::instance()->checkMessageDB();
        }
        // The first answer has to be in before the trigger is made, or the first probe might
        // already run into it.
        QTRY_COMPARE(results.size(), 1);

        const QString path
            = basicInfo ? m_env->basicInfoPath() : MessageCase::messagePath(*m_env);
        const QString table = basicInfo ? "latestfriendnew" : "msgrecord";
        // The probe's insert fires a trigger that writes to a table gone since:
        // the insert fails, and not on a constraint the probe tolerates.
        QVERIFY(MessageCase::execute(path, "CREATE TABLE gone (x)"));
        QVERIFY(MessageCase::execute(path, "CREATE TRIGGER refuse BEFORE INSERT ON " + table
                                               + " BEGIN INSERT INTO gone VALUES (1); END"));
        QVERIFY(MessageCase::execute(path, "DROP TABLE gone"));
        if (basicInfo)
            worker()->checkMessageDB();
        else
            DBMessageOperateThread::instance()->checkMessageDB();
        QTRY_COMPARE(results.size(), 2);
        // Leaves time for a surplus answer, which would make the list below longer than two.
        settle(target);
        QCOMPARE(results, (QList<bool> { true, false }));
        for (Qt::HANDLE thread : threads)
            QCOMPARE(thread, QThread::currentThreadId());
        // The probe must leave no trace: neither the successful run nor the refused one may keep a
        // row in the table.
        QCOMPARE(MessageCase::query(path, "SELECT count(*) FROM " + table), QStringList { "0" });
    }
};

TOVANE_TEST_MAIN(TestDbWorkerResults, QCoreApplication)
#include "tst_db_worker_results.moc"
