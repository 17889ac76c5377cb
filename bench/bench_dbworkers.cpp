// The database workers against the same store calls made directly on the
// caller's thread, in the same run: the caller-side time of posting
// batchSaveFriendInfoList (5,000 contacts) and batchSaveMessage (1,000
// messages) and the worker's time to write them; the GUI event loop's timer
// delay (p50, p99) while the workers write those batches against the idle
// loop's; the time to drain small requests. The sides alternate round by
// round; prints each case's median, its ratio to the baseline and a MARK
// line. No argument: 5 rounds, 100 small requests; --full: 1,000 small
// requests; --smoke: a brief run.
#include "basicinfo/contacts/dblocalfriend.h"
#include "benchalternating.h"
#include "benchbasicinfo.h"
#include "benchmark.h"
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

// The median over rounds of each round's timer-delay percentile, busy against idle.
void reportDelay(const char *what, const std::vector<std::vector<double>> &busy,
                 const std::vector<std::vector<double>> &idle)
{
    for (const double fraction : { 0.5, 0.99 }) {
        AlternatingTimes times;
        for (const std::vector<double> &round : busy)
            times.ours.push_back(percentile(round, fraction));
        for (const std::vector<double> &round : idle)
            times.baseline.push_back(percentile(round, fraction));
        const char *name = fraction < 0.9 ? "p50" : "p99";
        reportTimes(formatted("%s %s", what, name).c_str(),
                    formatted("GUI timer delay while the workers write / idle, %s", name), times);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int rounds = 5;
    const int contactCount = smoke ? 200 : 5000;
    const int messageCount = smoke ? 50 : 1000;
    // Each small request commits on its own, some 10 ms on a loaded disk.
    const int requestCount = smoke ? 20 : size == BenchMark::Size::Full ? 1000 : 100;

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

    std::printf("%d contacts, %d messages, %d small requests; median of %d rounds\n", contactCount,
                messageCount, requestCount, rounds);

    // Contacts: the caller posts, the worker writes; the baseline calls the
    // store directly. Every round starts from an empty table.
    AlternatingTimes contactsPosts;
    const AlternatingTimes contacts = alternateMs(
        rounds, clearContacts,
        [&] {
            QElapsedTimer post;
            post.start();
            basic->batchSaveFriendInfoList(friendList);
            contactsPosts.ours.push_back(double(post.nsecsElapsed()) / 1e6);
            flush(basic);
        },
        [&] { DBLocalFriend::batchSaveFriendInfoList(friendList); });
    contactsPosts.baseline = contacts.baseline;
    const std::string contactsSize = groupedCount(contactCount) + " contacts";
    reportTimes("batchSaveFriendInfoList: caller's post",
                "batchSaveFriendInfoList, caller's post / direct call, " + contactsSize + ", time",
                contactsPosts);
    reportTimes("batchSaveFriendInfoList: worker's write",
                "batchSaveFriendInfoList, worker / direct call, " + contactsSize + ", time",
                contacts);

    // Messages: every round saves a fresh batch into the same chats.
    QList<QList<DBMessageSave>> directBatches, workerBatches;
    for (int i = 0; i < rounds; ++i) {
        directBatches << generator.batch(chats, messageCount);
        workerBatches << generator.batch(chats, messageCount);
    }
    int directRound = 0, workerRound = 0;
    AlternatingTimes messagesPosts;
    const AlternatingTimes messagesSave = alternateMs(
        rounds, [] {},
        [&] {
            QElapsedTimer post;
            post.start();
            messages->batchSaveMessage(workerBatches.at(workerRound++));
            messagesPosts.ours.push_back(double(post.nsecsElapsed()) / 1e6);
            flush(messages);
        },
        [&] { DBMessage::saveMessage(directBatches.at(directRound++)); });
    messagesPosts.baseline = messagesSave.baseline;
    const std::string messagesSize = groupedCount(messageCount) + " messages";
    reportTimes("batchSaveMessage: caller's post",
                "batchSaveMessage, caller's post / direct call, " + messagesSize + ", time",
                messagesPosts);
    reportTimes("batchSaveMessage: worker's write",
                "batchSaveMessage, worker / direct call, " + messagesSize + ", time", messagesSave);

    // The GUI thread's timer while both workers write their batches, against
    // the idle loop over as many ticks, round by round.
    std::vector<std::vector<double>> busyRounds, idleRounds;
    for (int round = 0; round < rounds; ++round) {
        clearContacts();
        std::atomic<int> written { 0 };
        const auto markDone = [&written] { ++written; };
        basic->batchSaveFriendInfoList(friendList);
        QMetaObject::invokeMethod(basic, markDone, Qt::QueuedConnection);
        messages->batchSaveMessage(generator.batch(chats, messageCount));
        QMetaObject::invokeMethod(messages, markDone, Qt::QueuedConnection);
        busyRounds.push_back(timerDelays([&written] { return written.load() == 2; }));
        size_t idleTicks = 0;
        const size_t wanted = std::max<size_t>(busyRounds.back().size(), 200);
        idleRounds.push_back(timerDelays([&idleTicks, wanted] { return ++idleTicks >= wanted; }));
    }
    reportDelay("GUI timer delay while the workers write", busyRounds, idleRounds);

    // Small requests: one photo name each, drained by the worker against the
    // same store calls made directly.
    clearContacts();
    DBLocalFriend::batchSaveFriendInfoList(friendList);
    int photoRound = 0;
    const auto photoOf = [&photoRound](int i) {
        return QStringLiteral("photo%1-%2.png").arg(photoRound).arg(i);
    };
    const AlternatingTimes small = alternateMs(
        rounds, [&photoRound] { ++photoRound; },
        [&] {
            for (int i = 0; i < requestCount; ++i)
                basic->updateFriendPhotoName(friendList.at(i % contactCount).jid, photoOf(i));
            flush(basic);
        },
        [&] {
            for (int i = 0; i < requestCount; ++i)
                DBLocalFriend::updateFriendPhotoName(friendList.at(i % contactCount).jid,
                                                     photoOf(i));
        });
    reportTimes("small requests drained (updateFriendPhotoName)",
                formatted("updateFriendPhotoName, worker drain / direct calls, %s requests, time",
                          groupedCount(requestCount).c_str()),
                small);
    return 0;
}
