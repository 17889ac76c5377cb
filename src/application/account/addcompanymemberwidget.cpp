/*
 * Runs a frameless wizard whose steps are pages of one stacked widget; the mode given at
 * construction picks the first page. Button clicks check the input and send an SMS or HTTP
 * request, and the matching reply slot moves to the next page or shows a notice or tip. The
 * password stays in its line edit from the password page on and is read again for encryption and
 * for signal_loginAgain, so that edit must keep its text until the end. Closing takes two passes
 * through closeEvent unless the guard flag is cleared first.
 */
#include "addcompanymemberwidget.h"
#include "ui_addcompanymemberwidget.h"

#include "account/httpaddemployee.h"
#include "account/httpgetcompanyinfobyinvitecode.h"
#include "account/httpjoincompany.h"
#include "account/httpregisteraccount.h"
#include "basedialogex.h"
#include "core/commonfun.h"
#include "editlengthguard.h"
#include "noticewidgetwithicon.h"
#include "smsverification.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QUrl>

namespace {

const int kWizardTitleBand = 36;
// This offset and the next are unscaled; showNotice runs them through scaleByDpi and adds them to
// the position of widget_3.
const int kWizardInputDy = 10;
const int kWizardServiceDy = 50;
const int kWizardCodeNoticeSeconds = 5;
// Shared by two fields: the enterprise code and the company name both need this many characters
// before their Next button turns on, so changing it affects registration as well as joining.
const int kWizardMinimumCode = 4;
// Checked when Next is clicked, not while typing: a code of 21 characters still enables the button
// and is refused in onEnterCompanyCodeNext.
const int kWizardMaximumCode = 20;
const int kWizardSmsCodeLength = 6;
const int kWizardCompanyNameLimit = 50;
// Serves both as the typing limit and as the exact length onAddMember demands, so the two cannot
// drift apart.
const int kWizardPhoneLength = 11;
const int kWizardMemberNameLimit = 20;
// These code points lie in Unicode's private use area, so they show as icons only in a widget that
// uses the icon font.
const QChar kWizardNoticeGlyph(0xF657);
const QChar kWizardEyeClosed(0xF66F);
const QChar kWizardEyeOpen(0xF671);

} // namespace

// The phone and user name are kept because later requests need them; the company name and
// administrator are handed to initMode, which shows them in mode 2, and are not stored.
AddCompanyMemberWidget::AddCompanyMemberWidget(int mode, const QString &phone,
                                               const QString &userName, const QString &companyName,
                                               const QString &companyAdmin, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AddCompanyMemberWidget)
    , m_mode(mode)
    , m_phone(phone)
    , m_userName(userName)
    , m_sms(new SmsVerification({ QObject::tr("hasMaximumCodesTodayTryAgainTomorrow"),
                                  QObject::tr("phoneNumError"),
                                  QObject::tr("currentNetCannotUsed") },
                                this))
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/lumex.png")));
    // An accepted close deletes the object, so create it with new and let no one hold a plain
    // pointer to it past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a native frame there is no system title bar to drag or close by; the mouse handlers
    // at the end and btnClose take over those jobs.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    ui->backWidget->setTitleHeight(kWizardTitleBand);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(QObject::tr("close"));
    ui->macMinMaxWidget->hide();

    m_notice = new NoticeWidgetWithIcon(ui->backWidget);
    m_notice->hide();
    m_notice->setNoticeSize(260, 50);
    m_notice->setFontSize(12, 12);
    // The validator matches the whole text, so a letter is refused as it is typed. An empty field
    // counts as unfinished input, not as wrong, which lets the user clear it. The length is left
    // to onAddMember.
    ui->memberPhoneNumLineEdit->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("[0-9]+$"), Qt::CaseSensitive, QRegExp::RegExp),
        ui->memberPhoneNumLineEdit));
    // Not the edits' maxLength, which can keep half of an emoji at the limit.
    EditLengthGuard::apply(ui->verifyPhoneNumLineEdit, kWizardSmsCodeLength);
    // The password and enterprise code edits get no guard here; their upper limits of 20 are
    // tested when Next is clicked.
    EditLengthGuard::apply(ui->companyNameLineEdit, kWizardCompanyNameLimit);
    EditLengthGuard::apply(ui->memberPhoneNumLineEdit, kWizardPhoneLength);
    EditLengthGuard::apply(ui->memberNameLineEdit, kWizardMemberNameLimit);

    // Order matters: initMode comes after the connections and after m_notice exists, because in
    // mode 0 it already requests an SMS code, and the signals that follow need their slots and the
    // notice widget in place.
    initControls();
    initStyles();
    initConnections();
    initMode(companyName, companyAdmin);
    CommonFun::scaleWidgetByDpi(this);
}

