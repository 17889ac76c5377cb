#pragma once

#include "account/accountrecords.h"
#include "records/contacts/multiplevcard.h"
#include "windowdrag.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class NoticeWidgetWithIcon;
class SmsVerification;

namespace Ui {
class ChangeMultiCompany;
}

// Moves the client to another enterprise of the user's mobile number. The
// user picks it from the list and proves the right to that account by its
// password, by face (group enterprises whose account last logged in here by
// face) or, for an account without a password yet, by a new password set
// after an SMS check. Every route ends in signal_relogin; the main window
// starts the new instance. The clear password travels only in that signal.
class ChangeMultiCompany : public QWidget
{
    Q_OBJECT

public:
    explicit ChangeMultiCompany(QWidget *parent = nullptr);
    ~ChangeMultiCompany() override;

    void setCompanyList(const QList<MULTIPLEVCARD> &list);

signals:
    void signal_relogin(QString strCompanyCode, QString strAccount, QString strPassword);
    void signal_closeWidget();

private slots:
    void slot_CheckPasswordFinish(bool bSuccess, QString strErrorCode);
    void slot_faceUpdateSuccess(bool bSuccess, int nCode, QString strMsg, int nTime);
    void slot_setPasswordFinish(int iCode, SetPasswordResult result);
    void slot_captchaPlatformToken(QString strUUID, QString strToken, int nIndex);
    void slot_captchaPlatformCancel(int nIndex);
    void slot_close();

    // The face manager's results, connected by signature.
    void onInitCameraResult(bool opened);
    void onCatchImage(int angle, int clarity, int brightness, QPixmap frame, int stage);
    void onLivenessStep(bool finished);
    void onCapturePicture(bool finished);
    void onCompareResult(bool ok, int code, QString message, QString requestId, float score,
                         float threshold);
    void uploadFace(bool ok, QPixmap face);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Which capture of the face manager this dialog has running.
    enum class FaceCapture { None, Login, Enrolment };

    void initStyles();
    void initTexts();
    void initConnections();
    void onCompanySelected(const MULTIPLEVCARD &card);
    bool faceRouteOpen() const;
    void showFacePages();
    void showPasswordPage();
    void onCompanyPasswdTextChanged(const QString &text);
    void onCompanyPasswdNext();
    void checkPassword(const QString &password);
    void onFacePasswdTextChanged(const QString &text);
    void onFaceLogin();
    void startFaceDetect();
    QObject *faceManager();
    void askFaceManager(const char *request, bool withAccount);
    void stopFaceCapture();
    void onFaceTimeout();
    void requestSmsCode();
    void onSmsCountdown(int secondsLeft);
    void onSmsCodeSent();
    void onCaptchaWanted();
    void onVerifyPhoneNumTextChanged(const QString &text);
    void onVerifyPhoneNumNext();
    void onSmsCodeChecked(bool accepted);
    void showNotice(const QString &text);
    void showPage(QWidget *page);

    Ui::ChangeMultiCompany *ui;
    MULTIPLEVCARD selectedCard;
    bool firstFaceUse = false;
    bool cameraReady = false;
    QTimer faceTimer;
    SmsVerification *m_sms;
    NoticeWidgetWithIcon *notice = nullptr;
    bool closeGuard = true;
    WindowDrag m_drag;
    QPointer<QObject> m_faceManager;
    FaceCapture m_capture = FaceCapture::None;
};
