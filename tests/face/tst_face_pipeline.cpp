// The frame pipeline: the mirror, the picture conversions and the steps of a
// scan on a scripted face library.
#include "engine/tovanefacedetect.h"
#include "facecase.h"
#include "scriptedfacelibrary.h"
#include "testcameras.h"
#include "testmain.h"

#include <QBuffer>

#include <opencv2/core.hpp>

namespace {

// Rows x columns of BGR pixels whose values count up by column.
cv::Mat countingByColumn(int rows, int columns)
{
    // Blue and green count by column and red by row, so swapped columns and swapped rows both
    // show. Row 1, column 2 holds (12, 102, 201). The uchar values wrap, so the pattern repeats
    // after 256 columns, yet neighbouring columns always differ.
    cv::Mat mat(rows, columns, CV_8UC3);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            mat.at<cv::Vec3b>(row, column)
                = cv::Vec3b(uchar(10 + column), uchar(100 + column), uchar(200 + row));
    }
    return mat;
}

// Left half red, right half blue.
cv::Mat halves()
{
    // The scalars are in BGR order, so (0, 0, 255) is red. colRange leaves out its end column and
    // gives a view on the same pixels, which is why setTo on it paints columns 160 to 319 of the
    // frame itself.
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(0, 0, 255));
    frame.colRange(160, 320).setTo(cv::Scalar(255, 0, 0));
    return frame;
}

} // namespace

// Here the engine is driven directly on the test's thread, without the manager. Each scan step
// test makes its own script and engine, and reads from script->calls what the engine asked of the
// library and in which order.
class TestFacePipeline : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void mirror_data();
    void mirror();
    void matToQImage_data();
    void matToQImage();
    void base64Jpeg();
    void stepWithoutFrame();
    void stepWithFrame();
    void multiFrameStepAddsADeepCopy();
    void multiFrameStepGivesTheLibrarysFace();
};

void TestFacePipeline::cleanup()
{
    // Runs after each test, failed ones included, so installed cameras do not reach the next test.
    TestCameras::remove();
}

void TestFacePipeline::mirror_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");

    // The row names give width x height while the values are rows first: "4 x 2" has 2 rows of 4
    // columns. An odd width has a middle column that maps to itself: for width 3, column 1 comes
    // from 3 - 1 - 1 = 1.
    QTest::newRow("4 x 2") << 2 << 4;
    QTest::newRow("1 x 1") << 1 << 1;
    QTest::newRow("odd width 3") << 2 << 3;
    QTest::newRow("odd width 321") << 3 << 321;
    QTest::newRow("empty") << 0 << 0;
}

void TestFacePipeline::mirror()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    // The empty case uses a default matrix, without data or type, so the test returns before it
    // compares types or pixels.
    const cv::Mat input = rows ? countingByColumn(rows, columns) : cv::Mat();
    const cv::Mat output = TovaneFaceDetect::mirrorFrame(input);
    QCOMPARE(output.rows, rows);
    QCOMPARE(output.cols, columns);
    if (!rows) {
        QVERIFY(output.empty());
        return;
    }
    QCOMPARE(output.type(), input.type());
    // Output column j shows input column columns - 1 - j: nothing black,
    // nothing lost.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            QCOMPARE(output.at<cv::Vec3b>(row, column),
                     input.at<cv::Vec3b>(row, columns - 1 - column));
    }
    // Checks the first pixel against the counting formula itself: 13 for four columns. For 321
    // columns 330 wraps to 74, the same way as in the input.
    QCOMPARE(output.at<cv::Vec3b>(0, 0)[0], uchar(10 + columns - 1));
}

