// The face engine's scans on the synthetic camera with a scripted face
// library, ending in the compare request at the service stand-in.
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "engine/tovanefacedetect.h"
#include "facecase.h"
#include "face/httpfacedetect.h"
#include "httptestkit.h"
#include "library/tovanefacedetectdll.h"
#include "logprobe.h"
#include "scriptedfacelibrary.h"
#include "settings/usersettingdata.h"
#include "testcameras.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

using namespace FaceCase;
using namespace HttpTestKit;

namespace {


// Brings the settings file to the same state before each test: the service keys present, no "face"
// key left over. The keys have to be the constants that compareRoute() checks against, or the
// service would answer with "ids" and "sign" problems.
void writeFaceKeys()
{
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    // Removing a group takes its child keys with it, so scores and a confidence written by a
    // thresholds() row do not reach the next test.
    settings.remove(QStringLiteral("face"));
    settings.setValue(QStringLiteral("serviceKeys/faceAppId"), kAppId);
    settings.setValue(QStringLiteral("serviceKeys/faceAppSecret"), kKey);
    settings.setValue(QStringLiteral("serviceKeys/faceGroupId"), kGroupId);
    // Puts the values on disk now, before the engine looks for them in the file.
    settings.sync();
}

// The face service's group compare, as strict as the real one about the
// request: what is wrong goes back in "msg"; the picture's size comes back
// as the request id.
FakeReply compareRoute(const FakeRequest &request)
{
    // Problems are gathered rather than returned at the first one, so a failed comparison of "msg"
    // in a test names everything that was wrong with the request.
    QStringList problems;
    if (request.method != "POST")
        problems << "method";
    if (request.header("Content-Type") != "application/json;charset=UTF-8")
        problems << "content type";
    if (request.header("Content-Length").toInt() != request.body.size())
        problems << "content length";
    // The styled writer: keys in order, three blanks per level.
    const QByteArray &body = request.body;
    // The blanks after the line break are part of each key and set the level: "sign" with three
    // blanks is the object, "sign" with six the value inside it, so one cannot be taken for the
    // other. livenessScene is listed with its value because that is fixed; the other values are
    // checked after parsing.
    const QList<QByteArray> keys { "\n   \"appId\" : ",      "\n   \"compareInGroup\" : {",
                                   "\n      \"ctfno\" : ",   "\n      \"fileData\" : ",
                                   "\n      \"groupId\" : ", "\n      \"livenessScene\" : 2",
                                   "\n   \"sign\" : {",      "\n      \"nonce\" : ",
                                   "\n      \"sign\" : ",    "\n      \"timestamp\" : " };
    // Each search begins where the last match ended, so a key that is present but too early counts
    // as missing. That is what enforces the order, which the parsed QJsonObject below no longer
    // shows.
    int at = 0;
    for (const QByteArray &key : keys) {
        const int found = body.indexOf(key, at);
        if (found < 0) {
            // After a miss the position says nothing about the keys that follow, so only the first
            // missing key is reported.
            problems << QString::fromLatin1(key.trimmed());
            break;
        }
        at = found + key.size();
    }
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    const QJsonObject order = root.value("compareInGroup").toObject();
    const QJsonObject sign = root.value("sign").toObject();
    if (root.value("appId").toString() != kAppId || order.value("groupId").toString() != kGroupId)
        problems << "ids";
    if (order.value("livenessScene").toInt() != 2)
        problems << "scene";
    // Read through a variant as 64 bits, since toInt() falls back to 0 for a number that does not
    // fit an int.
    const qint64 timestamp = sign.value("timestamp").toVariant().toLongLong();
    // A timestamp sent as a quoted string would convert to the same number, hence the separate
    // test for a JSON number. The signature is then made again from the timestamp and nonce of
    // this very request, so a request that signs one pair and sends another is caught.
    if (!sign.value("timestamp").isDouble()
        || sign.value("sign").toString()
            != HttpFaceDetect::makeSign(kAppId, kKey, timestamp, sign.value("nonce").toString()))
        problems << "sign";
    // Stays null when the data cannot be decoded; the request id then begins with "0x0".
    QImage picture;
    if (!picture.loadFromData(QByteArray::fromBase64(order.value("fileData").toString().toLatin1()),
                              "JPG"))
        problems << "picture";
    // A 40 by 48 picture sent for u1001 gives the request id "40x48:u1001", so a test can tell
    // which picture arrived without keeping it. The confidence is sent even when there are
    // problems; only the status, 0 or 4003, and "msg" tell the two cases apart.
    QJsonObject reply { { "status", problems.isEmpty() ? 0 : 4003 },
                        { "msg",
                          problems.isEmpty() ? QStringLiteral("match") : problems.join(',') },
                        { "requestId",
                          QStringLiteral("%1x%2:%3")
                              .arg(picture.width())
                              .arg(picture.height())
                              .arg(order.value("ctfno").toString()) },
                        { "data", QJsonObject { { "confidence", 0.93 } } } };
    return FakeReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// One engine with its scripted library and camera; every signal and library
// call lands in one ordered list of events.
struct Scan
{
    // Installs the camera and ties the script to the event list before the engine exists, so that
    // calls made during its construction would be listed too. The script keeps a pointer to a
    // member and the slots capture this, so a Scan has to stay where it was built; its unique_ptr
    // and its own destructor rule out copying and moving.
    explicit Scan(const QString &cameraSpec = TestCameras::kGenerated)
        : script(std::make_shared<ScriptedFaceLibrary::Script>())
        , camera(std::make_shared<TestCameras::Record>())
    {
        TestCameras::install(cameraSpec, camera);
        script->events = &events;
        engine = std::make_unique<TovaneFaceDetect>(std::make_unique<ScriptedFaceLibrary>(script));
        TovaneFaceDetect *e = engine.get();
        // Connected without a receiver object, these slots run directly inside the emit. That
        // keeps signals and library calls in the order in which they happened. A bool is written
        // as a number, so success reads "camera:1".
        QObject::connect(e, &TovaneFaceDetect::signal_initCameraResult,
                         [this](bool ok) { events << QStringLiteral("camera:%1").arg(ok); });
        QObject::connect(e, &TovaneFaceDetect::signal_initModels, [this](int type, bool ok) {
            events << QStringLiteral("models:%1,%2").arg(type).arg(ok);
        });
        // The preview is stored before onCatch runs, so the callback gets 1 for the first one. It
        // runs in the middle of the engine's step: a stopScan() made there takes effect while that
        // step is still under way. The three scores are kept as one sum per preview.
        QObject::connect(e, &TovaneFaceDetect::signal_sendCatchImage,
                         [this](int angle, int clarity, int bright, const QImage &img, int status) {
                             events << QStringLiteral("catch:%1").arg(status);
                             scores << (angle + clarity + bright);
                             previews << img;
                             if (onCatch)
                                 onCatch(previews.size());
                         });
        QObject::connect(e, &TovaneFaceDetect::singal_checkEyeStation,
                         [this](bool ok) { events << QStringLiteral("eye:%1").arg(ok); });
        QObject::connect(e, &TovaneFaceDetect::singal_capturePicture,
                         [this](bool ok) { events << QStringLiteral("capture:%1").arg(ok); });
        QObject::connect(e, &TovaneFaceDetect::signal_faceUpdateFinished,
                         [this](bool ok, const QImage &img) {
                             events << QStringLiteral("update:%1").arg(ok);
                             picture = img;
                         });
        QObject::connect(e, &TovaneFaceDetect::sign_TovaneFaceDetect_compareingroupFinish,
                         [this](bool ok, int code, const QString &msg, const QString &id, float c,
                                float minimum) {
                             // The tests read this list by position: 0 success, 1 code, 2 message,
                             // 3 request id, 4 confidence, 5 the minimum confidence.
                             events << QStringLiteral("compare:%1").arg(ok);
                             compare = { ok, code, msg, id, c, minimum };
                         });
    }
    ~Scan() { TestCameras::remove(); }

    // The events that are signals (library calls left out).
    QStringList signalEvents() const
    {
        QStringList found;
        for (const QString &event : events) {
            // A signal is written as a name, a colon and its values. Library calls have no colon,
            // or carry their arguments in brackets as in "FaceActionLiveDetect(3,100)", and the
            // bracket test keeps those out whatever the arguments hold.
            if (event.contains(QLatin1Char(':')) && !event.contains(QLatin1Char('(')))
                found << event;
        }
        return found;
    }
    // Either outcome counts, so a failed compare ends the wait at once and shows up in the checks
    // after it instead of as a timeout.
    bool compareFinished() const
    {
        return events.contains(QStringLiteral("compare:1"))
            || events.contains(QStringLiteral("compare:0"));
    }
    // The search covers all levels below the engine, because a reply is by default a child of its
    // access manager. A reply counts until it is deleted, not just until it has finished.
    int pendingReplies() const { return engine->findChildren<QNetworkReply *>().size(); }

    std::shared_ptr<ScriptedFaceLibrary::Script> script;
    std::shared_ptr<TestCameras::Record> camera;
    std::unique_ptr<TovaneFaceDetect> engine;
    QStringList events;
    QList<int> scores;
    QList<QImage> previews;
    QImage picture;
    QVariantList compare;
    // Called in every preview signal with the number of previews so far.
    std::function<void(int)> onCatch;
};

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and each data row. The service and the log are shared by the whole run, which is why init()
// resets them.
class TestFaceEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginScan();
    void cameraStart_data();
    void cameraStart();
    void modelLoadingFailure_data();
    void modelLoadingFailure();
    void modelsLoadOncePerProcess();
    void eyeActionInTheFirstStep();
    void stopDuringTheEyePhase();
    void stopBeforeAScanHasNoEffect();
    void enrolment();
    void scanRequestDuringAScanRefused();
    void releaseDuringAScan();
    void thresholds_data();
    void thresholds();
    void savedPicture();
    void ourLibraryEnrolsTheDrawnFace_data();
    void ourLibraryEnrolsTheDrawnFace();

private:
    QUrl compareUrl() const { return QUrl(getUrlFrpmRecognitionCompareingroup()); }
    // Looks for the same host and path under which init() registers compareRoute().
    QList<FakeRequest> compareRequests()
    {
        return m_environment.service().requests(compareUrl().host(), compareUrl().path());
    }

    Environment m_environment;
    LogProbe m_log;
};

void TestFaceEngine::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    const QString logPath
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    // The probe reads the file that the log is started on here, so both must be given the same
    // path.
    startLog(m_environment.context(), logPath);
    m_log.setPath(logPath);
    m_environment.setEnvironmentType(2);
}

