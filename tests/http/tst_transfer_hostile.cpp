// The file-transfer client against hostile answers and odd requests: every
// row ends in one clean failure (or the one success the answer allows), and
// nothing is written outside the target's folder.
#include "testmain.h"
#include "transferfixture.h"

#include <QDirIterator>

using namespace TransferTest;

// Each test pairs a table of rows with one body that runs a single transfer, then looks at both
// the result and the files on disk. The second look matters most: a correct error message says
// nothing about what was written meanwhile.
class TestTransferHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void replies_data();
    void replies();
    void requests_data();
    void requests();
    void localPaths_data();
    void localPaths();
    void linkAtTheTemporaryFile_data();
    void linkAtTheTemporaryFile();

private:
    Fixture m_fixture;
};

void TestTransferHostile::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.start(&error), qPrintable(error));
}

void TestTransferHostile::init()
{
    // Several tests compare complete folder listings, so a file left by an earlier row would make
    // the next one fail.
    m_fixture.reset();
}

void TestTransferHostile::replies_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path"); // the centre route answered as scripted
    QTest::addColumn<FakeReply>("reply");

    const QString upload = "/center/im/uploadFile.do";
    const QString download = "/center/im/downloadObject.do";
    const QString objectId = "/center/im/getObjectId.do";
    const QString cloud = "/center/cloud/getDownloadUrl.do";
    const QByteArray huge(1024 * 1024, 'a');
    // The length is given because the constructor would otherwise stop at the zero byte. The text
    // has 46 bytes with the NUL counted as one; the "b" after it isn't an octal digit, so the
    // escape ends there.
    const QByteArray nul("{\"code\":0,\"url\":\"https://a\0b\",\"isVessa\":false}", 46);

    QTest::newRow("ticket data is an array")
        << 1 << upload << FakeReply::json("{\"code\":0,\"data\":[1,2],\"url\":5}");
    // Cut down to an integer, 0.5 would become 0 and read as success.
    QTest::newRow("ticket code as float") << 1 << upload << FakeReply::json("{\"code\":0.5}");
    // Valid JSON, but far beyond the range of an int, so a careless conversion has no defined
    // result.
    QTest::newRow("ticket code 1e300") << 1 << upload << FakeReply::json("{\"code\":1e300}");
    QTest::newRow("ticket isVessa as text")
        << 1 << upload << FakeReply::json("{\"code\":0,\"isVessa\":\"true\",\"url\":[]}");
    QTest::newRow("ticket url not http")
        << 1 << upload
        << FakeReply::json("{\"code\":0,\"isVessa\":true,\"url\":\"file:///etc/passwd\"}");
    // The doubled backslashes reach the client as JSON escapes, so the decoded authorization value
    // holds a real line break. Copied into a request as it is, it would start a second header. The
    // address itself is well formed and can't be the cause of the failure.
    QTest::newRow("ticket header injection")
        << 1 << upload
        << FakeReply::json("{\"code\":0,\"isVessa\":true,\"url\":\"https://storage.tovane.test/"
                           "vessa/upload\",\"authorization\":\"a\\r\\nX-Evil: 1\",\"date\":\"d\"}");
    QTest::newRow("ticket NUL") << 1 << upload << FakeReply::json(nul);
    QTest::newRow("ticket 1 MB text")
        << 1 << upload << FakeReply::json("{\"code\":0,\"url\":\"" + huge + "\"}");
    QTest::newRow("ticket empty") << 1 << upload << FakeReply::json("");
    QTest::newRow("object id as array")
        << 1 << objectId << FakeReply::json("{\"code\":0,\"objectId\":[\"x\"]}");
    // The id is usable, but the code is text rather than a number, which must not count as 0.
    QTest::newRow("object id code text")
        << 1 << objectId << FakeReply::json("{\"code\":\"0\",\"objectId\":\"x\"}");
    QTest::newRow("object id not JSON") << 1 << objectId << FakeReply().setBody(huge);
    // The key parameter's name appears in the value, so a check that only searches for it would
    // accept this address.
    QTest::newRow("location javascript")
        << 5 << download
        << FakeReply().setStatus(302).addHeader("Location",
                                                "javascript:alert(1)//VESSAAccessKeyId");
    QTest::newRow("location relative")
        << 5 << download << FakeReply().setStatus(302).addHeader("Location", "/x?zorAccessKeyId=1");
    // The scheme and form are valid here; the load lies in the length of the query.
    QTest::newRow("location 1 MB") << 5 << download
                                   << FakeReply().setStatus(302).addHeader(
                                          "Location", "https://s.test/?VESSAAccessKeyId=" + huge);
    QTest::newRow("cloud url as number")
        << 10 << cloud << FakeReply::json("{\"code\":0,\"data\":{\"url\":12}}");
    QTest::newRow("cloud data as array")
        << 10 << cloud << FakeReply::json("{\"code\":0,\"data\":[]}");
    QTest::newRow("cloud url ftp")
        << 10 << cloud << FakeReply::json("{\"code\":0,\"data\":{\"url\":\"ftp://s.test/x\"}}");
}

