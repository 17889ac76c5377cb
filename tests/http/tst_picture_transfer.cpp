// The picture transfer client against the object store of the service
// stand-in: downloads byte for byte with every failure code, the picture
// already at the target, stalls and slow progress; uploads under both storage
// schemes with their refusals; the form bodies and the monitor's records.
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "core/timeoutscale.h"
#include "devserviceprocess.h"
#include "fakeobjectstore.h"
#include "picturebomb.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfer/httppicfun.h"
#include "transfer/storagesteps.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cmath>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace HttpTestKit;

namespace {

// Put at the target before a transfer; finding the same bytes afterwards shows that a failure left
// the file alone.
const char kOldPicture[] = "the picture that was there";
// A host whose routes the cases script themselves, apart from the storage host of the
// FakeObjectStore.
const char kPicHost[] = "pics.tovane.test";

// What one transfer gave: every signal, as (code, text, request id) for a
// download and (error, id, request id) for an upload.
struct PictureOutcome
{
    QList<QVariantList> downloads;
    QList<QVariantList> uploads;
    bool ended = false; // one result, then client, sessions and replies gone

    // Adds up both kinds, so a client that sends an upload result on top of its download result
    // gives 2, and run() does not count it as ended.
    int count() const { return downloads.size() + uploads.size(); }
    // Without a download result this is 0, the same number as success, so check ended before
    // relying on it.
    int code() const { return downloads.value(0).value(0).toInt(); }
    // The text sits at index 1 of a download (code, text, id) but at index 0 of an upload (error,
    // id, request id); the negated isEmpty() adds that 1 or 0. With no result at all, value()
    // falls back to an empty string.
    QString text() const
    {
        return (downloads.isEmpty() ? uploads : downloads).value(0).value(0 + !downloads.isEmpty())
            .toString();
    }
    QString requestId() const
    {
        return (downloads.isEmpty() ? uploads : downloads).value(0).value(2).toString();
    }
};

// The seed depends on the size alone, so one size gives the same bytes in each run and in each
// process. The multiplication may wrap at 32 bits, which does not matter for a seed.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(quint32(size) * 2654435761u);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.generate() & 0xff);
    return bytes;
}

