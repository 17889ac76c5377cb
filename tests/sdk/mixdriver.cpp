/*
 * Loads mixtro at run time, feeds it generated pictures and sound, and collects what it reports.
 * load() must succeed first, because configureAndInit() and the push functions use the controller
 * without a null check. Reports enter through record(), which stores them under a mutex and wakes
 * waitForEvent(), so they may come from another thread while a test waits.
 */
#include "mixdriver.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cmath>
#include <dlfcn.h>

namespace {

const int kWidth = 640;
const int kHeight = 360;
const int kToneRate = 44100;
// 44100 / 100 = 441 samples for each channel.
const int kChunk = kToneRate / 100; // 10 ms

} // namespace

MixDriver::~MixDriver()
{
    destroy();
}

bool MixDriver::load(const QString &library, QString *error)
{
    m_library = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        *error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    auto create = reinterpret_cast<CreateVeilerFunction>(dlsym(m_library, "create_veiler"));
    m_delete = reinterpret_cast<DeleteVeilerFunction>(dlsym(m_library, "delete_veiler"));
    if (!create || !m_delete) {
        *error = QStringLiteral("the exports are missing");
        return false;
    }
    // When an earlier step fails m_mixtro stays null, so destroy() has nothing to delete.
    m_mixtro = create();
    if (!m_mixtro) {
        *error = QStringLiteral("create_veiler returned null");
        return false;
    }
    return true;
}

bool MixDriver::configureAndInit(int sampleRate, int channels, int base, int output)
{
    // The recorder is set before init(), so reports made during init() are kept too.
    StreamingParam streaming { this, &MixDriver::record };
    m_mixtro->setParam(PARAM_STREAMING, &streaming);
    ConfigParam config { sampleRate, channels, nullptr, base, output };
    m_mixtro->setParam(PARAM_CONFIG, &config);
    return m_mixtro->init();
}

void MixDriver::destroy()
{
    if (m_mixtro)
        m_delete(m_mixtro);
    // Cleared so that the destructor can follow an explicit destroy() without a second delete.
    m_mixtro = nullptr;
}

void MixDriver::record(void *opaque, int32_t code, const char *text)
{
    auto *driver = static_cast<MixDriver *>(opaque);
    QMutexLocker locker(&driver->m_mutex);
    driver->m_events.append({ code, text ? QString::fromUtf8(text) : QStringLiteral("(null)") });
    driver->m_changed.wakeAll();
}

QList<MixDriver::Event> MixDriver::events() const
{
    QMutexLocker locker(&m_mutex);
    return m_events;
}

QList<int> MixDriver::errorCodes() const
{
    QList<int> codes;
    for (const Event &event : events())
        if (event.code >= 100)
            codes << event.code;
    return codes;
}

bool MixDriver::waitForEvent(int code, const QString &text, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&m_mutex);
    for (;;) {
        // Events recorded before the call count as well. wait() releases the mutex so record() can
        // append, and each wake-up scans again, since the new event may be another one. A null
        // text matches any text, an empty one only an empty text.
        for (const Event &event : m_events)
            if (event.code == code && (text.isNull() || event.text == text))
                return true;
        if (deadline.hasExpired() || !m_changed.wait(&m_mutex, deadline))
            return false;
    }
}

void MixDriver::pushVideo(const QList<Stream> &streams)
{
    // 320 * 180 = 57600 bytes, a quarter of the luma plane.
    const int chroma = (kWidth / 2) * (kHeight / 2);
    for (const Stream &stream : streams) {
        m_planes[0].assign(size_t(kWidth) * kHeight, uint8_t(stream.y));
        m_planes[1].assign(size_t(chroma), uint8_t(stream.u));
        m_planes[2].assign(size_t(chroma), uint8_t(stream.v));
        m_mixtro->pushVideoFrame(stream.id.constData(), 1, 0, kWidth, kHeight, kWidth, kWidth / 2,
                                 kWidth / 2, m_planes[0].data(), m_planes[1].data(),
                                 m_planes[2].data(), m_videoTs, 0);
    }
    // Advanced once after all streams, so their pictures share a timestamp.
    m_videoTs += 40;
}

void MixDriver::pushAudio(const QList<Stream> &streams)
{
    m_tone.resize(size_t(kChunk) * 2);
    const double step = 2 * M_PI * 1000.0 / kToneRate;
    for (int i = 0; i < kChunk; ++i) {
        const auto sample = int16_t(std::lround(8000 * std::sin(m_phase)));
        m_tone[size_t(2 * i)] = sample;
        m_tone[size_t(2 * i + 1)] = sample;
        // The phase carries over between chunks, so the tone has no jump at their borders; fmod
        // keeps it small.
        m_phase = std::fmod(m_phase + step, 2 * M_PI);
    }
    for (const Stream &stream : streams)
        m_mixtro->pushAudioFrame(stream.id.constData(), m_tone.data(), 16, kToneRate, 2, kChunk,
                                 m_audioTs);
    m_audioTs += 10;
}
