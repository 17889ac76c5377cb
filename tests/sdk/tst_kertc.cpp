/*
 * Tests the kertc OBS source at two levels. Some tests go through a running libobs: they push RTC
 * frames at a created source and read back its size, the composed canvas or the captured audio,
 * polling because the results arrive from other threads. The others drive the frame queue, the
 * media object, the picture feed and the placement and timing functions directly, step by step.
 * Those that check ownership pass in a release function that logs to a file-level list, which has
 * to be cleared at the start of the test. The libobs host is started once before the tests and
 * shut down after them.
 */
#include "testmain.h"

#include "letterbox.h"
#include "obshost.h"
#include "obsrtc.h"
#include "picturefeed.h"
#include "ravolog.h"
#include "rtcframequeue.h"
#include "rtcmedia.h"
#include "testpaths.h"

#include <obs.hpp>
#include <util/platform.h>

#include <algorithm>
#include <mutex>
#include <vector>

#ifdef TOVANE_ASAN
// Returns non-zero if there are leaks at the time of the call and lets the process go on, where
// the usual check comes only at exit.
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace {

// Software rendering under the sanitizers on a busy machine can take many
// seconds per frame; the wait ends as soon as the picture is there.
const int kRenderWait = 120000;

// One colour as plane values. videoFrame casts them to uint8_t, so they have to stay within 0 to
// 255.
struct Yuv
{
    int y, u, v;
};
// Puts the sampled colours into a failure message, for example "(81 90 240) (16 128 128)".
QString describe(const std::vector<Yuv> &colours)
{
    QStringList parts;
    for (const Yuv &c : colours)
        parts << QStringLiteral("(%1 %2 %3)").arg(c.y).arg(c.u).arg(c.v);
    return parts.join(QLatin1Char(' '));
}
// Limited-range red and black; the canvas shows red within the matrices'
// rounding, and black exactly.
const Yuv kRed { 81, 90, 240 };
const Yuv kBlack { 16, 128, 128 };
// Not symmetric: b has to be the expected colour, because its u picks the tolerance. Against kRed
// each component may be off by 16, so (90, 97, 230) passes; against kBlack only by 2, so a y of 19
// fails.
bool near(const Yuv &a, const Yuv &b)
{
    const int tolerance = b.u == kRed.u ? 16 : 2;
    return qAbs(a.y - b.y) <= tolerance && qAbs(a.u - b.u) <= tolerance
        && qAbs(a.v - b.v) <= tolerance;
}

// Builds a one-colour I420 frame. Chroma sizes are rounded up so that odd pictures keep their last
// column and row: 321x181 gets 161x91 chroma planes. The plane vectors end with this function, so
// it relies on the fill copying them. The caller owns the frame until it pushes it.
RtcFrame *videoFrame(int width, int height, const Yuv &colour, uint64_t timestamp)
{
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    std::vector<uint8_t> y(size_t(width) * height, uint8_t(colour.y));
    std::vector<uint8_t> u(size_t(chromaWidth) * chromaHeight, uint8_t(colour.u));
    std::vector<uint8_t> v(size_t(chromaWidth) * chromaHeight, uint8_t(colour.v));
    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_VIDEO);
    obs_fill_rtc_video_frame(frame, 1, 0, width, height, width, chromaWidth, chromaWidth, y.data(),
                             u.data(), v.data(), timestamp);
    return frame;
}

// Builds 480 stereo sample pairs of one value, which is 10 ms at 48 kHz. The format is set after
// the fill so that the argument wins, even when it is a value that names no format.
RtcFrame *audioFrame(int16_t value, uint64_t timestamp, int format = RTC_SAMPLE_S16)
{
    std::vector<int16_t> samples(480 * 2, value);
    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_AUDIO);
    obs_fill_rtc_audio_frame(frame, 16, 48000, 2, 480, timestamp, samples.data());
    frame->format = format;
    return frame;
}

