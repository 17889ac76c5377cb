/*
 * Runs face scans from the camera to the result on the thread that calls them, and lets other
 * threads stop them through flags the process shares. runScan drives both kinds: it opens a
 * camera, loads the models if none are ready, then loops over frames, emitting a preview each
 * time, until an eye action and after it a face picture come through. The picture ends the scan
 * and goes out in a compare request or in a signal. modelsMutex keeps loading and releasing apart;
 * idleMutex pairs with the idle flag so that a stopping thread can sleep until the scan has ended.
 */
#include "engine/tovanefacedetect.h"

#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "library/faceparam.h"
#include "library/tovanefacedetectdll.h"
#include "log/clogmanger.h"
#include "monitor/servicenetwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace {

// The scan state every engine of the process shares.
std::atomic<bool> scanIdle { true };
std::atomic<bool> stopRequested { false };
std::atomic<bool> capturing { false };
std::atomic<bool> modelsBusy { false };
std::atomic<bool> modelsReady { false };
// Set while a scan runs; a scan asked for meanwhile is refused.
std::atomic<bool> scanRunning { false };
// The thread inside runScan, null between scans; a stop call compares it with its own thread
// before it decides to wait.
std::atomic<QThread *> scanThread { nullptr };

// Model loading runs one at a time; a scan that needs the models waits here.
QMutex modelsMutex;
// setStopScanFaceThread waits here for the scan's end.
QMutex idleMutex;
QWaitCondition idleChanged;

// The flag changes under the mutex the waiter holds while testing it. Without the lock the wake-up
// could fall between the test and the wait and be lost.
void setScanIdle(bool idle)
{
    QMutexLocker lock(&idleMutex);
    scanIdle = idle;
    if (idle)
        idleChanged.wakeAll();
}

const char *scanName(bool login)
{
    return login ? "beginFaceDetectLogin" : "beginFaceDetectUpdate";
}

// The thresholds' defaults, for a missing, unreadable or out-of-range value.
constexpr int kDefaultClarity = 3;
constexpr int kDefaultAngle = 6;
constexpr int kDefaultBrightness = 6;
constexpr float kDefaultConfidence = 0.5f;

// Takes whole numbers above zero, with no upper limit: "4" gives 4, while "0", "-2", "abc" and a
// missing key give the fallback.
int scoreThreshold(const QSettings &settings, const QString &key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

// m_library is not null after this, since a missing library is replaced; the other methods call it
// unchecked.
TovaneFaceDetect::TovaneFaceDetect(std::unique_ptr<IFaceLibrary> library)
    : QObject(nullptr)
    , m_network(ServiceNetwork::newManager(this))
    , m_library(library ? std::move(library) : std::make_unique<TovaneFaceDetectDLL>())
    , m_modelDir(QCoreApplication::applicationDirPath() + QLatin1String("/model"))
{
    stopRequested = false;
    setScanIdle(true);
    m_compareTimer.setSingleShot(true);
    m_cameraOpenTimer.setSingleShot(true);
    connect(m_network, &QNetworkAccessManager::finished, this,
            &TovaneFaceDetect::slot_TovaneFaceDetect_compareingroup);
    connect(&m_compareTimer, &QTimer::timeout, this,
            &TovaneFaceDetect::slot_TovaneFaceDetect_compareingroupTimeOut);
    connect(&m_cameraOpenTimer, &QTimer::timeout, this,
            &TovaneFaceDetect::slot_TovaneFaceDetect_openCamareTimeOut);
}

TovaneFaceDetect::~TovaneFaceDetect()
{
    // The models go with this engine's library.
    if (m_holdsModels)
        modelsReady = false;
    m_camera.closeCamera();
}

// Only sets the flag and returns at once. The scan tests it around its event handling, so a round
// already under way is finished first and may still deliver its picture.
void TovaneFaceDetect::stopScan()
{
    stopRequested = true;
}

// The wait does not depend on the argument: with false the stop request is lifted, and a caller on
// another thread still blocks until the scan has ended by itself.
void TovaneFaceDetect::setStopScanFaceThread(bool stop)
{
    IMLOG_DEBUG << "Entry fun TovaneFaceDetect::setStopScanFaceThread() ";
    QMutexLocker lock(&idleMutex);
    stopRequested = stop;
    // The scan's own thread cannot wait for itself.
    if (scanThread.load() != QThread::currentThread()) {
        // wait() gives up the mutex while it sleeps, which setScanIdle needs to get in; the loop
        // tests again because waking alone does not prove that the scan is idle.
        while (!scanIdle)
            idleChanged.wait(&idleMutex);
    }
    IMLOG_DEBUG << "exit fun TovaneFaceDetect::setStopScanFaceThread() ";
}

bool TovaneFaceDetect::isCapturing()
{
    return capturing;
}

QString TovaneFaceDetect::facePicturePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QLatin1String("/face/programmer.jpg");
}

