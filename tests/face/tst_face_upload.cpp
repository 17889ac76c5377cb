// The face picture's upload: one result per object, the stored object's id,
// and nothing left behind.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"
#include "transfer/chttpfunnew.h"
#include "upload/faceupload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

namespace {

const QString kUploadUser = QStringLiteral("u7001");

// Read at call time, after initTestCase has chosen the environment type, so the store listens on
// the host of the very address uploadRequest is expected to carry.
QString centreHost()
{
    return QUrl(getUrlCenterImUploadFile()).host();
}

QString uploadPath()
{
    return QUrl(getUrlCenterImUploadFile()).path();
}

} // namespace

// Qt Test runs the private slots in order on one object. The service and the log file are shared
// by the cases, while init gives each row a new store and new folders.
class TestFaceUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void uploadReportsTheStoredId();
    void uploadRequest_data();
    void uploadRequest();
    void storeFailure();
    void missingFile();
    void requestTheClientCannotBuild();
    void parentDeletedFirst();
    void slotUploadFinished_data();
    void slotUploadFinished();

private:
    // Returns an empty string when the file cannot be opened or is written short. The QFile closes
    // on return, so an upload started afterwards reads the whole content.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // Runs one upload to its end; the results it reported.
    QList<QVariantList> runUpload(FaceUpload *upload)
    {
        QList<QVariantList> results;
        // Becomes null when the upload object is destroyed. runUpload does not delete it, so the
        // wait below succeeds through the upload removing itself after reporting. The caller's
        // parent object has to outlive this call.
        QPointer<FaceUpload> watched = upload;
        connect(upload, &FaceUpload::signal_uploadFinished, this,
                [&results](bool ok, const QString &id) {
                    results.append({ ok, id });
                });
        // A QVERIFY-style macro leaves by a bare return, which would not compile in a function
        // that returns a list; the lambda gives it a void function. A timeout therefore ends just
        // the lambda, and the results gathered so far are still returned.
        [&] { WAIT_VERIFY(watched.isNull()); }();
        [&] { WAIT_VERIFY(HttpTestKit::liveReplies() == 0); }();
        QTest::qWait(20);
        return results;
    }

    // The service's thread may still be answering a request a case gave up
    // on when the case ends: each case's store and its folder stay until the
    // service has stopped, so they are declared before it.
    std::vector<std::unique_ptr<QTemporaryDir>> m_retiredStoreDirs;
    // Destroyed before the folders above and after the environment below, because members go in
    // reverse order of declaration.
    std::vector<std::unique_ptr<FakeObjectStore>> m_retiredStores;
    HttpTestKit::Environment m_environment;
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<FakeObjectStore> m_store;
    LoginUserInfo m_account;
    LogProbe m_log;
};

void TestFaceUpload::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // An account that is already set stays in place and merely gets the test's user id; otherwise
    // the member object is lent to the context by pointer.
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->getLoginUserInfo()->userId = kUploadUser;
    const QString logPath
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    HttpTestKit::startLog(m_environment.context(), logPath);
    m_log.setPath(logPath);
}

void TestFaceUpload::init()
{
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // cleanup has already retired the store of the previous case, and its folder follows here. On
    // the first run there is no folder yet, so nothing is pushed.
    if (m_storeDir)
        m_retiredStoreDirs.push_back(std::move(m_storeDir));
    m_storeDir.reset(new QTemporaryDir);
    m_files.reset(new QTemporaryDir);
    m_store.reset(new FakeObjectStore(m_storeDir->path(), centreHost()));
    m_store->install(&m_environment.service());
    // The log file is shared by the cases, and several of them log the same failure text. The mark
    // keeps the exact counts below to lines of the current case.
    m_log.mark();
}

void TestFaceUpload::cleanup()
{
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_environment.service().clearReplies();
    // Leaves m_store null until the next init. Destroying the store here could pull it away from a
    // request the service's thread is still answering.
    m_retiredStores.push_back(std::move(m_store));
}

