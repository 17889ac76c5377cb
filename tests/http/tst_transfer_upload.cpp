// The file-transfer client's uploads against the object store of the
// service stand-in: both storage schemes for every upload type, the ticket
// that needs no upload, and the failures of each step.
#include "monitorwatch.h"
#include "testmain.h"
#include "transferfixture.h"

#include <QUrlQuery>

using namespace TransferTest;
using Scheme = FakeObjectStore::Scheme;
// The data tables below carry Scheme values inside a QVariant; this declaration makes the type
// known for that, and has to stand at global scope ahead of the first addColumn<Scheme>().
Q_DECLARE_METATYPE(FakeObjectStore::Scheme)

class TestTransferUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stores_data();
    void stores();
    void needNoUpload();
    void failures_data();
    void failures();
    void largeSizeReachesCallback();
    void localFileUnusable_data();
    void localFileUnusable();
    void partNameCleaned();
    void stall();
    void monitorRecords();

private:
    // A file of `size` random bytes in the sandbox.
    QString makeFile(const QString &name, int size, QByteArray *bytes = nullptr);
    // Builds the order for a file already on disk: its SHA-1 and size are read at the call, so the
    // file must be written first. Tests that need other values change the fields afterwards.
    HttpTransferRequest upload(int type, const QString &path);

    // One fixture serves the whole run: initTestCase() starts it and init() resets it before each
    // row, so a test sets up the scheme and replies it needs by itself.
    Fixture m_fixture;
};

void TestTransferUpload::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip all the test functions, so the text of the start error is
    // the only hint a broken setup leaves.
    QVERIFY2(m_fixture.start(&error), qPrintable(error));
}

void TestTransferUpload::init()
{
    // Runs before every data row, not just once per function. The tests expect exactly one object
    // or callback, which holds only if nothing is left from the row before.
    m_fixture.reset();
}

void TestTransferUpload::cleanup()
{
    // A failed QVERIFY or QCOMPARE returns from the test at once, but cleanup() still runs, so the
    // gate is released here whatever way the test ended.
    m_fixture.service().releaseGate();
}

// The content is random, so a digest that matches at the store can only come from this very file.
// The bytes are handed back only to a caller that passes `bytes`.
QString TestTransferUpload::makeFile(const QString &name, int size, QByteArray *bytes)
{
    const QByteArray content = Fixture::randomBytes(size);
    const QString path = m_fixture.path(name);
    Fixture::writeFile(path, content);
    if (bytes)
        *bytes = content;
    return path;
}

HttpTransferRequest TestTransferUpload::upload(int type, const QString &path)
{
    HttpTransferRequest order = request(type, path, QFileInfo(path).fileName());
    order.fileSha1 = CommonFun::fileSha1(path);
    order.fileSize = QString::number(QFileInfo(path).size());
    return order;
}

void TestTransferUpload::stores_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("userId");
    // Two schemes times five types give ten rows, tagged from "vessa 1" to "other 16"; the row
    // after the loop is the eleventh.
    for (Scheme scheme : { Scheme::Vessa, Scheme::Other }) {
        const char *name = scheme == Scheme::Vessa ? "vessa" : "other";
        for (int type : { 1, 3, 9, 13, 16 })
            QTest::newRow(qPrintable(QString("%1 %2").arg(name).arg(type)))
                << scheme << type << QString("u1");
    }
    // A value that would add its own entry to the storage's list.
    QTest::newRow("other 3, a user id with the list's separators")
        << Scheme::Other << 3 << QString("u1,zorAccessKeyId*forged&x#%");
}

