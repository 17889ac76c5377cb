// The file-transfer client's downloads are reported done only with the file
// the request and the storage describe: the hash a request gives, a resume of
// an object replaced on the storage, the answers a resume keeps its bytes
// through or loses them to, a ".tmp" replaced while it is written, the ".tmp"
// and ".cfg" planted as links or as another's files, and the ".cfg" resume
// record grown huge or holding a validator that is no header value.
#include "testmain.h"
#include "transfer/httppicfun.h"
#include "transfer/resumefilewriter.h"
#include "transferfixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace TransferTest;

namespace {

const int kObjectBytes = 1024 * 1024;

QString quotedSha1(const QByteArray &bytes)
{
    return QLatin1Char('"') + Fixture::sha1Of(bytes) + QLatin1Char('"');
}

// A resume record as an earlier try leaves it, naming `validator`.
bool writeRecord(const QString &path, qint64 held, const QString &validator)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue("FileInfo/TransferedSize", QString::number(held));
    settings.setValue("FileInfo/validator", validator);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// A BMP picture of noise, `side` pixels square.
QByteArray noisePicture(int side)
{
    const QByteArray pixels = Fixture::randomBytes(side * side * 4);
    const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), side, side,
                       QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTransferIntegrity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileHash_data();
    void fileHash();
    void changedObject_data();
    void changedObject();
    void answersToResume_data();
    void answersToResume();
    void rangeWithoutTotal_data();
    void rangeWithoutTotal();
    void validatorFromRecord_data();
    void validatorFromRecord();
    void plantedFiles_data();
    void plantedFiles();
    void replacedTemporaryFile_data();
    void replacedTemporaryFile();
    void replacedPictureTemporaryFile_data();
    void replacedPictureTemporaryFile();
    void resumeRecord_data();
    void resumeRecord();
    void resumeRecordText_data();
    void resumeRecordText();

private:
    Fixture m_fixture;
};

void TestTransferIntegrity::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.start(&error), qPrintable(error));
}

void TestTransferIntegrity::init()
{
    m_fixture.reset();
}

void TestTransferIntegrity::fileHash_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("held"); // true bytes in the ".tmp" before, resumed
    QTest::addColumn<bool>("otherBytes"); // the storage sends bytes other than the object's
    QTest::addColumn<bool>("sizeGiven");

    QTest::newRow("4, a 200 of the right size with other bytes") << 4 << 0 << true << true;
    QTest::newRow("4, a 200 with other bytes, no size given") << 4 << 0 << true << false;
    QTest::newRow("4, a well-formed 206 with other bytes") << 4 << 300000 << true << true;
    QTest::newRow("5, a 200 of the right size with other bytes") << 5 << 0 << true << true;
    QTest::newRow("4, the object's bytes") << 4 << 0 << false << true;
    QTest::newRow("4, the object's rest") << 4 << 300000 << false << true;
    QTest::newRow("5, the object's bytes") << 5 << 0 << false << false;
}

// A download whose request gives the file's SHA-1 is done only with it; with
// other bytes it fails, says so, and leaves nothing behind.
void TestTransferIntegrity::fileHash()
{
    QFETCH(int, type);
    QFETCH(int, held);
    QFETCH(bool, otherBytes);
    QFETCH(bool, sizeGiven);

    const QByteArray bytes = Fixture::randomBytes(kObjectBytes);
    QByteArray sent = bytes;
    if (otherBytes)
        sent.replace(held + 1000, 16, QByteArray(16, 'x'));
    const QString target = m_fixture.path("hashed.bin");
    HttpTransferRequest order = request(type, target, "hashed.bin", "OBJ-hash");
    order.fileSha1 = Fixture::sha1Of(bytes).toUpper();
    if (sizeGiven)
        order.fileSize = QString::number(bytes.size());
    if (held > 0) {
        QVERIFY(Fixture::writeFile(target + kTmp, bytes.left(held)));
        order.resume = true;
        order.resumeOffset = held;
    }
    FakeReply answer;
    answer.setStatus(held > 0 ? 206 : 200).setBody(sent.mid(held));
    if (held > 0)
        answer.addHeader("Content-Range", "bytes " + QByteArray::number(held) + '-'
                             + QByteArray::number(bytes.size() - 1) + '/'
                             + QByteArray::number(bytes.size()));
    m_fixture.answerDownloadsWith(answer);

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    const QString written = type == 4 ? target + kTmp : target;
    if (held > 0)
        QCOMPARE(m_fixture.storageRequests().first().header("Range"),
                 "bytes=" + QByteArray::number(held) + '-');
    if (!otherBytes) {
        QVERIFY2(run.result().errorMsg.isEmpty(), qPrintable(run.result().errorMsg));
        QCOMPARE(Fixture::fileSha1(written), Fixture::sha1Of(bytes));
        return;
    }
    QVERIFY2(run.result().errorMsg.contains("SHA-1"), qPrintable(run.result().errorMsg));
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(target + kTmp));
    QVERIFY(!QFile::exists(target + kCfg));
}