AddCompanyMemberWidget::~AddCompanyMemberWidget()
{
    // The generated Ui object is a plain class outside Qt's parent tree, so nothing else frees it;
    // the widgets it points to belong to that tree.
    delete ui;
}

void AddCompanyMemberWidget::initControls()
{
    QFont glyphs = CommonFun::getIconFont();
    // Gives a widget the icon font at a DPI-scaled size and sets its glyph. QWidget has no
    // setText, hence the casts; a widget that is neither label nor button gets the font alone. The
    // one captured font is resized on each call, which is harmless because setFont stores its own
    // copy.
    const auto glyph = [&glyphs](QWidget *widget, QChar code, int px) {
        glyphs.setPixelSize(CommonFun::scaleByDpi(px));
        widget->setFont(glyphs);
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(QString(code));
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setText(QString(code));
    };
    for (QLabel *icon : { ui->label_18, ui->label_13, ui->label_23, ui->label_5 })
        glyph(icon, QChar(0xE637), 14);
    glyph(ui->label_6, QChar(0xE602), 14);
    glyph(ui->btnShowPassword, kWizardEyeClosed, 16);
    glyph(ui->label_7, QChar(0xF65A), 64);
    glyph(ui->label_29, QChar(0xF65A), 15);
    glyph(ui->label_30, QChar(0xF6ED), 5);
    glyph(ui->label_35, QChar(0xF636), 58);
    ui->label_7->setStyleSheet(QStringLiteral("color:#34BB9C;"));
    ui->label_29->setStyleSheet(QStringLiteral("color:#34BB9C;"));
    ui->label_30->setStyleSheet(QStringLiteral("color:#D8D8D8;"));
    ui->label_35->setStyleSheet(QStringLiteral("color:#34BB9C;"));

    // Hidden while there is nothing to reveal; the first change in the password edit shows it, and
    // it then stays.
    ui->btnShowPassword->hide();
    // Must agree with the closed-eye glyph set above, since onShowPassword reads the echo mode to
    // decide which way to toggle.
    ui->setPasswordLineEdit->setEchoMode(QLineEdit::Password);
    ui->btnFillCompanyBack->setIconText(QString(QChar(0xE63A)), QObject::tr("return"), 2);
    // The path is relative, so it resolves against the process's working directory. The picture is
    // stretched to exactly 190 by 170, whatever its proportions.
    ui->label_3->setPixmap(
        QPixmap(QStringLiteral("Resources/images/LoginWindow/addCompany.png"))
            .scaled(190, 170, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    // Numbers, names and administrators come from the user or the service.
    for (QLabel *text : { ui->label_16, ui->lblSetPasswordPhoneNum, ui->label_17, ui->label_24,
                          ui->label_25, ui->label_37 })
        text->setTextFormat(Qt::PlainText);
}

void AddCompanyMemberWidget::initStyles()
{
    // A bare declaration without a selector, so it can be joined only with other bare
    // declarations; the sheets that use selectors, such as edit and action, name the font family
    // inside their own braces.
    const QString font = QStringLiteral("font-family:'微软雅黑';");
    const QString edit = QStringLiteral(
        "QLineEdit{font-size: 12px;font-family:'microsoft yahei';border:none;}");
    for (QLineEdit *line : { ui->verifyPhoneNumLineEdit, ui->setPasswordLineEdit,
                             ui->companyNameLineEdit, ui->memberPhoneNumLineEdit,
                             ui->memberNameLineEdit, ui->enterCompanyCodeLineEdit })
        line->setStyleSheet(edit);
    const QString pageTitle = font + QStringLiteral("font-size:16px;color:#000000;");
    for (QLabel *title : { ui->label_15, ui->label_11, ui->label_21, ui->label, ui->label_4,
                           ui->label_8, ui->label_12, ui->label_27, ui->label_31, ui->label_33 })
        title->setStyleSheet(pageTitle);
    ui->label_36->setStyleSheet(font + QStringLiteral("font-size:16px;color:#34BB9C;"));
    ui->label_10->setStyleSheet(font + QStringLiteral("font-size:14px;color:#333333;"));
    const QString hint = font + QStringLiteral("font-size:12px;color:#999999;");
    for (QLabel *text : { ui->label_16, ui->lblRegainTime, ui->lblSetPasswordPhoneNum, ui->label_14,
                          ui->label_22, ui->label_2, ui->label_9, ui->label_17, ui->label_25,
                          ui->label_28, ui->label_32, ui->label_34, ui->label_37, ui->label_38 })
        text->setStyleSheet(hint);
    ui->label_24->setStyleSheet(font + QStringLiteral("font-size:14px;color:#34BB9C;"));

    // The disabled rule draws the same green at 40 percent opacity, so setEnabled(false) is all
    // the other methods need to make a button look inactive.
    const QString action = QStringLiteral(
        "QPushButton{font-family:'微软雅黑';font-size:14px;color:#ffffff;background-color:#34BB9C;"
        "border:none;border-radius:4px;}QPushButton:disabled{background-color:rgba(52,187,156,0.40);}");
    for (QPushButton *button : { ui->btnVerifyPhoneNumNext, ui->btnSetPasswordNext,
                                 ui->btnFillCompanyNext, ui->btnAddMember1, ui->btnAddMember2,
                                 ui->btnContinueToAdd, ui->btnToAuditNext,
                                 ui->btnEnterCompanyCodeNext, ui->btnAuditStatusNext,
                                 ui->btnJoinSuccessNext })
        button->setStyleSheet(action);
    ui->btnRegainVerifyCode->setStyleSheet(
        font + QStringLiteral("font-size:12px;color:#34BB9C;background-color:#ffffff;border:none;"));
    ui->btnLaterOnAdd->setStyleSheet(
        font + QStringLiteral("font-size:12px;color:#999999;background-color:#ffffff;border:none;"));
    ui->btnFinishAdding->setStyleSheet(
        font
        + QStringLiteral("font-size:14px;color:#7A8499;background-color:#F2F3F5;"
                         "border:1px solid #CBCBCB;border-radius:4px;"));
    for (QFrame *rule : { ui->line_4, ui->line_3, ui->line_6, ui->line, ui->line_2, ui->line_7 })
        rule->setStyleSheet(QStringLiteral("border:none;border-top:1px solid #E1E2E1;"));
    // The id selector keeps the border on widget_11 itself; a bare declaration would be inherited
    // by the widgets inside it and frame them too.
    ui->widget_11->setStyleSheet(
        QStringLiteral("QWidget#widget_11{border:1px solid #E1E2E1; border-radius:5px;}"));
    ui->label_26->setStyleSheet(
        font
        + QStringLiteral("font-size:12px;color:#9B9B9B;background-color:#EBEBEB;"
                         "border:1px solid #E1E2E1;border-radius:2px;"));
}

void AddCompanyMemberWidget::initConnections()
{
    // Queued on purpose: closeEvent emits this signal while a close is still being handled, and a
    // direct call would enter close() again from inside it. Queued, slot_close runs once control
    // is back in the event loop.
    connect(this, &AddCompanyMemberWidget::signal_closeWidget, this,
            &AddCompanyMemberWidget::slot_close, Qt::QueuedConnection);
    // Clears the guard first, so closeEvent accepts at once; the buttons wired straight to
    // QWidget::close take the two-pass way instead.
    const auto closeNow = [this] {
        m_closeGuard = false;
        close();
    };
    connect(ui->btnClose, &CIconButtonEx::clicked, this, closeNow);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, closeNow);

    connect(ui->verifyPhoneNumLineEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { ui->btnVerifyPhoneNumNext->setEnabled(!text.isEmpty()); });
    connect(ui->btnVerifyPhoneNumNext, &QPushButton::clicked, this,
            &AddCompanyMemberWidget::onVerifyPhoneNumNext);
    connect(ui->btnRegainVerifyCode, &QPushButton::clicked, this,
            &AddCompanyMemberWidget::requestSmsCode);
    connect(ui->setPasswordLineEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        ui->btnSetPasswordNext->setEnabled(!text.isEmpty());
        ui->btnShowPassword->show();
    });
    connect(ui->btnShowPassword, &QPushButton::clicked, this, &AddCompanyMemberWidget::onShowPassword);
    connect(ui->btnSetPasswordNext, &QPushButton::clicked, this,
            &AddCompanyMemberWidget::onSetPasswordNext);
    connect(ui->btnFillCompanyBack, &CPushButtonIconEx::clicked, this,
            [this] { showPage(ui->setPasswordPage); });
    // Three characters leave the button off and four turn it on; the upper limit of 50 is held by
    // the length guard on the edit.
    connect(ui->companyNameLineEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        ui->btnFillCompanyNext->setEnabled(text.size() >= kWizardMinimumCode);
    });
    connect(ui->btnFillCompanyNext, &QPushButton::clicked, this,
            &AddCompanyMemberWidget::onFillCompanyNext);
    connect(ui->btnAddMember1, &QPushButton::clicked, this, [this] { showPage(ui->addMember2Page); });
    connect(ui->btnLaterOnAdd, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->memberPhoneNumLineEdit, &QLineEdit::textChanged, this,
            [this] { updateAddMemberButton(false); });
    connect(ui->memberNameLineEdit, &QLineEdit::textChanged, this,
            [this] { updateAddMemberButton(true); });
    connect(ui->btnAddMember2, &QPushButton::clicked, this, &AddCompanyMemberWidget::onAddMember);
    // The reply to the last member left the button enabled. Clearing the edits fires textChanged,
    // and with both empty updateAddMemberButton turns it off again before the page is shown.
    connect(ui->btnContinueToAdd, &QPushButton::clicked, this, [this] {
        ui->memberPhoneNumLineEdit->clear();
        ui->memberNameLineEdit->clear();
        showPage(ui->addMember2Page);
    });
    connect(ui->btnFinishAdding, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->enterCompanyCodeLineEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        ui->btnEnterCompanyCodeNext->setEnabled(text.size() >= kWizardMinimumCode);
    });
    connect(ui->btnEnterCompanyCodeNext, &QPushButton::clicked, this,
            &AddCompanyMemberWidget::onEnterCompanyCodeNext);
    connect(ui->btnAuditStatusNext, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->btnJoinSuccessNext, &QPushButton::clicked, this,
            &AddCompanyMemberWidget::onJoinSuccessNext);
    connect(ui->btnToAuditNext, &QPushButton::clicked, this, &QWidget::close);

    connect(m_sms, &SmsVerification::countdownChanged, this, &AddCompanyMemberWidget::onSmsCountdown);
    // Also the way back from the captcha page, should the code have been sent by another route
    // than slot_captchaPlatformToken.
    connect(m_sms, &SmsVerification::codeSent, this, [this] { showPage(ui->verifyPhoneNumPage); });
    // The service may want a captcha before it sends a code. The page is switched first, then the
    // ticket is requested; the answer arrives in slot_captchaPlatformToken or
    // slot_captchaPlatformCancel.
    connect(m_sms, &SmsVerification::captchaWanted, this, [this] {
        showPage(ui->verifyImagePage);
        ui->captchaPlatformWidget->getVerifyCodeTicket(0);
    });
    connect(m_sms, &SmsVerification::noticeWanted, this,
            [this](const QString &text) { showNotice(text, kWizardServiceDy); });
    connect(m_sms, &SmsVerification::codeChecked, this, &AddCompanyMemberWidget::onSmsCodeChecked);
    connect(ui->captchaPlatformWidget, &CaptchaPlatformWidget::signal_captchaPlatformToken, this,
            &AddCompanyMemberWidget::slot_captchaPlatformToken);
    connect(ui->captchaPlatformWidget, &CaptchaPlatformWidget::signal_cancelToken, this,
            &AddCompanyMemberWidget::slot_captchaPlatformCancel);
}