// A picture of about `size` bytes (an uncompressed BMP of noise): a download
// keeps only what reads as a picture.
QByteArray noisePicture(int size)
{
    // For a size of 3000 the side is 31, the root of 1000 cut to a whole number. That makes 961
    // pixels, or 2883 bytes at three bytes a pixel, before the header and row padding. qMax()
    // keeps a side of 1 for sizes below 3.
    const int side = qMax(1, int(std::sqrt(size / 3.0)));
    const QByteArray pixels = randomBytes(side * side * 4);
    // This QImage constructor borrows the buffer instead of copying it, so the pixel array has to
    // live until the picture is saved.
    const QImage picture(reinterpret_cast<const uchar *>(pixels.constData()), side, side,
                         QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

// A missing or unreadable file gives the same empty array as an empty file. Compare with something
// known to be non-empty if the file's existence matters.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so longer former content leaves no tail. A short write counts
// as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Comparing hex digests keeps the message of a failed check short where the contents run to
// hundreds of kilobytes.
QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

HttpTransferRequest pictureRequest(int type, const QString &localPath, const QString &objectId)
{
    HttpTransferRequest request;
    request.setType(type);
    // The download address is a fallback for a type that leaves url empty after setType(). A case
    // that downloads with some other type has to set the address itself, as stalls() does.
    if (request.url.isEmpty())
        request.url = getUrlCenterImDownloadObject();
    request.localPath = localPath;
    request.fileName = QFileInfo(localPath).fileName();
    request.objectId = objectId;
    // The upload cases expect this back as the second value of the signal; type 2 gives T-2.
    request.transferId = QStringLiteral("T-%1").arg(type);
    request.userId = QStringLiteral("u1");
    request.sender = QStringLiteral("u1");
    request.receiver = QStringLiteral("g1");
    request.sessionId = QStringLiteral("s1");
    request.sequence = QStringLiteral("9");
    return request;
}

} // namespace

// The service stand-in with an object store, a sandbox and one transfer run
// to its end; shared by the test object and its child cases. Outside the
// anonymous namespace, as the test object holds one.
class PictureRig
{
public:
    // A child case starts without the log: its case folders would replace
    // the parent's.
    bool start(QString *error, bool withLog = true)
    {
        // On failure the reason is left in error and no log is started; initTestCase() prints the
        // reason.
        if (!m_environment.start(error))
            return false;
        m_environment.setEnvironmentType(2);
        if (withLog) {
            const QString path = TestSupport::makeCaseDir(QStringLiteral("IMLog"))
                + QStringLiteral("/Debug.log");
            HttpTestKit::startLog(m_environment.context(), path);
            m_log.setPath(path);
            m_withLog = true;
        }
        return true;
    }

    // Brings the shared service back to a known state before each case. The store is installed
    // after clearReplies(), so nothing it sets up is cleared again, and after the sandbox exists,
    // as its folder lies inside.
    void beginCase()
    {
        // overHttps() leaves another type behind, and centreHost() below depends on the type, so
        // it is set again here.
        m_environment.setEnvironmentType(2);
        // The setters ignore empty text, so clear() is needed to drop what an earlier case left in
        // the holder.
        m_environment.holder()->clear();
        m_environment.holder()->setAuthId(QStringLiteral("auth-pic"));
        service().clearReplies();
        m_monitor.reset();
        service().clearLog();
        // Cases expect exactly one hit for a log line, which holds only if counting starts afresh
        // here.
        if (m_withLog)
            m_log.mark();
        // The assignment destroys the previous QTemporaryDir, which removes its folder along with
        // the files of the last case.
        m_sandbox = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<FakeObjectStore>(m_sandbox->filePath(QStringLiteral("store")),
                                                    centreHost());
        m_store->install(&service());
    }
    // Waits up to 30 s for the monitor to fall idle, so that records still on their way are not
    // counted in the next case. A false result means that it was still busy.
    bool endCase()
    {
        service().releaseGate();
        return QTest::qWaitFor([this] { return m_monitor.idle(); }, 30000);
    }

    Environment &environment() { return m_environment; }
    MonitorWatch &monitor() { return m_monitor; }
    LogProbe &log() { return m_log; }
    // The custom records of `kind` the monitor has had so far.
    int customCount(const QString &kind) const { return m_monitor.customRecords(kind).size(); }
    // Whether a time-out's sample ("103") reached the monitor.
    bool timeoutReported() const
    {
        // A time-out may turn up in either of two lists, as a sample with an errorCode member or
        // as a map with an ErrorCode key, so both are searched.
        for (const MonitorWatch::Sample &sample : m_monitor.samples()) {
            if (sample.errorCode == QLatin1String("103"))
                return true;
        }
        for (const auto &record : m_monitor.failedSamples()) {
            if (record.value(QStringLiteral("ErrorCode")) == QLatin1String("103"))
                return true;
        }
        return false;
    }
    FakeService &service() { return m_environment.service(); }
    // This and path() dereference pointers that beginCase() fills, so neither may be called before
    // it.
    FakeObjectStore &store() { return *m_store; }
    // Taken from the upload address but used for the download path as well, so in the environment
    // at hand both addresses need the same host.
    QString centreHost() const { return QUrl(getUrlCenterImUploadFile()).host(); }
    QString path(const QString &name) const { return m_sandbox->filePath(name); }

    // Starts `start` on a new client and waits until it is gone; with
    // `lengthen` its sessions wait far longer than its own 20 s steps.
    PictureOutcome run(const std::function<void(HttpPicFun *)> &start, bool lengthen = false)
    {
        PictureOutcome outcome;
        // Nothing here deletes the client: it is expected to delete itself after its result, and
        // the QPointer turning null is how that is noticed.
        QPointer<HttpPicFun> client = new HttpPicFun;
        if (lengthen) {
            // The sessions already exist as children of the new client, so they can be changed
            // before the transfer starts. Ten minutes takes their own time-out out of play and
            // leaves the client's step timing to end a stalled transfer.
            for (CHttpSession *session : client->findChildren<CHttpSession *>())
                session->setTimeout(600000);
        }
        // Connected by the signature text, as the emoticon code connects it.
        QSignalSpy byText(client.data(), SIGNAL(signal_downloadPicDone(
                                             Error_Code, const QString &, const QString &)));
        QObject::connect(client, &HttpPicFun::signal_downloadPicDone, client,
                         [&outcome](Error_Code code, const QString &text, const QString &id) {
                             // The enum is stored as an int, so a result compares equal to a plain
                             // list such as { 0, QString(), objectId }.
                             outcome.downloads.append({ int(code), text, id });
                         });
        QObject::connect(client, &HttpPicFun::signal_uploadPicDone, client,
                         [&outcome](const QString &error, const QString &id,
                                    const QString &requestId) {
                             outcome.uploads.append({ error, id, requestId });
                         });
        // Set up before the transfer starts, as the client may be gone soon after.
        const ClientWatch watch(client);
        start(client);
        // The wait macros need a function returning void around them, which run() is not, so each
        // sits in a lambda called on the spot. After a failed wait run() carries on, and a client
        // still alive then makes ended false.
        [&] { WAIT_VERIFY(client.isNull()); }();
        [&] { WAIT_VERIFY(watch.allGone()); }();
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        QTest::qWait(20); // anything late would arrive within a few turns
        // The spy is invalid if the signature text no longer matches the declared signal, which a
        // connection by text reveals only at run time. Equal counts show that both ways of
        // connecting saw the same emissions; for an upload both are 0.
        outcome.ended = byText.isValid() && byText.count() == outcome.downloads.size()
            && client.isNull() && outcome.count() == 1;
        return outcome;
    }

    // Calls downloadPic() whatever type the request carries; stalls() relies on this to tell the
    // operation from the type.
    PictureOutcome download(const HttpTransferRequest &request, bool lengthen = false)
    {
        return run([request](HttpPicFun *client) { client->downloadPic(request); }, lengthen);
    }
    PictureOutcome upload(const HttpTransferRequest &request, bool lengthen = false)
    {
        return run([request](HttpPicFun *client) { client->uploadPic(request); }, lengthen);
    }

    // The former reply for the path is removed first, so that the scripted one takes its place
    // instead of standing beside it.
    void scriptCentre(const QString &path, const FakeReply &reply)
    {
        service().removeReply(centreHost(), path);
        service().setReply(centreHost(), path, reply);
    }

private:
    Environment m_environment;
    // Members are built in the order of their declaration, so m_environment has to stay above the
    // monitor, which is given its service.
    MonitorWatch m_monitor { m_environment.service() };
    LogProbe m_log;
    // Set once the log has been started; without it beginCase() must not mark a position in the
    // log.
    bool m_withLog = false;
    std::unique_ptr<QTemporaryDir> m_sandbox;
    // Declared after the sandbox and so destroyed before it, while the folder it was given still
    // exists.
    std::unique_ptr<FakeObjectStore> m_store;
};

namespace {

// Paths on the centre host, not on the storage. A download asks the first for a redirect, an
// upload asks the second for a ticket, and the third is called after a vessa upload.
const char kDownloadPath[] = "/center/im/downloadObject.do";
const char kUploadPath[] = "/center/im/uploadFile.do";
const char kCallbackPath[] = "/center/im/vessaCallback.do";

} // namespace

// The cases share one service through the rig. State that beginCase() does not reset, such as open
// connections or a changed certificate, has to be handled by the case that causes or depends on
// it.
class TestPictureTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formBodies_data();
    void formBodies();
    void downloads_data();
    void downloads();
    void downloadFailures_data();
    void downloadFailures();
    void downloadsOfNoPicture_data();
    void downloadsOfNoPicture();
    void untrustedStorage();
    void oneDownloadPerTarget();
    void targetFolderMissing();
    void directoryAtTarget();
    void hostileLocalPaths_data();
    void hostileLocalPaths();
    void writeFailures_data();
    void writeFailures();
    void stalls_data();
    void stalls();
    void slowSteadyDownload();
    void answersWithinBounds_data();
    void answersWithinBounds();
    void stalledPicturesLeaveConnections();
    void uploadsToBothSchemes_data();
    void uploadsToBothSchemes();
    void uploadReplies_data();
    void uploadReplies();
    void uploadValuesArriveIntact();
    void overHttps();
    void fromDevService();

private:
    // Returns the object id and hands the content back through bytes, for comparison with what
    // arrives.
    QString putPicture(int size, QByteArray *bytes)
    {
        *bytes = noisePicture(size);
        return m_rig.store().putObject(*bytes);
    }
    // An upload ticket of the service, scripted: the storage is the test's
    // own route on kPicHost.
    void scriptTicket(bool vessa, const QByteArray &extra = QByteArray())
    {
        // The members depend on the scheme: authorization and date for vessa, zorAccessKeyId for
        // the other. There is no code member unless extra brings one, and extra has to begin with
        // a comma, as it goes right before the closing brace.
        QByteArray json = "{\"requestId\":\"R7\",\"url\":\"https://" + QByteArray(kPicHost)
            + "/up\",\"isVessa\":" + (vessa ? "true" : "false");
        json += vessa ? ",\"authorization\":\"A\",\"date\":\"D\"" : ",\"zorAccessKeyId\":\"K\"";
        m_rig.scriptCentre(kUploadPath, FakeReply::json(json + extra + "}"));
    }

    PictureRig m_rig;
};

void TestPictureTransfer::initTestCase()
{
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
}

void TestPictureTransfer::init()
{
    m_rig.beginCase();
}

void TestPictureTransfer::cleanup()
{
    // Runs after a failed case as well, so the next one does not begin while the monitor is still
    // working.
    QVERIFY(m_rig.endCase());
}

