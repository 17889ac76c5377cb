/*
 * Runs the enterprise registration form from typing to the server's answer. The text slots check
 * the fields while the user types and show or hide the error labels, and those labels double as
 * the validation state: slot_enterpriseRegister sends the request when the three of them are
 * hidden. The register button starts disabled and is enabled through the answer of the agreement
 * window, during which the form is hidden. The result arrives in slot_registerEnterpriseFinish,
 * which turns to the success page or shows the error; closing the form from the success page asks
 * for a new login.
 */
#include "enterpriseregister.h"
#include "ui_enterpriseregister.h"

#include "account/chttpcompanyregister.h"
#include "constants/endpointregistry.h"
#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "enterpriseagreement.h"
#include "enterpriselistfiles.h"
#include "log/clogmanger.h"
#include "notices/loadingmaskwidget.h"
#include "notices/usertipwidget.h"
#include "records/account/sysuidata.h"
#include "windowplacement.h"

#include <QDesktopServices>
#include <QIcon>
#include <QMouseEvent>
#include <QRegExp>
#include <QUrl>

namespace {

const int kRegisterTitleBand = 38;
const int kRegisterGlyphPx = 12;
const int kRegisterCloseStyle = 3;
const int kRegisterMinimizeStyle = 2;
const int kRegisterNameWidth = 50;
const int kRegisterShortNameWidth = 11;
// The minimum lengths are compared with QString::size(), so they count UTF-16 units: a Chinese
// character of the basic plane counts as one, like a Latin letter.
const int kRegisterNameMinLength = 4;
const int kRegisterShortNameMinLength = 2;
const int kRegisterItemRole = 273;
const int kRegisterLocationPopup = 220;
const int kRegisterTradePopup = 200;
// Page index in stackedWidget. The close slot also reads it to tell whether the registration has
// succeeded.
const int kRegisterSuccessPage = 3;
// Widths of the agreement label for its two texts, before DPI scaling.
const int kRegisterAgreedWidth = 36;
const int kRegisterPleaseAgreeWidth = 84;

// Row 0 of the four combo boxes. The code tests for index 0, not for this text, to see that
// nothing was chosen, so the row has to stay first.
const QString kRegisterPlaceholder = QStringLiteral("请选择");

// Letters, digits, "-", "_", both kinds of parentheses and the wide range
// from U+04BB to U+FFFD, which holds the Chinese characters; QRegExp matches
// UTF-16 units, so characters beyond the plane pass through their halves.
const QRegExp &registerNamePattern()
{
    // The pattern has no anchors, so it must be used with exactMatch; a search would accept a name
    // with one good character in it. "Acme-01" matches, while "Acme Ltd" fails because the space
    // is outside the class.
    static const QRegExp pattern(QStringLiteral("[a-zA-Z0-9\\-_()（）") + QChar(0x04BB)
                                     + QLatin1Char('-') + QChar(0xFFFD) + QLatin1Char(']') + QLatin1Char('+'),
                                 Qt::CaseSensitive);
    return pattern;
}

// Punctuation the wide range lets through and a name may not hold.
const QString &registerNameForbidden()
{
    // The ASCII signs here already fail the pattern; the list matters for the wide ones. A name
    // such as "中国，公司" matches the pattern, since the wide comma U+FF0C lies in its range, and is
    // refused by this list.
    static const QString forbidden = QStringLiteral("+=？，。{}【】；：‘、|~@#￥%……&*《》·");
    return forbidden;
}

bool containsAnyOf(const QString &text, const QString &characters)
{
    for (const QChar character : characters) {
        if (text.contains(character))
            return true;
    }
    return false;
}

// The selector goes by object name, so the name passed in must equal the label's objectName;
// otherwise the sheet matches nothing and the label keeps its old look.
QString labelSheet(const char *name, int px, const QString &colour)
{
    return QStringLiteral("QLabel#%1{font-size: %2px;font-family:'微软雅黑';color:%3;}")
        .arg(QLatin1String(name))
        .arg(px)
        .arg(colour);
}

QString linkSheet(const char *name, const QString &colour)
{
    return QStringLiteral(
               "QPushButton#%1{font-size: 12px;font-family:'微软雅黑';border:none;color:%2;}")
        .arg(QLatin1String(name), colour);
}

QString borderImageSheet(const QString &kind, const QString &name, const QString &picture)
{
    return QStringLiteral("%1#%2{border-image: url(%3)}").arg(kind, name, picture);
}

} // namespace

