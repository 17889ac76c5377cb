// The file-transfer client's downloads against the object store of the
// service stand-in: every download type byte for byte, the resume file and
// ranged continuation, the program's own pictures, a full disk, pacing, and
// the storage's refusals.
#include "core/timeoutscale.h"
#include "devserviceprocess.h"
#include "gzipbody.h"
#include "testmain.h"
#include "testpaths.h"
#include "transferfixture.h"

#include <QElapsedTimer>

#include <csignal>
#include <sys/resource.h>

using namespace TransferTest;

// The cases put an object into the store, run a download through the client and compare the bytes
// on disk, the reported result and the requests the service logged. What is left on disk depends
// on the type: 4 and 14 end with a ".tmp" and its ".cfg", while 5, 6 and 10 end with the target
// itself.
class TestTransferDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void types_data();
    void types();
    void replacesTarget();
    void resume_data();
    void resume();
    void resumeAnswers_data();
    void resumeAnswers();
    void oneTransferPerTarget_data();
    void oneTransferPerTarget();
    void programResources_data();
    void programResources();
    void writeFailure();
    void pacing_data();
    void pacing();
    void errorPagesEnd_data();
    void errorPagesEnd();
    void storageRefusals_data();
    void storageRefusals();
    void untrustedStorage();
    void fromDevService();

private:
    // An object of `size` random bytes in the store.
    QString makeObject(int size, QByteArray *bytes);
    // A resumable download of a 1 MiB object of the store, its size given.
    HttpTransferRequest movieOrder(QByteArray *bytes);

    Fixture m_fixture;
};

void TestTransferDownload::initTestCase()
{
    QString error;
    // If the service does not start, Qt Test skips the test functions and reports this error.
    QVERIFY2(m_fixture.start(&error), qPrintable(error));
}

void TestTransferDownload::init()
{
    // Qt Test calls this before each data row, not once per function, so replies, pacing and logs
    // set by one row have to be set again by the next.
    m_fixture.reset();
}

void TestTransferDownload::cleanup()
{
    // Undone here and not at the end of untrustedStorage(), because a failed check returns from
    // the test early and would leave the later cases with an untrusted storage.
    m_fixture.service().setTlsIdentity(m_fixture.storageHost(), FakeService::TlsIdentity::Trusted);
}

QString TestTransferDownload::makeObject(int size, QByteArray *bytes)
{
    *bytes = Fixture::randomBytes(size);
    // The returned id is what a request names to fetch the object; the bytes go back through the
    // pointer, which must not be null, for comparison with the file.
    return m_fixture.store().putObject(*bytes);
}

HttpTransferRequest TestTransferDownload::movieOrder(QByteArray *bytes)
{
    // resumeAnswers_data() writes this size, 1048576, and the offsets that follow from it as
    // literals, so the two have to change together.
    const QString objectId = makeObject(1024 * 1024, bytes);
    HttpTransferRequest order = request(4, m_fixture.path("movie.mp4"), "movie.mp4", objectId);
    order.fileSize = QString::number(bytes->size());
    return order;
}

void TestTransferDownload::types_data()
{
    QTest::addColumn<int>("type");
    for (int type : { 4, 5, 6, 10, 14 })
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void TestTransferDownload::types()
{
    QFETCH(int, type);
    QByteArray bytes;
    // Three bytes over 2 MiB, 2097155 in all, so the length is no round multiple of a block and a
    // lost tail would show in the hash.
    const QString objectId = makeObject(2 * 1024 * 1024 + 3, &bytes);
    const QString target = m_fixture.path("下载 file.bin");
    HttpTransferRequest order = request(type, target, "下载 file.bin", objectId);
    order.fileSize = QString::number(bytes.size());

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    const HttpResponseData result = run.result();
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(result.filePath, target);
    QCOMPARE(result.transferId, order.transferId);
    QCOMPARE(result.context2, QString("c2"));
    // These two types leave the last step to the caller, so a finished download still has no file
    // under the target name.
    if (type == 4 || type == 14) {
        // The caller finishes the ".tmp"; its ".cfg" says how much is in it.
        QVERIFY(!QFile::exists(target));
        QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes));
        const QString cfg = target + kCfg;
        QCOMPARE(Fixture::cfgValue(cfg, "FileInfo/TransferedSize"), QString::number(bytes.size()));
        QCOMPARE(Fixture::cfgValue(cfg, "FileInfo/file"), target);
        QCOMPARE(Fixture::cfgValue(cfg, "FileInfo/size"), order.fileSize);
    } else {
        QCOMPARE(Fixture::fileSha1(target), Fixture::sha1Of(bytes));
        // The folder listing must hold the target alone, which also proves that the ".tmp" and the
        // ".cfg" are gone.
        QCOMPARE(QDir(m_fixture.path(QString())).entryList(QDir::Files),
                 QStringList { "下载 file.bin" });
    }
    QVERIFY(!run.progress.isEmpty());
    // The last report has to reach the full size, with the total equal to it.
    QCOMPARE(run.progress.last(), qMakePair(qint64(bytes.size()), qint64(bytes.size())));
    QCOMPARE(m_fixture.storageRequests().size(), 1);
    // The order does not ask for a resume, so the whole object is requested.
    QVERIFY(!m_fixture.storageRequests().first().hasHeader("Range"));
}