// Releases that the queue and media tests can count.
std::vector<RtcFrame *> released;
// The address is noted before the free, so the entries in released may only be compared, not
// followed. The list has no lock: the tests using it release frames on their own thread.
void countingRelease(RtcFrame *frame)
{
    released.push_back(frame);
    obs_rtc_frame_free(frame);
}

// The timestamps of released frames, which stay apart when an address is reused.
std::vector<uint64_t> releasedStamps;
// The stamp has to be read before the free. For this list to tell frames apart, a test must give
// each frame its own timestamp.
void stampingRelease(RtcFrame *frame)
{
    releasedStamps.push_back(frame->timestamp);
    obs_rtc_frame_free(frame);
}

// Samples chosen points of every composed picture.
class CanvasProbe
{
public:
    // Registers in the body, when the mutex and the points already exist, since libobs may call
    // back from its video thread at once. The null conversion asks for pictures in the canvas's
    // own format and size.
    explicit CanvasProbe(std::vector<QPoint> points)
        : m_points(std::move(points))
    {
        obs_add_raw_video_callback(nullptr, &CanvasProbe::frame, this);
    }
    // The body runs before the members are destroyed, so the callback is gone while the mutex it
    // locks still exists.
    ~CanvasProbe() { obs_remove_raw_video_callback(&CanvasProbe::frame, this); }

    // Returns a copy, empty until the first picture has been sampled.
    std::vector<Yuv> colours()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_colours;
    }

private:
    // Runs on a libobs thread. It samples into a local list and takes the lock only to store it,
    // so a reader gets colours from one single picture. The points are const and need no lock.
    static void frame(void *param, video_data *frame)
    {
        auto *probe = static_cast<CanvasProbe *>(param);
        std::vector<Yuv> colours;
        for (const QPoint &p : probe->m_points) {
            // Chroma has half the resolution both ways. The row is halved before it is multiplied
            // by the line size: point (260, 150) reads luma row 150, column 260 and chroma row 75,
            // column 130. Line sizes are used because rows may be padded.
            colours.push_back({ frame->data[0][p.y() * frame->linesize[0] + p.x()],
                                frame->data[1][p.y() / 2 * frame->linesize[1] + p.x() / 2],
                                frame->data[2][p.y() / 2 * frame->linesize[2] + p.x() / 2] });
        }
        std::lock_guard<std::mutex> guard(probe->m_mutex);
        probe->m_colours = std::move(colours);
    }

    const std::vector<QPoint> m_points;
    std::mutex m_mutex;
    std::vector<Yuv> m_colours;
};

// Compares one snapshot, in the order of the probe's points. The size check also makes the result
// false before the first picture, so a polling caller keeps waiting.
bool coloursAre(CanvasProbe &probe, const std::vector<Yuv> &expected)
{
    const std::vector<Yuv> colours = probe.colours();
    if (colours.size() != expected.size())
        return false;
    for (size_t i = 0; i < colours.size(); ++i)
        if (!near(colours[i], expected[i]))
            return false;
    return true;
}

// Shows a source on output channel 0 while it lives.
struct ChannelSource
{
    // Declare it after the owners of the source, so that it is destroyed first and the channel
    // lets go before they release their references.
    explicit ChannelSource(obs_source_t *source) { obs_set_output_source(0, source); }
    ~ChannelSource() { obs_set_output_source(0, nullptr); }
};

void discardLog(int32_t, const char *, va_list, void *) { }

// Written by the capture callback and read by the test thread, so both sides take the mutex.
struct AudioCapture
{
    std::mutex mutex;
    int calls = 0;
    float firstSample = 0.0f;
};

// Keeps the first sample of the first call only; later calls just raise the count. libobs hands
// captured audio over as planar float, hence the cast.
void captureAudio(void *param, obs_source_t *, const audio_data *audio, bool)
{
    auto *capture = static_cast<AudioCapture *>(param);
    std::lock_guard<std::mutex> guard(capture->mutex);
    if (capture->calls++ == 0 && audio->frames > 0 && audio->data[0])
        capture->firstSample = reinterpret_cast<const float *>(audio->data[0])[0];
}

} // namespace

