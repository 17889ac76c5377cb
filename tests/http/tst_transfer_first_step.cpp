// The file-transfer client's first step against the service stand-in: the
// body per transfer type, the early refusals, the first reply's outcomes and
// the request queue.
#include "testmain.h"
#include "transferfixture.h"

using namespace TransferTest;

namespace {

// The hash covers the whole name, suffix included. The expected strings below then add the suffix
// again in clear, so "a photo.jpg" travels as the hash of "a photo.jpg" followed by ".jpg".
QString sha(const QString &name)
{
    return CommonFun::sha1HexUpper(name);
}

} // namespace

// One fixture serves all rows. Qt Test runs init() before and cleanup() after each data row, and a
// test scripts a route by removing its reply and then setting its own.
class TestTransferFirstStep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void parameterError_data();
    void parameterError();
    void refusedTypes_data();
    void refusedTypes();
    void firstReply_data();
    void firstReply();
    void sessionTimeout();
    void videoQueue();

private:
    Fixture m_fixture;
};

void TestTransferFirstStep::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test skip all the tests, so a fixture that can't
    // start is reported once, with its own error text.
    QString error;
    QVERIFY2(m_fixture.start(&error), qPrintable(error));
}

void TestTransferFirstStep::init()
{
    // The exact request counts asserted below hold only if no row sees the requests of the row
    // before it.
    m_fixture.reset();
}

void TestTransferFirstStep::cleanup()
{
    // A failed check returns from videoQueue() at once and can leave replies held at the gate. Qt
    // Test still calls cleanup() then, so they are let go before the next test.
    m_fixture.service().releaseGate();
}

void TestTransferFirstStep::bodies_data()
{
    QTest::addColumn<HttpTransferRequest>("order");
    QTest::addColumn<QByteArray>("method");
    // The comparison is of exact text, so the order of the parameters counts too: each expected
    // string lists its keys alphabetically.
    QTest::addColumn<QString>("sent"); // the body, or the query of a GET

    HttpTransferRequest jpg = request(1, "/data/a photo.jpg", "a photo.jpg");
    jpg.fileSize = "123";
    QTest::newRow("1 jpg") << jpg << QByteArray("POST")
                           << "fileName=" + sha("a photo.jpg")
            + ".jpg&fileSize=123&fileType=permanent";

    // Without a suffix nothing follows the hash, not even a dot. The type 6 row below expects the
    // opposite.
    HttpTransferRequest bare = request(1, "/data/README", "README");
    bare.fileSize = "5";
    QTest::newRow("1 without suffix")
        << bare << QByteArray("POST")
        << "fileName=" + sha("README") + "&fileSize=5&fileType=permanent";

    HttpTransferRequest chat = request(3, "/data/报告 1.doc", "报告 1.doc");
    chat.fileSize = "77";
    // These ids hold the characters that would split a form body. "u&1=2" must arrive as
    // "u%261%3D2", and in "g+1 中" the plus becomes %2B and the blank %20, not a plus.
    chat.sender = "u&1=2";
    chat.receiver = "g+1 中";
    QTest::newRow("3 encoded ids") << chat << QByteArray("POST")
                                   << "fileName=" + sha("报告 1.doc")
            + ".doc&fileSize=77&fileType=temporary"
              "&receiver=g%2B1%20%E4%B8%AD&sender=u%261%3D2";

    HttpTransferRequest share = request(13, "/data/x.pdf", "x.pdf");
    share.fileSize = "1";
    QTest::newRow("13") << share << QByteArray("POST")
                        << "fileName=" + sha("x.pdf")
            + ".pdf&fileSize=1&fileType=temporary&receiver=g1&sender=u1";

    // Like type 13 this one is temporary, but it must carry neither receiver nor sender.
    HttpTransferRequest emoji = request(16, "/data/e.gif", "e.gif");
    emoji.fileSize = "9";
    QTest::newRow("16") << emoji << QByteArray("POST")
                        << "fileName=" + sha("e.gif") + ".gif&fileSize=9&fileType=temporary";

    // Blanks are taken out of the id everywhere, not just at its ends: " R 1 " is sent as "R1".
    // The session id on the next line keeps its blank, encoded as %20.
    HttpTransferRequest media = request(4, "/data/v.mp4", "v.mp4", " R 1 ");
    media.sessionId = "s 1";
    QTest::newRow("4 GET") << media << QByteArray("GET")
                           << "fileName=" + sha("v.mp4")
            + ".mp4&fileType=temporary&requestId=R1&sequence=9&sessionId=s%201";
    HttpTransferRequest other = request(14, "/data/v.mp4", "v.mp4", "R2");
    QTest::newRow("14 GET") << other << QByteArray("GET")
                            << "fileName=" + sha("v.mp4")
            + ".mp4&fileType=temporary&requestId=R2&sequence=9&sessionId=s1";

    // Here the name is percent-encoded instead of hashed, and the id goes out as objectId rather
    // than requestId, again with its blank removed.
    HttpTransferRequest avatar = request(5, "/data/head", "中 a&b=c+d.png", "O 1");
    QTest::newRow("5 name as given")
        << avatar << QByteArray("GET")
        << "fileName=%E4%B8%AD%20a%26b%3Dc%2Bd.png&fileType=permanent&isThumbnail=false"
           "&objectId=O1";

    // A name without a suffix still gets the dot after its hash here, so the expected text has
    // ".&" where type 1 has only "&".
    HttpTransferRequest picture = request(6, "/data/picture", "picture", "R3");
    picture.isThumbnail = true;
    QTest::newRow("6 keeps the dot") << picture << QByteArray("GET")
                                     << "fileName=" + sha("picture")
            + ".&fileType=temporary&isThumbnail=true&requestId=R3&sequence=9&sessionId=s1";

    HttpTransferRequest cloud = request(10, "/data/c.txt", "c.txt", "O9");
    QTest::newRow("10 POST") << cloud << QByteArray("POST") << QString("objectId=O9&userId=cu1");
}