// Uploads one file and follows it through every party: the result the caller gets, the object in
// the store, and the requests the centre and the storage received. The ids are made during the
// run, so they are read from the traffic and then proven against the store.
void TestTransferUpload::stores()
{
    QFETCH(Scheme, scheme);
    QFETCH(int, type);
    QFETCH(QString, userId);
    m_fixture.store().setScheme(scheme);
    QByteArray bytes;
    // The size is 3145745 bytes, 17 past a round 3 MiB, so a short last block is sent too. The
    // name has a space and non-ASCII letters, which the encoding checks below depend on.
    const QString path
        = makeFile(QStringLiteral("季度报告 %1.bin").arg(type), 3 * 1024 * 1024 + 17, &bytes);
    HttpTransferRequest order = upload(type, path);
    order.userId = userId;

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    const HttpResponseData result = run.result();
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(result.transferId, order.transferId);
    QCOMPARE(result.requestKind, order.requestKind);
    QCOMPARE(result.context1, QString("c1"));

    // Exactly one object, byte for byte the file.
    const QStringList objects = m_fixture.store().objectIds();
    // This check must come before first(), which needs a list that is not empty; QCOMPARE leaves
    // the test when the count is wrong.
    QCOMPARE(objects.size(), 1);
    const QString objectId = objects.first();
    // The store's digest is compared twice: with the one the order carried, lower-cased to the
    // store's form, and with one computed from the bytes in memory, which does not depend on
    // reading the file back.
    QCOMPARE(m_fixture.store().objectSha1(objectId), order.fileSha1.toLower());
    QCOMPARE(m_fixture.store().objectSha1(objectId), Fixture::sha1Of(bytes));
    // The store sees the upper-case hex SHA-1 of the local name with the extension kept, not the
    // name itself.
    QCOMPARE(m_fixture.store().uploadedFileName(objectId),
             CommonFun::sha1HexUpper(order.fileName) + ".bin");

    // What fileId means depends on the type: for 1 and 16 it is the store's object id, for 3, 9
    // and 13 the id of the storage request.
    if (type == 1 || type == 16) {
        QCOMPARE(result.fileId, objectId);
        if (scheme == Scheme::Vessa) {
            QCOMPARE(result.fileSize, order.fileSize);
            QCOMPARE(result.filePath, path);
            QVERIFY(!result.requestId.isEmpty());
            QCOMPARE(m_fixture.store().objectOfRequest(result.requestId), objectId);
        } else {
            // Under this scheme the object id comes from a separate question to the centre, which
            // must be asked once and not repeated.
            QCOMPARE(m_fixture.centreRequests("/center/im/getObjectId.do").size(), 1);
        }
    } else {
        // The storage request id names the file.
        QCOMPARE(m_fixture.store().objectOfRequest(result.fileId), objectId);
    }
    if (type == 3)
        QCOMPARE(result.fileSize, order.fileSize);
    if (type == 9) {
        const QList<FakeRequest> saves
            = m_fixture.centreRequests("/center/cloud/dumpOfflineFile.do");
        QCOMPARE(saves.size(), 1);
        // The whole body is compared, so the order of the fields counts as well. The file name
        // here is the local one, percent-encoded as UTF-8, unlike the hashed name the store gets.
        QCOMPARE(QString::fromUtf8(saves.first().body),
                 "folderId=f1&userId=cu1&requestId=" + result.fileId + "&fileName="
                     + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).fileName())));
    }
    if (type == 13)
        QCOMPARE(result.shareFileId, "SHARE-" + result.fileId);
    // How the IM centre and the storage learn of the object, on the wire.
    const QList<FakeRequest> callbacks = m_fixture.centreRequests("/center/im/vessaCallback.do");
    const QString storedName = CommonFun::sha1HexUpper(order.fileName) + ".bin";
    // The schemes differ in who reports the object. With Vessa the client posts the callback to
    // the centre itself; with the other it posts none, and the upload's query gives the storage an
    // address to call.
    if (scheme == Scheme::Vessa) {
        QCOMPARE(callbacks.size(), 1);
        const QString body = QString::fromUtf8(callbacks.first().body);
        const QString requestId = QUrlQuery(body).queryItemValue("requestId");
        // The expected body below is built with the id taken from the body itself, so only this
        // lookup in the store proves that the id is the right one.
        QCOMPARE(m_fixture.store().objectOfRequest(requestId), objectId);
        // Only the first upload step's types keep their file for good.
        const QString fileType = type == 1 ? QString("permanent") : QString("temporary");
        // Leaves only letters, digits and the characters - . _ ~ as they are, so no value can
        // bring in an & or = of its own.
        const auto encoded = [](const QString &value) {
            return QString::fromLatin1(QUrl::toPercentEncoding(value));
        };
        QCOMPARE(body,
                 "requestId=" + encoded(requestId) + "&fileType=" + fileType
                     + "&objectId=" + encoded(objectId) + "&fileSize=" + order.fileSize
                     + "&fileName=" + encoded(storedName));
    } else {
        QCOMPARE(callbacks.size(), 0);
        QList<FakeRequest> uploads;
        // The storage may have had other requests, so only those to the upload path are counted.
        for (const FakeRequest &request : m_fixture.storageRequests()) {
            if (request.path == QLatin1String("/zor/upload"))
                uploads.append(request);
        }
        QCOMPARE(uploads.size(), 1);
        const QString query = uploads.first().query;
        // The id lies between the first * and the first comma. With
        // "req_params=requestId*R7,zor..." the * is at 20, so idStart is 21, the comma is at 23,
        // and mid(21, 2) gives "R7".
        const int idStart = query.indexOf('*') + 1;
        const QString requestId = query.mid(idStart, query.indexOf(',') - idStart);
        QCOMPARE(m_fixture.store().objectOfRequest(requestId), objectId);
        // The values as they are; only what would end one early is encoded.
        QString sentUserId = userId;
        // The percent sign has to be replaced first, or the % of each new escape would be escaped
        // again and a comma would end as %252C. The last row's id becomes
        // "u1%2CzorAccessKeyId%2Aforged%26x%23%25".
        sentUserId.replace("%", "%25").replace(",", "%2C").replace("*", "%2A");
        sentUserId.replace("&", "%26").replace("#", "%23");
        // An exact match shows that the user id added no entry to the list, and that the colon and
        // slashes of the callback address are sent unescaped.
        QCOMPARE(query,
                 "req_params=requestId*" + requestId + ",zorAccessKeyId*FAKEACCESSKEY,userId*"
                     + sentUserId + ",policy*public-read,callbackUri*http://"
                     + m_fixture.centreHost() + "/center/im/zorCallback.do");
    }
    // Progress reached the whole body.
    qint64 most = 0;
    for (const auto &step : run.progress)
        most = qMax(most, step.first);
    // At least, not exactly, the file's size: the body sent also holds the part header around the
    // file, so the count may pass it.
    QVERIFY(most >= bytes.size());
}