// Qt Test runs the slots in the order declared here, between initTestCase and cleanupTestCase. A
// slot with a matching _data slot runs once for each row.
class TestKertc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void moduleRegistersSource();
    void reportsSizeOfHandedPictures();
    void audioReachesCaptureCallback();
    void picturesAreLetterboxed();
    void framesNobodyShowsAreFreed();
    void queueHoldsAHundred_data();
    void queueHoldsAHundred();
    void unhandedFrameIsReleasedOnNextTake();
    void pushRoutesByKind();
    void pictureFeed_data();
    void pictureFeed();
    void audioWithoutFormatWaitsForNextTake_data();
    void audioWithoutFormatWaitsForNextTake();
    void letterbox_data();
    void letterbox();
    void clockStep_data();
    void clockStep();
    void videoWait_data();
    void videoWait();

private:
    // libobs keeps its state per process, so one host serves all tests.
    ObsHost m_host;
};

void TestKertc::initTestCase()
{
    // Installed before the host starts, so that its start is covered too. The braces zero the
    // fields not set here.
    LogConfig quiet {};
    quiet.handler = discardLog; // the frame pushes log at DEBUG
    Config(&quiet);

    QString error;
    QVERIFY2(m_host.start(TestSupport::makeCaseDir(QStringLiteral("plugin_config")), &error),
             qPrintable(error));
    QVERIFY2(m_host.loadKertc(TestPaths::inBuildTree(TOVANE_SDK_OUTPUT_DIR), &error),
             qPrintable(error));
}

void TestKertc::cleanupTestCase()
{
    // The channel holds a reference to whatever it shows, so it is emptied before the shutdown.
    obs_set_output_source(0, nullptr);
    QCOMPARE(m_host.shutdown(), 0L);
}

void TestKertc::moduleRegistersSource()
{
    obs_module_t *module = obs_get_module("libobs-kertc");
    QVERIFY(module);
    QCOMPARE(obs_get_module_description(module), "kertc based sources");
    QCOMPARE(obs_source_get_display_name("kertc_source"), "KERTC Source");
    QCOMPARE(obs_get_latest_input_type_id("kertc_source"), "kertc_source");
    const uint32_t flags = obs_get_source_output_flags("kertc_source");
    QVERIFY(flags & OBS_SOURCE_VIDEO);
    QVERIFY(flags & OBS_SOURCE_AUDIO);
    QVERIFY(flags & OBS_SOURCE_DO_NOT_DUPLICATE);

    obs_source_t *source = obs_source_create("kertc_source", "registered", nullptr, nullptr);
    QVERIFY(source);
    QCOMPARE(obs_source_get_width(source), 0u);
    obs_data_t *defaults = obs_source_get_settings(source);
    // The source was created without settings, so the 100 has to come from its defaults.
    QCOMPARE(obs_data_get_int(defaults, "speed_percent"), 100LL);
    obs_data_release(defaults);
    obs_source_release(source);
}

// The second picture has odd sides, which shows that the size is reported as handed over and not
// rounded to even numbers. Only the width is polled; the height has to be right as soon as the
// width is.
void TestKertc::reportsSizeOfHandedPictures()
{
    obs_source_t *source = obs_source_create("kertc_source", "size", nullptr, nullptr);
    QVERIFY(source);
    obs_source_push_rtc_frame(source, videoFrame(640, 360, kRed, os_gettime_ns()));
    QTRY_COMPARE_WITH_TIMEOUT(obs_source_get_width(source), 640u, kRenderWait);
    QCOMPARE(obs_source_get_height(source), 360u);
    obs_source_push_rtc_frame(source, videoFrame(321, 181, kBlack, os_gettime_ns()));
    QTRY_COMPARE_WITH_TIMEOUT(obs_source_get_width(source), 321u, kRenderWait);
    QCOMPARE(obs_source_get_height(source), 181u);
    obs_source_release(source);
}

