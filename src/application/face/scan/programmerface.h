#pragma once

#include "face/httpfacedetect.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class CFaceDetectMgr;
class NoticeWidgetWithIcon;

namespace Ui {
class ProgrammerFace;
}

// The small modal window that takes the logged-in user's face for the
// campaign page: it starts a face login scan, shows the live picture in a
// progress ring with hints and, on a match, uploads the captured picture and
// reports its id. When the service holds no face of the user it asks for the
// password, enrols a new face and uploads that. One per process, made hidden
// on first use; closing only hides it. The captured picture is deleted once
// its upload has ended and when the window closes. The face manager is shared
// with the enterprise switch: its results reach this window only while a scan
// of the window's own runs.
class ProgrammerFace : public QWidget
{
    Q_OBJECT

public:
    static ProgrammerFace *instance();
    ~ProgrammerFace() override;

    // The face action model file; its presence is all that is checked.
    static QString actionModelPath();
    static bool checkActionModel();
    static QString imageToBase64Jpeg(const QImage &image);

signals:
    void signal_faceCompareResult(bool bResult, QString strObjectId);
    void signal_cameraOpen(bool isOpen);

public slots:
    void slot_close();
    void slot_faceDetectLogin();
    void slot_compareingroupFinish(bool bIsSuccess, int nErrorCode, QString strMsg,
                                   QString strRequestId, float confidence, float minConfidence);
    void slot_initCameraResult(bool isOpen);
    void slot_initModels(int nType, bool ok);
    void slot_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore, QPixmap qImage,
                             int nStatues);
    void slot_checkEyeStation(bool bFinished);
    void slot_checkMouthStation(bool bFinished);
    void slot_compareInGroup(bool Result);
    void slot_faceUpdateFinished(bool flag, QPixmap picture);
    void slot_faceUpdateSuccess(bool bSuccess, int nCode, QString strMsg);
    void slot_faceUpdate();
    void slot_compareingroup(QString strUserID, QPixmap picture);
    void slot_switchFaceLoginFailed();
    void slot_uploadFinished(bool bSuccess, QString requestId);
    void slot_checkPassword();
    void slot_checkPasswordFinish(bool ok, QString strErrCode);
    void slot_showCheckPasswordContent();
    void slot_checkPasswordChanged(QString strPassword);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ProgrammerFace();

    void applyLooks();
    void showCollectPage();
    void startUpload();
    // The failure dialog, then the scan stopped and the window closed.
    void failAndClose(const QString &text);
    // `second`: the place under the title instead of the usual one.
    void showNotice(const QString &text, bool second = false);
    static void removeCapturedPicture();
    // Connects the manager's `signal` to `slot`, passed on only while a scan
    // this window started runs.
    template<typename... Args>
    void followOwnScan(void (CFaceDetectMgr::*signal)(Args...),
                       void (ProgrammerFace::*slot)(Args...));

    HttpFaceDetect m_faceDetect;
    NoticeWidgetWithIcon *m_notice = nullptr;
    Ui::ProgrammerFace *ui;
    int m_dragX = 0;
    int m_dragY = 0;
    bool m_passwordShown = false;
    // A login or enrolment scan this window asked for is under way.
    bool m_ownScan = false;
};