EnterpriseRegister::EnterpriseRegister(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::EnterpriseRegister)
{
    ui->setupUi(this);
    // The order matters. The combo boxes are filled before initConnections, so the index changes
    // during filling do not reach slot_enterpriseCityIndexChanged while the lists are half built.
    // The DPI pass comes after texts and style sheets are in place.
    initForm();
    initTexts();
    initStyles();
    initConnections();
    CommonFun::scaleWidgetByDpi(this);
    // The eye button comes at its scaled size; added before the pass above
    // it would be scaled twice and stand outside the field.
    ui->passwordLineEdit->addDisplayButton();
    // The eye button stays out of sight until slot_passwordTextChanged sees a non-empty field.
    ui->passwordLineEdit->setExtraWidgetVisible(false);
}

EnterpriseRegister::~EnterpriseRegister()
{
    // The mask is a child of this widget. Deleting it here also takes it off the child list, so
    // the base destructor does not delete it again.
    delete m_loadingMask;
    // The fields lose the focus as they go; nothing of this form may answer.
    for (CLineEditEx *field :
         { ui->enterpriseNameLineEdit, ui->enterpriseForShortLineEdit, ui->passwordLineEdit })
        disconnect(field, nullptr, this, nullptr);
    disconnect(ui->enterpriseProvinceComboBox, nullptr, this, nullptr);
    // This frees the struct of pointers, not the widgets, which are children and go later in the
    // base destructor. A slot running at that point would read through a dangling ui, which is why
    // the fields are disconnected first.
    delete ui;
}

