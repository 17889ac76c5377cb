// The camera: device queries, open and close, frames from the synthetic
// camera and from a video file, and the device list of this machine's video
// class folder.
#include "camera/camerabackend.h"
#include "camera/ccamerads.h"
#include "camera/v4l2camerabackend.h"
#include "core/timeoutscale.h"
#include "testcameras.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <opencv2/core/core_c.h>
#include <opencv2/videoio.hpp>

namespace {

// A view onto the image's own pixels, not a copy: clone it to keep a frame past the next capture.
cv::Mat iplToMat(IplImage *image)
{
    return cv::cvarrToMat(image);
}

} // namespace

class TestFaceCamera : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void deviceQueries_data();
    void deviceQueries();
    void openCaptureClose();
    void busyDeviceFailsToOpen();
    void darkDeviceGivesNothingWithinTheWait();
    void videoFileLoops();
    void topRowArrivesAsRowZero();
    void v4l2DevicesFromTheClassFolder_data();
    void v4l2DevicesFromTheClassFolder();
};

// Runs after each data row as well, also after a failed one, so neither a factory nor a selected
// text reaches the next row.
void TestFaceCamera::cleanup()
{
    TestCameras::remove();
    CameraBackend::select(QString());
}

// The buffer column is the text up to the first NUL after the call, and "untouched" means that
// nothing was written. The answer is false just in the row without devices: an index outside the
// list still answers true but leaves the buffer alone.
void TestFaceCamera::deviceQueries_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("buffer");

    const QByteArray longName(300, 'n');
    QTest::newRow("none") << "synthetic:" << 0 << 0 << 64 << false << QByteArray("untouched");
    QTest::newRow("two devices, first") << "synthetic:Front=generated;Back Camera=busy" << 2 << 0
                                        << 64 << true << QByteArray("Front");
    QTest::newRow("two devices, second") << "synthetic:Front=generated;Back Camera=busy" << 2 << 1
                                         << 64 << true << QByteArray("Back Camera");
    QTest::newRow("index past the last")
        << "synthetic:Front=generated;Back=busy" << 2 << 2 << 64 << true << QByteArray("untouched");
    QTest::newRow("negative index")
        << "synthetic:Front=generated" << 1 << -1 << 64 << true << QByteArray("untouched");
    // A name too long for the buffer is cut: 16 bytes hold 15 letters and the terminator.
    QTest::newRow("300 bytes into 16") << "synthetic:" + QString::fromLatin1(longName) + "=dark"
                                       << 1 << 0 << 16 << true << QByteArray(15, 'n');
}

void TestFaceCamera::deviceQueries()
{
    QFETCH(QString, spec);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(int, bufferSize);
    QFETCH(bool, answer);
    QFETCH(QByteArray, buffer);

    QVERIFY(CameraBackend::select(spec));
    QCOMPARE(CCameraDS::cameraCount(), count);
    // A guard byte past the given size shows nothing is written beyond it.
    QByteArray memory(bufferSize + 1, '#');
    // A known text beforehand tells a call that wrote nothing from one that wrote an empty name.
    // It needs 10 bytes, so it fits the smallest buffer of 16.
    qstrcpy(memory.data(), "untouched");
    QCOMPARE(CCameraDS::cameraName(index, memory.data(), bufferSize), answer);
    QCOMPARE(QByteArray(memory.constData()), buffer);
    QCOMPARE(memory.at(bufferSize), '#');
}

