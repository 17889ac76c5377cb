/*
 * Checks the controller, from its settings to its streams, and the streaming output under it. What
 * needs a running stream library happens in child cases: a test method starts one through
 * runCase(), the child prints facts, and compareFacts() holds them against expected values.
 * Settings, URL types and the output's event bookkeeping are checked in the test process itself.
 * The controller resets layouts on a thread of its own, so child cases wait for request counters,
 * log lines or events before they look at a result.
 */
#include "testmain.h"

#include "allocationcounter.h"
#include "controler.h"
#include "mixdriver.h"
#include "obscfg.h"
#include "obsrtc.h"
#include "outputhandler.h"
#include "ravolog.h"
#include "rtcsource.h"
#include "rtmpserver.h"
#include "sdktestsupport.h"
#include "simpleoutput.h"

#include <obs.h>
#include <util/platform.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using ravo::mixcore::Controler;
using ravo::mixcore::OutputHandler;
using ravo::mixcore::SimpleOutput;

using SdkTest::fact;
using SdkTest::facts;

namespace {

// A 4-window layout of type 4 and a 2-window one of type 2 on the 720P canvas.
const char kFourWindows[] = R"({"key": 4, "wincnt": 4,
    "source0": {"index": 0, "left": 0, "top": 0, "width": 640, "height": 360},
    "source1": {"index": 1, "left": 640, "top": 0, "width": 640, "height": 360},
    "source2": {"index": 2, "left": 0, "top": 360, "width": 640, "height": 360},
    "source3": {"index": 3, "left": 640, "top": 360, "width": 640, "height": 360}})";

// Receives the controller's or an output's reports. The pointer passed along with record() is the
// Recorder itself, so it has to outlive whatever reports to it.
struct Recorder
{
    QList<int> codes;
    QStringList texts;
    static void record(void *opaque, int32_t code, const char *text)
    {
        auto *self = static_cast<Recorder *>(opaque);
        self->codes << code;
        // A null text stays distinguishable from an empty one; outputEvents() relies on that when
        // it expects an empty text for a stop without "last_error".
        self->texts << (text ? QString::fromUtf8(text) : QStringLiteral("(null)"));
    }
};

// No codes give an empty text, which is how the expected values express that nothing was reported.
QString join(const QList<int> &codes)
{
    QStringList parts;
    for (int code : codes)
        parts << QString::number(code);
    return parts.join(QLatin1Char(','));
}

Controler *create()
{
    return static_cast<Controler *>(create_veiler());
}

// A controller that reports to the recorder.
Controler *create(Recorder *recorder)
{
    Controler *controller = create();
    StreamingParam streaming { recorder, &Recorder::record };
    controller->setParam(PARAM_STREAMING, &streaming);
    return controller;
}

int countLogged(const QString &text)
{
    // A running total over everything captured since the log was last cleared. Each line adds at
    // most one, however often it contains the text.
    int count = 0;
    for (const QString &line : SdkTest::capturedLog())
        count += line.contains(text);
    return count;
}

// Software rendering and encoding under the sanitizers are slow on a busy machine.
const int kEventWait = 60000;

