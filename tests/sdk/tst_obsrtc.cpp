/*
 * Checks how RtcFrame objects are filled, refused, refilled and freed. The fill tests take a frame
 * from obs_rtc_frame_alloc, fill it from buffers with a computed pattern, wipe those buffers and
 * then compare, which proves that the frame holds its own copy. Expected video bytes come from
 * expectedAt, which maps output positions back to the source, and planeMatches applies it to a
 * whole plane. The last test pushes frames without a source and, under AddressSanitizer, compares
 * the heap before and after.
 */
#include "testmain.h"

#include "obsrtc.h"

#include <cstring>
#include <vector>

// Under AddressSanitizer the heap's size in use shows that frames are freed.
#ifdef TOVANE_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Defined only under AddressSanitizer; the last test asks for this macro and leaves its heap
// comparison out when it is absent.
#define HEAP_BYTES() __sanitizer_get_current_allocated_bytes()
#endif

namespace {

// A plane of width x height bytes at `stride`, every byte telling its place.
std::vector<uint8_t> makePlane(int width, int height, int stride, int seed)
{
    // Bytes between width and stride keep 0xEE, so a copy that takes padding for pixels is likely
    // to show. With seed 1, the byte at x 2, y 1 is 1 + 14 + 13 = 28; larger sums wrap at 256.
    std::vector<uint8_t> plane(static_cast<size_t>(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[static_cast<size_t>(y) * stride + x] = uint8_t(seed + x * 7 + y * 13);
    return plane;
}

// The byte that a clockwise turn by `rotate` puts at (ox, oy) of the output,
// worked out from the output's side.
uint8_t expectedAt(int ox, int oy, int width, int height, int rotate, int seed)
{
    // Width and height are those of the source. For a 5x3 plane turned by 90 the output is 3x5,
    // and its corner (0, 0) comes from x = 0, y = 3 - 1 - 0 = 2, the bottom left of the source;
    // with seed 1 that is 1 + 0 + 26 = 27. At 270 the same corner comes from x = 4, y = 0, the top
    // right.
    int x = ox, y = oy;
    switch (rotate) {
    case 90:
        x = oy;
        y = height - 1 - ox;
        break;
    case 180:
        x = width - 1 - ox;
        y = height - 1 - oy;
        break;
    case 270:
        x = width - 1 - oy;
        y = ox;
        break;
    default:
        break;
    }
    return uint8_t(seed + x * 7 + y * 13);
}

bool planeMatches(const RtcFrame *frame, int index, int width, int height, int rotate, int seed)
{
    const bool swap = rotate == 90 || rotate == 270;
    const int outWidth = swap ? height : width;
    const int outHeight = swap ? width : height;
    // Planes in the frame must be packed: the line size equals the output width whatever the
    // source stride was, which is why the index below uses outWidth. A 641x361 plane with stride
    // 704, turned by 90, must have line size 361.
    if (frame->linesize[index] != outWidth)
        return false;
    for (int oy = 0; oy < outHeight; ++oy)
        for (int ox = 0; ox < outWidth; ++ox)
            if (frame->data[index][oy * outWidth + ox]
                != expectedAt(ox, oy, width, height, rotate, seed))
                return false;
    return true;
}

} // namespace

class TestObsRtc : public QObject
{
    Q_OBJECT

private slots:
    void audioFill_data();
    void audioFill();
    void videoFill_data();
    void videoFill();
    void videoRefusals_data();
    void videoRefusals();
    void refillReplacesPlanes();
    void freesAndPushesWithoutTarget();
};

// Rows with format -1 each spoil one argument of an otherwise plausible call. The pair of 255 and
// 256 channels marks the upper limit from both sides.
void TestObsRtc::audioFill_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<int>("format"); // -1: refused

    QTest::newRow("16-bit stereo") << 16 << 48000 << 2 << 480 << true << int(RTC_SAMPLE_S16);
    QTest::newRow("8-bit mono") << 8 << 8000 << 1 << 80 << true << int(RTC_SAMPLE_U8);
    QTest::newRow("32-bit 5.1") << 32 << 44100 << 6 << 441 << true << int(RTC_SAMPLE_S32);
    QTest::newRow("255 channels") << 16 << 16000 << 255 << 2 << true << int(RTC_SAMPLE_S16);
    QTest::newRow("24-bit") << 24 << 48000 << 2 << 480 << true << -1;
    QTest::newRow("0 bits") << 0 << 48000 << 2 << 480 << true << -1;
    QTest::newRow("rate 0") << 16 << 0 << 2 << 480 << true << -1;
    QTest::newRow("no channels") << 16 << 48000 << 0 << 480 << true << -1;
    QTest::newRow("256 channels") << 16 << 48000 << 256 << 4 << true << -1;
    QTest::newRow("negative frames") << 16 << 48000 << 2 << -5 << true << -1;
    QTest::newRow("no data") << 16 << 48000 << 2 << 480 << false << -1;
}

void TestObsRtc::audioFill()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, frames);
    QFETCH(bool, withData);
    QFETCH(int, format);

    // The size in bytes is frames * channels * bits / 8, so 480 stereo frames of 16 bits take
    // 1920. Refused rows get a fixed 64 bytes instead, because -5 frames converted to size_t would
    // ask for an enormous buffer.
    const size_t bytes = format < 0 ? 64 : size_t(frames) * channels * bits / 8;
    std::vector<uint8_t> samples(bytes);
    for (size_t i = 0; i < bytes; ++i)
        samples[i] = uint8_t(i * 31 + 5);
    // Kept for the comparison at the end, as samples itself is zeroed after the fill.
    const std::vector<uint8_t> original = samples;

    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_AUDIO);
    QVERIFY(frame);
    QCOMPARE(frame->kind, int(RTC_FRAME_AUDIO));
    const bool filled = obs_fill_rtc_audio_frame(frame, bits, rate, channels, frames, 123456789ull,
                                                 withData ? samples.data() : nullptr);
    // A refusal must leave the frame as allocated, without data and with timestamp 0. It stays the
    // caller's, who still has to free it.
    if (format < 0) {
        QVERIFY(!filled);
        QVERIFY(!frame->data[0]);
        QCOMPARE(frame->timestamp, 0ull);
        obs_rtc_frame_free(frame);
        return;
    }
    QVERIFY(filled);
    std::fill(samples.begin(), samples.end(), 0); // the caller reuses its buffer
    QCOMPARE(frame->format, format);
    QCOMPARE(frame->sampleRate, rate);
    QCOMPARE(int(frame->channels), channels);
    QCOMPARE(frame->frames, frames);
    QCOMPARE(frame->timestamp, 123456789ull);
    // All channels share plane 0, so its line size is the size of the whole block and plane 1
    // stays null.
    QCOMPARE(frame->linesize[0], int(bytes));
    QVERIFY(frame->data[0] && !frame->data[1]);
    QVERIFY(std::memcmp(frame->data[0], original.data(), bytes) == 0);
    obs_rtc_frame_free(frame);
}

