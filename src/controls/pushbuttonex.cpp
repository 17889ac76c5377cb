/*
 * Wraps a QPushButton in a frame widget and colours both from the current skin. buildSheets()
 * turns skin colours into style sheet strings for the three style types without touching a widget;
 * setStyleType() and setEnabled() pick a set through currentSheets() and install it. After a skin
 * change the strings have to be rebuilt before they are installed again, the order refreshStyle()
 * and the enter and leave handlers keep. Clicks of the inner button are passed on as this widget's
 * own signal.
 */
#include "pushbuttonex.h"
#include "ui_pushbuttonex.h"

#include "core/commonfun.h"
#include "records/account/sysuidata.h"

namespace {

// In these templates %1 is the text colour and %2 the background. The selectors name btnEx, so
// they match only while the button in the form keeps that object name.
const QString kNormal = QStringLiteral("QPushButton#btnEx{color:%1;background-color:%2;border-style:none;}");
const QString kHover
    = QStringLiteral("QPushButton#btnEx::hover{color:%1;background-color:%2;border-style:none;}");
const QString kChecked
    = QStringLiteral("QPushButton#btnEx:checked{color:%1;background-color:%2;border-style:none;}");
const QString kDisabled
    = QStringLiteral("QPushButton#btnEx::disabled{color:%1;background-color:%2;border-style:none;}");
const QString kRoundNormal = QStringLiteral("QPushButton#btnEx{color:%1;background-color:%2;border-radius:4px;}");
const QString kRoundHover
    = QStringLiteral("QPushButton#btnEx::hover{color:%1;background-color:%2;border-radius:4px;}");
const QString kRoundChecked
    = QStringLiteral("QPushButton#btnEx:checked{color:%1;background-color:%2;border-radius:4px;}");
const QString kRoundDisabled
    = QStringLiteral("QPushButton#btnEx::disabled{color:%1;background-color:%2;border-radius:4px;}");

} // namespace

PushButtonEx::PushButtonEx(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PushButtonEx)
{
    ui->setupUi(this);
    connect(ui->btnEx, &QPushButton::clicked, this, &PushButtonEx::slot_btnClicked);
    m_enabled = true;
    QFont font = ui->btnEx->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setPixelSize(CommonFun::scaleByDpi(12));
    ui->btnEx->setFont(font);
    // The sheets must exist before setStyleType() installs them; the other way round it would
    // install empty strings.
    buildSheets();
    setStyleType(1);
}

PushButtonEx::~PushButtonEx()
{
    delete ui;
}

void PushButtonEx::buildSheets()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    // The index in m_sheets is the style type. Types 0 and 2 use the same skin colours and differ
    // in their corners and frame.
    Sheets &primary = m_sheets[0];
    primary.normal = kNormal.arg(skin.color52, skin.color49);
    // Hover and checked share one background in each style type, so a checked button looks the
    // same with the pointer over it.
    primary.hover = kHover.arg(skin.color52, skin.color50);
    primary.checked = kChecked.arg(skin.color52, skin.color50);
    primary.disabled = kDisabled.arg(skin.color52, skin.color51);
    // The later border-style:none overrides the solid border before it, so type 0 draws no frame
    // line, unlike types 1 and 2.
    primary.frame = QStringLiteral(
                        "QWidget#widgetBG{border:1px solid %1;background-color:transparent;"
                        "border-style:none;}")
                        .arg(skin.color42);

    Sheets &secondary = m_sheets[1];
    secondary.normal = kNormal.arg(skin.color46, skin.color43);
    secondary.hover = kHover.arg(skin.color47, skin.color44);
    secondary.checked = kChecked.arg(skin.color47, skin.color44);
    secondary.disabled = kDisabled.arg(skin.color48, skin.color45);
    secondary.frame = QStringLiteral(
                          "QWidget#widgetBG{border:1px solid %1;border-radius:2px;"
                          "background-color:transparent;}")
                          .arg(skin.color42);

    Sheets &round = m_sheets[2];
    round.normal = kRoundNormal.arg(skin.color52, skin.color49);
    round.hover = kRoundHover.arg(skin.color52, skin.color50);
    round.checked = kRoundChecked.arg(skin.color52, skin.color50);
    round.disabled = kRoundDisabled.arg(skin.color52, skin.color51);
    round.frame = QStringLiteral(
                      "QWidget#widgetBG{border:1px solid %1;background-color:transparent;"
                      "border-radius:4px;}")
                      .arg(skin.color42);
}