void TestTransferDownload::replacesTarget()
{
    // A second download of an avatar replaces the first; a failed one leaves it.
    QByteArray bytes;
    const QString objectId = makeObject(5000, &bytes);
    const QString target = m_fixture.path("head.png");
    QVERIFY(Fixture::writeFile(target, "old avatar"));
    // The target already exists here, so success means that the old content was replaced and not
    // that the download was refused.
    Run run = m_fixture.run(request(5, target, "head.png", objectId));
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString());
    QCOMPARE(Fixture::fileSha1(target), Fixture::sha1Of(bytes));

    for (int type : { 5, 6 }) {
        // The store has no such object and answers 404. The result names the object id that was
        // asked for, and the avatar from the first download stays as it was, with no partial file
        // beside it.
        run = m_fixture.run(request(type, target, "head.png", "unknown-object"));
        QVERIFY(run.ended);
        QVERIFY(!run.result().errorMsg.isEmpty());
        QCOMPARE(run.result().code, QString("404"));
        QCOMPARE(run.result().fileUrl, QString("unknown-object"));
        QCOMPARE(Fixture::fileSha1(target), Fixture::sha1Of(bytes));
        QVERIFY(!QFile::exists(target + kTmp));
    }
}

void TestTransferDownload::resume_data()
{
    QTest::addColumn<bool>("ranges"); // the storage honours Range
    QTest::addColumn<int>("tmpChange"); // bytes added to (or cut from) the ".tmp"; 0 keep
    QTest::addColumn<bool>("removeTmp");
    QTest::addColumn<qint64>("expectedRange"); // -1: no Range header
    QTest::addColumn<bool>("succeeds");

    const qint64 cut = 300000;
    // The offset asked for is the smaller of what the ".cfg" records and what the ".tmp" holds.
    // With 300000 recorded, a file cut to 299000 bytes resumes at 299000, and one grown to 300777
    // still resumes at 300000.
    QTest::newRow("range") << true << 0 << false << cut << true;
    // The range is sent but answered with the whole object, so the client has to start the file
    // over and not append to it.
    QTest::newRow("range ignored") << false << 0 << false << cut << true;
    QTest::newRow("tmp shorter") << true << -1000 << false << cut - 1000 << true;
    QTest::newRow("tmp longer") << true << 777 << false << cut << true;
    // Without the partial file the recorded offset means nothing, and the object is fetched from
    // its start.
    QTest::newRow("tmp missing") << true << 0 << true << qint64(-1) << true;
}