void TestKertc::audioReachesCaptureCallback()
{
    obs_source_t *source = obs_source_create("kertc_source", "audio", nullptr, nullptr);
    QVERIFY(source);
    AudioCapture capture;
    obs_source_add_audio_capture_callback(source, captureAudio, &capture);
    // The ten frames are stamped 10 ms apart in nanoseconds, matching their length, so they form
    // one unbroken 100 ms run.
    const uint64_t start = os_gettime_ns();
    for (int i = 0; i < 10; ++i)
        obs_source_push_rtc_frame(source, audioFrame(16384, start + i * 10000000ull));
    // The lambda is called anew at each poll and drops the lock in between, so the callback can
    // get in.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        std::lock_guard<std::mutex> guard(capture.mutex);
        return capture.calls > 0;
    }(), kRenderWait);
    {
        std::lock_guard<std::mutex> guard(capture.mutex);
        // 16384 of 32768 is 0.5 as float.
        QVERIFY2(qAbs(capture.firstSample - 0.5f) < 0.01f,
                 qPrintable(QString::number(capture.firstSample)));
    }
    // The callback holds a pointer to a local variable, so it is removed before that goes out of
    // scope.
    obs_source_remove_audio_capture_callback(source, captureAudio, &capture);
    obs_source_release(source);
}

void TestKertc::picturesAreLetterboxed()
{
    // A 640x360 picture fitted into 800x720 at (240, 0): scale 1.25, drawn at
    // (240, 135) to (1040, 585), black bands above and below.
    OBSSceneAutoRelease scene = obs_scene_create_private("letterbox");
    OBSDataAutoRelease settings = obs_data_create();
    obs_data_set_int(settings, "display_x", 240);
    obs_data_set_int(settings, "display_y", 0);
    obs_data_set_int(settings, "display_width", 800);
    obs_data_set_int(settings, "display_height", 720);
    OBSSourceAutoRelease source
        = obs_source_create("kertc_source", "letterboxed", settings, nullptr);
    QVERIFY(source);
    QVERIFY(obs_scene_add(scene, source));
    ChannelSource shown(obs_scene_get_source(scene));

    {
        // In order: the centre, a point just inside the top left and bottom right corners of the
        // picture, the bands above and below it, and the canvas to the left and right of the
        // display area.
        CanvasProbe probe({ { 640, 360 },
                            { 260, 150 },
                            { 1020, 570 },
                            { 640, 60 },
                            { 640, 660 },
                            { 100, 360 },
                            { 1100, 360 } });
        obs_source_push_rtc_frame(source, videoFrame(640, 360, kRed, os_gettime_ns()));
        QTRY_VERIFY2_WITH_TIMEOUT(
            coloursAre(probe, { kRed, kRed, kRed, kBlack, kBlack, kBlack, kBlack }),
            qPrintable(describe(probe.colours())), kRenderWait);
    }

    // Without a display width the picture is drawn unscaled at the origin.
    obs_data_set_int(settings, "display_width", 0);
    // No new picture is pushed, so the one already handed over has to be drawn again with the new
    // placement.
    obs_source_update(source, settings);
    {
        // Two points inside 640x360, the second close to its corner, then one to the right of it
        // and one below. A new probe starts empty, so colours of the old placement cannot be left
        // over.
        CanvasProbe probe({ { 320, 180 }, { 630, 350 }, { 660, 200 }, { 320, 380 } });
        QTRY_VERIFY2_WITH_TIMEOUT(coloursAre(probe, { kRed, kRed, kBlack, kBlack }),
                                  qPrintable(describe(probe.colours())), kRenderWait);
    }
}

