/*
 * Checks how CHttpSession admits posts to its active lists, keeps the rest waiting and hands freed
 * slots on. The cases fill the lists with TestClient sessions whose requests the service holds at
 * a gate, so the number in flight stands still while it is compared with the active and waiting
 * lists. Releasing the gate, wholly or one request at a time, then shows who starts next. The
 * lists are static and shared by all sessions, so each case has to leave them empty, which
 * cleanup() enforces. The replies are registered once for all cases; only the request log and the
 * gate's peak are reset in between.
 */
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "testmain.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// Long enough that no gated request ends by time-out while a case holds it, as that would free a
// slot unasked. Only the stalled requests in the last case get a shorter one, 300.
const int kQueueTimeout = 600000;
const QString kGate = QStringLiteral("/queue/gate");
// Gated like kGate, but a path of its own, so that requestsTo() can count the video transfers
// apart from the others.
const QString kVideo = QStringLiteral("/queue/video");
const QString kQuick = QStringLiteral("/queue/quick");
const QString kExpired = QStringLiteral("/queue/expired");
const QString kStall = QStringLiteral("/queue/stall");
const QString kDrop = QStringLiteral("/queue/drop");

} // namespace

class TestHttpQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void limits_data();
    void limits();
    void videoTransferWaitsForTheOthersToo();
    void waitingVideoTransfersKeepOrderAndLimit();
    void firstWaitingIsActiveBeforeTheOwnerHears();
    void getBypassesAdmissionAndStillStartsTheNext();
    void sessionsWithoutTheQueueAreNotLimited();
    void repostingCountsTwiceUntilLeaving();
    void slotsComeBackAfterEveryKindOfEnding();

private:
    TestClient *client(bool queued = true, short type = 0);
    void post(TestClient *client, const QString &path);
    // `count` new clients, each posting to `path`.
    QList<TestClient *> postMany(int count, const QString &path, bool queued = true, short type = 0,
                                 int timeout = kQueueTimeout);
    int requestsTo(const QString &path);
    // Releases the gate until every client listed has its one reply.
    bool drain(const QList<TestClient *> &clients);

    Environment m_environment;
    // QPointers, because slotsComeBackAfterEveryKindOfEnding() deletes some clients itself. Their
    // entries turn null, and deleting null in cleanup() does nothing.
    QList<QPointer<TestClient>> m_clients;
};

// Registers one reply for each path. The gated ones are held until releaseGate(), and kExpired
// answers normally but carries the login flag header with "true". init() does not clear the
// replies, so they serve every case.
void TestHttpQueue::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    FakeService &service = m_environment.service();
    const QString c = centerHost();
    service.setReply(c, kGate, FakeReply::json("{\"code\":0}").setGated());
    service.setReply(c, kVideo, FakeReply::json("{\"code\":0}").setGated());
    service.setReply(c, kQuick, FakeReply::json("{\"code\":0}"));
    service.setReply(c, kExpired,
                     FakeReply::json("{\"code\":0}")
                         .addHeader(CommonFun::getLoginFlagHeaderName().toLatin1(), "true"));
    service.setReply(c, kStall, FakeReply::stall());
    service.setReply(c, kDrop, FakeReply::drop());
}

// limits() and the video order case compare the peak and the request counts exactly, so both have
// to start from zero.
void TestHttpQueue::init()
{
    m_environment.service().clearLog();
    m_environment.service().resetGatePeak();
}

// Deletes the clients before the checks, so that even a case that stopped halfway gives its
// entries back. The session lists must be empty at once, hence plain QCOMPARE. The held requests
// and the network replies go only as events are processed, hence QTRY_COMPARE.
void TestHttpQueue::cleanup()
{
    for (const QPointer<TestClient> &client : qAsConst(m_clients))
        delete client.data();
    m_clients.clear();
    m_environment.service().releaseGate();
    QCOMPARE(CHttpSession::activeSessions(0).size(), 0);
    QCOMPARE(CHttpSession::activeSessions(CHttpSession::kVideoMessageType).size(), 0);
    QCOMPARE(CHttpSession::waitingCount(0), 0);
    QCOMPARE(CHttpSession::waitingCount(CHttpSession::kVideoMessageType), 0);
    QTRY_COMPARE(m_environment.service().gateHeld(), 0);
    QTRY_COMPARE(liveReplies(), 0);
}

