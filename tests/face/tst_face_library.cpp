// Our face library on drawn faces: model loading, the face search, the blink
// and the multi-frame capture, and what is left after the release calls.
// The frames with the face box and the eye band it saw go to gallery/face/.
#include "camera/syntheticface.h"
#include "facecase.h"
#include "library/faceparam.h"
#include "library/tovanefacedetectdll.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

// QTest columns can only hold types known to Qt's meta-type system, and the centre column of
// faceSearch_data() is a cv::Point.
Q_DECLARE_METATYPE(cv::Point)

namespace {

const QString kModels = TestPaths::inBuildTree(TOVANE_FACE_MODEL_DIR);
const QString kGallery = TestPaths::inBuildTree(TOVANE_BUILD_TREE "/gallery/face");

// Builds a frame 320 pixels wide and 240 high, as cv::Mat takes rows before columns. The new
// matrix holds undefined pixels, so the background has to be drawn before the face goes on top of
// it.
cv::Mat faceFrame(cv::Point centre, int faceHeight, bool eyesOpen)
{
    cv::Mat frame(240, 320, CV_8UC3);
    SyntheticFace::drawBackground(frame);
    SyntheticFace::drawFace(frame, centre, faceHeight, eyesOpen);
    return frame;
}

// The face height that suits a frame of 240 rows. The tests scale it or use it as the lower bound
// for a crop, so it must go with the frame size in faceFrame().
const int kHeight = SyntheticFace::defaultFaceHeight(240);
const cv::Point kCentre(160, 125);

cv::Mat noiseFrame()
{
    cv::Mat frame(240, 320, CV_8UC3);
    // The upper bound of randu is exclusive, so 256 lets a channel reach 255.
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
    return frame;
}

// A library with all its models loaded.
struct LoadedLibrary
{
    // Runs the three init calls in order and stops at the first that does not answer 0, so a false
    // ok may mean that later parts were not tried at all. Tests check ok before they use the
    // library.
    LoadedLibrary(const FaceParam &param = FaceParam())
    {
        const QByteArray dir = kModels.toLocal8Bit();
        ok = library.FaceDetectInit(dir) == 0 && library.FaceActionLiveInit(dir) == 0
            && library.MultiFrameFaceInit(param, dir) == 0;
    }
    TovaneFaceDetectDLL library;
    bool ok = false;
};

// Saves a frame with what the library saw: the face box in green, the eye
// band in orange.
void saveToGallery(const QString &name, const cv::Mat &frame, const cv::Mat &seen)
{
    // The results of mkpath and save are not looked at: a gallery that cannot be written does not
    // fail a test.
    QDir().mkpath(kGallery);
    // Copying a cv::Mat shares its pixels, so without the clone the rectangles would be drawn into
    // the caller's frame.
    cv::Mat drawn = frame.clone();
    // A find is a 2 by 4 matrix of int: row 0 is the face box, row 1 the eye band, both as x, y,
    // width, height. With another shape, such as the empty matrix, the frame is saved without
    // boxes.
    if (seen.rows == 2 && seen.cols == 4) {
        const cv::Rect face(seen.at<int>(0, 0), seen.at<int>(0, 1), seen.at<int>(0, 2),
                            seen.at<int>(0, 3));
        const cv::Rect band(seen.at<int>(1, 0), seen.at<int>(1, 1), seen.at<int>(1, 2),
                            seen.at<int>(1, 3));
        cv::rectangle(drawn, face, cv::Scalar(0, 200, 0), 2);
        cv::rectangle(drawn, band, cv::Scalar(0, 140, 255), 1);
    }
    // OpenCV keeps the channels as blue, green, red, while Format_RGB888 wants red first. The
    // QImage only borrows the pixels, so rgb has to live until save returns, and the step tells it
    // where each row starts.
    cv::Mat rgb;
    cv::cvtColor(drawn, rgb, cv::COLOR_BGR2RGB);
    QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888)
        .save(kGallery + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each test function, and each data row, builds its own library object, so no half-seen blink or
// held frame passes from one to the next.
class TestFaceLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initialisation_data();
    void initialisation();
    void multiFrameParametersChecked_data();
    void multiFrameParametersChecked();
    void faceSearch_data();
    void faceSearch();
    void blink_data();
    void blink();
    void resetForgetsAHalfSeenBlink();
    void otherActionsAnswerZero();
    void multiFrameGivesTheSharpestAfterTheCount_data();
    void multiFrameGivesTheSharpestAfterTheCount();
    void nothingAfterRelease();
};

// Apart from the first and last rows, each row spoils one model file and leaves the other present,
// so a wrong answer can be traced to one init call.
void TestFaceLibrary::initialisation_data()
{
    QTest::addColumn<QString>("face"); // present, missing, empty, noise, folder
    QTest::addColumn<QString>("eye");
    QTest::addColumn<bool>("folderExists");

    QTest::newRow("no model folder") << "missing"
                                     << "missing" << false;
    QTest::newRow("face cascade missing") << "missing"
                                          << "present" << true;
    QTest::newRow("eye cascade missing") << "present"
                                         << "missing" << true;
    QTest::newRow("face cascade empty") << "empty"
                                        << "present" << true;
    QTest::newRow("eye cascade empty") << "present"
                                       << "empty" << true;
    QTest::newRow("face cascade noise") << "noise"
                                        << "present" << true;
    QTest::newRow("eye cascade noise") << "present"
                                       << "noise" << true;
    QTest::newRow("folder for the face cascade") << "folder"
                                                 << "present" << true;
    QTest::newRow("folder for the eye cascade") << "present"
                                                << "folder" << true;
    QTest::newRow("all present") << "present"
                                 << "present" << true;
}

void TestFaceLibrary::initialisation()
{
    QFETCH(QString, face);
    QFETCH(QString, eye);
    QFETCH(bool, folderExists);

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("model"));
    if (folderExists)
        QVERIFY(QDir().mkpath(folder));
    // Puts one model file into the wanted state. "missing" matches no branch and so creates
    // nothing. A QVERIFY that fails in here is recorded, but it returns from the lambda only and
    // the test function goes on.
    auto place = [&](const QString &state, const char *file) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(file);
        if (state == QLatin1String("present")) {
            QVERIFY(QFile::copy(kModels + QLatin1Char('/') + QLatin1String(file), target));
        } else if (state == QLatin1String("empty")) {
            // Opening for writing creates the file, and closing it unwritten leaves it at zero
            // bytes.
            QFile empty(target);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (state == QLatin1String("noise")) {
            // One mebibyte filled as 262144 words of 32 bits. The fixed seed gives the same bytes
            // on each run, so a failure can be repeated.
            QByteArray noise(1024 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(42);
            generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(noise), qint64(noise.size()));
        } else if (state == QLatin1String("folder")) {
            // A directory under the model's own name: the path exists, yet it cannot be read as a
            // file.
            QVERIFY(QDir().mkpath(target));
        }
    };
    if (folderExists) {
        place(face, TovaneFaceDetectDLL::kFaceModel);
        place(eye, TovaneFaceDetectDLL::kEyeModel);
    }