// Tries the usable cameras in device order and keeps the first that both opens and delivers a
// frame; one that fails either test is closed before the next is tried. With a recorder at 0, a
// camera without frames at 1 and a working one at 2, the candidates are 1 and 2, and 2 stays open.
// Returns 1 with the camera open, otherwise -1.
int TovaneFaceDetect::TovaneFaceDetect_initCamera()
{
    const int count = CCameraDS::cameraCount();
    QList<int> candidates;
    for (int index = 0; index < count; ++index) {
        char name[1024] = {};
        if (CCameraDS::cameraName(index, name, int(sizeof name))
            && !QByteArray(name).contains("screen-capture-recorder"))
            candidates.append(index);
    }
    if (candidates.isEmpty()) {
        IMLOG_DEBUG << "exit fun TovaneFaceDetect::TovaneFaceDetect_initCamera() no cam";
        return -1;
    }

    m_cameraOpenTimer.stop();
    m_cameraOpenTimer.start(TimeoutScale::scaled(kCameraOpenGuardMs));
    int result = -1;
    for (int index : qAsConst(candidates)) {
        if (m_camera.openCamera(index, false, 320, 240) && m_camera.captureFrame()) {
            result = 1;
            break;
        }
        m_camera.closeCamera();
    }
    if (result < 1)
        IMLOG_DEBUG << "Can not open camera or is used by another app.";
    m_cameraOpenTimer.stop();
    IMLOG_DEBUG << "exit fun TovaneFaceDetect::TovaneFaceDetect_initCamera() success:" << result;
    return result;
}

void TovaneFaceDetect::slot_TovaneFaceDetect_openCamareTimeOut()
{
    m_cameraOpenTimer.stop();
    emit signal_initCameraResult(false);
    setScanIdle(true);
}

// Loads the three parts in turn under the lock, so a second caller waits and, if the load
// succeeded, returns true without loading again. The ready flag goes up only after the last step:
// a failure leaves it down, and the next call starts again from the first part.
bool TovaneFaceDetect::TovaneFaceDetect_initModels()
{
    QMutexLocker lock(&modelsMutex);
    if (modelsReady) {
        IMLOG_DEBUG << "exit TovaneFaceDetect_initModels() Already success.";
        return true;
    }
    modelsBusy = true;
    const QByteArray directory = m_modelDir.toLocal8Bit();

    int result = m_library->FaceDetectInit(directory.constData());
    // A negative result is a failure, here and in the two steps below; zero and above go on.
    if (result < 0) {
        IMLOG_DEBUG << "exit TovaneFaceDetect_initModels() FaceDetectInit result:" << result;
        modelsBusy = false;
        return false;
    }
    result = m_library->FaceActionLiveInit(directory.constData());
    if (result < 0) {
        IMLOG_DEBUG << "exit TovaneFaceDetect_initModels() FaceActionLiveInit result:" << result;
        modelsBusy = false;
        return false;
    }
    FaceParam param;
    param.equaliseFrame = 1;
    param.largestFace = 1;
    param.pickSharpest = 1;
    param.withMargin = 1;
    param.minFaceSize = 40.0f;
    param.searchScale = 1.0f;
    param.framesNeeded = 5;
    param.framesKept = 5;
    param.minNeighbours = 3;
    param.maxFaces = 1;
    param.greyPicture = false;
    result = m_library->MultiFrameFaceInit(param, directory.constData());
    if (result < 0) {
        IMLOG_DEBUG << "exit TovaneFaceDetect_initModels() MultiFrameFaceInit result:" << result;
        modelsBusy = false;
        return false;
    }

    loadThresholds();
    m_holdsModels = true;
    modelsReady = true;
    modelsBusy = false;
    return true;
}

