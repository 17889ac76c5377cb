// The face manager and its worker thread: requests cross to the face thread,
// every result comes back on the GUI thread, and the thread ends with the
// application.
#include "camera/camerabackend.h"
#include "childprocess.h"
#include "constants/endpointregistry.h"
#include "engine/tovanefacedetect.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "manager/cfacedetectmgr.h"
#include "manager/cfacedetectthreadobject.h"
#include "scriptedfacelibrary.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QThread>
#include <QTimer>

#include <opencv2/core.hpp>

using namespace HttpTestKit;

namespace {

// What the face library of this process's engine does: changed only while no
// scan runs, read by the face thread.
std::shared_ptr<ScriptedFaceLibrary::Script> faceScript;

// Each call builds a new matrix, 40 wide and 48 high, every pixel blue 30, green 90, red 200.
// enrolmentResultOnce converts one of these itself and compares it with the picture that came
// through the engine, so the size and colour must stay fixed between calls.
cv::Mat scriptedFace()
{
    return cv::Mat(48, 40, CV_8UC3, cv::Scalar(30, 90, 200));
}

// The eye is seen on this detect call of a scan (0: never, so the scan runs
// until stopped).
void scriptEye(int eyeOnCall)
{
    // The factory is installed once and the script object is kept for the whole process. Later
    // calls only change eyeOnCall, which reaches an engine made earlier as well, because that
    // engine's library was given the same shared script.
    if (!faceScript) {
        faceScript = std::make_shared<ScriptedFaceLibrary::Script>();
        faceScript->face = scriptedFace();
        // A lambda captures locals, not namespace variables. The local copy gives the factory its
        // own share of the script, so it stays alive for as long as the factory does.
        auto script = faceScript;
        CFaceDetectThreadObject::setEngineFactory([script] {
            return new TovaneFaceDetect(std::make_unique<ScriptedFaceLibrary>(script));
        });
    }
    faceScript->eyeOnCall = eyeOnCall;
}

// The threads of this process that carry the face thread's name.
int faceThreadCount()
{
    // Counts through the kernel rather than through Qt, so a second face thread would show even if
    // the manager did not know about it. On Linux each directory under /proc/self/task is one
    // thread, and its comm file holds the thread's name with a newline at the end, hence
    // trimmed(). A thread that ends between the listing and the open is not counted.
    int count = 0;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "FaceDetect")
            ++count;
    }
    return count;
}

// Every manager signal, in order, with the thread it arrived on.
struct ManagerEvents : QObject
{
    // The connections name this object as their context, so they end with it and a signal emitted
    // on another thread is queued to the thread the object lives in. A watch made inside a test
    // therefore records nothing from before its construction and needs a running event loop to
    // fill up.
    explicit ManagerEvents(CFaceDetectMgr *manager)
    {
        // Turns each signal into one short text, a bool becoming 1 or 0: signal_initModels(0,
        // true) is stored as "models:0,1". The tests compare these texts literally, so a change of
        // format here has to be carried into them. Each slot holds its own copy of this lambda.
        auto note = [this](const QString &event) {
            if (QThread::currentThread() != qApp->thread())
                offThread << event;
            events << event;
        };
        connect(manager, &CFaceDetectMgr::signal_initCameraResult, this,
                [note](bool ok) { note(QStringLiteral("camera:%1").arg(ok)); });
        connect(manager, &CFaceDetectMgr::signal_initModels, this, [note](int type, bool ok) {
            note(QStringLiteral("models:%1,%2").arg(type).arg(ok));
        });
        connect(manager, &CFaceDetectMgr::signal_sendCatchImage, this,
                [this, note](int, int, int, const QPixmap &picture, int status) {
                    previews << picture;
                    note(QStringLiteral("catch:%1").arg(status));
                });
        connect(manager, &CFaceDetectMgr::singal_checkEyeStation, this,
                [note](bool ok) { note(QStringLiteral("eye:%1").arg(ok)); });
        connect(manager, &CFaceDetectMgr::singal_capturePicture, this,
                [note](bool ok) { note(QStringLiteral("capture:%1").arg(ok)); });
        connect(manager, &CFaceDetectMgr::signal_faceUpdateFinished, this,
                [this, note](bool ok, const QPixmap &picture) {
                    updatePicture = picture;
                    note(QStringLiteral("update:%1").arg(ok));
                });
        // Keeps the arguments of the latest compare only, in the order the signal gives them,
        // which is the order firstRequestRunsAfterInit lists. How often a compare came is answered
        // by events instead.
        connect(manager, &CFaceDetectMgr::sign_TovaneFaceDetect_compareingroupFinish, this,
                [this, note](bool ok, int code, const QString &message, const QString &id,
                             float confidence, float minimum) {
                    compare = { ok, code, message, id, confidence, minimum };
                    note(QStringLiteral("compare:%1").arg(ok));
                });
    }