    // All three init calls run even when an earlier one fails, unlike in LoadedLibrary, so each
    // result can be held against the state of its own file.
    TovaneFaceDetectDLL library;
    const QByteArray dir = folder.toLocal8Bit();
    const int faceResult = library.FaceDetectInit(dir);
    const int eyeResult = library.FaceActionLiveInit(dir);
    const int multiResult = library.MultiFrameFaceInit(FaceParam(), dir);
    // Both sides are bools, so this checks both directions: negative for a spoiled file, not
    // negative for a present one. With "eye cascade empty", only eyeResult has to be negative.
    QCOMPARE(faceResult < 0, face != QLatin1String("present"));
    QCOMPARE(eyeResult < 0, eye != QLatin1String("present"));
    // The capture searches with the face model.
    QCOMPARE(multiResult < 0, face != QLatin1String("present"));
    // The checks above have ruled out negative results, so a sum of 0 means that each of the three
    // is exactly 0.
    if (face == QLatin1String("present") && eye == QLatin1String("present"))
        QCOMPARE(faceResult + eyeResult + multiResult, 0);
    // Nothing that failed to load answers.
    cv::Mat output;
    // Action 3 is the blink. It needs the face and the eye model, so one failed init is enough to
    // make the answer negative.
    const int detect
        = library.FaceActionLiveDetect(faceFrame(kCentre, kHeight, true), 3, output, 100);
    QCOMPARE(detect >= 0, faceResult == 0 && eyeResult == 0);
}

