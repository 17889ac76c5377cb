/*
 * Checks three password fields, posts the change as a form and turns the reply into a closed
 * dialog, a tip or a prompt. Typing goes through updateOkButton(), which sets OK and hides the
 * tips; leaving a field may raise that field's tip. OK leads through checkNewPassword() to
 * requestChangePassword(), and the answer comes back to slot_httpRequestResult(). m_requestRunning
 * ties the two ends: it admits one request at a time, so m_startTime and m_monitor belong to the
 * reply being handled.
 */
#include "passwordchang.h"
#include "ui_passwordchang.h"

#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "monitor/cmonitorloggeraccess.h"
#include "basedialogex.h"
#include "settings/usersettingdata.h"

#include <QDateTime>
#include <QIcon>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QUrl>

#include <json/json.h>

namespace {

const int kPasswordTitleBand = 200;
const int kPasswordCloseGlyphPx = 12;
const int kPasswordCloseStyle = 3;
const int kPromptPageKind = 180;
const int kPromptButtons = 6;
// Counted in QString units: five characters bring the format tip when a field is left, six do not.
const int kMinimumPasswordLength = 6;

// What the reply's "code" member says, when it says something usable: a
// number read as int, a boolean as 0 or 1, absent or null as 0.
bool readReplyCode(const Json::Value &root, int *code)
{
    // Reading an absent member through a const Json::Value gives null and adds nothing to the
    // reply. The root must be an object or null, so the caller tests isAnswered() first.
    const Json::Value &value = root["code"];
    // Whole numbers in range go through isInt(); the isDouble() branch takes the fractions. So 1
    // and 1.0 give 1, 1.9 is cut to 1, and 3000000000 or the string "1" returns false with *code
    // untouched.
    if (value.isNull()) {
        *code = 0;
    } else if (value.isBool()) {
        *code = value.asBool() ? 1 : 0;
    } else if (value.isInt()) {
        *code = value.asInt();
    } else if (value.isDouble() && value.asDouble() >= INT_MIN && value.asDouble() <= INT_MAX) {
        *code = static_cast<int>(value.asDouble());
    } else {
        return false;
    }
    return true;
}

} // namespace

CPassWordChang::CPassWordChang(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CPassWordChang)
    , m_labelStyle(QStringLiteral("QLabel{font: %1px %2;color: rgba(%3, %4);}"))
{
    // Queued connections can carry the reply pointer only if its type is registered.
    qRegisterMetaType<QNetworkReply *>("QNetworkReply*");
    ui->setupUi(this);
    applyFormPlaceholders();
    initDialog();
    initConnections();
    ui->LineEditCurPassWord->clear();
    ui->LineEditNewPassWord->clear();
    ui->LineEditConfigPassWord->clear();
    showTip(0);
    ui->btnOK->setEnabled(false);
    ui->LineEditConfigPassWord->setFocus();
    ui->LineEditCurPassWord->installEventFilter(this);
    CommonFun::scaleWidgetByDpi(this);
}

CPassWordChang::~CPassWordChang()
{
    // The fields lose the focus as they go; nothing of this dialog may answer.
    ui->LineEditCurPassWord->removeEventFilter(this);
    for (CLineEditEx *field :
         {ui->LineEditCurPassWord, ui->LineEditNewPassWord, ui->LineEditConfigPassWord})
        disconnect(field, nullptr, this, nullptr);
    // Frees only the struct of pointers. The widgets are children of this dialog and die later, in
    // QWidget's destructor, so a slot run from there would read a freed ui; hence the disconnects
    // first.
    delete ui;
}

CPassWordChang *CPassWordChang::instance()
{
    // Held by pointer and without a parent, so it outlives each use, and closing it merely hides
    // it. Text typed before is still there at the next show unless resetInput() runs.
    static CPassWordChang *dialog = new CPassWordChang(nullptr);
    return dialog;
}