bool waitUntil(const std::function<bool()> &done, int milliseconds = kEventWait)
{
    // The condition is tested before the deadline, so one that already holds succeeds at once and
    // each call tests it at least once.
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The count of a log text once the controller thread has handled every
// request queued so far: a reset that the calls before queued, expected or
// not, has run and logged by then. -1 when the thread never got there.
int settledCount(const Controler *controller, const QString &text)
{
    // The mark is read once, so requests queued later are not waited for. The comparison is ">="
    // because the thread may already be past the mark.
    const uint64_t mark = controller->queuedRequests();
    if (!waitUntil([&] { return controller->handledRequests() >= mark; }))
        return -1;
    return countLogged(text);
}

// Packs a source's position into one number, x * 10000 + y: window 1 at (640, 0) gives 6400000,
// window 2 at (0, 360) gives 360. -1 means that there is no source of that name. The lookup
// returns a reference, which is why source and settings are both released.
long long displayX(const char *name)
{
    obs_source_t *source = obs_get_source_by_name(name);
    if (!source)
        return -1;
    obs_data_t *settings = obs_source_get_settings(source);
    const long long x = obs_data_get_int(settings, "display_x");
    const long long y = obs_data_get_int(settings, "display_y");
    obs_data_release(settings);
    obs_source_release(source);
    return x * 10000 + y;
}

void pushPicture(Controler *controller, const char *id, int width, int height, uint64_t ts)
{
    // A plain grey I420 picture with tightly packed rows. For 320x180 the luma plane has 57600
    // bytes and a chroma plane 160 * 90 = 14400; both chroma planes share one buffer. Width and
    // height should be even, as the halves are whole numbers.
    std::vector<uint8_t> y(size_t(width) * height, 128);
    std::vector<uint8_t> uv(size_t(width / 2) * (height / 2), 128);
    controller->pushVideoFrame(id, 1, 0, width, height, width, width / 2, width / 2, y.data(),
                               uv.data(), uv.data(), ts, 0);
}

// A stand-in for the stream source, registered as a later version of
// "kertc_source" so that the controller creates it: it keeps every frame the
// peeker pushes with the clock reading at the catch.
struct CaughtFrame
{
    int kind;
    // Counted from the peeker's start, whereas caughtAt is the raw clock; the two can be compared
    // only after subtracting a clock reading taken around init().
    uint64_t timestamp;
    uint64_t caughtAt;
};

// Frames, lock and the failure switch are static, so the test reaches them without knowing which
// instance libobs created. The RtcSource belongs to the instance and lives as long as its source.
struct Catcher
{
    RtcSource rtc {};
    static std::mutex lock;
    static std::vector<CaughtFrame> frames;
    static std::atomic<bool> failNext; // the next create fails

    static const char *name(void *) { return "frame catcher"; }
    static uint32_t size(void *) { return 0; }

    static void push(void *, calldata_t *params)
    {
        auto *frame = static_cast<RtcFrame *>(calldata_ptr(params, "frame"));
        if (!frame)
            return;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The clock is read under the lock, so the order of the list and the order of the
            // catch times agree even when pushes come from several threads.
            frames.push_back({ frame->kind, frame->timestamp, os_gettime_ns() });
        }
        // The receiver of a pushed frame has to free it. Its fields are copied before, and nothing
        // may use the frame afterwards.
        obs_rtc_frame_free(frame);
    }

    static void rtcSource(void *data, calldata_t *params)
    {
        // Hands out an address inside the Catcher, which is valid only until destroy() runs.
        calldata_set_ptr(params, "rtc", &static_cast<Catcher *>(data)->rtc);
    }

    static void *create(obs_data_t *, obs_source_t *source)
    {
        // exchange() clears the switch while reading it, so exactly one create fails and the next
        // one works again.
        if (failNext.exchange(false))
            return nullptr;
        auto *catcher = new Catcher;
        catcher->rtc.source = source;
        proc_handler_t *procedures = obs_source_get_proc_handler(source);
        // The catcher goes along as the data of both procedures and comes back as the first
        // argument of push() and rtcSource().
        proc_handler_add(procedures, "void push_rtc_frame(ptr frame)", push, catcher);
        proc_handler_add(procedures, "void get_rtc_source(out ptr rtc)", rtcSource, catcher);
        return catcher;
    }

    static void destroy(void *data) { delete static_cast<Catcher *>(data); }

    static void registerType()
    {
        obs_source_info info {};
        info.id = "kertc_source";
        // libobs forms the id "kertc_source_v1" from the name and this number. The "catcher" fact
        // checks for it, to prove that this type was created and not another one of the same name.
        info.version = 1;
        info.type = OBS_SOURCE_TYPE_INPUT;
        info.output_flags = OBS_SOURCE_VIDEO;
        info.get_name = name;
        info.create = create;
        info.destroy = destroy;
        info.get_width = size;
        info.get_height = size;
        obs_register_source(&info);
    }

    static std::vector<CaughtFrame> caught()
    {
        // Returns a copy made under the lock, so the caller can go through it while further frames
        // arrive.
        std::lock_guard<std::mutex> guard(lock);
        return frames;
    }
};

std::mutex Catcher::lock;
std::vector<CaughtFrame> Catcher::frames;
std::atomic<bool> Catcher::failNext { false };

// Holds the controller thread inside its first layout reset until opened.
struct ResetGate
{
    // The two semaphores work in opposite directions: the held thread releases "entered" to say
    // that it has arrived, and the test releases "open" to let it go on.
    static QSemaphore entered;
    static QSemaphore open;
    static std::atomic<int> resets;
    static std::atomic<bool> releaseBegun;

    // Runs on whichever thread logs, so blocking in here stops that thread. It takes no lock of
    // its own, because the line from release() has to get through while the controller thread is
    // held.
    static void handler(int32_t, const char *format, va_list args, void *)
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        // The count goes up only for lines with "_cfglt", and the old value is compared: the first
        // such line sees 0 and waits, later ones are merely counted.
        if (std::strstr(text, "_cfglt") && resets++ == 0) {
            entered.release();
            open.acquire();
        }
        if (std::strstr(text, "Controler::release begin"))
            releaseBegun = true;
    }
};

QSemaphore ResetGate::entered;
QSemaphore ResetGate::open;
std::atomic<int> ResetGate::resets { 0 };
std::atomic<bool> ResetGate::releaseBegun { false };

// A null text matches events with any text, while an empty but non-null one matches only events
// whose text is empty.
int countEvents(const MixDriver &events, int code, const QString &text)
{
    int count = 0;
    for (const MixDriver::Event &event : events.events())
        count += event.code == code && (text.isNull() || event.text == text);
    return count;
}
} // namespace

// init's outcome with the working directory and display the parent prepared.
TOVANE_CHILD_CASE(initOnce)
{
    Q_UNUSED(args);
    // Comes before init(), so that the libraries are already pinned when libobs loads them and
    // later lets them go.
    SdkTest::keepStreamLibrariesLoaded();
    Recorder recorder;
    Controler *controller = create(&recorder);
    fact("init", controller->init() ? "true" : "false");
    fact("codes", join(recorder.codes));
    // Release and deletion follow a failed init() too, so the failure rows also exercise the
    // cleanup of a controller that only got partway.
    controller->release();
    delete_veiler(controller);
    return 0;
}