    // Matches whole texts, so "update:1" does not count "update:0". catches() looks at the prefix
    // alone and counts a preview whatever its status.
    int count(const QString &event) const { return events.count(event); }
    int catches() const
    {
        return int(std::count_if(events.begin(), events.end(), [](const QString &event) {
            return event.startsWith(QLatin1String("catch:"));
        }));
    }

    QStringList events;
    QStringList offThread;
    QList<QPixmap> previews;
    QPixmap updatePicture;
    QVariantList compare;
};

} // namespace

// A scan that would never end runs when the application quits: the face
// thread must end within its bound and the process exit cleanly.
TOVANE_CHILD_CASE(quitDuringScan)
{
    Q_UNUSED(args)
    CameraBackend::select(QStringLiteral("synthetic:Integrated Camera=generated"));
    // With no eye ever seen, the scan cannot end by itself before the quit.
    scriptEye(0);
    CFaceDetectMgr *manager = CFaceDetectMgr::instance();
    // Quitting on a preview, not on a timer, makes sure that the scan has really started. Later
    // previews may call quit() again, which changes nothing.
    QObject::connect(manager, &CFaceDetectMgr::signal_sendCatchImage, qApp,
                     [] { QCoreApplication::quit(); });
    manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), true);
    const int exitCode = QCoreApplication::exec();
    // Read straight after exec() returns and without a wait, so the thread must have ended as part
    // of the quit itself.
    const bool ended = manager->workerThread()->isFinished();
    printf("ended=%d\nexit=%d\n", ended ? 1 : 0, exitCode);
    // Exit code 3 marks a thread that was still running. quitEndsTheThread wants 0 and also reads
    // the ended line from the output.
    return ended ? exitCode : 3;
}

// The tests share one manager, one face thread and one script, and Qt Test runs the slots in the
// order they are declared. firstRequestRunsAfterInit has to stay first because it needs a process
// without a manager. A test that starts a scan must see it finish before it returns, since the
// next one changes the script, which the face thread reads.
class TestFaceManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void firstRequestRunsAfterInit();
    void oneManagerOneThread();
    void enrolmentResultOnce();
    void stopEndsTheRunningScan();
    void stopWhileIdleLeavesTheNextScanAlone();
    void secondScanDuringAScanRefused();
    void uninitialisedWorker();
    void quitEndsTheThread();

private:
    QUrl compareUrl() const { return QUrl(getUrlFrpmRecognitionCompareingroup()); }
    Environment m_environment;
    LogProbe m_log;
};

void TestFaceManager::initTestCase()
{
    // The order matters: the log needs the context of the started environment, and the camera
    // choice and the compare reply must be in place before the first test creates the manager and
    // scans.
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    const QString logPath
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), logPath);
    m_log.setPath(logPath);
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:Integrated Camera=generated")));
    // Every compare request gets this same answer. Its confidence of 0.93 lies above the minimum
    // of 0.5 that the compare signal reports, which is a value the reply itself does not carry.
    m_environment.service().setResponder(
        compareUrl().host(), compareUrl().path(), [](const FakeRequest &) {
            return FakeReply::json(R"({"status":0,"msg":"match","requestId":"r-77",)"
                                   R"("data":{"confidence":0.93}})");
        });
}

void TestFaceManager::init()
{
    // Log counts begin again for each test. Two tests wait for exactly one exit line of user u1;
    // without the mark the second of them would also see the line of the first.
    m_log.mark();
}