void TestFaceEngine::init()
{
    // Comes before any engine is built, so a test may still change or delete the file, as
    // thresholds() does.
    writeFaceKeys();
    m_environment.service().clearReplies();
    m_environment.service().setResponder(compareUrl().host(), compareUrl().path(), compareRoute);
    m_environment.service().clearLog();
    // Counting starts at this mark: enrolment() expects none of a line that loginScan() has
    // already caused once in the same log file.
    m_log.mark();
}

void TestFaceEngine::cleanup()
{
    // Also covers the tests that install a camera without a Scan, and runs when a failed check has
    // left the test early.
    TestCameras::remove();
}

// A whole login scan. The third eye check succeeds and that step already adds a first frame; the
// fourth step adds the second, and the fifth finds the face complete. That makes five previews,
// three with status 0 and two with status 1, but only two added frames.
void TestFaceEngine::loginScan()
{
    Scan scan;
    scan.script->eyeOnCall = 3;
    scan.script->addsBeforeFace = 2;
    // Returns when the scan is over, having handled queued events between the steps. The compare
    // request is answered later and needs the event loop, hence the waiting check further down.
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1001"), QString(), false);
    // The scan has ended; the compare result comes later.
    QVERIFY(!scan.camera->open);
    QTRY_VERIFY_WITH_TIMEOUT(scan.compareFinished(), 30000);
    QCOMPARE(scan.signalEvents(),
             (QStringList { "camera:1", "models:0,1", "catch:0", "catch:0", "catch:0", "eye:1",
                            "catch:1", "catch:1", "capture:1", "compare:1" }));
    QCOMPARE(scan.scores, (QList<int> { 30, 30, 30, 30, 30 }));
    for (const QImage &preview : qAsConst(scan.previews))
        QCOMPARE(preview.size(), QSize(320, 240));
    // The service found everything in order and saw the library's picture.
    QCOMPARE(scan.compare.value(2).toString(), QStringLiteral("match"));
    QCOMPARE(scan.compare.value(0).toBool(), true);
    QCOMPARE(scan.compare.value(1).toInt(), 0);
    // 40x48 is the size of the face picture from the library; the camera's frames are 320x240, so
    // an upload of the whole frame would show here.
    QCOMPARE(scan.compare.value(3).toString(), QStringLiteral("40x48:u1001"));
    QCOMPARE(scan.compare.value(4).toFloat(), 0.93f);
    // The default minimum, since writeFaceKeys() removed any face/confidence.
    QCOMPARE(scan.compare.value(5).toFloat(), 0.5f);
    QCOMPARE(compareRequests().size(), 1);
    // Three calls for an action on the third: once the eye action is seen, the check is not made
    // again.
    QCOMPARE(scan.script->count("FaceActionLiveDetect(3,100)"), 3);
    QCOMPARE(scan.script->count("MultiFrameFaceAdd"), 2);
    QCOMPARE(m_log.count(QStringLiteral("entry funTovaneFaceDetect_checkEyeStation true")), 1);
    // Deletion of the reply may need another turn of the event loop, so this waits instead of
    // checking once.
    QTRY_COMPARE(scan.pendingReplies(), 0);
}