void TestFaceUpload::cleanupTestCase()
{
    // The context would otherwise keep a pointer to a member that dies with this test object. The
    // comparison leaves an account set by someone else alone.
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
}

void TestFaceUpload::uploadReportsTheStoredId()
{
    // The 18 bytes, which begin like a JPEG file, repeated 300 times make 5400 bytes.
    const QByteArray bytes = QByteArray("\xff\xd8\xff\xe0 face picture ", 18).repeated(300);
    const QString path = writeFile(QStringLiteral("programmer.jpg"), bytes);
    QObject parent;
    const QList<QVariantList> results = runUpload(new FaceUpload(path, QString(), &parent));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().value(0).toBool(), true);
    const QString id = results.first().value(1).toString();
    QVERIFY(!id.isEmpty());
    QVERIFY(m_store->hasObject(id));
    // Comparing digests shows that the store kept the file's bytes alone, without any of the
    // upload's framing around them.
    QCOMPARE(
        m_store->objectSha1(id),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    QCOMPARE(m_log.count(QStringLiteral("enter FaceUpload::slot_uploadPictureDone,strPicId=") + id),
             1);
    QCOMPARE(m_log.count(QStringLiteral("upload failed!")), 0);
}

void TestFaceUpload::uploadRequest_data()
{
    // The second row combines two independent points: a file that is not there, and a caller's
    // text, which has to come back in the request's receiver field.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("extra");
    QTest::newRow("a picture") << true << QString();
    QTest::newRow("a missing file, a caller's text") << false << QStringLiteral("x");
}