void TestTransferIntegrity::changedObject_data()
{
    QTest::addColumn<bool>("ifRangeHonoured");
    QTest::addColumn<int>("newSize");

    QTest::newRow("a store that honours If-Range, same size") << true << kObjectBytes;
    QTest::newRow("a store that honours If-Range, larger") << true << kObjectBytes + 5000;
    QTest::newRow("a store that ignores If-Range, same size") << false << kObjectBytes;
    QTest::newRow("a store that ignores If-Range, larger") << false << kObjectBytes + 5000;
}

// The object is replaced on the storage between two tries of a download that
// does not know the file's size: the resume brings the new object whole, or
// fails and keeps nothing; never the old beginning with the new end.
void TestTransferIntegrity::changedObject()
{
    QFETCH(bool, ifRangeHonoured);
    QFETCH(int, newSize);

    const QByteArray before = Fixture::randomBytes(kObjectBytes);
    const QString objectId = m_fixture.store().putObject(before);
    const QString target = m_fixture.path("changing.bin");
    HttpTransferRequest order = request(4, target, "changing.bin", objectId);
    FakeReply cut;
    cut.cutAfter = 300000;
    m_fixture.store().setPacing(objectId, cut);
    Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY(!run.result().errorMsg.isEmpty());
    const QString heldText = Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize");
    QCOMPARE(heldText, QString::number(300000));

    QByteArray after = Fixture::randomBytes(newSize);
    after[0] = char(~after.at(0));
    QVERIFY(!m_fixture.store().putObject(objectId, after).isEmpty());
    m_fixture.store().setPacing(objectId, FakeReply());
    m_fixture.store().setIfRangeHonoured(ifRangeHonoured);
    m_fixture.service().clearLog();
    order.resume = true;
    order.resumeOffset = heldText.toLongLong();
    run = m_fixture.run(order);
    QVERIFY(run.ended);

    const QList<FakeRequest> gets = m_fixture.storageRequests();
    QCOMPARE(gets.size(), 1);
    QCOMPARE(gets.first().header("If-Range"), quotedSha1(before).toLatin1());
    if (run.result().errorMsg.isEmpty()) {
        QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(after));
        QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
                 QString::number(after.size()));
    } else {
        QVERIFY(!ifRangeHonoured);
        QVERIFY(!QFile::exists(target + kTmp));
        QVERIFY(!QFile::exists(target + kCfg));
    }
    QCOMPARE(run.result().errorMsg.isEmpty(), ifRangeHonoured);
}

