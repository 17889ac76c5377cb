// The pictures a kertc_source hands its private child, seen where they reach
// libobs: this program's own obs_source_output_video, exported, stands in front
// of libobs's and notes each one with the graphics thread's tick it came in.
// libobs 29 frees the child's whole frame cache on the 31st queued picture and
// on a picture of another size, while a tick of the child may still read its
// current frame; the child gets fewer than 30 between two ticks, and a new
// size only from the graphics thread, which runs the child's ticks.
#include "testmain.h"

#include "obshost.h"
#include "obsrtc.h"
#include "picturefeed.h"
#include "ravolog.h"
#include "rtcmedia.h"
#include "rtcsource.h"
#include "testpaths.h"

#include <obs.hpp>
#include <util/base.h>
#include <util/platform.h>

#include <QSemaphore>
#include <QStringList>

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Software rendering under the sanitizers on a busy machine can take many
// seconds per frame.
const int kTickWait = 120000;
const uint32_t kShownWidth = 64;

struct HandOver
{
    obs_source_t *source;
    uint64_t tick; // the graphics thread's tick it came in
    bool fromGraphicsThread;
    uint32_t width; // 0: a null picture
    uint64_t timestamp;
};

std::mutex handOversLock;
std::vector<HandOver> handOvers;
std::atomic<uint64_t> ticksBegun { 0 };

// Counts the graphics thread's ticks and holds one when asked to.
class TickGate
{
public:
    TickGate() { obs_add_tick_callback(&TickGate::tick, this); }
    ~TickGate() { obs_remove_tick_callback(&TickGate::tick, this); }

    // Returns once the graphics thread waits at the start of a tick: its number.
    bool hold(uint64_t *heldTick)
    {
        m_holdAsked = true;
        if (!m_held.tryAcquire(1, kTickWait))
            return false;
        *heldTick = ticksBegun;
        return true;
    }
    void release() { m_open.release(); }

private:
    static void tick(void *param, float)
    {
        auto *gate = static_cast<TickGate *>(param);
        ++ticksBegun;
        if (gate->m_holdAsked.exchange(false)) {
            gate->m_held.release();
            gate->m_open.acquire();
        }
    }

    std::atomic<bool> m_holdAsked { false };
    QSemaphore m_held;
    QSemaphore m_open;
};

std::mutex logLock;
QStringList logLines;

void keepLog(int, const char *format, va_list args, void *)
{
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> guard(logLock);
    logLines << QString::fromUtf8(line);
}

void discardRavoLog(int32_t, const char *, va_list, void *) { }

RtcFrame *picture(uint32_t width, uint64_t timestamp)
{
    const int height = 36;
    const int chromaWidth = int(width + 1) / 2;
    std::vector<uint8_t> y(size_t(width) * height, 81);
    std::vector<uint8_t> chroma(size_t(chromaWidth) * (height + 1) / 2, 128);
    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_VIDEO);
    obs_fill_rtc_video_frame(frame, 1, 0, int(width), height, int(width), chromaWidth, chromaWidth,
                             y.data(), chroma.data(), chroma.data(), timestamp);
    return frame;
}

void takeChild(obs_source_t *, obs_source_t *child, void *param)
{
    *static_cast<obs_source_t **>(param) = child;
}

std::vector<HandOver> handOversTo(obs_source_t *child)
{
    std::lock_guard<std::mutex> guard(handOversLock);
    std::vector<HandOver> found;
    for (const HandOver &handOver : handOvers) {
        if (handOver.source == child)
            found.push_back(handOver);
    }
    return found;
}

RtcMedia *mediaOf(obs_source_t *source)
{
    calldata_t data {};
    proc_handler_call(obs_source_get_proc_handler(source), "get_rtc_source", &data);
    auto *rtc = static_cast<RtcSource *>(calldata_ptr(&data, "rtc"));
    calldata_free(&data);
    return rtc ? rtc->media : nullptr;
}

} // namespace

extern "C" void obs_source_output_video(obs_source_t *source, const obs_source_frame *frame)
{
    using Output = void (*)(obs_source_t *, const obs_source_frame *);
    static const auto libobsOutput
        = reinterpret_cast<Output>(dlsym(RTLD_NEXT, "obs_source_output_video"));
    {
        std::lock_guard<std::mutex> guard(handOversLock);
        handOvers.push_back({ source, ticksBegun, obs_in_task_thread(OBS_TASK_GRAPHICS),
                              frame ? frame->width : 0, frame ? frame->timestamp : 0 });
    }
    libobsOutput(source, frame);
}

class TestKertcHandover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void picturesReachTheChildBetweenItsTicks_data();
    void picturesReachTheChildBetweenItsTicks();

private:
    ObsHost m_host;
    std::unique_ptr<TickGate> m_ticks;
};

void TestKertcHandover::initTestCase()
{
    LogConfig quiet {};
    quiet.handler = discardRavoLog; // the frame pushes log at DEBUG
    Config(&quiet);
    base_set_log_handler(keepLog, nullptr);

    QString error;
    QVERIFY2(m_host.start(TestSupport::makeCaseDir(QStringLiteral("plugin_config")), &error),
             qPrintable(error));
    QVERIFY2(m_host.loadKertc(TestPaths::inBuildTree(TOVANE_SDK_OUTPUT_DIR), &error),
             qPrintable(error));
    m_ticks = std::make_unique<TickGate>();
}