// The controller's life with streams, on a running stream library.
TOVANE_CHILD_CASE(streams)
{
    Q_UNUSED(args);
    SdkTest::keepStreamLibrariesLoaded();
    SdkTest::captureLog();
    Recorder recorder;
    Controler *controller = create(&recorder);
    // Too early on purpose: without init() the call only reports a code, expected to be 114.
    controller->add_kertc_stream("early", 0);
    fact("beforeInit", join(recorder.codes));
    recorder.codes.clear();
    fact("init", controller->init() ? "true" : "false");
    // A first init() reports nothing, as the "all there" row of initFailures_data() shows. The
    // single 101 in "initCodes" therefore comes from this second call, which still returns true.
    fact("initAgain", controller->init() ? "true" : "false");
    fact("initCodes", join(recorder.codes));
    recorder.codes.clear();

    // A ConfigParam set after init does not reach the running library.
    ConfigParam late { 48000, 1, nullptr, 2, 2 };
    // The record asks for 48000 Hz, one channel and preset 2, which is 1920x1080. libobs has to go
    // on reporting 1280x720, 44100 Hz and 2 channels.
    controller->setParam(PARAM_CONFIG, &late);
    obs_video_info video {};
    obs_audio_info audio {};
    obs_get_video_info(&video);
    obs_get_audio_info(&audio);
    fact("lateConfig",
         QStringLiteral("%1x%2/%3/%4")
             .arg(video.base_width)
             .arg(video.base_height)
             .arg(audio.samples_per_sec)
             .arg(int(audio.speakers)));
    ConfigParam usual { 44100, 2, nullptr, 1, 1 };
    // Brings the controller's settings back in line with the library that is running.
    controller->setParam(PARAM_CONFIG, &usual);

    // A second live controller stays inert.
    {
        Recorder second;
        // The first controller still holds the library, so init() fails here with 101 and adding a
        // stream gives 114. The calls after that must add no further code, which leaves "101,114".
        Controler *other = create(&second);
        fact("otherInit", other->init() ? "true" : "false");
        other->add_kertc_stream("z", 0);
        pushPicture(other, "z", 64, 64, 1);
        StreamListParam list {};
        other->setParam(PARAM_STREAM_LIST, &list);
        other->release();
        delete_veiler(other);
        fact("otherCodes", join(second.codes));
    }

    LayoutParam layout { 0, 0, 0, 0, 4 };
    // The fifth value selects type 4, the layout in kFourWindows, so the streams below get its
    // window positions.
    controller->setParam(PARAM_LAYOUT, &layout);
    controller->add_kertc_stream("a", 0);
    // The id is known already, so only its window index changes, from 0 to 2. A second source
    // would have been named "kertc_1", which is what the lookup tests for.
    controller->add_kertc_stream("a", 2);
    obs_source_t *second = obs_get_source_by_name("kertc_1");
    fact("oneSource", second ? "false" : "true");
    obs_source_release(second);

    const QString resetOk = QStringLiteral("Controler::process, reset layout ok");
    pushPicture(controller, "a", 320, 180, 1);
    // The counts are running totals. The first picture brings 1, three more of the same size leave
    // it at 1, the 640x360 picture makes it 2, and the dropped pushes leave it at 2.
    fact("resetsFirst", QString::number(settledCount(controller, resetOk)));
    // Window 2 lies at (0, 360), so 360 is expected; 0 would mean that the second add had not
    // changed the index.
    fact("window", QString::number(displayX("kertc_0")));
    for (int i = 1; i <= 3; ++i)
        pushPicture(controller, "a", 320, 180, 1 + 40 * i);
    fact("resetsSame", QString::number(settledCount(controller, resetOk)));
    pushPicture(controller, "a", 640, 360, 200);
    fact("resetsNewSize", QString::number(settledCount(controller, resetOk)));

    // Unknown ids and null planes are dropped.
    pushPicture(controller, "nobody", 64, 64, 1);
    controller->pushVideoFrame("a", 1, 0, 64, 64, 64, 32, 32, nullptr, nullptr, nullptr, 1, 0);
    controller->pushAudioFrame("a", nullptr, 16, 44100, 2, 441, 1);
    fact("resetsDropped", QString::number(settledCount(controller, resetOk)));

    controller->remove_kertc_stream("a");
    controller->remove_kertc_stream("never");
    // Numbers are not reused: "b" becomes "kertc_1" although "kertc_0" went away with "a".
    controller->add_kertc_stream("b", 1);
    obs_source_t *renamed = obs_get_source_by_name("kertc_1");
    fact("nextName", renamed ? "kertc_1" : "none");
    obs_source_release(renamed);

    // One thread pushes while another adds and removes the same stream.
    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 };
    std::thread pusher([&] {
        // 441 samples for each of two channels make 882 values, which is 10 ms at 44100 Hz and
        // matches the step of ts.
        std::vector<int16_t> tone(882, 100);
        uint64_t ts = 1;
        while (!done) {
            pushPicture(controller, "c", 64, 64, ts);
            controller->pushAudioFrame("c", tone.data(), 16, 44100, 2, 441, ts);
            ts += 10;
            ++rounds;
        }
    });
    for (int i = 0; i < 30; ++i) {
        // The index runs through the four windows. Each turn creates a new source and so uses up
        // one number.
        controller->add_kertc_stream("c", i % 4);
        // One whole round of pushes meets the stream before it goes.
        const int seen = rounds;
        // One more round would not be enough, because the round in progress may have begun before
        // the stream was added. The second one to finish surely started after it.
        waitUntil([&] { return rounds >= seen + 2; });
        controller->remove_kertc_stream("c");
    }
    done = true;
    // The pusher is joined before release(), so no push is under way when the controller lets go.
    pusher.join();

    controller->release();
    // After release, the same controller takes the running library over again.
    recorder.codes.clear();
    // The library outlives release(), so taking it over returns true and again reports 101.
    fact("afterRelease", controller->init() ? "true" : "false");
    fact("afterReleaseCodes", join(recorder.codes));
    controller->release();
    delete_veiler(controller);

    // So does a controller created after the previous one was deleted.
    Recorder third;
    Controler *next = create(&third);
    fact("nextInit", next->init() ? "true" : "false");
    next->add_kertc_stream("d", 0);
    obs_source_t *numbered = nullptr;
    // Finds the lowest number still in use. The search starts at 2 because 0 and 1 went to "a" and
    // "b"; the numbers 2 to 31 belonged to "c", whose sources are gone by now.
    for (int i = 2; !numbered && i < 100; ++i) {
        numbered = obs_get_source_by_name(qPrintable(QStringLiteral("kertc_%1").arg(i)));
        if (numbered)
            fact("laterName", QStringLiteral("kertc_%1").arg(i));
    }
    obs_source_release(numbered);
    fact("nextCodes", join(third.codes));
    // Drops the lines of the earlier releases, so that the steps collected below belong to this
    // one alone.
    SdkTest::clearCapturedLog();
    next->release();
    QStringList releaseSteps;
    for (const QString &line : SdkTest::capturedLog()) {
        if (line.contains(QLatin1String("Controler::release"))
            || line.contains(QLatin1String("Controler::stop_streaming")))
            releaseSteps << line.section(QLatin1Char('|'), 1).remove(QLatin1Char('='));
    }
    fact("releaseSteps", releaseSteps.join(QLatin1Char(',')));
    delete_veiler(next);
    return 0;
}

