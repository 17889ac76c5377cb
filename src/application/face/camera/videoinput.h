#pragma once

#include <opencv2/core/mat.hpp>

#include <memory>
#include <string>

// OpenCV's video reader, for a camera device or a video file. It lives in a
// library of its own (video/), loaded when the first reader is made: the
// reader brings some two hundred codec and media libraries, half a second
// and 50 MB that a start without the camera would pay for nothing.
class VideoInput
{
public:
    virtual ~VideoInput() = default;

    // Opens /dev/video<number> through the V4L2 reader, asking for
    // `width` x `height`.
    virtual bool openDevice(int number, int width, int height) = 0;
    virtual bool openFile(const std::string &path) = 0;
    virtual bool isOpened() const = 0;
    virtual void release() = 0;
    // The open source's frame size.
    virtual cv::Size frameSize() const = 0;
    // The next frame; false at the end or on an error.
    virtual bool read(cv::Mat &frame) = 0;
    // Back to the first frame of a file.
    virtual bool rewind() = 0;

    // A new reader; null when its library cannot be loaded.
    static std::unique_ptr<VideoInput> create();
};
