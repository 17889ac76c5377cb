/*
 * Finds faces in BGR frames with OpenCV cascades, watches them for a blink and collects face crops
 * to choose from. The blink watch and the capture both start with findFaces, which leaves the
 * plain full-size grey frame in m_grey for the measurements that follow. The face cascade must be
 * loaded before the capture is set up; the blink watch needs both cascades but not the capture.
 * Blink state and held crops live on between calls, so frames should come in the order they were
 * taken.
 */
#include "library/tovanefacedetectdll.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The eye band's height, as a share of the face box.
constexpr double kBandHeight = 0.12;
// The eye search runs on one frame in this many until it finds the eyes.
constexpr int kEyeSearchInterval = 10;

cv::Rect clipped(const cv::Rect &rect, const cv::Size &size)
{
    return rect & cv::Rect(cv::Point(0, 0), size);
}

bool isBgrFrame(const cv::Mat &frame)
{
    return !frame.empty() && frame.type() == CV_8UC3;
}

} // namespace

TovaneFaceDetectDLL::TovaneFaceDetectDLL(std::FILE *) { }

TovaneFaceDetectDLL::~TovaneFaceDetectDLL() = default;

// Loads into a local classifier and copies it out only on success, so a failed load leaves *into
// as it was; the callers' loaded flags then keep it from being used.
int TovaneFaceDetectDLL::loadCascade(const char *modelDir, const char *file,
                                     cv::CascadeClassifier *into)
{
    if (!modelDir)
        return NoModelFile;
    const std::filesystem::path path = std::filesystem::path(modelDir) / file;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return NoModelFile;
    if (std::filesystem::file_size(path, error) == 0 || error)
        return EmptyModelFile;
    try {
        cv::CascadeClassifier cascade;
        if (!cascade.load(path.string()) || cascade.empty())
            return BadModelFile;
        *into = cascade;
    } catch (const cv::Exception &) {
        return BadModelFile;
    }
    return Ok;
}

int TovaneFaceDetectDLL::FaceDetectInit(const char *modelDir)
{
    const int result = loadCascade(modelDir, kFaceModel, &m_faceCascade);
    m_faceLoaded = result == Ok;
    return result;
}

int TovaneFaceDetectDLL::FaceActionLiveInit(const char *modelDir)
{
    const int result = loadCascade(modelDir, kEyeModel, &m_eyeCascade);
    m_eyeLoaded = result == Ok;
    forgetBlink();
    m_bandCentre = 0.4;
    return result;
}

// Readiness and held crops go first, so a failed call leaves the capture off. The directory only
// has to exist: the capture searches with the face cascade, which must be loaded by then.
int TovaneFaceDetectDLL::MultiFrameFaceInit(const FaceParam &param, const char *modelDir)
{
    m_multiFrameReady = false;
    m_held.clear();
    std::error_code error;
    if (!modelDir || !std::filesystem::is_directory(modelDir, error))
        return NoModelFile;
    if (!m_faceLoaded)
        return NotLoaded;
    auto isFlag = [](std::int32_t value) { return value == 0 || value == 1; };
    // framesKept must reach framesNeeded: with 3 kept and 5 needed, the trimming in
    // MultiFrameFaceAdd would hold the count at 3 and MultiFrameFaceGet would never answer.
    const bool valid = isFlag(param.equaliseFrame) && isFlag(param.largestFace)
        && isFlag(param.pickSharpest) && isFlag(param.withMargin) && param.minFaceSize >= 1
        && param.searchScale > 0 && param.searchScale <= 1 && param.framesNeeded >= 1
        && param.framesKept >= param.framesNeeded && param.minNeighbours >= 0
        && param.maxFaces >= 0;
    if (!valid)
        return BadParam;
    m_param = param;
    m_multiFrameReady = true;
    return Ok;
}