void TestTransferDownload::resume()
{
    QFETCH(bool, ranges);
    QFETCH(int, tmpChange);
    QFETCH(bool, removeTmp);
    QFETCH(qint64, expectedRange);
    QFETCH(bool, succeeds);

    QByteArray bytes;
    HttpTransferRequest order = movieOrder(&bytes);
    const QString objectId = order.objectId;
    const QString target = order.localPath;

    // Cut after 300000 bytes: a failure that leaves a resumable ".tmp".
    FakeReply cut;
    // The connection ends early, which makes a real partial download with the client's own ".tmp"
    // and ".cfg" instead of files made up by the test.
    cut.cutAfter = 300000;
    m_fixture.store().setPacing(objectId, cut);
    Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY(!run.result().errorMsg.isEmpty());
    const QString offsetText = Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize");
    // The recorded size, the file's length and the cut must agree before the file is changed
    // below; otherwise the offsets expected of the second run would rest on nothing.
    QCOMPARE(offsetText, QString::number(QFileInfo(target + kTmp).size()));
    QCOMPARE(offsetText, QString::number(300000));
    QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes.left(300000)));

    QFile tmp(target + kTmp);
    if (removeTmp) {
        QVERIFY(tmp.remove());
    } else if (tmpChange < 0) {
        QVERIFY(tmp.resize(tmp.size() + tmpChange));
    } else if (tmpChange > 0) {
        QVERIFY(tmp.open(QIODevice::Append));
        // These bytes are not part of the object. If the client appended after them instead of
        // cutting them off, the hash at the end would differ.
        tmp.write(QByteArray(tmpChange, 'x'));
        tmp.close();
    }

    // The cut has to be lifted, or the second run would be broken off as well.
    m_fixture.store().setPacing(objectId, FakeReply());
    m_fixture.store().setRangesHonoured(ranges);
    // From here on the log counts only the resumed run, so exactly one request is expected below.
    m_fixture.service().clearLog();
    order.resume = true;
    // The order passes on the recorded offset even where the ".tmp" was changed, so the client
    // itself has to notice the difference.
    order.resumeOffset = offsetText.toLongLong();
    run = m_fixture.run(order);
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg.isEmpty(), succeeds);
    // A type 4 order keeps its bytes in the ".tmp", so that is the file to compare, also after
    // success.
    QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes));
    QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
             QString::number(bytes.size()));

    const QList<FakeRequest> gets = m_fixture.storageRequests();
    QCOMPARE(gets.size(), 1);
    if (expectedRange < 0)
        QVERIFY(!gets.first().hasHeader("Range"));
    else
        QCOMPARE(gets.first().header("Range"), "bytes=" + QByteArray::number(expectedRange) + "-");
    // Progress counts what the file already held.
    QVERIFY(!run.progress.isEmpty());
    // A continued download reports from its offset upward, for example from at least 299000 in the
    // shorter row. When the range is ignored the count may start again from zero, so that row is
    // left out.
    if (ranges && expectedRange > 0) {
        QVERIFY(run.progress.first().first >= expectedRange);
        QCOMPARE(run.progress.last(), qMakePair(qint64(bytes.size()), qint64(bytes.size())));
    }
}

void TestTransferDownload::resumeAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("bodyFrom"); // of the object; -1: another object's bytes
    QTest::addColumn<int>("bodyLength");
    QTest::addColumn<bool>("chunked");

    // A 1,048,576-byte object resumed at 300,000: every answer below is not
    // the rest of it, and none may leave a file reported done.
    const QByteArray rest = "bytes 300000-1048575/1048576";
    // The range begins at the right offset, but its total of 900000 does not match the 1048576
    // bytes of the object.
    QTest::newRow("another object's range")
        << 206 << QByteArray("bytes 300000-899999/900000") << -1 << 600000 << false;
    // Header and body agree on 100000 bytes, yet 648576 bytes of the object are still missing
    // after them.
    QTest::newRow("a consistent range short of the end")
        << 206 << QByteArray("bytes 300000-399999/1048576") << 300000 << 100000 << false;
    // The header announces 748576 bytes, from 300000 to 1048575, while the body has 100000.
    QTest::newRow("a Content-Length short of the range") << 206 << rest << 300000 << 100000 << false;
    QTest::newRow("the whole file under the rest's range") << 206 << rest << 0 << 1048576 << false;
    // A chunked answer has no Content-Length, so the surplus of 300000 bytes shows only while the
    // body arrives.
    QTest::newRow("the whole file under the rest's range, chunked")
        << 206 << rest << 0 << 1048576 << true;
    // The body runs from 301000 to the object's end, 747576 bytes, which is 1000 fewer than the
    // range announces. Its bytes would land 1000 too early in the file.
    QTest::newRow("a body 1000 bytes later than its range")
        << 206 << rest << 301000 << 747576 << false;
    QTest::newRow("a body 1000 bytes later than its range, chunked")
        << 206 << rest << 301000 << 747576 << true;
    // A status of 200 means a whole file and would replace the held part, but 900000 bytes are not
    // the size given in the order.
    QTest::newRow("another object whole") << 200 << QByteArray() << -1 << 900000 << false;
    QTest::newRow("an empty answer to the rest's range") << 206 << rest << 300000 << 0 << false;
}

