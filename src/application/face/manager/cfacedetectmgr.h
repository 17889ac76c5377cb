#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

class CFaceDetectThreadObject;
class QThread;

// The one way windows reach the face engine. The manager lives on the GUI
// thread; its worker and the engine live on the face thread, started with the
// first instance() call. Requests go to the worker as queued signals; every
// result comes back as the manager's signal of the same name, on the GUI
// thread, pictures as QPixmap made there.
//
// When the application is about to quit, a running scan is stopped and the
// face thread ends (waited for at most kQuitWaitMs); the engine is deleted on
// its own thread.
class CFaceDetectMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr int kQuitWaitMs = 5000;

    // First called on the GUI thread.
    static CFaceDetectMgr *instance();
    ~CFaceDetectMgr() override;

    void initActionModel();
    void beginFaceDetectLogin(const QString &strUserID, const QString &strName, bool bSavePic);
    void faceUpdate(const QString &strUserID, const QString &strName, bool bSavePic);
    void closeCamera();
    void closeFaceDetectThread();
    void releaseActionModel();

    // The face thread, for tests and the shut-down.
    QThread *workerThread() const { return m_thread; }

signals:
    void signal_initThread();
    void signal_beginFaceDetectLogin(QString strUserID, QString strName, bool bSavePic);
    void signal_faceUpdate(QString strUserID, QString strName, bool bSavePic);
    void signal_closeCamera();
    void sign_TovaneFaceDetect_compareingroupFinish(bool success, int code, QString message,
                                                    QString requestId, float confidence,
                                                    float minConfidence);
    void signal_initCameraResult(bool bResult);
    void signal_initModels(int nType, bool Result);
    void signal_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore, QPixmap img,
                               int nStatues);
    void singal_checkEyeStation(bool bFinished);
    void singal_checkMouthStation(bool bFinished);
    void singal_checkShakeHead(bool bFinished);
    void singal_capturePicture(bool bFinished);
    void signal_compareInGroup(bool Result);
    void signal_faceUpdateFinished(bool Result, QPixmap img);
    void signal_catchImgFinished(QString strUid, QPixmap img);
    void signal_closeFaceDetectThread();
    void signal_initActionModel();
    void signal_releaseActionModel();

public slots:
    void slot_faceUpdateFinished(bool Result, const QImage &img);

private slots:
    void slot_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore,
                             const QImage &img, int nStatues);
    void slot_catchImgFinished(const QString &strUid, const QImage &img);
    void slot_aboutToQuit();

private:
    CFaceDetectMgr();

    CFaceDetectThreadObject *m_worker = nullptr;
    QThread *m_thread = nullptr;
};