void TestFaceManager::cleanupTestCase()
{
    // Ends the face thread before the fixtures go.
    if (auto *thread = CFaceDetectMgr::instance()->workerThread()) {
        // The stop comes before quit(), because quit() only ends the thread's event loop and that
        // loop gets no turn while a scan is still inside its slot. After a failed test a scan that
        // never sees an eye may still be running.
        CFaceDetectMgr::instance()->closeFaceDetectThread();
        thread->quit();
        QVERIFY(thread->wait(10000));
    }
    // The factory and the camera choice hold for the whole process and are used by the face
    // thread, so they are reset only once it has ended.
    CFaceDetectThreadObject::setEngineFactory(nullptr);
    CameraBackend::select(QString());
}

void TestFaceManager::firstRequestRunsAfterInit()
{
    // Before anything else in this process: the manager does not exist yet.
    scriptEye(2);
    CFaceDetectMgr *manager = CFaceDetectMgr::instance();
    ManagerEvents watch(manager);
    // Sent right after instance(), without waiting for the worker to report that it is ready. The
    // request has to wait its turn on the face thread and must not be lost.
    manager->beginFaceDetectLogin(QStringLiteral("u1001"), QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(watch.count(QStringLiteral("compare:1")) == 1, 30000);
    // The camera result comes first and the model result second, before any preview, eye or
    // capture event.
    QCOMPARE(watch.events.mid(0, 2), (QStringList { "camera:1", "models:0,1" }));
    QVERIFY(watch.events.contains(QStringLiteral("eye:1")));
    QVERIFY(watch.events.contains(QStringLiteral("capture:1")));
    // The compare's arguments crossed whole.
    QCOMPARE(
        watch.compare,
        (QVariantList { true, 0, QStringLiteral("match"), QStringLiteral("r-77"), 0.93f, 0.5f }));
    QVERIFY2(watch.offThread.isEmpty(), qPrintable(watch.offThread.join(',')));
    QVERIFY(!watch.previews.isEmpty());
    QCOMPARE(watch.previews.first().size(), QSize(320, 240));
    // Exactly one entry line: the early request was neither dropped nor run twice.
    QCOMPARE(m_log.count(QStringLiteral(
                 "entry fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() u1001")),
             1);
}

void TestFaceManager::oneManagerOneThread()
{
    CFaceDetectMgr *first = CFaceDetectMgr::instance();
    QCOMPARE(CFaceDetectMgr::instance(), first);
    QThread *thread = first->workerThread();
    QVERIFY(thread && thread->isRunning());
    QVERIFY(thread != qApp->thread());
    QCOMPARE(CFaceDetectMgr::instance()->workerThread(), thread);
    QCOMPARE(faceThreadCount(), 1);
}

void TestFaceManager::enrolmentResultOnce()
{
    scriptEye(1);
    CFaceDetectMgr *manager = CFaceDetectMgr::instance();
    ManagerEvents watch(manager);
    manager->faceUpdate(QString(), QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(watch.count(QStringLiteral("update:1")) == 1, 30000);
    // Nothing else follows the one result.
    QTest::qWait(50);
    // The wait above is satisfied by the first result. Only this second look, after 50 ms of
    // further event handling, would show a duplicate.
    QCOMPARE(watch.count(QStringLiteral("update:1")), 1);
    QCOMPARE(watch.events.last(), QStringLiteral("update:1"));
    QVERIFY(watch.offThread.isEmpty());
    // The engine's picture, as the pixmap made on the GUI thread.
    const QImage expected = TovaneFaceDetect::matToQImage(scriptedFace());
    QCOMPARE(watch.updatePicture.size(), expected.size());
    // Both sides go to RGB32 because a pixmap may keep its pixels in another format than the
    // converted matrix, and images of different formats do not compare as equal.
    QCOMPARE(watch.updatePicture.toImage().convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

void TestFaceManager::stopEndsTheRunningScan()
{
    scriptEye(0);
    CFaceDetectMgr *manager = CFaceDetectMgr::instance();
    ManagerEvents watch(manager);
    manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    // Three previews show the scan going round its loop, so the stop meets a running scan and not
    // one that is still starting.
    QTRY_VERIFY_WITH_TIMEOUT(watch.catches() >= 3, 30000);
    manager->closeFaceDetectThread();
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log.count(
            QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() u1"))
            == 1,
        30000);
    // Taken only after the exit line, since previews may still arrive between the stop request and
    // the end of the scan.
    const int catches = watch.catches();
    QTest::qWait(50);
    QCOMPARE(watch.catches(), catches);
    QVERIFY(!watch.events.contains(QStringLiteral("capture:1")));
    // The next scan runs.
    scriptEye(1);
    manager->faceUpdate(QString(), QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(watch.count(QStringLiteral("update:1")) == 1, 30000);
    QCOMPARE(m_log.count(QStringLiteral("refused: a scan is running")), 0);
}

void TestFaceManager::stopWhileIdleLeavesTheNextScanAlone()
{
    scriptEye(1);
    CFaceDetectMgr *manager = CFaceDetectMgr::instance();
    ManagerEvents watch(manager);
    // No scan runs here, so this stop has nothing to end. If it were remembered, the scan
    // requested next would break off and update:1 would never come.
    manager->closeFaceDetectThread();
    manager->faceUpdate(QString(), QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(watch.count(QStringLiteral("update:1")) == 1, 30000);
    QCOMPARE(watch.events.first(), QStringLiteral("camera:1"));
}

void TestFaceManager::secondScanDuringAScanRefused()
{
    scriptEye(0);
    CFaceDetectMgr *manager = CFaceDetectMgr::instance();
    ManagerEvents watch(manager);
    manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(watch.catches() >= 1, 30000);
    manager->beginFaceDetectLogin(QStringLiteral("u2"), QString(), false);
    // The scan must then deliver more than two further previews: with 1 counted here, the wait
    // ends at 4 or more.
    const int before = watch.catches();
    // The first scan goes on past the refusal.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.count(QStringLiteral("refused: a scan is running")) == 1
                                 && watch.catches() > before + 2,
                             30000);
    // A single camera result means that the refused request did not open the camera again.
    QCOMPARE(watch.count(QStringLiteral("camera:1")), 1);
    // The first scan would go on for ever. Waiting for its exit line afterwards leaves the thread
    // idle for the tests that follow.
    manager->closeFaceDetectThread();
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log.count(
            QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() u1"))
            == 1,
        30000);
}

void TestFaceManager::uninitialisedWorker()
{
    // A worker whose slot_init has not run yet: closing the camera does
    // nothing, and a scan request initialises it instead of scanning.
    scriptEye(1);
    // This worker lives on the test's own thread, apart from the manager's. invokeMethod therefore
    // runs each slot directly, and its effect can be checked on the next line without waiting.
    CFaceDetectThreadObject worker;
    int cameraResults = 0;
    connect(&worker, &CFaceDetectThreadObject::signal_initCameraResult, this,
            [&cameraResults] { ++cameraResults; });
    QVERIFY(QMetaObject::invokeMethod(&worker, "slot_closeCamera"));
    QVERIFY(!worker.isInitialised());
    // invokeMethod finds the slot by name and argument types at run time and returns false if none
    // fits, so a changed signature fails here and not at compile time.
    QVERIFY(QMetaObject::invokeMethod(&worker, "slot_beginFaceDetectLogin",
                                      Q_ARG(QString, QStringLiteral("u1")),
                                      Q_ARG(QString, QString()), Q_ARG(bool, false)));
    QVERIFY(worker.isInitialised());
    QCOMPARE(cameraResults, 0);
}

void TestFaceManager::quitEndsTheThread()
{
    QElapsedTimer clock;
    clock.start();
    // The case needs an application that really quits, which would end this test run, so it takes
    // place in a child process.
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("quitDuringScan"));
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value(QStringLiteral("ended")), QStringLiteral("1"));
    // In a build with sanitizers their reports go to standard error, so this catches a memory or
    // thread error during shutdown even where the exit code is 0.
    QVERIFY2(!child.standardError.contains("Sanitizer"), child.standardError.constData());
    QVERIFY(clock.elapsed() < 60000);
}

TOVANE_TEST_MAIN(TestFaceManager, QApplication)

#include "tst_face_manager.moc"
