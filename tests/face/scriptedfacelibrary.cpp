/*
 * Plays a face library from a shared script: calls are noted in the script, and the answers come
 * from its settings, two counters and a released flag. Detecting raises one counter and adding
 * frames the other; a reset clears just its own, so the scripted eye or face can come again. After
 * any of the three releases, detecting, adding and getting a face fail until FaceDetectInit runs
 * again.
 */
#include "scriptedfacelibrary.h"

#include "engine/tovanefacedetect.h"
#include "library/faceparam.h"
#include "manager/cfacedetectthreadobject.h"

ScriptedFaceLibrary::ScriptedFaceLibrary(std::shared_ptr<Script> script)
    : m_script(std::move(script))
{
    // Written into the shared script itself, so a test comparing with script->face sees the pixels
    // that MultiFrameFaceGet clones.
    if (m_script->face.empty())
        m_script->face = cv::Mat(48, 40, CV_8UC3, cv::Scalar(40, 120, 200));
}

void ScriptedFaceLibrary::record(const QString &call)
{
    m_script->calls.append(call);
    // The list is borrowed: it has to outlive the last call, releases included.
    if (m_script->events)
        m_script->events->append(call);
}

int ScriptedFaceLibrary::FaceDetectInit(const char *modelDir)
{
    record(QStringLiteral("FaceDetectInit"));
    m_script->modelDirs.append(QString::fromLocal8Bit(modelDir));
    m_released = false;
    return m_script->faceDetectInit;
}

int ScriptedFaceLibrary::FaceActionLiveInit(const char *modelDir)
{
    record(QStringLiteral("FaceActionLiveInit"));
    m_script->modelDirs.append(QString::fromLocal8Bit(modelDir));
    return m_script->actionLiveInit;
}

int ScriptedFaceLibrary::MultiFrameFaceInit(const FaceParam &, const char *modelDir)
{
    record(QStringLiteral("MultiFrameFaceInit"));
    m_script->modelDirs.append(QString::fromLocal8Bit(modelDir));
    return m_script->multiFrameInit;
}

int ScriptedFaceLibrary::FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat &output,
                                              int keepFrames)
{
    record(QStringLiteral("FaceActionLiveDetect(%1,%2)").arg(action).arg(keepFrames));
    output.release();
    // Copying a cv::Mat copies the header alone, so a later write into the engine's buffer shows
    // in this entry too.
    m_script->detected.append(frame);
    if (m_released)
        return -1;
    ++m_detectsSinceReset;
    // Equality, so the eye is seen once per reset: with eyeOnCall 3 the calls answer 0, 0, 1, 0.
    return m_script->eyeOnCall > 0 && m_detectsSinceReset == m_script->eyeOnCall ? 1 : 0;
}

int ScriptedFaceLibrary::FaceActionLiveReset()
{
    record(QStringLiteral("FaceActionLiveReset"));
    m_detectsSinceReset = 0;
    return 0;
}

int ScriptedFaceLibrary::MultiFrameFaceAdd(const cv::Mat &frame)
{
    record(QStringLiteral("MultiFrameFaceAdd"));
    m_script->added.append(frame);
    ++m_addsSinceReset;
    return m_released ? -1 : 1;
}

int ScriptedFaceLibrary::MultiFrameFaceGet(cv::Mat &face)
{
    record(QStringLiteral("MultiFrameFaceGet"));
    face.release();
    // With addsBeforeFace 2, a get after one add answers 0 and leaves the face empty; after two
    // adds it answers 1.
    if (m_released || m_addsSinceReset < m_script->addsBeforeFace)
        return 0;
    face = m_script->face.clone();
    return 1;
}

int ScriptedFaceLibrary::MultiFrameFaceReset()
{
    record(QStringLiteral("MultiFrameFaceReset"));
    m_addsSinceReset = 0;
    return 0;
}

int ScriptedFaceLibrary::MultiFrameFaceRelease()
{
    record(QStringLiteral("MultiFrameFaceRelease"));
    m_released = true;
    return 0;
}

int ScriptedFaceLibrary::FaceActionLiveRelease()
{
    record(QStringLiteral("FaceActionLiveRelease"));
    m_released = true;
    return 0;
}

int ScriptedFaceLibrary::FaceDetectRelease()
{
    record(QStringLiteral("FaceDetectRelease"));
    m_released = true;
    return 7;
}

std::shared_ptr<ScriptedFaceLibrary::Script>
ScriptedFaceLibrary::installForEngines(int eyeOnCall, const cv::Mat &face)
{
    auto script = std::make_shared<Script>();
    script->eyeOnCall = eyeOnCall;
    script->face = face;
    // The factory keeps the script alive. Engines get separate libraries with their own counters,
    // but all of them append to the same call list.
    CFaceDetectThreadObject::setEngineFactory(
        [script] { return new TovaneFaceDetect(std::make_unique<ScriptedFaceLibrary>(script)); });
    return script;
}