void TestTransferFirstStep::bodies()
{
    QFETCH(HttpTransferRequest, order);
    QFETCH(QByteArray, method);
    QFETCH(QString, sent);

    // The route is taken from the order's own address, so one test body serves each transfer type
    // whatever its path.
    const QString path = QUrl(order.url).path();
    m_fixture.service().removeReply(m_fixture.centreHost(), path);
    // A non-zero code ends the transfer at the first reply. That keeps the run to the single
    // request under test, and 7 must come back as text in both errorMsg and code.
    m_fixture.service().setReply(m_fixture.centreHost(), path, FakeReply::json("{\"code\":7}"));
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString("7"));
    QCOMPARE(run.result().code, QString("7"));
    QCOMPARE(run.result().transferId, order.transferId);
    QCOMPARE(run.result().requestKind, order.requestKind);
    // Both context values are set by the request helper and must return unchanged, as a caller may
    // need them to match a result to its order.
    QCOMPARE(run.result().context1, QString("c1"));
    QCOMPARE(run.result().context2, QString("c2"));

    const QList<FakeRequest> requests = m_fixture.centreRequests(path);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, method);
    const QString actual
        = method == "GET" ? requests.first().query : QString::fromUtf8(requests.first().body);
    QCOMPARE(actual, sent);
    if (method == "POST")
        QCOMPARE(requests.first().header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded"));
}

void TestTransferFirstStep::parameterError_data()
{
    QTest::addColumn<HttpTransferRequest>("order");
    // Once its blanks are removed this id is empty, so it must be refused just like a missing one.
    QTest::newRow("5 blanks only") << request(5, "/data/h.png", "h.png", " \t ");
    QTest::newRow("4 no object id") << request(4, "/data/v.mp4", "v.mp4");
    QTest::newRow("6 no object id") << request(6, "/data/p", "p");
    HttpTransferRequest cloud = request(10, "/data/c", "c", "O1");
    // The object id is valid here, which leaves the blank user id as the only reason for the
    // refusal.
    cloud.cloudUserId = "  ";
    QTest::newRow("10 no cloud user") << cloud;
}

void TestTransferFirstStep::parameterError()
{
    QFETCH(HttpTransferRequest, order);
    // The receiver connects after the call, as the upload callers do.
    QList<HttpResponseData> early;
    const Run run = m_fixture.run(order, {}, [&early](CHttpFunNew *client) {
        QObject::connect(client, &CHttpFunNew::signal_httpRequestFinished, client,
                         [&early](const HttpResponseData &data) { early.append(data); });
    });
    QVERIFY(run.ended);
    // One entry proves two things: the refusal is delivered after the starting call has returned,
    // since a signal sent during that call would find no receiver yet, and it is delivered only
    // once.
    QCOMPARE(early.size(), 1);
    QCOMPARE(run.result().errorMsg, QString("error Parameter!"));
    QCOMPARE(run.result().transferId, order.transferId);
    QCOMPARE(run.result().context2, QString("c2"));
    // The refusal must come before any traffic, to the centre or to the storage.
    QVERIFY(m_fixture.centreRequests().isEmpty());
    QVERIFY(m_fixture.storageRequests().isEmpty());
}

