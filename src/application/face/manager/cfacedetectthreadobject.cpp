/*
 * Runs face scan requests against an engine on the thread the worker lives on. slot_init must come
 * first: it builds the engine through makeEngine and ties its signals to the worker's own, which
 * carry the results on. The two slots that start a scan check m_quitting and then m_initialised
 * before they reach the engine. The engine belongs to the worker and is deleted with it.
 */
#include "manager/cfacedetectthreadobject.h"

#include "engine/tovanefacedetect.h"
#include "log/clogmanger.h"

#include <QMutex>

namespace {

QMutex engineFactoryMutex;
CFaceDetectThreadObject::EngineFactory engineFactory;

TovaneFaceDetect *makeEngine()
{
    QMutexLocker lock(&engineFactoryMutex);
    // The lock is held while the factory runs, so a factory must not call setEngineFactory: a
    // QMutex is not recursive by default and the thread would wait for itself.
    return engineFactory ? engineFactory() : new TovaneFaceDetect;
}

} // namespace

// Affects the next slot_init only; an engine already built stays in use.
void CFaceDetectThreadObject::setEngineFactory(EngineFactory factory)
{
    QMutexLocker lock(&engineFactoryMutex);
    engineFactory = std::move(factory);
}

// Leaves m_engine null: this runs before the move to the face thread, and an engine made here
// would belong to the wrong thread.
CFaceDetectThreadObject::CFaceDetectThreadObject()
    : QObject(nullptr)
{ }

CFaceDetectThreadObject::~CFaceDetectThreadObject()
{
    delete m_engine;
}

void CFaceDetectThreadObject::slot_init()
{
    m_engine = makeEngine();
    TovaneFaceDetect *engine = m_engine;
    connect(engine, &TovaneFaceDetect::sign_TovaneFaceDetect_compareingroupFinish, this,
            &CFaceDetectThreadObject::sign_TovaneFaceDetect_compareingroupFinish);
    connect(engine, &TovaneFaceDetect::signal_initCameraResult, this,
            &CFaceDetectThreadObject::signal_initCameraResult);
    connect(engine, &TovaneFaceDetect::signal_initModels, this,
            &CFaceDetectThreadObject::signal_initModels);
    connect(engine, &TovaneFaceDetect::signal_sendCatchImage, this,
            &CFaceDetectThreadObject::signal_sendCatchImage);
    connect(engine, &TovaneFaceDetect::singal_checkEyeStation, this,
            &CFaceDetectThreadObject::singal_checkEyeStation);
    connect(engine, &TovaneFaceDetect::singal_checkMouthStation, this,
            &CFaceDetectThreadObject::singal_checkMouthStation);
    connect(engine, &TovaneFaceDetect::singal_checkShakeHead, this,
            &CFaceDetectThreadObject::singal_checkShakeHead);
    connect(engine, &TovaneFaceDetect::singal_capturePicture, this,
            &CFaceDetectThreadObject::singal_capturePicture);
    connect(engine, &TovaneFaceDetect::signal_compareInGroup, this,
            &CFaceDetectThreadObject::signal_compareInGroup);
    connect(engine, &TovaneFaceDetect::signal_catchImgFinished, this,
            &CFaceDetectThreadObject::signal_catchImgFinished);
    // Taken through a slot so that the result is logged before it is passed on.
    connect(engine, &TovaneFaceDetect::signal_faceUpdateFinished, this,
            &CFaceDetectThreadObject::slot_faceUpdateFinished);
    // The engine keeps its model slot private.
    connect(this, SIGNAL(signal_initActionModel()), engine, SLOT(slot_initActionModel()));
    m_initialised = true;
}

// Quitting is tested first, so a request left in the queue at shut-down is dropped. Without an
// engine the call builds one, and this request starts no scan.
void CFaceDetectThreadObject::slot_beginFaceDetectLogin(QString strUserID, QString strName,
                                                        bool bSavePic)
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() " << strUserID;
    if (m_quitting)
        IMLOG_DEBUG << "CFaceDetectThreadObject::slot_beginFaceDetectLogin() dropped: quitting";
    else if (m_initialised && m_engine)
        m_engine->beginFaceDetectLogin(strUserID, strName, bSavePic);
    else
        slot_init();
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() " << strUserID;
}

void CFaceDetectThreadObject::slot_faceUpdate(QString strUserID, QString strName, bool bSavePic)
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_faceUpdate() " << strUserID;
    if (m_quitting)
        IMLOG_DEBUG << "CFaceDetectThreadObject::slot_faceUpdate() dropped: quitting";
    else if (m_initialised && m_engine)
        m_engine->beginFaceDetectUpdate(strUserID, strName, bSavePic);
    else
        slot_init();
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_faceUpdate() " << strUserID;
}

void CFaceDetectThreadObject::slot_faceUpdateFinished(bool bResult, QImage img)
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_faceUpdateFinished() "
                << (bResult ? 1 : 0);
    emit signal_faceUpdateFinished(bResult, img);
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_faceUpdateFinished() ";
}

// Has no m_quitting test, so a close request is still passed on during shut-down.
void CFaceDetectThreadObject::slot_closeCamera()
{
    if (m_initialised && m_engine)
        m_engine->closeCamera();
}

// stopScan() is static, so this works before slot_init has run too.
void CFaceDetectThreadObject::slot_closeFaceDetectThread()
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_closeFaceDetectThread() ";
    TovaneFaceDetect::stopScan();
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_closeFaceDetectThread() ";
}

// The signal reaches the engine's private slot through the connection slot_init makes by name.
// Such names are looked up at run time, so a renamed signal or slot still compiles and the link is
// lost with just a warning.
void CFaceDetectThreadObject::slot_initActionModel()
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_initActionModel() ";
    emit signal_initActionModel();
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_initActionModel() ";
}

// The engine object and its connections stay; only its models are asked to go.
void CFaceDetectThreadObject::slot_releaseActionModel()
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_releaseActionModel() ";
    if (m_engine)
        m_engine->releaseModels();
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_releaseActionModel() ";
}