void EnterpriseRegister::initForm()
{
    setWindowTitle(tr("enterpriseRegister"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    m_loadingMask = new LoadingMaskWidget(this);
    m_loadingMask->hide();

    ui->backWidget->setTitleHeight(kRegisterTitleBand);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), kRegisterGlyphPx, kRegisterCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->btnMinimize->setIconText(QString(QChar(0xE62A)), kRegisterGlyphPx, kRegisterMinimizeStyle);
    ui->btnMinimize->setToolTip(tr("min"));
    ui->macMinMaxWidget->hide();

    ui->enterpriseNameLineEdit->setLimitDisplayLength(kRegisterNameWidth);
    ui->enterpriseForShortLineEdit->setLimitDisplayLength(kRegisterShortNameWidth);

    // The error labels must start hidden, because slot_enterpriseRegister takes a label that is
    // not hidden as a failed check and refuses to send.
    for (QWidget *hidden :
         std::initializer_list<QWidget *> { ui->lblEnterpriseNameErrTip, ui->btnClearEnterpriseName,
                                            ui->lblEnterpriseNameState,
                                            ui->lblEnterpriseForShortErrTip,
                                            ui->btnClearEnterpriseForShort,
                                            ui->lblEnterpriseForShortState,
                                            ui->lblPasswordErrorTip })
        hidden->hide();

    ui->btnRegister->setStyleType(0);
    // The button stays disabled until slot_showEnterpriseRegister finds the agreement accepted, a
    // name entered and no name error.
    ui->btnRegister->setEnabled(false);

    for (ComboboxEx *combo :
         { ui->enterpriseScaleComboBox, ui->enterpriseProvinceComboBox,
           ui->enterpriseCityComboBox, ui->enterpriseTradesComboBox })
        combo->setListMode(0);

    ui->passwordLineEdit->setEchoMode(QLineEdit::Password);

    initScaleList();
    initProvinceList();
    initTradeList();

    setTabOrder(ui->enterpriseNameLineEdit->lineEdit(), ui->enterpriseForShortLineEdit->lineEdit());
    setTabOrder(ui->enterpriseForShortLineEdit->lineEdit(), ui->passwordLineEdit->lineEdit());
    ui->stackedWidget->setCurrentIndex(0);
}

void EnterpriseRegister::initTexts()
{
    // The star marks the three fields that slot_enterpriseRegister insists on; QLabel detects the
    // tag and renders it as rich text.
    const QString star = QStringLiteral("<font color='#ff0000'>*</font>");
    ui->lblTitle->setText(tr("enterpriseRegister"));
    ui->lblEnterpriseName->setText(star + tr("enterpriseName"));
    ui->lblEnterpriseForShort->setText(star + tr("enterpriseForShort"));
    ui->lblPassword->setText(star + tr("checkPassword"));
    ui->lblEnterpriseScale->setText(tr("companyScale"));
    ui->lblEnterpriseLocation->setText(tr("companyLocation"));
    ui->lblEnterpriseTrade->setText(tr("industry"));
    ui->btnRegister->setText(tr("register"));
    ui->lblSuccess->setText(tr("registerSuccess"));
    ui->lblTip_1->setText(tr("beEnterpriseManagerTip"));
    ui->lblTip_3->setText(tr("youCanLogin"));
    ui->btnEnterpriseBackground->setText(tr("enterpriseManageBackground"));
    ui->lblTip_2->setText(tr("manageEnterpriseInformation"));
    ui->lblEnterpriseNameTip->setText(tr("enterpriseNameTip"));
    ui->lblEnterpriseForShortTip->setText(tr("enterpriseForShortTip"));
    ui->lblPasswordTip->setText(tr("verifyLumexLoginPassword"));
    ui->btnAgreement->setText(tr("lumexTermsOfService"));
    ui->lblAgreement->setText(tr("pleaseReadAndAgreeFirst"));
    ui->enterpriseNameLineEdit->setPlaceholderText(tr("inputEnterpriseName"));
    ui->enterpriseForShortLineEdit->setPlaceholderText(tr("pleaseInputTeamName"));
    ui->passwordLineEdit->setPlaceholderText(tr("inputLumexLoginPassword"));
}

void EnterpriseRegister::initStyles()
{
    const QString text = PALETTE_TEXT;
    const QString error = QStringLiteral("#ff0000");
    ui->lblTitle->setStyleSheet(labelSheet("lblTitle", 14, text));
    // Each label is paired with its own object name, which labelSheet needs for the selector. A
    // new row must repeat the name exactly.
    const std::pair<QLabel *, const char *> plain[] = {
        { ui->lblEnterpriseName, "lblEnterpriseName" },
        { ui->lblEnterpriseForShort, "lblEnterpriseForShort" },
        { ui->lblEnterpriseScale, "lblEnterpriseScale" },
        { ui->lblEnterpriseLocation, "lblEnterpriseLocation" },
        { ui->lblEnterpriseTrade, "lblEnterpriseTrade" },
        { ui->lblPassword, "lblPassword" },
        { ui->lblAgreement, "lblAgreement" },
        { ui->lblTip_1, "lblTip_1" },
        { ui->lblTip_2, "lblTip_2" },
        { ui->lblTip_3, "lblTip_3" },
    };
    for (const auto &[label, name] : plain)
        label->setStyleSheet(labelSheet(name, 12, text));
    ui->lblEnterpriseNameErrTip->setStyleSheet(labelSheet("lblEnterpriseNameErrTip", 12, error));
    ui->lblEnterpriseForShortErrTip->setStyleSheet(
        labelSheet("lblEnterpriseForShortErrTip", 12, error));
    ui->lblPasswordErrorTip->setStyleSheet(labelSheet("lblPasswordErrorTip", 12, error));
    ui->lblEnterpriseNameTip->setStyleSheet(labelSheet("lblEnterpriseNameTip", 11, text));
    ui->lblEnterpriseForShortTip->setStyleSheet(labelSheet("lblEnterpriseForShortTip", 11, text));
    ui->lblPasswordTip->setStyleSheet(labelSheet("lblPasswordTip", 11, text));
    ui->lblSuccess->setStyleSheet(
        QStringLiteral(
            "QLabel#lblSuccess{font-size: 14px;font-weight:bold;font-family:'微软雅黑';color:%1;}")
            .arg(text));
    const QString theme = CommonFun::getCurrentSkin().color4;
    ui->btnAgreement->setStyleSheet(linkSheet("btnAgreement", theme));
    ui->btnEnterpriseBackground->setStyleSheet(linkSheet("btnEnterpriseBackground", theme));

    const QString label = QStringLiteral("QLabel");
    const QString button = QStringLiteral("QPushButton");
    ui->lblImg->setStyleSheet(borderImageSheet(
        label, QStringLiteral("lblImg"), QStringLiteral("Resources/images/FriendDetail/failed.png")));
    ui->lblRegisterSuccessIcon->setStyleSheet(
        borderImageSheet(label, QStringLiteral("lblRegisterSuccessIcon"),
                         QStringLiteral("Resources/images/LoginWindow/keim_register_success.png")));
    const QString clearPicture
        = QStringLiteral("Resources/images/CommonCtrls/keim_btn_point_cancel_norml.png");
    ui->btnClearEnterpriseName->setStyleSheet(
        borderImageSheet(button, QStringLiteral("btnClearEnterpriseName"), clearPicture));
    ui->btnClearEnterpriseForShort->setStyleSheet(
        borderImageSheet(button, QStringLiteral("btnClearEnterpriseForShort"), clearPicture));
}

void EnterpriseRegister::initConnections()
{
    connect(ui->btnClose, &CIconButtonEx::clicked, this,
            &EnterpriseRegister::slot_closeEnterpriseRegisterWidget);
    // The visible minimise button minimises too, as the hidden group's does.
    connect(ui->btnMinimize, &CIconButtonEx::clicked, this, &EnterpriseRegister::slot_min);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &EnterpriseRegister::slot_closeEnterpriseRegisterWidget);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &EnterpriseRegister::slot_min);
    connect(ui->enterpriseNameLineEdit, &CLineEditEx::textChanged, this,
            &EnterpriseRegister::slot_enterpriseNameTextChanged);
    connect(ui->enterpriseForShortLineEdit, &CLineEditEx::textChanged, this,
            &EnterpriseRegister::slot_enterpriseForShortTextChanged);
    connect(ui->passwordLineEdit, &CLineEditEx::textChanged, this,
            &EnterpriseRegister::slot_passwordTextChanged);
    // currentIndexChanged is overloaded in Qt 5, so the int version has to be picked explicitly.
    connect(ui->enterpriseProvinceComboBox, qOverload<int>(&ComboboxEx::currentIndexChanged), this,
            &EnterpriseRegister::slot_enterpriseCityIndexChanged);
    connect(ui->btnEnterpriseBackground, &QPushButton::clicked, this,
            &EnterpriseRegister::slot_gotoEnterpriseBackground);
    connect(ui->btnRegister, &PushButtonEx::clicked, this,
            &EnterpriseRegister::slot_enterpriseRegister);
    connect(ui->btnAgreement, &QPushButton::clicked, this,
            &EnterpriseRegister::slot_showEnterpriseAgreement);
    connect(ui->passwordLineEdit, &CLineEditEx::signal_display, this,
            &EnterpriseRegister::slot_showPasswordContent);
}