void CPassWordChang::initDialog()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));

    // The tips wear the error style, the hint the quieter one.
    const QString family = tr("microsoftyahei");
    // arg(12) fills %1, then the three-string arg() fills %2 to %4 in one pass, giving a 12px font
    // of that family and the colour rgba(255,0,0, 255).
    const QString errorStyle = m_labelStyle.arg(12).arg(family, QStringLiteral("255,0,0"),
                                                        QStringLiteral("255"));
    ui->lblCurTips->setStyleSheet(errorStyle);
    ui->lblNewTips->setStyleSheet(errorStyle);
    ui->lblConfigTips->setStyleSheet(errorStyle);
    ui->label_5->setStyleSheet(m_labelStyle.arg(11).arg(family, QStringLiteral("88,88,88"),
                                                       QStringLiteral("255")));

    ui->btnClose->setIconText(QString(QChar(0xE62C)), kPasswordCloseGlyphPx, kPasswordCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->widget->setTitleHeight(kPasswordTitleBand);

    for (CLineEditEx *field :
         {ui->LineEditCurPassWord, ui->LineEditNewPassWord, ui->LineEditConfigPassWord}) {
        field->setEchoMode(QLineEdit::Password);
        field->setFrame(false);
        field->setContextMenuPolicy(Qt::NoContextMenu);
    }
    ui->btnOK->setText(QCoreApplication::translate("CPassWordChang", "确定"));
    ui->btnCancel->setText(QCoreApplication::translate("CPassWordChang", "取消"));
}

void CPassWordChang::applyFormPlaceholders()
{
    ui->LineEditCurPassWord->setPlaceholderText(
        QCoreApplication::translate("CPassWordChang", "请输入原密码"));
    ui->LineEditNewPassWord->setPlaceholderText(
        QCoreApplication::translate("CPassWordChang", "请输入新密码"));
    ui->LineEditConfigPassWord->setPlaceholderText(
        QCoreApplication::translate("CPassWordChang", "请确认新密码"));
}

void CPassWordChang::initConnections()
{
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CPassWordChang::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &CPassWordChang::slot_close);
    connect(ui->btnOK, &PushButtonEx::clicked, this, &CPassWordChang::slot_OKBtnclicked);
    connect(ui->btnCancel, &PushButtonEx::clicked, this, &CPassWordChang::slot_CancelBtnclicked);
    connect(ui->LineEditCurPassWord, &CLineEditEx::textChanged, this,
            &CPassWordChang::slot_curPassWordChanged);
    connect(ui->LineEditNewPassWord, &CLineEditEx::textChanged, this,
            &CPassWordChang::slot_newPassWordChanged);
    connect(ui->LineEditConfigPassWord, &CLineEditEx::textChanged, this,
            &CPassWordChang::slot_configPassWordChanged);
    connect(ui->LineEditCurPassWord, &CLineEditEx::signal_foucsout, this,
            &CPassWordChang::slot_curPassWordFoucsOut);
    connect(ui->LineEditNewPassWord, &CLineEditEx::signal_foucsout, this,
            &CPassWordChang::slot_newPassWordFoucsOut);
    connect(ui->LineEditConfigPassWord, &CLineEditEx::signal_foucsout, this,
            &CPassWordChang::slot_configPassWordFoucsOut);
    connect(&m_session, &CHttpSession::finished, this, &CPassWordChang::slot_httpRequestResult);
}

void CPassWordChang::updateTexts()
{
    ui->label_4->setText(tr("changePwd"));
    ui->label->setText(tr("currPwd"));
    ui->label_2->setText(tr("newPwd"));
    ui->label_3->setText(tr("confirmPwd"));
    ui->label_5->setText(tr("passWordCharacter"));
    ui->LineEditCurPassWord->setPlaceholderText(tr("inputOriginalPwd"));
    ui->LineEditNewPassWord->setPlaceholderText(tr("inputNewPwd"));
    ui->LineEditConfigPassWord->setPlaceholderText(tr("confirmNewPwd"));
    ui->btnOK->setText(tr("sure"));
    ui->btnCancel->setText(tr("cancel"));
}

void CPassWordChang::resetInput()
{
    // Clearing a filled field runs updateOkButton() through textChanged, but an empty one emits
    // nothing, so the tips and OK are also set explicitly below. m_requestRunning is left alone: a
    // pending request still blocks OK until its reply.
    ui->LineEditCurPassWord->clear();
    ui->LineEditNewPassWord->clear();
    ui->LineEditConfigPassWord->clear();
    showTip(0);
    ui->btnOK->setEnabled(false);
    ui->LineEditConfigPassWord->setFocus();
}

void CPassWordChang::showTip(int which)
{
    ui->lblCurTips->setVisible(which == 1);
    ui->lblNewTips->setVisible(which == 2);
    ui->lblConfigTips->setVisible(which == 3);
}