// Sets the title and texts for the mode and shows its first page. Runs inside the constructor, so
// in mode 0 the SMS request goes out before the opener has shown the window.
void AddCompanyMemberWidget::initMode(const QString &companyName, const QString &companyAdmin)
{
    QString title;
    switch (m_mode) {
    case 0:
        title = QObject::tr("registerEnterprise");
        ui->label_16->setText(QObject::tr("enterVerifiyCodeandValidfivemin").arg(m_phone));
        ui->lblSetPasswordPhoneNum->setText(QObject::tr("setPasswordForlumexAccount").arg(m_phone));
        showPage(ui->verifyPhoneNumPage);
        requestSmsCode();
        break;
    case 1:
        title = QObject::tr("addTeamMember");
        ui->label_2->setText(QObject::tr("getAllPartenersToLumexs"));
        ui->label_9->setText(QObject::tr("downloadTheLinkInMessage"));
        // Both member edits start empty, and updateAddMemberButton runs only on a text change, so
        // the starting state has to be set by hand.
        ui->btnAddMember2->setEnabled(false);
        showPage(ui->addMember1Page);
        break;
    case 2:
        title = QObject::tr("joinCompany");
        ui->label_17->setText(QObject::tr("hasJoinedAndCanenter").arg(m_phone));
        ui->label_24->setText(companyName);
        ui->label_25->setText(companyAdmin);
        showPage(ui->toAuditPage);
        break;
    default:
        title = QObject::tr("joinCompany");
        ui->lblSetPasswordPhoneNum->setText(QObject::tr("passwordUsedWhenAfterJoinCompany"));
        showPage(ui->setPasswordPage);
        break;
    }
    setWindowTitle(title);
    ui->label_10->setText(title);
}