// The peeker's timestamps, seen by a source of the test's own: nanosecond-sized
// caller timestamps 40 ms apart do not run ahead of the stream library's clock.
TOVANE_CHILD_CASE(timestamps)
{
    Q_UNUSED(args);
    SdkTest::keepStreamLibrariesLoaded();
    Recorder recorder;
    Controler *controller = create(&recorder);
    // The peeker starts at some moment between this reading and afterInit. Subtracting this one
    // from a clock time gives the largest timestamp possible, subtracting afterInit the smallest.
    // With 100 and 140, a frame pushed at 490 and caught at 500 must be stamped between 350 and
    // 400.
    const uint64_t beforeInit = os_gettime_ns();
    if (!controller->init())
        return 1;
    const uint64_t afterInit = os_gettime_ns();
    // Needs a running libobs, hence after init(), and has to precede the stream, whose source is
    // created when it is added.
    Catcher::registerType();
    controller->add_kertc_stream("t", 0);
    obs_source_t *source = obs_get_source_by_name("kertc_0");
    fact("catcher", source ? QString::fromUtf8(obs_source_get_id(source)) : QStringLiteral("none"));
    obs_source_release(source);

    const uint64_t first = 1700000000000000000ull;
    std::vector<int16_t> tone(882, 100);
    std::vector<uint64_t> pushedAt;
    for (int i = 0; i < 8; ++i) {
        // One reading goes in before each push, so entry 2 * i belongs to picture i and entry 2 *
        // i + 1 to its sound. That is the order in which the frames are caught, and the loop below
        // pairs them by index.
        pushedAt.push_back(os_gettime_ns());
        pushPicture(controller, "t", 64, 64, first + uint64_t(i) * 40000000ull);
        pushedAt.push_back(os_gettime_ns());
        controller->pushAudioFrame("t", tone.data(), 16, 44100, 2, 441,
                                   first + uint64_t(i) * 40000000ull);
        // The next frame comes when the stream library's clock has moved 40 ms on.
        const uint64_t next = pushedAt[pushedAt.size() - 2] + 40000000ull;
        // Waits from the picture's push, the last entry but one, so the time spent on both pushes
        // does not add to the 40 ms.
        waitUntil([next] { return os_gettime_ns() >= next; });
    }
    // Pushes for an unknown id, with a null plane or without samples allocate nothing.
    {
        // Allocated before the counter starts, so that only what the four pushes allocate is
        // counted.
        std::vector<uint8_t> plane(64 * 64, 128);
        const TestSupport::AllocationCounter allocations;
        controller->pushVideoFrame("nobody", 1, 0, 64, 64, 64, 32, 32, plane.data(), plane.data(),
                                   plane.data(), 1, 0);
        controller->pushAudioFrame("nobody", tone.data(), 16, 44100, 2, 441, 1);
        controller->pushVideoFrame("t", 1, 0, 64, 64, 64, 32, 32, plane.data(), nullptr,
                                   plane.data(), 1, 0);
        controller->pushAudioFrame("t", nullptr, 16, 44100, 2, 441, 1);
        fact("dropAllocations", QString::number(allocations.count()));
    }
    const std::vector<CaughtFrame> frames = Catcher::caught();
    int ahead = 0;
    int behind = 0;
    for (size_t i = 0; i < frames.size() && i < pushedAt.size(); ++i) {
        // Stamped between the push and the catch, counted from the peeker's
        // start; and apart from the first frame by no more (and no less) than
        // the clock moved between their pushes.
        const CaughtFrame &frame = frames[i];
        // Both stamps are converted to signed first, so that a frame stamped earlier than the
        // first one gives a negative distance and not a huge one.
        const int64_t sinceFirst = int64_t(frame.timestamp) - int64_t(frames[0].timestamp);
        // The widest possible distance runs from the first frame's push to this frame's catch.
        // With the first pushed at 100 and caught at 103, a frame pushed at 140 and caught at 144
        // may be at most 44 later.
        ahead += frame.timestamp > frame.caughtAt - beforeInit
            || sinceFirst > int64_t(frame.caughtAt - pushedAt[0]);
        // The narrowest distance runs from the first frame's catch to this frame's push, 140 - 103
        // = 37 with the same numbers. The first frame has no distance to check.
        behind += frame.timestamp < pushedAt[i] - afterInit
            || (i > 0 && sinceFirst < int64_t(pushedAt[i] - frames[0].caughtAt));
    }
    fact("frames", QString::number(frames.size()));
    fact("kinds",
         frames.size() >= 2 ? QStringLiteral("%1%2").arg(frames[0].kind).arg(frames[1].kind)
                            : QString());
    fact("ahead", QString::number(ahead));
    fact("behind", QString::number(behind));

    // A stream whose source could not be created keeps its entry; its frames
    // drop and the other stream keeps its window through the resets they cause.
    const QString resetOk = QStringLiteral("Controler::process, reset layout ok");
    // Capturing starts only now, so none of the lines logged during the frames above are in the
    // counts.
    SdkTest::captureLog();
    LayoutParam layout { 0, 0, 0, 0, 4 };
    controller->setParam(PARAM_LAYOUT, &layout);
    StreamListParam list {};
    controller->setParam(PARAM_STREAM_LIST, &list);
    // Waits for the resets that the two settings above caused, so that the difference taken later
    // covers only the broken stream.
    const int before = settledCount(controller, resetOk);
    const long long window = displayX("kertc_0");
    // Armed directly before the add that is meant to fail, since the next create of any source of
    // this type uses it up.
    Catcher::failNext = true;
    controller->add_kertc_stream("broken", 3);
    controller->add_kertc_stream("broken", 1); // the entry is there: only its index changes
    pushPicture(controller, "broken", 64, 64, 1);
    controller->pushAudioFrame("broken", tone.data(), 16, 44100, 2, 441, 1);
    fact("brokenResets", QString::number(settledCount(controller, resetOk) - before));
    // The list still holds the 16 frames from above, so only the growth since then counts.
    fact("brokenFrames", QString::number(Catcher::caught().size() - frames.size()));
    fact("brokenSource", displayX("kertc_1") < 0 ? "none" : "some");
    fact("window", QString::number(window));
    fact("otherWindow", displayX("kertc_0") == window ? "kept" : "moved");
    fact("codes", join(recorder.codes));
    controller->release();
    delete_veiler(controller);
    return 0;
}

