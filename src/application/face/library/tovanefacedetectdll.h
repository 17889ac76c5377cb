#pragma once

#include "library/faceparam.h"
#include "library/ifacelibrary.h"

#include <opencv2/objdetect.hpp>

#include <cstdio>
#include <deque>

// Our face library on OpenCV's cascade detectors. The models are the frontal
// face and the eye cascades in the model directory
// ("haarcascade_frontalface_default.xml", "haarcascade_eye.xml"); nothing is
// fetched from anywhere.
//
// The face of a frame is the largest face the frontal cascade finds on the
// equalised grey frame.
//
// The eye action is a blink. In the face box a band across the eyes (at 40%
// of the box height, or where the eye cascade finds eyes) is measured as the
// share of its pixels darker than half the face's mean grey: open eyes show
// iris and pupil, shut ones only the lashes. The band's running open-eye
// level is learnt while it does not drop; a fall below half that level is a
// half-seen blink, and the frame on which the band comes back above half the
// level answers 1. A half-seen blink is kept for `keepFrames` frames, and
// forgotten when the face is lost. The output matrix receives the face box
// and the eye band, two rows of x, y, width and height (32-bit integers).
//
// The multi-frame capture holds the face crops of the frames it is given
// (FaceParam says how) and answers with the sharpest once enough are held.
//
// After the release calls every call answers below 0 or empty, until the
// models are loaded again. One object is used from one thread.
class TovaneFaceDetectDLL : public IFaceLibrary
{
public:
    enum Result {
        Ok = 0,
        NoModelFile = -1, // the file is missing or not a regular file
        EmptyModelFile = -2,
        BadModelFile = -3, // unreadable, or not a cascade
        NotLoaded = -4, // the models this call needs are not loaded
        BadParam = -5,
        BadFrame = -6, // empty, or not 8-bit BGR
        NoFace = -7,
    };

    static constexpr const char *kFaceModel = "haarcascade_frontalface_default.xml";
    static constexpr const char *kEyeModel = "haarcascade_eye.xml";

    // The original library wrote its own log to `log`; ours keeps none.
    explicit TovaneFaceDetectDLL(std::FILE *log = nullptr);
    ~TovaneFaceDetectDLL() override;

    int FaceDetectInit(const char *modelDir) override;
    int FaceActionLiveInit(const char *modelDir) override;
    int MultiFrameFaceInit(const FaceParam &param, const char *modelDir) override;

    int FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat &output, int keepFrames) override;
    int FaceActionLiveReset() override;

    int MultiFrameFaceAdd(const cv::Mat &frame) override;
    int MultiFrameFaceGet(cv::Mat &face) override;
    int MultiFrameFaceReset() override;

    int MultiFrameFaceRelease() override;
    int FaceActionLiveRelease() override;
    int FaceDetectRelease() override;

private:
    struct HeldFace
    {
        cv::Mat picture;
        double sharpness = 0;
    };

    static int loadCascade(const char *modelDir, const char *file, cv::CascadeClassifier *into);
    // The faces of a BGR frame, largest first when FaceParam asks for it.
    std::vector<cv::Rect> findFaces(const cv::Mat &frame, const FaceParam &param);
    cv::Rect eyeBand(const cv::Mat &grey, const cv::Rect &face);
    double darkShare(const cv::Mat &grey, const cv::Rect &face, const cv::Rect &band) const;
    void forgetBlink();

    cv::CascadeClassifier m_faceCascade;
    cv::CascadeClassifier m_eyeCascade;
    bool m_faceLoaded = false;
    bool m_eyeLoaded = false;
    bool m_multiFrameReady = false;
    FaceParam m_param;
    cv::Mat m_grey;

    // The blink watch.
    double m_openLevel = 0;
    int m_levelFrames = 0;
    int m_shutAge = -1; // frames since the band fell; -1: no half-seen blink
    double m_bandCentre = 0.4; // of the face box height
    int m_eyeSearchCountdown = 0;

    std::deque<HeldFace> m_held;
};