void AddCompanyMemberWidget::showPage(QWidget *page)
{
    ui->stackedWidget->setCurrentWidget(page);
}

// The SMS check (register mode) ---------------------------------------------------

void AddCompanyMemberWidget::requestSmsCode()
{
    // Swaps the resend button for the countdown label until onSmsCountdown swaps them back.
    // Clearing the old code also turns Next off through textChanged, so a code from an earlier
    // message is not left ready to send.
    ui->lblRegainTime->show();
    ui->btnRegainVerifyCode->hide();
    ui->verifyPhoneNumLineEdit->clear();
    m_sms->requestCode(m_phone);
}

void AddCompanyMemberWidget::onSmsCountdown(int secondsLeft)
{
    ui->lblRegainTime->setText(QObject::tr("getVerifiyCodeAgaininSeconds").arg(secondsLeft));
    // At 1 the label still shows; at 0 it gives way to the resend button.
    if (secondsLeft < 1) {
        ui->lblRegainTime->hide();
        ui->btnRegainVerifyCode->show();
    }
}

void AddCompanyMemberWidget::slot_captchaPlatformToken(QString strUUID, QString strToken, int)
{
    // Returns to the code page before asking again, this time with the captcha's id and token
    // beside the phone number.
    showPage(ui->verifyPhoneNumPage);
    m_sms->requestCodeWithToken(m_phone, strUUID, strToken);
}

