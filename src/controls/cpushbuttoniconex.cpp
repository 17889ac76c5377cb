/*
 * Wraps a push button that shows an icon-font glyph beside its text and recolours both as its
 * state changes. Each look ends in applyColours, which fills the text colour into the style sheet
 * m_template and draws m_glyph anew. m_iconTextType picks the frame and its fixed colours,
 * m_colorType the skin colours for the other types. The event filter on the inner button drives
 * the hover looks and turns a press into a clicked() signal delayed by a timer.
 */
#include "cpushbuttoniconex.h"
#include "ui_cpushbuttoniconex.h"

#include "core/commonfun.h"
#include "records/account/sysuidata.h"

#include <QIcon>
#include <QMouseEvent>
#include <QTimer>

namespace {

const QString kDefaultTemplate = QStringLiteral("border-radius:2px;color:%1;text-align:left;");
const QString kTypeTwoActive = QStringLiteral("#2FC19F");
const QString kTypeTwoRest = QStringLiteral("#717680");
const QChar kTypeTwoGlyph(0xE615);

// Scaled at the first call and kept for the rest of the run, so a later change of scale does not
// reach it.
QSize iconSize()
{
    static const QSize size = CommonFun::scaleSizeByDpi(QSize(20, 20));
    return size;
}

} // namespace

CPushButtonIconEx::CPushButtonIconEx(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CPushButtonIconEx)
    , m_template(kDefaultTemplate)
{
    ui->setupUi(this);
    ui->pushButton->installEventFilter(this);
    ui->pushButton->setIconSize(iconSize());
    ui->pushButton->setEnabled(true);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(CommonFun::scaleByDpi(12));
    ui->pushButton->setFont(font);
    applyLook(false);
}

CPushButtonIconEx::~CPushButtonIconEx()
{
    delete ui;
}

// The template needs its %1 for the text colour; the glyph's colour is painted into the pixmap, so
// it takes a new icon to change it. typeTwoGlyph affects the glyph's size alone: 12 in place of 14
// for the type 2 arrow.
void CPushButtonIconEx::applyColours(const QString &textColour, const QString &glyphColour,
                                     bool typeTwoGlyph)
{
    ui->pushButton->setStyleSheet(m_template.arg(textColour));
    if (m_glyph.isEmpty()) {
        ui->pushButton->setIcon(QIcon());
        return;
    }
    // The framed, rounded type draws its one arrow glyph a size smaller.
    const bool small = typeTwoGlyph && m_iconTextType == 2 && m_glyph == QString(kTypeTwoGlyph);
    ui->pushButton->setIcon(
        CommonFun::iconFontPixmap(m_glyph, QColor(glyphColour), iconSize(), small ? 12 : 14));
}

// Type 2 uses its own two fixed colours and ignores the skin. For the other types a checked button
// has one colour for text and glyph, and an unchecked one has two.
void CPushButtonIconEx::applyLook(bool checked)
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    if (m_iconTextType == 2) {
        const QString colour = checked ? kTypeTwoActive : kTypeTwoRest;
        applyColours(colour, colour, true);
    } else if (checked) {
        applyColours(skin.color54, skin.color54, true);
    } else {
        applyColours(skin.color46, skin.color53, true);
    }
}

// Outside type 2, hovering gives the same colours as the checked look.
void CPushButtonIconEx::applyHovered()
{
    if (m_iconTextType == 2) {
        applyColours(kTypeTwoActive, kTypeTwoActive, true);
        return;
    }
    const QString colour = CommonFun::getCurrentSkin().color54;
    applyColours(colour, colour, true);
}

// Undoes applyHovered by colour type. A colour type other than 0, 1 or 2 has no branch here and
// keeps the colours last applied.
void CPushButtonIconEx::applyLeft()
{
    if (m_iconTextType == 2) {
        applyColours(kTypeTwoRest, kTypeTwoRest, true);
        return;
    }
    const SysUIData skin = CommonFun::getCurrentSkin();
    if (m_colorType == 0 || m_colorType == 2)
        applyColours(skin.color46, skin.color53, true);
    else if (m_colorType == 1)
        applyColours(skin.color43, skin.color43, true);
}

