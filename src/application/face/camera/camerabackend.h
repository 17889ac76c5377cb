#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <opencv2/core/mat.hpp>

#include <functional>
#include <memory>

// Where the camera's frames come from: the devices of this machine, or a
// synthetic camera. One object drives at most one open device.
class CameraBackend
{
public:
    virtual ~CameraBackend();

    // The device names in index order, in the local 8-bit encoding.
    virtual QList<QByteArray> deviceNames() = 0;
    // Opens device `index`, asking for `width` x `height`; false when the
    // device is missing or busy.
    virtual bool open(int index, int width, int height) = 0;
    virtual void close() = 0;
    // The size of the open device's frames.
    virtual cv::Size frameSize() const = 0;
    // One frame, 8-bit BGR with row 0 at the top; false when none arrives
    // within `waitMs`.
    virtual bool read(cv::Mat &frame, int waitMs) = 0;

    // A back end as the selector names it:
    //   "" or "v4l2"                   the devices in /sys/class/video4linux
    //   "v4l2:<folder>"                the same with another sysfs class folder
    //   "synthetic[@rate]:<devices>"   SyntheticCameraBackend (see there)
    // Null for a text that names none.
    static std::unique_ptr<CameraBackend> fromSpec(const QString &spec);
    // The back end new cameras use: the one select() named, else the one
    // TOVANE_CAMERA names, else V4L2.
    static std::unique_ptr<CameraBackend> create();
    // Names the back end of every camera made from now on (any thread); an
    // empty text goes back to TOVANE_CAMERA. False, changing nothing, for a
    // text that names no back end.
    static bool select(const QString &spec);
    // Makes every camera from now on with `factory` (benchmarks feed frames
    // from memory this way); an empty one goes back to the selected text.
    using Factory = std::function<std::unique_ptr<CameraBackend>()>;
    static void setFactory(Factory factory);
};
