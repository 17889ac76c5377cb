#pragma once

#include "mixtro.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <chrono>
#include <thread>
#include <vector>

// Drives mixtro through its exports the way a caller does: loads the library,
// records every error_proc call and pushes solid-colour I420 pictures at 25
// frames per second with a 1 kHz stereo tone in 10 ms chunks.
class MixDriver
{
public:
    struct Event
    {
        int code;
        QString text;
    };
    struct Stream
    {
        QByteArray id;
        int y, u, v; // the picture's colour
    };

    MixDriver() = default;
    ~MixDriver();

    MixDriver(const MixDriver &) = delete;
    MixDriver &operator=(const MixDriver &) = delete;

    // dlopens the library and creates the controller; false with `error` set.
    bool load(const QString &library, QString *error);
    ravo::mixtro *mixtro() const { return m_mixtro; }
    // Sets kind 3 with this driver's recorder, kind 0 and init(); the init result.
    bool configureAndInit(int sampleRate = 44100, int channels = 2, int base = 1, int output = 1);
    // Deletes the controller; the library stays loaded (libobs lives in it).
    void destroy();

    QList<Event> events() const;
    // Waits until an event with the code (and the text, when given) came; false on time-out.
    bool waitForEvent(int code, const QString &text, int timeoutMs) const;
    // Calls that reached error_proc with a code from 101 up.
    QList<int> errorCodes() const;

    // Pushes the streams' pictures and tone, paced by a steady clock, for the
    // time given or until `frames` pictures per stream were pushed (0: no limit),
    // or until `until` returns true.
    template<typename Until>
    int push(const QList<Stream> &streams, int milliseconds, int frames, Until until);
    int push(const QList<Stream> &streams, int milliseconds, int frames = 0)
    {
        return push(streams, milliseconds, frames, [] { return false; });
    }

    static void record(void *opaque, int32_t code, const char *text);

private:
    void pushVideo(const QList<Stream> &streams);
    void pushAudio(const QList<Stream> &streams);

    void *m_library = nullptr;
    DeleteVeilerFunction m_delete = nullptr;
    ravo::mixtro *m_mixtro = nullptr;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_changed;
    QList<Event> m_events;
    std::vector<uint8_t> m_planes[3];
    std::vector<int16_t> m_tone;
    uint64_t m_videoTs = 1;
    uint64_t m_audioTs = 1;
    double m_phase = 0;
};

template<typename Until>
int MixDriver::push(const QList<Stream> &streams, int milliseconds, int frames, Until until)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto limit = std::chrono::milliseconds(milliseconds);
    int pictures = 0;
    int chunks = 0;
    for (;;) {
        const auto elapsed = Clock::now() - start;
        if (elapsed >= limit || (frames > 0 && pictures >= frames) || until())
            break;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        while (chunks * 10 <= ms) {
            pushAudio(streams);
            ++chunks;
        }
        if (pictures * 40 <= ms) {
            pushVideo(streams);
            ++pictures;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pictures;
}