void TestTransferIntegrity::answersToResume_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("validator"); // the answer's ETag: "its", "another" or none
    QTest::addColumn<bool>("sizeGiven"); // the request gives the file's size
    QTest::addColumn<bool>("hashGiven"); // the request gives the file's SHA-1
    QTest::addColumn<QString>("outcome"); // "kept", "removed" or "done"

    const int held = 700000;
    QTest::newRow("500") << 500 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("503") << 503 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("429") << 429 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("403") << 403 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("302") << 302 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("307") << 307 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("204") << 204 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("416 without a total")
        << 416 << QByteArray() << held << "" << true << false << "kept";
    QTest::newRow("404") << 404 << QByteArray() << held << "" << true << false << "removed";
    QTest::newRow("410") << 410 << QByteArray() << held << "" << true << false << "removed";
    QTest::newRow("416 naming the file's own total")
        << 416 << QByteArray("bytes */1048576") << held << "" << true << false << "kept";
    QTest::newRow("416 naming another total")
        << 416 << QByteArray("bytes */650000") << held << "" << true << false << "removed";
    QTest::newRow("416 with all held")
        << 416 << QByteArray("bytes */1048576") << kObjectBytes << "its" << true << false << "done";
    QTest::newRow("416 with all held, no total")
        << 416 << QByteArray() << kObjectBytes << "its" << true << false << "done";
    QTest::newRow("416 with all held, another total")
        << 416 << QByteArray("bytes */2000000") << kObjectBytes << "its" << true << false
        << "removed";
    // A 416 says nothing of which object the store holds: only the held
    // bytes' validator, or the hash, proves them the file.
    QTest::newRow("416 with all held, no validator")
        << 416 << QByteArray("bytes */1048576") << kObjectBytes << "" << true << false << "removed";
    QTest::newRow("416 with all held, no total, no validator")
        << 416 << QByteArray() << kObjectBytes << "" << true << false << "removed";
    QTest::newRow("416 with all held, another validator")
        << 416 << QByteArray("bytes */1048576") << kObjectBytes << "another" << true << false
        << "removed";
    QTest::newRow("416 with all held, no validator, the hash given")
        << 416 << QByteArray("bytes */1048576") << kObjectBytes << "" << true << true << "done";
    // The store ignores If-Range and now holds another object of exactly the
    // length held.
    QTest::newRow("416 naming the length held, no size given, another validator")
        << 416 << QByteArray("bytes */600000") << 600000 << "another" << false << false
        << "removed";
    QTest::newRow("416 naming the length held, no size given, no validator")
        << 416 << QByteArray("bytes */600000") << 600000 << "" << false << false << "removed";
    QTest::newRow("416 naming the length held, no size given, its validator")
        << 416 << QByteArray("bytes */1048576") << kObjectBytes << "its" << false << false
        << "done";
}

// A resume keeps what it holds through an answer that says nothing of the
// file, loses it only to one that says the file is gone or another, and is
// done when a 416 says it holds the file whole and the held bytes are proven
// the file's (the validator they came with, or the hash).
void TestTransferIntegrity::answersToResume()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, held);
    QFETCH(QString, validator);
    QFETCH(bool, sizeGiven);
    QFETCH(bool, hashGiven);
    QFETCH(QString, outcome);

    const QByteArray bytes = Fixture::randomBytes(kObjectBytes);
    const QString target = m_fixture.path("resumed.bin");
    HttpTransferRequest order = request(4, target, "resumed.bin", "OBJ-resumed");
    if (sizeGiven)
        order.fileSize = QString::number(bytes.size());
    if (hashGiven)
        order.fileSha1 = Fixture::sha1Of(bytes);
    order.resume = true;
    order.resumeOffset = held;
    QVERIFY(Fixture::writeFile(target + kTmp, bytes.left(held)));
    QVERIFY(writeRecord(target + kCfg, held, quotedSha1(bytes)));

    FakeReply answer;
    answer.setStatus(status).setBody(status == 204 ? QByteArray() : QByteArray("<html>no</html>"));
    if (!contentRange.isEmpty())
        answer.addHeader("Content-Range", contentRange);
    if (validator == "its")
        answer.addHeader("ETag", quotedSha1(bytes).toLatin1());
    else if (validator == "another")
        answer.addHeader("ETag", quotedSha1("another object").toLatin1());
    if (status == 302 || status == 307)
        answer.addHeader("Location", "https://elsewhere.tovane.test/object");
    m_fixture.answerDownloadsWith(answer);

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY2(run.result().errorMsg.isEmpty() == (outcome == "done"),
             qPrintable(run.result().errorMsg));
    if (outcome == "removed") {
        QVERIFY(!QFile::exists(target + kTmp));
        QVERIFY(!QFile::exists(target + kCfg));
    } else {
        QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes.left(held)));
        QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
                 QString::number(held));
        // The next resume asks for the same object again.
        QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/validator"), quotedSha1(bytes));
    }
    QCOMPARE(m_fixture.storageRequests().size(), 1);
    QCOMPARE(m_fixture.storageRequests().first().header("Range"),
             "bytes=" + QByteArray::number(held) + '-');
    QCOMPARE(m_fixture.storageRequests().first().header("If-Range"),
             quotedSha1(bytes).toLatin1());
}