void EnterpriseRegister::initScaleList()
{
    // The chosen text itself goes into the request, so rewording a row changes what the server
    // receives.
    const QStringList scales { kRegisterPlaceholder,       QStringLiteral("少于50人"),
                               QStringLiteral("50~150人"),   QStringLiteral("150~500人"),
                               QStringLiteral("500~1000人"), QStringLiteral("1000~5000人"),
                               QStringLiteral("5000~10000人"), QStringLiteral("10000以上") };
    for (const QString &scale : scales)
        ui->enterpriseScaleComboBox->addItem(scale, kRegisterItemRole);
    ui->enterpriseScaleComboBox->setCurrentIndex(0);
}

void EnterpriseRegister::initProvinceList()
{
    ComboboxEx *province = ui->enterpriseProvinceComboBox;
    ComboboxEx *city = ui->enterpriseCityComboBox;
    province->addItem(kRegisterPlaceholder, kRegisterItemRole);
    city->addItem(kRegisterPlaceholder, kRegisterItemRole);

    QList<EnterpriseListFiles::Province> provinces;
    // Without a readable province file both boxes keep just the placeholder and are disabled.
    // Registration still works, because the location is optional and is then sent empty.
    if (!EnterpriseListFiles::readProvinces(EnterpriseListFiles::provinceFilePath(), &provinces)) {
        for (ComboboxEx *combo : { province, city }) {
            combo->setEnabled(false);
            combo->setDropButtonEnabled(false);
        }
        return;
    }
    // A later province of the same name gives both rows its cities.
    for (const EnterpriseListFiles::Province &entry : qAsConst(provinces)) {
        province->addItem(entry.name, kRegisterItemRole);
        m_cityLists.insert(entry.name, entry.cities);
    }
    province->setCurrentIndex(0);
    city->setCurrentIndex(0);
    // The city box opens up when a province with cities is chosen.
    city->setEnabled(false);
    city->setDropButtonEnabled(false);
    province->setPopupHeight(kRegisterLocationPopup);
    province->setVerticalScrollEnabled(true);
}

