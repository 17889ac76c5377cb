/*
 * Shows the face login window and leads the user from scan to uploaded picture. A login scan ends
 * in slot_compareingroupFinish, which starts the upload, reports failure, or asks for the
 * password. A password that passes starts an enrolment scan, whose picture goes to the server
 * together with the encrypted password, and an accepted picture is then uploaded. Scan results
 * count only while m_ownScan is set, because other windows share the same manager. The captured
 * picture lies in a file that is removed when the upload ends, the window closes or the window is
 * destroyed.
 */
#include "scan/programmerface.h"
#include "ui_programmerface.h"

#include "basedialogex.h"
#include "basicinfo/dblogininfo.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "engine/tovanefacedetect.h"
#include "log/clogmanger.h"
#include "manager/cfacedetectmgr.h"
#include "noticewidgetwithicon.h"
#include "settings/usersettingdata.h"
#include "upload/faceupload.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopWidget>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>

namespace {

ProgrammerFace *programmerFace = nullptr;

const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
const QString kNoticeGlyph = QString(QChar(0xF657));
// These code points lie in Unicode's private use area, so they show as icons only in a font that
// defines them; applyLooks gives the button that font.
const QString kPasswordHiddenGlyph = QString(QChar(0xF66F));
const QString kPasswordShownGlyph = QString(QChar(0xF671));
constexpr int kNoticeSeconds = 5;
// The preview ring is full at this angle score.
constexpr double kFullAngleScore = 7.0;

} // namespace

// Makes the window on first use. The destructor clears the pointer, so a call after the window was
// deleted makes a new one.
ProgrammerFace *ProgrammerFace::instance()
{
    if (!programmerFace)
        programmerFace = new ProgrammerFace;
    return programmerFace;
}

ProgrammerFace::ProgrammerFace()
    : QWidget(nullptr)
    , ui(new Ui::ProgrammerFace)
{
    ui->setupUi(this);
    setFixedSize(310, 410);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Set before the window is first shown, because Qt ignores a change of modality on a visible
    // window until it is hidden and shown again.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QObject::tr("codeMonkeyFaceIdentify"));
    applyLooks();

    connect(ui->btnClose, &CIconButtonEx::clicked, this, &ProgrammerFace::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &ProgrammerFace::slot_close);
    // The lambda drops the signal's last int, which slot_faceUpdateSuccess has no parameter for.
    connect(&m_faceDetect, &HttpFaceDetect::signal_updateRecpgnitionFinish, this,
            [this](bool ok, int code, const QString &message, int) {
                slot_faceUpdateSuccess(ok, code, message);
            });
    connect(&m_faceDetect, &HttpFaceDetect::signal_CheckPasswordFinish, this,
            &ProgrammerFace::slot_checkPasswordFinish);
    connect(ui->btnFaceLogin2, &CIconButtonEx::clicked, this, &ProgrammerFace::slot_checkPassword);
    // The enterprise switch scans through the same manager: a match of its
    // scan taken here would upload a picture this window never took.
    followOwnScan(&CFaceDetectMgr::sign_TovaneFaceDetect_compareingroupFinish,
                  &ProgrammerFace::slot_compareingroupFinish);
    followOwnScan(&CFaceDetectMgr::signal_initCameraResult, &ProgrammerFace::slot_initCameraResult);
    followOwnScan(&CFaceDetectMgr::signal_initModels, &ProgrammerFace::slot_initModels);
    followOwnScan(&CFaceDetectMgr::signal_sendCatchImage, &ProgrammerFace::slot_sendCatchImage);
    followOwnScan(&CFaceDetectMgr::singal_checkEyeStation, &ProgrammerFace::slot_checkEyeStation);
    followOwnScan(&CFaceDetectMgr::singal_checkMouthStation,
                  &ProgrammerFace::slot_checkMouthStation);
    followOwnScan(&CFaceDetectMgr::signal_faceUpdateFinished,
                  &ProgrammerFace::slot_faceUpdateFinished);
    followOwnScan(&CFaceDetectMgr::signal_compareInGroup, &ProgrammerFace::slot_compareInGroup);
    followOwnScan(&CFaceDetectMgr::signal_catchImgFinished, &ProgrammerFace::slot_compareingroup);
    connect(ui->btnShowCheckPasswd, &QPushButton::clicked, this,
            &ProgrammerFace::slot_showCheckPasswordContent);
    connect(ui->accountLineEdit, &QLineEdit::textChanged, this,
            &ProgrammerFace::slot_checkPasswordChanged);

    m_notice = new NoticeWidgetWithIcon(ui->backWidget);
    m_notice->setNoticeSize(264, 44);
    m_notice->setFontSize(12, 12);
}