void TestTransferIntegrity::rangeWithoutTotal_data()
{
    QTest::addColumn<int>("bodyLength"); // of the rest, from the bytes held
    QTest::addColumn<QString>("given"); // what the request gives: "size", "hash" or nothing

    const int rest = kObjectBytes - 600000;
    QTest::newRow("the rest, nothing given") << rest << "";
    QTest::newRow("ten bytes, nothing given") << 10 << "";
    QTest::newRow("the rest, the size given") << rest << "size";
    QTest::newRow("ten bytes, the size given") << 10 << "size";
    QTest::newRow("the rest, the hash given") << rest << "hash";
    QTest::newRow("ten bytes, the hash given") << 10 << "hash";
}

// A 206 to a resume whose Content-Range names no total ("*"), with the held
// bytes' own validator: where its range ends is no end of the file, so the
// download is done only where the request's size or hash shows the file whole.
void TestTransferIntegrity::rangeWithoutTotal()
{
    QFETCH(int, bodyLength);
    QFETCH(QString, given);

    const QByteArray bytes = Fixture::randomBytes(kObjectBytes);
    const QString target = m_fixture.path("unknown-total.bin");
    HttpTransferRequest order = request(4, target, "unknown-total.bin", "OBJ-total");
    if (given == "size")
        order.fileSize = QString::number(bytes.size());
    if (given == "hash")
        order.fileSha1 = Fixture::sha1Of(bytes);
    order.resume = true;
    order.resumeOffset = 600000;
    QVERIFY(Fixture::writeFile(target + kTmp, bytes.left(600000)));
    QVERIFY(writeRecord(target + kCfg, 600000, quotedSha1(bytes)));

    FakeReply answer;
    answer.setStatus(206).setBody(bytes.mid(600000, bodyLength));
    answer.addHeader("Content-Range",
                     "bytes 600000-" + QByteArray::number(600000 + bodyLength - 1) + "/*");
    answer.addHeader("ETag", quotedSha1(bytes).toLatin1());
    m_fixture.answerDownloadsWith(answer);

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    const bool whole = bodyLength == kObjectBytes - 600000 && !given.isEmpty();
    QVERIFY2(run.result().errorMsg.isEmpty() == whole, qPrintable(run.result().errorMsg));
    if (whole)
        QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes));
    else if (QFile::exists(target + kTmp))
        QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
                 QString::number(QFileInfo(target + kTmp).size()));
    // Never a file that claims more of the object than it holds.
    if (QFile::exists(target + kTmp))
        QCOMPARE(Fixture::fileSha1(target + kTmp),
                 Fixture::sha1Of(bytes.left(int(QFileInfo(target + kTmp).size()))));
}

void TestTransferIntegrity::validatorFromRecord_data()
{
    QTest::addColumn<QString>("validator");
    QTest::newRow("a line break and a header after it") << "\"v1\"\r\nX-Injected: 1";
    QTest::newRow("a lone line feed") << "\"v1\"\nX-Injected: 1";
    QTest::newRow("a control character") << "\"v\x01\"";
    QTest::newRow("a tab") << "\"v\t1\"";
    QTest::newRow("DEL") << "\"v\x7f\"";
    QTest::newRow("a letter beyond ASCII") << QString::fromUtf8("\"v\xc3\xa9\"");
}