void TestTransferUpload::needNoUpload()
{
    // The ticket says the store needs no upload, so the transfer succeeds without one request to
    // the storage.
    m_fixture.store().setNeedUpload(false);
    const HttpTransferRequest order = upload(1, makeFile("a.png", 1000));
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    // The single step is 100 of 100, a finished mark rather than a byte count: the file has 1000
    // bytes.
    QCOMPARE(run.progress, (QList<QPair<qint64, qint64>> { { 100, 100 } }));
    QCOMPARE(run.result().errorMsg, QString());
    QCOMPARE(run.result().needUpload, QString("false"));
    QVERIFY(!run.result().storageRequestId.isEmpty());
    QCOMPARE(run.result().transferId, order.transferId);
    QVERIFY(m_fixture.storageRequests().isEmpty());
}

void TestTransferUpload::failures_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host"); // "storage" or "centre"
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("errorMsg"); // a prefix
    QTest::addColumn<QString>("code");

    // Status 299 is no failure in itself here; the upload fails because the answer has no Key, and
    // the error quotes that answer.
    QTest::newRow("vessa 299 without Key")
        << Scheme::Vessa << 1 << "storage"
        << "/vessa/upload" << FakeReply::json("{\"Id\":1}").setStatus(299) << false
        << QString("objectId is empty,result={\"Id\":1}") << QString();
    // A number is not turned into a text: 7 counts as no object id.
    QTest::newRow("vessa Key not a text") << Scheme::Vessa << 1 << "storage"
                                          << "/vessa/upload" << FakeReply::json("{\"Key\":7}")
                                          << false << QString("objectId is empty") << QString();
    // The empty prefix fits any text, so this row asks only that there is some error message.
    QTest::newRow("vessa 403") << Scheme::Vessa << 1 << "storage"
                               << "/vessa/upload" << FakeReply().setStatus(403) << false
                               << QString("") << QString();
    // Without a network error the text names the status, or the connection
    // the store closed, never Qt's "Unknown error".
    QTest::newRow("other 201") << Scheme::Other << 3 << "storage"
                               << "/zor/upload" << FakeReply().setStatus(201) << false
                               << QString("HTTP status 201,url=https://") << QString();
    QTest::newRow("vessa cut by the store")
        << Scheme::Vessa << 1 << "storage"
        << "/vessa/upload" << FakeReply::drop() << false << QString("Connection closed")
        << QString();
    QTest::newRow("other cut by the store")
        << Scheme::Other << 3 << "storage"
        << "/zor/upload" << FakeReply::drop() << false << QString("Connection closed")
        << QString();
    // The store's answer is only an acknowledgement: one without end is cut
    // short, neither held nor read until the step's time runs out.
    FakeReply endless = FakeReply().setRepeatedBody(QByteArray(4096, 'a'), Q_INT64_C(1) << 40);
    // A chunked answer announces no length, so the client can find it too long only by counting
    // what it reads.
    endless.chunked = true;
    QTest::newRow("vessa answer without end")
        << Scheme::Vessa << 1 << "storage"
        << "/vessa/upload" << endless << false
        << QString("the storage's answer is longer than 65536 bytes,url=https://") << QString();
    QTest::newRow("other answer without end")
        << Scheme::Other << 3 << "storage"
        << "/zor/upload" << endless << false
        << QString("the storage's answer is longer than 65536 bytes,url=https://") << QString();
    QTest::newRow("callback code")
        << Scheme::Vessa << 1 << "centre"
        << "/center/im/vessaCallback.do" << FakeReply::json("{\"code\":9}") << false
        << QString("vessa callback error,url=http://") << QString();
    // An answer that cannot be parsed does not undo the upload; compare the row above, where a
    // readable answer with code 9 does.
    QTest::newRow("callback not JSON") << Scheme::Vessa << 1 << "centre"
                                       << "/center/im/vessaCallback.do" << FakeReply().setBody("ok")
                                       << true << QString() << QString();
    QTest::newRow("callback 500") << Scheme::Vessa << 3 << "centre"
                                  << "/center/im/vessaCallback.do" << FakeReply().setStatus(500)
                                  << false << QString("vessa callback error") << QString();
    // Unlike 500 in the row above, 480 is passed on to the caller in `code` as well as in the
    // text.
    QTest::newRow("callback 480") << Scheme::Vessa << 3 << "centre"
                                  << "/center/im/vessaCallback.do" << FakeReply().setStatus(480)
                                  << false << QString("http error,code=480") << QString("480");
    QTest::newRow("object id code")
        << Scheme::Other << 1 << "centre"
        << "/center/im/getObjectId.do" << FakeReply::json("{\"code\":5}") << false
        << QString("Server Error,code:5") << QString();
    // The code is 0, yet the order fails: an object id that is not a text is refused, and the
    // message still shows the centre's code.
    QTest::newRow("object id as number")
        << Scheme::Other << 1 << "centre"
        << "/center/im/getObjectId.do" << FakeReply::json("{\"code\":0,\"objectId\":12}") << false
        << QString("Server Error,code:0") << QString();
    // Type 16 takes the object id step as type 1 does. Only the code is fixed here; the text need
    // only be non-empty.
    QTest::newRow("object id 490")
        << Scheme::Other << 16 << "centre"
        << "/center/im/getObjectId.do" << FakeReply().setStatus(490).addHeader("KERetMsg", "slow")
        << false << QString("") << QString("490");
    QTest::newRow("object id 480") << Scheme::Other << 1 << "centre"
                                   << "/center/im/getObjectId.do" << FakeReply().setStatus(480)
                                   << false << QString("http error,code=480") << QString("480");
}

