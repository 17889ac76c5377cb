/*
 * Styles and wires one input row built from the widgets of the generated form. The constructor
 * sets the styles, the code button's text and the connections; init then decides which parts show
 * and whether the edit hides its text. After that the owner works through thin setters, and user
 * actions come back as signals: button clicks are forwarded directly, while edits pass through
 * onTextChanged, which also governs the eye button.
 */
#include "inputbox.h"
#include "ui_inputbox.h"

#include "core/commonfun.h"
#include "editlengthguard.h"
#include "records/account/sysuidata.h"

#include <QIcon>
#include <QRegExpValidator>

namespace {

const QChar kEyeClosed(0xF66F);
const QChar kEyeOpen(0xF671);

} // namespace

InputBox::InputBox(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::InputBox)
{
    ui->setupUi(this);
    // Read once here and not again in this class, so a row that already exists does not follow a
    // later skin change by itself.
    const QString theme = CommonFun::getCurrentSkin().color4;
    ui->lineEdit->setStyleSheet(
        QStringLiteral("QLineEdit{font-size: 12px;font-family:'microsoft yahei';border:none;}"));
    ui->line->setStyleSheet(QStringLiteral("QFrame{border:1px solid #E1E2E1;}"));
    const QString glyphSheet = QStringLiteral("font-size:14px;border:none; color:#000000;");
    ui->lblLeft->setStyleSheet(glyphSheet);
    ui->btnRight->setStyleSheet(glyphSheet);
    // Only the first rule has a %1, and arg() is applied to it before the disabled rule is
    // appended.
    ui->btnVerifiyCode->setStyleSheet(
        QStringLiteral("QPushButton#btnVerifiyCode{font-size: 12px; font-family:'microsoft yahei'; "
                       "color:%1; background:transparent; border-style:none;}")
            .arg(theme)
        + QStringLiteral("QPushButton#btnVerifiyCode::disabled{font-size: 12px;font-family:'microsoft "
                         "yahei'; color:#E1E2E1; background:transparent; border-style:none;}"));
    ui->btnVerifyImage->setStyleSheet(QStringLiteral("QPushButton#btnVerifyImage{border: none;}"));
    ui->lblTime->setStyleSheet(QStringLiteral(
        "font-size: 12px; font-family:'microsoft yahei'; border:none; color:#cccccc"));
    ui->btnVerifiyCode->setText(tr("getVerifyCode"));

    connect(ui->btnVerifiyCode, &QPushButton::clicked, this, &InputBox::signal_clicked);
    connect(ui->btnVerifyImage, &QPushButton::clicked, this, &InputBox::signal_clickedPic);
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &InputBox::onTextChanged);
    connect(ui->btnRight, &QPushButton::clicked, this, &InputBox::toggleEcho);
}

InputBox::~InputBox()
{
    delete ui;
}

// Meant for one call per row: a later call does not bring back a hidden left label, reset the echo
// mode or remove a validator.
void InputBox::init(InputBoxConfig config)
{
    QFont glyphFont = CommonFun::getIconFont();
    glyphFont.setPixelSize(CommonFun::scaleByDpi(14));
    ui->lblTime->setVisible(config.showCountdown);
    ui->btnVerifyImage->setVisible(config.showPictureButton);
    ui->btnVerifiyCode->setVisible(config.showVerifyCodeButton);

    m_password = config.password;
    // The eye starts hidden and onTextChanged shows it once a password is typed. Text set before
    // init leaves it hidden until the next change.
    ui->btnRight->hide();
    if (m_password) {
        ui->btnRight->setFont(glyphFont);
        ui->btnRight->setText(QString(kEyeClosed));
        ui->lineEdit->setEchoMode(QLineEdit::Password);
    } else {
        EditLengthGuard::apply(ui->lineEdit, config.maxLength);
    }
    if (config.showLeftLabel) {
        ui->lblLeft->setFont(glyphFont);
        ui->lblLeft->setText(config.leftLabelText);
    } else {
        ui->lblLeft->hide();
    }
    ui->lineEdit->setPlaceholderText(config.placeholder);
    if (!config.pattern.isEmpty()) {
        // The edit is the parent, so the validator is freed with it. It refuses input that cannot
        // lead to a full match but lets a partial one stand, so text() may still be incomplete.
        ui->lineEdit->setValidator(new QRegExpValidator(
            QRegExp(config.pattern, Qt::CaseSensitive, QRegExp::RegExp), ui->lineEdit));
    }
}

QString InputBox::text() const
{
    return ui->lineEdit->text();
}

void InputBox::setText(const QString &text)
{
    ui->lineEdit->setText(text);
}

void InputBox::clear()
{
    ui->lineEdit->clear();
}

void InputBox::setPlaceholderText(const QString &text)
{
    ui->lineEdit->setPlaceholderText(text);
}

void InputBox::setReadOnly(bool readOnly)
{
    ui->lineEdit->setReadOnly(readOnly);
}

// Hides QWidget::setFocus, which is not virtual, so a call through a QWidget pointer does not come
// here.
void InputBox::setFocus()
{
    ui->lineEdit->setFocus(Qt::OtherFocusReason);
}

void InputBox::setVerifyCodeDisabled(bool disabled)
{
    ui->btnVerifiyCode->setDisabled(disabled);
}

void InputBox::setVerifyCodeVisible(bool visible)
{
    ui->btnVerifiyCode->setVisible(visible);
}

void InputBox::resetVerifyCodeText()
{
    ui->btnVerifiyCode->setText(tr("getVerifyCode"));
}

// Changes the text only; the label's visibility is left to init and setCountdownVisible.
void InputBox::setCountdown(int seconds)
{
    ui->lblTime->setText(QString::number(seconds) + tr("second"));
}

void InputBox::setCountdownVisible(bool visible)
{
    ui->lblTime->setVisible(visible);
}

void InputBox::setVerifyImage(const QPixmap &picture)
{
    ui->btnVerifyImage->setIcon(QIcon(picture));
    // The icon takes the button's size at this moment, so a button resized later keeps the old
    // icon size until the next picture.
    ui->btnVerifyImage->setIconSize(ui->btnVerifyImage->size());
}

void InputBox::setVerifyImageDisabled(bool disabled)
{
    ui->btnVerifyImage->setDisabled(disabled);
}

void InputBox::onTextChanged(const QString &text)
{
    if (m_password)
        ui->btnRight->setVisible(!text.isEmpty());
    emit signal_textChanged(text);
}

void InputBox::toggleEcho()
{
    // Holds the state before the switch, so the glyph below shows the new one: from Password,
    // hidden is true, the echo becomes Normal and the open eye is set.
    const bool hidden = ui->lineEdit->echoMode() == QLineEdit::Password;
    ui->lineEdit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    ui->btnRight->setText(QString(hidden ? kEyeOpen : kEyeClosed));
}
