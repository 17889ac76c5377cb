// The frame pipeline of a scan step: capture, mirror, preview, scores and the
// multi-frame capture; and the picture conversions the engine uses.
#include "engine/tovanefacedetect.h"

#include "library/ifacelibrary.h"
#include "log/clogmanger.h"

#include <QBuffer>
#include <QByteArray>

#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>

namespace {

// The scores of a captured frame; nothing measures them.
constexpr int kCapturedScore = 10;

} // namespace

cv::Mat TovaneFaceDetect::TovaneFaceDetect_getFaceMat(int &angleScore, int &clarityScore,
                                                      int &brightScore, QImage &preview,
                                                      cv::Mat &frame, bool multiFrame)
{
    angleScore = 0;
    clarityScore = 0;
    brightScore = 0;
    IplImage *image = m_camera.captureFrame();
    const cv::Mat captured = image ? cv::cvarrToMat(image, true) : cv::Mat();
    if (captured.rows == 0 || captured.cols == 0) {
        IMLOG_DEBUG << "entry fun TovaneFaceDetect::TovaneFaceDetect_getFaceMat()rows clos=0 ";
        return cv::Mat();
    }

    const cv::Mat mirrored = mirrorFrame(captured);
    frame = mirrored;
    preview = matToQImage(mirrored);
    angleScore = kCapturedScore;
    clarityScore = kCapturedScore;
    brightScore = kCapturedScore;
    if (!multiFrame)
        return cv::Mat();

    cv::Mat face;
    m_library->MultiFrameFaceGet(face);
    if (face.empty()) {
        // The library keeps its own copy: the caller may change the frame.
        m_library->MultiFrameFaceAdd(mirrored.clone());
        IMLOG_DEBUG << "TovaneFaceDetect_getFaceMat MultiFrameFaceGet() frame emtry.";
        return cv::Mat();
    }
    return face;
}

cv::Mat TovaneFaceDetect::mirrorFrame(const cv::Mat &frame)
{
    cv::Mat mirrored;
    if (frame.empty())
        return mirrored;
    // Output column j shows input column columns - 1 - j: every column
    // appears, none is lost to the border.
    cv::flip(frame, mirrored, 1);
    return mirrored;
}

QImage TovaneFaceDetect::matToQImage(const cv::Mat &mat)
{
    if (mat.empty())
        return QImage();
    switch (mat.type()) {
    case CV_8UC1: {
        QImage image(mat.cols, mat.rows, QImage::Format_Indexed8);
        QVector<QRgb> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[i] = qRgb(i, i, i);
        image.setColorTable(colours);
        for (int row = 0; row < mat.rows; ++row)
            memcpy(image.scanLine(row), mat.ptr(row), size_t(mat.cols));
        return image;
    }
    case CV_8UC3:
        return QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_RGB888)
            .rgbSwapped();
    case CV_8UC4:
        return QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_ARGB32).copy();
    default:
        return QImage();
    }
}

QString TovaneFaceDetect::imageToBase64Jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadWrite) || !image.save(&buffer, "jpg"))
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}