void TestFaceCamera::openCaptureClose()
{
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:Front=generated")));
    CCameraDS camera;
    QVERIFY(!camera.captureFrame());

    QVERIFY(camera.openCamera(0, false, 320, 240));
    QVERIFY(camera.isConnected());
    QCOMPARE(camera.frameWidth(), 320);
    QCOMPARE(camera.frameHeight(), 240);
    IplImage *first = camera.captureFrame();
    QVERIFY(first);
    QCOMPARE(first->width, 320);
    QCOMPARE(first->height, 240);
    QCOMPARE(first->nChannels, 3);
    QCOMPARE(first->depth, IPL_DEPTH_8U);
    // 230400 bytes: three per pixel, without padding at the row ends.
    QCOMPARE(camera.bufferSize(), 320L * 240 * 3);
    // The same image, filled anew: the drawn face drifts.
    const cv::Mat before = iplToMat(first).clone();
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        IplImage *next = camera.captureFrame();
        QCOMPARE(next, first);
        // The infinity norm is the largest difference in any channel, so one changed pixel is
        // enough, and it may come in any of the four frames.
        changed = changed || cv::norm(before, iplToMat(next), cv::NORM_INF) > 0;
    }
    QVERIFY(changed);

    camera.closeCamera();
    QVERIFY(!camera.isConnected());
    QVERIFY(!camera.captureFrame());
    // Closing twice, like closing a camera that was never opened further down, has to be harmless
    // and leave the sizes at zero.
    camera.closeCamera();
    QCOMPARE(camera.frameWidth(), 0);
    QCOMPARE(camera.frameHeight(), 0);
    QCOMPARE(camera.bufferSize(), 0L);

    CCameraDS neverOpened;
    neverOpened.closeCamera();
    QCOMPARE(neverOpened.frameWidth(), 0);
    QVERIFY(!neverOpened.openCamera(5, false, 320, 240));
}

void TestFaceCamera::busyDeviceFailsToOpen()
{
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:Busy=busy;Front=generated")));
    CCameraDS camera;
    QVERIFY(!camera.openCamera(0, false, 320, 240));
    QVERIFY(!camera.isConnected());
    QVERIFY(!camera.captureFrame());
    // The same object is used again on purpose: a failed open must not keep it from opening
    // another device.
    QVERIFY(camera.openCamera(1, false, 320, 240));
    QVERIFY(camera.captureFrame());
}

void TestFaceCamera::darkDeviceGivesNothingWithinTheWait()
{
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:Dark=dark")));
    CCameraDS camera;
    QVERIFY(camera.openCamera(0, false, 320, 240));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!camera.captureFrame());
    const qint64 waited = clock.elapsed();
    const int wait = TimeoutScale::scaled(CCameraDS::kCaptureWaitMs);
    // Both bounds matter: the lower one catches a capture that gives up at once, with 5 ms allowed
    // for timer rounding, and the upper one a capture that hangs, with two seconds to spare for a
    // busy machine.
    QVERIFY2(waited >= wait - 5, qPrintable(QString::number(waited)));
    QVERIFY2(waited < wait + 2000, qPrintable(QString::number(waited)));
}

void TestFaceCamera::videoFileLoops()
{
    // Five frames of clearly different grey levels, as a motion-JPEG film.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.avi"));
    const QList<int> levels { 20, 70, 120, 170, 220 };
    {
        // The inner block ends the writer before the camera opens the clip, as its destructor is
        // what completes the file.
        cv::VideoWriter writer(path.toStdString(), cv::CAP_OPENCV_MJPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 15, cv::Size(160, 120));
        QVERIFY(writer.isOpened());
        for (int level : levels)
            writer.write(cv::Mat(120, 160, CV_8UC3, cv::Scalar(level, level, level)));
    }
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic@0:Clip=video:") + path));
    CCameraDS camera;
    QVERIFY(camera.openCamera(0, false, 320, 240));
    // The film's own size wins over the 320 by 240 asked for.
    QCOMPARE(camera.frameWidth(), 160);
    QCOMPARE(camera.frameHeight(), 120);
    // Three rounds of the film, 15 captures. Turn 7 expects level 7 % 5 = 2, which is 120. Levels
    // lie 50 apart and the tolerance is 8, so compression loss passes, while a frame skipped or
    // repeated at the loop point does not.
    for (int turn = 0; turn < 3 * levels.size(); ++turn) {
        IplImage *image = camera.captureFrame();
        QVERIFY2(image, qPrintable(QString::number(turn)));
        const double mean = cv::mean(iplToMat(image))[0];
        QVERIFY2(qAbs(mean - levels.at(turn % levels.size())) < 8,
                 qPrintable(QStringLiteral("frame %1: %2").arg(turn).arg(mean)));
    }
}