// Puts one bad reply at one step of an otherwise working upload, and checks that the error text,
// the code and the transfer id all reach the caller.
void TestTransferUpload::failures()
{
    QFETCH(Scheme, scheme);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(FakeReply, reply);
    QFETCH(bool, succeeds);
    QFETCH(QString, errorMsg);
    QFETCH(QString, code);

    m_fixture.store().setScheme(scheme);
    const QString server = host == "storage" ? m_fixture.storageHost() : m_fixture.centreHost();
    // The reply must be exchanged before run(), since the whole transfer takes place inside that
    // call.
    m_fixture.service().removeReply(server, path);
    m_fixture.service().setReply(server, path, reply);
    const Run run = m_fixture.run(upload(type, makeFile("f.txt", 5000)));
    QVERIFY(run.ended);
    const HttpResponseData result = run.result();
    if (succeeds) {
        QCOMPARE(result.errorMsg, QString());
        return;
    }
    // Non-empty is asked for separately, because startsWith() is true for an empty prefix.
    QVERIFY2(!result.errorMsg.isEmpty() && result.errorMsg.startsWith(errorMsg),
             qPrintable(result.errorMsg));
    QCOMPARE(result.code, code);
    // A failed order must still carry its transfer id, or the caller could not tell which transfer
    // ended.
    QCOMPARE(result.transferId, QString("T-%1").arg(type));
    // Storage URLs are signed: a failure names them without their query.
    QVERIFY2(!result.errorMsg.contains("req_params") && !result.errorMsg.contains("requestId="),
             qPrintable(result.errorMsg));
    // The rows are picked by the end of their tag; renaming one of them would drop this check
    // without any test failing.
    if (QByteArray(QTest::currentDataTag()).endsWith("without end")) {
        // Of it the store sent little before the client went.
        WAIT_VERIFY(m_fixture.service().requests(server, path).value(0).clientAborted);
        const qint64 served = m_fixture.service().requests(server, path).value(0).bodyBytesSent;
        // The bound is far above the client's limit of 65536 bytes because the store can write
        // ahead into the socket buffers before it notices that the client is gone.
        QVERIFY2(served < 4 * 1024 * 1024, qPrintable(QString::number(served)));
    }
}