void TestFaceLibrary::multiFrameParametersChecked_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("fewer kept than needed") << "framesKept";
    QTest::newRow("no frames needed") << "framesNeeded";
    QTest::newRow("scale above 1") << "searchScale";
    QTest::newRow("flag of 2") << "pickSharpest";
    QTest::newRow("negative face limit") << "maxFaces";
}

// Each row changes one field of an otherwise default FaceParam to a value just outside what
// MultiFrameFaceInit accepts.
void TestFaceLibrary::multiFrameParametersChecked()
{
    QFETCH(QString, change);
    FaceParam param;
    if (change == QLatin1String("framesKept"))
        param.framesKept = param.framesNeeded - 1;
    else if (change == QLatin1String("framesNeeded"))
        param.framesNeeded = 0;
    else if (change == QLatin1String("searchScale"))
        param.searchScale = 1.5f;
    else if (change == QLatin1String("pickSharpest"))
        param.pickSharpest = 2;
    else if (change == QLatin1String("maxFaces"))
        param.maxFaces = -1;
    LoadedLibrary loaded(param);
    QVERIFY(!loaded.ok);
    // After a refused init the capture answers with an error, not with the 0 that stands for a
    // frame without a face.
    QVERIFY(loaded.library.MultiFrameFaceAdd(faceFrame(kCentre, kHeight, true)) < 0);
    // The counter-check: the same models load with default parameters, so the refusal above came
    // from the changed field and not from the files.
    QCOMPARE(LoadedLibrary(FaceParam()).ok, true);
}

// Three sizes at four places give twelve frames with a face to find. The rows after them cover
// shut eyes, pictures without a face and faces cut by the frame edge.
void TestFaceLibrary::faceSearch_data()
{
    QTest::addColumn<cv::Mat>("frame");
    QTest::addColumn<bool>("found");
    QTest::addColumn<cv::Point>("centre");

    for (double scale : { 0.8, 1.0, 1.4 }) {
        // The cast cuts off the fraction, so heights are rounded down to whole pixels.
        const int height = int(kHeight * scale);
        for (const cv::Point &centre :
             { kCentre, cv::Point(110, 110), cv::Point(210, 140), cv::Point(160, 150) }) {
            QTest::addRow("size %.1f at %d,%d", scale, centre.x, centre.y)
                << faceFrame(centre, height, true) << true << centre;
        }
    }
    QTest::newRow("shut eyes") << faceFrame(kCentre, kHeight, false) << true << kCentre;
    cv::Mat blank(240, 320, CV_8UC3);
    SyntheticFace::drawBackground(blank);
    QTest::newRow("blank") << blank << false << cv::Point();
    QTest::newRow("noise") << noiseFrame() << false << cv::Point();
    // With the centre at x 0 the left half of the face lies outside the frame, and the search is
    // expected to find nothing.
    QTest::newRow("half off the left edge")
        << faceFrame(cv::Point(0, 120), kHeight, true) << false << cv::Point();
    QTest::newRow("half off the bottom")
        << faceFrame(cv::Point(160, 240), kHeight, true) << false << cv::Point();
}

