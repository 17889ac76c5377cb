/*
 * Carries face scan requests from the GUI thread to a worker on its own thread and brings the
 * results back. The public methods only emit signals, which are queued to CFaceDetectThreadObject;
 * its signals are queued back and re-emitted, pictures after a change from QImage to QPixmap. The
 * constructor starts the thread, makes the connections and then asks the worker to build its
 * engine. At application quit the scan is stopped before the thread is told to end.
 */
#include "manager/cfacedetectmgr.h"

#include "engine/tovanefacedetect.h"
#include "log/clogmanger.h"
#include "manager/cfacedetectthreadobject.h"

#include <QCoreApplication>
#include <QThread>

namespace {

CFaceDetectMgr *faceDetectMgr = nullptr;

} // namespace

// The check takes no lock. The thread of the first call also becomes the manager's own thread,
// where queued results arrive and pixmaps are made, which is why it has to be the GUI thread.
CFaceDetectMgr *CFaceDetectMgr::instance()
{
    if (!faceDetectMgr)
        faceDetectMgr = new CFaceDetectMgr;
    return faceDetectMgr;
}

CFaceDetectMgr::CFaceDetectMgr()
    : QObject(nullptr)
    , m_worker(new CFaceDetectThreadObject)
    , m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("FaceDetect"));
    // Only an object without a parent can change threads. After the move, the connections below
    // that end at the worker queue their calls, since Qt picks direct or queued by the receiver's
    // thread at each emit.
    m_worker->moveToThread(m_thread);
    // The worker, and with it the engine, goes on the face thread as it ends.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater, Qt::DirectConnection);
    m_thread->start(QThread::InheritPriority);

    qRegisterMetaType<QPixmap>("QPixmap");
    qRegisterMetaType<QImage>("QImage");

    CFaceDetectThreadObject *worker = m_worker;
    connect(this, &CFaceDetectMgr::signal_initThread, worker, &CFaceDetectThreadObject::slot_init);
    connect(this, &CFaceDetectMgr::signal_beginFaceDetectLogin, worker,
            &CFaceDetectThreadObject::slot_beginFaceDetectLogin);
    connect(this, &CFaceDetectMgr::signal_closeCamera, worker,
            &CFaceDetectThreadObject::slot_closeCamera);
    connect(this, &CFaceDetectMgr::signal_faceUpdate, worker,
            &CFaceDetectThreadObject::slot_faceUpdate);
    connect(this, &CFaceDetectMgr::signal_closeFaceDetectThread, worker,
            &CFaceDetectThreadObject::slot_closeFaceDetectThread);
    connect(this, &CFaceDetectMgr::signal_initActionModel, worker,
            &CFaceDetectThreadObject::slot_initActionModel);
    connect(this, &CFaceDetectMgr::signal_releaseActionModel, worker,
            &CFaceDetectThreadObject::slot_releaseActionModel);

    connect(worker, &CFaceDetectThreadObject::sign_TovaneFaceDetect_compareingroupFinish, this,
            &CFaceDetectMgr::sign_TovaneFaceDetect_compareingroupFinish);
    connect(worker, &CFaceDetectThreadObject::signal_initCameraResult, this,
            &CFaceDetectMgr::signal_initCameraResult);
    connect(worker, &CFaceDetectThreadObject::signal_initModels, this,
            &CFaceDetectMgr::signal_initModels);
    // Goes through a slot rather than signal to signal, because the QImage has to become a QPixmap
    // on the GUI thread.
    connect(worker, &CFaceDetectThreadObject::signal_sendCatchImage, this,
            &CFaceDetectMgr::slot_sendCatchImage);
    connect(worker, &CFaceDetectThreadObject::singal_checkEyeStation, this,
            &CFaceDetectMgr::singal_checkEyeStation);
    connect(worker, &CFaceDetectThreadObject::singal_checkMouthStation, this,
            &CFaceDetectMgr::singal_checkMouthStation);
    connect(worker, &CFaceDetectThreadObject::singal_checkShakeHead, this,
            &CFaceDetectMgr::singal_checkShakeHead);
    connect(worker, &CFaceDetectThreadObject::singal_capturePicture, this,
            &CFaceDetectMgr::singal_capturePicture);
    connect(worker, &CFaceDetectThreadObject::signal_faceUpdateFinished, this,
            &CFaceDetectMgr::slot_faceUpdateFinished);
    connect(worker, &CFaceDetectThreadObject::signal_compareInGroup, this,
            &CFaceDetectMgr::signal_compareInGroup);
    connect(worker, &CFaceDetectThreadObject::signal_catchImgFinished, this,
            &CFaceDetectMgr::slot_catchImgFinished);

    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this,
                &CFaceDetectMgr::slot_aboutToQuit);

    // Emitted last, when the connections stand. It is the first request in the worker's queue, so
    // the engine is built before a request made after instance() returns is handled.
    emit signal_initThread();
}

CFaceDetectMgr::~CFaceDetectMgr()
{
    if (faceDetectMgr == this)
        faceDetectMgr = nullptr;
}

void CFaceDetectMgr::initActionModel()
{
    emit signal_initActionModel();
}

void CFaceDetectMgr::beginFaceDetectLogin(const QString &strUserID, const QString &strName,
                                          bool bSavePic)
{
    emit signal_beginFaceDetectLogin(strUserID, strName, bSavePic);
}

void CFaceDetectMgr::faceUpdate(const QString &strUserID, const QString &strName, bool bSavePic)
{
    emit signal_faceUpdate(strUserID, strName, bSavePic);
}

void CFaceDetectMgr::closeCamera()
{
    emit signal_closeCamera();
}

// The thread itself goes on running: the request ends in TovaneFaceDetect::stopScan(), and later
// scans can still be asked for.
void CFaceDetectMgr::closeFaceDetectThread()
{
    emit signal_closeFaceDetectThread();
}

void CFaceDetectMgr::releaseActionModel()
{
    emit signal_releaseActionModel();
}

void CFaceDetectMgr::slot_faceUpdateFinished(bool Result, const QImage &img)
{
    emit signal_faceUpdateFinished(Result, QPixmap::fromImage(img));
}

void CFaceDetectMgr::slot_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore,
                                         const QImage &img, int nStatues)
{
    emit signal_sendCatchImage(nAngleScore, nClarityScore, nBrightScore, QPixmap::fromImage(img),
                               nStatues);
}

void CFaceDetectMgr::slot_catchImgFinished(const QString &strUid, const QImage &img)
{
    emit signal_catchImgFinished(strUid, QPixmap::fromImage(img));
}

void CFaceDetectMgr::slot_aboutToQuit()
{
    // The worker is deleted when the thread finishes, so m_worker may be used only while the
    // thread runs.
    if (!m_thread->isRunning())
        return;
    // The scan ends at its next step (a step waits at most one capture), then
    // the thread's loop sees the quit.
    m_worker->m_quitting = true;
    // Called directly, since a queued request would wait behind the work the face thread is doing.
    // The flag is set first so that a login or update request still in the queue starts no new
    // scan after this stop.
    TovaneFaceDetect::stopScan();
    m_thread->quit();
    if (!m_thread->wait(kQuitWaitMs))
        IMLOG_ERROR << "CFaceDetectMgr: the face thread did not end within " << kQuitWaitMs
                    << " ms";
}