void TestTransferUpload::largeSizeReachesCallback()
{
    // The size the caller gives is read as 64 bits.
    HttpTransferRequest order = upload(1, makeFile("big.iso", 2000));
    // 3000000000 is above 2147483647, the most a signed 32-bit number holds. The file has just
    // 2000 bytes, so the callback must carry the caller's figure and not a measured one.
    order.fileSize = "3000000000";
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString());
    QCOMPARE(run.result().fileSize, QString("3000000000"));
    const QList<FakeRequest> callbacks = m_fixture.centreRequests("/center/im/vessaCallback.do");
    QCOMPARE(callbacks.size(), 1);
    // The & on both sides fences the value in, so a number with more digits would not match.
    QVERIFY2(callbacks.first().body.contains("&fileSize=3000000000&"), callbacks.first().body);
    QVERIFY(callbacks.first().body.startsWith("requestId="));
    QVERIFY(callbacks.first().body.contains("&fileType=permanent&objectId="));
}

void TestTransferUpload::localFileUnusable_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << QString("missing.txt");
    QTest::newRow("directory") << QString("folder.d");
    QTest::newRow("empty path") << QString();
}

void TestTransferUpload::localFileUnusable()
{
    QFETCH(QString, path);
    // Made for every row, though only "directory" uses it; mkpath() also succeeds when the folder
    // is there already.
    QDir().mkpath(m_fixture.path("folder.d"));
    // request() is used instead of upload(), which would read the hash and size from a file that
    // cannot be read. The empty path is passed on as it is, since joined to the sandbox it would
    // no longer be empty.
    HttpTransferRequest order = request(1, path.isEmpty() ? path : m_fixture.path(path), "x.txt");
    order.fileSize = "10";
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString("File can not open!"));
    QCOMPARE(run.result().code, QString("File can not open!"));
    // The file is opened before the storage is contacted, so a bad path costs no upload request.
    QVERIFY(m_fixture.storageRequests().isEmpty());
}

