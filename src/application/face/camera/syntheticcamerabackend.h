#pragma once

#include "camera/camerabackend.h"

#include <chrono>
#include <memory>

class VideoInput;

// A camera for machines without one, for tests and for the demo. Its devices
// come from a text (TOVANE_CAMERA or CameraBackend::select):
//   synthetic[@rate]:<name>=<mode>;<name>=<mode>...
// "synthetic:" alone has no devices. A name holds neither "=" nor ";".
// Modes:
//   generated     a drawn face (SyntheticFace) that drifts and blinks
//   video:<file>  the frames of a video file, looped
//   busy          used by another program: the open fails
//   dark          opens, but no frame ever arrives
// The rate is frames per second; 0 (the default) gives a frame whenever one
// is asked for.
class SyntheticCameraBackend : public CameraBackend
{
public:
    enum Mode { Generated, Video, Busy, Dark };
    struct Device
    {
        QByteArray name;
        Mode mode = Generated;
        QString videoFile;
    };

    SyntheticCameraBackend(const QList<Device> &devices, int rate);
    ~SyntheticCameraBackend() override;
    // Null when the text is not of the form above.
    static std::unique_ptr<SyntheticCameraBackend> fromSpec(const QString &spec);

    QList<QByteArray> deviceNames() override;
    bool open(int index, int width, int height) override;
    void close() override;
    cv::Size frameSize() const override;
    bool read(cv::Mat &frame, int waitMs) override;

private:
    using Clock = std::chrono::steady_clock;

    // Waits for the next frame's turn at the camera's rate.
    void pace();

    QList<Device> m_devices;
    int m_rate = 0;
    int m_open = -1;
    cv::Size m_frameSize;
    std::unique_ptr<VideoInput> m_video; // made at the first video's open
    int m_frameNumber = 0;
    Clock::time_point m_nextFrame;
};
