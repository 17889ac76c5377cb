// The object store of the service stand-in, spoken to with a plain network
// manager: signed and ranged downloads, both upload schemes with their
// checks, and the pacing of answers.
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <memory>


namespace {

// The store is installed under this host and ticket() asks the same host, so the two have to stay
// equal.
const QString kCentre = QStringLiteral("imcenter.prd.tovane.test");

struct Answer
{
    // A copy of what the cases check, taken so that the reply can be deleted at once. A status of
    // 0 means that no HTTP answer arrived.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
};

// Waits for the reply, copies it and deletes it; the caller must not touch the pointer afterwards.
// After 30 seconds it returns whatever is there, and the caller's comparison fails.
Answer answerOf(QNetworkReply *reply)
{
    // The spy would miss a finished signal that was already emitted and wait out the full 30
    // seconds.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(30000);
    }
    Answer answer;
    answer.error = reply->error();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.contentRange = reply->rawHeader("Content-Range");
    delete reply;
    return answer;
}

// A body that is not a JSON object gives an empty object, so later lookups return defaults and
// fail their comparisons.
QJsonObject json(const Answer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

} // namespace

class TestFakeObjectStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signedDownloads_data();
    void signedDownloads();
    void ranges_data();
    void ranges();
    void vessaUpload();
    void otherUpload_data();
    void otherUpload();
    void pacing_data();
    void pacing();

private:
    Answer get(const QString &url, const QByteArray &range = QByteArray());
    Answer ticket();
    // One part holding `bytes` under Qt's quoted boundary.
    QHttpMultiPart *multipart(const QByteArray &bytes);

    // Declared first and therefore destroyed last: the store below, whose answers it serves, goes
    // before it, and the store also goes before its folder.
    FakeService m_service;
    QNetworkAccessManager m_manager;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakeObjectStore> m_store;
};

void TestFakeObjectStore::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_service.exportProxyEnvironment();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_service.trustCaCertificate();
}

void TestFakeObjectStore::init()
{
    // Comes first, so that no answer leading into the previous store is left when the lines below
    // replace that store and its folder.
    m_service.clearReplies();
    m_service.clearLog();
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<FakeObjectStore>(m_folder->path(), kCentre);
    m_store->install(&m_service);
}

Answer TestFakeObjectStore::get(const QString &url, const QByteArray &range)
{
    QNetworkRequest request { QUrl(url) };
    // An empty range leaves the header out altogether, which makes the request an ordinary full
    // download.
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    return answerOf(m_manager.get(request));
}

Answer TestFakeObjectStore::ticket()
{
    QNetworkRequest request(QUrl("http://" + kCentre + "/center/im/uploadFile.do"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The announced size of 3 fits the "abc" of vessaUpload. The accepted row of otherUpload sends
    // 11 bytes on the same form, so the store does not hold an upload to this number.
    return answerOf(m_manager.post(request, "fileName=A.txt&fileSize=3&fileType=permanent"));
}

// The caller owns the result and deletes it once the answer is in, because the manager reads from
// it during the transfer.
QHttpMultiPart *TestFakeObjectStore::multipart(const QByteArray &bytes)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, "file");
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"file\";filename=\"A.txt\"");
    part.setBody(bytes);
    multi->append(part);
    return multi;
}

void TestFakeObjectStore::signedDownloads_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::newRow("valid") << QString() << 200;
    QTest::newRow("tampered signature") << "signature" << 403;
    QTest::newRow("tampered expiry") << "expiry" << 403;
    QTest::newRow("expired") << "expired" << 403;
    QTest::newRow("other object") << "object" << 403;
    // The address is properly signed for an object that does not exist, so it passes the signature
    // check and ends in 404 instead of 403.
    QTest::newRow("unknown object") << "unknown" << 404;
}