void TestPictureTransfer::formBodies_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<QString>("body");

    // Keys come in alphabetical order and the object id travels as requestId. Values are
    // percent-encoded: the space becomes %20, and the ampersand of O&1 becomes %26, as it would
    // otherwise start a new pair.
    QTest::newRow("download, thumbnail")
        << 6 << true
        << "fileName=a%20b.png&fileType=temporary&isThumbnail=true&requestId=O%261"
           "&sequence=9&sessionId=s1";
    QTest::newRow("download") << 6 << false
                              << "fileName=a%20b.png&fileType=temporary&isThumbnail=false"
                                 "&requestId=O%261&sequence=9&sessionId=s1";
    QTest::newRow("upload") << 2 << false
                            << "fileName=a%20b.png&fileSize=12&fileType=temporary"
                               "&receiver=g1&sender=u1";
    // A type that is neither download nor upload gets just the two keys common to the other rows,
    // and its thumbnail flag has no effect.
    QTest::newRow("another type") << 9 << true << "fileName=a%20b.png&fileType=temporary";
}

void TestPictureTransfer::formBodies()
{
    QFETCH(int, type);
    QFETCH(bool, thumbnail);
    QFETCH(QString, body);
    HttpTransferRequest request = pictureRequest(type, m_rig.path("a b.png"), "O&1");
    request.isThumbnail = thumbnail;
    request.fileSize = "12";
    QCOMPARE(HttpPicFun::buildFormBody(request), body);
    // The upload and other rows end with the comparison of the text. A download is also sent for
    // real, to see that the same body goes over the wire; its result code is not compared, just
    // that it ended.
    if (type != 6)
        return;
    // As it reaches the service.
    const PictureOutcome outcome = m_rig.download(request);
    QVERIFY(outcome.ended);
    const QList<FakeRequest> sent = m_rig.service().requests(m_rig.centreHost(), kDownloadPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).method, QByteArray("POST"));
    QCOMPARE(QString::fromLatin1(sent.at(0).body), body);
    QCOMPARE(sent.at(0).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestPictureTransfer::downloads_data()
{
    QTest::addColumn<QByteArray>("header");
    // An empty header keeps the redirect of the store itself. The other rows script the same
    // redirect with the name in another case, since HTTP header names are not case-sensitive.
    QTest::newRow("Location, as the store answers") << QByteArray();
    QTest::newRow("location") << QByteArray("location");
    QTest::newRow("LOCATION") << QByteArray("LOCATION");
}

void TestPictureTransfer::downloads()
{
    QFETCH(QByteArray, header);
    QByteArray bytes;
    const QString objectId = putPicture(300000, &bytes);
    if (!header.isEmpty())
        m_rig.scriptCentre(kDownloadPath,
                           FakeReply().setStatus(302).addHeader(
                               header, m_rig.store().signedUrl(objectId).toUtf8()));
    const QString target = m_rig.path("pic.png");
    QVERIFY(writeFile(target, kOldPicture));
    const int before = m_rig.customCount("ZorFileDown");
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.downloads.at(0), (QVariantList { 0, QString(), objectId }));
    QCOMPARE(sha1(fileBytes(target)), sha1(bytes));
    // The download is written beside the target under this suffix and renamed at the end, so a
    // finished one leaves no such file.
    QVERIFY(!QFile::exists(target + ".tmp"));

    // The storage step as the monitor gets it: no signature in its URL.
    const auto records = m_rig.monitor().customRecords("ZorFileDown");
    QCOMPARE(records.size(), before + 1);
    const QMap<QString, QString> &record = records.last();
    QCOMPARE(record.value("Url"), "https://" + m_rig.store().storageHost() + "/objects");
    QCOMPARE(record.value("FileSize"), QString::number(bytes.size()));
    QCOMPARE(record.value("StatusCode"), QString("200"));
    for (const char *field : { "KE", "BeginTime", "EndTime", "Length" })
        QVERIFY2(record.contains(field), field);
}

void TestPictureTransfer::downloadFailures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("textPattern");
    QTest::addColumn<QString>("logged");

    // The rows share code 1007, and the text tells the step: Http_ResCode stands for an answer of
    // the centre, ERROR_CODE for one of the storage.
    QTest::newRow("302 without Location")
        << FakeReply().setStatus(302) << "^Http_ResCode:302; ERROR_DES:.* url:http.*$"
        << QString();
    QTest::newRow("404") << FakeReply().setStatus(404) << "^Http_ResCode:404; ERROR_DES:" << "";
    QTest::newRow("500") << FakeReply().setStatus(500) << "^Http_ResCode:500; ERROR_DES:" << "";
    QTest::newRow("480") << FakeReply().setStatus(480) << "^Http_ResCode:480; ERROR_DES:"
                         << "CPassportLoginServer::UserOverdue return direct.";
    // The reply is a placeholder. downloadFailures() knows this row by its tag and builds the
    // redirect there, because a signed address exists only once the object is stored; a changed
    // tag has to be changed in both places.
    QTest::newRow("refused by the storage") << FakeReply() << "^ERROR_CODE:403;ERROR_DES:" << "";
    // Such a redirect counts as a failure of the first step, hence the 302 in the text and no
    // error of the storage.
    QTest::newRow("Location of no web address")
        << FakeReply().setStatus(302).addHeader("Location", "file:///etc/passwd")
        << "^Http_ResCode:302; ERROR_DES:" << "";
}

void TestPictureTransfer::downloadFailures()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, textPattern);
    QFETCH(QString, logged);
    QByteArray bytes;
    const QString objectId = putPicture(1000, &bytes);
    if (QTest::currentDataTag() == QLatin1String("refused by the storage")) {
        QString url = m_rig.store().signedUrl(objectId);
        // One additional digit spoils the signature but leaves the address well formed, so the
        // first step passes and the storage answers 403.
        url.replace("Signature=", "Signature=0");
        reply = FakeReply().setStatus(302).addHeader("Location", url.toUtf8());
    }
    m_rig.scriptCentre(kDownloadPath, reply);
    const QString target = m_rig.path("kept.png");
    QVERIFY(writeFile(target, kOldPicture));
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.code(), 1007);
    QVERIFY2(QRegularExpression(textPattern).match(outcome.text()).hasMatch(),
             qPrintable(outcome.text()));
    // Error texts quote an address, and the signature in its query must not be quoted along with
    // it.
    QVERIFY2(!outcome.text().contains("Signature"), qPrintable(outcome.text()));
    QCOMPARE(outcome.requestId(), objectId);
    QCOMPARE(fileBytes(target), QByteArray(kOldPicture));
    QVERIFY(!QFile::exists(target + ".tmp"));
    if (!logged.isEmpty())
        QCOMPARE(m_rig.log().count(logged), 1);
}

void TestPictureTransfer::downloadsOfNoPicture_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("an error page")
        << QByteArray("<html><body><h1>Service unavailable</h1></body></html>");
    // Eight bytes that look like the start of a PNG but hold no header chunk, so checking the
    // first bytes alone would take them for a picture.
    QTest::newRow("a picture's signature, then nothing") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    // That is 2116 million pixels, about 8.5 GB at four bytes each, if a decoder made room for
    // what the header declares.
    QTest::newRow("46000 x 46000 declared") << PictureBomb::pngBytes(46000, 46000);
    // Texts of a few kilobytes each that the decoder inflates to 7.9 MB.
    using PictureBomb::pngWithCompressedTextBytes;
    QTest::newRow("PNG of zTXt, 77 KB") << pngWithCompressedTextBytes("zTXt", 77 * 1000);
    QTest::newRow("PNG of zTXt, 771 KB") << pngWithCompressedTextBytes("zTXt", 771 * 1000);
    QTest::newRow("PNG of zTXt, 3 MB") << pngWithCompressedTextBytes("zTXt", 3000 * 1000);
    QTest::newRow("PNG of compressed iTXt, 77 KB") << pngWithCompressedTextBytes("iTXt", 77 * 1000);
}

