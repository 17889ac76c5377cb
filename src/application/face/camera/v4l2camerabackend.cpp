/*
 * Lists the machine's video devices from a sysfs folder and opens one of them through VideoInput.
 * The index a caller passes is a position in the sorted device numbers, which deviceNames and open
 * each read afresh, so it holds only while the folder's entries stay the same. The reader is kept
 * after close for the next open.
 */
#include "camera/v4l2camerabackend.h"

#include "camera/videoinput.h"
#include "core/timeoutscale.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

V4l2CameraBackend::V4l2CameraBackend(const QString &classFolder)
    : m_classFolder(classFolder)
{ }

// Defined here because the unique_ptr's deleter needs the complete VideoInput, which the header
// only declares.
V4l2CameraBackend::~V4l2CameraBackend() = default;

QList<int> V4l2CameraBackend::deviceNumbers() const
{
    static const QRegularExpression videoEntry(QStringLiteral("^video(\\d+)$"));
    QList<int> numbers;
    const QStringList entries
        = QDir(m_classFolder).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch match = videoEntry.match(entry);
        bool ok = false;
        // A number too large for an int leaves ok false, and the entry is skipped like one that
        // does not match.
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : -1;
        if (ok)
            numbers.append(number);
    }
    // Sorted as numbers: by name, video10 would come before video2.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QList<QByteArray> V4l2CameraBackend::deviceNames()
{
    QList<QByteArray> names;
    for (int number : deviceNumbers()) {
        QFile file(m_classFolder + QStringLiteral("/video%1/name").arg(number));
        QByteArray name;
        if (file.open(QIODevice::ReadOnly))
            name = file.read(4096).trimmed();
        // A device without a readable name still takes its place in the list, as "video3" for
        // instance; leaving it out would shift the later indexes against those open uses.
        names.append(name.isEmpty() ? QByteArray("video") + QByteArray::number(number) : name);
    }
    return names;
}

bool V4l2CameraBackend::open(int index, int width, int height)
{
    close();
    // With video0 and video2 present, index 1 opens device 2.
    const QList<int> numbers = deviceNumbers();
    if (index < 0 || index >= numbers.size())
        return false;
    // OpenCV's V4L2 reader waits this many seconds for a frame, read once.
    if (qEnvironmentVariableIsEmpty("OPENCV_VIDEOIO_V4L_SELECT_TIMEOUT")) {
        // Rounded up to whole seconds and at least 1: 2000 ms give 2, 2500 ms give 3.
        const int seconds = std::max(1, int(std::ceil(TimeoutScale::scaled(2000) / 1000.0)));
        qputenv("OPENCV_VIDEOIO_V4L_SELECT_TIMEOUT", QByteArray::number(seconds));
    }
    if (!m_capture)
        m_capture = VideoInput::create();
    return m_capture && m_capture->openDevice(numbers.at(index), width, height);
}

void V4l2CameraBackend::close()
{
    if (m_capture)
        m_capture->release();
}

cv::Size V4l2CameraBackend::frameSize() const
{
    return m_capture ? m_capture->frameSize() : cv::Size();
}

// The caller's wait is not used here; the timeout set in open bounds the wait instead.
bool V4l2CameraBackend::read(cv::Mat &frame, int)
{
    return m_capture && m_capture->read(frame);
}
