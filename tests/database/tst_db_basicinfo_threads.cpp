#include "basicinfocase.h"
#include "dblatestfriend.h"
#include "dblocalfriend.h"
#include "dbmuc.h"
#include "testmain.h"

#include <QMutex>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

using DBTestKit::LogCapture;

namespace {

QMutex &wrongThreadMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &wrongThreadWarnings()
{
    static QStringList warnings;
    return warnings;
}

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Qt warns when a connection is used off the thread that made it.
void watchConnectionThreads(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    if (message.contains(QLatin1String("does not belong to the calling thread"))) {
        QMutexLocker locker(&wrongThreadMutex());
        wrongThreadWarnings().append(message);
    }
    if (previousHandler())
        previousHandler()(type, context, message);
}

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

private slots:
    void initTestCase() { previousHandler() = qInstallMessageHandler(watchConnectionThreads); }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler()); }

    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        LogCapture::start(m_env->context());
        QMutexLocker locker(&wrongThreadMutex());
        wrongThreadWarnings().clear();
    }

    void cleanup()
    {
        m_env.reset();
        QMutexLocker locker(&wrongThreadMutex());
        QVERIFY2(wrongThreadWarnings().isEmpty(), qPrintable(wrongThreadWarnings().join('\n')));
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
};

TOVANE_TEST_MAIN(TestDbBasicInfoThreads, QCoreApplication)
#include "tst_db_basicinfo_threads.moc"