// A storage answering 200 with what is no picture fails the download: the
// picture already at the target stays and nothing is left beside it.
void TestPictureTransfer::downloadsOfNoPicture()
{
    QFETCH(QByteArray, stored);
    const QString objectId = m_rig.store().putObject(stored);
    const QString target = m_rig.path("cover.png");
    QVERIFY(writeFile(target, kOldPicture));
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    QVERIFY(outcome.ended);
    // 1010 differs from the 1007 of a failed request: here the transfer went through, and the
    // check of the content turned it down.
    QCOMPARE(outcome.downloads.at(0), (QVariantList { 1010, QString("not a picture!"), objectId }));
    QCOMPARE(fileBytes(target), QByteArray(kOldPicture));
    QVERIFY(!QFile::exists(target + ".tmp"));
}

void TestPictureTransfer::untrustedStorage()
{
    // The storage's certificate is checked: one the test CA did not sign fails.
    QByteArray bytes;
    const QString objectId = putPicture(1000, &bytes);
    m_rig.service().setTlsIdentity(m_rig.store().storageHost(),
                                   FakeService::TlsIdentity::Untrusted);
    // A connection the earlier cases opened (and verified) would be reused.
    StorageSteps::sharedManager()->clearConnectionCache();
    const QString target = m_rig.path("u.png");
    QVERIFY(writeFile(target, kOldPicture));
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    // Put back before the checks, because a failing one leaves the function at once and the shared
    // service would keep the untrusted certificate for later cases.
    m_rig.service().setTlsIdentity(m_rig.store().storageHost(), FakeService::TlsIdentity::Trusted);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.code(), 1007);
    QCOMPARE(fileBytes(target), QByteArray(kOldPicture));
    // An empty file is accepted as well as none, as the handshake fails before a byte of the
    // picture could be written.
    QVERIFY(!QFile::exists(target + ".tmp") || QFileInfo(target + ".tmp").size() == 0);
}

// Two downloads of one picture, the second started while the first writes:
// the first brings the picture whole, the second fails and says why, and
// neither takes the other's file.
void TestPictureTransfer::oneDownloadPerTarget()
{
    QByteArray bytes;
    const QString objectId = putPicture(200000, &bytes);
    // About 200000 bytes in portions of 8192 with 40 ms between them take some 25 portions, or one
    // second. That leaves time to start the second client while the first is writing.
    m_rig.store().setPacing(objectId, FakeReply().setThrottle(8192, 40));
    const QString target = m_rig.path("shared.png");
    QList<QVariantList> first;
    QList<QVariantList> second;
    // PictureRig::run() would wait for one client to vanish before the next could start, so the
    // two are started by hand.
    const auto start = [&](QList<QVariantList> *results) {
        QPointer<HttpPicFun> client = new HttpPicFun;
        QObject::connect(client, &HttpPicFun::signal_downloadPicDone, client,
                         [results](Error_Code code, const QString &text, const QString &id) {
                             results->append({ int(code), text, id });
                         });
        client->downloadPic(pictureRequest(6, target, objectId));
        return client;
    };
    QPointer<HttpPicFun> firstClient = start(&first);
    // Bytes in the temporary file show that the first download has taken the target; from then on
    // it is settled which of the two must fail.
    WAIT_VERIFY(QFileInfo(target + ".tmp").size() > 0);
    QPointer<HttpPicFun> secondClient = start(&second);
    WAIT_VERIFY(firstClient.isNull() && secondClient.isNull());
    WAIT_COMPARE(liveReplies(), 0);
    // Leaves a moment for a late second signal, which the comparison of the whole lists below
    // would show.
    QTest::qWait(20);
    QCOMPARE(first, (QList<QVariantList> { { 0, QString(), objectId } }));
    QCOMPARE(second, (QList<QVariantList> {
                         { 1001, QString("another transfer is downloading this file"), objectId } }));
    QCOMPARE(sha1(fileBytes(target)), sha1(bytes));
    QVERIFY(!QFile::exists(target + ".tmp"));
}

void TestPictureTransfer::targetFolderMissing()
{
    QByteArray bytes;
    const QString objectId = putPicture(1000, &bytes);
    // Missing parent folders are not created for the caller. The download fails with the same code
    // and text as a refused path does in hostileLocalPaths().
    const QString target = m_rig.path("no/such/folder/p.png");
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.downloads.at(0), (QVariantList { 1001, QString("下载路径读取失败!"), objectId }));
}

void TestPictureTransfer::directoryAtTarget()
{
    // A directory is no picture: it is neither replaced nor taken for one.
    QByteArray bytes;
    const QString objectId = putPicture(1000, &bytes);
    const QString target = m_rig.path("adir");
    QVERIFY(QDir().mkpath(target + "/inside"));
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    QVERIFY(outcome.ended);
    // The transfer itself succeeds; it is the last step, moving the temporary file onto the
    // target, that fails, hence 1006. The temporary file has to go even so.
    QCOMPARE(outcome.downloads.at(0), (QVariantList { 1006, QString("rename failed!"), objectId }));
    QVERIFY(QFileInfo(target + "/inside").isDir());
    QVERIFY(!QFile::exists(target + ".tmp"));
}

void TestPictureTransfer::hostileLocalPaths_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("localPath"); // in the sandbox; "<NUL>" stands for U+0000

    // Two steps up from sub/deeper lead back to the sandbox itself, so the resolved file would be
    // escaped.png there, where the case looks for it. The ".." segment alone is reason enough to
    // refuse the path.
    QTest::newRow("download climbing out") << false << "sub/deeper/../../escaped.png";
    // System calls read a path up to its first NUL, so this one would open victim.png although the
    // text goes on.
    QTest::newRow("download cut at a NUL onto a picture") << false << "victim.png<NUL>.part";
    QTest::newRow("upload climbing out and back") << true << "sub/../victim.png";
    QTest::newRow("upload cut at a NUL") << true << "victim.png<NUL>.part";
}

// No local path with a NUL or a ".." segment is used, whoever the caller:
// one failure, nothing sent, no picture touched.
void TestPictureTransfer::hostileLocalPaths()
{
    QFETCH(bool, upload);
    QFETCH(QString, localPath);

    QByteArray bytes;
    const QString objectId = putPicture(1000, &bytes);
    QVERIFY(QDir().mkpath(m_rig.path("sub/deeper")));
    QVERIFY(writeFile(m_rig.path("victim.png"), kOldPicture));
    // The ticket is a good one, so an upload that got past the path check would go on and show in
    // the count of requests.
    scriptTicket(true);

    // The NUL is put in by replacement, because a string literal converted to QString would end at
    // it.
    const QString local = m_rig.path(localPath.replace("<NUL>", QString(QChar(0))));
    const PictureOutcome outcome = upload ? m_rig.upload(pictureRequest(2, local, QString()))
                                          : m_rig.download(pictureRequest(6, local, objectId));
    QVERIFY(outcome.ended);
    if (upload)
        QCOMPARE(outcome.text(), QStringLiteral("ERROR:file can not open!"));
    else
        QCOMPARE(outcome.downloads.at(0),
                 (QVariantList { 1001, QString("下载路径读取失败!"), objectId }));
    QCOMPARE(m_rig.service().requests(m_rig.centreHost()).size(), 0);
    QCOMPARE(fileBytes(m_rig.path("victim.png")), QByteArray(kOldPicture));
    QVERIFY(!QFile::exists(m_rig.path("escaped.png")));
}