void TestTransferHostile::replies()
{
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(FakeReply, reply);

    // Rows for the object-id route change the store's scheme first, so that the upload goes by way
    // of that route and meets the scripted reply.
    if (path == "/center/im/getObjectId.do")
        m_fixture.store().setScheme(FakeObjectStore::Scheme::Other);
    m_fixture.service().removeReply(m_fixture.centreHost(), path);
    m_fixture.service().setReply(m_fixture.centreHost(), path, reply);
    const QString source = m_fixture.path("in.txt");
    QVERIFY(Fixture::writeFile(source, "payload"));
    const QString target = m_fixture.path("out/target.bin");
    // The target's folder exists beforehand. A download therefore can't fail merely for want of
    // it, and its emptiness can be checked afterwards.
    QVERIFY(QDir().mkpath(m_fixture.path("out")));
    HttpTransferRequest order
        = type == 1 ? request(1, source, "in.txt") : request(type, target, "target.bin", "OBJ1");
    // Matches the seven bytes of "payload", so the size gives no reason for a refusal.
    order.fileSize = "7";

    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QVERIFY2(!run.result().errorMsg.isEmpty(), "a hostile answer never reads as success");
    QCOMPARE(run.result().transferId, order.transferId);
    // Empty means no target and no temporary file either.
    QCOMPARE(QDir(m_fixture.path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    // The upload's source must still be there, and nothing new may appear beside it.
    QCOMPARE(QDir(m_fixture.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList { "in.txt", "out" }));
}

void TestTransferHostile::requests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("upload without path") << 1 << QString() << QString("a.txt") << false;
    QTest::newRow("upload of a folder") << 1 << QString("FOLDER") << QString("a.txt") << false;
    QTest::newRow("download without path") << 5 << QString() << QString("a.png") << false;
    QTest::newRow("download onto a folder") << 6 << QString("FOLDER") << QString("a.png") << false;
    // Quotes and line breaks in a name are no reason to refuse: they must be encoded on the way
    // out and leave the request intact.
    QTest::newRow("name with quotes and lines")
        << 5 << QString("q.png") << QString("a\"b\r\nc.png") << true;
    // The climbing part is in the name sent to the service, not in the local path, so the download
    // succeeds and lands in c.png.
    QTest::newRow("name climbing out") << 6 << QString("c.png") << QString("../../x.png") << true;
}

void TestTransferHostile::requests()
{
    QFETCH(int, type);
    QFETCH(QString, localPath);
    QFETCH(QString, fileName);
    QFETCH(bool, succeeds);
    QVERIFY(QDir().mkpath(m_fixture.path("FOLDER")));
    const QString objectId = m_fixture.store().putObject(QByteArray("stored bytes"));
    // An empty path must stay empty. Passed through path() it would turn into the files folder
    // itself and test something else.
    const QString local = localPath.isEmpty() ? QString() : m_fixture.path(localPath);
    HttpTransferRequest order = request(type, local, fileName, objectId);
    order.fileSize = "12";
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    // Works both ways: an unexpected success fails the row as surely as an unexpected error.
    QCOMPARE(run.result().errorMsg.isEmpty(), succeeds);
    if (succeeds) {
        // The name travels to the service; the file lands where the caller said.
        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("stored bytes"));
    }
    QStringList expected { "FOLDER" };
    if (succeeds)
        expected.append(localPath);
    // QDir lists names without regard to case by default, so the expected list is sorted alike.
    // "c.png" comes before "FOLDER" here, while a plain sort would put the capital first.
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(QDir(m_fixture.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             expected);
    // A transfer aimed at the folder must not drop a file inside it.
    QCOMPARE(QDir(m_fixture.path("FOLDER")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestTransferHostile::localPaths_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("localPath"); // under the files folder; "<NUL>" stands for U+0000

    // From the files folder this goes down one level and up two, ending just above it. The row
    // with "../escaped.bin" gets there in a single step.
    QTest::newRow("download climbing out") << 5 << "out/../../escaped.png";
    QTest::newRow("download into the target, climbing out") << 6 << "out/../../escaped.png";
    QTest::newRow("resumable download climbing out") << 4 << "out/../../escaped.bin";
    // System calls take a path up to its first NUL, so this one would open victim.png, a file that
    // exists, and overwrite it.
    QTest::newRow("download cut at a NUL onto a file") << 5 << "victim.png<NUL>.part";
    QTest::newRow("download into the target cut at a NUL") << 6 << "victim.png<NUL>/x.png";
    QTest::newRow("resumable download with a NUL") << 14 << "victim.png<NUL>.bin";
    QTest::newRow("cloud download climbing out") << 10 << "../escaped.bin";
    // The file is created by the test, so the refusal can't be due to its absence.
    QTest::newRow("upload from outside the folder") << 1 << "../outside.txt";
    QTest::newRow("upload cut at a NUL") << 16 << "in.txt<NUL>.png";
}

// The transfer takes no local path with a NUL or a ".." segment, whoever
// the caller: one failure, nothing sent, no file touched anywhere.
void TestTransferHostile::localPaths()
{
    QFETCH(int, type);
    QFETCH(QString, localPath);

    // The parent of the files folder. The climbing paths end inside it, so the snapshots below
    // would show an escaped file.
    const QString sandbox = QDir::cleanPath(m_fixture.path(QStringLiteral("..")));
    QVERIFY(QDir().mkpath(m_fixture.path("out")));
    QVERIFY(Fixture::writeFile(m_fixture.path("victim.png"), "the user's picture"));
    QVERIFY(Fixture::writeFile(m_fixture.path("in.txt"), "payload"));
    QVERIFY(Fixture::writeFile(sandbox + "/outside.txt", "not for upload"));
    const auto files = [&sandbox] {
        QMap<QString, QByteArray> found;
        QDirIterator it(sandbox, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The store's own folder is left out because an object is added to it between the two
            // snapshots, which would make them differ.
            if (path.startsWith(sandbox + "/store/"))
                continue;
            QFile file(path);
            // A file that can't be read is still recorded, with empty content, so its appearing or
            // vanishing is noticed.
            found.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return found;
    };
    const QMap<QString, QByteArray> before = files();

    const QString objectId = m_fixture.store().putObject(QByteArray("stored bytes"));
    // The marker becomes a string of one U+0000 character; built from a plain C string it would be
    // empty.
    const QString local = m_fixture.path(localPath.replace("<NUL>", QString(QChar(0))));
    HttpTransferRequest order = request(type, local, QStringLiteral("a.png"), objectId);
    order.fileSize = "7";
    const Run run = m_fixture.run(order);

    QVERIFY(run.ended);
    const bool upload = type == 1 || type == 16;
    // The message depends only on the direction of the transfer, not on whether a NUL or a ".."
    // caused the refusal.
    QCOMPARE(run.result().errorMsg,
             upload ? QStringLiteral("File can not open!") : QStringLiteral("下载路径读取失败!"));
    QCOMPARE(run.result().transferId, order.transferId);
    QVERIFY(run.result().filePath.isEmpty());
    QCOMPARE(m_fixture.centreRequests().size(), 0);
    QCOMPARE(m_fixture.storageRequests().size(), 0);
    // Comparing paths and contents together catches a file that was added, changed or removed.
    QCOMPARE(files(), before);
}

void TestTransferHostile::linkAtTheTemporaryFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("resume");
    QTest::newRow("download into the target") << 6 << false;
    QTest::newRow("resumable download") << 4 << false;
    QTest::newRow("resumed download") << 4 << true;
}

// A link planted where a download writes its ".tmp" is never followed: the
// file it names stays as it was and the download writes a file of its own.
void TestTransferHostile::linkAtTheTemporaryFile()
{
    QFETCH(int, type);
    QFETCH(bool, resume);
    const QString victim = m_fixture.path("victim.txt");
    QVERIFY(Fixture::writeFile(victim, "the user's file"));
    const QString target = m_fixture.path("linked.bin");
    // The link is named after the target plus ".tmp" and points to the victim, so opening it for
    // writing would change the victim instead.
    QVERIFY(QFile::link(victim, target + ".tmp"));
    const QByteArray bytes = Fixture::randomBytes(5000);
    HttpTransferRequest order
        = request(type, target, QStringLiteral("linked.bin"), m_fixture.store().putObject(bytes));
    order.fileSize = QString::number(bytes.size());
    order.resume = resume;
    // The victim has 15 bytes, so an offset of 10 looks plausible to code that measures the file
    // through the link. The download must not continue from there.
    order.resumeOffset = resume ? 10 : 0;
    const Run run = m_fixture.run(order);
    QVERIFY(run.ended);
    QCOMPARE(run.result().errorMsg, QString());
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's file"));
    // Type 4 leaves its data in the ".tmp" file when it ends, while type 6 has moved it to the
    // target by then.
    const QString written = type == 4 ? target + ".tmp" : target;
    // Renaming the planted link would leave a link at the target, so the kind of file is checked
    // as well as its content.
    QVERIFY(!QFileInfo(written).isSymLink());
    // The hash is of all 5000 bytes, also in the resumed row: a file with only the part after the
    // offset, or with the victim's first bytes in front, would not match.
    QCOMPARE(Fixture::fileSha1(written), Fixture::sha1Of(bytes));
}

TOVANE_TEST_MAIN(TestTransferHostile, QCoreApplication)
#include "tst_transfer_hostile.moc"