const PushButtonEx::Sheets &PushButtonEx::currentSheets() const
{
    // m_styleType keeps the value as it was given, so the index is limited here: 5 or -1 selects
    // m_sheets[1] and cannot read past the array.
    return m_sheets[m_styleType == 0 || m_styleType == 2 ? m_styleType : 1];
}

void PushButtonEx::setStyleType(int type)
{
    m_styleType = type;
    const Sheets &sheets = currentSheets();
    ui->widgetBG->setStyleSheet(sheets.frame);
    // Order matters: between state rules of equal weight the later one wins, so checked beats
    // hover, and disabled beats both.
    ui->btnEx->setStyleSheet(sheets.normal + sheets.hover + sheets.checked + sheets.disabled);
}

// QWidget::setEnabled() is not virtual, so this version runs only when called through a
// PushButtonEx. It disables the inner button and leaves the wrapper itself enabled.
void PushButtonEx::setEnabled(bool enabled)
{
    m_enabled = enabled;
    ui->btnEx->setEnabled(enabled);
    const Sheets &sheets = currentSheets();
    // Installs only the rules for the new state; the next setStyleType(), for example from
    // enterEvent(), puts all four back.
    ui->btnEx->setStyleSheet(enabled ? sheets.normal + sheets.hover : sheets.disabled);
}

bool PushButtonEx::isEnabled() const
{
    // The last value given to setEnabled(), not the effective state: a disabled parent does not
    // show here.
    return m_enabled;
}

void PushButtonEx::setText(const QString &text)
{
    ui->btnEx->setText(text);
}

QString PushButtonEx::text() const
{
    return ui->btnEx->text();
}

void PushButtonEx::setFontPixelSize(int px)
{
    // Starts from the button's present font, so the family set in the constructor stays and only
    // the size changes.
    QFont font = ui->btnEx->font();
    font.setPixelSize(CommonFun::scaleByDpi(px));
    ui->btnEx->setFont(font);
}

void PushButtonEx::refreshStyle()
{
    buildSheets();
    // Passing the current type again reinstalls the rebuilt strings; buildSheets() alone would
    // change nothing on screen.
    setStyleType(m_styleType);
    ui->btnEx->update();
}

void PushButtonEx::setAutoDefault(bool autoDefault)
{
    ui->btnEx->setAutoDefault(autoDefault);
}

void PushButtonEx::setDefault(bool isDefault)
{
    ui->btnEx->setDefault(isDefault);
}

void PushButtonEx::setFlat(bool flat)
{
    ui->btnEx->setFlat(flat);
}

void PushButtonEx::setCheckable(bool checkable)
{
    ui->btnEx->setCheckable(checkable);
}

void PushButtonEx::setChecked(bool checked)
{
    ui->btnEx->setChecked(checked);
}

bool PushButtonEx::isChecked() const
{
    return ui->btnEx->isChecked();
}

void PushButtonEx::slot_btnClicked()
{
    emit clicked();
}

void PushButtonEx::enterEvent(QEvent *event)
{
    // The same rebuild and reinstall as in refreshStyle(), after which the base class gets the
    // event.
    buildSheets();
    setStyleType(m_styleType);
    QWidget::enterEvent(event);
}

void PushButtonEx::leaveEvent(QEvent *event)
{
    buildSheets();
    setStyleType(m_styleType);
    QWidget::leaveEvent(event);
}