// Layout resets still queued when release() begins are not handled.
TOVANE_CHILD_CASE(queuedAtRelease)
{
    Q_UNUSED(args);
    SdkTest::keepStreamLibrariesLoaded();
    Controler *controller = create();
    if (!controller->init())
        return 1;
    // Installed after init(), so that nothing logged during the start can trip the gate.
    LogConfig config {};
    config.handler = &ResetGate::handler;
    Config(&config);
    controller->add_kertc_stream("a", 0);
    StreamListParam list {};
    controller->setParam(PARAM_STREAM_LIST, &list);
    // From here on the controller thread stands still inside its first reset, and whatever is
    // queued next stays in the queue.
    fact("entered", ResetGate::entered.tryAcquire(1, kEventWait) ? "true" : "false");
    for (int i = 0; i < 5; ++i)
        controller->setParam(PARAM_STREAM_LIST, &list);
    // release() gets a thread of its own, because this one still has to open the gate that holds
    // the controller thread.
    std::thread releaser([controller] { controller->release(); });
    // The gate opens only once release() has begun. Opened earlier, the controller thread could
    // work off the five queued resets before it, and the count would prove nothing.
    const bool begun = waitUntil([] { return bool(ResetGate::releaseBegun); });
    ResetGate::open.release();
    releaser.join();
    fact("releaseBegun", begun ? "true" : "false");
    // Read after the join, when release() has returned and the final number is known.
    fact("resets", QString::number(ResetGate::resets));
    delete_veiler(controller);
    SdkTest::captureLog();
    return 0;
}