// The ".cfg" is a file in the user's folder: a validator read from it that is
// no single line of visible characters is no validator. It goes into no
// request, and the held bytes, unproven, are not continued.
void TestTransferIntegrity::validatorFromRecord()
{
    QFETCH(QString, validator);

    const QByteArray bytes = Fixture::randomBytes(kObjectBytes);
    const QString objectId = m_fixture.store().putObject(bytes);
    const QString target = m_fixture.path("recorded.bin");
    HttpTransferRequest order = request(4, target, "recorded.bin", objectId);
    order.resume = true;
    order.resumeOffset = 300000;
    QVERIFY(Fixture::writeFile(target + kTmp, bytes.left(300000)));
    QVERIFY(writeRecord(target + kCfg, 300000, validator));
    QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/validator"), validator);

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY2(run.result().errorMsg.isEmpty(), qPrintable(run.result().errorMsg));
    QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes));
    const QList<FakeRequest> gets = m_fixture.storageRequests();
    QCOMPARE(gets.size(), 1);
    QVERIFY(!gets.first().hasHeader("If-Range"));
    QVERIFY(!gets.first().hasHeader("X-Injected"));
    QVERIFY(!gets.first().hasHeader("Range"));
}

void TestTransferIntegrity::plantedFiles_data()
{
    QTest::addColumn<QString>("client"); // "4", "5", "6", "14" or "picture"
    QTest::addColumn<QString>("name"); // the suffix planted at
    QTest::addColumn<QString>("planted"); // "hard link", "resumed hard link" or "another's"

    for (const char *client : { "4", "5", "6", "14", "picture" })
        QTest::newRow(qPrintable(QStringLiteral("%1, a hard link at .tmp").arg(client)))
            << client << kTmp << "hard link";
    QTest::newRow("4, a hard link at .tmp holding the bytes resumed")
        << "4" << kTmp << "resumed hard link";
    QTest::newRow("4, a hard link at .tmp.cfg") << "4" << kCfg << "hard link";
    QTest::newRow("14, a hard link at .tmp.cfg") << "14" << kCfg << "hard link";
    QTest::newRow("4, a hard link at .tmp.cfg, resumed") << "4" << kCfg << "resumed hard link";
    QTest::newRow("6, another user's file at .tmp") << "6" << kTmp << "another's";
    QTest::newRow("4, another user's file at .tmp.cfg") << "4" << kCfg << "another's";
}