// Connects a manager signal to a slot of this window behind the m_ownScan test. The test runs at
// delivery, not at connection, so results still queued when the flag is cleared are dropped. Args
// is deduced from both pointers, so signal and slot must have exactly the same parameter types:
// QPixmap against const QPixmap & does not compile. Passing this as the context ends the
// connection with the window.
template<typename... Args>
void ProgrammerFace::followOwnScan(void (CFaceDetectMgr::*signal)(Args...),
                                   void (ProgrammerFace::*slot)(Args...))
{
    connect(CFaceDetectMgr::instance(), signal, this, [this, slot](Args... args) {
        if (m_ownScan)
            (this->*slot)(args...);
    });
}

// Covers a window destroyed without being closed, which would otherwise leave the captured face on
// disk.
ProgrammerFace::~ProgrammerFace()
{
    removeCapturedPicture();
    delete ui;
    if (programmerFace == this)
        programmerFace = nullptr;
}

void ProgrammerFace::applyLooks()
{
    const QFont iconFont = CommonFun::getIconFont();
    ui->backWidget->setTitleHeight(44);
    ui->macMinMaxWidget->hide();
    ui->lblWidgetTitle->setText(QObject::tr("codeMonkeyFaceIdentify"));
    // 80 px holds the Chinese title; a longer translation widens the label
    // instead of being cut.
    ui->lblWidgetTitle->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setNormalColor(QStringLiteral("#FFFFFF"));
    ui->btnClose->setToolTip(QObject::tr("close"));

    ui->lblaccount->setFont(iconFont);
    ui->lblaccount->setText(QString(QChar(0xE6F1)));
    ui->lblaccount->setStyleSheet(QStringLiteral("font-size:14px;"));
    ui->accountLineEdit->setEchoMode(QLineEdit::Password);
    ui->accountLineEdit->setPlaceholderText(QObject::tr("inputLumexLoginPassword"));
    ui->btnShowCheckPasswd->setFont(iconFont);
    ui->btnShowCheckPasswd->setText(kPasswordHiddenGlyph);
    ui->btnShowCheckPasswd->setStyleSheet(QStringLiteral("font-size:14px;border:none;"));
    // Stays hidden while the password field is empty; slot_checkPasswordChanged shows it with the
    // first character.
    ui->btnShowCheckPasswd->hide();
    ui->btnFaceLogin2->setFlat(true);
    ui->btnFaceLogin2->setIconText(QString(QChar(0xF650)), 18, 0);
    ui->btnFaceLogin2->setNormalColor(QStringLiteral("#41B24E"));
    ui->btnFaceLogin3->setText(QStringLiteral("刷脸登录"));
    ui->btnFaceLogin3->setStyleType(0);
    ui->btnFaceLogin3->setFontPixelSize(14);
    ui->btnFaceLogin3->setEnabled(false);
    ui->btnAgreementBook->setText(QObject::tr("faceLoginLumexAgreement"));
    ui->lblFaceCollectTip->setText(QObject::tr("workingOnCameraInLightEnvironmet"));
    ui->lblfaceCollect2->setText(QObject::tr("easierPassWithoutGlasses"));

    // The #titleWidget selector keeps the background on this one widget; a bare rule would pass to
    // its children as well.
    ui->titleWidget->setStyleSheet(QStringLiteral("QWidget#titleWidget{background-color:#41B24E}"));
    ui->lblWidgetTitle->setStyleSheet(
        QStringLiteral("QLabel#lblWidgetTitle{color:%1;font:14px 微软雅黑;font-weight:bold}")
            .arg(QStringLiteral("#ffffff")));
    ui->faceDetectPage->setStyleSheet(
        QStringLiteral("QWidget#faceDetectPage{background-color:#FFFFFF;}"));
    setStyleSheet(CommonFun::scaleStyleSheetByDpi(
        QStringLiteral("QLabel{color:%1;}").arg(QStringLiteral("#7c7c7c"))
        + QStringLiteral(
            "QLineEdit#enterpriseName, QLineEdit#usrName, QLineEdit#passWd, "
            "QLineEdit#verificationEdit, QLineEdit#msgvertifylineEdit, "
            "QLineEdit#picvertifylineEdit, QLineEdit#accountLineEdit, "
            "QLineEdit#mobileLineEdit{font-size: 12px;background: transparent;border-width: "
            "0;border-style:outset;} ")));
    // A widget's own style sheet wins over one set on its parent window, so this label is #333333
    // in spite of the #7c7c7c QLabel rule above.
    ui->lblfaceCollect->setStyleSheet(
        QStringLiteral("font-weight:bold; font-family:'微软雅黑'; font-size:16px; color:%1;")
            .arg(QStringLiteral("#333333")));
    const QString hint = QStringLiteral("font-family:'微软雅黑'; font-size:12px; color:%1;")
                             .arg(QStringLiteral("#333333"));
    ui->lblFaceCollectTip->setStyleSheet(hint);
    ui->lblfaceCollect2->setStyleSheet(hint);
    ui->btnAgreementBook->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:12px;border:none; color:%1;")
            .arg(QStringLiteral("#34BB9C")));
    ui->checkBox_agree->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:12px;border:none; color:%1;")
            .arg(QStringLiteral("#333333")));
    ui->stackedWidget_2->setCurrentWidget(ui->faceLoginPage);
    CommonFun::scaleWidgetByDpi(this);
}

