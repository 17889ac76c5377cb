#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "basicinfo/contacts/dbmuc.h"
#include "basicinfocase.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QThread>

#include <atomic>

using DBTestKit::LogCapture;

namespace {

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
    data.time = QStringLiteral("2024-01-01 00:%1").arg(i, 4, 10, QLatin1Char('0'));
    data.lastcontent = QStringLiteral("text");
    return data;
}

QString connectionOf(const QSqlDatabase &db)
{
    return db.connectionName();
}

} // namespace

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
        m_warnings->take();
    }

    void cleanup()
    {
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
            readLoop();
            for (QThread *thread : { writer, readerA, readerB }) {
                QVERIFY(thread->wait(300000));
                delete thread;
            }
        });
        QVERIFY(readRounds >= 3);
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
        QCOMPARE(DBTestKit::rows(m_env->basicInfoPath(),
                                 "SELECT count(*) FROM mucrecord WHERE roomName LIKE 'by _'"),
                 QStringList { "90" });
    }
};

TOVANE_TEST_MAIN(TestDbBasicInfoThreads, QCoreApplication)
#include "tst_db_basicinfo_threads.moc"