void TestFacePipeline::matToQImage_data()
{
    QTest::addColumn<cv::Mat>("mat");
    // A format of -1 means that no picture is expected, and the pixel and colour of that row are
    // then not looked at. Matrices take (row, column) but QPoint takes (x, y), so at(1, 2) below
    // is checked as QPoint(2, 1).
    QTest::addColumn<int>("format");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");

    cv::Mat grey(3, 5, CV_8UC1, cv::Scalar(0));
    grey.at<uchar>(1, 2) = 128;
    QTest::newRow("8-bit grey") << grey << int(QImage::Format_Indexed8) << QPoint(2, 1)
                                << qRgb(128, 128, 128);
    cv::Mat bgr(2, 3, CV_8UC3, cv::Scalar(0, 0, 0));
    bgr.at<cv::Vec3b>(1, 2) = cv::Vec3b(255, 0, 0);
    QTest::newRow("8-bit BGR, blue")
        << bgr << int(QImage::Format_RGB888) << QPoint(2, 1) << qRgb(0, 0, 255);
    // The channels are blue 10, green 20, red 30 and alpha 255, which Qt names in the order red,
    // green, blue: qRgba(30, 20, 10, 255).
    cv::Mat bgra(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    QTest::newRow("8-bit BGRA") << bgra << int(QImage::Format_ARGB32) << QPoint(1, 1)
                                << qRgba(30, 20, 10, 255);
    // A region of a wider matrix: its rows are further apart than its width.
    cv::Mat wide(4, 9, CV_8UC3, cv::Scalar(0, 255, 0));
    // The region starts at column 3, row 1, so this pixel is its column 1, row 1. Rows lie 27
    // bytes apart but are only 9 bytes wide; a conversion that took them as packed would read row
    // 1 from the wrong place.
    wide.at<cv::Vec3b>(2, 4) = cv::Vec3b(0, 0, 255);
    QTest::newRow("region of a wider matrix")
        << cv::Mat(wide, cv::Rect(3, 1, 3, 2)) << int(QImage::Format_RGB888) << QPoint(1, 1)
        << qRgb(255, 0, 0);
    cv::Mat greyWide(4, 9, CV_8UC1, cv::Scalar(7));
    // Row 3, column 5 is row 1, column 1 of the region that begins at column 4, row 2.
    greyWide.at<uchar>(3, 5) = 200;
    QTest::newRow("grey region") << cv::Mat(greyWide, cv::Rect(4, 2, 3, 2))
                                 << int(QImage::Format_Indexed8) << QPoint(1, 1)
                                 << qRgb(200, 200, 200);
    // Matrices that are not 8 bits deep give a null picture rather than a scaled one.
    QTest::newRow("16-bit") << cv::Mat(2, 2, CV_16UC3, cv::Scalar(1)) << -1 << QPoint() << QRgb(0);
    QTest::newRow("float") << cv::Mat(2, 2, CV_32FC1, cv::Scalar(0.5)) << -1 << QPoint() << QRgb(0);
    QTest::newRow("empty") << cv::Mat() << -1 << QPoint() << QRgb(0);
}

void TestFacePipeline::matToQImage()
{
    QFETCH(cv::Mat, mat);
    QFETCH(int, format);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);

    QImage image = TovaneFaceDetect::matToQImage(mat);
    if (format < 0) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(int(image.format()), format);
    QCOMPARE(image.size(), QSize(mat.cols, mat.rows));
    // For an indexed picture pixel() looks the value up in the colour table, so a missing or wrong
    // table fails here too.
    QCOMPARE(image.pixel(pixel), colour);
    if (format == QImage::Format_Indexed8) {
        QCOMPARE(image.colorCount(), 256);
        QCOMPARE(image.color(128), qRgba(128, 128, 128, 255));
    }
    // A copy: the matrix may go.
    mat.setTo(cv::Scalar::all(1));
    // The matrix now holds ones. A picture that still used the matrix's memory would show them
    // instead of the expected colour.
    QCOMPARE(image.pixel(pixel), colour);
}

void TestFacePipeline::base64Jpeg()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(30, 160, 90));
    const QString text = TovaneFaceDetect::imageToBase64Jpeg(picture);
    QVERIFY(!text.isEmpty());
    // With this option a character outside the base64 alphabet makes the decoding fail instead of
    // being skipped, so the text must be pure base64 without any prefix.
    const QByteArray bytes
        = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // These two bytes open every JPEG stream.
    QVERIFY(bytes.startsWith("\xff\xd8"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "JPG"));
    QCOMPARE(decoded.size(), picture.size());
    // JPEG loses some accuracy, so any green from 153 to 167 passes.
    QVERIFY(qAbs(qGreen(decoded.pixel(10, 10)) - 160) < 8);

    QCOMPARE(TovaneFaceDetect::imageToBase64Jpeg(QImage()), QString());
}

void TestFacePipeline::stepWithoutFrame()
{
    auto script = std::make_shared<ScriptedFaceLibrary::Script>();
    TovaneFaceDetect engine(std::make_unique<ScriptedFaceLibrary>(script));
    // The camera is not open: no frame.
    int angle = -1, clarity = -1, bright = -1;
    QImage preview(4, 4, QImage::Format_RGB32);
    preview.fill(Qt::green);
    const QImage before = preview;
    cv::Mat frame(2, 2, CV_8UC3, cv::Scalar(1, 2, 3));
    const cv::Mat frameBefore = frame;
    for (bool multiFrame : { false, true }) {
        const cv::Mat face = engine.TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview,
                                                                frame, multiFrame);
        QVERIFY(face.empty());
        QCOMPARE(angle, 0);
        QCOMPARE(clarity, 0);
        QCOMPARE(bright, 0);
        QCOMPARE(preview, before);
        // Equal data pointers mean that the caller's matrix still uses its old buffer and was not
        // replaced or released.
        QCOMPARE(frame.data, frameBefore.data);
    }
    QCOMPARE(script->calls, QStringList());
}