void TestKertc::framesNobodyShowsAreFreed()
{
    // Each of these frames is freed: by the push, by the queue or when the
    // source goes. LeakSanitizer looks once the sources are destroyed.
    obs_scene_t *scene = obs_scene_create_private("no procedure");
    // A scene is no kertc source and takes no RTC frames, so here the push itself has to free the
    // frame.
    obs_source_push_rtc_frame(obs_scene_get_source(scene), videoFrame(64, 64, kRed, 1));
    obs_scene_release(scene);

    obs_source_t *source = obs_source_create("kertc_source", "destroyed", nullptr, nullptr);
    obs_set_kertc_source(0, source);
    obs_source_push_rtc_frame(source, obs_rtc_frame_alloc(2)); // neither audio nor video
    for (int i = 0; i < 40; ++i) {
        obs_source_push_rtc_frame(source, videoFrame(320, 240, kRed, os_gettime_ns()));
        // Format 9 cannot be handed over, so these frames take the path on which audio is held
        // until the next take.
        obs_source_push_rtc_frame(source, audioFrame(100, os_gettime_ns(), 9));
    }
    obs_remove_kertc_source(source);
    obs_source_release(source); // destroyed with frames queued and current

    obs_source_t *kept = obs_source_create("kertc_source", "kept", nullptr, nullptr);
    // The first source leaves its index through obs_remove_kertc_source, this one by a null put in
    // its place.
    obs_set_kertc_source(1, kept);
    obs_set_kertc_source(1, nullptr);
    obs_source_release(kept);

    // libobs can destroy sources on another thread after the last release; a leak check before
    // that would count frames still held.
    ObsHost::waitForDestroyedSources();
#ifdef TOVANE_ASAN
    QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
#endif
}

void TestKertc::queueHoldsAHundred_data()
{
    QTest::addColumn<int>("pushed");
    QTest::newRow("99") << 99;
    QTest::newRow("100") << 100;
    QTest::newRow("101") << 101;
    QTest::newRow("150") << 150;
}

// A push beyond 100 returns false and releases the new frame, not the oldest. With 101 pushed,
// frame 100 is refused and the first 100 stay.
void TestKertc::queueHoldsAHundred()
{
    QFETCH(int, pushed);
    released.clear();
    std::vector<RtcFrame *> frames;
    {
        RtcFrameQueue queue(false, countingRelease);
        for (int i = 0; i < pushed; ++i) {
            frames.push_back(videoFrame(2 + i % 3, 2, kBlack, 1000 + i));
            QCOMPARE(queue.push(frames.back()), i < 100);
        }
        const int held = qMin(pushed, 100);
        QCOMPARE(int(queue.size()), held);
        // A refused frame is freed before the next is built, so an address may come up twice; both
        // lists then repeat it in the same place and still match.
        QCOMPARE(released, std::vector<RtcFrame *>(frames.begin() + held, frames.end()));

        QVERIFY(queue.take());
        QCOMPARE(queue.current(), frames.front());
        QVERIFY(queue.ready());
        QCOMPARE(queue.lastTimestamp(), 1000ull);
        QCOMPARE(queue.width(), 2u);
        queue.finishCurrent();
        QCOMPARE(released.back(), frames.front());
        QCOMPARE(int(queue.size()), held - 1);
    }
    // With 101 pushed: 1 refused, 1 finished and 99 released by the destructor.
    QCOMPARE(int(released.size()), pushed); // the rest when the queue goes
}

// Taking again without finishCurrent releases the frame that was current.
void TestKertc::unhandedFrameIsReleasedOnNextTake()
{
    released.clear();
    RtcFrameQueue queue(true, countingRelease);
    RtcFrame *first = audioFrame(1, 10);
    RtcFrame *second = audioFrame(2, 20);
    queue.push(first);
    queue.push(second);
    QVERIFY(queue.take());
    QVERIFY(queue.take());
    QCOMPARE(released, std::vector<RtcFrame *> { first });
    QCOMPARE(queue.current(), second);
    QCOMPARE(queue.lastTimestamp(), 20ull);
    // A take from an empty queue fails and clears ready, but leaves the current frame in place and
    // unreleased.
    QVERIFY(!queue.take());
    QVERIFY(!queue.ready());
    QCOMPARE(queue.current(), second);
}