// Downloads under a file size limit of 100000 bytes, the storage declaring
// `argument 1` bytes; prints the outcome.
TOVANE_CHILD_CASE(picture_with_size_limit)
{
    // Runs in a process of its own, since a resource limit holds for the whole process and a
    // lowered hard limit cannot be raised again without privileges.
    PictureRig rig;
    QString error;
    // Exit code 4 means that the rig did not start and 3 that the object or the limit could not be
    // set up; the parent expects 0.
    if (!rig.start(&error, false))
        return 4;
    rig.beginCase();
    // Noise instead of a picture is enough, because the write fails before the content would be
    // looked at.
    const QByteArray bytes = randomBytes(400000);
    const QString objectId = rig.store().putObject(bytes);
    FakeReply pacing;
    pacing.declaredLength = args.value(1).toLongLong();
    // The row without a declared length passes -1, which leaves the reply of the store as it is.
    if (pacing.declaredLength > 0)
        rig.store().setPacing(objectId, pacing);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and the client gets to handle it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit { 100000, 100000 };
    // The limit comes after the object of 400000 bytes has been stored, as it applies to files
    // this process writes from here on. The download then breaks off after a quarter of the bytes.
    if (objectId.isEmpty() || setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    // The path comes from the parent, which has already put the old picture there.
    const QString target = args.value(0);
    PictureOutcome outcome;
    [&] { outcome = rig.download(pictureRequest(6, target, objectId)); }();
    // The kind has to be spelled just as the record has it, or the lookup finds nothing.
    const auto records = rig.monitor().customRecords("wirtefile");
    // One pair of key and value a line, which the parent takes apart with parseKeyValueLines(); a
    // bool is written as 1 or 0.
    QTextStream out(stdout);
    out << "ended=" << outcome.ended << "\n"
        << "code=" << outcome.code() << "\n"
        << "text=" << outcome.text() << "\n"
        << "old=" << (fileBytes(target) == kOldPicture) << "\n"
        << "records=" << records.size() << "\n"
        << "describe=" << records.value(0).value("Describe") << "\n"
        << "ke=" << records.value(0).contains("KE") << "\n";
    return 0;
}

void TestPictureTransfer::writeFailures_data()
{
    QTest::addColumn<qint64>("declared");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("describe");
    // Both rows break off at the same file size limit and differ in how the failure is explained.
    // With the true length the volume has room for the rest, which gives 1008; with
    // 4000000000000000 bytes announced the rest cannot fit, which gives 1000.
    QTest::newRow("room on the volume") << qint64(-1) << 1008 << "slot_readyRead write file fail!";
    // More still to come than any volume holds.
    QTest::newRow("more than the free space")
        << Q_INT64_C(4000000000000000) << 1000 << "slot_readyRead space is full!";
}

void TestPictureTransfer::writeFailures()
{
    QFETCH(qint64, declared);
    QFETCH(int, code);
    QFETCH(QString, describe);
    const QString target = m_rig.path("big.png");
    QVERIFY(writeFile(target, kOldPicture));
    const TestSupport::ChildResult child = TestSupport::runChild(
        "picture_with_size_limit", { target, QString::number(declared) });
    QCOMPARE(child.exitCode, 0);
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value("ended"), QString("1"));
    QCOMPARE(values.value("code"), QString::number(code));
    // The text is the same for both codes, so the cause can be told from the code and from the
    // record's description.
    QCOMPARE(values.value("text"), QString("写文件失败"));
    QCOMPARE(values.value("old"), QString("1"));
    QCOMPARE(values.value("records"), QString("1"));
    QCOMPARE(values.value("describe"), describe);
    QCOMPARE(values.value("ke"), QString("1"));
}

void TestPictureTransfer::stalls_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("firstStep");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The code names the step that stalled: 1003 for the wait on the centre, 1004 for the wait on
    // the storage.
    QTest::newRow("first step, type 6") << 6 << true << 1003 << "下载图片：第一步请求超时！";
    QTest::newRow("second step, type 6") << 6 << false << 1004 << "下载图片：第二步请求超时！";
    // The signal follows the operation, the text the type.
    QTest::newRow("first step, type 2") << 2 << true << 1003 << "上传图片：第一步请求超时！";
    QTest::newRow("second step, type 9") << 9 << false << 1004 << "请求超时！";
}

void TestPictureTransfer::stalls()
{
    QFETCH(int, type);
    QFETCH(bool, firstStep);
    QFETCH(int, code);
    QFETCH(QString, text);
    QByteArray bytes;
    const QString objectId = putPicture(200000, &bytes);
    if (firstStep) {
        m_rig.scriptCentre(kDownloadPath, FakeReply::stall());
    } else {
        FakeReply stall;
        // The storage sends 50000 of about 200000 bytes and then falls silent, so the second step
        // is under way with part of the picture received when its time runs out.
        stall.stallAfter = 50000;
        m_rig.store().setPacing(objectId, stall);
        // Named by the redirect, whatever the type's body holds.
        m_rig.scriptCentre(kDownloadPath,
                           FakeReply().setStatus(302).addHeader(
                               "Location", m_rig.store().signedUrl(objectId).toUtf8()));
    }
    const QString target = m_rig.path("s.png");
    QVERIFY(writeFile(target, kOldPicture));
    HttpTransferRequest request = pictureRequest(type, target, objectId);
    // Types 2 and 9 are not the download type, so the address that setType() left cannot be relied
    // on here.
    request.url = getUrlCenterImDownloadObject();
    const PictureOutcome outcome = m_rig.download(request, true);
    QVERIFY(outcome.ended);
    // Even with type 2, the type of the uploads, a transfer begun by downloadPic() has to report
    // through the download signal.
    QVERIFY(outcome.uploads.isEmpty());
    QCOMPARE(outcome.downloads.at(0), (QVariantList { code, text, objectId }));
    QCOMPARE(fileBytes(target), QByteArray(kOldPicture));
    // The time-out's sample goes to the monitor.
    // Failed samples are uploaded at once, on their way still.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.timeoutReported(), 30000);
}

void TestPictureTransfer::slowSteadyDownload()
{
    // 2 s without progress end a step (scaled); close to 4 s of slow but
    // steady progress, within the body's deadline (2 s and a tenth of a
    // second per 8 KiB, here about 9 s), do not.
    QByteArray bytes;
    const QString objectId = putPicture(600000, &bytes);
    // 600000 bytes in portions of 24000, one every 150 ms, make about 25 portions or 3.75 s. The
    // whole is longer than one step interval, while each pause is far shorter.
    m_rig.store().setPacing(objectId, FakeReply().setThrottle(24000, 150));
    const QString target = m_rig.path("slow.png");
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.code(), 0);
    QCOMPARE(sha1(fileBytes(target)), sha1(bytes));
}