void TestFacePipeline::stepWithFrame()
{
    auto record = std::make_shared<TestCameras::Record>();
    TestCameras::installFrames({ halves() }, record);
    auto script = std::make_shared<ScriptedFaceLibrary::Script>();
    TovaneFaceDetect engine(std::make_unique<ScriptedFaceLibrary>(script));
    QCOMPARE(engine.TovaneFaceDetect_initCamera(), 1);

    int angle = 0, clarity = 0, bright = 0;
    QImage preview;
    cv::Mat frame;
    const cv::Mat face
        = engine.TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview, frame, false);
    QVERIFY(face.empty());
    // With a frame all three values are 10, against 0 in stepWithoutFrame.
    QCOMPARE(angle, 10);
    QCOMPARE(clarity, 10);
    QCOMPARE(bright, 10);
    // Mirrored: the red half is on the right now.
    QCOMPARE(frame.size(), cv::Size(320, 240));
    // The matrix stays in BGR, so (255, 0, 0) is the blue half. The preview below shows the same
    // blue as qRgb(0, 0, 255): both outputs come from the mirrored frame and differ only in
    // channel order.
    QCOMPARE(frame.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
    QCOMPARE(frame.at<cv::Vec3b>(0, 319), cv::Vec3b(0, 0, 255));
    QCOMPARE(preview.size(), QSize(320, 240));
    QCOMPARE(preview.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(preview.pixel(319, 239), qRgb(255, 0, 0));
    // Without the multi-frame step the library is not asked.
    QCOMPARE(script->calls, QStringList());
}

void TestFacePipeline::multiFrameStepAddsADeepCopy()
{
    TestCameras::installFrames({ halves() });
    auto script = std::make_shared<ScriptedFaceLibrary::Script>();
    // Far more frames than the single step of this test supplies, so the library has no face to
    // give yet.
    script->addsBeforeFace = 100;
    TovaneFaceDetect engine(std::make_unique<ScriptedFaceLibrary>(script));
    QCOMPARE(engine.TovaneFaceDetect_initCamera(), 1);

    int angle = 0, clarity = 0, bright = 0;
    QImage preview;
    cv::Mat frame;
    const cv::Mat face
        = engine.TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview, frame, true);
    QVERIFY(face.empty());
    // The step asks for a finished face first and adds the current frame only when there is none.
    QCOMPARE(script->calls, (QStringList { "MultiFrameFaceGet", "MultiFrameFaceAdd" }));
    QCOMPARE(script->added.size(), 1);
    const cv::Mat added = script->added.first();
    // NORM_INF is the largest difference of any channel, so 0 means that the two matrices are
    // equal throughout. What the library gets is the mirrored frame, not the one the camera
    // delivered.
    QCOMPARE(cv::norm(added, frame, cv::NORM_INF), 0.0);
    // Changing the frame afterwards leaves the library's copy as it was.
    frame.setTo(cv::Scalar(0, 255, 0));
    QCOMPARE(added.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
}

void TestFacePipeline::multiFrameStepGivesTheLibrarysFace()
{
    TestCameras::installFrames({ halves() });
    auto script = std::make_shared<ScriptedFaceLibrary::Script>();
    // The library has a face ready at the first request, so the step ends with the get and adds no
    // frame.
    script->addsBeforeFace = 0;
    TovaneFaceDetect engine(std::make_unique<ScriptedFaceLibrary>(script));
    QCOMPARE(engine.TovaneFaceDetect_initCamera(), 1);

    int angle = 0, clarity = 0, bright = 0;
    QImage preview;
    cv::Mat frame;
    const cv::Mat face
        = engine.TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview, frame, true);
    // The sizes are compared first because cv::norm throws on matrices of different sizes.
    QCOMPARE(face.size(), script->face.size());
    QCOMPARE(cv::norm(face, script->face, cv::NORM_INF), 0.0);
    QCOMPARE(script->calls, QStringList { "MultiFrameFaceGet" });
}

TOVANE_TEST_MAIN(TestFacePipeline, QGuiApplication)
#include "tst_face_pipeline.moc"