void EnterpriseRegister::initTradeList()
{
    ComboboxEx *trade = ui->enterpriseTradesComboBox;
    trade->addItem(kRegisterPlaceholder, kRegisterItemRole);
    QStringList trades;
    // A file that holds no named trade is treated like an unreadable one: the placeholder stays
    // alone and the box is disabled.
    if (!EnterpriseListFiles::readTrades(EnterpriseListFiles::tradeFilePath(), &trades)
        || trades.isEmpty()) {
        trade->setEnabled(false);
        return;
    }
    for (const QString &name : qAsConst(trades))
        trade->addItem(name, kRegisterItemRole);
    trade->setCurrentIndex(0);
    trade->setPopupHeight(kRegisterTradePopup);
    trade->setVerticalScrollEnabled(true);
}

// Refills the city box after the province changed, looking up the cities by the province's
// displayed name. The old rows are cleared first, so a city of the previous province cannot stay
// selected. A province with two cities gives three rows, the placeholder selected and the box
// enabled; one without cities gives the placeholder row and a disabled box.
void EnterpriseRegister::slot_enterpriseCityIndexChanged(int index)
{
    ComboboxEx *city = ui->enterpriseCityComboBox;
    // Back on the placeholder: the city is reset too, so that no city is left over without its
    // province.
    if (index == 0) {
        city->clear();
        city->addItem(kRegisterPlaceholder, kRegisterItemRole);
        city->setCurrentIndex(0);
        city->setEnabled(false);
        city->setDropButtonEnabled(false);
        return;
    }
    const auto found = m_cityLists.constFind(ui->enterpriseProvinceComboBox->currentText());
    // A name missing from the map leaves the city box as it was.
    if (found == m_cityLists.constEnd())
        return;
    city->clear();
    city->addItem(kRegisterPlaceholder, kRegisterItemRole);
    for (const QString &name : found.value())
        city->addItem(name, kRegisterItemRole);
    city->setCurrentIndex(0);
    const bool any = !found.value().isEmpty();
    city->setEnabled(any);
    city->setDropButtonEnabled(any);
    if (any) {
        city->setPopupHeight(kRegisterLocationPopup);
        city->setVerticalScrollEnabled(true);
    }
}

// Shows the cross or the tick next to a field. The sheet is built from the label's own objectName,
// so one method serves both state labels. The tick depends on the skin: ThemeGreen and ThemeGrey
// share one picture, and any other skin gets the blue one. The picture is chosen at the time of
// the call.
void EnterpriseRegister::showFieldState(QLabel *label, FieldState state)
{
    QString picture;
    if (state == FieldState::Invalid) {
        picture = QStringLiteral("Resources/images/CommonCtrls/keim_btn_point_cancel_focus.png");
    } else {
        const QString skin = CommonFun::getCurrentSkin().themeName;
        picture = skin == QLatin1String("ThemeGreen") || skin == QLatin1String("ThemeGrey")
            ? QStringLiteral("Resources/images/CommonCtrls/keim_dialog_icon_sucess.png")
            : QStringLiteral("Resources/images/CommonCtrls/keim_dialog_icon_sucess_blue.png");
    }
    label->setStyleSheet(borderImageSheet(QStringLiteral("QLabel"), label->objectName(), picture));
    label->show();
}