std::vector<cv::Rect> TovaneFaceDetectDLL::findFaces(const cv::Mat &frame, const FaceParam &param)
{
    cv::cvtColor(frame, m_grey, cv::COLOR_BGR2GRAY);
    // This matrix shares m_grey's pixels; equalising and scaling write to new ones, so m_grey
    // stays plain for darkShare and the sharpness.
    cv::Mat search = m_grey;
    if (param.equaliseFrame) {
        cv::Mat equalised;
        cv::equalizeHist(m_grey, equalised);
        search = equalised;
    }
    const double scale = param.searchScale;
    if (scale < 1) {
        cv::Mat smaller;
        cv::resize(search, smaller, cv::Size(), scale, scale, cv::INTER_AREA);
        search = smaller;
    }
    const int minSide = std::max(1, int(param.minFaceSize * scale));
    std::vector<cv::Rect> faces;
    m_faceCascade.detectMultiScale(search, faces, 1.1, param.minNeighbours, 0,
                                   cv::Size(minSide, minSide));
    // Boxes go back to frame coordinates: at scale 0.5, x 30 and width 50 become 60 and 100.
    // Clipping keeps them within m_grey, which the callers cut from.
    if (scale < 1) {
        for (cv::Rect &face : faces)
            face = clipped(cv::Rect(int(face.x / scale), int(face.y / scale),
                                    int(face.width / scale), int(face.height / scale)),
                           frame.size());
    }
    if (param.largestFace)
        std::stable_sort(faces.begin(), faces.end(),
                         [](const cv::Rect &a, const cv::Rect &b) { return a.area() > b.area(); });
    return faces;
}

// The countdown starts at 0, so the first call searches, and then every tenth one. In between the
// band keeps the last centre found.
cv::Rect TovaneFaceDetectDLL::eyeBand(const cv::Mat &grey, const cv::Rect &face)
{
    // The eye cascade places the band where it finds two eyes in the upper
    // half of the face; it is asked now and then, not on every frame.
    if (--m_eyeSearchCountdown <= 0) {
        m_eyeSearchCountdown = kEyeSearchInterval;
        std::vector<cv::Rect> eyes;
        const cv::Rect upper(face.x, face.y, face.width, face.height / 2);
        m_eyeCascade.detectMultiScale(grey(upper), eyes, 1.1, 3, 0,
                                      cv::Size(face.width / 8, face.width / 8));
        if (eyes.size() >= 2) {
            // Eye boxes count from the top of the face, where the searched part starts. Centres at
            // 70 and 74 in a face 200 high give 144 / 2 / 200 = 0.36.
            double centre = 0;
            for (int i = 0; i < 2; ++i)
                centre += eyes[i].y + eyes[i].height / 2.0;
            m_bandCentre = centre / 2 / face.height;
        }
    }
    // For a face of 200 by 200 and centre 0.4 the band is 140 wide and 24 high, 30 right of and 68
    // below the face's corner.
    const int height = std::max(2, int(face.height * kBandHeight));
    const cv::Rect band(face.x + face.width * 15 / 100,
                        face.y + int(face.height * m_bandCentre) - height / 2,
                        face.width * 70 / 100, height);
    return clipped(band, grey.size());
}

// Ties the threshold to the face's own brightness: with a mean of 120, pixels up to 60 count as
// dark. An empty band answers 0 before the division by its area.
double TovaneFaceDetectDLL::darkShare(const cv::Mat &grey, const cv::Rect &face,
                                      const cv::Rect &band) const
{
    if (band.area() == 0)
        return 0;
    const double threshold = cv::mean(grey(face))[0] / 2;
    cv::Mat dark;
    cv::threshold(grey(band), dark, threshold, 255, cv::THRESH_BINARY_INV);
    return double(cv::countNonZero(dark)) / band.area();
}

void TovaneFaceDetectDLL::forgetBlink()
{
    m_openLevel = 0;
    m_levelFrames = 0;
    m_shutAge = -1;
}

// Gives 1 once per blink, on the frame where the band darkens again. The checks come before any
// work on the frame, so a refused call leaves the blink state alone.
int TovaneFaceDetectDLL::FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat &output,
                                              int keepFrames)
{
    output.release();
    if (!m_faceLoaded || !m_eyeLoaded)
        return NotLoaded;
    if (action == Mouth || action == HeadShake)
        return 0;
    if (action != Eye)
        return BadParam;
    if (!isBgrFrame(frame))
        return BadFrame;

    const FaceParam search = m_multiFrameReady ? m_param : FaceParam();
    const std::vector<cv::Rect> faces = findFaces(frame, search);
    if (faces.empty()) {
        // Whoever comes back may be someone else: start over.
        forgetBlink();
        return NoFace;
    }
    const cv::Rect face = faces.front();
    const cv::Rect band = eyeBand(m_grey, face);
    output = (cv::Mat_<int>(2, 4) << face.x, face.y, face.width, face.height, band.x, band.y,
              band.width, band.height);

    const double share = darkShare(m_grey, face, band);
    const double half = m_openLevel / 2;
    // The level is not updated during a half-seen blink, so half stays fixed. Reopening is tested
    // before the age: with keepFrames 3, the fourth frame after the fall can still answer 1, but
    // if the band is still light it forgets the blink and the learnt level.
    if (m_shutAge >= 0) {
        ++m_shutAge;
        if (share > half) {
            m_shutAge = -1;
            return 1;
        }
        if (m_shutAge > keepFrames)
            forgetBlink();
        return 0;
    }
    // A fall counts only against a level learnt over a few frames and showing
    // something dark at all.
    if (m_levelFrames >= 3 && m_openLevel > 0.01 && share < half) {
        m_shutAge = 0;
        return 0;
    }
    // The first share seeds the level, later ones move it by three tenths: level 0.10 and share
    // 0.20 give 0.13.
    m_openLevel = m_levelFrames == 0 ? share : 0.7 * m_openLevel + 0.3 * share;
    ++m_levelFrames;
    return 0;
}