void CPassWordChang::updateOkButton()
{
    // Three filled fields are not enough while a request runs: typing then must not enable OK
    // again.
    const bool filled = !ui->LineEditCurPassWord->text().isEmpty()
        && !ui->LineEditNewPassWord->text().isEmpty()
        && !ui->LineEditConfigPassWord->text().isEmpty();
    ui->btnOK->setEnabled(filled && !m_requestRunning);
    // An edit takes the old tip away, since it spoke of the earlier text. The reply handler calls
    // this method too, and so has to raise its own tip afterwards.
    showTip(0);
}

void CPassWordChang::slot_curPassWordChanged(const QString &)
{
    updateOkButton();
}

void CPassWordChang::slot_newPassWordChanged(const QString &)
{
    updateOkButton();
}

void CPassWordChang::slot_configPassWordChanged(const QString &)
{
    updateOkButton();
}

void CPassWordChang::slot_curPassWordFoucsOut()
{
    const int length = ui->LineEditCurPassWord->text().length();
    if (length == 0) {
        ui->lblCurTips->setText(tr("inputPwd"));
        showTip(1);
    } else if (length < kMinimumPasswordLength) {
        ui->lblCurTips->setText(tr("pwdFormatErrorAndInputAgain"));
        showTip(1);
    } else {
        // A good length hides this field's tip alone, so a tip under another field stays. Raising
        // one goes through showTip(), which hides the other two.
        ui->lblCurTips->hide();
    }
}

void CPassWordChang::slot_newPassWordFoucsOut()
{
    const int length = ui->LineEditNewPassWord->text().length();
    if (length == 0) {
        ui->lblNewTips->setText(tr("inputNewPwdWithStar"));
        showTip(2);
    } else if (length < kMinimumPasswordLength) {
        ui->lblNewTips->setText(tr("pwdFormatErrorAndInputAgain"));
        showTip(2);
    } else {
        ui->lblNewTips->hide();
    }
}

void CPassWordChang::slot_configPassWordFoucsOut()
{
    const int length = ui->LineEditConfigPassWord->text().length();
    if (length == 0) {
        ui->lblConfigTips->setText(tr("inputConfirmPwdWithStar"));
        showTip(3);
    } else if (length < kMinimumPasswordLength) {
        ui->lblConfigTips->setText(tr("pwdFormatErrorAndInputAgain"));
        showTip(3);
    } else {
        ui->lblConfigTips->hide();
    }
}

void CPassWordChang::slot_OKBtnclicked()
{
    // OK is disabled during a request, but this is a public slot that can also be called without
    // the button.
    if (m_requestRunning)
        return;
    if (!CommonFun::isConnected()) {
        runPrompt(tr("feedbackwithlaunch"));
        return;
    }
    if (checkNewPassword())
        requestChangePassword();
}

void CPassWordChang::slot_CancelBtnclicked()
{
    close();
}

void CPassWordChang::slot_close()
{
    close();
}

bool CPassWordChang::checkNewPassword()
{
    const QString current = ui->LineEditCurPassWord->text();
    const QString fresh = ui->LineEditNewPassWord->text();
    // Sameness is tested first: with abcdef in the first two fields and abcdeg in the third, the
    // tip appears under the new password and not under the confirmation.
    if (fresh == current) {
        ui->lblNewTips->setText(tr("newPwdIsSameToOriginalAndInputAgain"));
        showTip(2);
        return false;
    }
    if (fresh != ui->LineEditConfigPassWord->text()) {
        ui->lblConfigTips->setText(tr("twoInputPwdAndInputAgain"));
        showTip(3);
        return false;
    }
    return true;
}

void CPassWordChang::requestChangePassword()
{
    const QString url = getUrlCenterLoginChangepwd();
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    const QString userId = UserSettingData::instance()->strUserId;
    // Percent-encoding keeps a password's own & or = from ending its form field: a&b=c goes out as
    // a%26b%3Dc. The result is plain ASCII, so fromLatin1() loses nothing below.
    const QByteArray body = "userId=" + QUrl::toPercentEncoding(userId)
        + "&passwd=" + QUrl::toPercentEncoding(ui->LineEditCurPassWord->text())
        + "&newpass=" + QUrl::toPercentEncoding(ui->LineEditNewPassWord->text());

    m_startTime = HttpClientSupport::nowMs();
    m_monitor.beginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    m_monitor.url = url;
    // The monitor masks "passwd" and "newpass" before it keeps or sends it.
    m_monitor.requestBody = QString::fromLatin1(body);

    // Set before post(), so the flag is already up however soon finished() comes.
    m_requestRunning = true;
    ui->btnOK->setEnabled(false);
    m_session.post(request, QString::fromLatin1(body));
}