void TestKertc::pushRoutesByKind()
{
    released.clear();
    RtcMedia media(countingRelease);
    RtcFrame *other = obs_rtc_frame_alloc(2);
    media.push(audioFrame(1, 1));
    media.push(videoFrame(4, 4, kRed, 1));
    media.push(other);
    // A null push is ignored; had it reached the release function, released would hold a null
    // entry.
    media.push(nullptr);
    QCOMPARE(released, std::vector<RtcFrame *> { other });
    QCOMPARE(int(media.audioQueue().size()), 1);
    QCOMPARE(int(media.videoQueue().size()), 1);
}

// The feed keeps the newest 10 pictures and drops older ones: of 100 pushed, 90 are dropped and 90
// to 99 passed on.
void TestKertc::pictureFeed_data()
{
    QTest::addColumn<int>("pushed");
    QTest::addColumn<int>("clearAfter"); // pushes before the clear; -1: none
    QTest::addColumn<QList<int>>("passedOn"); // -1: the null picture of the clear
    QTest::addColumn<int>("dropped");

    QList<int> lastTen;
    for (int i = 90; i < 100; ++i)
        lastTen << i;
    QTest::newRow("5 pictures") << 5 << -1 << QList<int> { 0, 1, 2, 3, 4 } << 0;
    QTest::newRow("10 pictures") << 10 << -1 << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } << 0;
    QTest::newRow("11 pictures") << 11 << -1 << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }
                                 << 1;
    QTest::newRow("100 pictures") << 100 << -1 << lastTen << 90;
    QTest::newRow("a clear with none waiting") << 0 << 0 << QList<int> { -1 } << 0;
    QTest::newRow("a clear after 3, 2 more") << 5 << 3 << QList<int> { -1, 3, 4 } << 0;
    // Pushing 0 to 19 drops 0 to 9, the clear discards 10 to 19, and pushing 20 to 34 drops 20 to
    // 24. That makes 15 dropped; cleared pictures are not counted.
    QTest::newRow("a clear after 20, 15 more")
        << 35 << 20 << QList<int> { -1, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34 } << 15;
}

void TestKertc::pictureFeed()
{
    QFETCH(int, pushed);
    QFETCH(int, clearAfter);
    QFETCH(QList<int>, passedOn);
    QFETCH(int, dropped);

    releasedStamps.clear();
    std::vector<RtcFrame *> frames;
    {
        PictureFeed feed(stampingRelease);
        // The second condition gives the clear its turn when nothing is pushed after it, as in the
        // row with 0 pictures. With -1 it never holds.
        for (int i = 0; i < pushed || i == clearAfter; ++i) {
            if (i == clearAfter)
                feed.clear();
            if (i < pushed) {
                frames.push_back(videoFrame(2 + i % 3, 2, kBlack, 1000 + i));
                feed.push(frames.back());
            }
        }
        QCOMPARE(int(feed.dropped()), dropped);
        // The clear is reported only once a tick has passed its null picture on, and then a single
        // time.
        QVERIFY(!feed.takeCleared());

        QList<int> seen;
        feed.tick([&](const obs_source_frame *picture) {
            if (!picture) {
                seen << -1;
                return;
            }
            // Frame i was stamped 1000 + i, so the stamp gives the index back.
            const int index = int(picture->timestamp - 1000);
            seen << index;
            // Still held while passed on, and read as its I420 planes.
            QVERIFY(std::find(releasedStamps.begin(), releasedStamps.end(), picture->timestamp)
                    == releasedStamps.end());
            QCOMPARE(picture->format, VIDEO_FORMAT_I420);
            QCOMPARE(picture->width, uint32_t(2 + index % 3));
            // The same address means that the picture points into the frame without a copy, so the
            // frame must outlive the callback.
            QCOMPARE(picture->data[0], frames.at(index)->data[0]);
        });
        QCOMPARE(seen, passedOn);
        QCOMPARE(feed.takeCleared(), clearAfter >= 0);
        QVERIFY(!feed.takeCleared());
        QCOMPARE(int(releasedStamps.size()), pushed); // each passed on, dropped or cleared once

        // A second tick passes nothing on; what waits when the feed goes is released.
        feed.tick([&](const obs_source_frame *) { seen << -2; });
        QCOMPARE(seen, passedOn);
        feed.push(videoFrame(4, 4, kRed, 1));
    }
    QCOMPARE(int(releasedStamps.size()), pushed + 1);
    // The count alone would miss one frame released twice while another is never released; equal
    // neighbours after sorting show that.
    std::vector<uint64_t> sorted = releasedStamps;
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
}