// Gives the same frame to the blink detector and to the multi-frame capture, which must agree on
// whether there is a face.
void TestFaceLibrary::faceSearch()
{
    QFETCH(cv::Mat, frame);
    QFETCH(bool, found);
    QFETCH(cv::Point, centre);

    LoadedLibrary loaded;
    QVERIFY(loaded.ok);
    cv::Mat seen;
    const int result = loaded.library.FaceActionLiveDetect(frame, 3, seen, 100);
    QCOMPARE(result >= 0, found);
    // The capture answers 1 for a frame it took and 0 for one without a face, while the detector
    // reports the latter as a negative value.
    QCOMPARE(loaded.library.MultiFrameFaceAdd(frame), found ? 1 : 0);
    QString name = QString::fromLatin1(QTest::currentDataTag());
    // Turns the row name into a file name: each run of characters other than a to z and digits
    // becomes one dash, so "size 0.8 at 160,125" gives "size-0-8-at-160-125". Capital letters in a
    // new row name would be replaced too.
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    // Saved before the early return, so the frames without a face get a picture as well.
    saveToGallery(QStringLiteral("search-") + name, frame, seen);
    if (!found)
        return;
    // The shape has to be right before the at<int> calls below read from the matrix.
    QCOMPARE(seen.rows, 2);
    const cv::Rect face(seen.at<int>(0, 0), seen.at<int>(0, 1), seen.at<int>(0, 2),
                        seen.at<int>(0, 3));
    QVERIFY2(face.contains(centre),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(face.x)
                            .arg(face.y)
                            .arg(face.width)
                            .arg(face.height)));
    // The band lies across the eyes, in the upper half of the face.
    const cv::Rect band(seen.at<int>(1, 0), seen.at<int>(1, 1), seen.at<int>(1, 2),
                        seen.at<int>(1, 3));
    // The overlap equals the band only if the band lies wholly inside the face box.
    QVERIFY((band & face) == band);
    // Compares the two middles, with y growing downwards. A face at y 60 with height 120 has its
    // middle at 120, so a band at y 90 with height 30, middle 105, would pass.
    QVERIFY(band.y + band.height / 2 < face.y + face.height / 2);
}

void TestFaceLibrary::blink_data()
{
    // o: open eyes, s: shut, _: no face; the positions of the frames that
    // answer 1.
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("keepFrames");
    QTest::addColumn<QList<int>>("ones");

    // Positions count from 0: open at 0 to 4, shut at 5 to 7, and the answer 1 comes at 8, the
    // first open frame after the shut ones. The open frames that follow do not repeat it.
    QTest::newRow("open, shut, open") << "ooooosssooo" << 100 << QList<int> { 8 };
    QTest::newRow("one shut frame") << "oooooosooo" << 100 << QList<int> { 7 };
    QTest::newRow("two blinks") << "ooooossoooooosssoo" << 100 << QList<int> { 7, 16 };
    QTest::newRow("still open") << "oooooooooooooooo" << 100 << QList<int>();
    QTest::newRow("still shut") << "ssssssssssssssss" << 100 << QList<int>();
    // Eyes that open without having been seen open before are not a blink.
    QTest::newRow("shut at the start, then open") << "sssssoooooooo" << 100 << QList<int>();
    // The frames without a face drop the half-seen blink, so the open eyes after them do not
    // complete it.
    QTest::newRow("leaving mid-blink") << "oooooss___oooooo" << 100 << QList<int>();
    QTest::newRow("leaving before the blink") << "ooooo__ooooosso" << 100 << QList<int> { 14 };
    // More shut frames than the three kept: the open ones before them are forgotten by the time
    // the eyes open again. The next row sets the limit, as four shut frames with four kept still
    // count.
    QTest::newRow("shut longer than kept") << "oooooosssssso" << 3 << QList<int>();
    QTest::newRow("shut as long as kept") << "oooooosssso" << 4 << QList<int> { 10 };
}