void TestKertcHandover::cleanupTestCase()
{
    m_ticks.reset();
    QCOMPARE(m_host.shutdown(), 0L);
    base_set_log_handler(nullptr, nullptr);
}

void TestKertcHandover::picturesReachTheChildBetweenItsTicks_data()
{
    QTest::addColumn<int>("pushed"); // while the graphics thread's tick is held
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("stop"); // media_stop once they are handed on: a null picture
    QTest::addColumn<int>("passedOn"); // the newest ones
    QTest::addColumn<int>("dropped"); // counted; the stop's are cleared, not dropped

    const int most = int(PictureFeed::kMaxPerTick);
    const int shown = int(kShownWidth);
    QTest::newRow("5 pictures") << 5 << shown << false << 5 << 0;
    QTest::newRow("29 pictures") << 29 << shown << false << most << 29 - most;
    QTest::newRow("30 pictures") << 30 << shown << false << most << 30 - most;
    QTest::newRow("100 pictures") << 100 << shown << false << most << 100 - most;
    QTest::newRow("a new size") << 1 << 96 << false << 1 << 0;
    QTest::newRow("new sizes") << 40 << 96 << false << most << 40 - most;
    QTest::newRow("a stop") << 3 << shown << true << 0 << 0;
}

void TestKertcHandover::picturesReachTheChildBetweenItsTicks()
{
    QFETCH(int, pushed);
    QFETCH(int, width);
    QFETCH(bool, stop);
    QFETCH(int, passedOn);
    QFETCH(int, dropped);

    const QByteArray name = QByteArray("handover ") + QTest::currentDataTag();
    OBSSourceAutoRelease source
        = obs_source_create("kertc_source", name.constData(), nullptr, nullptr);
    QVERIFY(source);
    obs_source_t *child = nullptr;
    obs_source_enum_active_sources(source, takeChild, &child);
    QVERIFY(child);
    RtcMedia *media = mediaOf(source);
    QVERIFY(media);

    // The child shows a picture of the first size, a tick past its arrival.
    obs_source_push_rtc_frame(source, picture(kShownWidth, os_gettime_ns()));
    QTRY_COMPARE_WITH_TIMEOUT(handOversTo(child).size(), size_t(1), kTickWait);
    const uint64_t shown = handOversTo(child).front().tick;
    QTRY_VERIFY_WITH_TIMEOUT(ticksBegun > shown + 1, kTickWait);

    uint64_t held = 0;
    QVERIFY(m_ticks->hold(&held));
    const uint64_t first = os_gettime_ns();
    for (int i = 0; i < pushed; ++i)
        obs_source_push_rtc_frame(source, picture(uint32_t(width), first + uint64_t(i)));
    // Every picture has left the media's queue once it is empty and its
    // threads have ended.
    QTRY_COMPARE_WITH_TIMEOUT(media->videoQueue().size(), size_t(0), kTickWait);
    media->stop();
    if (stop)
        obs_source_media_stop(source);
    m_ticks->release();
    QTRY_VERIFY_WITH_TIMEOUT(ticksBegun > held, kTickWait);

    std::map<uint64_t, int> perTick;
    std::vector<uint64_t> timestamps;
    int nullPictures = 0;
    uint32_t lastWidth = kShownWidth;
    for (const HandOver &handOver : handOversTo(child)) {
        if (handOver.tick < held)
            continue;
        ++perTick[handOver.tick];
        if (handOver.width == 0) {
            ++nullPictures;
            QVERIFY2(handOver.fromGraphicsThread,
                     "a null picture came from another thread than the child's ticks");
            continue;
        }
        timestamps.push_back(handOver.timestamp);
        if (handOver.width != lastWidth)
            QVERIFY2(handOver.fromGraphicsThread,
                     qPrintable(QStringLiteral("a picture %1 wide after %2 wide came from "
                                               "another thread than the child's ticks")
                                    .arg(handOver.width)
                                    .arg(lastWidth)));
        lastWidth = handOver.width;
    }
    for (const auto &tick : perTick)
        QVERIFY2(tick.second < 30,
                 qPrintable(QStringLiteral("%1 pictures in one tick").arg(tick.second)));
    std::vector<uint64_t> newest;
    for (int i = pushed - passedOn; i < pushed; ++i)
        newest.push_back(first + uint64_t(i));
    QCOMPARE(timestamps, newest);
    QCOMPARE(nullPictures, stop ? 1 : 0);

    source = nullptr;
    ObsHost::waitForDestroyedSources();
    const QString droppedLine = QStringLiteral("KERTC: '%1' dropped %2 pictures")
                                    .arg(QString::fromUtf8(name))
                                    .arg(dropped);
    std::lock_guard<std::mutex> guard(logLock);
    const QStringList reports
        = logLines.filter(QStringLiteral("'%1' dropped").arg(QString::fromUtf8(name)));
    QCOMPARE(reports.size(), dropped > 0 ? 1 : 0);
    if (dropped > 0)
        QVERIFY2(reports.first().startsWith(droppedLine), qPrintable(reports.first()));
}

TOVANE_TEST_MAIN(TestKertcHandover, QCoreApplication)
#include "tst_kertc_handover.moc"
