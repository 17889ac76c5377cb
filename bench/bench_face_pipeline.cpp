// The face engine's scan steps against a bare OpenCV face search loop, on the
// same in-memory frames (the synthetic camera's drawn face, blinking). A
// step captures a frame, mirrors it, makes the preview, checks the blink
// with our face library, then captures a second frame for the multi-frame
// capture, as a scan does after the blink. The bare loop only makes each
// frame grey, equalises it and runs the frontal face cascade with the same
// parameters. OpenCV runs on one thread in both.
//
// Then the same steps as the face manager runs them: on its worker thread,
// each preview handed across as a QImage to the manager, which makes the
// QPixmap on the GUI thread and emits it; against the steps making their
// pixmaps on the thread that runs them.
//
// Both comparisons run in rounds that alternate the two sides; the ratios are
// of the medians of the rounds' CPU per frame. Prints frames per second and
// process CPU time per frame of each and the ratios, and the resident memory
// after the timed steps (500 at the least) and at the size's last step.
// Marks: CPU per frame at most 1.5 times the bare loop's; the relayed steps'
// CPU per frame at most 1.25 times the in-thread steps'; resident memory
// after 5,000 steps at most 8 MiB above that after the timed ones (--full;
// the default size takes 310 and 600 steps, and holds the same mark).
// Sizes: --smoke a few steps, no argument 5 rounds of 20 steps, --full
// 5 rounds of 200 steps (1,000 steps a side).
#include "camera/camerabackend.h"
#include "camera/syntheticface.h"
#include "engine/tovanefacedetect.h"
#include "library/tovanefacedetectdll.h"
#include "manager/cfacedetectmgr.h"
#include "testpaths.h"

#include "benchmark.h"
#include "benchstats.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPixmap>
#include <QStringList>
#include <QThread>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

const QString kModels = TestPaths::inBuildTree(TOVANE_FACE_MODEL_DIR);

// The frames, handed out in turn without a copy, as a camera's driver
// hands out its buffers.
class MemoryCamera : public CameraBackend
{
public:
    explicit MemoryCamera(const std::vector<cv::Mat> *frames)
        : m_frames(frames)
    { }
    QList<QByteArray> deviceNames() override { return { QByteArray("Memory camera") }; }
    bool open(int index, int, int) override { return index == 0; }
    void close() override { }
    cv::Size frameSize() const override { return m_frames->front().size(); }
    bool read(cv::Mat &frame, int) override
    {
        frame = (*m_frames)[m_next++ % m_frames->size()];
        return true;
    }

private:
    const std::vector<cv::Mat> *m_frames;
    size_t m_next = 0;
};

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

struct Run
{
    double wall = 0;
    double cpu = 0;
    int frames = 0;
    double framesPerSecond() const { return wall > 0 ? frames * 1000.0 / wall : 0; }
    double cpuPerFrame() const { return frames ? cpu / frames : 0; }
};

// The rounds' median frames per second and CPU per frame, as a run of the
// rounds' median length.
Run medianRun(const std::vector<Run> &rounds)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (const Run &round : rounds) {
        walls.push_back(round.frames ? round.wall / round.frames : 0);
        cpus.push_back(round.cpuPerFrame());
    }
    Run median;
    median.frames = rounds.empty() ? 0 : rounds.front().frames;
    median.wall = percentile(walls, 0.5) * median.frames;
    median.cpu = percentile(cpus, 0.5) * median.frames;
    return median;
}

// What a step does with each preview it makes.
using PreviewSink = std::function<void(int angle, int clarity, int bright, const QImage &)>;