// One output object started twice with the same output type: the second start
// reuses the stream output, and each start reaches error_proc once.
TOVANE_CHILD_CASE(outputReuse)
{
    SdkTest::keepStreamLibrariesLoaded();
    Controler *controller = create();
    if (!controller->init())
        return 1;
    // The first argument is the address of the RTMP server that the parent has started.
    fact("service",
         Controler::config().update_service(args.value(0).toUtf8().constData()) ? "true" : "false");
    MixDriver events; // only its recorder
    // This count and the one of stops cover the whole case and are not reset between rounds, so
    // they are compared with the round number.
    const auto starts = [&] { return countEvents(events, 0, QStringLiteral("start streaming")); };
    // The output's stop events: any but those of starting and stopping.
    const auto stops = [&] {
        int count = 0;
        for (const MixDriver::Event &event : events.events())
            count += event.text != QLatin1String("start streaming")
                && event.text != QLatin1String("stream stopping")
                && event.text != QLatin1String("stream starting");
        return count;
    };
    {
        // The output ends with this block, before the controller is released, while the recorder
        // it reports to lives on outside.
        SimpleOutput output(Controler::config().basicConfig());
        output.SetErrorProc(&MixDriver::record, &events);
        obs_output_t *first = nullptr;
        for (int round = 1; round <= 2; ++round) {
            const bool started = output.StartStreaming(Controler::config().service());
            if (round == 1)
                first = output.streamOutput();
            // A true result of StartStreaming() is not enough; the start counts only when its
            // event has arrived as well.
            const bool live = waitUntil([&] { return starts() >= round; });
            fact(qPrintable(QStringLiteral("start%1").arg(round)),
                 started && live ? "true" : "false");
            output.StopStreaming(false);
            // The stop event and the inactive state can come one after the other, so both are
            // awaited before the second round starts the same object again.
            const bool stopped = waitUntil([&] { return stops() >= round; })
                && waitUntil([&] { return !output.StreamingActive(); });
            fact(qPrintable(QStringLiteral("stopped%1").arg(round)), stopped ? "true" : "false");
            // Counted behind the stop event, which comes after the start's reports
            // have all been made: a second report of the same start shows here.
            fact(qPrintable(QStringLiteral("reported%1").arg(round)), QString::number(starts()));
            // The output's capture ends after its stop event.
            waitUntil([&] { return obs_output_can_begin_data_capture(output.streamOutput(), 0); });
        }
        fact("sameOutput", first && output.streamOutput() == first ? "true" : "false");
        fact("type", QString::fromStdString(output.outputType()));
    }
    QStringList seen;
    for (const MixDriver::Event &event : events.events())
        seen << QStringLiteral("%1:%2").arg(event.code).arg(event.text);
    fact("events", seen.join(QLatin1Char('|')));
    controller->release();
    delete_veiler(controller);
    return 0;
}

// Each child case above has a slot of the same name here; only initOnce is run by initFailures(),
// once per data row.
class TestController : public QObject
{
    Q_OBJECT

private slots:
    void params_data();
    void params();
    void setLogStartsFile();
    void initFailures_data();
    void initFailures();
    void streams();
    void timestamps();
    void queuedAtRelease();
    void outputReuse();
    void outputType_data();
    void outputType();
    void outputEvents();

private:
    QString workDir(const QString &name, bool layouts, bool data);
    QMap<QString, QString> runCase(const QString &name, const QStringList &args = {},
                                   QString dir = QString());
};

// Leaving out the layout or the locale data is how initFailures() provokes its errors; the other
// tests ask for both.
QString TestController::workDir(const QString &name, bool layouts, bool data)
{
    const QString dir = TestSupport::makeCaseDir(name);
    if (layouts) {
        QDir().mkpath(dir + QStringLiteral("/layouts/720P"));
        QFile file(dir + QStringLiteral("/layouts/720P/four.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(kFourWindows);
    }
    if (data)
        SdkTest::copyShippedData(dir);
    return dir;
}

// Runs a child case in `dir`, or in a new working directory with the layout and
// locale fixtures; its facts, or none when it failed.
QMap<QString, QString> TestController::runCase(const QString &name, const QStringList &args,
                                               QString dir)
{
    if (dir.isEmpty())
        dir = workDir(name, true, true);
    const TestSupport::ChildResult run = TestSupport::runChild(name, args, QString(), dir);
    // qFail() records the failure but does not leave the function, so an empty map is returned and
    // compareFacts() stops on the recorded failure. The QFAIL macro cannot be used here, as it
    // returns without a value.
    if (run.crashed || run.exitCode != 0) {
        QTest::qFail(run.standardError.right(8000).constData(), __FILE__, __LINE__);
        return {};
    }
    return facts(run.standardOutput);
}

namespace {

// Compares the facts named in `expected`, each with its name.
void compareFacts(const QMap<QString, QString> &seen, const QMap<QString, QString> &expected)
{
    if (QTest::currentTestFailed())
        return;
    // Facts that are not named in the expectation are ignored. One that the child never printed
    // reads as empty and so fails against any other value.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), seen.value(it.key())), qMakePair(it.key(), it.value()));
}

} // namespace

void TestController::params_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("record"); // ConfigParam without hwnd, or LayoutParam
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expected"); // base/output/type/margins l,t,r,b
    QTest::addColumn<int>("writtenBack"); // ConfigParam::baseResolution afterwards

    // A base preset of 7 is treated as 1, and the corrected number is written into the caller's
    // record. The four values are sampling rate, channels, base and output preset.
    QTest::newRow("base 7 is 720P")
        << 0 << QList<int> { 44100, 2, 7, 1 } << true << "1280x720/1280x720/9/10,10,10,10" << 1;
    // Preset 0 is 960x540 and preset 2 is 1920x1080. Both are accepted as they are, so 0 is still
    // in the record afterwards.
    QTest::newRow("presets 0 and 2")
        << 0 << QList<int> { 48000, 1, 0, 2 } << true << "960x540/1920x1080/9/10,10,10,10" << 0;
    // Type 15 falls back to 1, while 14 in the next row is kept. Zero margins become 10.
    QTest::newRow("zero margins, type 15")
        << 1 << QList<int> { 0, 0, 0, 0, 15 } << true << "1280x720/1280x720/1/10,10,10,10" << -1;
    // Only zero is replaced by 10, so the -3 survives beside three defaults.
    QTest::newRow("negative margin kept, type 14")
        << 1 << QList<int> { -3, 0, 0, 0, 14 } << true << "1280x720/1280x720/14/-3,10,10,10" << -1;
    // The record holds left, right, top, bottom, whereas the expected text lists left, top, right,
    // bottom: 1, 2, 3, 4 turns into 1,3,2,4.
    QTest::newRow("margins in record order")
        << 1 << QList<int> { 1, 2, 3, 4, 2 } << true << "1280x720/1280x720/2/1,3,2,4" << -1;
    // An unknown kind still returns true and leaves the defaults: 720P, type 9 and margins of 10.
    QTest::newRow("kind 5 changes nothing")
        << 5 << QList<int> { 0, 0, 0, 0, 0 } << true << "1280x720/1280x720/9/10,10,10,10" << -1;
    QTest::newRow("null record") << 0 << QList<int> {} << false << "1280x720/1280x720/9/10,10,10,10"
                                 << -1;
}

void TestController::params()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, record);
    QFETCH(bool, result);
    QFETCH(QString, expected);
    QFETCH(int, writtenBack);

    Controler *controller = create();
    QVERIFY(controller);
    ConfigParam config {};
    LayoutParam layout {};
    void *param = nullptr;
    // Kind 0 is given a ConfigParam and the other kinds a LayoutParam. An empty list leaves the
    // pointer null, which is the "null record" row.
    if (!record.isEmpty() && kind == 0) {
        config = { record[0], record[1], nullptr, record[2], record[3] };
        param = &config;
    } else if (!record.isEmpty()) {
        layout = { record[0], record[1], record[2], record[3], record[4] };
        param = &layout;
    }
    QCOMPARE(controller->setParam(kind, param), result);
    const auto margins = controller->margins();
    const QString got = QStringLiteral("%1x%2/%3x%4/%5/%6,%7,%8,%9")
                            .arg(controller->baseWidth())
                            .arg(controller->baseHeight())
                            .arg(controller->outputWidth())
                            .arg(controller->outputHeight())
                            .arg(controller->layoutType())
                            .arg(margins.left)
                            .arg(margins.top)
                            .arg(margins.right)
                            .arg(margins.bottom);
    QCOMPARE(got, expected);
    // A negative value marks the rows in which no ConfigParam was passed, so there is nothing to
    // compare.
    if (writtenBack >= 0)
        QCOMPARE(config.baseResolution, writtenBack);
    controller->release();
    delete_veiler(controller);
    // Deleting a null controller has to be accepted as well.
    delete_veiler(nullptr);
}