void TestTransferDownload::resumeAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, bodyFrom);
    QFETCH(int, bodyLength);
    QFETCH(bool, chunked);

    QByteArray bytes;
    HttpTransferRequest order = movieOrder(&bytes);
    const QString target = order.localPath;
    // The partial file is written by the test itself, so each row starts from the same true first
    // 300000 bytes.
    QVERIFY(Fixture::writeFile(target + kTmp, bytes.left(300000)));
    {
        // The held bytes came with this version of the object.
        QSettings record(target + kCfg, QSettings::IniFormat);
        // The settings object writes the ".cfg" when it is destroyed at the end of this block, so
        // the record is on disk before the client reads it.
        record.setValue("FileInfo/validator", "\"v1\"");
    }
    order.resume = true;
    order.resumeOffset = 300000;

    const QByteArray other = Fixture::randomBytes(900000);
    FakeReply answer;
    // Bytes of the other object are taken from where the answer claims to start: from 0 for a
    // status of 200, otherwise from 300000.
    answer.setStatus(status).setBody(bodyFrom < 0
                                         ? other.mid(status == 200 ? 0 : 300000, bodyLength)
                                         : bytes.mid(bodyFrom, bodyLength));
    if (!contentRange.isEmpty())
        answer.addHeader("Content-Range", contentRange);
    answer.chunked = chunked;
    // The tag equals the recorded validator, so the version check passes and the client has to
    // recognise the wrong answer by its range, its length or its end.
    answer.addHeader("ETag", "\"v1\"");
    m_fixture.answerDownloadsWith(answer);

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY2(!run.result().errorMsg.isEmpty(), "an answer that is not the file is no success");
    QCOMPARE(m_fixture.storageRequests().size(), 1);
    QCOMPARE(m_fixture.storageRequests().first().header("Range"), QByteArray("bytes=300000-"));
    // What stays for a resume is a true beginning of the object, and the
    // ".cfg" says how long.
    if (QFile::exists(target + kTmp)) {
        // The length kept is not fixed, since a row may leave the old 300000 bytes or some more.
        // Whatever stays must match the object's beginning, or a later resume would build on wrong
        // bytes.
        const qint64 held = QFileInfo(target + kTmp).size();
        QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes.left(int(held))));
        QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
                 QString::number(held));
    } else {
        // Without a partial file, a record left behind would describe bytes that are not there.
        QVERIFY(!QFile::exists(target + kCfg));
    }
    QVERIFY(!QFile::exists(target));
}

void TestTransferDownload::oneTransferPerTarget_data()
{
    QTest::addColumn<int>("type");
    for (int type : { 4, 5, 6 })
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

// Two downloads of one target, the second started while the first writes:
// the first brings the file whole, the second fails and says why, and
// neither takes the other's file.
void TestTransferDownload::oneTransferPerTarget()
{
    QFETCH(int, type);
    QByteArray bytes;
    const QString objectId = makeObject(400000, &bytes);
    // At 8192 bytes every 40 ms the 400000 bytes take about two seconds, which leaves time to
    // start the second download while the first still writes.
    m_fixture.store().setPacing(objectId, FakeReply().setThrottle(8192, 40));
    const QString target = m_fixture.path("shared.bin");
    HttpTransferRequest order = request(type, target, "shared.bin", objectId);
    order.fileSize = QString::number(bytes.size());

    QList<HttpResponseData> firstResults;
    QList<HttpResponseData> secondResults;
    // Both clients get the same order. They are created without a parent and delete themselves
    // when done, so a QPointer tells when that has happened; the result lists live in the test and
    // outlast them.
    const auto start = [&order](QList<HttpResponseData> *results) {
        QPointer<CHttpFunNew> client = new CHttpFunNew;
        QObject::connect(client, &CHttpFunNew::signal_httpRequestFinished, client,
                         [results](const HttpResponseData &data) { results->append(data); });
        client->startRequest(order);
        return client;
    };
    QPointer<CHttpFunNew> first = start(&firstResults);
    // The second comes once the first is writing.
    WAIT_VERIFY(QFileInfo(target + kTmp).size() > 0);
    // The ".tmp" has bytes by now, so the first download owns the target when this one starts.
    QPointer<CHttpFunNew> second = start(&secondResults);
    WAIT_VERIFY(first.isNull() && second.isNull());
    WAIT_COMPARE(HttpTestKit::liveReplies(), 0);
    QTest::qWait(20);

    QCOMPARE(firstResults.size(), 1);
    QCOMPARE(secondResults.size(), 1);
    QCOMPARE(firstResults.first().errorMsg, QString());
    // The second is turned away because of the target and not because of the service, so the
    // message is compared in full.
    QCOMPARE(secondResults.first().errorMsg, QString("another transfer is downloading this file"));
    // Type 4 stops at the ".tmp"; the other types move it to the target and leave none behind.
    const QString written = type == 4 ? target + kTmp : target;
    QCOMPARE(Fixture::fileSha1(written), Fixture::sha1Of(bytes));
    if (type == 4)
        QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
                 QString::number(bytes.size()));
    else
        QVERIFY(!QFile::exists(target + kTmp));
}