// The refused rows have an unknown format, a channel count for which libobs has no speaker layout,
// or planar stereo with only its first plane filled.
void TestKertc::audioWithoutFormatWaitsForNextTake_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("handed");
    QTest::newRow("16-bit") << int(RTC_SAMPLE_S16) << 2 << true;
    QTest::newRow("float") << int(RTC_SAMPLE_FLOAT) << 2 << true;
    QTest::newRow("format 9") << 9 << 2 << false;
    QTest::newRow("format -1") << -1 << 2 << false;
    QTest::newRow("7 channels") << int(RTC_SAMPLE_S16) << 7 << false;
    QTest::newRow("planar with one plane") << int(RTC_SAMPLE_S16_PLANAR) << 2 << false;
}

void TestKertc::audioWithoutFormatWaitsForNextTake()
{
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(bool, handed);

    released.clear();
    RtcMedia media(countingRelease); // not opened: no threads, the steps are driven here
    RtcFrame *first = audioFrame(5, 100, format);
    // Set after the fill, so only the stated count changes, not the samples.
    first->channels = uint8_t(channels);
    media.push(first);
    QCOMPARE(media.audioStep(),
             handed ? RtcMedia::AudioStep::HandedOver : RtcMedia::AudioStep::Held);
    QCOMPARE(released, handed ? std::vector<RtcFrame *> { first } : std::vector<RtcFrame *> {});
    // A held frame stays current and unreleased; one handed over is released within the step.
    // Either way the next step ends with first and second released, in that order.
    QCOMPARE(media.audioQueue().current(), handed ? nullptr : first);

    // A frame that was not handed over is released by the next take.
    RtcFrame *second = audioFrame(6, 200);
    media.push(second);
    QCOMPARE(media.audioStep(), RtcMedia::AudioStep::HandedOver);
    QCOMPARE(released, (std::vector<RtcFrame *> { first, second }));
    QCOMPARE(media.audioStep(), RtcMedia::AudioStep::Idle);
}

// The scale is the smaller of the two side ratios and the spare room is split evenly. For 1280x720
// into 640x480 it is min(0.5, 0.67) = 0.5, the height becomes 360, and y is 50 + (480 - 360) / 2 =
// 110.
void TestKertc::letterbox_data()
{
    QTest::addColumn<int>("tw");
    QTest::addColumn<int>("th");
    QTest::addColumn<QRect>("display");
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QPoint>("at");

    QTest::newRow("1280x720 into 640x480")
        << 1280 << 720 << QRect(100, 50, 640, 480) << true << 0.5f << QPoint(100, 110);
    QTest::newRow("640x360 into 800x720")
        << 640 << 360 << QRect(240, 0, 800, 720) << true << 1.25f << QPoint(240, 135);
    QTest::newRow("same shape") << 640 << 360 << QRect(0, 0, 1280, 720) << true << 2.0f
                                << QPoint(0, 0);
    // The picture becomes 405 wide, and half of the remaining 875 is cut to 437.
    QTest::newRow("portrait into landscape")
        << 360 << 640 << QRect(0, 0, 1280, 720) << true << 1.125f << QPoint(437, 0);
    // The height of 168.95 is cut to 168 before centring: 10 + (300 - 168) / 2 = 76. Rounding it
    // to 169 would give 75.
    QTest::newRow("odd sizes") << 641 << 361 << QRect(10, 10, 300, 300) << true << 300.0f / 641
                               << QPoint(10, 76);
    // A display side of zero or less turns fitting off: scale 1 at the origin, with the display's
    // own position ignored.
    QTest::newRow("width 0") << 640 << 360 << QRect(5, 5, 0, 100) << false << 1.0f << QPoint(0, 0);
    QTest::newRow("negative height")
        << 640 << 360 << QRect(5, 5, 100, -100) << false << 1.0f << QPoint(0, 0);
}

