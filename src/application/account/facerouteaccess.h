#pragma once

#include <QStringList>

#include <functional>

class QObject;

// How the switch-enterprise dialog reaches the camera list and the face
// manager without linking the face module: start-up sets two hooks, the
// dialog asks through them. With no hook set there is no camera and no
// manager, so the dialog offers the password instead.
//
// The manager is a QObject with the face manager's signals; the dialog
// connects its result signals by signature (queued) and asks for a scan by
// invoking its request signals by name:
//   requests  signal_beginFaceDetectLogin(QString,QString,bool),
//             signal_faceUpdate(QString,QString,bool),
//             signal_closeFaceDetectThread()
//   results   signal_initCameraResult(bool),
//             signal_sendCatchImage(int,int,int,QPixmap,int),
//             singal_checkEyeStation(bool), singal_checkMouthStation(bool),
//             singal_checkShakeHead(bool), singal_capturePicture(bool),
//             sign_TovaneFaceDetect_compareingroupFinish(bool,int,QString,QString,float,float),
//             signal_faceUpdateFinished(bool,QPixmap)
class FaceRouteAccess
{
public:
    // The names of this machine's video input devices, in device order.
    using CameraNames = std::function<QStringList()>;
    // The process's face manager, made on first use; the hook is called only
    // when a face scan is about to start.
    using FaceManager = std::function<QObject *()>;

    static void setCameraNames(CameraNames query);
    static void setFaceManager(FaceManager manager);

    // Empty without a hook.
    static QStringList cameraNames();
    // Null without a hook.
    static QObject *faceManager();
};