// The applied column is the turn expected in the result: 45 and -90 are accepted but leave the
// picture upright. Odd sizes exercise the rounding of the chroma planes, and unequal U and V
// strides reveal a mix-up of the two.
void TestObsRtc::videoFill_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("yStride");
    QTest::addColumn<int>("uStride");
    QTest::addColumn<int>("vStride");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("applied");

    QTest::newRow("641x361 packed") << 641 << 361 << 641 << 321 << 321 << 0 << 0;
    QTest::newRow("641x361 wide strides") << 641 << 361 << 704 << 352 << 384 << 0 << 0;
    QTest::newRow("641x361 turned 90") << 641 << 361 << 704 << 352 << 384 << 90 << 90;
    QTest::newRow("5x3 turned 90") << 5 << 3 << 8 << 4 << 3 << 90 << 90;
    QTest::newRow("5x3 turned 180") << 5 << 3 << 8 << 4 << 3 << 180 << 180;
    QTest::newRow("5x3 turned 270") << 5 << 3 << 8 << 4 << 3 << 270 << 270;
    QTest::newRow("4x6 turned 270") << 4 << 6 << 4 << 2 << 2 << 270 << 270;
    QTest::newRow("5x3 at 45 is upright") << 5 << 3 << 5 << 3 << 3 << 45 << 0;
    QTest::newRow("5x3 at -90 is upright") << 5 << 3 << 5 << 3 << 3 << -90 << 0;
    QTest::newRow("1x1 turned 90") << 1 << 1 << 1 << 1 << 1 << 90 << 90;
}

