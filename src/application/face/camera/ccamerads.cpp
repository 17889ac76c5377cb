/*
 * Wraps a camera back end and copies its frames into one reusable IplImage. openCamera() makes a
 * fresh back end, captureFrame() converts each sample to 8-bit BGR and copies it into m_frame, and
 * closeCamera() releases both. The static queries build a back end of their own and leave an open
 * camera alone.
 */
#include "camera/ccamerads.h"

#include "camera/camerabackend.h"
#include "core/timeoutscale.h"

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>

#include <cstring>

CCameraDS::CCameraDS() = default;

CCameraDS::~CCameraDS()
{
    closeCamera();
}

int CCameraDS::cameraCount()
{
    return int(CameraBackend::create()->deviceNames().size());
}

bool CCameraDS::cameraName(int index, char *buffer, int bufferSize)
{
    const QList<QByteArray> names = CameraBackend::create()->deviceNames();
    if (names.isEmpty())
        return false;
    if (index < 0 || index >= names.size() || !buffer || bufferSize <= 0)
        return true;
    const QByteArray &name = names.at(index);
    // One byte is kept for the terminator: a 10-byte name in an 8-byte buffer copies 7 bytes and
    // ends at buffer[7].
    const int length = std::min(int(name.size()), bufferSize - 1);
    std::memcpy(buffer, name.constData(), size_t(length));
    buffer[length] = '\0';
    return true;
}

bool CCameraDS::openCamera(int index, bool, int width, int height)
{
    // Any earlier device and image go first. If the open then fails, m_connected stays false and
    // captures return null.
    closeCamera();
    m_backend = CameraBackend::create();
    if (!m_backend->open(index, width, height))
        return false;
    const cv::Size size = m_backend->frameSize();
    m_frameWidth = size.width;
    m_frameHeight = size.height;
    m_connected = true;
    return true;
}

void CCameraDS::closeCamera()
{
    if (m_backend)
        m_backend->close();
    m_backend.reset();
    if (m_frame)
        cvReleaseImage(&m_frame);
    m_connected = false;
    m_frameWidth = 0;
    m_frameHeight = 0;
    m_bufferSize = 0;
}

IplImage *CCameraDS::captureFrame()
{
    if (!m_connected || !m_backend)
        return nullptr;
    cv::Mat sample;
    if (!m_backend->read(sample, TimeoutScale::scaled(kCaptureWaitMs)) || sample.empty())
        return nullptr;
    if (sample.type() == CV_8UC1)
        cv::cvtColor(sample, sample, cv::COLOR_GRAY2BGR);
    else if (sample.type() == CV_8UC4)
        cv::cvtColor(sample, sample, cv::COLOR_BGRA2BGR);
    if (sample.type() != CV_8UC3)
        return nullptr;

    // The byte count alone cannot tell shapes apart: 320 x 240 and 160 x 480 both take 230400
    // bytes at three per pixel, hence the width and height tests.
    const long size = long(sample.total() * sample.elemSize());
    if (!m_frame || size != m_bufferSize || m_frame->width != sample.cols
        || m_frame->height != sample.rows) {
        if (m_frame)
            cvReleaseImage(&m_frame);
        m_bufferSize = size;
        m_frameWidth = sample.cols;
        m_frameHeight = sample.rows;
        m_frame = cvCreateImage(cvSize(sample.cols, sample.rows), IPL_DEPTH_8U, 3);
    }
    if (!m_frame)
        return nullptr;
    // The image's rows may be padded: copy through a header over its data.
    cv::Mat target = cv::cvarrToMat(m_frame);
    sample.copyTo(target);
    return m_frame;
}

void CCameraDS::routeCrossbar() { }