int TovaneFaceDetectDLL::FaceActionLiveReset()
{
    if (!m_eyeLoaded)
        return NotLoaded;
    forgetBlink();
    return Ok;
}

int TovaneFaceDetectDLL::MultiFrameFaceAdd(const cv::Mat &frame)
{
    if (!m_faceLoaded || !m_multiFrameReady)
        return NotLoaded;
    if (!isBgrFrame(frame))
        return BadFrame;
    const std::vector<cv::Rect> faces = findFaces(frame, m_param);
    if (faces.empty() || (m_param.maxFaces > 0 && int(faces.size()) > m_param.maxFaces))
        return 0;
    const cv::Rect face = faces.front();
    cv::Rect crop = face;
    if (m_param.withMargin) {
        // A box 100 wide at x 10 gets 20 on each side, from -10 to 130; clipping leaves 0 to 130.
        const int dx = face.width / 5;
        const int dy = face.height / 5;
        crop
            = clipped(cv::Rect(face.x - dx, face.y - dy, face.width + 2 * dx, face.height + 2 * dy),
                      frame.size());
    }
    // Sharpness comes from the bare face box, so a sharp background in the margin does not count.
    // CV_64F keeps the negative values that an 8-bit result would cut to 0.
    cv::Mat laplacian;
    cv::Laplacian(m_grey(face), laplacian, CV_64F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);

    HeldFace held;
    // Cloned because the next findFaces call may write over m_grey's pixels, and the frame's
    // pixels may be shared with the caller.
    if (m_param.greyPicture)
        held.picture = m_grey(crop).clone();
    else
        held.picture = frame(crop).clone();
    held.sharpness = deviation[0] * deviation[0];
    m_held.push_back(held);
    while (int(m_held.size()) > m_param.framesKept)
        m_held.pop_front();
    return 1;
}

int TovaneFaceDetectDLL::MultiFrameFaceGet(cv::Mat &face)
{
    face.release();
    if (!m_faceLoaded || !m_multiFrameReady)
        return NotLoaded;
    if (int(m_held.size()) < m_param.framesNeeded)
        return 0;
    // framesNeeded is at least 1, so a last element exists here. Among equally sharp crops
    // max_element picks the oldest.
    auto chosen = m_held.end() - 1;
    if (m_param.pickSharpest)
        chosen = std::max_element(
            m_held.begin(), m_held.end(),
            [](const HeldFace &a, const HeldFace &b) { return a.sharpness < b.sharpness; });
    face = chosen->picture.clone();
    return 1;
}

int TovaneFaceDetectDLL::MultiFrameFaceReset()
{
    m_held.clear();
    return m_multiFrameReady ? Ok : NotLoaded;
}

int TovaneFaceDetectDLL::MultiFrameFaceRelease()
{
    m_held.clear();
    m_multiFrameReady = false;
    return Ok;
}

int TovaneFaceDetectDLL::FaceActionLiveRelease()
{
    m_eyeCascade = cv::CascadeClassifier();
    m_eyeLoaded = false;
    forgetBlink();
    return Ok;
}

// The capture searches with this cascade, so it ends too and needs MultiFrameFaceInit again after
// a reload.
int TovaneFaceDetectDLL::FaceDetectRelease()
{
    m_faceCascade = cv::CascadeClassifier();
    m_faceLoaded = false;
    m_multiFrameReady = false;
    m_held.clear();
    return Ok;
}