void TestObsRtc::videoFill()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, yStride);
    QFETCH(int, uStride);
    QFETCH(int, vStride);
    QFETCH(int, rotate);
    QFETCH(int, applied);

    // Chroma is half the size, rounded up so that the last odd column and row keep their colour:
    // 641x361 gives 321x181, and 1x1 gives 1x1.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    // Each plane has its own seed, so planes stored in the wrong order fail the comparison.
    auto y = makePlane(width, height, yStride, 1);
    auto u = makePlane(chromaWidth, chromaHeight, uStride, 2);
    auto v = makePlane(chromaWidth, chromaHeight, vStride, 3);

    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_VIDEO);
    QVERIFY(obs_fill_rtc_video_frame(frame, 7, rotate, width, height, yStride, uStride, vStride,
                                     y.data(), u.data(), v.data(), 40000000ull));
    // The caller overwrites its buffers once the push has returned.
    std::fill(y.begin(), y.end(), 0);
    std::fill(u.begin(), u.end(), 0);
    std::fill(v.begin(), v.end(), 0);

    // Taken from applied, not rotate. Only a quarter turn exchanges width and height.
    const bool swap = applied == 90 || applied == 270;
    QCOMPARE(frame->width, swap ? height : width);
    QCOMPARE(frame->height, swap ? width : height);
    QCOMPARE(frame->timestamp, 40000000ull);
    QCOMPARE(frame->kind, int(RTC_FRAME_VIDEO));
    QVERIFY(!frame->data[3]);
    QVERIFY(planeMatches(frame, 0, width, height, applied, 1));
    QVERIFY(planeMatches(frame, 1, chromaWidth, chromaHeight, applied, 2));
    QVERIFY(planeMatches(frame, 2, chromaWidth, chromaHeight, applied, 3));
    obs_rtc_frame_free(frame);
}

// The short strides miss their minimum by exactly one byte. Width 641 needs 321 chroma bytes, so
// 320 also catches a check that rounds the half down.
void TestObsRtc::videoRefusals_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("yStride");
    QTest::addColumn<int>("uStride");
    QTest::addColumn<int>("vStride");
    QTest::addColumn<int>("missingPlane"); // -1: none

    QTest::newRow("Y stride short") << 641 << 361 << 640 << 321 << 321 << -1;
    QTest::newRow("U stride short") << 641 << 361 << 641 << 320 << 321 << -1;
    QTest::newRow("V stride short") << 641 << 361 << 641 << 321 << 320 << -1;
    QTest::newRow("negative stride") << 4 << 4 << -4 << 2 << 2 << -1;
    QTest::newRow("zero width") << 0 << 4 << 4 << 2 << 2 << -1;
    QTest::newRow("negative height") << 4 << -4 << 4 << 2 << 2 << -1;
    QTest::newRow("no Y") << 4 << 4 << 4 << 2 << 2 << 0;
    QTest::newRow("no U") << 4 << 4 << 4 << 2 << 2 << 1;
    QTest::newRow("no V") << 4 << 4 << 4 << 2 << 2 << 2;
}

