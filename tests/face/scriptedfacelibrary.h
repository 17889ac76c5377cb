#pragma once

#include "library/ifacelibrary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A face library that answers from a script and records every call, for the
// engine's tests. The script stays with the test while the engine owns the
// library.
class ScriptedFaceLibrary : public IFaceLibrary
{
public:
    struct Script
    {
        // What the three initialisations answer.
        int faceDetectInit = 0;
        int actionLiveInit = 0;
        int multiFrameInit = 0;
        // The eye action is seen on this detect call after a reset (from 1);
        // 0: never.
        int eyeOnCall = 1;
        // MultiFrameFaceGet gives `face` once this many frames were added
        // since the last reset.
        int addsBeforeFace = 1;
        cv::Mat face;

        // Every call in order ("FaceDetectInit", "MultiFrameFaceAdd", ...),
        // also appended to `events` when set (signals can join it there).
        QStringList calls;
        QStringList *events = nullptr;
        // What came in: the model directories, the detect frames, the added
        // frames (as the library received them).
        QStringList modelDirs;
        QList<cv::Mat> detected;
        QList<cv::Mat> added;

        int count(const QString &call) const { return calls.count(call); }
    };

    explicit ScriptedFaceLibrary(std::shared_ptr<Script> script);

    // Every face engine made from now on runs on a library answering from one
    // new script: the eye seen on that detect call, then `face`. The script.
    static std::shared_ptr<Script> installForEngines(int eyeOnCall, const cv::Mat &face);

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
    void record(const QString &call);

    std::shared_ptr<Script> m_script;
    int m_detectsSinceReset = 0;
    int m_addsSinceReset = 0;
    bool m_released = false;
};
