/*
 * Calls the basicInfo stores from several threads at once and checks the results, the log and the
 * rows left in the file. The tests cover readers away from the main thread, readers beside a
 * writer, saves while the file is closed and reopened, and writers that save the same rooms. A
 * collector of wrong-thread warnings lives through the whole run, and cleanup fails a test that
 * left one. Counts are compared after the threads have been joined, when no save is under way.
 */
#include "basicinfo/contacts/dbgroup.h"
#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "basicinfo/contacts/dbmuc.h"
#include "basicinfo/services/dbchatsum.h"
#include "basicinfocase.h"
#include "log/logfilewriter.h"
#include "testmain.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

using DBTestKit::LogCapture;

namespace {

// The jid c<i> is the same one that sessionNumber and the room members use, so records of one
// number belong to one contact across the tables.
FriendData friendNumber(int i)
{
    FriendData data(QStringLiteral("c%1").arg(i));
    data.groupid = QStringLiteral("g");
    data.ismyfriend = true;
    data.card.nickName = QStringLiteral("name%1").arg(i);
    return data;
}

DBFriendData sessionNumber(int i)
{
    DBFriendData data;
    data.jid = QStringLiteral("c%1").arg(i);
    // The number is padded to four digits so that the texts sort in number order: 7 ends in 0007
    // and 299 in 0299.
    data.time = QStringLiteral("2024-01-01 00:%1").arg(i, 4, 10, QLatin1Char('0'));
    data.lastcontent = QStringLiteral("text");
    return data;
}

QString connectionOf(const QSqlDatabase &db)
{
    return db.connectionName();
}

// A store's direct save of one new key: whether it reported success, or
// true for a save that reports nothing.
using DirectSave = bool (*)(const QString &key);

bool saveGroupNamed(const QString &key)
{
    CRosterInfoData group;
    group.groupId = key;
    group.groupName = QStringLiteral("group");
    return DBGroup::saveGroup(group);
}

bool saveRoomNamed(const QString &key)
{
    return DBMuc::updateMuc(QStringLiteral("me"), MucData(key));
}

// The store gives no result to pass on, so the refused set stays empty for this save and its
// losses can be seen in the log alone.
bool saveChatSumMark(const QString &key)
{
    DBChatSum::saveChatSumAgentSession(key);
    return true;
}

// Writer threads that save new keys while the main thread closes and opens
// the file. A round is closed once every writer has finished a save it began
// after the close (so one that failed), and opened again once every writer
// has finished one begun after the opening.
class SavesAcrossCloses
{
public:
    // The vectors get their full size here and are not resized later: atomics can't be moved, and
    // each thread works on its own element by index.
    SavesAcrossCloses(int writers, DirectSave save)
        : m_save(save)
        , m_keys(writers)
        , m_refused(writers)
        , m_finishedIn(writers)
    {
        // No phase has the number -1, so a writer that has not finished a save matches none of
        // them.
        for (auto &phase : m_finishedIn)
            phase = -1;
    }

    // Runs `rounds` closings and openings, each through `close` and `open`.
    void run(int rounds, const std::function<void()> &close, const std::function<bool()> &open)
    {
        QList<QThread *> threads;
        for (int writer = 0; writer < int(m_keys.size()); ++writer) {
            // The writer number is copied into the thread's function, since the loop variable
            // changes while the thread runs.
            threads << QThread::create([this, writer] { write(writer); });
            threads.last()->start();
        }
        // Each round raises the phase twice. Phase 0 is the open file at the start, odd phases are
        // closed and even ones open: three rounds run through 1 to 6, with the file closed in 1, 3
        // and 5.
        for (int round = 0; round < rounds; ++round) {
            // The file is closed before the phase is raised. A writer that reads the odd number
            // has therefore begun after the close, and its save has to fail. In the other order a
            // save could still succeed and yet count for the closed phase.
            close();
            nextPhase();
            QTRY_VERIFY_WITH_TIMEOUT(allFinishedIn(m_phase), 120000);
            // The same order holds here: the even number appears only once the opening has
            // succeeded, so a save counted for it began on an open file.
            QVERIFY(open());
            nextPhase();
            QTRY_VERIFY_WITH_TIMEOUT(allFinishedIn(m_phase), 120000);
        }
        {
            // m_stop is a plain bool that the writers read with the mutex held, so it must be set
            // with it held. The last phase is an open one, where writers don't sleep; each leaves
            // after the save it is in.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (QThread *thread : qAsConst(threads)) {
            // The key lists are filled without a lock, so keys() and refused() may be called only
            // after this join.
            QVERIFY(thread->wait());
            delete thread;
        }
    }

