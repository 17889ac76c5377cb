// The facade's picture download: the names it asks for and saves under, and
// real downloads through the transfer client against the object store of the
// service stand-in: a medal picture is fetched once per run (again after a
// failure), other kinds every time, and every result comes back unchanged.
#include "clienttestbench.h"
#include "constants/endpointregistry.h"
#include "facade/avatardownloadnames.h"
#include "facade/httpmgr.h"
#include "fakeobjectstore.h"
#include "signalrecorder.h"
#include "testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using namespace HttpTestKit;

namespace {

// Used with centreHost() to find the centre's requests in the service's record. The fetch from
// storage goes elsewhere and is not counted by downloadRequests().
const QString kAvatarDownloadPath = QStringLiteral("/center/im/downloadObject.do");
// The medal id follows directly after the colon. Tests search for the line with the id where a
// failure is expected, and for this prefix alone where no medal at all may be logged.
const QString kFailureLine
    = QStringLiteral("HttpMgr::slot_downloadAvatarFinished fail strMedalId:");

} // namespace

// A download has two steps: a request to the centre and then the fetch of the object from storage.
// The tests count requests to the centre, signals from the facade and files in the sandbox, so
// that a skipped, repeated or misplaced download shows in at least one of them.
class TestFacadeAvatar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void names_data();
    void names();

    void medalPictureFetchedOnce();
    void failedMedalPictureIsAskedAgain_data();
    void failedMedalPictureIsAskedAgain();
    void otherKindsFetchedEveryTime();
    void hostileObjectNamesStayInTheRequest_data();
    void hostileObjectNamesStayInTheRequest();
    void refusedRequestStillAnswersOnce();

private:
    QString centreHost() const { return QUrl(getUrlCenterImDownloadObject()).host(); }
    int downloadRequests() { return m_service.requests(centreHost(), kAvatarDownloadPath).size(); }
    QString path(const QString &name) const { return m_sandbox->filePath(name); }
    // Files in the sandbox, relative to it.
    QStringList sandboxFiles() const;
    // Starts one download and waits for its result.
    void download(HttpMgr *facade, const QString &objectName, const QString &savePath, int kind,
                  const QString &medalId = QStringLiteral("m1"));
    // A download of another kind run to its end: whatever an earlier call
    // would have sent has been sent by then.
    void probe(HttpMgr *facade);

    // Declared before m_service, which is a reference obtained from it during initialisation.
    ClientTestBench m_bench;
    FakeService &m_service = m_bench.environment().service();
    std::unique_ptr<QTemporaryDir> m_sandbox;
    std::unique_ptr<FakeObjectStore> m_store;
};

void TestFacadeAvatar::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestFacadeAvatar::init()
{
    m_bench.beginCase();
    // Each data row gets a new folder, so files saved by an earlier row cannot appear in
    // sandboxFiles(). The store keeps its objects in ".store" inside it and so has to be created
    // afterwards.
    m_sandbox = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<FakeObjectStore>(m_sandbox->filePath(QStringLiteral(".store")),
                                                centreHost());
    m_store->install(&m_service);
}

void TestFacadeAvatar::cleanup()
{
    QVERIFY(m_bench.endCase());
    QTRY_COMPARE_WITH_TIMEOUT(liveReplies(), 0, 30000);
    // The replies that install() put on the service are removed before the store behind them is
    // destroyed, and only after the open network replies have finished.
    m_service.clearReplies();
    m_store.reset();
}

QStringList TestFacadeAvatar::sandboxFiles() const
{
    QStringList files;
    // Hidden files are included so that a file saved under a name with a leading dot would be
    // noticed too. This also brings in the store's own folder, which the loop leaves out.
    QDirIterator it(m_sandbox->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(m_sandbox->path()).relativeFilePath(it.next());
        if (!file.startsWith(QLatin1String(".store/")))
            files.append(file);
    }
    // QDirIterator promises no particular order, so the names are sorted to compare with fixed
    // lists.
    files.sort();
    return files;
}