// AppLocalDataLocation is built from the application's organisation and name, so changing either
// moves the place where the model is looked for.
QString ProgrammerFace::actionModelPath()
{
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                     + QStringLiteral("/FDModels/shape_predictor.dat"))
        .absoluteFilePath();
}

// Tests only that the file is there; whether the model can be loaded shows later, in
// slot_initModels.
bool ProgrammerFace::checkActionModel()
{
    return QFileInfo::exists(actionModelPath());
}

// Returns an empty string for a null image, a buffer that does not open or a failed encoding. The
// tests run left to right, so save() is tried only on an open buffer. Base64 is pure ASCII, so
// fromLatin1 loses nothing, and it turns 3 bytes into 4 characters: a 30000-byte JPEG becomes
// 40000.
QString ProgrammerFace::imageToBase64Jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "jpg"))
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}

// Can be called repeatedly, since QFile::remove just returns false when the file is already gone.
void ProgrammerFace::removeCapturedPicture()
{
    QFile::remove(TovaneFaceDetect::facePicturePath());
}

// The old pixmap is cleared first, so a new scan does not open on the last frame of the one
// before.
void ProgrammerFace::showCollectPage()
{
    ui->faceCollectWidget->setPixmap(QPixmap());
    ui->stackedWidget_2->setCurrentWidget(ui->faceCollectPage);
}

// The flag is cleared before the stop request, so results already on their way no longer change
// the window. close() then leads to closeEvent, which removes the picture.
void ProgrammerFace::slot_close()
{
    m_ownScan = false;
    CFaceDetectMgr::instance()->closeFaceDetectThread();
    close();
}