void TestObsRtc::videoRefusals()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, yStride);
    QFETCH(int, uStride);
    QFETCH(int, vStride);
    QFETCH(int, missingPlane);

    // One buffer serves all three planes, as its contents do not matter. 1 MiB exceeds the largest
    // plane here, 641 * 361 = 231401 bytes, so wrongly accepting a short stride would fail the
    // check below instead of reading past the end.
    std::vector<uint8_t> buffer(1024 * 1024, 1);
    const uint8_t *planes[3] = { buffer.data(), buffer.data(), buffer.data() };
    if (missingPlane >= 0)
        planes[missingPlane] = nullptr;
    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_VIDEO);
    QVERIFY(!obs_fill_rtc_video_frame(frame, 1, 0, width, height, yStride, uStride, vStride,
                                      planes[0], planes[1], planes[2], 1));
    // A refused fill must not leave a half-set frame: no plane and no width.
    QVERIFY(!frame->data[0]);
    QCOMPARE(frame->width, 0);
    obs_rtc_frame_free(frame);
}

void TestObsRtc::refillReplacesPlanes()
{
    // A frame filled twice keeps only the second content; nothing of the first leaks.
    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_VIDEO);
    auto big = makePlane(64, 64, 64, 9);
    // A stride may be larger than needed, so the 32 byte wide chroma planes can be read from the
    // same 64 byte rows as Y.
    QVERIFY(obs_fill_rtc_video_frame(frame, 1, 0, 64, 64, 64, 64, 64, big.data(), big.data(),
                                     big.data(), 1));
    auto small = makePlane(3, 3, 3, 4);
    QVERIFY(obs_fill_rtc_video_frame(frame, 1, 180, 3, 3, 3, 3, 3, small.data(), small.data(),
                                     small.data(), 2));
    QCOMPARE(frame->width, 3);
    // The second fill is smaller and turned, so leftovers of the first would show: the line size
    // must drop from 64 to 3, and the first byte must come from the source's last corner, 4 + 14 +
    // 26 = 44.
    QVERIFY(planeMatches(frame, 0, 3, 3, 180, 4));
    obs_rtc_frame_free(frame);
}

// Null arguments must be harmless, and a push takes the frame over even when there is no source to
// receive it. That is why no obs_rtc_frame_free follows the pushes; adding one would free the
// frame twice.
void TestObsRtc::freesAndPushesWithoutTarget()
{
    const auto pushAndFree = [] {
        obs_rtc_frame_free(nullptr);
        obs_source_push_rtc_frame(nullptr, nullptr);

        {
            std::vector<uint8_t> samples(1920, 7);
            RtcFrame *audio = obs_rtc_frame_alloc(RTC_FRAME_AUDIO);
            QVERIFY(obs_fill_rtc_audio_frame(audio, 16, 48000, 2, 480, 1, samples.data()));
            obs_source_push_rtc_frame(nullptr, audio); // no source: the frame is freed
        }

        // The kind is stored as given, and a frame that was never filled must be freed by the push
        // just like a filled one.
        RtcFrame *unfilled = obs_rtc_frame_alloc(5);
        QCOMPARE(unfilled->kind, 5);
        obs_source_push_rtc_frame(nullptr, unfilled);

        obs_set_kertc_source(3, nullptr);
        obs_remove_kertc_source(nullptr);
    };
    // Once first, so that what the process sets up at a first use (and keeps)
    // is not counted: a second round must leave the heap as it found it.
    pushAndFree();
#if defined(HEAP_BYTES)
    // Measured between the two rounds, with nothing else allocated in between. The buffers of the
    // lambda are gone when it returns, so a difference afterwards points to a frame that was not
    // freed.
    const size_t before = HEAP_BYTES();
#endif
    pushAndFree();
#if defined(HEAP_BYTES)
    QCOMPARE(HEAP_BYTES(), before);
#endif
}

TOVANE_TEST_MAIN(TestObsRtc, QCoreApplication)
#include "tst_obsrtc.moc"
