/*
 * Lets the user pick another company and collects what is needed to log in there, ending in
 * signal_relogin rather than logging in itself. A chosen card goes either to a face route or to a
 * password route; a card that is not activated first passes an SMS check and then sets a password.
 * The face route never replaces the password: the camera result leads to a password page, and a
 * first use also enrols the face after the password check. selectedCard, m_capture and
 * firstFaceUse carry the state between pages, so they must be set before the request or page that
 * relies on them. Camera results arrive queued and are ignored unless m_capture says a capture is
 * running.
 */
#include "changemulticompany.h"
#include "ui_changemulticompany.h"

#include "account/httpsetpassword.h"
#include "accounts/callluserinfodb.h"
#include "basicinfo/dblogininfo.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "face/httpfacedetect.h"
#include "facedetectloginagreement.h"
#include "facerouteaccess.h"
#include "inputboxconfig.h"
#include "log/clogmanger.h"
#include "noticewidgetwithicon.h"
#include "smsverification.h"
#include "windowplacement.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QUrl>

namespace {

const int kSwitchTitleBand = 36;
const int kSwitchFaceTimeoutMs = 15000;
const int kSwitchNoticeSeconds = 5;
// The LoginType value of a stored user row that opens the face route in faceRouteOpen.
const int kSwitchFaceLoginType = 3;
const QChar kSwitchNoticeGlyph(0xF657);
const QChar kSwitchBackGlyph(0xE63A);
const QChar kSwitchCloseGlyph(0xE62C);
// Devices whose name contains this text are not counted as cameras. The comparison is
// case-sensitive.
const char kScreenRecorder[] = "screen-capture-recorder";

const QString kSwitchLabelStyle
    = QStringLiteral("font-family:'微软雅黑'; font-size:%1px;border:none; color:%2;");
// %1 is the background, %2 the text colour and %3 the object name, which appears twice. The
// :disabled rule gives a paler background, so these buttons show when a request is pending or the
// input is empty.
const QString kSwitchActionStyle = QStringLiteral(
    "QPushButton#%3{font-family:'微软雅黑'; font-size:14px; background-color:%1; color:%2; "
    "border: none; border-radius:4px;}QPushButton#%3::disabled{font-family:'微软雅黑'; "
    "font-size:14px; background-color:rgba(52,187,156,0.40); color:%2; border: none; "
    "border-radius:4px;}");

} // namespace

ChangeMultiCompany::ChangeMultiCompany(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ChangeMultiCompany)
    , m_sms(new SmsVerification({ tr("CannotSendSMSOutofNum"), tr("inputPhoneNumberError"),
                                  tr("currentNetCannotUsed") },
                                this))
{
    ui->setupUi(this);
    // A relative path, so it is looked up from the working directory of the process.
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/lumex.png")));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    // Closing destroys the dialog, so it has to be created with new, and a pointer kept by the
    // opener is no longer valid after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->backWidget->setTitleHeight(kSwitchTitleBand);

    // The notice is placed once here and shown only when there is something
    // to say: an empty notice on screen would only puzzle the user.
    notice = new NoticeWidgetWithIcon(ui->backWidget);
    notice->hide();
    notice->setNoticeSize(260, 50);
    notice->setFontSize(12, 12);

    // The timer repeats, yet fires once per capture, because onFaceTimeout stops it through
    // stopFaceCapture.
    faceTimer.setSingleShot(false);
    initStyles();
    initTexts();
    initConnections();
    // Comes last, when styles, texts and input boxes are in place, so the scaling works on the
    // finished widget tree.
    CommonFun::scaleWidgetByDpi(this);
}

ChangeMultiCompany::~ChangeMultiCompany()
{
    // Needed when the dialog is destroyed without a close event, for example along with its
    // parent. After a normal close the capture has already ended and this merely stops an idle
    // timer.
    stopFaceCapture();
    notice->deleteLater();
    // Frees the struct of pointers only. The widgets themselves are children of this dialog and go
    // with the QWidget base.
    delete ui;
}

