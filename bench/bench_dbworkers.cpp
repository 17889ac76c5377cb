// The database workers against the same store calls made directly on the
// caller's thread, in the same run: the caller-side time of posting
// batchSaveFriendInfoList (5,000 contacts) and batchSaveMessage (1,000
// messages) and the worker's time to write them; the GUI event loop's timer
// delay (p50, p99) while the workers write those batches against the idle
// loop's; the time to drain 10,000 small requests. Prints each case's median
// and its ratio to the baseline. Plain timed program; --smoke runs it briefly.
#include "basicinfo/contacts/dblocalfriend.h"
#include "benchbasicinfo.h"
#include "benchtiming.h"
#include "core/dbsql.h"
#include "messagegenerator.h"
#include "messages/dbmessage.h"
#include "workers/basicinfodboperatethread.h"
#include "workers/dbmessageoperatethread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>

namespace {

void clearContacts()
{
    DBSql::run(DB::getBasicInfoDB(), QStringLiteral("DELETE FROM localfriendNew"));
}

// Returns once the worker has run every request posted before.
void flush(QObject *worker)
{
    QMetaObject::invokeMethod(
        worker, [] {}, Qt::BlockingQueuedConnection);
}

// The lateness of a 1 ms precise timer on this thread's event loop, in ms,
// sampled until `finished` holds (checked at every tick).
std::vector<double> timerDelays(const std::function<bool()> &finished)
{
    std::vector<double> delays;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        delays.push_back(std::max(0.0, double(now - last) / 1e6 - 1.0));
        last = now;
        if (finished())
            loop.quit();
    });
    clock.start();
    timer.start();
    loop.exec();
    return delays;
}

void reportDelay(const char *what, const std::vector<double> &busy,
                 const std::vector<double> &idle)
{
    for (const double fraction : { 0.5, 0.99 }) {
        const QByteArray label = QByteArray(what) + (fraction < 0.9 ? " p50" : " p99");
        reportRatio(label.constData(), percentile(busy, fraction), percentile(idle, fraction));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 1 : 5;
    const int contactCount = smoke ? 200 : 5000;
    const int messageCount = smoke ? 50 : 1000;
    const int requestCount = smoke ? 100 : 10000;
    // Each small request commits on its own: fewer rounds keep the run short.
    const int drainRounds = smoke ? 1 : 3;

    BenchBasicInfo bench;
    BasicInfoDBOperateThread *basic = BasicInfoDBOperateThread::instance();
    DBMessageOperateThread *messages = DBMessageOperateThread::instance();
    if (!bench.isOpen() || !basic || !messages) {
        std::printf("could not open the files or make the workers\n");
        return 1;
    }

    const QList<FriendData> friendList = BenchBasicInfo::contacts(contactCount);
    MessageGenerator generator;
    const QStringList chats = MessageGenerator::chatIds(QStringLiteral("chat"), 10);

    std::printf("%d contacts, %d messages, %d small requests; median of %d rounds (%d for the "
                "small requests)\n",
                contactCount, messageCount, requestCount, rounds, drainRounds);

    // Contacts: the caller posts, the worker writes; the baseline calls the
    // store directly. Every round starts from an empty table.
    const double contactsDirect = medianMs(rounds, clearContacts, [&] {
        DBLocalFriend::batchSaveFriendInfoList(friendList);
    });
    std::vector<double> contactsPosts;
    const double contactsWorker = medianMs(rounds, clearContacts, [&] {
        QElapsedTimer post;
        post.start();
        basic->batchSaveFriendInfoList(friendList);
        contactsPosts.push_back(double(post.nsecsElapsed()) / 1e6);
        flush(basic);
    });
    reportRatio("batchSaveFriendInfoList: caller's post", percentile(contactsPosts, 0.5),
                contactsDirect);
    reportRatio("batchSaveFriendInfoList: worker's write", contactsWorker, contactsDirect);

    // Messages: every round saves a fresh batch into the same chats.
    QList<QList<DBMessageSave>> directBatches, workerBatches;
    for (int i = 0; i < rounds; ++i) {
        directBatches << generator.batch(chats, messageCount);
        workerBatches << generator.batch(chats, messageCount);
    }
    int directRound = 0, workerRound = 0;
    const double messagesDirect = medianMs(rounds, [] {}, [&] {
        DBMessage::saveMessage(directBatches.at(directRound++));
    });
    std::vector<double> messagesPosts;
    const double messagesWorker = medianMs(rounds, [] {}, [&] {
        QElapsedTimer post;
        post.start();
        messages->batchSaveMessage(workerBatches.at(workerRound++));
        messagesPosts.push_back(double(post.nsecsElapsed()) / 1e6);
        flush(messages);
    });
    reportRatio("batchSaveMessage: caller's post", percentile(messagesPosts, 0.5),
                messagesDirect);
    reportRatio("batchSaveMessage: worker's write", messagesWorker, messagesDirect);

    // The GUI thread's timer while both workers write their batches, against
    // the idle loop over as many ticks.
    clearContacts();
    std::atomic<int> written { 0 };
    const auto markDone = [&written] { ++written; };
    basic->batchSaveFriendInfoList(friendList);
    QMetaObject::invokeMethod(basic, markDone, Qt::QueuedConnection);
    messages->batchSaveMessage(generator.batch(chats, messageCount));
    QMetaObject::invokeMethod(messages, markDone, Qt::QueuedConnection);
    const std::vector<double> busy = timerDelays([&written] { return written.load() == 2; });
    size_t idleTicks = 0;
    const size_t wanted = std::max<size_t>(busy.size(), 200);
    const std::vector<double> idle
        = timerDelays([&idleTicks, wanted] { return ++idleTicks >= wanted; });
    reportDelay("GUI timer delay while the workers write", busy, idle);

    // Small requests: one photo name each, drained by the worker against the
    // same store calls made directly.
    clearContacts();
    DBLocalFriend::batchSaveFriendInfoList(friendList);
    int photoRound = 0;
    const auto photoOf = [&photoRound](int i) {
        return QStringLiteral("photo%1-%2.png").arg(photoRound).arg(i);
    };
    const double smallDirect = medianMs(drainRounds, [&photoRound] { ++photoRound; }, [&] {
        for (int i = 0; i < requestCount; ++i)
            DBLocalFriend::updateFriendPhotoName(friendList.at(i % contactCount).jid, photoOf(i));
    });
    const double smallWorker = medianMs(drainRounds, [&photoRound] { ++photoRound; }, [&] {
        for (int i = 0; i < requestCount; ++i)
            basic->updateFriendPhotoName(friendList.at(i % contactCount).jid, photoOf(i));
        flush(basic);
    });
    reportRatio("small requests drained (updateFriendPhotoName)", smallWorker, smallDirect);
    return 0;
}