// Queue use, type and time-out are set before anything is posted, since post() is where a session
// is admitted or made to wait. The client is deleted by cleanup() unless the case does so earlier.
TestClient *TestHttpQueue::client(bool queued, short type)
{
    auto *created = new TestClient;
    created->session()->setUseQueue(queued);
    created->session()->setResourceType(type);
    created->session()->setTimeout(kQueueTimeout);
    m_clients.append(created);
    return created;
}

void TestHttpQueue::post(TestClient *client, const QString &path)
{
    QNetworkRequest request(url("http", centerHost(), path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    client->session()->post(request, QStringLiteral("a=1"));
}

// Posts in list order without running the event loop. The first clients therefore take the free
// slots, and the rest wait in the order of the returned list, on which the cases rely. The
// time-out is set again because client() has already put in kQueueTimeout.
QList<TestClient *> TestHttpQueue::postMany(int count, const QString &path, bool queued, short type,
                                            int timeout)
{
    QList<TestClient *> clients;
    for (int i = 0; i < count; ++i) {
        clients << client(queued, type);
        clients.last()->session()->setTimeout(timeout);
        post(clients.last(), path);
    }
    return clients;
}

// Counts what has reached the service since init(). A session that is still waiting does not show
// up here.
int TestHttpQueue::requestsTo(const QString &path)
{
    return m_environment.service().requests(centerHost(), path).size();
}

// Returns false if some client has no reply after 60 seconds. It asks for at least one reply each;
// the cases that need exactly one check that themselves.
bool TestHttpQueue::drain(const QList<TestClient *> &clients)
{
    const auto done = [&] {
        for (TestClient *client : clients) {
            if (client->finishedCount() == 0)
                return false;
        }
        return true;
    };
    return QTest::qWaitFor(
        [&] {
            // Released again on every round, since waiting sessions reach the gate only after
            // others have finished. With 25 posts the first release can free 20 at most, and the
            // other 5 arrive later and would be held for good.
            m_environment.service().releaseGate();
            return done();
        },
        60000);
}

// The limits are written out as 20 and 6 instead of being taken from the constants, so a changed
// constant fails here, while the other cases follow it.
void TestHttpQueue::limits_data()
{
    QTest::addColumn<int>("sessions");
    QTest::addColumn<short>("type");
    QTest::addColumn<int>("inFlight");

    QTest::newRow("25 posts, 20 in flight") << 25 << short(0) << 20;
    QTest::newRow("7 video transfers, 6 in flight") << 7 << CHttpSession::kVideoMessageType << 6;
}

void TestHttpQueue::limits()
{
    QFETCH(int, sessions);
    QFETCH(short, type);
    QFETCH(int, inFlight);

    const QString path = type == CHttpSession::kVideoMessageType ? kVideo : kGate;
    const QList<TestClient *> clients = postMany(sessions, path, true, type);
    // Checked before any event is processed: post() itself decides who goes and who waits. With 25
    // posts this gives 20 active and 5 waiting.
    QCOMPARE(CHttpSession::activeSessions(type).size(), inFlight);
    QCOMPARE(CHttpSession::waitingCount(type), sessions - inFlight);
    QTRY_COMPARE(m_environment.service().gateHeld(), inFlight);
    QCOMPARE(requestsTo(path), inFlight); // the waiting ones sent nothing

    QVERIFY(drain(clients));
    // The peak covers the draining too, so sessions started from the waiting list never took the
    // number past the limit.
    QCOMPARE(m_environment.service().gatePeak(), inFlight);
    QCOMPARE(requestsTo(path), sessions);
    for (TestClient *done : qAsConst(clients))
        QCOMPARE(done->finishedCount(), 1);
}

// The video list is empty here, so its own limit cannot be what holds the transfer back; it is the
// full list of the other requests.
void TestHttpQueue::videoTransferWaitsForTheOthersToo()
{
    const QList<TestClient *> others = postMany(CHttpSession::kActiveLimit, kGate);
    TestClient *video = client(true, CHttpSession::kVideoMessageType);
    post(video, kVideo);
    QCOMPARE(CHttpSession::waitingCount(CHttpSession::kVideoMessageType), 1);
    QTRY_COMPARE(m_environment.service().gateHeld(), CHttpSession::kActiveLimit);
    QCOMPARE(requestsTo(kVideo), 0);

    // A slot of the others frees up and no other request waits for it: the
    // video transfer goes.
    QCOMPARE(m_environment.service().releaseGate(1), 1);
    QTRY_COMPARE(requestsTo(kVideo), 1);
    QCOMPARE(CHttpSession::activeSessions(CHttpSession::kVideoMessageType),
             QList<CHttpSession *> { video->session() });
    QVERIFY(drain(others + QList<TestClient *> { video }));
}

void TestHttpQueue::waitingVideoTransfersKeepOrderAndLimit()
{
    const short video = CHttpSession::kVideoMessageType;
    const QList<TestClient *> sending
        = postMany(CHttpSession::kVideoActiveLimit, kVideo, true, video);
    QTRY_COMPARE(m_environment.service().gateHeld(), CHttpSession::kVideoActiveLimit);
    const QList<TestClient *> waiting = postMany(2, kVideo, true, video);
    const QList<CHttpSession *> line { waiting.at(0)->session(), waiting.at(1)->session() };
    QCOMPARE(CHttpSession::waitingSessions(video), line);

    // Other requests come and go while the video list is full: the waiting
    // transfers neither start nor change places.
    const QList<TestClient *> others = postMany(3, kQuick);
    for (TestClient *other : others)
        QTRY_COMPARE(other->finishedCount(), 1);
    QCOMPARE(CHttpSession::waitingSessions(video), line);
    QCOMPARE(CHttpSession::activeSessions(video).size(), CHttpSession::kVideoActiveLimit);
    QCOMPARE(requestsTo(kVideo), CHttpSession::kVideoActiveLimit);

    // A finishing transfer starts the first in line, and only that one.
    QCOMPARE(m_environment.service().releaseGate(1), 1);
    // With the limit of 6, one release brings the seventh request. The list stays at 6 because the
    // finished transfer has left it, and draining then brings the total to 8.
    QTRY_COMPARE(requestsTo(kVideo), CHttpSession::kVideoActiveLimit + 1);
    QVERIFY(waiting.at(0)->session()->isInActive());
    QCOMPARE(CHttpSession::waitingSessions(video), QList<CHttpSession *> { line.at(1) });
    QCOMPARE(CHttpSession::activeSessions(video).size(), CHttpSession::kVideoActiveLimit);

    QVERIFY(drain(sending + waiting));
    QCOMPARE(m_environment.service().gatePeak(), CHttpSession::kVideoActiveLimit);
    QCOMPARE(requestsTo(kVideo), CHttpSession::kVideoActiveLimit + 2);
}

// Looks at the lists from inside the owner's callback. The freed slot must already belong to the
// first in line by then, so an owner that posts again from there cannot overtake it.
void TestHttpQueue::firstWaitingIsActiveBeforeTheOwnerHears()
{
    const QList<TestClient *> active = postMany(CHttpSession::kActiveLimit, kGate);
    TestClient *first = client();
    TestClient *second = client();
    post(first, kGate);
    post(second, kGate);
    QCOMPARE(CHttpSession::waitingSessions(0),
             (QList<CHttpSession *> { first->session(), second->session() }));

    QList<bool> firstActive, secondWaiting;
    for (TestClient *owner : qAsConst(active)) {
        // The lambda refers to locals of this function, so every owner has to finish before it
        // returns. The drain at the end sees to that.
        owner->onFinished = [&](QNetworkReply *) {
            firstActive << CHttpSession::activeSessions(0).contains(first->session());
            secondWaiting << CHttpSession::waitingSessions(0).contains(second->session());
        };
    }
    QTRY_COMPARE(m_environment.service().gateHeld(), CHttpSession::kActiveLimit);
    QCOMPARE(m_environment.service().releaseGate(1), 1);
    QTRY_COMPARE(firstActive.size(), 1);
    QCOMPARE(firstActive, QList<bool> { true });
    QCOMPARE(secondWaiting, QList<bool> { true });
    QVERIFY(!first->session()->isInWaiting());
    QVERIFY(first->session()->isInActive());
    QVERIFY(drain(active + QList<TestClient *> { first, second }));
}

void TestHttpQueue::getBypassesAdmissionAndStillStartsTheNext()
{
    const QList<TestClient *> active = postMany(CHttpSession::kActiveLimit, kGate);
    TestClient *waiting = client();
    post(waiting, kGate);
    QTRY_COMPARE(m_environment.service().gateHeld(), CHttpSession::kActiveLimit);

    // A queued session's get goes out at once, past the full list.
    TestClient *getter = client();
    getter->session()->get(QNetworkRequest(url("http", centerHost(), kQuick)));
    QVERIFY(!getter->session()->isInActive());
    // Created after the get, which is early enough: the reply can arrive only once wait() runs the
    // event loop.
    QSignalSpy replied(getter, &TestClient::replied);
    QVERIFY(replied.wait(20000));
    QCOMPARE(getter->results().first().status, 200);
    // Its completion started the waiting session, which found the list full
    // and waits again.
    QCOMPARE(CHttpSession::waitingSessions(0), QList<CHttpSession *> { waiting->session() });

    // With a place free in the list (taken out by hand), the next get's
    // completion lets the waiting session through.
    QCOMPARE(active.first()->session()->removeFromActiveList(), 1);
    getter->session()->get(QNetworkRequest(url("http", centerHost(), kQuick)));
    QVERIFY(replied.wait(20000));
    QTRY_COMPARE(m_environment.service().gateHeld(), CHttpSession::kActiveLimit + 1);
    QVERIFY(waiting->session()->isInActive());
    QVERIFY(drain(active + QList<TestClient *> { waiting }));
}

// 25 is above the limit of 20, yet all are in flight together and none is entered in the active
// list.
void TestHttpQueue::sessionsWithoutTheQueueAreNotLimited()
{
    const QList<TestClient *> clients = postMany(25, kGate, false);
    QTRY_COMPARE(m_environment.service().gateHeld(), 25);
    QVERIFY(CHttpSession::activeSessions(0).isEmpty());
    QVERIFY(drain(clients));
}

void TestHttpQueue::repostingCountsTwiceUntilLeaving()
{
    TestClient *twice = client();
    post(twice, kGate);
    QTRY_COMPARE(m_environment.service().gateHeld(), 1);
    post(twice, kGate); // the first request is dropped, its entry stays
    // Two entries for one session use up two slots, although only one of its requests is still
    // alive.
    QCOMPARE(CHttpSession::activeSessions(0).count(twice->session()), 2);
    QTRY_COMPARE(requestsTo(kGate), 2);
    QTRY_VERIFY(m_environment.service().requests(centerHost(), kGate).first().clientAborted);

    QVERIFY(drain({ twice }));
    // The dropped request reports nothing to the owner, and the one ending removes both entries at
    // once.
    QCOMPARE(twice->finishedCount(), 1);
    QCOMPARE(CHttpSession::activeSessions(0).count(twice->session()), 0);
}

void TestHttpQueue::slotsComeBackAfterEveryKindOfEnding()
{
    // 20 go out, 5 wait; they end by expired login, time-out, drop and the
    // owner's destruction.
    const QList<TestClient *> destroyed = postMany(5, kGate);
    QList<TestClient *> finishing;
    // With the 5 gated posts, the first three groups fill the 20 slots. The last 5, again on
    // kExpired, have to wait and can go out only when another session ends.
    for (const QString &path : { kExpired, kStall, kDrop, kExpired })
        finishing += postMany(5, path, true, 0, path == kStall ? 300 : kQueueTimeout);
    QCOMPARE(CHttpSession::waitingCount(0), 5);
    QTRY_COMPARE(m_environment.service().gateHeld(), 5);
    // Deleting the owners must free their slots and drop the held requests. The pointers in
    // destroyed are dangling from here on.
    for (TestClient *owner : qAsConst(destroyed))
        delete owner;
    // Not drain(), because the gate must stay closed: the held count has to fall to 0 through the
    // deletion alone.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (TestClient *owner : qAsConst(finishing)) {
                if (owner->finishedCount() == 0)
                    return false;
            }
            return true;
        },
        60000));
    for (TestClient *owner : qAsConst(finishing))
        QCOMPARE(owner->finishedCount(), 1);
    QVERIFY(CHttpSession::activeSessions(0).isEmpty());
    QCOMPARE(CHttpSession::waitingCount(0), 0);
    QTRY_COMPARE(m_environment.service().gateHeld(), 0);

    // Every slot is free again.
    m_environment.service().resetGatePeak();
    // A slot lost by one of the endings would leave at least one of these 20 waiting.
    const QList<TestClient *> fresh = postMany(CHttpSession::kActiveLimit, kGate);
    QTRY_COMPARE(m_environment.service().gateHeld(), CHttpSession::kActiveLimit);
    QCOMPARE(CHttpSession::waitingCount(0), 0);
    QVERIFY(drain(fresh));
}

TOVANE_TEST_MAIN(TestHttpQueue, QCoreApplication)

#include "tst_http_queue.moc"