void TestTransferDownload::programResources_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("relative") << QString("Resources/images/FriendDetail/defaultHead.png");
    // This file does not exist, so it is the folder that is protected and not just the pictures
    // already in it.
    QTest::newRow("dot") << QString("./Resources/images/x.png");
    QTest::newRow("dot dot") << QString("images/../Resources/images/FriendDetail/defaultHead.png");
    // The two rows in capitals are marks that programResources() replaces, because the program's
    // folder is known only when the test runs.
    QTest::newRow("absolute") << QString("ABSOLUTE");
    QTest::newRow("symlink") << QString("SYMLINK");
}

void TestTransferDownload::programResources()
{
    QFETCH(QString, target);
    // The program's folders are relative to its working directory.
    const QString previous = QDir::currentPath();
    const QString home = m_fixture.path("program");
    QVERIFY(QDir().mkpath(home + "/Resources/images/FriendDetail"));
    // This folder is needed twice: the path with the dots passes through it, and the link is
    // placed in it.
    QVERIFY(QDir().mkpath(home + "/images"));
    QVERIFY(Fixture::writeFile(home + "/Resources/images/FriendDetail/defaultHead.png", "mine"));
    // The link lies outside Resources but leads to a file inside it, so comparing the path's text
    // alone would let this target through.
    QVERIFY(QFile::link(home + "/Resources/images/FriendDetail/defaultHead.png",
                        home + "/images/link.png"));
    QVERIFY(QDir::setCurrent(home));
    if (target == "ABSOLUTE")
        target = home + "/Resources/images/new.png";
    if (target == "SYMLINK")
        target = home + "/images/link.png";

    QByteArray bytes;
    const QString objectId = makeObject(100, &bytes);
    const Run run = m_fixture.run(request(5, target, "x.png", objectId));
    // The working directory belongs to the whole process. It is set back before the first check of
    // the outcome, since a failed check returns at once and would leave later tests in this
    // folder.
    QDir::setCurrent(previous);
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString("下载路径读取失败!"));
    // The target is refused before the first step: neither the centre nor the storage has heard of
    // the download.
    QVERIFY(m_fixture.centreRequests().isEmpty());
    QVERIFY(m_fixture.storageRequests().isEmpty());
    QFile mine(home + "/Resources/images/FriendDetail/defaultHead.png");
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
}