// A ".tmp" or ".cfg" planted before the download starts (a second name of a
// file outside the folder, or a file another user owns) is never written
// through: it is replaced by a file of the download's own, and the file it
// names stays as it was.
void TestTransferIntegrity::plantedFiles()
{
    QFETCH(QString, client);
    QFETCH(QString, name);
    QFETCH(QString, planted);
    if (planted == "another's" && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");

    const bool picture = client == "picture";
    const QByteArray bytes = picture ? noisePicture(200) : Fixture::randomBytes(400000);
    const QString objectId = m_fixture.store().putObject(bytes);
    const QString target = m_fixture.path(picture ? "planted.bmp" : "planted.bin");
    const QString outside = m_fixture.path("../outside.bin");
    const QByteArray outsideBytes = planted == "resumed hard link" && name == kTmp
        ? bytes.left(100000)
        : QByteArray("[FileInfo]\nTransferedSize=100000\nthe file outside the folder\n");
    QVERIFY(Fixture::writeFile(outside, outsideBytes));
    const QByteArray plantedName = QFile::encodeName(target + name);
    if (planted == "another's") {
        QVERIFY(Fixture::writeFile(target + name, outsideBytes));
        QCOMPARE(::chown(plantedName.constData(), 4242, 4242), 0);
    } else {
        QCOMPARE(::link(QFile::encodeName(outside).constData(), plantedName.constData()), 0);
    }
    // The planted file as it is, whatever becomes of its name.
    const int plantedHandle = ::open(plantedName.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(plantedHandle >= 0);
    const auto closeHandle = qScopeGuard([plantedHandle] { ::close(plantedHandle); });

    bool succeeded = false;
    if (picture) {
        HttpTransferRequest order = request(6, target, "planted.bmp", objectId);
        order.url = getUrlCenterImDownloadObject();
        QList<int> codes;
        QPointer<HttpPicFun> pictureClient = new HttpPicFun;
        QObject::connect(pictureClient, &HttpPicFun::signal_downloadPicDone, pictureClient,
                         [&codes](Error_Code code, const QString &, const QString &) {
                             codes.append(int(code));
                         });
        pictureClient->downloadPic(order);
        WAIT_VERIFY(pictureClient.isNull());
        WAIT_COMPARE(HttpTestKit::liveReplies(), 0);
        QCOMPARE(codes.size(), 1);
        succeeded = codes.first() == int(PicDownloaded);
    } else {
        HttpTransferRequest order = request(client.toInt(), target, "planted.bin", objectId);
        order.fileSize = QString::number(bytes.size());
        if (planted == "resumed hard link") {
            if (name == kCfg)
                QVERIFY(Fixture::writeFile(target + kTmp, bytes.left(100000)));
            order.resume = true;
            order.resumeOffset = 100000;
        }
        const Run run = m_fixture.run(order);
        QVERIFY(run.ended);
        QVERIFY2(run.result().errorMsg.isEmpty(), qPrintable(run.result().errorMsg));
        succeeded = true;
    }
    QVERIFY(succeeded);

    // The planted file holds what it held.
    QByteArray plantedBytes(outsideBytes.size() + 1, '\0');
    QCOMPARE(::pread(plantedHandle, plantedBytes.data(), size_t(plantedBytes.size()), 0),
             ssize_t(outsideBytes.size()));
    plantedBytes.chop(1);
    QCOMPARE(plantedBytes, outsideBytes);
    QCOMPARE(fileBytes(outside), outsideBytes);
    // What the download wrote is a file of its own, under its own name.
    const bool leftAsTmp = client == "4" || client == "14";
    const QString written = leftAsTmp ? target + kTmp : target;
    QCOMPARE(Fixture::fileSha1(written), Fixture::sha1Of(bytes));
    struct stat writtenStatus = {};
    QCOMPARE(::lstat(QFile::encodeName(written).constData(), &writtenStatus), 0);
    QCOMPARE(writtenStatus.st_nlink, nlink_t(1));
    QCOMPARE(writtenStatus.st_uid, ::geteuid());
    if (name == kCfg) {
        struct stat recordStatus = {};
        QCOMPARE(::lstat(QFile::encodeName(target + kCfg).constData(), &recordStatus), 0);
        QCOMPARE(recordStatus.st_nlink, nlink_t(1));
        QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
                 QString::number(bytes.size()));
    }
}

void TestTransferIntegrity::replacedTemporaryFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("replacement");

    for (int type : { 4, 5, 6, 14 }) {
        for (const char *what :
             { "fifo", "another file", "link outside", "folder", "removed with its folder" })
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(type).arg(what)))
                << type << QString::fromLatin1(what);
    }
}

