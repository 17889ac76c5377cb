// The ends of a file transfer against the service stand-in: the cloud save
// and the group share after an upload, the first-step session's redirect
// rule, and a cancel in every state of a transfer.
#include "testmain.h"
#include "transfer/httpfiledownload.h"
#include "transferfixture.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace TransferTest;
using Condition = std::function<bool()>;

namespace {

// Cancels the transfer with `id` once `ready` holds (polled on the loop).
void cancelWhen(CHttpFunNew *client, const QString &id, const Condition &ready)
{
    // The timer is a child of the client, so it goes when the client is deleted and cannot poll or
    // cancel on a dead object.
    auto *poll = new QTimer(client);
    QObject::connect(poll, &QTimer::timeout, client, [client, poll, id, ready] {
        if (!ready())
            return;
        // Stopped before the slot is called, so the cancel goes out once even if the condition
        // keeps holding, and the timer is not touched after a call that can end the transfer.
        poll->stop();
        client->slot_CancelFileTransfer(id);
    });
    poll->start(5);
}

} // namespace

// The cases share one fixture, started once and reset before each data row. Replies are replaced
// per row, so a row has to set up what it needs and cannot count on an earlier one.
class TestTransferCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cloudSave_data();
    void cloudSave();
    void groupShare_data();
    void groupShare();
    void redirectRule_data();
    void redirectRule();
    void cancel_data();
    void cancel();
    void cancelWhileQueued();

private:
    HttpTransferRequest upload(int type);

    Fixture m_fixture;
};

void TestTransferCompletion::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip the test functions, so no case runs against a service that
    // did not start.
    QVERIFY2(m_fixture.start(&error), qPrintable(error));
}

void TestTransferCompletion::init()
{
    m_fixture.reset();
}

void TestTransferCompletion::cleanup()
{
    // Qt Test calls this after a failed row too. A check that fails returns early and can leave a
    // reply held at the gate, so the gate is opened here before the next row.
    m_fixture.service().releaseGate();
}

HttpTransferRequest TestTransferCompletion::upload(int type)
{
    // The name has non-ASCII letters and a space, which lets groupShare() see whether it is
    // percent-encoded on the wire.
    const QString path = m_fixture.path("共享 file.txt");
    Fixture::writeFile(path, Fixture::randomBytes(20000));
    HttpTransferRequest order = request(type, path, "共享 file.txt");
    // The number of bytes written above, as text. cloudSave() and groupShare() compare with the
    // same 20000, so a change of size has to be made in all these places.
    order.fileSize = "20000";
    return order;
}

void TestTransferCompletion::cloudSave_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("errorMsg"); // a prefix
    QTest::addColumn<QString>("code");
    // The two strings stay empty because cloudSave() returns on success before it compares them.
    QTest::newRow("code 0") << FakeReply::json("{\"code\":0}") << true << QString() << QString();
    QTest::newRow("code 5") << FakeReply::json("{\"code\":5}") << false << QString("errorString=")
                            << QString("5");
    // A body that cannot be parsed has no code of its own, and the result then carries -1.
    QTest::newRow("not JSON") << FakeReply().setBody("saved") << false << QString("errorString=")
                              << QString("-1");
    // For a redirect the status shows only in the message and the code stays empty; 490 and 480
    // below appear in both.
    QTest::newRow("302") << FakeReply().setStatus(302) << false << QString("http error,code=302")
                         << QString();
    QTest::newRow("490") << FakeReply().setStatus(490) << false << QString("http error,code=490")
                         << QString("490");
    QTest::newRow("480") << FakeReply().setStatus(480) << false << QString("http error,code=480")
                         << QString("480");
}

void TestTransferCompletion::cloudSave()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, succeeds);
    QFETCH(QString, errorMsg);
    QFETCH(QString, code);
    const QString path = "/center/cloud/dumpOfflineFile.do";
    // The path's present reply is taken out first, so that the row's reply is the one that
    // answers.
    m_fixture.service().removeReply(m_fixture.centreHost(), path);
    m_fixture.service().setReply(m_fixture.centreHost(), path, reply);
    const HttpTransferRequest order = upload(9);
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    const HttpResponseData result = run.result();
    // One request in the failing rows too: a refused save is not sent again.
    QCOMPARE(m_fixture.centreRequests(path).size(), 1);
    if (succeeds) {
        QCOMPARE(result.errorMsg, QString());
        // The result's fileId is the request id under which the store received the upload, so
        // success needs the stored bytes as well as the accepted save.
        QVERIFY(!m_fixture.store().objectOfRequest(result.fileId).isEmpty());
        QCOMPARE(result.fileSize, QString("20000"));
        return;
    }
    QVERIFY2(result.errorMsg.startsWith(errorMsg), qPrintable(result.errorMsg));
    QCOMPARE(result.code, code);
    QCOMPARE(result.transferId, order.transferId);
}