void TestTransferFirstStep::refusedTypes_data()
{
    QTest::addColumn<int>("type");
    // 0 and 99 stand for values outside the range of the other types used here; they must be
    // refused in the same way, not fall through to some default transfer.
    for (int type : { 2, 7, 8, 11, 12, 15, 0, 99 })
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void TestTransferFirstStep::refusedTypes()
{
    QFETCH(int, type);
    HttpTransferRequest order = request(type, m_fixture.path("a.txt"), "a.txt", "O1");
    // The helper may leave the address empty for a type. Filling it in, together with the existing
    // object id, keeps a missing address from being the cause of the failure.
    if (order.url.isEmpty())
        order.url = getUrlCenterImUploadFile();
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY(!run.result().errorMsg.isEmpty());
    QVERIFY(m_fixture.centreRequests().isEmpty());
    QVERIFY(m_fixture.storageRequests().isEmpty());
}

void TestTransferFirstStep::firstReply_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("errorMsg"); // exact, or "…suffix"
    QTest::addColumn<QString>("code");

    // The download rows redirect to the object "stored" made in the test.
    const QByteArray location = "LOCATION";
    // The suffix of KERetCode decides, not the whole value: "a_b_s" counts as success although it
    // has more than one underscore.
    QTest::newRow("x_s header") << 5
                                << FakeReply()
                                       .setStatus(302)
                                       .addHeader("KERetCode", "a_b_s")
                                       .addHeader("Location", location)
                                << true << QString() << QString();
    // The header overrules the body: code 0 and status 200 still end in failure. The result's code
    // is then the HTTP status, and KERetMsg is joined to the message after a semicolon.
    QTest::newRow("x_f header") << 5
                                << FakeReply::json("{\"code\":0}")
                                       .addHeader("KERetCode", "x_f")
                                       .addHeader("KERetMsg", "refused")
                                << false << QString("Unknown error;refused") << QString("200");
    QTest::newRow("two locations, the last wins")
        << 5
        << FakeReply()
               .setStatus(302)
               .addHeader("Location", "https://elsewhere.test/x?VESSAAccessKeyId=1")
               .addHeader("location", location)
        << true << QString() << QString();
    QTest::newRow("490") << 5 << FakeReply().setStatus(490).addHeader("KERetMsg", "busy") << false
                         << QString("…;busy") << QString("490");
    QTest::newRow("server code") << 5 << FakeReply::json("{\"code\":12}") << false << QString("12")
                                 << QString("12");
    // A "0" in quotes isn't the number 0. It must read as -1, never as success.
    QTest::newRow("code as text") << 5 << FakeReply::json("{\"code\":\"0\"}") << false
                                  << QString("-1") << QString("-1");
    // The service reports success but names no place to fetch from; the client supplies the 404
    // itself, as the HTTP status was 200.
    QTest::newRow("no location") << 5 << FakeReply::json("{\"code\":0}") << false
                                 << QString("Null Url") << QString("404");
    // The query has the expected key parameter, so only the scheme can give this address away.
    QTest::newRow("location not http")
        << 5
        << FakeReply().setStatus(302).addHeader("Location", "file:///etc/passwd?VESSAAccessKeyId=1")
        << false << QString("Invalid Url") << QString("404");
    // With no KERetMsg to pass on, the message is built from the status alone.
    QTest::newRow("480") << 5 << FakeReply().setStatus(480) << false
                         << QString("http error,code=480") << QString("480");
    QTest::newRow("500") << 5 << FakeReply().setStatus(500).addHeader("KERetMsg", "down") << false
                         << QString("…;down") << QString("500");
    QTest::newRow("upload not JSON") << 1 << FakeReply().setBody("<html>") << false
                                     << QString("Invalid upload url") << QString();
    // Type 10 reads its address from the JSON data, not from a Location header.
    QTest::newRow("10 empty url") << 10 << FakeReply::json("{\"code\":0,\"data\":{}}") << false
                                  << QString("Null Url") << QString("404");
}

void TestTransferFirstStep::firstReply()
{
    QFETCH(int, type);
    QFETCH(FakeReply, reply);
    QFETCH(bool, succeeds);
    QFETCH(QString, errorMsg);
    QFETCH(QString, code);

    const QByteArray bytes = Fixture::randomBytes(3000);
    const QString objectId = m_fixture.store().putObject("stored", bytes);
    for (auto &header : reply.headers) {
        // The signed address exists only once the object has been stored, so the data rows carry a
        // placeholder. QFETCH made a copy, and the change stays within this run.
        if (header.second == "LOCATION")
            header.second = m_fixture.store().signedUrl(objectId).toUtf8();
    }
    const QString local = m_fixture.path("target.bin");
    QVERIFY(Fixture::writeFile(m_fixture.path("up.bin"), bytes));
    // Downloads ask for an object that really exists, so a failure can only stem from the scripted
    // reply.
    HttpTransferRequest order = type == 1 ? request(1, m_fixture.path("up.bin"), "up.bin")
                                          : request(type, local, "target.bin", objectId);
    order.fileSize = "3000";
    const QString path = QUrl(order.url).path();
    m_fixture.service().removeReply(m_fixture.centreHost(), path);
    m_fixture.service().setReply(m_fixture.centreHost(), path, reply);

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    const HttpResponseData result = run.result();
    if (succeeds) {
        QCOMPARE(result.errorMsg, QString());
        QCOMPARE(result.filePath, local);
        QCOMPARE(Fixture::fileSha1(local), Fixture::sha1Of(bytes));
        return;
    }
    // A leading ellipsis means that only the end is compared: "…;busy" accepts any message ending
    // in ";busy". The front part is left open.
    if (errorMsg.startsWith(QChar(0x2026)))
        QVERIFY2(result.errorMsg.endsWith(errorMsg.mid(1)), qPrintable(result.errorMsg));
    else
        QCOMPARE(result.errorMsg, errorMsg);
    QCOMPARE(result.code, code);
    QCOMPARE(result.transferId, order.transferId);
    QVERIFY(!QFile::exists(local));
    // A failed first step must leave neither the target nor its temporary file.
    QVERIFY(!QFile::exists(local + ".tmp"));
    QCOMPARE(m_fixture.storageRequests().size(), 0);
}

