// The switch-enterprise dialog's face route as start-up sets it: the camera
// names from the camera layer and the face manager reached through
// FaceRouteAccess, used as the dialog uses it (requests invoked by name,
// results connected by signature).
#include "camera/camerabackend.h"
#include "constants/endpointregistry.h"
#include "engine/tovanefacedetect.h"
#include "facerouteaccess.h"
#include "facerouteinstaller.h"
#include "httptestkit.h"
#include "manager/cfacedetectmgr.h"
#include "manager/cfacedetectthreadobject.h"
#include "scriptedfacelibrary.h"
#include "testmain.h"

#include <QApplication>
#include <QPixmap>
#include <QThread>

#include <opencv2/core.hpp>

using namespace HttpTestKit;

// What the dialog's side of the route receives.
class RouteReceiver : public QObject
{
    Q_OBJECT

public:
    QStringList events;
    QVariantList compare;

public slots:
    void cameraResult(bool ok) { events << QStringLiteral("camera:%1").arg(ok); }
    void preview(int, int, int, QPixmap picture, int)
    {
        if (!picture.isNull() && !events.contains(QStringLiteral("preview")))
            events << QStringLiteral("preview");
    }
    void eye(bool ok) { events << QStringLiteral("eye:%1").arg(ok); }
    void capture(bool ok) { events << QStringLiteral("capture:%1").arg(ok); }
    void compared(bool ok, int code, QString message, QString id, float confidence, float minimum)
    {
        compare = { ok, code, message, id, confidence, minimum };
        events << QStringLiteral("compare:%1").arg(ok);
    }
};

class TestFaceRoute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cameraNames_data();
    void cameraNames();
    void faceScanThroughTheRoute();

private:
    Environment m_environment;
};

void TestFaceRoute::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    FaceRouteInstaller::install();
}

void TestFaceRoute::cleanupTestCase()
{
    if (QThread *thread = CFaceDetectMgr::instance()->workerThread()) {
        CFaceDetectMgr::instance()->closeFaceDetectThread();
        thread->quit();
        QVERIFY(thread->wait(10000));
    }
    CameraBackend::select(QString());
}

void TestFaceRoute::cameraNames_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << "synthetic:" << QStringList();
    QTest::newRow("one") << "synthetic:Integrated Camera=generated"
                         << QStringList { "Integrated Camera" };
    // The dialog leaves the screen recorder out; the list holds every device.
    QTest::newRow("a recorder and two cameras")
        << "synthetic:screen-capture-recorder=generated;Front=generated;Rear=busy"
        << QStringList { "screen-capture-recorder", "Front", "Rear" };
}

void TestFaceRoute::cameraNames()
{
    QFETCH(QString, spec);
    QFETCH(QStringList, names);
    QVERIFY(CameraBackend::select(spec));
    QCOMPARE(FaceRouteAccess::cameraNames(), names);
}

void TestFaceRoute::faceScanThroughTheRoute()
{
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:Integrated Camera=generated")));
    auto script = std::make_shared<ScriptedFaceLibrary::Script>();
    script->eyeOnCall = 2;
    script->face = cv::Mat(48, 40, CV_8UC3, cv::Scalar(30, 90, 200));
    CFaceDetectThreadObject::setEngineFactory(
        [script] { return new TovaneFaceDetect(std::make_unique<ScriptedFaceLibrary>(script)); });
    const QUrl compareUrl(getUrlFrpmRecognitionCompareingroup());
    m_environment.service().setResponder(
        compareUrl.host(), compareUrl.path(), [](const FakeRequest &) {
            return FakeReply::json(R"({"status":0,"msg":"match","requestId":"r-5",)"
                                   R"("data":{"confidence":0.91}})");
        });

    QObject *manager = FaceRouteAccess::faceManager();
    QCOMPARE(manager, static_cast<QObject *>(CFaceDetectMgr::instance()));
    RouteReceiver receiver;
    QVERIFY(connect(manager, SIGNAL(signal_initCameraResult(bool)), &receiver,
                    SLOT(cameraResult(bool)), Qt::QueuedConnection));
    QVERIFY(connect(manager, SIGNAL(signal_sendCatchImage(int, int, int, QPixmap, int)), &receiver,
                    SLOT(preview(int, int, int, QPixmap, int)), Qt::QueuedConnection));
    QVERIFY(connect(manager, SIGNAL(singal_checkEyeStation(bool)), &receiver, SLOT(eye(bool)),
                    Qt::QueuedConnection));
    QVERIFY(connect(manager, SIGNAL(singal_capturePicture(bool)), &receiver, SLOT(capture(bool)),
                    Qt::QueuedConnection));
    QVERIFY(connect(manager,
                    SIGNAL(sign_TovaneFaceDetect_compareingroupFinish(bool, int, QString, QString,
                                                                      float, float)),
                    &receiver, SLOT(compared(bool, int, QString, QString, float, float)),
                    Qt::QueuedConnection));
    QVERIFY(QMetaObject::invokeMethod(manager, "signal_beginFaceDetectLogin",
                                      Q_ARG(QString, QStringLiteral("u1")),
                                      Q_ARG(QString, QString()), Q_ARG(bool, false)));
    QTRY_VERIFY_WITH_TIMEOUT(receiver.events.contains(QStringLiteral("compare:1")), 30000);
    QCOMPARE(receiver.events,
             (QStringList { "camera:1", "preview", "eye:1", "capture:1", "compare:1" }));
    QCOMPARE(receiver.compare.value(3).toString(), QStringLiteral("r-5"));
    QVERIFY(QMetaObject::invokeMethod(manager, "signal_closeFaceDetectThread"));
}

TOVANE_TEST_MAIN(TestFaceRoute, QApplication)

#include "tst_face_route.moc"