// The last column lists the devices that were really opened, by their place in the spec. A busy
// one refuses and is not listed; a dark one opens, gives no frames and is listed before the engine
// moves on, so "Dark=dark;Front=generated" gives 0, 1. A screen recorder is passed over without
// being opened but still takes up an index, so the camera behind it is 1.
void TestFaceEngine::cameraStart_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QList<int>>("triedIndexes");

    QTest::newRow("none") << "synthetic:" << false << QList<int>();
    QTest::newRow("only a screen recorder")
        << "synthetic:screen-capture-recorder=generated" << false << QList<int>();
    QTest::newRow("a screen recorder, then a camera")
        << "synthetic:screen-capture-recorder=generated;Front=generated" << true
        << QList<int> { 1 };
    QTest::newRow("first busy, second opened")
        << "synthetic:Busy=busy;Front=generated" << true << QList<int> { 1 };
    QTest::newRow("first without frames")
        << "synthetic:Dark=dark;Front=generated" << true << QList<int> { 0, 1 };
    QTest::newRow("all busy") << "synthetic:A=busy;B=busy" << false << QList<int>();
}

void TestFaceEngine::cameraStart()
{
    QFETCH(QString, spec);
    QFETCH(bool, opened);
    QFETCH(QList<int>, triedIndexes);

    Scan scan(spec);
    // With 0 the scripted library reports no eye action, so the scan stays in the eye phase until
    // something stops it, here the first preview. Rows without a usable camera end before any
    // preview.
    scan.script->eyeOnCall = 0;
    scan.onCatch = [](int) { TovaneFaceDetect::stopScan(); };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    QCOMPARE(scan.camera->openedIndexes, triedIndexes);
    QVERIFY(!scan.camera->open);
    if (opened) {
        QCOMPARE(scan.signalEvents(), (QStringList { "camera:1", "models:0,1", "catch:0" }));
    } else {
        // No camera: no models are loaded either.
        QCOMPARE(scan.events, QStringList { "camera:0" });
        // Which of the two lines appears depends on the row; the sum asks for exactly one of them,
        // written once.
        const int lines = m_log.count(QStringLiteral("TovaneFaceDetect_initCamera() no cam"))
            + m_log.count(QStringLiteral("Can not open camera or is used by another app."));
        QCOMPARE(lines, 1);
    }
}