// Without the model file no scan starts and the failure is reported at once, with an empty request
// id. Otherwise the model request goes out before the login request; both are queued to the same
// worker, which handles them in that order.
void ProgrammerFace::slot_faceDetectLogin()
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_faceDetectLogin()";
    if (checkActionModel()) {
        showCollectPage();
        CFaceDetectMgr *manager = CFaceDetectMgr::instance();
        manager->initActionModel();
        // Set after initActionModel() without losing its result: results are queued to this thread
        // and arrive only once this method has returned to the event loop.
        m_ownScan = true;
        manager->beginFaceDetectLogin(CommonFun::getCurrentUserId(), QString(), true);
    } else {
        IMLOG_DEBUG << "ProgrammerFace::slot_faceDetectLogin() no action model";
        emit signal_faceCompareResult(false, QString());
    }
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_faceDetectLogin()";
}

// Sorts the compare result into three ways on. Code 0 with confidence at or above the minimum
// starts the upload: 80 against 75 passes, 75 against 75 passes too, and 70 fails. Codes 17, 28
// and 37 lead to the password page, from which the user can enrol, but only when bIsSuccess is
// true. The rest, such as a failed call with code 17, is reported as a failed login.
void ProgrammerFace::slot_compareingroupFinish(bool bIsSuccess, int nErrorCode, QString strMsg,
                                               QString strRequestId, float confidence,
                                               float minConfidence)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_compareingroupFinish() success:"
                << (bIsSuccess ? 1 : 0) << " code:" << nErrorCode << " msg:" << strMsg
                << " requestId:" << strRequestId << " confidence:" << confidence
                << " min:" << minConfidence;
    m_ownScan = false; // the login scan ends with its compare
    if (bIsSuccess && nErrorCode == 0 && confidence >= minConfidence) {
        startUpload();
    } else if (bIsSuccess && (nErrorCode == 17 || nErrorCode == 28 || nErrorCode == 37)) {
        ui->stackedWidget_2->setCurrentWidget(ui->faceLoginPage);
        ui->faceLoginBtnWidget->hide();
        ui->agreementWidget->hide();
        ui->accountWidget->show();
        ui->accountLineEdit->clear();
        ui->accountLineEdit->setFocus(Qt::OtherFocusReason);
        ui->lblfaceLoginFirst->setText(QObject::tr("firstUseFaceLogin"));
        // photoUrl is tested as a local file path; an empty path or a file that no longer exists
        // gives the default head.
        const QString photo = DBLoginInfo::getLoginInfo(CommonFun::getCurrentUserId()).photoUrl;
        ui->label_logo_2->setHeadImage(!photo.isEmpty() && QFileInfo::exists(photo) ? photo
                                                                                    : kDefaultHead);
        ui->lblfaceLoginFirst->show();
    } else {
        slot_switchFaceLoginFailed();
    }
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_compareingroupFinish()";
}

// Only a camera that did not open is signalled; an open one just brings up the capture page.
void ProgrammerFace::slot_initCameraResult(bool isOpen)
{
    if (isOpen)
        ui->stackedWidget_2->setCurrentWidget(ui->faceCollectPage);
    else
        emit signal_cameraOpen(false);
}

// The type is only logged, so the failure of one model of whatever type reports the login as
// failed.
void ProgrammerFace::slot_initModels(int nType, bool ok)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_initModels() type:" << nType
                << " ok:" << (ok ? 1 : 0);
    if (ok) {
        ui->stackedWidget_2->setCurrentWidget(ui->faceCollectPage);
        ui->lblfaceCollect->setText(QObject::tr("pleaseBlink"));
    } else {
        slot_switchFaceLoginFailed();
    }
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_initModels()";
}