void AddCompanyMemberWidget::slot_captchaPlatformCancel(int)
{
    showPage(ui->verifyPhoneNumPage);
}

void AddCompanyMemberWidget::onVerifyPhoneNumNext()
{
    // A false return means the check was not started, so no codeChecked will follow and the button
    // must stay enabled. On true the verdict comes later in onSmsCodeChecked.
    if (!m_sms->checkCode(m_phone, ui->verifyPhoneNumLineEdit->text())) {
        showNotice(QObject::tr("verifyCodeErrorInputAgain"), kWizardInputDy);
        return;
    }
    ui->btnVerifyPhoneNumNext->setEnabled(false);
}

void AddCompanyMemberWidget::onSmsCodeChecked(bool accepted)
{
    // Done before the verdict is looked at, so a refused code can be corrected and sent again.
    ui->btnVerifyPhoneNumNext->setEnabled(true);
    if (!accepted) {
        showNotice(QObject::tr("verifiyCodeIncorrecTorExpired"), kWizardServiceDy);
        return;
    }
    ui->setPasswordLineEdit->clear();
    // Needed although textChanged drives this button: clear() on an already empty edit emits no
    // signal.
    ui->btnSetPasswordNext->setEnabled(false);
    showPage(ui->setPasswordPage);
}

// The password ----------------------------------------------------------------------