// Downloads under a file size limit of 100000 bytes; prints the outcome.
TOVANE_CHILD_CASE(download_with_size_limit)
{
    // This runs in a process of its own, because the size limit and the ignored signal apply to
    // the whole process and would hit the other tests. Exit code 4 means that the service did not
    // start, 3 that the object or the limit could not be set up.
    Fixture fixture;
    QString error;
    if (!fixture.start(&error))
        return 4;
    fixture.reset();
    const QByteArray bytes = Fixture::randomBytes(400000);
    const QString objectId = fixture.store().putObject(bytes);
    // The store is filled; from here on no file may grow past 100000 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process. The hard limit is lowered too, and an ordinary process cannot raise it again.
    const rlimit limit { 100000, 100000 };
    if (objectId.isEmpty() || setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    const QString target = args.value(0);
    // Type 4 keeps its ".tmp" and ".cfg" after a failure, so their sizes can be reported below.
    HttpTransferRequest order = request(4, target, "big.bin", objectId);
    order.fileSize = QString::number(bytes.size());
    Run run;
    [&] { run = fixture.run(order); }();
    QTextStream out(stdout);
    // One key and value per line, the form in which writeFailure() reads the outcome back from the
    // child's standard output.
    out << "ended=" << run.ended << "\n"
        << "error=" << run.result().errorMsg << "\n"
        << "tmp=" << QFileInfo(target + ".tmp").size() << "\n"
        << "cfg=" << Fixture::cfgValue(target + ".tmp.cfg", "FileInfo/TransferedSize") << "\n";
    return 0;
}

void TestTransferDownload::writeFailure()
{
    const QString target = m_fixture.path("big.bin");
    const TestSupport::ChildResult child
        = TestSupport::runChild("download_with_size_limit", { target });
    // A setup failure in the child, 3 or 4, is told apart here from a download that ended
    // differently than expected.
    QCOMPARE(child.exitCode, 0);
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value("ended"), QString("1"));
    // The system's reason, not Qt's "Unknown error" for a write cut short.
    QCOMPARE(values.value("error"), QString("write failed: File too large"));
    QVERIFY(values.value("tmp").toLongLong() <= 100000);
    // The ".cfg" never claims bytes the file does not hold.
    QCOMPARE(values.value("cfg"), values.value("tmp"));
}

void TestTransferDownload::pacing_data()
{
    QTest::addColumn<FakeReply>("pacing");
    QTest::addColumn<int>("objectSize");
    QTest::addColumn<int>("fileSize"); // as the request gives it; 0 none
    QTest::addColumn<bool>("succeeds");
    // The scaled time-out is 5 s without progress: 6 s of slow but steady
    // progress is fine.
    QTest::newRow("slow and steady") << FakeReply().setThrottle(10000, 300) << 200000 << 0 << true;
    FakeReply stall;
    // After 50000 bytes nothing more comes, so the time without progress runs out.
    stall.stallAfter = 50000;
    QTest::newRow("stall") << stall << 200000 << 0 << false;
    FakeReply short_;
    // The header promises 300000 bytes and the object has 200000, so the body ends 100000 bytes
    // early.
    short_.declaredLength = 300000;
    QTest::newRow("shorter than declared") << short_ << 200000 << 0 << false;
    // A body without a length stops at the file's size, not at its own end.
    FakeReply chunked;
    chunked.chunked = true;
    // The order says 50000 bytes and the body brings 200000. With no declared length, the order's
    // size is the only limit the client can hold it to.
    QTest::newRow("longer than the file") << chunked << 200000 << 50000 << false;
    QTest::newRow("shorter than the file") << chunked << 200000 << 250000 << false;
    QTest::newRow("as long as the file") << chunked << 200000 << 200000 << true;
    // A byte every 50 ms never lets the 5 s without progress run out; the
    // download's own deadline (5 s and a second per 8 KiB, scaled) ends it.
    FakeReply trickle = FakeReply().setThrottle(1, 50);
    // At this pace the 8192 bytes would need about 410 seconds, so the limit of 20 seconds checked
    // in pacing() cannot be met by simply waiting for the end.
    trickle.chunked = true;
    QTest::newRow("never ends") << trickle << 8192 << 8192 << false;
}

void TestTransferDownload::pacing()
{
    QFETCH(FakeReply, pacing);
    QFETCH(int, objectSize);
    QFETCH(int, fileSize);
    QFETCH(bool, succeeds);
    QByteArray bytes;
    const QString objectId = makeObject(objectSize, &bytes);
    m_fixture.store().setPacing(objectId, pacing);
    const QString target = m_fixture.path("p.bin");
    HttpTransferRequest order = request(6, target, "p.bin", objectId);
    // A zero leaves the order's size alone, and the client has only what the storage declares.
    if (fileSize > 0)
        order.fileSize = QString::number(fileSize);
    QElapsedTimer clock;
    clock.start();
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg.isEmpty(), succeeds);
    if (succeeds) {
        QCOMPARE(Fixture::fileSha1(target), Fixture::sha1Of(bytes));
        // A throttled body must be reported as it grows; the slow row comes in 20 pieces. One
        // without a throttle may arrive in a few large reads, so the number of reports is not
        // checked.
        QVERIFY(run.progress.size() > 5 || pacing.chunkBytes == 0);
    } else {
        // After a failure this type leaves nothing to resume from, unlike types 4 and 14.
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + kTmp));
    }
    // The row is recognised by its tag, so renaming it in pacing_data() would silently drop these
    // two checks.
    if (QByteArray(QTest::currentDataTag()) == "never ends") {
        QVERIFY2(run.result().errorMsg.contains("did not end within its time"),
                 qPrintable(run.result().errorMsg));
        QVERIFY(clock.elapsed() < 20000);
    }
}