// One scan step on the engine; returns the frames it captured.
int engineStep(TovaneFaceDetect &engine, IFaceLibrary &library,
               const PreviewSink &sink = PreviewSink())
{
    int angle = 0, clarity = 0, bright = 0;
    QImage preview;
    cv::Mat frame;
    engine.TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview, frame, false);
    if (sink)
        sink(angle, clarity, bright, preview);
    engine.TovaneFaceDetect_checkEyeStation(frame);
    const cv::Mat face
        = engine.TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview, frame, true);
    if (sink)
        sink(angle, clarity, bright, preview);
    if (!face.empty()) {
        // As a scan does with its picture: the next capture starts over.
        library.FaceActionLiveReset();
        library.MultiFrameFaceReset();
    }
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const auto bySize = [size](int smoke, int normal, int full) {
        if (size == BenchMark::Size::Smoke)
            return smoke;
        return size == BenchMark::Size::Full ? full : normal;
    };
    const int rounds = bySize(2, 5, 5);
    const int stepsPerRound = bySize(10, 20, 200);
    const int memoryBase = bySize(20, 100, 500);
    const int memorySteps = bySize(100, 600, 5000);
    cv::setNumThreads(1);

    std::vector<cv::Mat> frames;
    for (int i = 0; i < 60; ++i) {
        cv::Mat frame(240, 320, CV_8UC3);
        SyntheticFace::drawFrame(frame, i, 15);
        frames.push_back(frame);
    }
    CameraBackend::setFactory([&frames] { return std::make_unique<MemoryCamera>(&frames); });

    auto ownLibrary = std::make_unique<TovaneFaceDetectDLL>();
    TovaneFaceDetectDLL &library = *ownLibrary;
    TovaneFaceDetect engine(std::move(ownLibrary));
    engine.setModelDirectory(kModels);
    if (!engine.TovaneFaceDetect_initModels() || engine.TovaneFaceDetect_initCamera() != 1) {
        std::fprintf(stderr, "bench_face_pipeline: no models in %s or no camera\n",
                     qPrintable(kModels));
        return 1;
    }
    cv::CascadeClassifier cascade(
        (kModels + QStringLiteral("/haarcascade_frontalface_default.xml")).toStdString());

    auto timed = [](int count, const std::function<int()> &work) {
        Run run;
        const double wall = wallMs();
        const double cpu = processCpuMs();
        for (int i = 0; i < count; ++i)
            run.frames += work();
        run.wall = wallMs() - wall;
        run.cpu = processCpuMs() - cpu;
        return run;
    };
    size_t next = 0;
    int facesFound = 0;
    auto bareFrame = [&] {
        cv::Mat grey, equalised;
        cv::cvtColor(frames[next++ % frames.size()], grey, cv::COLOR_BGR2GRAY);
        cv::equalizeHist(grey, equalised);
        std::vector<cv::Rect> faces;
        cascade.detectMultiScale(equalised, faces, 1.1, 3, 0, cv::Size(40, 40));
        facesFound += !faces.empty();
        return 1;
    };

    // Warm both up, then measure them in alternating rounds.
    timed(10, [&] { return engineStep(engine, library); });
    timed(20, bareFrame);
    std::vector<Run> oursRounds;
    std::vector<Run> bareRounds;
    for (int round = 0; round < rounds; ++round) {
        oursRounds.push_back(timed(stepsPerRound, [&] { return engineStep(engine, library); }));
        facesFound = 0;
        bareRounds.push_back(timed(oursRounds.back().frames, bareFrame));
    }
    const Run ours = medianRun(oursRounds);
    const Run bare = medianRun(bareRounds);

    const double cpuRatio = bare.cpuPerFrame() > 0 ? ours.cpuPerFrame() / bare.cpuPerFrame() : 0;
    std::printf("%-28s %8.1f frames/s  CPU %6.2f ms/frame\n", "engine steps",
                ours.framesPerSecond(), ours.cpuPerFrame());
    std::printf("%-28s %8.1f frames/s  CPU %6.2f ms/frame\n", "bare face search",
                bare.framesPerSecond(), bare.cpuPerFrame());
    std::printf("CPU per frame ratio %.2f (mark 1.5), median of %d rounds of %d frames; bare loop "
                "found a face on %d of %d frames of the last\n",
                cpuRatio, rounds, ours.frames, facesFound, bareRounds.back().frames);
    if (facesFound == 0) {
        std::fprintf(stderr, "bench_face_pipeline: the bare loop found no face\n");
        return 1;
    }

    // The manager's relay: the steps on its worker thread, each preview across
    // as a QImage; the manager makes the QPixmap here and emits it. The
    // engine's models are the process's, so the relay runs the same engine
    // there while this thread only takes the pixmaps.
    CFaceDetectMgr *manager = CFaceDetectMgr::instance();
    QObject faceThreadContext;
    faceThreadContext.moveToThread(manager->workerThread());
    int relayed = 0;
    qint64 pixmapArea = 0;
    QEventLoop relayLoop;
    int relayTarget = -1;
    QObject::connect(manager, &CFaceDetectMgr::signal_sendCatchImage, &app,
                     [&](int, int, int, const QPixmap &picture, int) {
                         pixmapArea += qint64(picture.width()) * picture.height();
                         if (++relayed == relayTarget)
                             relayLoop.quit();
                     });
    const PreviewSink acrossThreads = [manager](int angle, int clarity, int bright,
                                                const QImage &preview) {
        QMetaObject::invokeMethod(manager, "slot_sendCatchImage", Qt::QueuedConnection,
                                  Q_ARG(int, angle), Q_ARG(int, clarity), Q_ARG(int, bright),
                                  Q_ARG(QImage, preview), Q_ARG(int, 0));
    };
    const PreviewSink inThread = [&](int, int, int, const QImage &preview) {
        const QPixmap picture = QPixmap::fromImage(preview);
        ++relayed;
        pixmapArea += qint64(picture.width()) * picture.height();
    };
    std::vector<Run> localRounds;
    std::vector<Run> acrossRounds;
    for (int round = 0; round < rounds; ++round) {
        // The steps made here, their pixmaps too.
        relayed = 0;
        const Run local
            = timed(stepsPerRound, [&] { return engineStep(engine, library, inThread); });
        if (relayed != local.frames) {
            std::fprintf(stderr, "bench_face_pipeline: %d previews of %d frames\n", relayed,
                         local.frames);
            return 1;
        }
        localRounds.push_back(local);
        // The same steps on the worker thread; the time ends when the last
        // pixmap has been emitted here.
        relayed = 0;
        Run across;
        relayTarget = local.frames;
        const double wall = wallMs();
        const double cpu = processCpuMs();
        QMetaObject::invokeMethod(&faceThreadContext, [&] {
            for (int i = 0; i < stepsPerRound; ++i)
                engineStep(engine, library, acrossThreads);
        });
        relayLoop.exec();
        across.frames = relayed;
        across.wall = wallMs() - wall;
        across.cpu = processCpuMs() - cpu;
        acrossRounds.push_back(across);
    }
    const Run local = medianRun(localRounds);
    const Run across = medianRun(acrossRounds);
    const double relayRatio
        = local.cpuPerFrame() > 0 ? across.cpuPerFrame() / local.cpuPerFrame() : 0;
    std::printf("%-28s %8.1f frames/s  CPU %6.2f ms/frame\n", "steps, pixmaps in-thread",
                local.framesPerSecond(), local.cpuPerFrame());
    std::printf("%-28s %8.1f frames/s  CPU %6.2f ms/frame\n", "steps relayed to GUI thread",
                across.framesPerSecond(), across.cpuPerFrame());
    std::printf("relay CPU per frame ratio %.2f (mark 1.25); %lld pixel pixmaps made\n", relayRatio,
                static_cast<long long>(pixmapArea));
    // The face thread ends as at the application's quit.
    manager->closeFaceDetectThread();
    manager->workerThread()->quit();
    manager->workerThread()->wait();

    // The memory is taken once the timed steps are past, as long after the
    // start as the size asks.
    const int stepsSoFar = 10 + 3 * rounds * stepsPerRound;
    const int baseSteps = std::max(memoryBase, stepsSoFar);
    timed(baseSteps - stepsSoFar, [&] { return engineStep(engine, library); });
    const long baseKb = residentKb();
    timed(memorySteps - baseSteps, [&] { return engineStep(engine, library); });
    const long endKb = residentKb();
    const double growthMiB = (endKb - baseKb) / 1024.0;
    std::printf("resident memory: %ld KiB after %d steps, %ld KiB after %d (+%.2f MiB, mark 8)\n",
                baseKb, baseSteps, endKb, memorySteps, growthMiB);

    if (size != BenchMark::Size::Smoke) {
        BenchMark::ratio("engine steps / bare face search, CPU per frame", cpuRatio, 1.5);
        BenchMark::ratio("steps relayed to GUI thread / in-thread pixmaps, CPU per frame",
                         relayRatio, 1.25);
        const QByteArray growthWhat = QStringLiteral("resident growth %1 to %2 steps, MiB")
                                          .arg(QLocale(QLocale::English).toString(baseSteps),
                                               QLocale(QLocale::English).toString(memorySteps))
                                          .toUtf8();
        BenchMark::ratio(growthWhat.constData(), growthMiB, 8);
    }
    return 0;
}
