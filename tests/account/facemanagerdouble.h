#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Stands in for the face manager: the same request and result signals, so
// the dialog connects to it by signature. It records every request it is
// asked for ("begin:<user>", "update:<user>", "close") and the test emits the
// results a case wants.
class FaceManagerDouble : public QObject
{
    Q_OBJECT

public:
    FaceManagerDouble()
    {
        connect(this, &FaceManagerDouble::signal_beginFaceDetectLogin, this,
                [this](const QString &user, const QString &, bool) { requests << "begin:" + user; });
        connect(this, &FaceManagerDouble::signal_faceUpdate, this,
                [this](const QString &user, const QString &, bool) { requests << "update:" + user; });
        connect(this, &FaceManagerDouble::signal_closeFaceDetectThread, this,
                [this] { requests << QStringLiteral("close"); });
    }

    QStringList requests;

signals:
    void signal_beginFaceDetectLogin(QString strUserID, QString strName, bool bSavePic);
    void signal_faceUpdate(QString strUserID, QString strName, bool bSavePic);
    void signal_closeFaceDetectThread();
    void sign_TovaneFaceDetect_compareingroupFinish(bool ok, int code, QString message,
                                                    QString requestId, float score,
                                                    float threshold);
    void signal_initCameraResult(bool bResult);
    void signal_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore, QPixmap img,
                               int nStatues);
    void singal_checkEyeStation(bool bFinished);
    void singal_checkMouthStation(bool bFinished);
    void singal_checkShakeHead(bool bFinished);
    void singal_capturePicture(bool bFinished);
    void signal_faceUpdateFinished(bool Result, QPixmap img);
};