void TestFaceEngine::modelLoadingFailure_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("line");

    QTest::newRow("FaceDetectInit") << "FaceDetectInit"
                                    << "FaceDetectInit result:-3";
    QTest::newRow("FaceActionLiveInit") << "FaceActionLiveInit"
                                        << "FaceActionLiveInit result:-3";
    QTest::newRow("MultiFrameFaceInit") << "MultiFrameFaceInit"
                                        << "MultiFrameFaceInit result:-3";
}

// Lets one of the three loading calls return -3. The camera is already open when the models are
// loaded, so the failure has to close it again, and no preview may follow.
void TestFaceEngine::modelLoadingFailure()
{
    QFETCH(QString, failing);
    QFETCH(QString, line);

    Scan scan;
    scan.script->faceDetectInit = failing == QLatin1String("FaceDetectInit") ? -3 : 0;
    scan.script->actionLiveInit = failing == QLatin1String("FaceActionLiveInit") ? -3 : 0;
    scan.script->multiFrameInit = failing == QLatin1String("MultiFrameFaceInit") ? -3 : 0;
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    QCOMPARE(scan.signalEvents(), (QStringList { "camera:1", "models:0,0" }));
    QCOMPARE(scan.camera->opens, 1);
    QVERIFY(!scan.camera->open);
    // The failing call is the last one made: with FaceActionLiveInit failing, MultiFrameFaceInit
    // is not attempted, and the model already loaded is not released at this point.
    QCOMPARE(scan.script->calls.last(), failing);
    QCOMPARE(m_log.count(QStringLiteral("exit TovaneFaceDetect_initModels() ") + line), 1);
    QCOMPARE(scan.script->modelDirs.first(), scan.engine->modelDirectory());

    // The next scan loads all three.
    scan.script->faceDetectInit = scan.script->actionLiveInit = scan.script->multiFrameInit = 0;
    // Emptied so that the first three entries belong to the second scan. All three loads are
    // expected again, including those that succeeded before the failure.
    scan.script->calls.clear();
    scan.script->eyeOnCall = 0;
    scan.events.clear();
    scan.onCatch = [](int) { TovaneFaceDetect::stopScan(); };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    QCOMPARE(scan.script->calls.mid(0, 3),
             (QStringList { "FaceDetectInit", "FaceActionLiveInit", "MultiFrameFaceInit" }));
    QCOMPARE(scan.signalEvents(), (QStringList { "camera:1", "models:0,1", "catch:0" }));
}