void TestPictureTransfer::answersWithinBounds_data()
{
    QTest::addColumn<QString>("operation"); // "vessa", "other": uploads; "download"
    QTest::addColumn<FakeReply>("storage"); // the storage's answer
    QTest::addColumn<int>("code"); // of a download
    QTest::addColumn<QString>("textPattern");

    // Whatever the storage answers, a step ends in its bound and its time:
    // an answer without end is cut short, one that trickles a byte every
    // three quarters of the step time-out ends at the step's deadline.
    FakeReply endless = FakeReply().setRepeatedBody(QByteArray(4096, 'a'), Q_INT64_C(1) << 40);
    // A chunked answer announces no length, so the client learns that it is too long only by
    // counting what arrives.
    endless.chunked = true;
    // With a step of 2 s a byte comes every 1.5 s. A timer that starts again at each byte would
    // never run out, so these rows end only if there is a deadline for the whole step as well.
    const int trickleMs = TimeoutScale::scaled(HttpPicFun::kStepTimeoutMs) * 3 / 4;
    // The status is 200 and the upload fails all the same, because the answer passes the 65536
    // bytes a client reads. The code column is not compared for uploads; 0 just fills it.
    QTest::newRow("vessa upload, an answer without end")
        << "vessa" << endless << 0
        << "^ERROR_CODE:200;ERROR_DES:the answer is longer than 65536 bytes url:https";
    QTest::newRow("other upload, an answer without end")
        << "other" << endless << 0
        << "^ERROR_CODE:200;ERROR_DES:the answer is longer than 65536 bytes url:https";
    // The setters work on a copy, so the endless reply shared by the other rows keeps its status
    // and speed.
    QTest::newRow("download, a 404 page without end")
        << "download" << FakeReply(endless).setStatus(404) << int(PicHttpFailed)
        << "^ERROR_CODE:404;ERROR_DES:the page is longer than 65536 bytes url:https";
    QTest::newRow("download, a 404 page trickling")
        << "download" << FakeReply(endless).setStatus(404).setThrottle(1, trickleMs)
        << int(PicSecondStepTimeout) << "^下载图片：第二步请求超时！$";
    // A real picture, so its content is no reason to fail. At one byte every 1.5 s, its roughly
    // 3000 bytes would need more than an hour.
    QTest::newRow("download, a picture trickling")
        << "download"
        << FakeReply().setBody(noisePicture(3000)).setThrottle(1, trickleMs)
        << int(PicSecondStepTimeout) << "^下载图片：第二步请求超时！$";
}

void TestPictureTransfer::answersWithinBounds()
{
    QFETCH(QString, operation);
    QFETCH(FakeReply, storage);
    QFETCH(int, code);
    QFETCH(QString, textPattern);
    const QString target = m_rig.path("bounded.png");
    QVERIFY(writeFile(target, kOldPicture));
    // These match the paths in the scripted redirect below and in the ticket of scriptTicket().
    const QString storagePath = operation == QLatin1String("download") ? "/obj" : "/up";
    m_rig.service().setReply(kPicHost, storagePath, storage);
    QElapsedTimer clock;
    clock.start();
    PictureOutcome outcome;
    if (operation == QLatin1String("download")) {
        m_rig.scriptCentre(kDownloadPath,
                           FakeReply().setStatus(302).addHeader(
                               "Location", "https://" + QByteArray(kPicHost) + "/obj?s=1"));
        outcome = m_rig.download(pictureRequest(6, target, "O1"), true);
        QCOMPARE(outcome.code(), code);
    } else {
        scriptTicket(operation == QLatin1String("vessa"));
        HttpTransferRequest request = pictureRequest(2, target, QString());
        // sizeof counts the terminating zero, which is not written to the file, hence the one
        // less.
        request.fileSize = QString::number(sizeof kOldPicture - 1);
        outcome = m_rig.upload(request, true);
    }
    QVERIFY(outcome.ended);
    QVERIFY2(QRegularExpression(textPattern).match(outcome.text()).hasMatch(),
             qPrintable(outcome.text()));
    // Within the deadline of the step: its interval, a second per 8 KiB of
    // the size stated, and room for a loaded machine.
    QVERIFY2(clock.elapsed() < TimeoutScale::scaled(HttpPicFun::kStepTimeoutMs) * 4,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(fileBytes(target), QByteArray(kOldPicture));
    QVERIFY(!QFile::exists(target + ".tmp"));
    // Of an answer without end, the storage sent little before the client went.
    const QList<FakeRequest> sent = m_rig.service().requests(kPicHost, storagePath);
    QCOMPARE(sent.size(), 1);
    // The service notices a closed connection some time after the client is gone. The list is
    // asked for anew on each turn, since the one taken above is a snapshot.
    WAIT_VERIFY(m_rig.service().requests(kPicHost, storagePath).value(0).clientAborted);
    const qint64 served = m_rig.service().requests(kPicHost, storagePath).value(0).bodyBytesSent;
    // The bound is far above the 65536 bytes a client reads, because what still sits in socket
    // buffers counts as sent.
    QVERIFY2(served < 4 * 1024 * 1024, qPrintable(QString::number(served)));
}

void TestPictureTransfer::stalledPicturesLeaveConnections()
{
    // Six pictures trickling from the storage, a byte every three quarters
    // of the step time-out, and a seventh, ordinary one from the same
    // storage at the same time: the seventh is never kept waiting for a
    // connection until its step time runs out.
    QByteArray ordinaryBytes;
    const QString ordinary = putPicture(20000, &ordinaryBytes);
    QList<HttpTransferRequest> requests;
    // QNetworkAccessManager opens at most six connections to one host at a time over HTTP/1.1, so
    // six slow transfers are enough to occupy them all if nothing is done about it.
    for (int i = 0; i < 6; ++i) {
        QByteArray bytes;
        const QString objectId = putPicture(3000, &bytes);
        m_rig.store().setPacing(
            objectId,
            FakeReply().setThrottle(1, TimeoutScale::scaled(HttpPicFun::kStepTimeoutMs) * 3 / 4));
        requests << pictureRequest(6, m_rig.path(QStringLiteral("slow%1.png").arg(i)), objectId);
    }
    // Started last, when the slow ones are already ahead of it in the queue for connections.
    requests << pictureRequest(6, m_rig.path(QStringLiteral("ordinary.png")), ordinary);

    // Keyed by object id, since the results come in no fixed order; seven entries mean that each
    // client has reported.
    QHash<QString, int> codes;
    QList<QPointer<HttpPicFun>> clients;
    for (const HttpTransferRequest &request : qAsConst(requests)) {
        auto *client = new HttpPicFun;
        for (CHttpSession *session : client->findChildren<CHttpSession *>())
            session->setTimeout(600000);
        QObject::connect(client, &HttpPicFun::signal_downloadPicDone, client,
                         [&codes](Error_Code code, const QString &, const QString &id) {
                             codes.insert(id, int(code));
                         });
        clients << client;
        client->downloadPic(request);
    }
    WAIT_VERIFY(codes.contains(ordinary));
    QCOMPARE(codes.value(ordinary), int(PicDownloaded));
    QCOMPARE(sha1(fileBytes(m_rig.path(QStringLiteral("ordinary.png")))), sha1(ordinaryBytes));
    // The trickling ones end at their deadline, all of them gone.
    WAIT_COMPARE(codes.size(), 7);
    // The first six are the trickling ones; the ordinary request was appended behind them.
    for (const HttpTransferRequest &request : qAsConst(requests).mid(0, 6))
        QCOMPARE(codes.value(request.objectId), int(PicSecondStepTimeout));
    for (const QPointer<HttpPicFun> &client : qAsConst(clients))
        WAIT_VERIFY(client.isNull());
    WAIT_COMPARE(liveReplies(), 0);
}

void TestPictureTransfer::uploadsToBothSchemes_data()
{
    QTest::addColumn<bool>("vessa");
    QTest::newRow("vessa") << true;
    QTest::newRow("other") << false;
}

void TestPictureTransfer::uploadsToBothSchemes()
{
    QFETCH(bool, vessa);
    m_rig.store().setScheme(vessa ? FakeObjectStore::Scheme::Vessa
                                  : FakeObjectStore::Scheme::Other);
    // Noise will do here, as an upload goes through without being checked for a picture.
    const QByteArray bytes = randomBytes(150000);
    const QString source = m_rig.path("up \"x\".png");
    QVERIFY(writeFile(source, bytes));
    HttpTransferRequest request = pictureRequest(2, source, QString());
    request.fileSize = QString::number(bytes.size());
    const int before = m_rig.customCount("ZorFileUpload");
    const PictureOutcome outcome = m_rig.upload(request);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.uploads.at(0).value(0).toString(), QString());
    QCOMPARE(outcome.uploads.at(0).value(1).toString(), QString("T-2"));
    const QString requestId = outcome.requestId();
    QVERIFY(!requestId.isEmpty());
    // The upload signal carries no object id, so the stored object is found through the request
    // id.
    const QString objectId = m_rig.store().objectOfRequest(requestId);
    QVERIFY(!objectId.isEmpty());
    QCOMPARE(m_rig.store().objectSha1(objectId), QString::fromLatin1(sha1(bytes)));
    // Quotes would end the part's file name early: they are left out.
    QCOMPARE(m_rig.store().uploadedFileName(objectId), QString("up x.png"));
    // With vessa the client itself tells the centre that the upload is complete. With the other
    // scheme the storage is given a callbackUri in the query, and the client sends no callback.
    QCOMPARE(m_rig.service().requests(m_rig.centreHost(), kCallbackPath).size(), vessa ? 1 : 0);
    if (!vessa) {
        // The storage reads the list's values as they are.
        const QList<FakeRequest> stored
            = m_rig.service().requests(m_rig.store().storageHost(), "/zor/upload");
        QCOMPARE(stored.size(), 1);
        // Pairs are separated by commas and each key from its value by an asterisk. The address
        // inside goes without percent-encoding, so the raw query is compared.
        QCOMPARE(stored.first().query,
                 "req_params=requestId*" + requestId
                     + ",zorAccessKeyId*FAKEACCESSKEY,userId*u1,policy*public-read,callbackUri*"
                     + "http://" + m_rig.centreHost() + "/center/im/zorCallback.do");
    }

    const auto records = m_rig.monitor().customRecords("ZorFileUpload");
    QCOMPARE(records.size(), before + 1);
    QVERIFY2(!records.last().value("Url").contains('?'), qPrintable(records.last().value("Url")));
    QCOMPARE(records.last().value("FileSize"), QString::number(bytes.size()));
    QCOMPARE(records.last().value("StatusCode"), QString("200"));
}