// Plays the whole string through one library, since a blink is put together from the answers to
// successive frames.
void TestFaceLibrary::blink()
{
    QFETCH(QString, frames);
    QFETCH(int, keepFrames);
    QFETCH(QList<int>, ones);

    LoadedLibrary loaded;
    QVERIFY(loaded.ok);
    cv::Mat blank(240, 320, CV_8UC3);
    SyntheticFace::drawBackground(blank);
    QList<int> seenOnes;
    for (int i = 0; i < frames.size(); ++i) {
        const QChar kind = frames.at(i);
        // A head never holds still: a pixel or two of drift.
        const cv::Point centre = kCentre + cv::Point(i % 3 - 1, (i / 2) % 2);
        const cv::Mat frame = kind == QLatin1Char('_')
            ? blank
            : faceFrame(centre, kHeight, kind == QLatin1Char('o'));
        cv::Mat seen;
        const int result = loaded.library.FaceActionLiveDetect(frame, 3, seen, keepFrames);
        // Negative exactly for the frames without a face; open and shut eyes both give 0 or more.
        QCOMPARE(result < 0, kind == QLatin1Char('_'));
        if (result == 1)
            seenOnes.append(i);
        // Frame 4 is the last open one of this row and frame 6 the middle one of its three shut
        // frames.
        if (QTest::currentDataTag() == QLatin1String("open, shut, open") && (i == 4 || i == 6))
            saveToGallery(i == 4 ? QStringLiteral("blink-open") : QStringLiteral("blink-shut"),
                          frame, seen);
    }
    QCOMPARE(seenOnes, ones);
}

void TestFaceLibrary::resetForgetsAHalfSeenBlink()
{
    LoadedLibrary loaded;
    QVERIFY(loaded.ok);
    cv::Mat seen;
    // Feeds a string of frames to the same library and returns how many answered 1. What the
    // library remembers carries over from one call of the lambda to the next.
    auto detect = [&](const QString &frames) {
        int ones = 0;
        // The comparison binds tighter than the +=, so a frame adds 1 or 0 and an error code
        // cannot upset the sum.
        for (QChar kind : frames)
            ones += loaded.library.FaceActionLiveDetect(
                        faceFrame(kCentre, kHeight, kind == QLatin1Char('o')), 3, seen, 100)
                == 1;
        return ones;
    };
    QCOMPARE(detect(QStringLiteral("oooooss")), 0);
    QCOMPARE(loaded.library.FaceActionLiveReset(), 0);
    // Had the shut frames been remembered, the first of these open ones would have finished the
    // blink.
    QCOMPARE(detect(QStringLiteral("ooooo")), 0);
    // Without the reset the same frames finish the blink.
    QCOMPARE(detect(QStringLiteral("oooooss")), 0);
    QCOMPARE(detect(QStringLiteral("o")), 1);
}

// Actions 1 and 4 are accepted but answer 0 whether the eyes are open or shut.
void TestFaceLibrary::otherActionsAnswerZero()
{
    LoadedLibrary loaded;
    QVERIFY(loaded.ok);
    cv::Mat seen;
    for (int action : { 1, 4 }) {
        for (bool open : { true, false, true })
            QCOMPARE(loaded.library.FaceActionLiveDetect(faceFrame(kCentre, kHeight, open), action,
                                                         seen, 100),
                     0);
    }
    // An empty frame and a single-channel one are errors, on the same side of zero as a frame
    // without a face.
    QVERIFY(loaded.library.FaceActionLiveDetect(cv::Mat(), 3, seen, 100) < 0);
    QVERIFY(loaded.library.FaceActionLiveDetect(cv::Mat(240, 320, CV_8UC1), 3, seen, 100) < 0);
}

// The soft frame takes each of the five places in turn, so a capture that simply returned its
// first or its last frame would fail in one of the rows.
void TestFaceLibrary::multiFrameGivesTheSharpestAfterTheCount_data()
{
    QTest::addColumn<int>("blurred");
    for (int index = 0; index < 5; ++index)
        QTest::addRow("blurred frame %d of 5", index + 1) << index;
}