void TestFakeObjectStore::signedDownloads()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    const QByteArray bytes(70000, 'z');
    const QString objectId = m_store->putObject(bytes);
    // A lifetime of -5 seconds gives an address with a genuine signature that has already run out,
    // so its expiry alone must cause the refusal.
    QString url = m_store->signedUrl(change == "unknown" ? "nothing" : objectId,
                                     change == "expired" ? -5 : 600);
    if (change == "signature")
        url.replace("Signature=", "Signature=f");
    // A 9 in front makes the number larger, so the address does not look expired and the signature
    // has to give the change away.
    if (change == "expiry")
        url.replace("Expires=", "Expires=9");
    // The changed id names no stored object either, yet 403 is expected: the signature is checked
    // before the object is looked up.
    if (change == "object")
        url.replace("id=", "id=x");
    const Answer answer = get(url);
    QCOMPARE(answer.status, status);
    if (status == 200)
        QCOMPARE(answer.body, bytes);
}

void TestFakeObjectStore::ranges_data()
{
    QTest::addColumn<bool>("honoured");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("first");
    QTest::newRow("from 1000") << true << QByteArray("bytes=1000-") << 206 << 1000;
    QTest::newRow("from 0") << true << QByteArray("bytes=0-") << 206 << 0;
    QTest::newRow("last byte") << true << QByteArray("bytes=4999-") << 206 << 4999;
    // With 5000 bytes the last valid offset is 4999, so the row before gets a single byte and this
    // one gets 416.
    QTest::newRow("past the end") << true << QByteArray("bytes=5000-") << 416 << 0;
    QTest::newRow("ignored") << false << QByteArray("bytes=1000-") << 200 << 0;
}

void TestFakeObjectStore::ranges()
{
    QFETCH(bool, honoured);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, first);
    QByteArray bytes;
    // The pattern repeats after 251 bytes, so a wrong start offset shows: the byte at 1000 is 247,
    // not 0 as at the beginning.
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i % 251));
    const QString objectId = m_store->putObject(bytes);
    m_store->setRangesHonoured(honoured);
    const Answer answer = get(m_store->signedUrl(objectId), range);
    QCOMPARE(answer.status, status);
    if (status == 206) {
        QCOMPARE(answer.body, bytes.mid(first));
        // For a start at 1000 this is "bytes 1000-4999/5000": first and last offset, both
        // included, then the full size.
        QCOMPARE(answer.contentRange, "bytes " + QByteArray::number(first) + "-4999/5000");
    } else if (status == 200) {
        QCOMPARE(answer.body, bytes);
    }
}

void TestFakeObjectStore::vessaUpload()
{
    const QJsonObject ticketJson = json(ticket());
    QCOMPARE(ticketJson.value("isVessa").toBool(), true);
    const QString url = ticketJson.value("url").toString();
    QVERIFY(url.startsWith("https://" + m_store->storageHost()));

    // A wrong "date" is refused; the ticket's own pair stores only the part.
    QNetworkRequest request { QUrl(url) };
    request.setRawHeader("authorization", ticketJson.value("authorization").toString().toUtf8());
    request.setRawHeader("date", "Mon, 01 Jan 2001 00:00:00 GMT");
    QHttpMultiPart *refused = multipart("abc");
    Answer answer = answerOf(m_manager.put(request, refused));
    // Deleted after answerOf has returned, when the transfer no longer reads from it. The second
    // attempt builds a new body of its own.
    delete refused;
    QCOMPARE(answer.status, 403);

    // Replaces the earlier date and leaves the authorization untouched, so the 403 above came from
    // the date alone.
    request.setRawHeader("date", ticketJson.value("date").toString().toUtf8());
    QHttpMultiPart *accepted = multipart("abc");
    answer = answerOf(m_manager.put(request, accepted));
    delete accepted;
    QCOMPARE(answer.status, 200);
    const QString objectId = json(answer).value("Key").toString();
    QCOMPARE(m_store->objectBytes(objectId), QByteArray("abc"));
    QCOMPARE(
        m_store->objectSha1(objectId),
        QString::fromLatin1(QCryptographicHash::hash("abc", QCryptographicHash::Sha1).toHex()));
    QCOMPARE(m_store->uploadedFileName(objectId), QString("A.txt"));
    QCOMPARE(m_store->objectOfRequest(ticketJson.value("requestId").toString()), objectId);
}