// Picks the hint by the first test that applies: position, then clarity, then status. Angle 5 asks
// the user to move whatever the other scores are. Angle 6 with clarity 3 asks for a blink at
// status 0 or 3 and shows "recognition" at other values. Angle 6 with clarity 2 asks for better
// light; the brightness score has no part in it.
void ProgrammerFace::slot_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore,
                                         QPixmap qImage, int nStatues)
{
    Q_UNUSED(nBrightScore)
    QString hint;
    if (nAngleScore <= 5)
        hint = QObject::tr("pleaseMoveFaceToRect");
    else if (nClarityScore > 2)
        hint = nStatues == 0 || nStatues == 3 ? QObject::tr("pleaseBlink")
                                              : QObject::tr("recognition");
    else
        hint = QObject::tr("correctCamAdjustLight");
    ui->lblfaceCollect->setText(hint);
    ui->faceCollectWidget->setPixmap(qImage.isNull() ? QPixmap() : qImage);
    // The raw angle score is passed with 7 as the full mark, so a score of 6 stands for six
    // sevenths of the ring.
    ui->faceCollectWidget->setProgress(nAngleScore, kFullAngleScore);
    ui->faceCollectWidget->update();
}

// The flag is not looked at: the hint moves to "recognition" either way and stays until the next
// slot_sendCatchImage writes its own.
void ProgrammerFace::slot_checkEyeStation(bool)
{
    ui->lblfaceCollect->setText(QObject::tr("recognition"));
}

void ProgrammerFace::slot_checkMouthStation(bool)
{
    ui->lblfaceCollect->setText(QObject::tr("recognition"));
}

void ProgrammerFace::slot_compareInGroup(bool) { }

// Sends the enrolment picture with the password that slot_checkPassword has already had confirmed.
// The password is still in the field, since nothing else keeps it between the two steps, and it is
// encrypted afresh here.
void ProgrammerFace::slot_faceUpdateFinished(bool flag, QPixmap picture)
{
    Q_UNUSED(flag)
    m_ownScan = false; // the enrolment scan ends with its picture
    const QString userId = CommonFun::getCurrentUserId();
    // The database is opened before the login row is read from it; the row supplies the RemCookie
    // sent below. With no settings object there is no path, and the open is skipped.
    if (UserSettingData *settings = CommonFun::getUserSettings())
        DB::openDB(userId, settings->getAbsoluteDataPath(), false);
    const DBLoginData row = DBLoginInfo::getLoginInfo(userId);
    const std::optional<QString> password = CommonFun::rsaEncryptByEnv(ui->accountLineEdit->text());
    // Cleared after the encryption has read it and before the test, so the plain password leaves
    // the field on both paths.
    ui->accountLineEdit->clear();
    if (!password) {
        // Nothing goes out with a password that could not be encrypted.
        IMLOG_ERROR << "ProgrammerFace::slot_faceUpdateFinished() the password was not encrypted";
        showNotice(QObject::tr("serverexception"));
        return;
    }
    // A picture that is null or cannot be encoded goes out as an empty string, as
    // imageToBase64Jpeg reports failure that way.
    m_faceDetect.updateRecpgnition(userId, row.RemCookie, *password,
                                   imageToBase64Jpeg(picture.toImage()), 0);
}

// The codes count only with bSuccess: a failed call with code 0 ends in the failure dialog, not in
// an upload. Code 10002 shows a notice and leaves the window open, while a code not named here
// closes it.
void ProgrammerFace::slot_faceUpdateSuccess(bool bSuccess, int nCode, QString strMsg)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_faceUpdateSuccess() success:"
                << (bSuccess ? 1 : 0) << " code:" << nCode << " msg:" << strMsg;
    if (bSuccess && nCode == 10002) {
        showNotice(QObject::tr("passwdEntryError"), true);
    } else if (bSuccess && nCode == 10001) {
        // The window stays on the capture page as it is.
    } else if (bSuccess && nCode == 0) {
        startUpload();
    } else {
        failAndClose(QObject::tr("faceRegisterFailed"));
    }
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_faceUpdateSuccess()";
}