void TestFaceLibrary::multiFrameGivesTheSharpestAfterTheCount()
{
    QFETCH(int, blurred);

    FaceParam param; // five frames needed
    LoadedLibrary loaded(param);
    QVERIFY(loaded.ok);
    const cv::Mat sharp = faceFrame(kCentre, kHeight, true);
    cv::Mat soft;
    cv::GaussianBlur(sharp, soft, cv::Size(7, 7), 2.5);
    // The variance of the Laplacian, a common measure of focus: edges give strong positive and
    // negative values, and blurring flattens them. CV_64F keeps the negative ones, which an 8-bit
    // result would cut to 0.
    auto sharpness = [](const cv::Mat &picture) {
        cv::Mat grey, laplacian;
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        cv::Laplacian(grey, laplacian, CV_64F);
        cv::Scalar mean, deviation;
        cv::meanStdDev(laplacian, mean, deviation);
        return deviation[0] * deviation[0];
    };

    cv::Mat face;
    for (int i = 0; i < param.framesNeeded; ++i) {
        // Asked before each add, so the last time with four frames held: the answer stays 0 and no
        // picture is handed out.
        QCOMPARE(loaded.library.MultiFrameFaceGet(face), 0);
        QVERIFY(face.empty());
        QCOMPARE(loaded.library.MultiFrameFaceAdd(i == blurred ? soft : sharp), 1);
    }
    // Frames without a face are not held.
    cv::Mat blank(240, 320, CV_8UC3);
    SyntheticFace::drawBackground(blank);
    QCOMPARE(loaded.library.MultiFrameFaceAdd(blank), 0);

    // Five frames are held, and the blank one neither counted nor threw the others away.
    QCOMPARE(loaded.library.MultiFrameFaceGet(face), 1);
    QCOMPARE(face.type(), CV_8UC3);
    // The face box with a margin: larger than the drawn oval, inside the frame.
    QVERIFY(face.rows > kHeight && face.rows <= 240);
    QVERIFY(face.cols > kHeight * 3 / 4 && face.cols <= 320);
    // The crop differs in size from the frames, so it is measured against a blurred copy of
    // itself. A sharp picture loses far more than half of its variance that way, while one already
    // soft has less to lose.
    cv::Mat softCrop;
    cv::GaussianBlur(face, softCrop, cv::Size(7, 7), 2.5);
    QVERIFY(sharpness(face) > 2 * sharpness(softCrop));

    QCOMPARE(loaded.library.MultiFrameFaceReset(), 0);
    // The matrix still holds the crop from before, so this also shows that an answer of 0 empties
    // the output.
    QCOMPARE(loaded.library.MultiFrameFaceGet(face), 0);
    QVERIFY(face.empty());
}

// Fills the capture first, so that a finished picture is waiting when the release calls come.
void TestFaceLibrary::nothingAfterRelease()
{
    LoadedLibrary loaded;
    QVERIFY(loaded.ok);
    const cv::Mat frame = faceFrame(kCentre, kHeight, true);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(loaded.library.MultiFrameFaceAdd(frame), 1);

    // Released in the reverse order of the init calls.
    QCOMPARE(loaded.library.MultiFrameFaceRelease(), 0);
    QCOMPARE(loaded.library.FaceActionLiveRelease(), 0);
    QCOMPARE(loaded.library.FaceDetectRelease(), 0);

    cv::Mat seen;
    cv::Mat face;
    QVERIFY(loaded.library.FaceActionLiveDetect(frame, 3, seen, 100) < 0);
    QVERIFY(seen.empty());
    QVERIFY(loaded.library.FaceActionLiveReset() < 0);
    QVERIFY(loaded.library.MultiFrameFaceAdd(frame) < 0);
    // Negative, where a loaded capture that is still short of frames answers 0.
    QVERIFY(loaded.library.MultiFrameFaceGet(face) < 0);
    QVERIFY(face.empty());
    QVERIFY(loaded.library.MultiFrameFaceReset() < 0);

    // Loading again brings it back.
    const QByteArray dir = kModels.toLocal8Bit();
    // The same object is used again, so a release must leave it fit for another init.
    QCOMPARE(loaded.library.FaceDetectInit(dir), 0);
    QCOMPARE(loaded.library.FaceActionLiveInit(dir), 0);
    QCOMPARE(loaded.library.MultiFrameFaceInit(FaceParam(), dir), 0);
    QVERIFY(loaded.library.FaceActionLiveDetect(frame, 3, seen, 100) >= 0);
}

TOVANE_TEST_MAIN(TestFaceLibrary, QCoreApplication)
#include "tst_face_library.moc"