void TestTransferCompletion::groupShare_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("fileId and code 0")
        << FakeReply::json("{\"code\":0,\"fileId\":\"GF1\"}") << true;
    // The end of the header's value decides: share_s passes here, while share_f in the x_f row
    // fails with the very same body.
    QTest::newRow("x_s header")
        << FakeReply::json("{\"code\":0,\"fileId\":\"GF1\"}").addHeader("KERetCode", "share_s")
        << true;
    // The service may leave the code out: it reads as 0.
    QTest::newRow("fileId without code") << FakeReply::json("{\"fileId\":\"GF1\"}") << true;
    QTest::newRow("code 0 without fileId") << FakeReply::json("{\"code\":0}") << false;
    QTest::newRow("x_f header") << FakeReply::json("{\"code\":0,\"fileId\":\"GF1\"}")
                                       .addHeader("KERetCode", "share_f")
                                       .addHeader("KERetMsg", "full")
                                << false;
    QTest::newRow("code 3") << FakeReply::json("{\"code\":3,\"fileId\":\"GF1\"}") << false;
    // The code has to be a JSON number. The text "0" is refused, although a code left out counts
    // as 0.
    QTest::newRow("code as text") << FakeReply::json("{\"code\":\"0\",\"fileId\":\"GF1\"}")
                                  << false;
    QTest::newRow("no reply") << FakeReply::stall() << false;
}

void TestTransferCompletion::groupShare()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, succeeds);
    const QString path = "/center/groupshare/share.do";
    m_fixture.service().removeReply(m_fixture.centreHost(), path);
    m_fixture.service().setReply(m_fixture.centreHost(), path, reply);
    const HttpTransferRequest order = upload(13);
    // The share's own 20 s timer, not the session's 10 s, ends a silent share.
    const Run run = m_fixture.run(order, {}, [](CHttpFunNew *client) {
        // The timer repeats because a transfer can create sessions after this callback has run;
        // each tick gives the long limit to whichever sessions exist by then. As a child of the
        // client it ends with it.
        auto *lengthen = new QTimer(client);
        QObject::connect(lengthen, &QTimer::timeout, client, [client] {
            for (CHttpSession *session : Fixture::sessions(client))
                session->setTimeout(600000);
        });
        lengthen->start(1);
    });
    QVERIFY(run.ended);
    const HttpResponseData result = run.result();
    const QList<FakeRequest> shares = m_fixture.centreRequests(path);
    // This holds for the silent share as well: running out of time does not lead to a second share
    // request.
    QCOMPARE(shares.size(), 1);
    if (succeeds) {
        QCOMPARE(result.errorMsg, QString());
        QCOMPARE(result.shareFileId, QString("GF1"));
        QVERIFY(!m_fixture.store().objectOfRequest(result.fileId).isEmpty());
        // The name goes out as percent-encoded UTF-8, here %E5%85%B1%E4%BA%AB%20file.txt. The
        // requestId equals the fileId of the result, which ties the share to the upload just made.
        QCOMPARE(QString::fromUtf8(shares.first().body),
                 "fileName=" + QString::fromLatin1(QUrl::toPercentEncoding("共享 file.txt"))
                     + "&fileSize=20000&groupId=g1&requestId=" + result.fileId);
        return;
    }
    QVERIFY(!result.errorMsg.isEmpty());
    QCOMPARE(result.transferId, order.transferId);
    // A refused share hands on no id, even in the rows whose reply carried GF1.
    QCOMPARE(result.shareFileId, QString());
}

void TestTransferCompletion::redirectRule_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("followed");
    QTest::newRow("vessa signed") << "https://s.test/o?VESSAAccessKeyId=1&Signature=2" << false;
    QTest::newRow("other signed") << "https://s.test/o?zorAccessKeyId=1" << false;
    // The parameter name is matched with its case, so this spelling does not count as a signed
    // address and the redirect is followed.
    QTest::newRow("case differs") << "https://s.test/o?vessaaccesskeyid=1" << true;
    QTest::newRow("plain") << "https://imcenter.test/next" << true;
}