// Checks the name at each change and sets the tip, error and state labels together. "A=b" shows
// the error and the cross. "Ab" has good characters but is shorter than four, so it shows neither
// error nor icon; its length is reported when the user presses register. "Acme" gets the tick.
void EnterpriseRegister::slot_enterpriseNameTextChanged(const QString &text)
{
    if (text.isEmpty()) {
        ui->lblEnterpriseNameTip->show();
        ui->lblEnterpriseNameErrTip->hide();
        ui->btnClearEnterpriseName->hide();
        ui->lblEnterpriseNameState->hide();
        return;
    }
    const QString value = ui->enterpriseNameLineEdit->text();
    if (!registerNamePattern().exactMatch(value)
        || containsAnyOf(value, registerNameForbidden())) {
        ui->lblEnterpriseNameErrTip->setText(tr("enterpriseNameFormRule")
                                             + QStringLiteral("\"_\"、\"-\"、()、（）")
                                             + tr("form"));
        ui->lblEnterpriseNameErrTip->show();
        ui->lblEnterpriseNameTip->hide();
        showFieldState(ui->lblEnterpriseNameState, FieldState::Invalid);
        return;
    }
    // This also clears an error left by a failed attempt to register. If it stayed visible,
    // slot_enterpriseRegister would go on refusing a name that has since been corrected.
    ui->lblEnterpriseNameErrTip->hide();
    ui->lblEnterpriseNameTip->show();
    if (value.size() < kRegisterNameMinLength)
        ui->lblEnterpriseNameState->hide();
    else
        showFieldState(ui->lblEnterpriseNameState, FieldState::Valid);
}

// Works like the name check, with a narrower rule: ASCII letters and digits. "A" shows no icon
// because two characters are needed, "A1" gets the tick, and "A-1" shows the error. Emptying the
// field restores the plain tip; the missing value is reported on register.
void EnterpriseRegister::slot_enterpriseForShortTextChanged(const QString &text)
{
    if (text.isEmpty()) {
        ui->lblEnterpriseForShortState->hide();
        ui->lblEnterpriseForShortErrTip->hide();
        ui->lblEnterpriseForShortTip->show();
        return;
    }
    static const QRegExp shortName(QStringLiteral("^[0-9a-zA-Z]+$"), Qt::CaseSensitive);
    const QString value = ui->enterpriseForShortLineEdit->text();
    if (shortName.indexIn(value) < 0) {
        ui->lblEnterpriseForShortErrTip->setText(tr("enterpriseForShortRule"));
        ui->lblEnterpriseForShortErrTip->show();
        showFieldState(ui->lblEnterpriseForShortState, FieldState::Invalid);
        ui->lblEnterpriseForShortTip->hide();
        return;
    }
    ui->lblEnterpriseForShortErrTip->hide();
    ui->lblEnterpriseForShortTip->show();
    if (value.size() < kRegisterShortNameMinLength)
        ui->lblEnterpriseForShortState->hide();
    else
        showFieldState(ui->lblEnterpriseForShortState, FieldState::Valid);
}

void EnterpriseRegister::slot_passwordTextChanged(const QString &text)
{
    // The eye button is offered while there is text to reveal.
    ui->passwordLineEdit->setExtraWidgetVisible(!text.isEmpty());
    // An edit withdraws the password error, including one set from the server's answer. This is
    // what lets the user try again after a wrong password, since a visible error blocks sending.
    // No check of the content is made here.
    if (!ui->lblPasswordErrorTip->isHidden()) {
        ui->lblPasswordErrorTip->hide();
        ui->lblPasswordTip->show();
    }
}

void EnterpriseRegister::slot_showPasswordContent()
{
    // The field gets the opposite of the remembered state, and the flag follows, so the two stay
    // in step as long as visibility is changed here.
    ui->passwordLineEdit->setPasswordVisible(!m_passwordShown);
    m_passwordShown = !m_passwordShown;
}

void EnterpriseRegister::slot_showEnterpriseAgreement()
{
    // The agreement has no parent and deletes itself on close, so no pointer to it is kept. Its
    // answer comes back through slot_showEnterpriseRegister.
    auto *agreement = new EnterpriseAgreement(nullptr);
    connect(agreement, &EnterpriseAgreement::signal_return, this,
            &EnterpriseRegister::slot_showEnterpriseRegister);
    // The form must be hidden and not closed: WA_DeleteOnClose would destroy it, and the entered
    // values with it.
    hide();
    WindowPlacement::centreOnMainWindow(agreement);
    agreement->showNormal();
    agreement->activateWindow();
}

