#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class TovaneFaceDetect;

// The face worker: lives on the face thread and owns the engine, which it
// makes there in slot_init. Requests arrive queued from CFaceDetectMgr; the
// engine's results leave through the signals of the same names, pictures as
// QImage (the manager makes the pixmaps on the GUI thread).
class CFaceDetectThreadObject : public QObject
{
    Q_OBJECT

public:
    // Makes the engine slot_init uses; null goes back to the engine with our
    // own face library. Called on the face thread.
    using EngineFactory = std::function<TovaneFaceDetect *()>;
    static void setEngineFactory(EngineFactory factory);

    CFaceDetectThreadObject();
    // Runs on the face thread (the manager deletes the worker there when the
    // thread ends), so the engine goes on its own thread.
    ~CFaceDetectThreadObject() override;

    bool isInitialised() const { return m_initialised; }

signals:
    void sign_TovaneFaceDetect_compareingroupFinish(bool success, int code, QString message,
                                                    QString requestId, float confidence,
                                                    float minConfidence);
    void signal_initCameraResult(bool bResult);
    void signal_initModels(int nType, bool Result);
    void signal_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore, QImage img,
                               int nStatues);
    void singal_checkEyeStation(bool bFinished);
    void singal_checkMouthStation(bool bFinished);
    void singal_checkShakeHead(bool bFinished);
    void singal_capturePicture(bool bFinished);
    void signal_compareInGroup(bool Result);
    void signal_faceUpdateFinished(bool Result, QImage img);
    void signal_catchImgFinished(QString strUid, QImage img);
    void signal_closeFaceDetectThread();
    void signal_initActionModel();
    void signal_releaseActionModel();

private slots:
    void slot_init();
    void slot_beginFaceDetectLogin(QString strUserID, QString strName, bool bSavePic);
    void slot_faceUpdate(QString strUserID, QString strName, bool bSavePic);
    void slot_faceUpdateFinished(bool bResult, QImage img);
    void slot_closeCamera();
    void slot_closeFaceDetectThread();
    void slot_initActionModel();
    void slot_releaseActionModel();

private:
    friend class CFaceDetectMgr;

    bool m_initialised = false;
    // Set from the GUI thread when the application quits: no scan starts.
    std::atomic<bool> m_quitting { false };
    TovaneFaceDetect *m_engine = nullptr;
};