void TestTransferCompletion::redirectRule()
{
    QFETCH(QString, url);
    QFETCH(bool, followed);
    HttpFileDownload session;
    // The rule is asked directly and no request is made, so the hosts in the rows need not exist.
    QCOMPARE(session.acceptRedirect(url), followed);
}

void TestTransferCompletion::cancel_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("cancelled"); // else the transfer ends normally
    QTest::newRow("first step pending") << "first" << true;
    QTest::newRow("upload being sent") << "upload" << true;
    QTest::newRow("download running") << "download" << true;
    QTest::newRow("object-id query pending") << "objectid" << true;
    // By this step the bytes have been uploaded. A cancel no longer stops the transfer, which runs
    // on to an ordinary success once the gate opens.
    QTest::newRow("callback pending") << "callback" << false;
    QTest::newRow("cloud save pending") << "cloudsave" << false;
    QTest::newRow("another id") << "otherid" << false;
}

void TestTransferCompletion::cancel()
{
    QFETCH(QString, state);
    QFETCH(bool, cancelled);

    FakeService &service = m_fixture.service();
    const QString centre = m_fixture.centreHost();
    auto hold = [&](const QString &host, const QString &path, const FakeReply &reply) {
        service.removeReply(host, path);
        service.setReply(host, path, reply);
    };
    auto gateHeld = [&service] { return service.gateHeld() > 0; };

    HttpTransferRequest order;
    // The default condition suits the rows with a gated reply: the cancel goes out once a request
    // waits at the gate. Rows without a gate wait for the first storage request instead.
    Condition ready = gateHeld;
    // Rows that do not replace this id cancel by the literal, so it has to match the transfer id
    // that request() puts into the order.
    QString cancelId = "T-1";
    if (state == "first") {
        order = upload(1);
        hold(centre, "/center/im/uploadFile.do", FakeReply::json("{\"code\":0}").setGated());
    } else if (state == "upload") {
        order = upload(1);
        hold(m_fixture.storageHost(), "/vessa/upload", FakeReply::stall());
        ready = [this] { return !m_fixture.storageRequests().isEmpty(); };
    } else if (state == "download") {
        QByteArray bytes = Fixture::randomBytes(300000);
        const QString objectId = m_fixture.store().putObject(bytes);
        FakeReply stall;
        // Of 300000 bytes the storage sends 1000 and then falls silent, so the download cannot
        // finish before the cancel arrives.
        stall.stallAfter = 1000;
        m_fixture.store().setPacing(objectId, stall);
        order = request(5, m_fixture.path("d.png"), "d.png", objectId);
        cancelId = order.transferId;
        ready = [this] { return !m_fixture.storageRequests().isEmpty(); };
    } else if (state == "objectid") {
        // The upload asks for an object id only under this storage scheme; without it nothing
        // would reach the gate set below.
        m_fixture.store().setScheme(FakeObjectStore::Scheme::Other);
        order = upload(1);
        m_fixture.service().removeReply(centre, "/center/im/getObjectId.do");
        m_fixture.service().setReply(centre, "/center/im/getObjectId.do",
                                     FakeReply::json("{\"code\":0,\"objectId\":\"x\"}").setGated());
    } else if (state == "callback") {
        order = upload(1);
        m_fixture.service().removeReply(centre, "/center/im/vessaCallback.do");
        m_fixture.service().setReply(centre, "/center/im/vessaCallback.do",
                                     FakeReply::json("{\"code\":0}").setGated());
    } else if (state == "cloudsave") {
        order = upload(9);
        cancelId = order.transferId;
        m_fixture.service().removeReply(centre, "/center/cloud/dumpOfflineFile.do");
        m_fixture.service().setReply(centre, "/center/cloud/dumpOfflineFile.do",
                                     FakeReply::json("{\"code\":0}").setGated());
    } else {
        order = upload(1);
        cancelId = "another";
        ready = [this] { return !m_fixture.storageRequests().isEmpty(); };
    }

    bool released = false;
    QElapsedTimer clock;
    clock.start();
    const Run run = m_fixture.run(order, {}, [&](CHttpFunNew *client) {
        cancelWhen(client, cancelId, ready);
        // A held step is let go once the cancel has had its chance.
        auto *release = new QTimer(client);
        // Once a request is held, the cancel gets 50 ms, about ten polls of cancelWhen(), before
        // the gate opens. The delayed call is bound to this timer, so if the cancel deletes the
        // client first it does not fire and cleanup() opens the gate.
        QObject::connect(release, &QTimer::timeout, client, [&service, &released, release] {
            if (service.gateHeld() == 0)
                return;
            QTimer::singleShot(50, release, [&service, &released] {
                released = true;
                service.releaseGate();
            });
            // Without the stop, each further 5 ms tick would schedule another release.
            release->stop();
        });
        release->start(5);
        // With ten minutes of patience a session cannot time out during the test, so an early end
        // comes from the cancel. This is set once and reaches only the sessions that exist now.
        for (CHttpSession *session : Fixture::sessions(client))
            session->setTimeout(600000);
    });
    QVERIFY(run.ended);
    const HttpResponseData result = run.result();
    if (cancelled) {
        QVERIFY2(result.errorMsg.contains("Operation canceled"), qPrintable(result.errorMsg));
        // Well before the step's own scaled 20 s (5 s) would have ended it.
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(result.transferId, order.transferId);
    } else {
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    }
    // A cancelled download of this type leaves neither the target nor a partial file.
    if (state == "download") {
        QVERIFY(!QFile::exists(order.localPath));
        QVERIFY(!QFile::exists(order.localPath + ".tmp"));
    }
    Q_UNUSED(released)
}