void TestTransferDownload::errorPagesEnd_data()
{
    QTest::addColumn<int>("status");
    for (int status : { 500, 404, 416, 302 })
        QTest::newRow(qPrintable(QString::number(status))) << status;
}

// The storage's page of a refusal, 60 KB at a byte every three quarters of
// the time without progress: every byte would restart that time, so the
// page's own deadline from its head ends it, as a file's does.
void TestTransferDownload::errorPagesEnd()
{
    QFETCH(int, status);
    const QString target = m_fixture.path("refused.bin");
    // An existing target is put in place to show that a refused download leaves the old file
    // untouched.
    QVERIFY(Fixture::writeFile(target, "the file before"));
    FakeReply page = FakeReply().setStatus(status).setBody(QByteArray(60 * 1024, 'p'));
    // With the scaled 5 s, a byte comes every 3.75 s and the 61440 bytes would take 64 hours. The
    // pause is computed from the client's own constant, so it stays below the time-out if that
    // changes.
    page.setThrottle(1, TimeoutScale::scaled(CHttpFunNew::kStepTimeoutMs) * 3 / 4);
    if (status == 302)
        page.addHeader("Location", "https://elsewhere.tovane.test/object");
    m_fixture.answerDownloadsWith(page);

    const Run run = m_fixture.run(request(6, target, "refused.bin", "OBJ-refused"));
    QVERIFY(run.ended);
    QVERIFY2(run.result().errorMsg.contains("did not end within its time"),
             qPrintable(run.result().errorMsg));
    // The storage's status is still reported as the code although its page was broken off. For 302
    // this also shows that the storage's redirect was not followed.
    QCOMPARE(run.result().code, QString::number(status));
    QVERIFY(!QFile::exists(target + kTmp));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the file before"));
}

void TestTransferDownload::storageRefusals_data()
{
    QTest::addColumn<int>("case_");
    QTest::newRow("expired signature") << 0;
    QTest::newRow("tampered signature") << 1;
    QTest::newRow("all held") << 2;
    QTest::newRow("sent compressed") << 3;
}

