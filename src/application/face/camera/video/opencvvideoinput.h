/*
 * Puts one cv::VideoCapture behind the VideoInput interface and keeps the frame size beside it.
 */
#pragma once

#include "camera/videoinput.h"

#include <opencv2/videoio.hpp>

// VideoInput on cv::VideoCapture; OpenCV's errors become false results.
class OpenCvVideoInput : public VideoInput
{
public:
    bool openDevice(int number, int width, int height) override;
    bool openFile(const std::string &path) override;
    bool isOpened() const override;
    void release() override;
    cv::Size frameSize() const override;
    bool read(cv::Mat &frame) override;
    bool rewind() override;

private:
    // Stores the capture's current frame size and returns whether the capture is open.
    bool takeFrameSize();

    cv::VideoCapture m_capture;
    // Empty before the first open and again after release.
    cv::Size m_frameSize;
};