// The ".tmp" is replaced while the download writes it: the file written is
// what the target gets (or, for 4 and 14, what is reported done at its
// name), or nothing; whatever took the name never does, and is left where it
// is.
void TestTransferIntegrity::replacedTemporaryFile()
{
    QFETCH(int, type);
    QFETCH(QString, replacement);

    const QByteArray bytes = Fixture::randomBytes(400000);
    const QString objectId = m_fixture.store().putObject(bytes);
    m_fixture.store().setPacing(objectId, FakeReply().setThrottle(16384, 20));
    const QString folder = m_fixture.path("replaced");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/replaced.bin";
    QVERIFY(Fixture::writeFile(target, "the picture before"));
    const QString outside = m_fixture.path("../outside.txt");
    QVERIFY(Fixture::writeFile(outside, "a file outside the folder"));
    HttpTransferRequest order = request(type, target, "replaced.bin", objectId);
    order.fileSize = QString::number(bytes.size());

    const Hook replace = [&](CHttpFunNew *) {
        WAIT_VERIFY(QFileInfo(target + kTmp).size() > 0);
        if (replacement == "removed with its folder") {
            QVERIFY(QDir(folder).removeRecursively());
            return;
        }
        QVERIFY(QFile::remove(target + kTmp));
        const QByteArray name = QFile::encodeName(target + kTmp);
        if (replacement == "fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (replacement == "another file")
            QVERIFY(Fixture::writeFile(target + kTmp, "someone else's file"));
        else if (replacement == "link outside")
            QVERIFY(QFile::link(outside, target + kTmp));
        else
            QVERIFY(QDir().mkdir(target + kTmp));
    };
    const Run run = m_fixture.run(order, {}, replace);
    QVERIFY(run.ended);
    QVERIFY2(!run.result().errorMsg.isEmpty(), "a target that got another file is no success");
    QCOMPARE(fileBytes(outside), QByteArray("a file outside the folder"));
    if (replacement == "removed with its folder") {
        QVERIFY(!QFileInfo::exists(folder));
        return;
    }
    // No record claims the bytes of a file that is no longer at its name.
    QVERIFY(!QFile::exists(target + kCfg));
    QFileInfo targetInfo(target);
    QVERIFY(targetInfo.isFile() && !targetInfo.isSymLink());
    QCOMPARE(fileBytes(target), QByteArray("the picture before"));
    QCOMPARE(fileBytes(outside), QByteArray("a file outside the folder"));
    // What took the name stays as it was put there.
    QFileInfo tmpInfo(target + kTmp);
    QVERIFY(tmpInfo.exists() || tmpInfo.isSymLink());
    if (replacement == "another file")
        QCOMPARE(fileBytes(target + kTmp), QByteArray("someone else's file"));
}

void TestTransferIntegrity::replacedPictureTemporaryFile_data()
{
    QTest::addColumn<QString>("replacement");
    for (const char *what : { "fifo", "another file", "link outside", "folder" })
        QTest::newRow(what) << QString::fromLatin1(what);
}

// The picture transfer's ".tmp" replaced while it is written: the picture
// at the target stays, and whatever took the name is left where it is.
void TestTransferIntegrity::replacedPictureTemporaryFile()
{
    QFETCH(QString, replacement);

    const QByteArray picture = noisePicture(200);
    // Another picture, so that only the name tells it from the one written.
    const QByteArray otherPicture = noisePicture(20);
    const QString objectId = m_fixture.store().putObject(picture);
    m_fixture.store().setPacing(objectId, FakeReply().setThrottle(8192, 20));
    const QString target = m_fixture.path("replaced.bmp");
    QVERIFY(Fixture::writeFile(target, "the picture before"));
    const QString outside = m_fixture.path("../outside.txt");
    QVERIFY(Fixture::writeFile(outside, otherPicture));

    HttpTransferRequest order = request(6, target, "replaced.bmp", objectId);
    order.url = getUrlCenterImDownloadObject();
    QList<int> codes;
    QPointer<HttpPicFun> client = new HttpPicFun;
    QObject::connect(client, &HttpPicFun::signal_downloadPicDone, client,
                     [&codes](Error_Code code, const QString &, const QString &) {
                         codes.append(int(code));
                     });
    client->downloadPic(order);
    WAIT_VERIFY(QFileInfo(target + kTmp).size() > 0);
    QVERIFY(QFile::remove(target + kTmp));
    const QByteArray name = QFile::encodeName(target + kTmp);
    if (replacement == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (replacement == "another file")
        QVERIFY(Fixture::writeFile(target + kTmp, otherPicture));
    else if (replacement == "link outside")
        QVERIFY(QFile::link(outside, target + kTmp));
    else
        QVERIFY(QDir().mkdir(target + kTmp));
    WAIT_VERIFY(client.isNull());
    WAIT_COMPARE(HttpTestKit::liveReplies(), 0);

    QCOMPARE(codes.size(), 1);
    QVERIFY2(codes.first() != int(PicDownloaded), "a target that got another file is no success");
    QFileInfo targetInfo(target);
    QVERIFY(targetInfo.isFile() && !targetInfo.isSymLink());
    QCOMPARE(fileBytes(target), QByteArray("the picture before"));
    QCOMPARE(fileBytes(outside), otherPicture);
    if (replacement == "another file")
        QCOMPARE(fileBytes(target + kTmp), otherPicture);
}

void TestTransferIntegrity::resumeRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("resume");

    QTest::newRow("a link outside") << "link outside" << false;
    QTest::newRow("a link outside, resumed") << "link outside" << true;
    QTest::newRow("a huge file") << "huge" << false;
    QTest::newRow("a huge file, resumed") << "huge" << true;
}

// The ".cfg" is written through its own handle: a link planted there is
// never followed, and a huge file there costs no more than the record.
void TestTransferIntegrity::resumeRecord()
{
    QFETCH(QString, record);
    QFETCH(bool, resume);

    const QByteArray bytes = Fixture::randomBytes(4 * 1024 * 1024);
    const QString objectId = m_fixture.store().putObject(bytes);
    const QString target = m_fixture.path("recorded.bin");
    const QString outside = m_fixture.path("../settings.ini");
    const QByteArray outsideText = "[FileInfo]\nvalidator=\"not this\"\n";
    QVERIFY(Fixture::writeFile(outside, outsideText));
    if (record == "link outside") {
        QVERIFY(QFile::link(outside, target + kCfg));
    } else {
        // 8 MiB of another program's settings, a key a line.
        QFile huge(target + kCfg);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QByteArray text = "[Other]\n";
        for (int i = 0; text.size() < 8 * 1024 * 1024; ++i)
            text += "key" + QByteArray::number(i) + '=' + QByteArray(1000, 'v') + '\n';
        QCOMPARE(huge.write(text), qint64(text.size()));
    }
    HttpTransferRequest order = request(4, target, "recorded.bin", objectId);
    if (resume) {
        QVERIFY(Fixture::writeFile(target + kTmp, bytes.left(100000)));
        order.resume = true;
        order.resumeOffset = 100000;
    }

    QElapsedTimer clock;
    clock.start();
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY2(run.result().errorMsg.isEmpty(), qPrintable(run.result().errorMsg));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes));
    QCOMPARE(fileBytes(outside), outsideText);
    const QFileInfo info(target + kCfg);
    QVERIFY(info.isFile() && !info.isSymLink());
    QVERIFY2(info.size() < 4096, qPrintable(QString::number(info.size())));
    QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
             QString::number(bytes.size()));
    // Nothing asked for a version the record did not come from.
    QVERIFY(!m_fixture.storageRequests().first().hasHeader("If-Range"));
    QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/validator"), quotedSha1(bytes));
}