void TestPictureTransfer::uploadReplies_data()
{
    QTest::addColumn<QByteArray>("ticket"); // "vessa", "other" or a first reply's status
    QTest::addColumn<FakeReply>("storage");
    QTest::addColumn<FakeReply>("callback");
    QTest::addColumn<QString>("errorPattern"); // empty: success
    QTest::addColumn<QString>("logged");

    // Fills the columns of steps that a row does not get to.
    const FakeReply none;
    const FakeReply key = FakeReply::json(R"({"Key":"K1"})");
    QTest::newRow("ticket without code") << QByteArray("other") << FakeReply() << none << ""
                                         << "";
    // An upload expects a ticket and not a redirect, so a 302 is an error here, and it leads to a
    // call of ManualRefreshAuthID() on the holder.
    QTest::newRow("302 at the first step")
        << QByteArray("302") << none << none << "^ERROR_CODE:302;ERROR_DES:.* url:"
        << "CPassportLoginServer::ManualRefreshAuthID return direct.";
    QTest::newRow("480 at the first step")
        << QByteArray("480") << none << none << "^ERROR_CODE:480;ERROR_DES:"
        << "CPassportLoginServer::UserOverdue return direct.";
    QTest::newRow("code 7") << QByteArray("code7") << none << none << "^ERROR_CODE:7;ERROR_DES:"
                            << "";
    // The code has to be a JSON number: the text "0" is taken for an error, and the message shows
    // it with its quotation marks.
    QTest::newRow("code as text") << QByteArray("codetext") << none << none
                                  << "^ERROR_CODE:\"0\";ERROR_DES:" << "";
    // A status of 200 is what this storage has to answer; 201 and 204 fail although HTTP counts
    // them as successes.
    QTest::newRow("other storage, 201") << QByteArray("other") << FakeReply().setStatus(201)
                                        << none << "^ERROR_CODE:201;ERROR_DES:.* url:https"
                                        << "";
    QTest::newRow("other storage, 204") << QByteArray("other") << FakeReply().setStatus(204)
                                        << none << "^ERROR_CODE:204;ERROR_DES:" << "";
    // The callback passes the Key on as objectId, so without one there is nothing to report to the
    // centre and the upload fails.
    QTest::newRow("vessa storage, no Key")
        << QByteArray("vessa") << FakeReply::json("{}") << none << "^objectId is empty,result=\\{\\}$"
        << "";
    QTest::newRow("vessa storage, 500") << QByteArray("vessa") << FakeReply().setStatus(500)
                                        << none << "^ERROR_CODE:500;ERROR_DES:" << "";
    // The callback is judged mildly: an answer that is not JSON, or JSON without a code, still
    // passes. A code of 3 or a status of 480 fails the upload, although the storage has the file
    // by then.
    QTest::newRow("callback not JSON") << QByteArray("vessa") << key
                                       << FakeReply().setBody("done") << "" << "";
    QTest::newRow("callback without code") << QByteArray("vessa") << key << FakeReply::json("{}")
                                           << "" << "";
    QTest::newRow("callback code 3") << QByteArray("vessa") << key
                                     << FakeReply::json(R"({"code":3})")
                                     << "^vessa callback error,url=http" << "";
    QTest::newRow("callback 480") << QByteArray("vessa") << key << FakeReply().setStatus(480)
                                  << "^vessa callback error,url="
                                  << "CPassportLoginServer::UserOverdue return direct.";
}