void TestFacadeAvatar::download(HttpMgr *facade, const QString &objectName, const QString &savePath,
                                int kind, const QString &medalId)
{
    // The recorder is new for each call and counts only this call's signal, whatever the facade
    // emitted before. A medal picture that was already fetched gives no signal, so such a call
    // must not go through here: the wait would time out.
    const SignalRecorder results(facade);
    facade->downloadAvatar(QStringLiteral("tag1"), objectName, savePath, kind,
                           QStringLiteral("tag2"), false, medalId);
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(liveReplies(), 0, 30000);
}

void TestFacadeAvatar::probe(HttpMgr *facade)
{
    // Each probe adds one request, one signal and the file probe.jpg, which the caller has to
    // include in its counts. Kind 5 is used because it is sent every time.
    m_store->putObject(QStringLiteral("probe"), "P");
    download(facade, QStringLiteral("probe"), path(QStringLiteral("probe")), 5);
}

void TestFacadeAvatar::names_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("savedAs");

    const QString head = QStringLiteral("/home/u/pictures/head");
    // The object id is the name up to its last dot. A thumbnail's file name is the whole name plus
    // ".120x120" and the extension, so "a.b.png" gives "a.b.png.120x120.png". Without a dot the
    // extension is jpg, which makes "abc.120x120.jpg".
    QTest::newRow("no dot, thumbnail") << "abc" << true << head << "abc"
                                       << "abc.120x120.jpg" << head + ".jpg";
    QTest::newRow("no dot") << "abc" << false << head << "abc"
                            << "abc.jpg" << head + ".jpg";
    QTest::newRow("two dots, thumbnail") << "a.b.png" << true << head << "a.b"
                                         << "a.b.png.120x120.png" << head + ".jpg";
    QTest::newRow("two dots") << "a.b.png" << false << head << "a.b"
                              << "a.b.png" << head + ".jpg";
    // Only a dot in the last part of the path counts as an extension; taking the one in ".local"
    // would leave the file without a suffix.
    QTest::newRow("a dot only in a folder name gets .jpg")
        << "abc" << false << "/home/u/.local/share/Tovane/medal/m1"
        << "abc"
        << "abc.jpg"
        << "/home/u/.local/share/Tovane/medal/m1.jpg";
    QTest::newRow("a dot in the file name stays")
        << "abc" << false << "/home/u/.local/share/Tovane/medal/m1.png"
        << "abc"
        << "abc.jpg"
        << "/home/u/.local/share/Tovane/medal/m1.png";
    QTest::newRow("separators and .. go into the names only")
        << "../../etc/x.png" << false << head << "../../etc/x"
        << "../../etc/x.png" << head + ".jpg";
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b.png");
    // left(3) is "a", NUL and "b": the id keeps what follows the NUL, where a conversion through a
    // C string would stop after "a".
    QTest::newRow("NUL") << withNul << false << head << withNul.left(3) << withNul << head + ".jpg";
    const QString huge(1 << 20, QLatin1Char('x'));
    QTest::newRow("1 MB") << huge + ".png" << true << head << huge << huge + ".png.120x120.png"
                          << head + ".jpg";
}

void TestFacadeAvatar::names()
{
    QFETCH(QString, objectName);
    QFETCH(bool, thumbnail);
    QFETCH(QString, savePath);
    QFETCH(QString, objectId);
    QFETCH(QString, fileName);
    QFETCH(QString, savedAs);

    const AvatarDownloadNames names = AvatarDownloadNames::of(objectName, thumbnail, savePath);
    QCOMPARE(names.objectId, objectId);
    QCOMPARE(names.fileName, fileName);
    QCOMPARE(names.savePath, savedAs);
}