void TestTransferIntegrity::resumeRecordText_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "/home/u/movie.mp4";
    QTest::newRow("list and comment marks") << "/home/u/a, b; c = d.bin";
    QTest::newRow("quotes and backslashes") << "\"quoted\" \\ \\\\ end\\";
    QTest::newRow("an entity tag") << "\"6ebb2ebf5785af45fefb4bcae84bacbeee1f7b86\"";
    QTest::newRow("line breaks and a tab before digits") << "a\nb\r\n\t12ab";
    QTest::newRow("a typed value's mark") << "@Variant(abc)";
    QTest::newRow("Chinese") << QString::fromUtf8("/home/u/下载 文件.bin");
    QTest::newRow("blanks around") << "  padded  ";
    QTest::newRow("empty") << "";
}

// The record reads back as written, through QSettings as callers read it
// and through the writer's own reading of a held record.
void TestTransferIntegrity::resumeRecordText()
{
    QFETCH(QString, value);
    const QString path = m_fixture.path("text.tmp.cfg");
    {
        ResumeFileWriter writer(path);
        QVERIFY(writer.open(false));
        writer.finish({ { "/FileInfo/file", value }, { "/FileInfo/TransferedSize", "42" } });
    }
    QCOMPARE(Fixture::cfgValue(path, "FileInfo/file"), value);
    QCOMPARE(Fixture::cfgValue(path, "FileInfo/TransferedSize"), QString("42"));
    ResumeFileWriter reader(path);
    QVERIFY(reader.open(true));
    QCOMPARE(reader.heldValue("/FileInfo/file"), value);
}

TOVANE_TEST_MAIN(TestTransferIntegrity, QCoreApplication)
#include "tst_transfer_integrity.moc"