// Starts the enrolment scan once the password has been accepted. The user id is left empty because
// slot_faceUpdateFinished looks it up itself when the picture arrives.
void ProgrammerFace::slot_faceUpdate()
{
    showCollectPage();
    m_ownScan = true;
    CFaceDetectMgr::instance()->faceUpdate(QString(), QString(), true);
}

void ProgrammerFace::slot_compareingroup(QString, QPixmap) { }

// Only signals the failure; the window stays open, and whoever listens decides what follows.
void ProgrammerFace::slot_switchFaceLoginFailed()
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_switchFaceLoginFailed()";
    emit signal_faceCompareResult(false, QString());
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_switchFaceLoginFailed()";
}

// Hands over the path of the picture, not its content; slot_uploadFinished removes the file
// afterwards. The window is given as the parent. The connection follows the constructor, so a
// finish signalled from inside it would be missed.
void ProgrammerFace::startUpload()
{
    auto *upload = new FaceUpload(TovaneFaceDetect::facePicturePath(), QString(), this);
    connect(upload, &FaceUpload::signal_uploadFinished, this, &ProgrammerFace::slot_uploadFinished);
}

// Success is signalled with the request id and leaves the window open. Failure goes through the
// dialog instead and does not emit signal_faceCompareResult.
void ProgrammerFace::slot_uploadFinished(bool bSuccess, QString requestId)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_uploadFinished() success:" << (bSuccess ? 1 : 0)
                << " requestId:" << requestId;
    // The captured face has no use once its upload has ended.
    removeCapturedPicture();
    if (bSuccess)
        emit signal_faceCompareResult(true, requestId);
    else
        failAndClose(QObject::tr("uploadFail"));
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_uploadFinished()";
}

// exec() returns only when the user has dismissed the dialog, so the text can be read before the
// scan is stopped and the window closes. Events go on being handled meanwhile, other slots of this
// window included.
void ProgrammerFace::failAndClose(const QString &text)
{
    BaseDialogEx dialog(nullptr, QObject::tr("tip"), text, 180, 6, 0);
    QPointer<ProgrammerFace> self(this);
    dialog.exec();
    m_ownScan = false;
    CFaceDetectMgr::instance()->closeFaceDetectThread();
    if (self)
        close();
}

// An empty field or a failed encryption returns before the button is disabled, so the user can try
// again at once.
void ProgrammerFace::slot_checkPassword()
{
    const QString text = ui->accountLineEdit->text();
    if (text.isEmpty()) {
        showNotice(QObject::tr("passcannotempty"));
        return;
    }
    const std::optional<QString> password = CommonFun::rsaEncryptByEnv(text);
    if (!password) {
        IMLOG_ERROR << "ProgrammerFace::slot_checkPassword() the password was not encrypted";
        showNotice(QObject::tr("serverexception"));
        return;
    }
    // Keeps a second click from sending another check while this one runs;
    // slot_checkPasswordFinish enables the button again.
    ui->btnFaceLogin2->setDisabled(true);
    m_faceDetect.checkPassword(CommonFun::getCurrentUserId(), *password);
}

// The code is a string here, unlike the int in slot_faceUpdateSuccess, so it is compared as text.
// On success the field keeps its password, which slot_faceUpdateFinished still needs; clearing it
// here would send an empty one.
void ProgrammerFace::slot_checkPasswordFinish(bool ok, QString strErrCode)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_checkPasswordFinish() ok:" << (ok ? 1 : 0)
                << " code:" << strErrCode;
    if (ok) {
        slot_faceUpdate();
    } else if (strErrCode == QLatin1String("10002")) {
        showNotice(QObject::tr("accountLock"));
    } else {
        ui->accountLineEdit->setFocus(Qt::OtherFocusReason);
        showNotice(strErrCode == QLatin1String("10001") ? QObject::tr("passwdError")
                                                        : QObject::tr("serverexception"));
    }
    // Reached on all three paths above, so the button cannot stay disabled after an answer.
    ui->btnFaceLogin2->setDisabled(false);
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_checkPasswordFinish()";
}