void ChangeMultiCompany::initStyles()
{
    const QString dark = QStringLiteral("#333333");
    const QString grey = QStringLiteral("#999999");
    const auto label = [](int px, const QString &colour) {
        return kSwitchLabelStyle.arg(px).arg(colour);
    };
    // The casts give the list one element type: the widgets may be of different classes, and a
    // braced list in a range-for needs them all alike.
    for (QWidget *widget : { static_cast<QWidget *>(ui->lblTitle), static_cast<QWidget *>(ui->lblCompanyCode),
                             static_cast<QWidget *>(ui->lblAccount), static_cast<QWidget *>(ui->lblAccount2) })
        widget->setStyleSheet(label(14, dark));
    ui->lblFaceStatus->setStyleSheet(label(16, dark));
    ui->label_3->setStyleSheet(label(16, QStringLiteral("#000000")));
    ui->checkBox->setStyleSheet(label(12, dark));
    ui->lblCompanyName->setStyleSheet(label(12, QStringLiteral("#666666")));
    for (QWidget *widget : { static_cast<QWidget *>(ui->label), static_cast<QWidget *>(ui->label_5),
                             static_cast<QWidget *>(ui->lblverifyPhoneNum), static_cast<QWidget *>(ui->lblRegainTime),
                             static_cast<QWidget *>(ui->label_9), static_cast<QWidget *>(ui->label_8),
                             static_cast<QWidget *>(ui->lblFaceTip) })
        widget->setStyleSheet(label(12, grey));
    ui->btnFaceAgreement->setStyleSheet(label(12, QStringLiteral("#34BB9C")));

    const QString accent = QStringLiteral("#34BB9C");
    const QString white = QStringLiteral("#ffffff");
    // The object name goes into the selector, so the rule matches just this button and follows a
    // rename in the form.
    for (QPushButton *button : { ui->btnCompanyPasswdNext, ui->btnVerifyPhoneNumNext, ui->btnFaceLogin })
        button->setStyleSheet(kSwitchActionStyle.arg(accent, white, button->objectName()));
    ui->btnFaceDetect->setStyleSheet(
        QStringLiteral("QPushButton#btnFaceDetect{font-family:'微软雅黑'; font-size:14px; "
                       "background-color:%1; color:%2; border: none; border-radius:4px;}")
            .arg(accent, white));
    ui->btnRegainVerifyCode->setStyleSheet(
        QStringLiteral("QPushButton#btnRegainVerifyCode{font-family:'微软雅黑'; font-size:12px; "
                       "background-color:%1; color:%2;border: none; }")
            .arg(white, accent));

    // Names, codes and accounts come from the service: shown as they are.
    for (QLabel *text : { ui->lblCompanyCode, ui->lblCompanyName, ui->lblAccount, ui->lblAccount2 })
        text->setTextFormat(Qt::PlainText);
}