void TestFakeObjectStore::otherUpload_data()
{
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<int>("status");
    QTest::newRow("as the ticket says") << QString() << "public-read" << 200;
    QTest::newRow("wrong key") << "other"
                               << "public-read" << 403;
    QTest::newRow("wrong policy") << QString() << "private" << 403;
}

void TestFakeObjectStore::otherUpload()
{
    QFETCH(QString, keyId);
    QFETCH(QString, policy);
    QFETCH(int, status);
    // Must precede ticket(), since the ticket's fields depend on the scheme in force when it is
    // issued.
    m_store->setScheme(FakeObjectStore::Scheme::Other);
    const QJsonObject ticketJson = json(ticket());
    QCOMPARE(ticketJson.value("isVessa").toBool(), false);
    const QString requestId = ticketJson.value("requestId").toString();
    const QString key = keyId.isEmpty() ? ticketJson.value("zavAccessKeyId").toString() : keyId;
    // Values percent-encoded: "," and "*" inside them do not split the list.
    const QString query = "req_params=requestId*" + QUrl::toPercentEncoding(requestId)
        + ",zorAccessKeyId*" + QUrl::toPercentEncoding(key) + ",userId*"
        + QUrl::toPercentEncoding("u,1*2") + ",policy*" + policy + ",callbackUri*"
        + QUrl::toPercentEncoding(ticketJson.value("callbackuri").toString());
    QUrl url(ticketJson.value("url").toString());
    // The user id "u,1*2" travels as "u%2C1%2A2". The tolerant mode takes text that is already
    // encoded, so those separators stay hidden until the list has been split.
    url.setQuery(query, QUrl::TolerantMode);
    QHttpMultiPart *body = multipart("other bytes");
    const Answer answer = answerOf(m_manager.post(QNetworkRequest(url), body));
    delete body;
    QCOMPARE(answer.status, status);
    const QString objectId = m_store->objectOfRequest(requestId);
    // A refused upload must leave no object tied to its request id, while an accepted one must.
    QCOMPARE(objectId.isEmpty(), status != 200);
    if (status == 200)
        QCOMPARE(m_store->objectBytes(objectId), QByteArray("other bytes"));
}

void TestFakeObjectStore::pacing_data()
{
    QTest::addColumn<FakeReply>("pacing");
    QTest::addColumn<int>("received");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("atLeastMs");
    // 50000 bytes in pieces of 10000 make five pieces with four pauses of 50 ms, about 200 ms. The
    // bound of 150 leaves some slack.
    QTest::newRow("throttle") << FakeReply().setThrottle(10000, 50) << 50000 << false << 150;
    FakeReply cut;
    // The connection ends after 12345 of 50000 bytes: those bytes arrive, and the reply reports an
    // error.
    cut.cutAfter = 12345;
    QTest::newRow("cut") << cut << 12345 << true << 0;
    FakeReply longer;
    // The header promises 60000 bytes and 50000 follow. The client receives the full object but
    // still has to see a failure, because 10000 are missing.
    longer.declaredLength = 60000;
    QTest::newRow("declared longer") << longer << 50000 << true << 0;
}

void TestFakeObjectStore::pacing()
{
    QFETCH(FakeReply, pacing);
    QFETCH(int, received);
    QFETCH(bool, failed);
    QFETCH(int, atLeastMs);
    const QString objectId = m_store->putObject(QByteArray(50000, 'p'));
    m_store->setPacing(objectId, pacing);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = m_manager.get(QNetworkRequest(QUrl(m_store->signedUrl(objectId))));
    QByteArray body;
    // Drains data as it arrives, so answerOf picks up just the remainder; the two together give
    // the number of bytes received.
    connect(reply, &QNetworkReply::readyRead, reply, [reply, &body] { body += reply->readAll(); });
    const Answer answer = answerOf(reply);
    body += answer.body;
    QCOMPARE(body.size(), received);
    QCOMPARE(answer.error != QNetworkReply::NoError, failed);
    QVERIFY(clock.elapsed() >= atLeastMs);
}

TOVANE_TEST_MAIN(TestFakeObjectStore, QCoreApplication)
#include "tst_fake_object_store.moc"
