#pragma once

#include <opencv2/core/mat.hpp>

struct FaceParam;

// The face library as the face engine calls it: model loading, liveness
// actions, multi-frame face capture and release. Results below 0 are
// failures. The engine holds one through this interface, so tests can hand
// it a scripted one.
class IFaceLibrary
{
public:
    // Liveness action codes.
    enum Action { HeadShake = 1, Eye = 3, Mouth = 4 };

    virtual ~IFaceLibrary() = default;

    // The model directory comes in the local 8-bit encoding.
    virtual int FaceDetectInit(const char *modelDir) = 0;
    virtual int FaceActionLiveInit(const char *modelDir) = 0;
    virtual int MultiFrameFaceInit(const FaceParam &param, const char *modelDir) = 0;

    // 1 when the action is seen on this frame.
    virtual int FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat &output, int keepFrames)
        = 0;
    virtual int FaceActionLiveReset() = 0;

    virtual int MultiFrameFaceAdd(const cv::Mat &frame) = 0;
    // Leaves `face` empty until a face picture is ready.
    virtual int MultiFrameFaceGet(cv::Mat &face) = 0;
    virtual int MultiFrameFaceReset() = 0;

    virtual int MultiFrameFaceRelease() = 0;
    virtual int FaceActionLiveRelease() = 0;
    virtual int FaceDetectRelease() = 0;
};