void TestPictureTransfer::uploadReplies()
{
    QFETCH(QByteArray, ticket);
    QFETCH(FakeReply, storage);
    QFETCH(FakeReply, callback);
    QFETCH(QString, errorPattern);
    QFETCH(QString, logged);
    // The named tickets have to be tested first, as the last branch reads what remains as a
    // number: "302" becomes status 302.
    if (ticket == "vessa" || ticket == "other")
        scriptTicket(ticket == "vessa");
    else if (ticket == "code7")
        m_rig.scriptCentre(kUploadPath, FakeReply::json(R"({"code":7})"));
    else if (ticket == "codetext")
        m_rig.scriptCentre(kUploadPath, FakeReply::json(R"({"code":"0","requestId":"R"})"));
    else
        m_rig.scriptCentre(kUploadPath, FakeReply().setStatus(ticket.toInt()));
    m_rig.service().setReply(kPicHost, "/up", storage);
    m_rig.scriptCentre(kCallbackPath, callback);

    const QString source = m_rig.path("p.png");
    QVERIFY(writeFile(source, "picture"));
    HttpTransferRequest request = pictureRequest(2, source, QString());
    request.fileSize = "7";
    const PictureOutcome outcome = m_rig.upload(request);
    QVERIFY(outcome.ended);
    QVERIFY(outcome.downloads.isEmpty());
    const QVariantList result = outcome.uploads.at(0);
    QCOMPARE(result.value(1).toString(), QString("T-2"));
    if (errorPattern.isEmpty()) {
        QCOMPARE(result, (QVariantList { QString(), QString("T-2"), QString("R7") }));
    } else {
        QVERIFY2(QRegularExpression(errorPattern).match(result.value(0).toString()).hasMatch(),
                 qPrintable(result.value(0).toString()));
        // A failed upload gives back no request id, even where the ticket had named R7; the
        // transfer id comes back either way.
        QCOMPARE(result.value(2).toString(), QString());
    }
    if (!logged.isEmpty())
        QCOMPARE(m_rig.log().count(logged), 1);
}

void TestPictureTransfer::uploadValuesArriveIntact()
{
    // A size beyond 32 bits and Chinese texts reach the service as given.
    scriptTicket(true);
    m_rig.service().setReply(kPicHost, "/up", FakeReply::json(R"({"Key":"K9"})"));
    m_rig.scriptCentre(kCallbackPath, FakeReply::json(R"({"code":0})"));
    const QString source = m_rig.path("表情 1.png");
    QVERIFY(writeFile(source, "picture"));
    HttpTransferRequest request = pictureRequest(2, source, QString());
    // More than a signed 32-bit integer can hold. The file has 7 bytes, so the number that arrives
    // is the one in the request and not a measured size.
    request.fileSize = "3000000000";
    // Left as they are, the ampersand and the equals sign would end this value and begin a key
    // named u.
    request.sender = "张三&u=1";
    request.receiver = "群 一";
    const PictureOutcome outcome = m_rig.upload(request);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.uploads.at(0).value(0).toString(), QString());

    const QList<FakeRequest> first = m_rig.service().requests(m_rig.centreHost(), kUploadPath);
    QCOMPARE(first.size(), 1);
    // The encoded body is plain ASCII, so reading it as Latin-1 loses nothing; FullyDecoded then
    // turns the percent sequences back into the Chinese text.
    const QUrlQuery firstBody(QString::fromLatin1(first.at(0).body));
    QCOMPARE(firstBody.queryItemValue("fileName", QUrl::FullyDecoded), QString("表情 1.png"));
    QCOMPARE(firstBody.queryItemValue("fileSize", QUrl::FullyDecoded), QString("3000000000"));
    QCOMPARE(firstBody.queryItemValue("sender", QUrl::FullyDecoded), QString("张三&u=1"));
    QCOMPARE(firstBody.queryItemValue("receiver", QUrl::FullyDecoded), QString("群 一"));

    const QList<FakeRequest> callback
        = m_rig.service().requests(m_rig.centreHost(), kCallbackPath);
    QCOMPARE(callback.size(), 1);
    // Compared byte for byte, because here the keys do not come in alphabetical order. The name is
    // encoded as UTF-8, three bytes for each Chinese character: the first becomes %E8%A1%A8.
    QCOMPARE(callback.at(0).body,
             QByteArray("requestId=R7&fileType=temporary&objectId=K9&fileSize=3000000000"
                        "&fileName=%E8%A1%A8%E6%83%85%201.png"));
}

void TestPictureTransfer::overHttps()
{
    // Production's centre is https: the first step as well as the storage
    // go over verified TLS.
    m_rig.environment().setEnvironmentType(0);
    const QString centre = QUrl(getUrlCenterImDownloadObject()).host();
    QCOMPARE(QUrl(getUrlCenterImDownloadObject()).scheme(), QString("https"));
    // The store of the rig was installed for the centre host of type 2, so the production host
    // needs one of its own.
    FakeObjectStore store(m_rig.path("prd-store"), centre);
    store.install(&m_rig.service());
    const QByteArray bytes = noisePicture(5000);
    const QString objectId = store.putObject(bytes);
    HttpTransferRequest request = pictureRequest(6, m_rig.path("prd.png"), objectId);
    const PictureOutcome outcome = m_rig.download(request);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.code(), 0);
    QCOMPARE(fileBytes(m_rig.path("prd.png")), bytes);
    const QList<FakeRequest> sent = m_rig.service().requests(centre, kDownloadPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).scheme, QString("https"));
    // The local store is about to go out of scope, so the replies set up for it are taken from the
    // shared service while it still exists.
    m_rig.service().clearReplies();
}

void TestPictureTransfer::fromDevService()
{
    // tovane-devservice started with the demo's replies and its store: the
    // emoticon pictures of the demo come down byte for byte.
    const QString folder = m_rig.path("devservice");
    QVERIFY(QDir().mkpath(folder + "/store"));
    // A copy, as tools/run-demo takes one: uploads write into the store.
    const QDir sample(TestPaths::inBuildTree(SAMPLE_STORE));
    for (const QString &name : sample.entryList(QDir::Files))
        QVERIFY(QFile::copy(sample.filePath(name), folder + "/store/" + name));
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES), folder, &error,
                              folder + "/store"),
             qPrintable(error));

    // In the sample store the file name is the object id, which is how the expected bytes are
    // found below.
    const QString objectId = "demo-emoticon-1";
    const QString target = m_rig.path("emoticon.png");
    const PictureOutcome outcome = m_rig.download(pictureRequest(6, target, objectId));
    // Stopped before the checks, as a failing one would leave the function at once.
    devService.stop(&m_rig.service());
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.downloads.at(0), (QVariantList { 0, QString(), objectId }));
    QCOMPARE(fileBytes(target), fileBytes(TestPaths::inBuildTree(SAMPLE_STORE) + "/" + objectId));
    // fileBytes() gives an empty array for a missing file, so two missing files would compare
    // equal above; this rules that out.
    QVERIFY(fileBytes(target).startsWith("\x89PNG\r\n"));
    QVERIFY(m_rig.service().requests(m_rig.centreHost()).isEmpty());
}

TOVANE_TEST_MAIN(TestPictureTransfer, QCoreApplication)
#include "tst_picture_transfer.moc"