// Two scans on one engine. The second finds the models loaded and makes no library call for them,
// yet still sends "models:0,1", so a listener gets its answer for each scan.
void TestFaceEngine::modelsLoadOncePerProcess()
{
    Scan scan;
    scan.onCatch = [](int) { TovaneFaceDetect::stopScan(); };
    scan.engine->beginFaceDetectUpdate(QStringLiteral("u1"), QString(), false);
    QCOMPARE(scan.script->count("FaceDetectInit"), 1);
    scan.engine->beginFaceDetectUpdate(QStringLiteral("u1"), QString(), false);
    QCOMPARE(scan.script->count("FaceDetectInit"), 1);
    QCOMPARE(m_log.count(QStringLiteral("exit TovaneFaceDetect_initModels() Already success.")), 1);
    QCOMPARE(scan.signalEvents().count("models:0,1"), 2);
}

void TestFaceEngine::eyeActionInTheFirstStep()
{
    Scan scan;
    scan.script->eyeOnCall = 1;
    // More frames than the scan will add before it is stopped, so the face does not complete and
    // no capture mixes into the events.
    scan.script->addsBeforeFace = 100;
    scan.onCatch = [](int previews) {
        if (previews == 2)
            TovaneFaceDetect::stopScan();
    };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    const int first = scan.events.indexOf("catch:0");
    // The step that sees the eye action goes straight on to the face phase: it resets the action
    // check, reports the eye, and adds a frame before the next preview.
    QCOMPARE(scan.events.mid(first, 7),
             (QStringList { "catch:0", "FaceActionLiveDetect(3,100)", "FaceActionLiveReset",
                            "eye:1", "MultiFrameFaceGet", "MultiFrameFaceAdd", "catch:1" }));
    // The frame added is the step's second capture, not the one checked.
    QCOMPARE(scan.script->added.size(), 2);
    // Can tell the two captures apart because the generated frames differ from one to the next.
    QVERIFY(scan.script->added.first().data != scan.script->detected.first().data);
}

// A scan stopped before the face phase must close the camera once, take no picture and send
// nothing.
void TestFaceEngine::stopDuringTheEyePhase()
{
    Scan scan;
    scan.script->eyeOnCall = 0;
    scan.onCatch = [](int previews) {
        if (previews == 3)
            TovaneFaceDetect::stopScan();
    };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    QCOMPARE(scan.previews.size(), 3);
    QVERIFY(!scan.camera->open);
    QCOMPARE(scan.camera->closes, 1);
    QVERIFY(!scan.events.contains("capture:1"));
    QCOMPARE(scan.pendingReplies(), 0);
    // False here, but still true right after a scan that got its picture, as the next test shows;
    // so it does not simply mean that the camera is running.
    QVERIFY(!TovaneFaceDetect::isCapturing());
    // Gives anything already queued a chance to run, so that the missing compare result means
    // something.
    QCoreApplication::processEvents();
    QVERIFY(!scan.compareFinished());
}