// Types 1 and 2 bring their own style sheet and go through applyLook, which draws the icon again
// in the state's colours. Other types return before that: they keep the present template and the
// grey icon until the next change of look.
void CPushButtonIconEx::setIconText(const QString &glyph, const QString &text, int type)
{
    m_glyph = glyph;
    m_iconTextType = type;
    const bool small = type == 2 && glyph == QString(kTypeTwoGlyph);
    ui->pushButton->setIcon(CommonFun::iconFontPixmap(
        glyph, QColor(type == 2 ? kTypeTwoRest : QStringLiteral("#7c7c7c")), iconSize(),
        small ? 12 : 14));
    ui->pushButton->setText(text);
    if (type == 1) {
        m_template = QStringLiteral(
            "color:%1;border:1px solid #e1e2e1;background-color:#ffffff;text-align:left;");
    } else if (type == 2) {
        m_template = QStringLiteral(
            "color:%1;border:1px solid #e1e2e1;background-color:#ffffff;text-align:center;"
            "vertical-align:center;border-radius:10px");
    } else {
        return;
    }
    applyLook(ui->pushButton->isChecked());
}

// Brings back the frameless template after type 1 or 2. The glyph and m_iconTextType stay, so a
// type 2 button keeps its fixed colours.
void CPushButtonIconEx::resetStyle()
{
    m_template = kDefaultTemplate;
    applyLook(ui->pushButton->isChecked());
}

void CPushButtonIconEx::setColorType(int type)
{
    m_colorType = type;
    const SysUIData skin = CommonFun::getCurrentSkin();
    if (type == 0 || type == 2)
        applyColours(skin.color46, skin.color53, false);
    else if (type == 1)
        applyColours(skin.color43, skin.color43, false);
}

void CPushButtonIconEx::setEnabled(bool enabled)
{
    // The event filter reads this copy to decide whether hovering and presses count.
    m_enabled = enabled;
    ui->pushButton->setEnabled(enabled);
    const SysUIData skin = CommonFun::getCurrentSkin();
    const bool dark = m_colorType == 0 || m_colorType == 2;
    if (enabled) {
        if (dark)
            applyColours(skin.color46, skin.color53, false);
        else
            applyColours(skin.color43, skin.color43, false);
    } else if (dark) {
        // Only colour types 0 and 2 have a disabled look; the others keep their present colours.
        applyColours(skin.color48, skin.color58, false);
    }
}

void CPushButtonIconEx::setChecked(bool checked)
{
    ui->pushButton->setChecked(checked);
    // Qt ignores setChecked on a button that is not checkable, so its colours must not change
    // either.
    if (!ui->pushButton->isCheckable())
        return;
    const SysUIData skin = CommonFun::getCurrentSkin();
    if (checked)
        applyColours(skin.color54, skin.color54, false);
    else
        applyColours(skin.color46, skin.color53, false);
}

void CPushButtonIconEx::setText(const QString &text)
{
    ui->pushButton->setText(text);
}

QString CPushButtonIconEx::text() const
{
    return ui->pushButton->text();
}

void CPushButtonIconEx::setFlat(bool flat)
{
    ui->pushButton->setFlat(flat);
}

void CPushButtonIconEx::setAutoDefault(bool autoDefault)
{
    ui->pushButton->setAutoDefault(autoDefault);
}

void CPushButtonIconEx::setDefault(bool isDefault)
{
    ui->pushButton->setDefault(isDefault);
}

void CPushButtonIconEx::setCheckable(bool checkable)
{
    ui->pushButton->setCheckable(checkable);
}

bool CPushButtonIconEx::isCheckable() const
{
    return ui->pushButton->isCheckable();
}

bool CPushButtonIconEx::isChecked() const
{
    return ui->pushButton->isChecked();
}

void CPushButtonIconEx::slot_click()
{
    // The timer repeats, so it has to stop before the signal: a receiver that runs its own event
    // loop would otherwise get another click every 300 ms.
    m_clickTimer->stop();
    emit clicked();
}

bool CPushButtonIconEx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->pushButton) {
        // A disabled or checked button keeps its colours while the pointer passes over it.
        const bool resting = m_enabled && !ui->pushButton->isChecked();
        switch (event->type()) {
        case QEvent::Enter:
            if (resting) {
                applyHovered();
                return true;
            }
            break;
        case QEvent::Leave:
            if (resting) {
                applyLeft();
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            const auto *press = static_cast<QMouseEvent *>(event);
            // Any button but the right one counts. The press is swallowed, so the inner button
            // neither goes down nor toggles from it; the owner sets the checked state through
            // setChecked.
            if (m_enabled && press->button() != Qt::RightButton
                && ui->pushButton->rect().contains(press->pos())) {
                if (!m_clickTimer) {
                    m_clickTimer = new QTimer(this);
                    // A coarse timer may fire up to 5 % early.
                    m_clickTimer->setTimerType(Qt::PreciseTimer);
                    connect(m_clickTimer, &QTimer::timeout, this, &CPushButtonIconEx::slot_click);
                }
                // A running timer is not restarted, so quick presses merge: one at 0 ms and
                // another at 200 ms give a single clicked() at about 300 ms.
                if (!m_clickTimer->isActive())
                    m_clickTimer->start(300);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