void TestTransferCompletion::cancelWhileQueued()
{
    // Six video transfers fill their queue; the seventh, cancelled while it
    // waits, ends at once and is never sent.
    FakeService &service = m_fixture.service();
    service.removeReply(m_fixture.centreHost(), "/center/im/downloadObject.do");
    // The gate keeps the six transfers in their first step, and so in their queue places, until
    // the loop at the end. The code 3 then ends them without a redirect to the storage.
    service.setReply(m_fixture.centreHost(), "/center/im/downloadObject.do",
                     FakeReply::json("{\"code\":3}").setGated());
    QList<QPointer<CHttpFunNew>> running;
    for (int i = 0; i < 6; ++i) {
        auto *client = new CHttpFunNew;
        // The resource type is set before startRequest(), since it selects the queue whose limit
        // is tested here.
        client->setResourceType(15);
        client->findChild<CHttpSession *>()->setTimeout(600000);
        client->startRequest(request(14, m_fixture.path(QString("v%1").arg(i)), "v", "R"));
        running.append(client);
    }
    // Six are let through without waiting, so the count of 1 after the seventh shows where the
    // limit lies.
    QCOMPARE(CHttpSession::waitingCount(15), 0);
    QList<HttpResponseData> results;
    QPointer<CHttpFunNew> queued = new CHttpFunNew;
    QObject::connect(queued, &CHttpFunNew::signal_httpRequestFinished, queued,
                     [&results](const HttpResponseData &data) { results.append(data); });
    queued->setResourceType(15);
    const HttpTransferRequest order = request(14, m_fixture.path("queued"), "v", "Q");
    queued->startRequest(order);
    QCOMPARE(CHttpSession::waitingCount(15), 1);
    queued->slot_CancelFileTransfer(order.transferId);
    // Read without returning to the event loop: the cancel takes the waiting entry out at once,
    // while the client's deletion is awaited below.
    QCOMPARE(CHttpSession::waitingCount(15), 0);
    WAIT_VERIFY(queued.isNull());
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().errorMsg, QString("Operation canceled"));
    // The gate is opened again in every round because a request may reach it after an earlier
    // release. A thousand rounds of 10 ms bound the wait to about ten seconds.
    for (int round = 0; round < 1000; ++round) {
        bool alive = false;
        for (const QPointer<CHttpFunNew> &client : running)
            alive = alive || !client.isNull();
        if (!alive)
            break;
        service.releaseGate();
        QTest::qWait(10);
    }
    WAIT_COMPARE(HttpTestKit::liveReplies(), 0);
    // Only the six with the object id R reached the service; the queued one would have shown up as
    // requestId=Q.
    QCOMPARE(m_fixture.centreRequests().size(), 6);
    for (const FakeRequest &sent : m_fixture.centreRequests())
        QVERIFY(!sent.query.contains("requestId=Q"));
}

// QCoreApplication supplies the event loop without a GUI. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
TOVANE_TEST_MAIN(TestTransferCompletion, QCoreApplication)
#include "tst_transfer_completion.moc"