    // Holds every key tried, stored or not. The writer number and the counter make each key
    // unique, so joining the sets loses none.
    QSet<QString> keys() const
    {
        QSet<QString> all;
        for (const QStringList &keys : m_keys)
            all.unite(QSet<QString>(keys.begin(), keys.end()));
        return all;
    }

    QSet<QString> refused() const
    {
        QSet<QString> all;
        for (const QStringList &keys : m_refused)
            all.unite(QSet<QString>(keys.begin(), keys.end()));
        return all;
    }

private:
    void write(int writer)
    {
        for (int n = 0;; ++n) {
            // Read before the save, so the save counts for the phase in which it began. One begun
            // in phase 0 that ends after the close is marked 0 and does not satisfy the wait for
            // phase 1.
            const int phase = m_phase;
            const QString key = QStringLiteral("w%1-%2").arg(writer).arg(n);
            // Each writer appends to its own list only, which is why no lock is taken.
            m_keys[writer] << key;
            if (!m_save(key))
                m_refused[writer] << key;
            m_finishedIn[writer] = phase;
            // A closed round takes one save of each writer: the log stays short.
            std::unique_lock<std::mutex> lock(m_mutex);
            // Sleeps until the phase moves on, and not at all if it already has. This gives one
            // save per writer in a closed phase; in an open one the writers go on without a pause.
            if (phase % 2 == 1)
                m_changed.wait(lock, [&] { return m_stop || m_phase != phase; });
            if (m_stop)
                return;
        }
    }

    void nextPhase()
    {
        {
            // The phase is atomic, but it is raised under the mutex all the same: otherwise the
            // change and its notification could fall between a writer's test and its sleep, and
            // the writer would miss both.
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_phase;
        }
        m_changed.notify_all();
    }

    // Equality is enough, as only run() raises the phase and it does so after this has turned
    // true.
    bool allFinishedIn(int phase) const
    {
        for (const auto &finished : m_finishedIn) {
            if (finished != phase)
                return false;
        }
        return true;
    }

    DirectSave m_save;
    std::vector<QStringList> m_keys;
    std::vector<QStringList> m_refused;
    std::vector<std::atomic<int>> m_finishedIn;
    std::atomic<int> m_phase { 0 };
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace

// Lets the function pointer travel through a QVariant, which addColumn and QFETCH need. It has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DirectSave)

// The readers are called from any thread; each thread works on its own
// pooled connection, so none touches another thread's connection and a
// writer never makes a reader fail.
class TestDbBasicInfoThreads : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    std::unique_ptr<DBTestKit::WrongThreadWarnings> m_warnings;

private slots:
    void initTestCase() { m_warnings = std::make_unique<DBTestKit::WrongThreadWarnings>(); }

    void cleanupTestCase() { m_warnings.reset(); }

    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        LogCapture::start(m_env->context());
        // Drops what was gathered up to here, so a test answers only for its own warnings.
        m_warnings->take();
    }