void TestFaceUpload::uploadRequest()
{
    QFETCH(bool, exists);
    QFETCH(QString, extra);
    const QByteArray bytes("face-bytes");
    QString path = m_files->filePath(QStringLiteral("programmer.jpg"));
    if (exists)
        QCOMPARE(writeFile(QStringLiteral("programmer.jpg"), bytes), path);
    // A relative path is made absolute.
    QVERIFY(QDir::setCurrent(m_files->path()));
    // Passes the bare name while the working directory is the case's folder, so localPath and
    // transferId must both come back as the full path.
    const HttpTransferRequest request
        = FaceUpload::uploadRequest(QStringLiteral("programmer.jpg"), extra);
    QCOMPARE(request.type, 1);
    QCOMPARE(request.url, getUrlCenterImUploadFile());
    QCOMPARE(request.localPath, path);
    QCOMPARE(request.fileName, QStringLiteral("programmer.jpg"));
    // A missing file: the digest of no bytes.
    QCOMPARE(request.fileSha1,
             exists ? QString::fromLatin1(
                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper())
                    : QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
    QCOMPARE(request.orderText4, QString());
    // The size travels as text: "face-bytes" gives "10", a missing file "0".
    QCOMPARE(request.fileSize, exists ? QString::number(bytes.size()) : QStringLiteral("0"));
    QCOMPARE(request.orderValue1, 0);
    QCOMPARE(request.transferId, path);
    QCOMPARE(request.sender, kUploadUser);
    QCOMPARE(request.receiver, extra);
    QCOMPARE(request.userId, kUploadUser);
    QCOMPARE(request.objectId, QString());
}

void TestFaceUpload::storeFailure()
{
    // The store's own answer for the upload address makes way for a plain 500. The upload then
    // fails at the centre, which is why no object may exist afterwards.
    m_environment.service().removeReply(centreHost(), uploadPath());
    m_environment.service().setReply(centreHost(), uploadPath(), FakeReply().setStatus(500));
    const QString path = writeFile(QStringLiteral("programmer.jpg"), QByteArray("jpeg"));
    QObject parent;
    const QList<QVariantList> results = runUpload(new FaceUpload(path, QString(), &parent));
    QCOMPARE(results, (QList<QVariantList> { { false, QString() } }));
    QCOMPARE(m_log.count(QStringLiteral("upload failed!")), 1);
    QVERIFY(m_store->objectIds().isEmpty());
}

void TestFaceUpload::missingFile()
{
    QObject parent;
    const QList<QVariantList> results = runUpload(
        new FaceUpload(m_files->filePath(QStringLiteral("gone.jpg")), QString(), &parent));
    // uploadRequest accepts a missing path and describes it as zero bytes, so the failure has to
    // arrive through the signal, once and with an empty id.
    QCOMPARE(results, (QList<QVariantList> { { false, QString() } }));
    QVERIFY(m_store->objectIds().isEmpty());
}

void TestFaceUpload::requestTheClientCannotBuild()
{
    HttpTransferRequest request
        = FaceUpload::uploadRequest(writeFile(QStringLiteral("a.jpg"), "a"), QString());
    // The rest of the request stays valid, so the empty address is the one reason for the failure.
    request.url.clear();
    QObject parent;
    auto *upload = new FaceUpload(request, &parent);
    QSignalSpy spy(upload, &FaceUpload::signal_uploadFinished);
    // Reported from the event loop, not inside the constructor.
    QCOMPARE(spy.size(), 0);
    // runUpload connects after construction. A result emitted inside the constructor would be
    // missed and the list would stay empty.
    const QList<QVariantList> results = runUpload(upload);
    QCOMPARE(results, (QList<QVariantList> { { false, QString() } }));
    QVERIFY(m_environment.service().requests(centreHost()).isEmpty());
}

void TestFaceUpload::parentDeletedFirst()
{
    const QString path = writeFile(QStringLiteral("programmer.jpg"), QByteArray("jpeg"));
    int results = 0;
    auto *parent = new QObject;
    auto *upload = new FaceUpload(path, QString(), parent);
    connect(upload, &FaceUpload::signal_uploadFinished, this, [&results] { ++results; });
    // Deletes the upload too, as a child of parent, while its transfer is still under way. The
    // lambda's connection goes with it.
    delete parent;
    // The transfer runs to its end with nobody to tell.
    WAIT_VERIFY(m_store->objectIds().size() == 1);
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    // Gives a late signal 50 ms to show up before the count is checked.
    QTest::qWait(50);
    QCOMPARE(results, 0);
    QVERIFY(findChildren<CHttpFunNew *>().isEmpty());
}

void TestFaceUpload::slotUploadFinished_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("pictureId");
    QTest::addColumn<bool>("result");
    // The error text alone decides the outcome: an empty picture id is still a success, and in the
    // last row a picture id does not rescue an error.
    QTest::newRow("no error, no picture id") << QString() << QString() << true;
    QTest::newRow("no error") << QString() << QStringLiteral("p1") << true;
    QTest::newRow("an error") << QStringLiteral("broken") << QStringLiteral("p1") << false;
}

void TestFaceUpload::slotUploadFinished()
{
    QFETCH(QString, error);
    QFETCH(QString, pictureId);
    QFETCH(bool, result);
    QObject parent;
    // The transfer's own result would come much later, to an object gone by then.
    auto *upload = new FaceUpload(writeFile(QStringLiteral("b.jpg"), "b"), QString(), &parent);
    QList<QVariantList> results;
    QPointer<FaceUpload> watched = upload;
    connect(upload, &FaceUpload::signal_uploadFinished, this,
            [&results](bool ok, const QString &id) {
                results.append({ ok, id });
            });
    // Calls the slot by name, so the argument types must match its signature or invokeMethod
    // returns false. The id reported is the third argument, "req-9", not the picture id, and that
    // holds for the error row as well.
    QVERIFY(QMetaObject::invokeMethod(upload, "slot_uploadFinished", Q_ARG(QString, error),
                                      Q_ARG(QString, pictureId),
                                      Q_ARG(QString, QStringLiteral("req-9"))));
    WAIT_VERIFY(watched.isNull());
    QCOMPARE(results, (QList<QVariantList> { { result, QStringLiteral("req-9") } }));
    QCOMPARE(m_log.count(QStringLiteral("upload failed!")), result ? 0 : 1);
}

TOVANE_TEST_MAIN(TestFaceUpload, QCoreApplication)

#include "tst_face_upload.moc"