// Kind 6 with x1.png twice: one download, one signal, the result unchanged.
void TestFacadeAvatar::medalPictureFetchedOnce()
{
    // Stored without the extension, because the request for "x1.png" asks for the object id "x1".
    m_store->putObject(QStringLiteral("x1"), "PNG-1");
    HttpMgr facade;
    const SignalRecorder results(&facade);
    download(&facade, QStringLiteral("x1.png"), path(QStringLiteral("m1")), 6);
    // Called directly and not through download(), which would wait for a signal that this repeated
    // call must not give. The different save path would leave a second file if the picture were
    // fetched again.
    facade.downloadAvatar(QStringLiteral("tag1"), QStringLiteral("x1.png"),
                          path(QStringLiteral("m1-again")), 6, QStringLiteral("tag2"), false,
                          QStringLiteral("m1"));
    probe(&facade);

    // The second call sent nothing and said nothing; the probe did both.
    QCOMPARE(downloadRequests(), 2);
    QCOMPARE(results.count(), 2);
    // The second signal has the probe's kind 5, so it did not come from the repeated medal call.
    QCOMPARE(results.emissions().at(1).arguments.first().value<HttpResponseData>().requestKind, 5);
    const HttpResponseData data
        = results.emissions().first().arguments.first().value<HttpResponseData>();
    QCOMPARE(data.errorMsg, QString());
    QCOMPARE(data.transferId, QStringLiteral("tag1"));
    QCOMPARE(data.requestKind, 6);
    QCOMPARE(data.context1, QStringLiteral("tag2"));
    QCOMPARE(data.context2, QStringLiteral("m1"));
    QCOMPARE(sandboxFiles(), QStringList({ "m1.jpg", "probe.jpg" }));
    QFile saved(path(QStringLiteral("m1.jpg")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("PNG-1"));
    const FakeRequest request = m_service.requests(centreHost(), kAvatarDownloadPath).first();
    QVERIFY2(request.query.contains(QLatin1String("objectId=x1")), qPrintable(request.query));
    QVERIFY2(request.query.contains(QLatin1String("fileName=x1.png")), qPrintable(request.query));
    QCOMPARE(m_bench.log().count(kFailureLine), 0);
}

void TestFacadeAvatar::failedMedalPictureIsAskedAgain_data()
{
    QTest::addColumn<bool>("atFirstStep");
    // The centre refuses, and the result names no object; or storage has none.
    QTest::newRow("first step fails") << true;
    QTest::newRow("storage has no such object") << false;
}

// After a failed kind-6 download the log names the medal and a third call
// downloads again.
void TestFacadeAvatar::failedMedalPictureIsAskedAgain()
{
    QFETCH(bool, atFirstStep);
    if (atFirstStep) {
        // The store's own reply is taken away first, so that the queued 500 is what the centre
        // answers.
        m_service.removeReply(centreHost(), kAvatarDownloadPath);
        m_service.queueReply(centreHost(), kAvatarDownloadPath, FakeReply().setStatus(500));
    }
    HttpMgr facade;
    const SignalRecorder results(&facade);
    download(&facade, QStringLiteral("x1.png"), path(QStringLiteral("m1")), 6,
             QStringLiteral("medal-7"));
    QCOMPARE(results.count(), 1);
    const HttpResponseData failed
        = results.emissions().first().arguments.first().value<HttpResponseData>();
    QVERIFY(!failed.errorMsg.isEmpty());
    QCOMPARE(failed.context2, QStringLiteral("medal-7"));
    QCOMPARE(m_bench.log().count(kFailureLine + QStringLiteral("medal-7")), 1);

    // Puts the store's reply back for the next attempt. In the other row it was never removed, and
    // adding the object is enough.
    if (atFirstStep)
        m_store->install(&m_service);
    m_store->putObject(QStringLiteral("x1"), "PNG-1");
    download(&facade, QStringLiteral("x1.png"), path(QStringLiteral("m1")), 6,
             QStringLiteral("medal-7"));
    // One request for the failed attempt and one for the repeat: a failure must not mark the medal
    // as fetched.
    QCOMPARE(downloadRequests(), 2);
    QCOMPARE(results.count(), 2);
    QCOMPARE(results.emissions().at(1).arguments.first().value<HttpResponseData>().errorMsg,
             QString());
    QCOMPARE(sandboxFiles(), QStringList { "m1.jpg" });
}

// Kind 5 twice sends twice; a failure of another kind is relayed without a
// log line.
void TestFacadeAvatar::otherKindsFetchedEveryTime()
{
    m_store->putObject(QStringLiteral("x1"), "PNG-1");
    HttpMgr facade;
    const SignalRecorder results(&facade);
    download(&facade, QStringLiteral("x1.png"), path(QStringLiteral("a")), 5);
    // This save path already has an extension and keeps it, while "a" is saved as "a.jpg".
    download(&facade, QStringLiteral("x1.png"), path(QStringLiteral("b.png")), 5);
    download(&facade, QStringLiteral("absent.png"), path(QStringLiteral("c")), 5);

    QCOMPARE(downloadRequests(), 3);
    QCOMPARE(results.count(), 3);
    const HttpResponseData failed
        = results.emissions().at(2).arguments.first().value<HttpResponseData>();
    QVERIFY(!failed.errorMsg.isEmpty());
    QCOMPARE(failed.requestKind, 5);
    // The failed result names the object by its id, without the ".png" that was asked for.
    QCOMPARE(failed.fileUrl, QStringLiteral("absent"));
    QCOMPARE(sandboxFiles(), QStringList({ "a.jpg", "b.png" }));
    QCOMPARE(m_bench.log().count(kFailureLine), 0);
}

void TestFacadeAvatar::hostileObjectNamesStayInTheRequest_data()
{
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<bool>("stored"); // the store can keep an object of that name
    // The stand-in takes no request line of a megabyte: that one fails on the way.
    QTest::addColumn<bool>("arrives");
    QTest::newRow("separators and ..") << QStringLiteral("../../escape") << true << true;
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false << true;
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('x')) << false << false;
}