void TestTransferFirstStep::sessionTimeout()
{
    HttpTransferRequest order = request(5, m_fixture.path("h.png"), "h.png", "O1");
    m_fixture.service().removeReply(m_fixture.centreHost(), "/center/im/downloadObject.do");
    // The stalled reply never completes, so the run can end only through the session's own
    // timeout.
    m_fixture.service().setReply(m_fixture.centreHost(), "/center/im/downloadObject.do",
                                 FakeReply::stall());
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY(!run.result().errorMsg.isEmpty());
    QCOMPARE(run.result().fileUrl,
             QString()); // only type 6 names the object on a first-step failure
}

void TestTransferFirstStep::videoQueue()
{
    // Resource type 15 shares a queue of six: no more run at once.
    m_fixture.service().removeReply(m_fixture.centreHost(), "/center/im/downloadObject.do");
    // A gated reply is held until releaseGate(), which keeps the running transfers in place long
    // enough to count them. Code 3 then ends each one after its first request.
    m_fixture.service().setReply(m_fixture.centreHost(), "/center/im/downloadObject.do",
                                 FakeReply::json("{\"code\":3}").setGated());
    m_fixture.service().resetGatePeak();
    // The clients delete themselves when done. QPointer turns null at that moment, so the test can
    // watch for it without touching a dead object.
    QList<QPointer<CHttpFunNew>> clients;
    int results = 0;
    for (int i = 0; i < 10; ++i) {
        auto *client = new CHttpFunNew;
        QObject::connect(client, &CHttpFunNew::signal_httpRequestFinished, client,
                         [&results](const HttpResponseData &) { ++results; });
        // The type picks the queue, so it is set before the request starts.
        client->setResourceType(15);
        // Held at the gate far longer than the session's scaled 10 s.
        client->findChild<CHttpSession *>()->setTimeout(600000);
        HttpTransferRequest order = request(14, m_fixture.path(QString("v%1.mp4").arg(i)), "v.mp4",
                                            QString("R%1").arg(i));
        client->startRequest(order);
        clients.append(client);
    }
    // Six sent, four waiting in the client's own queue.
    WAIT_VERIFY(m_fixture.service().gateHeld() >= 5);
    // Ten started less six running leaves four waiting. The exact figures come from the session's
    // own lists; the gate was only asked for a lower bound.
    QCOMPARE(CHttpSession::activeSessions(15).size(), 6);
    QCOMPARE(CHttpSession::waitingCount(15), 4);
    // Gives a seventh request, if one were wrongly let through, time to reach the service before
    // the counts are read again.
    QTest::qWait(200);
    QVERIFY(m_fixture.centreRequests().size() <= 6);
    QCOMPARE(CHttpSession::waitingCount(15), 4);
    // Transfers that leave the queue later meet the gate again, so one release isn't enough. The
    // loop ends after 1000 rounds of 20 ms, about 20 s, even if a result never comes.
    for (int round = 0; results < 10 && round < 1000; ++round) {
        m_fixture.service().releaseGate();
        QTest::qWait(20);
    }
    // The peak covers the whole run, including the moments when a finished transfer hands its
    // place to a waiting one.
    QVERIFY(m_fixture.service().gatePeak() <= 6);
    QCOMPARE(m_fixture.centreRequests().size(), 10);
    for (const QPointer<CHttpFunNew> &client : clients)
        WAIT_VERIFY(client.isNull());
    // Checked after the clients are gone, so a second signal from any of them would have been
    // counted.
    QCOMPARE(results, 10);
}

// The .moc include below is needed because a class with Q_OBJECT is declared in this source file
// rather than in a header.
TOVANE_TEST_MAIN(TestTransferFirstStep, QCoreApplication)
#include "tst_transfer_first_step.moc"