// Takes the agreement's answer and brings the form back. The flag is overwritten each time, so
// opening the agreement again and declining withdraws an earlier consent and disables the register
// button.
void EnterpriseRegister::slot_showEnterpriseRegister(bool bAgreement)
{
    m_agreementAccepted = bAgreement;
    if (bAgreement) {
        ui->lblAgreement->setText(tr("agreed"));
        // The constructor's DPI pass is long over, so a width set now has to be scaled by itself.
        ui->lblAgreement->setFixedWidth(CommonFun::scaleByDpi(kRegisterAgreedWidth));
    } else {
        ui->lblAgreement->setText(tr("pleaseReadAndAgreeFirst"));
        ui->lblAgreement->setFixedWidth(CommonFun::scaleByDpi(kRegisterPleaseAgreeWidth));
    }
    // The form is hidden now: what counts is whether the error is shown on it.
    ui->btnRegister->setEnabled(!ui->enterpriseNameLineEdit->text().isEmpty()
                                && ui->lblEnterpriseNameErrTip->isHidden()
                                && m_agreementAccepted);
    show();
}

// Puts an error in place of a field's tip and state icon. The tip and the state may be null: the
// password field has no state icon, and its callers pass nullptr.
void EnterpriseRegister::showFieldError(QLabel *error, QLabel *tip, QLabel *state,
                                        const QString &text)
{
    error->setText(text);
    error->show();
    if (tip)
        tip->hide();
    if (state)
        state->hide();
}

// Checks the required fields, collects the optional ones and sends the request. The checks here
// add errors but do not clear any, so an error raised while typing, such as a forbidden character,
// still blocks sending. The three fields are checked before the method gives up, so the user sees
// their errors together.
void EnterpriseRegister::slot_enterpriseRegister()
{
    const QString name = ui->enterpriseNameLineEdit->text();
    // Covers what typing leaves unreported: an empty name and a short one. "Ac" gets the length
    // error here, while "Acme=1" is long enough and keeps the error set by the text slot.
    if (name.isEmpty())
        showFieldError(ui->lblEnterpriseNameErrTip, ui->lblEnterpriseNameTip,
                       ui->lblEnterpriseNameState, tr("mustInputField"));
    else if (name.size() < kRegisterNameMinLength)
        showFieldError(ui->lblEnterpriseNameErrTip, ui->lblEnterpriseNameTip,
                       ui->lblEnterpriseNameState, tr("inputNormalEnterpriseNameLengthString"));

    const QString shortName = ui->enterpriseForShortLineEdit->text();
    if (shortName.isEmpty())
        showFieldError(ui->lblEnterpriseForShortErrTip, ui->lblEnterpriseForShortTip,
                       ui->lblEnterpriseForShortState, tr("mustInputField"));
    else if (shortName.size() < kRegisterShortNameMinLength)
        showFieldError(ui->lblEnterpriseForShortErrTip, ui->lblEnterpriseForShortTip,
                       ui->lblEnterpriseForShortState,
                       tr("inputNormalEnterpriseForShortLengthString"));

    const QString password = ui->passwordLineEdit->text();
    if (password.isEmpty())
        showFieldError(ui->lblPasswordErrorTip, ui->lblPasswordTip, nullptr, tr("mustInputField"));

    // isHidden() reports whether the label itself was hidden, whatever the visibility of its
    // parents, so it is a dependable flag for an error.
    if (!ui->lblEnterpriseNameErrTip->isHidden() || !ui->lblEnterpriseForShortErrTip->isHidden()
        || !ui->lblPasswordErrorTip->isHidden())
        return;

    // An optional box left at row 0 is sent as an empty string, not as the placeholder text.
    const QString scale = ui->enterpriseScaleComboBox->currentIndex() != 0
        ? ui->enterpriseScaleComboBox->currentText()
        : QString();
    // Province and city are joined without a separator: "广东" and "深圳" become "广东深圳". With the city
    // left at its placeholder the province goes alone, and without a province the location is
    // empty.
    QString location;
    if (ui->enterpriseProvinceComboBox->currentIndex() != 0) {
        location = ui->enterpriseProvinceComboBox->currentText();
        if (ui->enterpriseCityComboBox->currentIndex() != 0)
            location += ui->enterpriseCityComboBox->currentText();
    }
    const QString industry = ui->enterpriseTradesComboBox->currentIndex() != 0
        ? ui->enterpriseTradesComboBox->currentText()
        : QString();

    m_loadingMask->move(pos());
    // From here on the mask is up, so each way out has to take it down: the encryption failure
    // below, and the server's answer in slot_registerEnterpriseFinish. A new early return needs
    // hideLoadingMask() as well.
    m_loadingMask->startMovie();
    m_loadingMask->showNormal();
    m_loadingMask->activateWindow();

    // The request carries the encrypted form of the password. If encryption yields no value, the
    // user gets the general tip and the form stays filled in for another try.
    const std::optional<QString> encrypted = CommonFun::rsaEncryptByEnv(password);
    if (!encrypted) {
        IMLOG_WARN << "EnterpriseRegister: the password could not be encrypted; nothing sent";
        hideLoadingMask();
        showTip(0);
        return;
    }
    auto *client = new CHttpCompanyRegister(nullptr);
    client->registerCompany(name, shortName, *encrypted, scale, location, industry);
    connect(client, &CHttpCompanyRegister::signal_RegisterCompanyFinish, this,
            &EnterpriseRegister::slot_registerEnterpriseFinish);
}