// The defaults go in first, so that the early return for a missing file still leaves a full set.
// This runs only when the models are loaded: an edited file takes effect after a release and a new
// load, not at the next scan.
void TovaneFaceDetect::loadThresholds()
{
    m_clarityScore = kDefaultClarity;
    m_angleScore = kDefaultAngle;
    m_brightScore = kDefaultBrightness;
    m_confidence = kDefaultConfidence;
    const QString path = CommonFun::getNewIMInfoIniPath();
    if (!QFileInfo::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    m_clarityScore = scoreThreshold(settings, QStringLiteral("face/clarityScore"), kDefaultClarity);
    m_angleScore = scoreThreshold(settings, QStringLiteral("face/angleScore"), kDefaultAngle);
    m_brightScore
        = scoreThreshold(settings, QStringLiteral("face/brightScore"), kDefaultBrightness);
    bool ok = false;
    // "0.8" and "1" are kept, while "0", "1.2", plain text and not-a-number all end up as 0.5.
    const float confidence = settings.value(QStringLiteral("face/confidence")).toFloat(&ok);
    // A confidence is a share: anything outside (0, 1] would pass or refuse
    // every face.
    m_confidence = ok && confidence > 0 && confidence <= 1 ? confidence : kDefaultConfidence;
}

void TovaneFaceDetect::slot_initActionModel()
{
    TovaneFaceDetect_initModels();
}

void TovaneFaceDetect::TovaneFaceDetect_closeCamera()
{
    IMLOG_DEBUG << "entry fun TovaneFaceDetect::TovaneFaceDetect_closeCamera() ";
    m_camera.closeCamera();
    IMLOG_DEBUG << "exit fun TovaneFaceDetect::TovaneFaceDetect_closeCamera() ";
}

void TovaneFaceDetect::closeCamera()
{
    TovaneFaceDetect_closeCamera();
}

// Releases in the reverse order of loading and returns the result of the last step only. The
// shared ready flag falls only if this engine did the loading, so models held by another engine
// stay marked as ready. A scan that handles this call between two frames sees the lowered flag and
// stops before it uses the library again.
int TovaneFaceDetect::releaseModels()
{
    QMutexLocker lock(&modelsMutex);
    m_library->MultiFrameFaceRelease();
    m_library->FaceActionLiveRelease();
    const int result = m_library->FaceDetectRelease();
    // Released models are no longer ready: the next scan loads them again.
    if (m_holdsModels)
        modelsReady = false;
    m_holdsModels = false;
    return result;
}

// Only a result of 1 counts as the action being seen. A hit resets the library's action state so
// that the next check starts afresh; a miss leaves that state as it is for the next frame.
bool TovaneFaceDetect::checkAction(const cv::Mat &frame, int action)
{
    cv::Mat output;
    if (m_library->FaceActionLiveDetect(frame, action, output, 100) != 1)
        return false;
    m_library->FaceActionLiveReset();
    return true;
}

bool TovaneFaceDetect::TovaneFaceDetect_checkEyeStation(const cv::Mat &frame)
{
    return checkAction(frame, kEyeAction);
}

bool TovaneFaceDetect::TovaneFaceDetect_checkMouthStation(const cv::Mat &frame)
{
    return checkAction(frame, kMouthAction);
}

bool TovaneFaceDetect::TovaneFaceDetect_checkShakeHead(const cv::Mat &frame)
{
    return checkAction(frame, kHeadShakeAction);
}

void TovaneFaceDetect::beginFaceDetectLogin(const QString &userId, const QString &,
                                            bool savePicture)
{
    runScan(ScanKind::Login, userId, savePicture);
}

void TovaneFaceDetect::beginFaceDetectUpdate(const QString &userId, const QString &,
                                             bool savePicture)
{
    runScan(ScanKind::Update, userId, savePicture);
}

// Holds its thread until the scan is over. Past the scanRunning gate no path may return early: the
// closing lines put the shared flags back, and skipping them would leave later scans refused and
// setStopScanFaceThread waiting for good.
void TovaneFaceDetect::runScan(ScanKind kind, const QString &userId, bool savePicture)
{
    const bool login = kind == ScanKind::Login;
    // exchange tests and sets in one step, so of two scans starting together on different threads
    // just one gets through.
    if (scanRunning.exchange(true)) {
        // A request queued during a scan reaches it between two steps.
        IMLOG_WARN << "TovaneFaceDetect::" << scanName(login) << "() refused: a scan is running";
        return;
    }
    IMLOG_DEBUG << "entry fun TovaneFaceDetect::" << scanName(login) << "() " << userId;
    scanThread = QThread::currentThread();
    setScanIdle(false);
    capturing = false;
    stopRequested = false;
    bool eyePassed = false;
    // Sent with each preview: 0 until the eye action was seen, 1 afterwards. The frame that passes
    // the check still goes out with 0, because its preview is emitted before the check.
    int status = 0;

    if (TovaneFaceDetect_initCamera() < 1) {
        emit signal_initCameraResult(false);
    } else {
        emit signal_initCameraResult(true);
        if (!TovaneFaceDetect_initModels()) {
            // The camera is already open here, so a failed load has to close it.
            TovaneFaceDetect_closeCamera();
            emit signal_initModels(0, false);
        } else {
            emit signal_initModels(0, true);
            m_library->FaceActionLiveReset();
            m_library->MultiFrameFaceReset();
            // There is no limit on the number of rounds: a face picture, a stop request or the
            // loss of the models ends the loop.
            for (;;) {
                if (stopRequested || !modelsReady) {
                    TovaneFaceDetect_closeCamera();
                    break;
                }
                QImage preview;
                QCoreApplication::processEvents();
                // What ran just now may have stopped the scan or taken its models.
                if (stopRequested || !modelsReady) {
                    TovaneFaceDetect_closeCamera();
                    break;
                }
                int angle = 0;
                int clarity = 0;
                int bright = 0;
                cv::Mat frame;
                TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview, frame, false);
                emit signal_sendCatchImage(angle, clarity, bright, preview, status);
                // The eye action is asked for once per scan. Until it is seen, each round ends
                // here and goes back to the stop test and a new frame.
                if (!eyePassed) {
                    if (!TovaneFaceDetect_checkEyeStation(frame))
                        continue;
                    if (login)
                        IMLOG_DEBUG << "entry funTovaneFaceDetect_checkEyeStation true";
                    emit singal_checkEyeStation(true);
                    eyePassed = true;
                    status = 1;
                }
                capturing = true;
                const cv::Mat face
                    = TovaneFaceDetect_getFaceMat(angle, clarity, bright, preview, frame, true);
                // An empty face is no failure: the round starts over with a new preview, and
                // eyePassed stays set, so the user need not repeat the action.
                if (face.empty()) {
                    IMLOG_DEBUG << "exit fun TovaneFaceDetect::" << scanName(login)
                                << "() getFaceMat empty.";
                    continue;
                }
                m_library->FaceActionLiveReset();
                m_library->MultiFrameFaceReset();
                emit singal_capturePicture(true);
                // What is saved is the preview, not the face picture that is compared or reported;
                // a failed save is logged and does not hold up the scan.
                if (savePicture)
                    savePreview(preview);
                TovaneFaceDetect_closeCamera();
                // The login branch only posts the request: the scan counts as ended, and another
                // may start, before the answer arrives.
                if (login)
                    TovaneFaceDetect_compareingroup(CommonFun::getFaceAppId(),
                                                    CommonFun::getFaceAppSecret(), userId,
                                                    matToQImage(face), CommonFun::getFaceGroupId());
                else
                    emit signal_faceUpdateFinished(true, matToQImage(face));
                break;
            }
        }
    }

    // scanRunning falls last. Were it cleared first, a new scan on another thread could begin and
    // then have its thread and idle flag overwritten by the ending of this one.
    scanThread = nullptr;
    setScanIdle(true);
    scanRunning = false;
    IMLOG_DEBUG << "exit fun TovaneFaceDetect::" << scanName(login) << "() " << userId;
}

// Each step runs only if the one before succeeded, and any failure ends in the one log line. The
// path is fixed and the file is truncated on opening, so a new picture replaces the earlier one,
// which is lost even if the save then fails.
void TovaneFaceDetect::savePreview(const QImage &preview)
{
    const QString path = facePicturePath();
    const QString folder = QFileInfo(path).absolutePath();
    bool saved = QDir().mkpath(folder)
        && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (saved) {
        QFile file(path);
        // Private before the first byte goes in.
        saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
            && preview.save(&file, "JPG");
    }
    if (!saved)
        IMLOG_DEBUG << " fun save qImage.save() failed strPath:" << path;
}

// Compares a picture without running a scan; the answer comes through the same finish signal as
// after a login scan.
void TovaneFaceDetect::compareFaceInGroup(const QString &userId, const QImage &face)
{
    TovaneFaceDetect_compareingroup(CommonFun::getFaceAppId(), CommonFun::getFaceAppSecret(),
                                    userId, face, CommonFun::getFaceGroupId());
}
