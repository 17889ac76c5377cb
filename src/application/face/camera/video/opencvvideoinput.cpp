/*
 * Wraps one cv::VideoCapture for a camera or a file and turns a thrown cv::Exception into a false
 * result. The frame size is stored at opening, so frameSize does not ask the capture again.
 */
#include "opencvvideoinput.h"

bool OpenCvVideoInput::openDevice(int number, int width, int height)
{
    try {
        if (!m_capture.open(number, cv::CAP_V4L2))
            return false;
        // The size is only a request, and the driver may settle on another; takeFrameSize
        // therefore reads back what is in force.
        m_capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
        m_capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
        return takeFrameSize();
    } catch (const cv::Exception &) {
        release();
        return false;
    }
}

bool OpenCvVideoInput::openFile(const std::string &path)
{
    try {
        return m_capture.open(path) && takeFrameSize();
    } catch (const cv::Exception &) {
        release();
        return false;
    }
}

// Has no try of its own: both callers run it inside theirs.
bool OpenCvVideoInput::takeFrameSize()
{
    m_frameSize = cv::Size(int(m_capture.get(cv::CAP_PROP_FRAME_WIDTH)),
                           int(m_capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    return m_capture.isOpened();
}

bool OpenCvVideoInput::isOpened() const
{
    return m_capture.isOpened();
}

void OpenCvVideoInput::release()
{
    try {
        if (m_capture.isOpened())
            m_capture.release();
    } catch (const cv::Exception &) { }
    // Cleared even when the capture's release throws.
    m_frameSize = cv::Size();
}

cv::Size OpenCvVideoInput::frameSize() const
{
    return m_frameSize;
}

bool OpenCvVideoInput::read(cv::Mat &frame)
{
    try {
        // A read that reports success but leaves the frame empty counts as no frame.
        return m_capture.isOpened() && m_capture.read(frame) && !frame.empty();
    } catch (const cv::Exception &) {
        return false;
    }
}

bool OpenCvVideoInput::rewind()
{
    try {
        return m_capture.set(cv::CAP_PROP_POS_FRAMES, 0);
    } catch (const cv::Exception &) {
        return false;
    }
}

// The entry the face module looks up.
extern "C" VideoInput *tovaneCreateVideoInput()
{
    // The caller owns the reader; VideoInput::create puts it into a unique_ptr. The C linkage
    // keeps the name unmangled, so that it can be looked up as text.
    return new OpenCvVideoInput;
}
