#pragma once

#include "camera/camerabackend.h"

#include <memory>

class VideoInput;

// The video devices of this machine: each "videoN" entry of sysfs's
// video4linux class folder, in the order of N, named by its "name" file, and
// opened as /dev/videoN through OpenCV's V4L2 reader (VideoInput).
class V4l2CameraBackend : public CameraBackend
{
public:
    explicit V4l2CameraBackend(const QString &classFolder
                               = QStringLiteral("/sys/class/video4linux"));
    ~V4l2CameraBackend() override;

    QList<QByteArray> deviceNames() override;
    bool open(int index, int width, int height) override;
    void close() override;
    cv::Size frameSize() const override;
    bool read(cv::Mat &frame, int waitMs) override;

private:
    // The device numbers N of the "videoN" entries, ascending.
    QList<int> deviceNumbers() const;

    QString m_classFolder;
    // Made at the first open.
    std::unique_ptr<VideoInput> m_capture;
};