void TestTransferUpload::partNameCleaned()
{
    // Quotes and line breaks from the local name never reach the part header.
    const QString path = makeFile("odd.j\"p\ng", 300);
    const Run run = m_fixture.run(upload(3, path));
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString());
    const QStringList objects = m_fixture.store().objectIds();
    QCOMPARE(objects.size(), 1);
    // The hash is taken over the name as it is, quote and line break included; only the extension
    // is cleaned, from j"p, a line break and g to jpg.
    QCOMPARE(m_fixture.store().uploadedFileName(objects.first()),
             CommonFun::sha1HexUpper("odd.j\"p\ng") + ".jpg");
}

void TestTransferUpload::stall()
{
    // The storage takes the body and never answers: after the scaled 20 s
    // without progress the upload is aborted and fails once.
    m_fixture.service().removeReply(m_fixture.storageHost(), "/vessa/upload");
    // The scheme is not set here, so the test relies on the one a reset fixture has being Vessa;
    // with the other, this reply would not be reached.
    m_fixture.service().setReply(m_fixture.storageHost(), "/vessa/upload", FakeReply::stall());
    const Run run = m_fixture.run(upload(1, makeFile("s.bin", 100000)));
    QVERIFY(run.ended);
    // Two texts are accepted: the one for a missing object id, or a network error that names the
    // URL. Neither may show the request id.
    QVERIFY(run.result().errorMsg.startsWith("objectId is empty")
            || run.result().errorMsg.contains(",url=https://"));
    QVERIFY(!run.result().errorMsg.contains("requestId="));
}

void TestTransferUpload::monitorRecords()
{
    // The storage step's record: the URL without its ticket query, the size,
    // the status; and the first step's sample with the centre's URL.
    MonitorWatch monitor(m_fixture.service());
    // Records and requests from before this point are dropped, so that what is counted below
    // belongs to this upload.
    monitor.reset();
    m_fixture.service().clearLog();
    m_fixture.store().setScheme(FakeObjectStore::Scheme::Other);
    const Run run = m_fixture.run(upload(3, makeFile("m.bin", 12345)));
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString());
    QList<QMap<QString, QString>> mine;
    for (const QMap<QString, QString> &record : monitor.customRecords("ZorFileUpload")) {
        QVERIFY2(!record.value("Url").contains('?'), qPrintable(record.value("Url")));
        // The odd size marks this test's own record, as no other test uploads 12345 bytes. The
        // check for a query above still covers every record, whoever caused it.
        if (record.value("FileSize") == QLatin1String("12345"))
            mine.append(record);
    }
    QCOMPARE(mine.size(), 1);
    const QMap<QString, QString> record = mine.first();
    QCOMPARE(record.value("Url"), "https://" + m_fixture.storageHost() + "/zor/upload");
    QCOMPARE(record.value("StatusCode"), QString("200"));
    // Times and length differ from run to run, so only their presence is checked.
    QVERIFY(record.contains("BeginTime") && record.contains("EndTime")
            && record.contains("Length"));
    bool firstStep = false;
    // Other requests may be sampled as well, so one sample with the first step's URL is enough,
    // wherever it stands in the list.
    for (const MonitorWatch::Sample &sample : monitor.samples())
        firstStep = firstStep || sample.url == getUrlCenterImUploadFile();
    QVERIFY(firstStep);
}

// The test class is declared in this source and not in a header, so the moc output has to be
// included below it for its meta-object to be built.
TOVANE_TEST_MAIN(TestTransferUpload, QCoreApplication)
#include "tst_transfer_upload.moc"