void TestController::setLogStartsFile()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("setlog"));
    Controler *controller = create();
    controller->setLog(true, QFile::encodeName(dir + QLatin1Char('/')).constData());
    Log(RAVO_INFO, "controller test line");
    delete_veiler(controller);
    const QStringList files = QDir(dir).entryList(QDir::Files);
    // Exactly one file is expected in the fresh folder; its name is left to setLog(), so the test
    // takes whichever is there.
    QCOMPARE(files.size(), 1);
    QVERIFY(
        SdkTest::readFile(dir + QLatin1Char('/') + files.first()).contains("controller test line"));
    SdkTest::captureLog(); // back to a handler of the test's own
}

void TestController::initFailures_data()
{
    QTest::addColumn<bool>("layouts");
    QTest::addColumn<bool>("data");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("init");
    QTest::addColumn<QString>("codes");

    // Each failing row takes away one thing and keeps the others. Missing layouts give 102;
    // missing locale data and a missing display both give 105.
    QTest::newRow("no layout files") << false << true << true << "false"
                                     << "102";
    QTest::newRow("no locale data") << true << false << true << "false"
                                    << "105";
    QTest::newRow("no display") << true << true << false << "false"
                                << "105";
    QTest::newRow("all there") << true << true << true << "true"
                               << "";
}

void TestController::initFailures()
{
    QFETCH(bool, layouts);
    QFETCH(bool, data);
    QFETCH(bool, display);
    QFETCH(QString, init);
    QFETCH(QString, codes);

    const QString dir = workDir(QStringLiteral("init-") + QTest::currentDataTag(), layouts, data);
    // The display is hidden by changing this process's own environment. It is put back before the
    // first check, because a failing check leaves the function and later tests would then run
    // without a display.
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    if (!display)
        qunsetenv("DISPLAY");
    const TestSupport::ChildResult run
        = TestSupport::runChild(QStringLiteral("initOnce"), {}, QString(), dir);
    if (!display)
        qputenv("DISPLAY", savedDisplay);
    QVERIFY2(!run.crashed && run.exitCode == 0, run.standardError.right(6000).constData());
    const QMap<QString, QString> seen = facts(run.standardOutput);
    QCOMPARE(seen.value("init"), init);
    QCOMPARE(seen.value("codes"), codes);
}

void TestController::streams()
{
    const QMap<QString, QString> seen = runCase(QStringLiteral("streams"));
    // 114 appears wherever a stream is added to a controller that is not running: in "beforeInit"
    // and for the second controller. 101 marks each init() that finds the library already up.
    const QMap<QString, QString> expected {
        { "beforeInit", "114" },
        { "init", "true" },
        { "initAgain", "true" },
        { "initCodes", "101" },
        { "lateConfig", "1280x720/44100/2" },
        { "otherInit", "false" },
        { "otherCodes", "101,114" },
        { "oneSource", "true" },
        { "resetsFirst", "1" },
        { "window", QString::number(0 * 10000 + 360) }, // window 2 of the layout
        { "resetsSame", "1" },
        { "resetsNewSize", "2" },
        { "resetsDropped", "2" },
        { "nextName", "kertc_1" },
        { "afterRelease", "true" },
        { "afterReleaseCodes", "101" },
        { "nextInit", "true" },
        { "nextCodes", "101" },
        { "releaseSteps",
          "Controler::release begin.,Controler::stop_streaming.,Controler::release finished." },
    };
    compareFacts(seen, expected);
    // "d" comes after "a", "b" and the thirty sources of "c".
    QCOMPARE(seen.value("laterName"), QStringLiteral("kertc_32"));
}