void CPassWordChang::slot_httpRequestResult(QNetworkReply *reply)
{
    IMLOG_DEBUG << "entry fun CPassWordChang::slot_httpRequestResult()";
    const HttpReplyReader reader(reply);
    bool idIsNumber = false;
    // A header that is missing or not a number leaves idIsNumber false and is ignored. A 0 passes,
    // while a 5 counts as a server failure below even when the transfer itself went well.
    const long successId = reply->rawHeader("code").toLong(&idIsNumber);

    // Both durations in ms and the body's size in bytes, as every client reports them.
    const QString elapsed = QString::number(HttpClientSupport::nowMs() - m_startTime);
    m_monitor.statusCode = QString::number(reader.status());
    m_monitor.elapsedMs = elapsed;
    m_monitor.length = elapsed;
    m_monitor.responseSize = QString::number(reader.body().size());
    // Reported before the error checks return, so failed requests give a sample too.
    CMonitorLoggerAccess::instance()->addHttpSample(m_monitor);
    m_monitor.clearAfterReport();
    reply->deleteLater();

    // The flag drops before updateOkButton(), which would otherwise leave OK disabled. Both come
    // before the results are shown: updateOkButton() would hide a tip raised earlier, and a prompt
    // blocks in its own event loop, where the dialog must already be usable again.
    m_requestRunning = false;
    updateOkButton();

    if (reader.networkError() == QNetworkReply::HostNotFoundError) {
        IMLOG_INFO
            << "networkError == QNetworkReply::HostNotFoundError";
        runPrompt(tr("connectservererror"));
        IMLOG_INFO << "Enter CPassWordChang::slot_query(): Login fail";
        return;
    }
    if (reader.networkError() != QNetworkReply::NoError || (idIsNumber && successId != 0)) {
        runPrompt(tr("serverexception"));
        return;
    }
    IMLOG_INFO
        << "networkError == QNetworkReply::NoError && successId == 0";

    int code = 0;
    // The || stops at a reply that is not answered, so the code is read from a usable root only.
    // An absent code reads as 0, matches none of the cases and ends in the last prompt.
    if (!reader.isAnswered() || !readReplyCode(reader.root(), &code)) {
        // Not JSON, not an object, or a code that is no number.
        runPrompt(tr("serverexception"));
    } else if (code == 1) {
        const FriendData self = MainEventProcess::getMyFriendData();
        MainEventProcess::sendEvent4245(self.card.employeeCode, ui->LineEditNewPassWord->text());
        close();
    } else if (code == -200) {
        ui->lblCurTips->setText(tr("userIsNotExist"));
        showTip(1);
    } else if (code == -300) {
        ui->lblCurTips->setText(tr("originalPwdErrorAndInputAgain"));
        showTip(1);
    } else if (code == -400) {
        ui->lblCurTips->setText(tr("asteriskServerInnerError"));
        showTip(1);
    } else {
        runPrompt(tr("serverexception"));
    }
    IMLOG_DEBUG << "exit fun CPassWordChang::slot_httpRequestResult()";
}

void CPassWordChang::runPrompt(const QString &message)
{
    auto *prompt = new BaseDialogEx(nullptr, tr("tip"), message, kPromptPageKind, kPromptButtons,
                                    0);
    // The caller waits here until the prompt is closed, while other events are still handled. The
    // prompt has no parent to delete it, so that is done by hand.
    prompt->exec();
    delete prompt;
}

bool CPassWordChang::eventFilter(QObject *watched, QEvent *event)
{
    // The same slot is also connected to signal_foucsout. Should both report one loss of focus,
    // the second run changes nothing, as the result depends on the text alone. The event is passed
    // on to the base, so the field still handles it.
    if (watched == ui->LineEditCurPassWord && event->type() == QEvent::FocusOut)
        slot_curPassWordFoucsOut();
    return QWidget::eventFilter(watched, event);
}

void CPassWordChang::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_drag.press(this, event, QRect(0, 0, width(), ui->widget->height()));
}

void CPassWordChang::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void CPassWordChang::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void CPassWordChang::showEvent(QShowEvent *)
{
}

void CPassWordChang::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi() puts the form's own texts back, so updateTexts() has to come last for
        // its labels, placeholders and button texts to remain.
        ui->retranslateUi(this);
        applyFormPlaceholders();
        updateTexts();
    }
}