void TestTransferDownload::storageRefusals()
{
    QFETCH(int, case_);
    QByteArray bytes;
    const QString objectId = makeObject(4000, &bytes);
    const QString target = m_fixture.path("r.bin");
    HttpTransferRequest order = request(14, target, "r.bin", objectId);
    if (case_ < 2) {
        // A lifetime of -10 gives an address that has already expired; 3600 gives one that is
        // still valid, which the next step then spoils.
        QString url = m_fixture.store().signedUrl(objectId, case_ == 0 ? -10 : 3600);
        if (case_ == 1)
            url.replace("Signature=", "Signature=0");
        // The centre's own redirect is replaced by one to the address made here, so the client
        // follows it to the storage and meets the refusal there.
        m_fixture.service().removeReply(m_fixture.centreHost(), "/center/im/downloadObject.do");
        m_fixture.service().setReply(
            m_fixture.centreHost(), "/center/im/downloadObject.do",
            FakeReply().setStatus(302).addHeader("Location", url.toUtf8()));
        const Run run = m_fixture.run(order);
        QVERIFY(run.ended);
        QCOMPARE(run.result().code, QString("403"));
        // The result names the object id and not the signed address, and the message must not
        // repeat the signature either, since both can end up in logs or on screen.
        QCOMPARE(run.result().fileUrl, objectId);
        QVERIFY2(!run.result().errorMsg.contains("Signature"), qPrintable(run.result().errorMsg));
        return;
    }
    if (case_ == 3) {
        // Asked for as stored, a body the storage compresses anyway is not
        // what was asked for: nothing of it is saved and the download fails.
        m_fixture.answerDownloadsWith(FakeReply()
                                          .setBody(GzipBody::make("r.bin", 'x', 4000))
                                          .addHeader("Content-Encoding", "gzip"));
        // Type 5 is used in place of 14 because its failures leave no partial file, so the two
        // checks below prove that nothing was saved.
        order = request(5, target, "r.bin", objectId);
        const Run run = m_fixture.run(order);
        QVERIFY(run.ended);
        QVERIFY(!run.result().errorMsg.isEmpty());
        QCOMPARE(m_fixture.storageRequests().size(), 1);
        // The request asks for the bytes as stored, which is what makes a compressed answer a
        // wrong one.
        QCOMPARE(m_fixture.storageRequests().first().header("Accept-Encoding"),
                 QByteArray("identity"));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + kTmp));
        return;
    }
    // The ".tmp" holds it all: the storage answers 416 naming the size held,
    // and the file is done.
    QVERIFY(Fixture::writeFile(target + kTmp, bytes));
    {
        QSettings record(target + kCfg, QSettings::IniFormat);
        // The validator is the object's SHA-1 in quotes, so the held bytes count as the store's
        // present version. The block's end writes the record to disk.
        record.setValue("FileInfo/validator", "\"" + Fixture::sha1Of(bytes) + "\"");
    }
    order.resume = true;
    // The last byte has the number 3999, so the range "bytes=4000-" begins just past the object
    // and cannot be satisfied.
    order.resumeOffset = bytes.size();
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QCOMPARE(m_fixture.storageRequests().first().header("Range"),
             "bytes=" + QByteArray::number(bytes.size()) + '-');
    QVERIFY2(run.result().errorMsg.isEmpty(), qPrintable(run.result().errorMsg));
    QCOMPARE(Fixture::fileSha1(target + kTmp), Fixture::sha1Of(bytes));
    // The test recorded only the validator, so this size was written by the client when it
    // accepted the file as complete.
    QCOMPARE(Fixture::cfgValue(target + kCfg, "FileInfo/TransferedSize"),
             QString::number(bytes.size()));
}

void TestTransferDownload::untrustedStorage()
{
    QByteArray bytes;
    const QString objectId = makeObject(1000, &bytes);
    // Only the storage's identity changes. The centre still answers, so the download gets as far
    // as the redirect and fails at the connection to the storage.
    m_fixture.service().setTlsIdentity(m_fixture.storageHost(),
                                       FakeService::TlsIdentity::Untrusted);
    const QString target = m_fixture.path("u.bin");
    const Run run = m_fixture.run(request(5, target, "u.bin", objectId));
    QVERIFY(run.ended);
    QVERIFY(!run.result().errorMsg.isEmpty());
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(target + kTmp));
}

void TestTransferDownload::fromDevService()
{
    // tovane-devservice started as tools/run-demo starts it, with a store
    // holding a demo avatar: the client fetches it byte for byte.
    const QString folder = m_fixture.path("devservice");
    QVERIFY(QDir().mkpath(folder + "/store"));
    const QByteArray avatar = Fixture::randomBytes(40000);
    // The file's name in the store folder is the object id that the request below asks for.
    QVERIFY(Fixture::writeFile(folder + "/store/demo-avatar-1", avatar));
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES), folder, &error,
                              folder + "/store"),
             qPrintable(error));

    const QString target = m_fixture.path("avatar.png");
    const Run run = m_fixture.run(request(5, target, "avatar.png", "demo-avatar-1"));
    // Stopped before the checks, because a failed one returns at once. The fixture's service is
    // passed along and its request log is read in the last check.
    devService.stop(&m_fixture.service());
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString());
    QCOMPARE(Fixture::fileSha1(target), Fixture::sha1Of(avatar));
    QVERIFY(m_fixture.centreRequests().isEmpty()); // all of it went to the devservice
}

// As these are console tests, QCoreApplication is enough for the event loop. The moc output
// follows because the Q_OBJECT class is defined in this source file.
TOVANE_TEST_MAIN(TestTransferDownload, QCoreApplication)
#include "tst_transfer_download.moc"
