/*
 * Plays the part of a camera from a text description, with devices that draw a face, loop a film,
 * refuse to open or never deliver a frame. fromSpec() parses the device list, open() picks one
 * device and fixes its frame size, and read() then acts by that device's mode. Film and drawn
 * frames pass through pace(), which holds them to the configured rate.
 */
#include "camera/syntheticcamerabackend.h"

#include "camera/syntheticface.h"
#include "camera/videoinput.h"

#include <thread>

SyntheticCameraBackend::SyntheticCameraBackend(const QList<Device> &devices, int rate)
    : m_devices(devices)
    , m_rate(std::max(0, rate))
{ }

SyntheticCameraBackend::~SyntheticCameraBackend() = default;

std::unique_ptr<SyntheticCameraBackend> SyntheticCameraBackend::fromSpec(const QString &spec)
{
    // Only the first colon splits the text, so later ones stay in the entries, as "video:" needs.
    // "synthetic@25:A=generated;B=busy" gives rate 25 and two devices; plain "synthetic:" gives
    // rate 0 and none, which is still a valid back end.
    const int colon = spec.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return nullptr;
    const QString head = spec.left(colon);
    int rate = 0;
    if (head.startsWith(QLatin1String("synthetic@"))) {
        bool ok = false;
        rate = head.mid(10).toInt(&ok);
        if (!ok || rate < 0)
            return nullptr;
    } else if (head != QLatin1String("synthetic")) {
        return nullptr;
    }

    QList<Device> devices;
    const QStringList entries = spec.mid(colon + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const int equals = entry.indexOf(QLatin1Char('='));
        // Refuses an entry without an equals sign as well as one with an empty name. One bad entry
        // rejects the whole text.
        if (equals <= 0)
            return nullptr;
        Device device;
        device.name = entry.left(equals).toLocal8Bit();
        const QString mode = entry.mid(equals + 1);
        if (mode == QLatin1String("generated")) {
            device.mode = Generated;
        } else if (mode == QLatin1String("busy")) {
            device.mode = Busy;
        } else if (mode == QLatin1String("dark")) {
            device.mode = Dark;
        } else if (mode.startsWith(QLatin1String("video:")) && mode.size() > 6) {
            device.mode = Video;
            device.videoFile = mode.mid(6);
        } else {
            return nullptr;
        }
        devices.append(device);
    }
    return std::make_unique<SyntheticCameraBackend>(devices, rate);
}

QList<QByteArray> SyntheticCameraBackend::deviceNames()
{
    QList<QByteArray> names;
    for (const Device &device : qAsConst(m_devices))
        names.append(device.name);
    return names;
}

bool SyntheticCameraBackend::open(int index, int width, int height)
{
    close();
    if (index < 0 || index >= m_devices.size() || width <= 0 || height <= 0)
        return false;
    const Device &device = m_devices.at(index);
    switch (device.mode) {
    case Busy:
        return false;
    case Video:
        // The reader is made at the first film and kept: close() only releases its file, so later
        // opens reuse it.
        if (!m_video)
            m_video = VideoInput::create();
        if (!m_video || !m_video->openFile(device.videoFile.toStdString()))
            return false;
        // A film keeps its own frame size; the requested width and height count only for the
        // generated and dark devices.
        m_frameSize = m_video->frameSize();
        break;
    case Generated:
    case Dark:
        m_frameSize = cv::Size(width, height);
        break;
    }
    m_open = index;
    m_frameNumber = 0;
    m_nextFrame = Clock::now();
    return true;
}

void SyntheticCameraBackend::close()
{
    if (m_video)
        m_video->release();
    m_open = -1;
    m_frameSize = cv::Size();
}

cv::Size SyntheticCameraBackend::frameSize() const
{
    return m_frameSize;
}

// Sleeps until the next frame is due, then moves the due time on by one period, 40000 microseconds
// at rate 25. A caller who comes late restarts the schedule from now, so missed frames are not
// made up in a burst. Rate 0 means no waiting.
void SyntheticCameraBackend::pace()
{
    if (m_rate <= 0)
        return;
    // A camera delivers at its own rate; asking faster means waiting.
    const Clock::time_point now = Clock::now();
    if (m_nextFrame > now)
        std::this_thread::sleep_until(m_nextFrame);
    else
        m_nextFrame = now;
    m_nextFrame += std::chrono::microseconds(1000000 / m_rate);
}

bool SyntheticCameraBackend::read(cv::Mat &frame, int waitMs)
{
    if (m_open < 0)
        return false;
    switch (m_devices.at(m_open).mode) {
    case Busy:
        return false;
    case Dark:
        // Nothing ever arrives: the read sits out its whole wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, waitMs)));
        return false;
    case Video:
        pace();
        if (m_video->read(frame))
            return true;
        // At the end the film starts over.
        m_video->rewind();
        // Read once more and no further: a film that yields nothing even after the rewind reports
        // false instead of looping.
        return m_video->read(frame);
    case Generated:
        pace();
        frame.create(m_frameSize, CV_8UC3);
        // The number restarts at 0 with each open and goes up by one per frame drawn.
        SyntheticFace::drawFrame(frame, m_frameNumber++, m_rate);
        return true;
    }
    return false;
}