// The object's name goes into the request; the file lands at the caller's
// save path and nowhere else.
void TestFacadeAvatar::hostileObjectNamesStayInTheRequest()
{
    QFETCH(QString, objectId);
    QFETCH(bool, stored);
    QFETCH(bool, arrives);
    if (stored)
        m_store->putObject(objectId, "BYTES");
    HttpMgr facade;
    const SignalRecorder results(&facade);
    // The added ".png" is taken off again when the id is formed, so the request should carry
    // objectId exactly as given. The save path is fixed and owes nothing to that name.
    download(&facade, objectId + QStringLiteral(".png"), path(QStringLiteral("saved")), 5);

    QCOMPARE(results.count(), 1);
    const HttpResponseData data
        = results.emissions().first().arguments.first().value<HttpResponseData>();
    // The download succeeds exactly when the store holds the object. The NUL row does reach the
    // centre but finds nothing to fetch.
    QCOMPARE(data.errorMsg.isEmpty(), stored);
    QCOMPARE(sandboxFiles(), stored ? QStringList { "saved.jpg" } : QStringList());
    const QList<FakeRequest> requests = m_service.requests(centreHost(), kAvatarDownloadPath);
    QCOMPARE(requests.size(), arrives ? 1 : 0);
    if (arrives)
        QCOMPARE(QUrlQuery(requests.first().query)
                     .queryItemValue(QStringLiteral("objectId"), QUrl::FullyDecoded),
                 objectId);
}

// A request the transfer client turns down at once still gives one signal;
// a medal picture so refused may be asked again.
void TestFacadeAvatar::refusedRequestStillAnswersOnce()
{
    HttpMgr facade;
    const SignalRecorder results(&facade);
    // Nothing stands before the dot in ".png", so no object id is left to ask for. The second
    // round shows that the refusal was not remembered as a fetched medal, which would make the
    // call silent and let the wait time out.
    for (int i = 0; i < 2; ++i) {
        facade.downloadAvatar(QStringLiteral("tag1"), QStringLiteral(".png"),
                              path(QStringLiteral("m1")), 6, QStringLiteral("tag2"), false,
                              QStringLiteral("m1"));
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), i + 1, 30000);
    }
    // Both calls were turned down before anything was sent, yet each one still logs its own
    // failure line with the medal id.
    QCOMPARE(downloadRequests(), 0);
    const HttpResponseData data
        = results.emissions().first().arguments.first().value<HttpResponseData>();
    QCOMPARE(data.errorMsg, QStringLiteral("error Parameter!"));
    QCOMPARE(data.requestKind, 6);
    QCOMPARE(data.context2, QStringLiteral("m1"));
    QCOMPARE(m_bench.log().count(kFailureLine + QStringLiteral("m1")), 2);
    QCOMPARE(sandboxFiles(), QStringList());
}

TOVANE_TEST_MAIN(TestFacadeAvatar, QCoreApplication)
#include "tst_facade_avatar.moc"