void EnterpriseRegister::hideLoadingMask()
{
    m_loadingMask->hide();
    m_loadingMask->stopMovie();
}

// Opens a tip window of the given kind. Kind 0 is the general one, used for a failed encryption
// and for server codes without a branch of their own; the codes "-3" and "-2" lead to kinds 1 and
// 2.
void EnterpriseRegister::showTip(int kind)
{
    auto *tip = new UserTipWidget(nullptr);
    tip->setTipType(kind);
    WindowPlacement::centreOnMainWindow(tip);
    tip->showNormal();
    tip->activateWindow();
}

// Ends the request begun in slot_enterpriseRegister. The mask comes down first, for success and
// failure alike. On failure the form keeps its contents; the codes "-4" and "-5" concern the
// password, so their text appears at that field, where the next edit clears it, while the others
// open a tip window.
void EnterpriseRegister::slot_registerEnterpriseFinish(bool bSuccess, QString strErrorCode)
{
    hideLoadingMask();
    if (bSuccess) {
        ui->stackedWidget->setCurrentIndex(kRegisterSuccessPage);
        // Qt applies a new modality when a window is shown, so the form is hidden before the
        // change and shown after it.
        hide();
        setWindowModality(Qt::ApplicationModal);
        // The form now blocks the application's other windows; minimised, it would leave them
        // blocked with nothing on screen to explain it.
        ui->btnMinimize->hide();
        show();
        return;
    }
    if (strErrorCode == QLatin1String("-2")) {
        showTip(2);
    } else if (strErrorCode == QLatin1String("-3")) {
        showTip(1);
    } else if (strErrorCode == QLatin1String("-4")) {
        showFieldError(ui->lblPasswordErrorTip, ui->lblPasswordTip, nullptr,
                       tr("checkPasswordError"));
    } else if (strErrorCode == QLatin1String("-5")) {
        showFieldError(ui->lblPasswordErrorTip, ui->lblPasswordTip, nullptr,
                       tr("pleaseClickForgetPasswordAndRelogin"));
    } else {
        showTip(0);
    }
}

void EnterpriseRegister::slot_gotoEnterpriseBackground()
{
    // The address opens in the system's default browser, and this form stays open.
    QDesktopServices::openUrl(QUrl(getUrlEadminWeb()));
}

// Closes the form, and after a successful registration first asks for a new login. On the other
// pages it just closes.
void EnterpriseRegister::slot_closeEnterpriseRegisterWidget()
{
    if (ui->stackedWidget->currentIndex() == kRegisterSuccessPage && !m_loginAgainAsked) {
        // The flag is set before the signal, so a second close click, or one arriving while the
        // signal is handled, does not ask for the login twice.
        m_loginAgainAsked = true;
        // The password is read from the field, so this has to come before close(), which leads to
        // the form's deletion.
        emit signal_loginAgain(ui->passwordLineEdit->text());
    }
    close();
}

void EnterpriseRegister::slot_min()
{
    showMinimized();
}

void EnterpriseRegister::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Full width by the height of backWidget, in the form's own coordinates, is the area handed
    // over for dragging.
    m_drag.press(this, event, QRect(0, 0, width(), ui->backWidget->height()));
}

void EnterpriseRegister::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void EnterpriseRegister::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}