    void cleanup()
    {
        // The environment goes first, so that warnings raised while it is torn down are gathered
        // and judged too.
        m_env.reset();
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void readersOnAnotherThreadUseItsConnection()
    {
        DBLocalFriend::batchSaveFriendInfoList({ friendNumber(1), friendNumber(2) });
        DBLatestFriend::batchSaveLatestFriend({ sessionNumber(1) });
        DBLatestFriend::batchSaveUnCloseSession({ sessionNumber(1) });
        QVERIFY(DBMuc::updateMuc("me", MucData("room1")));
        const QString mainName = connectionOf(DB::getBasicInfoDB());

        QString name;
        // They start at -1 so that a reader that never ran can't pass for one that found nothing,
        // which matters most for groups, where 0 is expected.
        int friends = -1, sessions = -1, rooms = -1, groups = -1;
        QThread *thread = QThread::create([&]() {
            name = connectionOf(DB::getBasicInfoDB());
            friends = DBLocalFriend::getAllFriendInfo().size();
            sessions = DBLatestFriend::getNormalUnCloseSessionList({}).size();
            rooms = DBMuc::getAllMyLocalMucData(false, false).size();
            groups = DBLatestFriend::getAttachGroupLatestSession({}).size();
        });
        thread->start();
        QVERIFY(thread->wait(60000));
        delete thread;
        QVERIFY2(name.startsWith(QLatin1String("BasicInfoThread")), qPrintable(name));
        QVERIFY(name != mainName);
        QCOMPARE(friends, 2);
        QCOMPARE(sessions, 1);
        QCOMPARE(rooms, 1);
        QCOMPARE(groups, 0);
    }

    void writerAndReadersAtOnce()
    {
        constexpr int kBatches = 15;
        constexpr int kPerBatch = 20;
        std::atomic<bool> writing { true };
        std::atomic<int> readRounds { 0 };

        const QStringList log = LogCapture::capture([&]() {
            QThread *writer = QThread::create([&]() {
                for (int batch = 0; batch < kBatches; ++batch) {
                    QList<FriendData> friends;
                    QList<DBFriendData> sessions;
                    QList<MucMemberData> members;
                    for (int i = 0; i < kPerBatch; ++i) {
                        // Numbers run on across batches without a repeat: batch 2, i 5 gives 45,
                        // and the last is 14 * 20 + 19 = 299. That is why the totals below are
                        // 300.
                        const int n = batch * kPerBatch + i;
                        friends << friendNumber(n);
                        sessions << sessionNumber(n);
                        members << MucMemberData(QStringLiteral("c%1").arg(n));
                    }
                    DBLocalFriend::batchSaveFriendInfoList(friends);
                    DBLatestFriend::batchSaveLatestFriend(sessions);
                    DBLatestFriend::batchSaveUnCloseSession(sessions);
                    MucData room(QStringLiteral("room%1").arg(batch));
                    DBMuc::updateMuc("me", room);
                    DBMuc::saveMucMember(room.roomJid, members);
                }
                writing = false;
            });
            // Tests the flag after the round, so each of the three loops makes at least one round
            // even if the writer is already done. The check for 3 rounds rests on this.
            const auto readLoop = [&]() {
                do {
                    DBLocalFriend::getAllFriendInfo();
                    DBLatestFriend::getNormalUnCloseSessionList({ "c1" });
                    DBLatestFriend::searchLatestContacts("name", {});
                    DBMuc::getAllMyLocalMucData(false, true);
                    DBMuc::getRoomMemberByJid("room0", false);
                    ++readRounds;
                } while (writing);
            };
            QThread *readerA = QThread::create(readLoop);
            QThread *readerB = QThread::create(readLoop);
            writer->start();
            readerA->start();
            readerB->start();
            // The main thread reads as well, on its own connection, and comes back once the writer
            // has cleared the flag.
            readLoop();
            for (QThread *thread : { writer, readerA, readerB }) {
                QVERIFY(thread->wait(300000));
                delete thread;
            }
        });
        QVERIFY(readRounds >= 3);
        // This is SQLite's text for a call that was turned away by another connection's lock. The
        // counts below would not show a read that failed this way.
        for (const QString &entry : log)
            QVERIFY2(!entry.contains(QLatin1String("database is locked")), qPrintable(entry));

        const int total = kBatches * kPerBatch;
        QCOMPARE(DBLocalFriend::getAllFriendInfo().size(), total);
        QCOMPARE(DBLatestFriend::getAllLatestFriendJids().size(), total);
        QCOMPARE(DBLatestFriend::getNormalUnCloseSessionList({}).size(), total);
        QCOMPARE(DBMuc::getAllMyLocalMucData(false, false).size(), kBatches);
        QCOMPARE(DBMuc::getRoomMemberByJid(QStringLiteral("room%1").arg(kBatches - 1), false).size(),
                 kPerBatch);
    }

    // Saves made on their own threads while the file is closed (logout, a
    // switch of user, a reopening) and opened again: every save that was not
    // stored is one ERROR line naming the file and the table, and a save that
    // reports its result reported false.
    void savesWhileTheFileCloses_data()
    {
        QTest::addColumn<DirectSave>("save");
        QTest::addColumn<bool>("reportsResult");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyColumn");
        QTest::newRow("group, single statements")
            << DirectSave(&saveGroupNamed) << true << "grouptable" << "groupId";
        QTest::newRow("room, a batch")
            << DirectSave(&saveRoomNamed) << true << "mucrecord" << "roomJid";
        QTest::newRow("chat-summary mark, logged by its store")
            << DirectSave(&saveChatSumMark) << false << "cs_chatsum" << "agentSessionId";
    }

    void savesWhileTheFileCloses()
    {
        QFETCH(DirectSave, save);
        QFETCH(bool, reportsResult);
        QFETCH(QString, table);
        QFETCH(QString, keyColumn);
        constexpr int kWriters = 4;
        constexpr int kRounds = 3;
        // openDB takes the root and not the user's own directory, so the parent of that directory
        // is passed.
        const QString root = QFileInfo(m_env->userDir()).path();
        SavesAcrossCloses saves(kWriters, save);
        const QList<LogFileText::Entry> log = LogCapture::captureEntries([&]() {
            saves.run(
                kRounds, [] { DB::closeBasicInfoDB(); },
                [&root] { return DB::openDB(QStringLiteral("u1"), root, true); });
        });
        // run() ends with an opening, so the file is open again and the last phase's saves are in
        // it.
        const QStringList storedRows = DBTestKit::rows(
            m_env->basicInfoPath(), QStringLiteral("SELECT %1 FROM %2").arg(keyColumn, table));
        const QSet<QString> stored(storedRows.begin(), storedRows.end());
        // What was lost is worked out from the rows on disk and not from the results of the saves,
        // so that those results can be checked against it.
        const QSet<QString> lost = saves.keys() - stored;
        int reports = 0;
        for (const LogFileText::Entry &entry : log) {
            if (entry.level == LogFileWriter::levelName(5)
                && entry.message.contains(QLatin1String("basicInfo.db"))
                && entry.message.contains(QStringLiteral("table ") + table))
                ++reports;
        }
        qInfo("%d saves, %d not stored, %d reported", int(saves.keys().size()), int(lost.size()),
              reports);
        // Each of the 4 writers begins one save in each of the 3 closed phases, which makes 12 at
        // least. There may be more, as a close can also overtake a save begun before it.
        QVERIFY(lost.size() >= kWriters * kRounds);
        // One line for each lost key: a silent loss makes the number too small, a loss logged
        // twice makes it too large.
        QCOMPARE(reports, int(lost.size()));
        if (reportsResult)
            QCOMPARE(saves.refused(), lost);
    }

    // Six writers save the same 90 rooms at once: the lookup and its insert
    // are one step, so each room is one row, holding one writer's values.
    void concurrentRoomSavesKeepOneRowEach()
    {
        constexpr int kWriters = 6;
        constexpr int kRooms = 90;
        const QStringList log = LogCapture::capture([&]() {
            QList<QThread *> writers;
            for (int writer = 0; writer < kWriters; ++writer) {
                writers << QThread::create([writer]() {
                    for (int n = 0; n < kRooms; ++n) {
                        // All writers use the same keys, so 540 saves meet on 90 rooms. A lookup
                        // apart from its insert would let two writers both find a room missing and
                        // add it twice.
                        MucData room(QStringLiteral("room%1").arg(n));
                        room.roomName = QStringLiteral("by %1").arg(writer);
                        DBMuc::updateMuc("me", room);
                    }
                });
                writers.last()->start();
            }
            for (QThread *thread : qAsConst(writers)) {
                QVERIFY(thread->wait(300000));
                delete thread;
            }
        });
        QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
        QCOMPARE(DBTestKit::rows(m_env->basicInfoPath(),
                                 "SELECT count(*), count(DISTINCT roomJid) FROM mucrecord"),
                 QStringList { "90|90" });
        // The underscore stands for exactly one character, here the digit 0 to 5 of a writer, so a
        // missing or mixed name is not counted.
        QCOMPARE(DBTestKit::rows(m_env->basicInfoPath(),
                                 "SELECT count(*) FROM mucrecord WHERE roomName LIKE 'by _'"),
                 QStringList { "90" });
    }
};

TOVANE_TEST_MAIN(TestDbBasicInfoThreads, QCoreApplication)
#include "tst_db_basicinfo_threads.moc"