// stopScan() is static and so not tied to one engine or scan; starting a scan has to clear an
// earlier stop. Many tests here end with a stop, and the scans after them rely on this rule.
void TestFaceEngine::stopBeforeAScanHasNoEffect()
{
    Scan scan;
    TovaneFaceDetect::stopScan();
    scan.engine->beginFaceDetectLogin(QStringLiteral("u2"), QString(), false);
    QVERIFY(scan.events.contains("capture:1"));
    QVERIFY(TovaneFaceDetect::isCapturing());
    QTRY_VERIFY_WITH_TIMEOUT(scan.compareFinished(), 30000);
    QCOMPARE(scan.compare.value(0).toBool(), true);
}

// The same two phases as a login, but the picture is handed over in a signal instead of being
// sent. The second eye check succeeds and adds the one frame needed; the third step, with the only
// "catch:1", finds the face.
void TestFaceEngine::enrolment()
{
    Scan scan;
    scan.script->eyeOnCall = 2;
    scan.script->addsBeforeFace = 1;
    scan.engine->beginFaceDetectUpdate(QStringLiteral("u3"), QString(), false);
    QCOMPARE(scan.signalEvents(),
             (QStringList { "camera:1", "models:0,1", "catch:0", "catch:0", "eye:1", "catch:1",
                            "capture:1", "update:1" }));
    QCOMPARE(scan.picture.size(), QSize(40, 48));
    // The three channels differ, so swapped red and blue would show.
    QCOMPARE(scan.picture.pixel(5, 5), qRgb(200, 120, 40));
    QVERIFY(!scan.camera->open);
    // Nothing is sent.
    QCOMPARE(scan.pendingReplies(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!scan.compareFinished());
    // The eye signal is sent in both kinds of scan, but this line is logged for a login only.
    QCOMPARE(m_log.count(QStringLiteral("entry funTovaneFaceDetect_checkEyeStation true")), 0);
    QCOMPARE(m_log.count(QStringLiteral("entry fun TovaneFaceDetect::beginFaceDetectUpdate() u3")),
             1);
}

// The scan handles events between its steps, so a second request can arrive while the first is
// still on the stack. It has to be refused before it touches the camera, the log's entry line or
// the running scan.
void TestFaceEngine::scanRequestDuringAScanRefused()
{
    Scan scan;
    scan.script->eyeOnCall = 0;
    TovaneFaceDetect *engine = scan.engine.get();
    scan.onCatch = [engine](int previews) {
        // Queued as the worker's requests are: they run between two steps.
        if (previews == 2)
            QMetaObject::invokeMethod(
                engine,
                [engine] { engine->beginFaceDetectLogin(QStringLiteral("u9"), QString(), true); },
                Qt::QueuedConnection);
        // Queued too, so it runs after the fourth step and before a fifth preview. Four previews
        // in all also show that the refused request in between neither ended nor restarted the
        // scan.
        if (previews == 4)
            QMetaObject::invokeMethod(
                engine, [] { TovaneFaceDetect::stopScan(); }, Qt::QueuedConnection);
    };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u8"), QString(), false);
    QCOMPARE(scan.previews.size(), 4);
    QCOMPARE(scan.signalEvents().count("camera:1"), 1);
    QCOMPARE(scan.camera->opens, 1);
    QVERIFY(!scan.camera->open);
    QCOMPARE(m_log.count(QStringLiteral("beginFaceDetectLogin() refused: a scan is running")), 1);
    QCOMPARE(m_log.count(QStringLiteral("entry fun TovaneFaceDetect::beginFaceDetectLogin() u9")),
             0);
    // Once it has ended, a scan runs again.
    scan.onCatch = [](int) { TovaneFaceDetect::stopScan(); };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u9"), QString(), false);
    QCOMPARE(scan.camera->opens, 2);
}

// Releasing the models has to end the scan as well, as its next step would call into a library
// without them. No stopScan() is made here: the scan ends after the second preview by the release
// alone.
void TestFaceEngine::releaseDuringAScan()
{
    Scan scan;
    scan.script->eyeOnCall = 0;
    TovaneFaceDetect *engine = scan.engine.get();
    // Set while beginFaceDetectLogin() is still running, so capturing the local by reference is
    // sound.
    int released = 0;
    scan.onCatch = [engine, &released](int previews) {
        if (previews == 2)
            QMetaObject::invokeMethod(
                engine, [engine, &released] { released = engine->releaseModels(); },
                Qt::QueuedConnection);
    };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    QCOMPARE(released, 7);
    QCOMPARE(scan.previews.size(), 2);
    QVERIFY(!scan.camera->open);
    QVERIFY(!scan.events.contains("capture:1"));
    // The release goes in the reverse order of loading.
    const int first = scan.script->calls.indexOf("MultiFrameFaceRelease");
    QCOMPARE(
        scan.script->calls.mid(first, 3),
        (QStringList { "MultiFrameFaceRelease", "FaceActionLiveRelease", "FaceDetectRelease" }));
    // The models are loaded again for the next scan.
    scan.onCatch = [](int) { TovaneFaceDetect::stopScan(); };
    scan.engine->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    QCOMPARE(scan.script->count("FaceDetectInit"), 2);
}

// A score that is missing, zero, negative or not a number gives the default: 3 for clarity, 6 for
// angle and brightness. The confidence must be above 0 and at most 1, so 1 is kept while 1.5 falls
// back to 0.5. Each value is judged alone: in the row with 1.5 the scores stay at 7.
void TestFaceEngine::thresholds_data()
{
    QTest::addColumn<QString>("score"); // the three scores' text; "<none>": no keys
    QTest::addColumn<QString>("confidence");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QList<int>>("scores"); // clarity, angle, brightness
    QTest::addColumn<float>("expectedConfidence");

    const QList<int> defaults { 3, 6, 6 };
    QTest::newRow("no file") << ""
                             << "" << false << defaults << 0.5f;
    QTest::newRow("no keys") << "<none>"
                             << "<none>" << true << defaults << 0.5f;
    QTest::newRow("0") << "0"
                       << "0" << true << defaults << 0.5f;
    QTest::newRow("not numbers") << "abc"
                                 << "abc" << true << defaults << 0.5f;
    QTest::newRow("negative") << "-1"
                              << "-0.2" << true << defaults << 0.5f;
    QTest::newRow("confidence above 1") << "7"
                                        << "1.5" << true << QList<int> { 7, 7, 7 } << 0.5f;
    QTest::newRow("set") << "7"
                         << "0.8" << true << QList<int> { 7, 7, 7 } << 0.8f;
    QTest::newRow("confidence 1") << "2"
                                  << "1" << true << QList<int> { 2, 2, 2 } << 1.0f;
}

void TestFaceEngine::thresholds()
{
    QFETCH(QString, score);
    QFETCH(QString, confidence);
    QFETCH(bool, file);
    QFETCH(QList<int>, scores);
    QFETCH(float, expectedConfidence);

    const QString path = CommonFun::getNewIMInfoIniPath();
    // init() has just written the service keys, so the file exists and has to be removed for this
    // row.
    if (!file) {
        QFile::remove(path);
        QVERIFY(!QFileInfo::exists(path));
    } else {
        QSettings settings(path, QSettings::IniFormat);
        for (const char *key : { "face/clarityScore", "face/angleScore", "face/brightScore" }) {
            if (score != QLatin1String("<none>"))
                settings.setValue(QLatin1String(key), score);
        }
        if (confidence != QLatin1String("<none>"))
            settings.setValue(QStringLiteral("face/confidence"), confidence);
        settings.sync();
    }
    Scan scan;
    // Loading the models is enough to have the settings read; no camera or scan is needed.
    QVERIFY(scan.engine->TovaneFaceDetect_initModels());
    QCOMPARE(scan.engine->clarityThreshold(), scores.at(0));
    QCOMPARE(scan.engine->angleThreshold(), scores.at(1));
    QCOMPARE(scan.engine->brightnessThreshold(), scores.at(2));
    QCOMPARE(scan.engine->confidenceThreshold(), expectedConfidence);
}

// With the last argument true, a login scan also keeps its picture on disk. The chat folders are
// pointed at an empty temporary directory, so a file written there by mistake would be found.
void TestFaceEngine::savedPicture()
{
    QTemporaryDir userDir;
    UserSettingData::instance()->strUserDir = userDir.path();
    UserSettingData::instance()->strCurrentMonth = QStringLiteral("202612");
    const QString chatDir = CommonFun::getChatPicDir(CommonFun::getMonthStamp());
    QVERIFY(!chatDir.isEmpty());

    Scan scan;
    scan.engine->beginFaceDetectLogin(QStringLiteral("u5"), QString(), true);
    QVERIFY(scan.events.contains("capture:1"));
    const QString path = TovaneFaceDetect::facePicturePath();
    QFileInfo picture(path);
    QVERIFY(picture.exists());
    // Only its owner may read it, and list and enter its folder.
    const QFile::Permissions modes = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // permissions() also reports the current user's rights in bits of their own; the mask leaves
    // owner, group and others. What remains must be 0600 for the file and 0700 for its folder.
    QCOMPARE(picture.permissions() & modes, QFile::ReadOwner | QFile::WriteOwner);
    QFileInfo folder(picture.absolutePath());
    QCOMPARE(folder.permissions() & modes, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!path.startsWith(userDir.path()));
    QImage saved;
    QVERIFY(saved.load(path, "JPG"));
    // The whole camera frame is saved, not the 40 by 48 face that goes to the service.
    QCOMPARE(saved.size(), QSize(320, 240));
    // Nothing in the chat picture folder.
    QDirIterator files(userDir.path(), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
    QTRY_VERIFY_WITH_TIMEOUT(scan.compareFinished(), 30000);
    // The settings object outlives the test, while the temporary directory is deleted at its end.
    UserSettingData::instance()->strUserDir.clear();
}

void TestFaceEngine::ourLibraryEnrolsTheDrawnFace_data()
{
    QTest::addColumn<QString>("cameraSpec");
    QTest::newRow("frames as fast as asked") << TestCameras::kGenerated;
    QTest::newRow("15 frames/s, the demo's camera")
        << QStringLiteral("synthetic@15:Integrated Camera=generated");
}

// Our face library on the synthetic camera's drawn face: the enrolment scan
// sees the blink, then takes the face.
void TestFaceEngine::ourLibraryEnrolsTheDrawnFace()
{
    QFETCH(QString, cameraSpec);
    auto camera = std::make_shared<TestCameras::Record>();
    TestCameras::install(cameraSpec, camera);
    TovaneFaceDetect engine(std::make_unique<TovaneFaceDetectDLL>());
    // Has to be set before the scan starts, because the scan loads the models from there.
    engine.setModelDirectory(TestPaths::inBuildTree(TOVANE_FACE_MODEL_DIR));
    QStringList events;
    QImage picture;
    int frames = 0;
    // Ends a scan that would otherwise go on without limit. At 15 frames a second, 600 frames are
    // about 40 seconds.
    connect(&engine, &TovaneFaceDetect::signal_sendCatchImage, this, [&frames] {
        // The drawn face blinks every 30 frames: twenty blinks is a bound
        // that only a scan unable to take the face reaches.
        if (++frames == 600)
            TovaneFaceDetect::stopScan();
    });
    connect(&engine, &TovaneFaceDetect::singal_checkEyeStation, this,
            [&events] { events << QStringLiteral("eye"); });
    connect(&engine, &TovaneFaceDetect::singal_capturePicture, this,
            [&events] { events << QStringLiteral("capture"); });
    connect(&engine, &TovaneFaceDetect::signal_faceUpdateFinished, this,
            [&](bool ok, const QImage &face) {
                events << QStringLiteral("update:%1").arg(ok);
                picture = face;
            });
    engine.beginFaceDetectUpdate(QStringLiteral("u1"), QString(), false);
    // Checked first, so that a scan which ran into the bound fails with the events it did reach.
    QVERIFY2(frames < 600, qPrintable(events.join(QLatin1Char(','))));
    // The exact list also rules out repeats: one eye action, one capture and one result per scan.
    QCOMPARE(events, (QStringList { "eye", "capture", "update:1" }));
    // The face with its margin, not the whole frame.
    QVERIFY(picture.width() > 80 && picture.width() < 320);
    QVERIFY(picture.height() > 80 && picture.height() < 240);
    QVERIFY(!camera->open);
}

TOVANE_TEST_MAIN(TestFaceEngine, QGuiApplication)
#include "tst_face_engine.moc"