// m_passwordShown holds the state before the click. Glyph, echo mode and flag change together; if
// one were left out, the button would show the opposite of what the field does.
void ProgrammerFace::slot_showCheckPasswordContent()
{
    if (m_passwordShown) {
        ui->btnShowCheckPasswd->setText(kPasswordHiddenGlyph);
        ui->accountLineEdit->setEchoMode(QLineEdit::Password);
    } else {
        ui->btnShowCheckPasswd->setText(kPasswordShownGlyph);
        ui->accountLineEdit->setEchoMode(QLineEdit::Normal);
    }
    m_passwordShown = !m_passwordShown;
}

// Also runs when code clears the field, since textChanged, unlike textEdited, reports changes made
// by the program, so the button hides again then.
void ProgrammerFace::slot_checkPasswordChanged(QString strPassword)
{
    ui->btnShowCheckPasswd->setVisible(!strPassword.isEmpty());
}

// The offset is scaled, mapped from backWidget to the window and then to the screen, as the notice
// is moved in global coordinates. With backWidget at (0,0), no scaling and the window at
// (100,200), an ordinary notice lands at (120,260). The second kind starts from faceDetectPage and
// sits 10 rather than 60 below its origin.
void ProgrammerFace::showNotice(const QString &text, bool second)
{
    const QPoint origin = second ? ui->faceDetectPage->pos() : ui->backWidget->pos();
    const QPoint inWindow = ui->backWidget->mapTo(
        this, origin + QPoint(CommonFun::scaleByDpi(20), CommonFun::scaleByDpi(second ? 10 : 60)));
    m_notice->setNoticeInfo(kNoticeGlyph, text, kNoticeSeconds, false);
    m_notice->move(mapToGlobal(inWindow));
    m_notice->showNotice();
}

// Qt sends LanguageChange when a translator is installed or removed.
void ProgrammerFace::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

// Closing only hides a widget unless it is set to delete itself, so the picture is removed here
// and not left until the destructor.
void ProgrammerFace::closeEvent(QCloseEvent *event)
{
    removeCapturedPicture();
    QWidget::closeEvent(event);
}

// Starts a drag only from the title bar, and not from its leftmost 12 pixels. The distance from
// the window's corner to the cursor is kept: a press at (500,300) on a window at (400,280) stores
// (100,20).
void ProgrammerFace::mousePressEvent(QMouseEvent *event)
{
    const QRect band(12, 0, ui->titleWidget->width(), ui->titleWidget->height());
    if (event->button() == Qt::LeftButton && band.contains(event->pos())) {
        const QPoint offset = event->globalPos() - frameGeometry().topLeft();
        m_dragX = offset.x();
        m_dragY = offset.y();
    }
    QWidget::mousePressEvent(event);
}

// An offset of (0,0) means no drag. A press in the band cannot give it, since its x is at least
// 12. With (100,20) stored, a cursor at (510,305) puts the window at (410,285).
void ProgrammerFace::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragX != 0 || m_dragY != 0)
        move(event->globalPos() - QPoint(m_dragX, m_dragY));
    QWidget::mouseMoveEvent(event);
}

// Ends the drag and brings the window back within reach vertically; x is left alone. With an
// available area from 0 to 1039, a window dropped at y -20 goes to -5 and one at 1100 goes to
// 1034, which keeps a strip of the title bar on screen to drag by. The limits come from the
// primary screen and apply to a left release without a drag too.
void ProgrammerFace::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragX = 0;
        m_dragY = 0;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            if (y() < available.top() - 5)
                move(x(), available.top() - 5);
            else if (y() > available.bottom() - 5)
                move(x(), available.bottom() - 5);
        }
    }
    QWidget::mouseReleaseEvent(event);
}