void TestController::timestamps()
{
    const QMap<QString, QString> seen = runCase(QStringLiteral("timestamps"));
    // The 16 frames are 8 rounds of one picture and one sound chunk. "brokenResets" is 1 because
    // the picture for the stream without a source still causes a reset.
    const QMap<QString, QString> expected {
        { "catcher", "kertc_source_v1" },
        { "frames", "16" },
        { "kinds", "10" }, // a picture, then a sound chunk
        { "dropAllocations", "0" }, // (always 0 where the sanitizer's hooks are missing)
        { "ahead", "0" },
        { "behind", "0" },
        { "window", "0" }, // window 0 of the four
        { "brokenResets", "1" },
        { "brokenFrames", "0" },
        { "brokenSource", "none" },
        { "otherWindow", "kept" },
        { "codes", "" },
    };
    compareFacts(seen, expected);
}

void TestController::queuedAtRelease()
{
    const QMap<QString, QString> seen = runCase(QStringLiteral("queuedAtRelease"));
    // Only the reset that was running when release began; the five queued behind it are dropped.
    compareFacts(seen, { { "entered", "true" }, { "releaseBegun", "true" }, { "resets", "1" } });
}

void TestController::outputReuse()
{
    const QString dir = workDir(QStringLiteral("reuse"), true, true);
    QDir().mkpath(dir + QStringLiteral("/server"));
    RtmpServer server;
    QString error;
    // The server has to listen before the child connects, and it is stopped only after the child
    // has ended.
    QVERIFY2(server.start(dir + QStringLiteral("/server"), &error), qPrintable(error));
    const QMap<QString, QString> seen
        = runCase(QStringLiteral("outputReuse"), { server.url(QStringLiteral("reuse")) }, dir);
    server.stop();
    const QMap<QString, QString> expected {
        { "service", "true" },  { "start1", "true" },     { "reported1", "1" },
        { "stopped1", "true" }, { "start2", "true" },     { "reported2", "2" },
        { "stopped2", "true" }, { "sameOutput", "true" }, { "type", "rtmp_output" },
    };
    compareFacts(seen, expected);
    // Looks at the complete event list, so a start reported after the last count inside the child
    // would show up here.
    QCOMPARE(seen.value("events").count(QStringLiteral("0:start streaming")), 2);
}

void TestController::outputType_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("type");
    // rtmp and rtmps share one output type, and srt and rist share another; the scheme makes the
    // difference, not the rest of the address.
    QTest::newRow("rtmp") << "rtmp://host/live/"
                          << "rtmp_output";
    QTest::newRow("rtmps") << "rtmps://host/live/"
                           << "rtmp_output";
    QTest::newRow("srt") << "srt://host:9000/"
                         << "ffmpeg_mpegts_muxer";
    QTest::newRow("rist") << "rist://host:9000/"
                          << "ffmpeg_mpegts_muxer";
    QTest::newRow("http") << "http://host/live/"
                          << "";
}

void TestController::outputType()
{
    QFETCH(QString, url);
    QFETCH(QString, type);
    QCOMPARE(QString::fromStdString(SimpleOutput::outputTypeForUrl(url.toUtf8().constData())),
             type);
}

namespace {

// The handler's bookkeeping without encoders or outputs.
class BareOutput : public OutputHandler
{
public:
    bool StartStreaming(obs_service *) override { return false; }
    bool StartRecording() override { return false; }
    void StopStreaming(bool) override { }
    void StopRecording(bool) override { }
    // Shows the base class's flag unchanged, so that the test sees what onStart() and onStop()
    // make of it.
    bool StreamingActive() const override { return m_streamingActive; }
    bool RecordingActive() const override { return false; }
    void ApplyEncoderSettings() override { }
};

} // namespace

// Calls the signal handlers directly, with the handler object as their data, the way libobs would
// call them.
void TestController::outputEvents()
{
    Recorder recorder;
    BareOutput output;
    output.SetErrorProc(&Recorder::record, &recorder);
    // A zeroed calldata is a valid empty one. The first two handlers get by without any parameter.
    calldata_t params = {};
    OutputHandler::onStopping(&output, &params);
    OutputHandler::onStart(&output, &params);
    QVERIFY(output.StreamingActive());
    // The stop code reaches the callback unchanged, as the -2 at the end of the expected codes
    // shows.
    calldata_set_int(&params, "code", -2);
    OutputHandler::onStop(&output, &params); // no "last_error"
    QVERIFY(!output.StreamingActive());
    // Adds nothing to the recorder, which is why three entries are expected after four handler
    // calls.
    OutputHandler::onStarting(&output, &params); // no delay: no call
    // Frees the storage that setting "code" allocated.
    calldata_free(&params);
    QCOMPARE(recorder.codes, (QList<int> { 0, 0, -2 }));
    QCOMPARE(recorder.texts, (QStringList { "stream stopping", "start streaming", "" }));
}

TOVANE_TEST_MAIN(TestController, QCoreApplication)

#include "tst_controller.moc"