void TestFaceCamera::topRowArrivesAsRowZero()
{
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(0, 0, 0));
    // Pixels are in BGR order, so this is red. An image delivered upside down would show it in row
    // 239, which is checked to be black.
    frame.row(0).setTo(cv::Scalar(0, 0, 255));
    TestCameras::installFrames({ frame });
    CCameraDS camera;
    QVERIFY(camera.openCamera(0, false, 320, 240));
    IplImage *image = camera.captureFrame();
    QVERIFY(image);
    const cv::Mat captured = iplToMat(image);
    QCOMPARE(captured.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
    QCOMPARE(captured.at<cv::Vec3b>(0, 319), cv::Vec3b(0, 0, 255));
    QCOMPARE(captured.at<cv::Vec3b>(239, 0), cv::Vec3b(0, 0, 0));
}

void TestFaceCamera::v4l2DevicesFromTheClassFolder_data()
{
    QTest::addColumn<QStringList>("entries"); // "entry=name", name empty: no name file
    QTest::addColumn<QStringList>("names");

    // Sorting is by number, 0, 2, 10, where plain text order would put video10 before video2. The
    // row also expects the line end cut from the USB name and the entries that are not videoN left
    // out.
    QTest::newRow("index order") << QStringList { "video10=Desk Cam", "video2=USB Camera\n",
                                                  "video0=Integrated Camera", "v4l-subdev0=Sensor",
                                                  "vbi0=Teletext" }
                                 << QStringList { "Integrated Camera", "USB Camera", "Desk Cam" };
    // Without a name file the folder's own name stands in.
    QTest::newRow("no name file") << QStringList { "video3=" } << QStringList { "video3" };
    QTest::newRow("empty folder") << QStringList() << QStringList();
    QTest::newRow("missing folder") << QStringList { "<missing>" } << QStringList();
}

void TestFaceCamera::v4l2DevicesFromTheClassFolder()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, names);

    QTemporaryDir root;
    QString classFolder = root.filePath(QStringLiteral("video4linux"));
    QVERIFY(QDir().mkpath(classFolder));
    for (const QString &entry : entries) {
        if (entry == QLatin1String("<missing>")) {
            classFolder = root.filePath(QStringLiteral("absent"));
            continue;
        }
        // Everything after the first equals sign is the name; "video3=" gives an empty one, so the
        // folder is made but no name file.
        const QString name = entry.section(QLatin1Char('='), 1);
        const QString folder
            = classFolder + QLatin1Char('/') + entry.section(QLatin1Char('='), 0, 0);
        QVERIFY(QDir().mkpath(folder));
        if (name.isEmpty())
            continue;
        QFile file(folder + QStringLiteral("/name"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toLocal8Bit());
    }

    V4l2CameraBackend backend(classFolder);
    QStringList found;
    for (const QByteArray &name : backend.deviceNames())
        found.append(QString::fromLocal8Bit(name));
    QCOMPARE(found, names);
    // The size of the list is the first index past its end, or 0 when there is no device.
    QVERIFY(!backend.open(names.size(), 320, 240));
    // The same folder reached through the selector's text has to give the same number of devices.
    QVERIFY(CameraBackend::select(QStringLiteral("v4l2:") + classFolder));
    QCOMPARE(CCameraDS::cameraCount(), names.size());
}

TOVANE_TEST_MAIN(TestFaceCamera, QCoreApplication)
#include "tst_face_camera.moc"
