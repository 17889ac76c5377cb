#pragma once

#include "camera/ccamerads.h"
#include "library/ifacelibrary.h"
#include "monitor/monitorrecord.h"

#include <QImage>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

#include <opencv2/core/mat.hpp>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// The face engine: runs the login and the enrolment scan on the face worker
// thread. A scan opens the first usable camera, loads the face library's
// models once, streams preview frames, waits for a blink, gathers frames until
// the library hands back a face picture, and then either sends the picture
// for comparison with the enterprise's face group (login) or reports it
// (enrolment). Between frames a scan handles the thread's pending events, so
// a stop, a camera close, a model load or a release reaches it; a second scan
// asked for meanwhile is refused.
//
// Pictures travel as QImage; whoever shows them makes the pixmap on the GUI
// thread.
class TovaneFaceDetect : public QObject
{
    Q_OBJECT

public:
    // The compare request's limit and the camera start's guard (scaled by
    // TimeoutScale).
    static constexpr int kCompareTimeoutMs = 10000;
    static constexpr int kCameraOpenGuardMs = 3000;
    static constexpr int kCompareFailureCode = 1000;
    // Action codes of the face library.
    static constexpr int kEyeAction = 3;
    static constexpr int kMouthAction = 4;
    static constexpr int kHeadShakeAction = 1;

    // Without a library the engine makes our own (TovaneFaceDetectDLL).
    explicit TovaneFaceDetect(std::unique_ptr<IFaceLibrary> library = nullptr);
    ~TovaneFaceDetect() override;

    static void stopScan();
    // From another thread: also waits until the running scan has ended.
    static void setStopScanFaceThread(bool stop);
    static bool isCapturing();

    // Where a scan saves its preview when asked to: a private folder of the
    // user's data location (0700), the file 0600. Whoever uploads it removes
    // it.
    static QString facePicturePath();

    // The model directory, "model" beside the program unless set.
    QString modelDirectory() const { return m_modelDir; }
    void setModelDirectory(const QString &directory) { m_modelDir = directory; }
    // The thresholds read with the models ("face" group of newIMInfo.ini).
    int clarityThreshold() const { return m_clarityScore; }
    int angleThreshold() const { return m_angleScore; }
    int brightnessThreshold() const { return m_brightScore; }
    float confidenceThreshold() const { return m_confidence; }

    // The compare request's sign: the time and the nonce come from these
    // sources (the clock and a random UUID unless set).
    void setSignClock(std::function<qint64()> secondsSinceEpoch);
    void setNonceSource(std::function<QString()> nonce);
    QString makeSign(const QString &appId, const QString &appKey, qint64 &timestamp,
                     QString &nonce);

    // The frame pipeline.
    static cv::Mat mirrorFrame(const cv::Mat &frame);
    static QImage matToQImage(const cv::Mat &mat);
    static QString imageToBase64Jpeg(const QImage &image);

    // The steps of a scan.
    int TovaneFaceDetect_initCamera();
    bool TovaneFaceDetect_initModels();
    void TovaneFaceDetect_closeCamera();
    bool TovaneFaceDetect_checkEyeStation(const cv::Mat &frame);
    bool TovaneFaceDetect_checkMouthStation(const cv::Mat &frame);
    bool TovaneFaceDetect_checkShakeHead(const cv::Mat &frame);
    cv::Mat TovaneFaceDetect_getFaceMat(int &angleScore, int &clarityScore, int &brightScore,
                                        QImage &preview, cv::Mat &frame, bool multiFrame);
    void TovaneFaceDetect_compareingroup(QString appId, QString appKey, QString ctfno, QImage face,
                                         QString groupId);

public slots:
    void beginFaceDetectLogin(const QString &userId, const QString &name, bool savePicture);
    void beginFaceDetectUpdate(const QString &userId, const QString &name, bool savePicture);
    void closeCamera();
    int releaseModels();
    void compareFaceInGroup(const QString &userId, const QImage &face);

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

private slots:
    void slot_TovaneFaceDetect_compareingroup(QNetworkReply *pReply);
    void slot_TovaneFaceDetect_compareingroupTimeOut();
    void slot_initActionModel();
    void slot_TovaneFaceDetect_openCamareTimeOut();

private:
    enum class ScanKind { Login, Update };

    void runScan(ScanKind kind, const QString &userId, bool savePicture);
    bool checkAction(const cv::Mat &frame, int action);
    void loadThresholds();
    void savePreview(const QImage &preview);

    QNetworkAccessManager *m_network;
    QNetworkReply *m_pReply = nullptr;
    QTimer m_compareTimer;
    CCameraDS m_camera;
    std::unique_ptr<IFaceLibrary> m_library;
    QString m_modelDir;
    int m_clarityScore = 0;
    int m_angleScore = 0;
    int m_brightScore = 0;
    float m_confidence = 0;
    QTimer m_cameraOpenTimer;
    MonitorRecord m_monitorRecord;
    // The models this engine's library holds, as the process-wide flag says.
    bool m_holdsModels = false;
    std::function<qint64()> m_signClock;
    std::function<QString()> m_nonceSource;
};