void ChangeMultiCompany::initTexts()
{
    setWindowTitle(tr("switchBusinesses"));
    ui->lblTitle->setText(tr("switchBusinesses"));
    ui->btnClose->setIconText(QString(kSwitchCloseGlyph), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->label->setText(tr("selectCompanyToSwitch"));
    ui->btnCompanyPasswdBack->setIconText(QString(kSwitchBackGlyph),
                                          tr("enterSwitchCompanyLoginPassword"), 2);
    for (CPushButtonIconEx *back : { ui->btnFaceDetectBack, ui->btnFaceLoginBack, ui->btnVerifyPhoneNumBack })
        back->setIconText(QString(kSwitchBackGlyph), tr("return"), 2);
    ui->lblCompanyIcon->setHeadImage(QStringLiteral("Resources/images/LoginWindow/icon_company.png"));
    ui->lblFacePhone->setHeadImage(QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
    ui->lblFacePhone2->setHeadImage(QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
    ui->label_5->setText(tr("passwordNeedComposedOfMoreThanThreeTypes"));
    ui->btnCompanyPasswdNext->setText(tr("next"));
    ui->btnFaceDetect->setText(tr("faceLogin"));
    ui->checkBox->setText(tr("agree"));
    ui->btnFaceAgreement->setText(QStringLiteral("《") + tr("faceLoginLumexAgreement")
                                  + QStringLiteral("》"));
    ui->lblFaceStatus->setText(tr("pleaseMoveFaceToRect"));
    ui->label_9->setText(tr("workingOnCameraInLightEnvironmet"));
    ui->label_8->setText(tr("easierPassWithoutGlasses"));
    ui->lblFaceTip->setText(tr("firstUseFaceLogin"));

    // One configuration serves both password boxes, so the limit of 20 characters and the masking
    // stay the same on the company route and on the face route.
    InputBoxConfig password;
    password.placeholder = tr("inputLumexLoginPassword");
    password.maxLength = 20;
    password.showLeftLabel = true;
    password.leftLabelText = QString(QChar(0xE6F1));
    password.password = true;
    ui->companyPasswdWidget->init(password);
    ui->facePasswdWidget->init(password);
    InputBoxConfig code;
    code.placeholder = QCoreApplication::translate("ChangeMultiCompany", "请输入验证码");
    // Takes the length from SmsVerification, so the box and the code check cannot drift apart.
    code.maxLength = SmsVerification::kCodeLength;
    code.showLeftLabel = true;
    code.leftLabelText = QString(QChar(0xE6D4));
    ui->verifyPhoneNumWidget->init(code);
}

void ChangeMultiCompany::initConnections()
{
    connect(&faceTimer, &QTimer::timeout, this, &ChangeMultiCompany::onFaceTimeout);
    // Queued on purpose: closeEvent emits this signal while it is still running. The second
    // close() must wait until that event has been ignored and has returned, otherwise it would run
    // nested inside the first.
    connect(this, &ChangeMultiCompany::signal_closeWidget, this, &ChangeMultiCompany::slot_close,
            Qt::QueuedConnection);
    // Clears the guard first, so that closeEvent accepts at once instead of going through
    // signal_closeWidget.
    const auto closeNow = [this] {
        closeGuard = false;
        close();
    };
    connect(ui->btnClose, &CIconButtonEx::clicked, this, closeNow);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, closeNow);
    connect(ui->listView, &MultiCompanyListView::signal_ItemClicked, this,
            &ChangeMultiCompany::onCompanySelected);

    connect(ui->companyPasswdWidget, &InputBox::signal_textChanged, this,
            &ChangeMultiCompany::onCompanyPasswdTextChanged);
    connect(ui->btnCompanyPasswdNext, &QPushButton::clicked, this,
            &ChangeMultiCompany::onCompanyPasswdNext);
    connect(ui->facePasswdWidget, &InputBox::signal_textChanged, this,
            &ChangeMultiCompany::onFacePasswdTextChanged);
    connect(ui->btnFaceLogin, &QPushButton::clicked, this, &ChangeMultiCompany::onFaceLogin);
    connect(ui->btnFaceDetect, &QPushButton::clicked, this, &ChangeMultiCompany::startFaceDetect);
    // Consent gates the camera; going back stays possible either way.
    connect(ui->checkBox, &QCheckBox::stateChanged, this,
            [this](int state) { ui->btnFaceDetect->setEnabled(state != Qt::Unchecked); });
    // The agreement window gets no parent, so it does not vanish when this dialog is destroyed.
    connect(ui->btnFaceAgreement, &QPushButton::clicked, this, [] {
        auto *agreement = new FaceDetectLoginAgreement(nullptr);
        WindowPlacement::centreOnMainWindow(agreement);
        agreement->showNormal();
        agreement->activateWindow();
    });

    // The back buttons end a capture before changing page. Otherwise the timer or a camera result
    // could pull the user off the page just chosen.
    connect(ui->btnCompanyPasswdBack, &CPushButtonIconEx::clicked, this, [this] {
        stopFaceCapture();
        showPage(ui->companyListPage);
    });
    connect(ui->btnFaceDetectBack, &CPushButtonIconEx::clicked, this, [this] {
        stopFaceCapture();
        showPage(ui->companyListPage);
    });
    connect(ui->btnFaceLoginBack, &CPushButtonIconEx::clicked, this, [this] {
        stopFaceCapture();
        showPage(ui->faceLoginPage);
    });
    // Nothing to stop here, as the SMS route uses no camera.
    connect(ui->btnVerifyPhoneNumBack, &CPushButtonIconEx::clicked, this,
            [this] { showPage(ui->companyPasswdPage); });

    connect(m_sms, &SmsVerification::countdownChanged, this, &ChangeMultiCompany::onSmsCountdown);
    connect(m_sms, &SmsVerification::codeSent, this, &ChangeMultiCompany::onSmsCodeSent);
    connect(m_sms, &SmsVerification::captchaWanted, this, &ChangeMultiCompany::onCaptchaWanted);
    connect(m_sms, &SmsVerification::noticeWanted, this, &ChangeMultiCompany::showNotice);
    connect(m_sms, &SmsVerification::codeChecked, this, &ChangeMultiCompany::onSmsCodeChecked);
    connect(ui->btnRegainVerifyCode, &QPushButton::clicked, this, &ChangeMultiCompany::requestSmsCode);
    connect(ui->verifyPhoneNumWidget, &InputBox::signal_textChanged, this,
            &ChangeMultiCompany::onVerifyPhoneNumTextChanged);
    connect(ui->btnVerifyPhoneNumNext, &QPushButton::clicked, this,
            &ChangeMultiCompany::onVerifyPhoneNumNext);
    connect(ui->captchaPlatformWidget, &CaptchaPlatformWidget::signal_captchaPlatformToken, this,
            &ChangeMultiCompany::slot_captchaPlatformToken);
    connect(ui->captchaPlatformWidget, &CaptchaPlatformWidget::signal_cancelToken, this,
            &ChangeMultiCompany::slot_captchaPlatformCancel);
}

void ChangeMultiCompany::setCompanyList(const QList<MULTIPLEVCARD> &list)
{
    ui->listView->setCompanyList(list);
    showPage(ui->companyListPage);
}

void ChangeMultiCompany::showPage(QWidget *page)
{
    ui->stackedWidget->setCurrentWidget(page);
}

// Choosing -------------------------------------------------------------------

void ChangeMultiCompany::onCompanySelected(const MULTIPLEVCARD &card)
{
    // Comes before selectedCard is replaced, since a running capture belongs to the previous
    // choice. firstFaceUse has to go as well: left set, it would send the next company's password
    // check into face enrolment.
    stopFaceCapture();
    cameraReady = false;
    firstFaceUse = false;
    // Choosing the company already in use does nothing further: the list stays and selectedCard
    // keeps its old value.
    if (card.companyCode == CommonFun::getCompanyCode())
        return;
    selectedCard = card;
    // The number sits in rich text: escaped, it shows as typed.
    ui->lblverifyPhoneNum->setText(
        tr("enterVerifiyCodeandValidfivemin")
            .arg(QStringLiteral("<font color='#000000'>%1</font>")
                     .arg(card.mobile.toHtmlEscaped())));
    if (faceRouteOpen())
        showFacePages();
    else
        showPasswordPage();
}

// The face route is open only for a group company that has a matching row in the local user table
// with the face login type. Phone, user id and account must all agree, and the first such row
// decides: if its LoginType is not 3 the answer is false, even if a later row would match too. No
// matching row also means the password route.
bool ChangeMultiCompany::faceRouteOpen() const
{
    if (!CommonFun::isGroupCompanyCode(selectedCard.companyCode))
        return false;
    const QList<UserUidInfoData> rows = CAllUserInfoDB::getAllUserInfo();
    for (const UserUidInfoData &row : rows) {
        if (CommonFun::isGroupCompanyCode(row.Enterprise) && row.PhoneNum == selectedCard.mobile
            && row.Uid == selectedCard.userId && row.Account == selectedCard.employeeCode)
            return row.LoginType == kSwitchFaceLoginType;
    }
    return false;
}

void ChangeMultiCompany::showFacePages()
{
    const DBLoginData saved = DBLoginInfo::getLoginInfo(selectedCard.userId);
    ui->lblAccount->setText(selectedCard.employeeCode);
    ui->lblAccount2->setText(selectedCard.employeeCode);
    ui->lblFacePhone->setHeadImage(saved.photoUrl);
    ui->lblFacePhone2->setHeadImage(saved.photoUrl);
    // If the box is ticked already, setChecked emits no stateChanged, so the button is enabled
    // explicitly on the next line instead of relying on the connection.
    ui->checkBox->setChecked(true);
    ui->btnFaceDetect->setEnabled(true);
    showPage(ui->faceLoginPage);
}

// Prepares the page for two cases. An activated card gets a password box and a button that waits
// for text. Any other card gets no box, just an enabled button that leads to the SMS check.
void ChangeMultiCompany::showPasswordPage()
{
    showPage(ui->companyPasswdPage);
    ui->lblCompanyCode->setText(selectedCard.companyCode);
    ui->lblCompanyName->setText(selectedCard.companyName);
    // Cleared before the button is set below, so whatever the text change does to the button is
    // overridden by the state chosen for the card.
    ui->companyPasswdWidget->clear();
    ui->label_5->hide();
    if (selectedCard.activated) {
        ui->companyPasswdWidget->show();
        ui->companyPasswdWidget->setPlaceholderText(tr("inputLumexLoginPassword"));
        ui->btnCompanyPasswdNext->setText(tr("next"));
        ui->btnCompanyPasswdNext->setEnabled(false);
    } else {
        // For a card that is not activated, this hidden flag is also the record of progress:
        // hidden means the SMS check comes next, shown means a new password is being entered.
        // onCompanyPasswdNext reads it, so showing the box elsewhere would skip a step.
        ui->companyPasswdWidget->hide();
        ui->btnCompanyPasswdNext->setText(tr("settingLoginPassword"));
        ui->btnCompanyPasswdNext->setEnabled(true);
    }
}

// The password routes --------------------------------------------------------

void ChangeMultiCompany::onCompanyPasswdTextChanged(const QString &text)
{
    // While the box is hidden, the button leads to the SMS check and needs no text. Without this
    // test, clearing the hidden box could disable it.
    if (selectedCard.activated || !ui->companyPasswdWidget->isHidden())
        ui->btnCompanyPasswdNext->setEnabled(!text.isEmpty());
}

// One button, three steps: an activated card has its password checked, a card with the box shown
// has its new password set, and a card with the box hidden goes to the SMS page, where a code is
// requested at once.
void ChangeMultiCompany::onCompanyPasswdNext()
{
    if (selectedCard.activated) {
        // Stays disabled until the reply, so a second click cannot send the check twice;
        // slot_CheckPasswordFinish enables it again.
        ui->btnCompanyPasswdNext->setEnabled(false);
        checkPassword(ui->companyPasswdWidget->text());
        return;
    }
    // isHidden() reports the explicit hide alone. isVisible() would also be false whenever another
    // page is in front.
    if (!ui->companyPasswdWidget->isHidden()) {
        const std::optional<QString> cipher
            = CommonFun::rsaEncryptByEnv(ui->companyPasswdWidget->text());
        if (!cipher) {
            showNotice(tr("serverexception"));
            return;
        }
        ui->btnCompanyPasswdNext->setEnabled(false);
        SetPasswordRequest request;
        request.mobile = selectedCard.mobile;
        request.userId = selectedCard.userId;
        request.companyCode = selectedCard.companyCode;
        // Percent-encoding turns a character such as + into %2B, so it survives as data in a
        // request. The result is pure ASCII, which makes fromLatin1 lossless.
        request.encryptPassword = QString::fromLatin1(QUrl::toPercentEncoding(*cipher));
        // Ties the new password to the SMS verification held by m_sms.
        request.operationCode = m_sms->operationCode();
        request.deviceNo = CommonFun::getMacAddress();
        request.deviceDesc = request.deviceNo;
        auto *client = new HttpSetPassword;
        connect(client, &HttpSetPassword::signal_OnRequestFinish, this,
                &ChangeMultiCompany::slot_setPasswordFinish);
        client->setPassword(request);
        return;
    }
    showPage(ui->verifyPhoneNumPage);
    requestSmsCode();
}

// Sends the password check; a password that cannot be encrypted sends nothing.
void ChangeMultiCompany::checkPassword(const QString &password)
{
    const std::optional<QString> cipher = CommonFun::rsaEncryptByEnv(password);
    if (!cipher) {
        showNotice(tr("serverexception"));
        // Undoes the disabling in onCompanyPasswdNext; as no request goes out, no reply would do
        // it.
        ui->btnCompanyPasswdNext->setEnabled(true);
        return;
    }
    // The dialog owns the client, so closing it mid-request destroys the client too. After a
    // reply, deleteLater removes it once the signal has been delivered.
    auto *client = new HttpFaceDetect(this);
    connect(client, &HttpFaceDetect::signal_CheckPasswordFinish, this,
            &ChangeMultiCompany::slot_CheckPasswordFinish);
    connect(client, &HttpFaceDetect::signal_CheckPasswordFinish, client, &QObject::deleteLater);
    client->checkPassword(selectedCard.userId, *cipher);
}

// Receives the password check of both routes. A failure shows a notice and leaves the page as it
// is for another try. A success starts enrolment when firstFaceUse is set, and otherwise asks for
// the new login.
void ChangeMultiCompany::slot_CheckPasswordFinish(bool bSuccess, QString strErrorCode)
{
    ui->btnCompanyPasswdNext->setEnabled(true);
    if (!bSuccess) {
        if (strErrorCode == QLatin1String("10001"))
            showNotice(tr("passwdError"));
        else if (strErrorCode == QLatin1String("10002"))
            showNotice(tr("accountLock"));
        else if (strErrorCode == QLatin1String("10003"))
            showNotice(tr("netLinkTimeout"));
        else
            showNotice(tr("serverexception"));
        return;
    }
    if (firstFaceUse) {
        faceTimer.start(TimeoutScale::scaled(kSwitchFaceTimeoutMs));
        showPage(ui->faceDetectPage);
        // Set before the request, because uploadFace drops a picture that arrives in any other
        // state.
        m_capture = FaceCapture::Enrolment;
        askFaceManager("signal_faceUpdate", false);
        return;
    }
    const QString password
        = cameraReady ? ui->facePasswdWidget->text() : ui->companyPasswdWidget->text();
    emit signal_relogin(selectedCard.companyCode, selectedCard.userId, password);
}

void ChangeMultiCompany::slot_setPasswordFinish(int iCode, SetPasswordResult)
{
    // Enabled for every outcome, so the user can try again after a failure.
    ui->btnCompanyPasswdNext->setEnabled(true);
    // Code 0 goes straight on with the password just set; the user does not have to type it a
    // second time.
    if (iCode == 0)
        emit signal_relogin(selectedCard.companyCode, selectedCard.userId,
                            ui->companyPasswdWidget->text());
    else if (iCode == 1)
        showNotice(QStringLiteral("密码设置失败"));
    else
        showNotice(tr("systemExceptionTryAgainLater"));
}

// The face route ---------------------------------------------------------------

void ChangeMultiCompany::startFaceDetect()
{
    // Counts the usable cameras: names that are empty or belong to the screen recorder are left
    // out. A list of an empty name, screen-capture-recorder and USB Camera gives 1.
    int cameras = 0;
    for (const QString &name : FaceRouteAccess::cameraNames()) {
        if (!name.isEmpty() && !name.contains(QLatin1String(kScreenRecorder)))
            ++cameras;
    }
    // Without a camera the right-hand test is not evaluated, so the face manager is neither looked
    // up nor connected.
    if (cameras == 0 || !faceManager()) {
        showPage(ui->companyPasswdPage);
        return;
    }
    showPage(ui->faceDetectPage);
    // Removes the last frame of an earlier capture, which would otherwise stay until the first new
    // one arrives.
    ui->faceCollectWidget->setPixmap(QPixmap());
    faceTimer.start(TimeoutScale::scaled(kSwitchFaceTimeoutMs));
    m_capture = FaceCapture::Login;
    askFaceManager("signal_beginFaceDetectLogin", true);
}

QObject *ChangeMultiCompany::faceManager()
{
    // The connections below are made once, when the manager is first found; repeating them would
    // deliver each result several times. A failed lookup is not remembered, so the next call tries
    // again.
    if (m_faceManager)
        return m_faceManager;
    m_faceManager = FaceRouteAccess::faceManager();
    if (!m_faceManager)
        return nullptr;
    // Results come from the manager's thread; each is taken in this one.
    const struct {
        // Connected by text because the manager is known here only as a QObject. The names are
        // matched at run time, so the spelling singal_ has to stay exactly as the manager declares
        // it, and renaming a slot breaks its entry without a compile error.
        const char *signal;
        const char *slot;
    } results[] = {
        { SIGNAL(signal_initCameraResult(bool)), SLOT(onInitCameraResult(bool)) },
        { SIGNAL(signal_sendCatchImage(int, int, int, QPixmap, int)),
          SLOT(onCatchImage(int, int, int, QPixmap, int)) },
        { SIGNAL(singal_checkEyeStation(bool)), SLOT(onLivenessStep(bool)) },
        { SIGNAL(singal_checkMouthStation(bool)), SLOT(onLivenessStep(bool)) },
        { SIGNAL(singal_checkShakeHead(bool)), SLOT(onLivenessStep(bool)) },
        { SIGNAL(singal_capturePicture(bool)), SLOT(onCapturePicture(bool)) },
        { SIGNAL(sign_TovaneFaceDetect_compareingroupFinish(bool, int, QString, QString, float, float)),
          SLOT(onCompareResult(bool, int, QString, QString, float, float)) },
        { SIGNAL(signal_faceUpdateFinished(bool, QPixmap)), SLOT(uploadFace(bool, QPixmap)) },
    };
    for (const auto &result : results) {
        // A signal that is not found is logged and the others are still connected. The + 1 skips
        // the digit that the SIGNAL macro puts in front of the signature.
        if (!connect(m_faceManager, result.signal, this, result.slot, Qt::QueuedConnection))
            IMLOG_WARN << "ChangeMultiCompany: the face manager has no " << (result.signal + 1);
    }
    return m_faceManager;
}

// Takes a bare method name and invokes it on the manager with user id, display name and false.
// Login passes the stored display name, enrolment an empty one.
void ChangeMultiCompany::askFaceManager(const char *request, bool withAccount)
{
    QObject *manager = faceManager();
    if (!manager)
        return;
    QString name;
    if (withAccount)
        name = DBLoginInfo::getLoginInfo(selectedCard.userId).displayname;
    else
        name = QString();
    // Lookup is by name and argument types, so the method must take QString, QString and bool; if
    // none fits, nothing is called and the warning is logged. DirectConnection runs the call in
    // this thread before it returns.
    if (!QMetaObject::invokeMethod(manager, request, Qt::DirectConnection,
                                   Q_ARG(QString, selectedCard.userId), Q_ARG(QString, name),
                                   Q_ARG(bool, false)))
        IMLOG_WARN << "ChangeMultiCompany: the face manager refused " << request;
}

// Ends whatever capture this dialog started; a late result then changes nothing.
void ChangeMultiCompany::stopFaceCapture()
{
    faceTimer.stop();
    // When this dialog has started no capture, the manager is not told to close anything.
    if (m_capture == FaceCapture::None)
        return;
    // Reset before the close request, so results already queued find no capture and are dropped.
    m_capture = FaceCapture::None;
    // Uses the stored pointer and not faceManager(), as stopping should not look up and connect a
    // manager that was never needed.
    if (m_faceManager)
        QMetaObject::invokeMethod(m_faceManager, "signal_closeFaceDetectThread",
                                  Qt::DirectConnection);
}

void ChangeMultiCompany::onFaceTimeout()
{
    // Covers login and enrolment alike, since both start the same timer.
    stopFaceCapture();
    ui->lblFaceTip->setText(tr("faceLoginTimeOutInputPasswd"));
    showPage(ui->facePasswdPage);
}

void ChangeMultiCompany::onInitCameraResult(bool opened)
{
    // The result is queued, so it can arrive after the user has gone back; acting on it then would
    // change the page unasked.
    if (m_capture == FaceCapture::None)
        return;
    if (opened) {
        cameraReady = true;
        return;
    }
    // Resets the state directly instead of calling stopFaceCapture, so no close request is sent
    // for a camera that did not open.
    faceTimer.stop();
    m_capture = FaceCapture::None;
    showPage(ui->companyPasswdPage);
}

void ChangeMultiCompany::onCatchImage(int angle, int clarity, int, QPixmap frame, int stage)
{
    if (m_capture == FaceCapture::None)
        return;
    ui->faceCollectWidget->setPixmap(frame);
    ui->faceCollectWidget->update();
    // The first failing test decides the hint, so position comes before light and light before
    // blinking. Angle 5 asks to move the face whatever the clarity; angle 8 with clarity 2 asks
    // for better light; angle 8, clarity 4 and stage 3 asks for a blink, while stage 1 shows
    // recognition.
    if (angle < 6)
        ui->lblFaceStatus->setText(tr("pleaseMoveFaceToRect"));
    else if (clarity < 3)
        ui->lblFaceStatus->setText(tr("correctCamAdjustLight"));
    else if (stage == 0 || stage == 3)
        ui->lblFaceStatus->setText(tr("pleaseBlink"));
    else
        ui->lblFaceStatus->setText(tr("recognition"));
}

void ChangeMultiCompany::onLivenessStep(bool)
{
    if (m_capture != FaceCapture::None)
        ui->lblFaceStatus->setText(tr("recognition"));
}

void ChangeMultiCompany::onCapturePicture(bool)
{
    // The time limit covers just the capture, so it ends with the picture. m_capture stays set,
    // because the result still to come is accepted only while it is.
    if (m_capture != FaceCapture::None)
        faceTimer.stop();
}

// Ends a login capture. Whatever the outcome, the user lands on the password page, so a matching
// face alone logs nobody in; the outcome picks the tip and decides whether enrolment follows.
void ChangeMultiCompany::onCompareResult(bool ok, int code, QString, QString, float score,
                                         float threshold)
{
    if (m_capture != FaceCapture::Login)
        return;
    faceTimer.stop();
    m_capture = FaceCapture::None;
    showPage(ui->facePasswdPage);
    if (ok && code == 0) {
        // A score equal to the threshold counts as a match: 0.80 against 0.80 asks for the
        // password as confirmation, 0.79 shows the error tip.
        ui->lblFaceTip->setText(score >= threshold ? tr("enterPasswdConfirmInformation")
                                                   : tr("faceLoginErrorInputPasswd"));
    } else if (ok && (code == 17 || code == 28 || code == 37)) {
        // Read later by slot_CheckPasswordFinish, which then starts an enrolment capture before
        // the login goes on.
        firstFaceUse = true;
        ui->lblFaceTip->setText(tr("firstUseFaceLogin"));
    } else {
        ui->lblFaceTip->setText(tr("faceLoginErrorInputPasswd"));
    }
}

void ChangeMultiCompany::onFacePasswdTextChanged(const QString &text)
{
    ui->btnFaceLogin->setEnabled(!text.isEmpty());
}

void ChangeMultiCompany::onFaceLogin()
{
    checkPassword(ui->facePasswdWidget->text());
}

void ChangeMultiCompany::uploadFace(bool, QPixmap face)
{
    // A picture that comes after a timeout or a step back is dropped here, as m_capture has been
    // reset by then.
    if (m_capture != FaceCapture::Enrolment)
        return;
    faceTimer.stop();
    m_capture = FaceCapture::None;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A null pixmap cannot be saved, so save() returns false and faceData stays empty. The
    // manager's own flag is not consulted.
    const QString faceData = face.toImage().save(&buffer, "jpg")
        ? QString::fromLatin1(jpeg.toBase64())
        : QString();
    const std::optional<QString> cipher = CommonFun::rsaEncryptByEnv(ui->facePasswdWidget->text());
    if (faceData.isEmpty() || !cipher) {
        // Nothing to enrol; the password was accepted all the same.
        IMLOG_WARN << "ChangeMultiCompany: no face enrolled (no picture or no cipher)";
        // Takes the same path as a failed upload, so that the switch still goes ahead.
        slot_faceUpdateSuccess(false, HttpFaceDetect::kFailureCode, QString(), 0);
        return;
    }
    auto *client = new HttpFaceDetect(this);
    connect(client, &HttpFaceDetect::signal_updateRecpgnitionFinish, this,
            &ChangeMultiCompany::slot_faceUpdateSuccess);
    connect(client, &HttpFaceDetect::signal_updateRecpgnitionFinish, client, &QObject::deleteLater);
    client->updateRecpgnition(selectedCard.userId, QString(), *cipher, faceData, 0);
}

void ChangeMultiCompany::slot_faceUpdateSuccess(bool bSuccess, int nCode, QString, int)
{
    // The service has just accepted the password: the switch goes on even
    // when the face could not be enrolled.
    if (!bSuccess)
        IMLOG_WARN << "ChangeMultiCompany: face enrolment failed, code " << nCode;
    emit signal_relogin(selectedCard.companyCode, selectedCard.userId,
                        ui->facePasswdWidget->text());
}

// The SMS route ----------------------------------------------------------------

void ChangeMultiCompany::requestSmsCode()
{
    // The countdown and the resend button take turns: asking for a code hides the button until
    // onSmsCountdown reaches 0, which stops repeated requests in between.
    ui->lblRegainTime->show();
    ui->btnRegainVerifyCode->hide();
    ui->verifyPhoneNumWidget->clear();
    m_sms->requestCode(selectedCard.mobile);
}

void ChangeMultiCompany::onSmsCountdown(int secondsLeft)
{
    ui->lblRegainTime->setText(tr("getVerifiyCodeAgaininSeconds").arg(secondsLeft));
    // At 1 the label still counts; at 0 it gives way to the resend button.
    if (secondsLeft < 1) {
        ui->lblRegainTime->hide();
        ui->btnRegainVerifyCode->show();
    }
}

void ChangeMultiCompany::onSmsCodeSent()
{
    // The request may have passed through the captcha page, so the code page is brought back and
    // its box emptied for the new code.
    showPage(ui->verifyPhoneNumPage);
    ui->verifyPhoneNumWidget->clear();
}

void ChangeMultiCompany::onCaptchaWanted()
{
    // The service wants a captcha before it sends a code. The widget answers with a token, which
    // resumes the request, or with a cancel, which returns to the code page without sending one.
    showPage(ui->verifyImagePage);
    ui->captchaPlatformWidget->getVerifyCodeTicket(0);
}

void ChangeMultiCompany::slot_captchaPlatformToken(QString strUUID, QString strToken, int)
{
    showPage(ui->verifyPhoneNumPage);
    // Repeats the request for the same number, this time with the proof from the captcha.
    m_sms->requestCodeWithToken(selectedCard.mobile, strUUID, strToken);
}

void ChangeMultiCompany::slot_captchaPlatformCancel(int)
{
    showPage(ui->verifyPhoneNumPage);
}

void ChangeMultiCompany::onVerifyPhoneNumTextChanged(const QString &text)
{
    ui->btnVerifyPhoneNumNext->setEnabled(!text.isEmpty());
}

void ChangeMultiCompany::onVerifyPhoneNumNext()
{
    // A false result means no check is under way, so the button stays enabled for a correction.
    // After a true result it is disabled until onSmsCodeChecked answers.
    if (!m_sms->checkCode(selectedCard.mobile, ui->verifyPhoneNumWidget->text())) {
        showNotice(tr("verifyCodeErrorInputAgain"));
        return;
    }
    ui->btnVerifyPhoneNumNext->setEnabled(false);
}

void ChangeMultiCompany::onSmsCodeChecked(bool accepted)
{
    ui->btnVerifyPhoneNumNext->setEnabled(true);
    if (!accepted) {
        showNotice(tr("verifiyCodeIncorrecTorExpired"));
        return;
    }
    ui->verifyPhoneNumWidget->clear();
    showPage(ui->companyPasswdPage);
    // Showing the box moves a card that is not activated on to its last step: the next click in
    // onCompanyPasswdNext sets the password instead of asking for another SMS code.
    ui->companyPasswdWidget->show();
    ui->label_5->show();
}

// Notice, closing, dragging ------------------------------------------------------

void ChangeMultiCompany::showNotice(const QString &text)
{
    notice->setNoticeInfo(QString(kSwitchNoticeGlyph), text, kSwitchNoticeSeconds, false);
    const QPoint corner = ui->backWidget->pos()
        + QPoint(CommonFun::scaleByDpi(20), CommonFun::scaleByDpi(50));
    notice->move(mapToGlobal(ui->backWidget->mapTo(this, corner)));
    notice->showNotice();
}

void ChangeMultiCompany::slot_close()
{
    closeGuard = false;
    close();
}

void ChangeMultiCompany::closeEvent(QCloseEvent *event)
{
    // While the guard is set, a close request is refused and turned into signal_closeWidget. The
    // queued slot_close then clears the guard and closes again, and that second event passes
    // through to the lines below.
    if (closeGuard) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    // Ends the capture before the base class accepts the close, while the dialog is still whole.
    stopFaceCapture();
    QWidget::closeEvent(event);
}

void ChangeMultiCompany::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // A drag can start across the full window width, from the top edge down to the height of
    // backWidget.
    m_drag.press(this, event, QRect(0, 0, width(), ui->backWidget->height()));
}

void ChangeMultiCompany::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void ChangeMultiCompany::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}