bool AddCompanyMemberWidget::checkPasswordRule(const QString &password)
{
    // Exactly the whole text: "$" alone would let a final line feed through.
    static const QRegularExpression allowed(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-zA-Z!$#%@&*-_]{6,20}")));
    if (!allowed.match(password).hasMatch())
        return false;
    // The last set is narrower than the allowed characters: "." passes the first test but counts
    // as no kind. So "abc.123" has two kinds and fails, while "Abc.123" has three and passes.
    static const QRegularExpression kinds[] = {
        QRegularExpression(QStringLiteral("[0-9]")),
        QRegularExpression(QStringLiteral("[a-z]")),
        QRegularExpression(QStringLiteral("[A-Z]")),
        QRegularExpression(QStringLiteral("[_!$#%@&*-]")),
    };
    int present = 0;
    for (const QRegularExpression &kind : kinds) {
        if (kind.match(password).hasMatch())
            ++present;
    }
    // For example, "abcd1234" has lower case and digits, 2 kinds, and is refused; "Abcd1234" has 3
    // and is accepted.
    return present >= 3;
}

void AddCompanyMemberWidget::onShowPassword()
{
    // Read before the mode changes, so both lines below work from the old state: a hidden password
    // becomes Normal with the open eye. The glyph shows the current state, not what a click will
    // do.
    const bool hidden = ui->setPasswordLineEdit->echoMode() == QLineEdit::Password;
    ui->setPasswordLineEdit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    ui->btnShowPassword->setText(QString(hidden ? kWizardEyeOpen : kWizardEyeClosed));
}

void AddCompanyMemberWidget::onSetPasswordNext()
{
    if (!checkPasswordRule(ui->setPasswordLineEdit->text())) {
        showNotice(QObject::tr("passwordUnmatchRule"), kWizardInputDy);
        return;
    }
    // The password is not copied anywhere; the next step reads it from the edit. Mode 3 goes on to
    // the enterprise code, registration to the company name.
    showPage(m_mode == 3 ? ui->enterCompanyCodePage : ui->fillCompanyPage);
}

// Registration -----------------------------------------------------------------------

void AddCompanyMemberWidget::onFillCompanyNext()
{
    // An empty result means encryption failed. Nothing is sent then, and the button is still
    // enabled for another try.
    const std::optional<QString> cipher = CommonFun::rsaEncryptByEnv(ui->setPasswordLineEdit->text());
    if (!cipher) {
        showNotice(QObject::tr("serverexception"), kWizardServiceDy);
        return;
    }
    ui->btnFillCompanyNext->setEnabled(false);
    RegisterAccountRequest request;
    request.mobile = m_phone;
    request.userName = m_userName;
    // Percent-encoding leaves only ASCII letters, digits and "-._~" unescaped, so characters such
    // as "+" or "=" survive in a URL or form. The result is pure ASCII, which makes fromLatin1
    // lossless.
    request.encryptPassword = QString::fromLatin1(QUrl::toPercentEncoding(*cipher));
    request.operationCode = m_sms->operationCode();
    request.companyName = ui->companyNameLineEdit->text();
    request.deviceNo = CommonFun::getMacAddress();
    request.deviceDesc = request.deviceNo;
    // Connected before the request starts so that no reply is missed. With this as the receiver,
    // Qt drops the connection when the wizard is deleted, and a late reply cannot reach a dead
    // object.
    auto *client = new HttpRegisterAccount;
    connect(client, &HttpRegisterAccount::signal_OnRequestFinish, this,
            &AddCompanyMemberWidget::slot_registerAccountFinish);
    client->registerAccount(request);
}

void AddCompanyMemberWidget::slot_registerAccountFinish(int iCode, RegisterAccountResult result)
{
    ui->btnFillCompanyNext->setEnabled(true);
    if (iCode == 0) {
        // Emitted before close(), while the edit still holds the password. The other outcomes keep
        // the wizard open with all input, so the user can retry.
        emit signal_loginAgain(result.companyCode, result.account, ui->setPasswordLineEdit->text());
        close();
    } else if (iCode == 1) {
        showNotice(QObject::tr("operationExpiredLogoutAndRegisterAgain"), kWizardServiceDy);
    } else {
        showNotice(QObject::tr("serverexception"), kWizardServiceDy);
    }
}

// Adding members ---------------------------------------------------------------------

void AddCompanyMemberWidget::updateAddMemberButton(bool nameChanged)
{
    // Example: a phone typed with no name leaves the button off; adding a name turns it on;
    // erasing the phone turns it off. A name typed first turns it on alone, and onAddMember then
    // refuses the missing phone.
    const bool phone = !ui->memberPhoneNumLineEdit->text().isEmpty();
    const bool name = !ui->memberNameLineEdit->text().isEmpty();
    // A typed phone wants a name too; a typed name enables with either.
    ui->btnAddMember2->setEnabled(nameChanged ? (phone || name) : (phone && name));
}

void AddCompanyMemberWidget::onAddMember()
{
    const QString phone = ui->memberPhoneNumLineEdit->text();
    // Mainland Chinese mobile numbers have 11 digits and begin with 1. That the characters are
    // digits is left to the edit's validator.
    if (phone.size() != kWizardPhoneLength || !phone.startsWith(QLatin1Char('1'))) {
        showNotice(QObject::tr("inputPhoneNumberError"), kWizardInputDy);
        return;
    }
    const QString name = ui->memberNameLineEdit->text();
    // size() counts UTF-16 units: a single Chinese character is 1 and too short, while an emoji
    // outside the basic plane already counts as 2.
    if (name.size() < 2 || name.size() > kWizardMemberNameLimit) {
        showNotice(QObject::tr("inputRealName"), kWizardInputDy);
        return;
    }
    ui->btnAddMember2->setEnabled(false);
    auto *client = new HttpAddEmployee;
    connect(client, &HttpAddEmployee::signal_OnRequestFinish, this,
            &AddCompanyMemberWidget::slot_addEmployeeFinish);
    client->addEmployee(phone, name);
}

void AddCompanyMemberWidget::slot_addEmployeeFinish(int iCode)
{
    // Placed ahead of the switch because each case returns on its own.
    ui->btnAddMember2->setEnabled(true);
    switch (iCode) {
    case 0:
        // The edits keep the added member's data until btnContinueToAdd clears them.
        showPage(ui->addSuccessPage);
        return;
    case 1:
        showNotice(QObject::tr("requestParamError"), kWizardInputDy);
        return;
    case 2:
        showNotice(QObject::tr("onlyAdminCanAddMember"), kWizardInputDy);
        return;
    case 3:
        showNotice(QObject::tr("phoneNumAlreadyRegistered"), kWizardInputDy);
        return;
    case 4:
        showNotice(QObject::tr("beyondEnterpriseSize"), kWizardInputDy);
        return;
    // Must differ from the service codes 0 to 4 above, or the switch would not compile.
    case HttpAddEmployee::kFailureCode:
        // No answer came: the network, not the user's rights, is at fault.
        showNotice(QObject::tr("currentNetCannotUsed"), kWizardInputDy);
        return;
    default:
        showNotice(QObject::tr("addMemberExceptionTryAgain"), kWizardInputDy);
        return;
    }
}

// Joining ------------------------------------------------------------------------------

void AddCompanyMemberWidget::onEnterCompanyCodeNext()
{
    const QString code = ui->enterCompanyCodeLineEdit->text();
    if (code.size() < kWizardMinimumCode || code.size() > kWizardMaximumCode) {
        showNotice(QObject::tr("inputRealName"), kWizardInputDy, kWizardCodeNoticeSeconds);
        return;
    }
    ui->btnEnterCompanyCodeNext->setEnabled(false);
    auto *client = new HttpGetCompanyInfoByInviteCode;
    connect(client, &HttpGetCompanyInfoByInviteCode::signal_OnRequestFinish, this,
            &AddCompanyMemberWidget::slot_getCompanyInfoByInviteCodeFinish);
    client->getCompanyInfo(code);
}

void AddCompanyMemberWidget::slot_getCompanyInfoByInviteCodeFinish(bool bSuccess, int iCode,
                                                                    QString strCompanyName)
{
    // The wizard may be closed and deleted while a prompt below is open.
    QPointer<AddCompanyMemberWidget> self(this);
    // iCode is looked at only when the request itself succeeded; a failed one is reported as a
    // network problem whatever the code says.
    if (bSuccess && iCode == 0) {
        // Filled now because the join reply brings a user id but no company name, and the name is
        // not stored elsewhere.
        ui->label_37->setText(QObject::tr("youHaveJoined").arg(strCompanyName));
        // No parent, on purpose: as a child of the wizard the dialog would be destroyed with it
        // during exec(), and the delete below would free it twice.
        auto *confirm = new BaseDialogEx(
            nullptr, QObject::tr("tip"), QObject::tr("youAreApplyingSureToSubmit").arg(strCompanyName),
            180, 12, 0);
        // The name comes from the service, and a QLabel by default renders text that looks like
        // markup. The label is found by its object name; if that name changes, the format is
        // silently left as it was.
        if (auto *content = confirm->findChild<QLabel *>(QStringLiteral("m_labContent")))
            content->setTextFormat(Qt::PlainText);
        // The join starts from this signal, not from the result of exec(), which is ignored.
        connect(confirm, &BaseDialogEx::signal_OkBtnClicked, this,
                &AddCompanyMemberWidget::slot_ensureJoinCompany);
        // Runs a nested event loop: replies, timers and a queued slot_close are still delivered
        // while the dialog is open.
        confirm->exec();
        delete confirm;
    } else if (!bSuccess) {
        runTip(QObject::tr("netAccessFailAndCheck"));
    } else if (iCode == 2) {
        runTip(QStringLiteral("企业码错误，请联系企业管理员确认！"));
    } else if (iCode == 3) {
        runTip(QStringLiteral("企业码已过期，请联系企业管理员重新获取！"));
    } else {
        runTip(QObject::tr("systemExceptionTryAgainLater"));
    }
    // Once the object is gone even reading ui is invalid, so anything added after the prompts
    // belongs under this check.
    if (self)
        ui->btnEnterCompanyCodeNext->setEnabled(true);
}

void AddCompanyMemberWidget::slot_ensureJoinCompany()
{
    // Password and code are read from their edits on pages already left, so neither may be cleared
    // before the join is sent.
    const std::optional<QString> cipher = CommonFun::rsaEncryptByEnv(ui->setPasswordLineEdit->text());
    if (!cipher) {
        showNotice(QObject::tr("serverexception"), kWizardServiceDy);
        return;
    }
    auto *client = new HttpJoinCompany;
    connect(client, &HttpJoinCompany::signal_OnRequestFinish, this,
            &AddCompanyMemberWidget::slot_joinCompanyFinish);
    client->joinCompany(ui->enterCompanyCodeLineEdit->text(),
                        QString::fromLatin1(QUrl::toPercentEncoding(*cipher)));
}

void AddCompanyMemberWidget::slot_joinCompanyFinish(bool bSuccess, int iCode, QString strUserId)
{
    if (!bSuccess) {
        runTip(QObject::tr("currentNetCannotUsed"));
        return;
    }
    switch (iCode) {
    case 0:
        // Kept for onJoinSuccessNext, which sends it as the account name when the user clicks on.
        m_userId = strUserId;
        showPage(ui->joinSuccessPage);
        return;
    case 1:
        // The application awaits approval: no user id is kept and no login follows, and the page's
        // button just closes the wizard.
        showPage(ui->auditStatusPage);
        return;
    case 2:
        runTip(QObject::tr("codeIsWrongPleaseContactAdministrator"));
        return;
    case 3:
        runTip(QObject::tr("codeHasExpiredPleaseContactAdministrator"));
        return;
    case 4:
        runTip(QObject::tr("youHaveAlreadyJoinedTheCompany"));
        return;
    case 5:
        runTip(QObject::tr("operationExpiredLogoutAndRegisterAgain"));
        return;
    case 7:
        runTip(QObject::tr("theNumberOfCompaniesIsFull"));
        return;
    // Takes any code without a case of its own, 6 among them.
    default:
        runTip(QObject::tr("serverexception"));
        return;
    }
}

void AddCompanyMemberWidget::onJoinSuccessNext()
{
    // The account here is the user id from the join reply, whereas registration passes the company
    // code and account it received.
    emit signal_loginAgain(QString(), m_userId, ui->setPasswordLineEdit->text());
    close();
}

// Notices, tips, closing, dragging ---------------------------------------------------

void AddCompanyMemberWidget::showNotice(const QString &text, int dy, int seconds)
{
    m_notice->setNoticeInfo(QString(kWizardNoticeGlyph), text, seconds, false);
    // pos() is relative to the parent of widget_3, so mapping it through backWidget is right only
    // while backWidget is that parent.
    const QPoint corner = ui->widget_3->pos()
        + QPoint(CommonFun::scaleByDpi(20), CommonFun::scaleByDpi(dy));
    m_notice->move(ui->backWidget->mapToGlobal(corner));
    m_notice->showNotice();
}

void AddCompanyMemberWidget::runTip(const QString &message)
{
    auto *tip = new BaseDialogEx(nullptr, QObject::tr("tip"), message, 180, 4, 0);
    if (auto *content = tip->findChild<QLabel *>(QStringLiteral("m_labContent")))
        content->setTextFormat(Qt::PlainText);
    // Blocks in a nested event loop during which the wizard itself may be deleted. The tip has no
    // parent and so outlives it, but a caller must not touch members afterwards without a check;
    // slot_joinCompanyFinish returns straight away.
    tip->exec();
    delete tip;
}

void AddCompanyMemberWidget::slot_close()
{
    m_closeGuard = false;
    close();
}

void AddCompanyMemberWidget::closeEvent(QCloseEvent *event)
{
    // First pass: the event is ignored, close() returns false and the window stays. The queued
    // slot_close then clears the guard and closes again, and this second pass reaches the base
    // class. The guard is not set again after that.
    if (m_closeGuard) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    QWidget::closeEvent(event);
}

void AddCompanyMemberWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The area is built at each press, so it follows the current size: the full window width by
    // the height of backWidget. Coming after the base handler, which ignores the event, m_drag has
    // the last word on accepting it.
    m_drag.press(this, event, QRect(0, 0, width(), ui->backWidget->height()));
}

void AddCompanyMemberWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag ends before the base handler sees the release.
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void AddCompanyMemberWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}