void TestKertc::letterbox()
{
    QFETCH(int, tw);
    QFETCH(int, th);
    QFETCH(QRect, display);
    QFETCH(bool, fitted);
    QFETCH(float, scale);
    QFETCH(QPoint, at);

    const LetterboxPlacement placement = letterboxPlacement(
        uint32_t(tw), uint32_t(th), display.x(), display.y(), display.width(), display.height());
    QCOMPARE(placement.fitted, fitted);
    // QCOMPARE on floats allows a small relative difference, so 300 / 641 need not match to the
    // last bit.
    QCOMPARE(placement.scale, scale);
    QCOMPARE(QPoint(placement.x, placement.y), at);
}

// The step is audio minus pacing, in nanoseconds, if that is above 0 and at most 3 s; otherwise it
// is 0.
void TestKertc::clockStep_data()
{
    QTest::addColumn<qulonglong>("audio");
    QTest::addColumn<qulonglong>("pacing");
    QTest::addColumn<qulonglong>("step");
    const qulonglong ms = 1000000;
    QTest::newRow("audio moved 60 ms") << 100 * ms << 40 * ms << 60 * ms;
    QTest::newRow("no progress") << 40 * ms << 40 * ms << 0ull;
    // The values are unsigned: a plain subtraction would wrap to a huge step here.
    QTest::newRow("audio went back") << 40 * ms << 100 * ms << 0ull;
    QTest::newRow("exactly 3 s") << 3040 * ms << 40 * ms << 3000 * ms;
    QTest::newRow("just over 3 s") << 3040 * ms + 1 << 40 * ms << 0ull;
    QTest::newRow("first audio after none") << 5000000 * ms << 0ull << 0ull;
}

void TestKertc::clockStep()
{
    QFETCH(qulonglong, audio);
    QFETCH(qulonglong, pacing);
    QFETCH(qulonglong, step);
    // QCOMPARE needs the same type on both sides, and uint64_t is not qulonglong on every
    // platform.
    QCOMPARE(qulonglong(RtcMedia::clockStep(audio, pacing)), step);
}

// A wait reaches at most 200 ms ahead. The timeout flag tells that it was cut short and the
// picture is not due yet; at exactly 200 ms it is not set. A time already passed is returned
// unchanged.
void TestKertc::videoWait_data()
{
    QTest::addColumn<qulonglong>("next");
    QTest::addColumn<qulonglong>("until");
    QTest::addColumn<bool>("timeout");
    const qulonglong now = 10000000000ull;
    const qulonglong ms = 1000000;
    QTest::newRow("5 s ahead: 200 ms step") << now + 5000 * ms << now + 200 * ms << true;
    QTest::newRow("201 ms ahead") << now + 201 * ms << now + 200 * ms << true;
    QTest::newRow("200 ms ahead") << now + 200 * ms << now + 200 * ms << false;
    QTest::newRow("40 ms ahead") << now + 40 * ms << now + 40 * ms << false;
    QTest::newRow("passed") << now - 5 * ms << now - 5 * ms << false;
}

void TestKertc::videoWait()
{
    QFETCH(qulonglong, next);
    QFETCH(qulonglong, until);
    QFETCH(bool, timeout);
    // The first argument has to equal now in videoWait_data, from which the rows are built.
    const RtcMedia::Wait wait = RtcMedia::videoWait(10000000000ull, next);
    QCOMPARE(qulonglong(wait.until), until);
    QCOMPARE(wait.timeout, timeout);
}

TOVANE_TEST_MAIN(TestKertc, QCoreApplication)
#include "tst_kertc.moc"
