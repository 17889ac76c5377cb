/*
 * Builds a glyph button from two nested widgets, a background and a push button laid out inside
 * it, and gives both their look through style sheets. setIconText stores the style type and hands
 * over to applyStyleType, which reads the current skin and writes the sheets. setNormalColor and
 * the enter and leave events lead to the same method, so a changed skin shows at the next of
 * these. Clicks are not taken from the inner button's own signal: eventFilter watches both widgets
 * and emits clicked on the mouse release.
 */
#include "ciconbuttonex.h"

#include "core/commonfun.h"
#include "tightlayout.h"
#include "records/account/sysuidata.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWhite = QStringLiteral("#ffffff");
const QString kAccent = QStringLiteral("#34BB9C");
const QString kFestiveGlyph = QStringLiteral("#660000");
const QString kRoundCheckedColour = QStringLiteral("#eeeff1");

bool isFestive(const SysUIData &skin)
{
    return skin.themeName == QLatin1String("NewYear")
        || skin.themeName == QLatin1String("Anniversary");
}


} // namespace

// Only %1 of the round template, the scaled radius, is filled here. Markers %2 and %3 stay in the
// string, and a later arg with two texts fills the lowest markers left, so roundBackground passes
// just colour and alpha.
CIconButtonEx::CIconButtonEx(QWidget *parent)
    : QWidget(parent)
    , m_normalColour(CommonFun::getCurrentSkin().color53)
    , m_glyphTemplate(QStringLiteral("QPushButton{color: %1;background:transparent;}"))
    , m_glyphHoverTemplate(QStringLiteral("QPushButton::hover{color: %1;background:transparent;}"))
    , m_backgroundTemplate(QStringLiteral("QWidget{border-radius:2px;background-color:rgba(%1,%2);}"))
    , m_backgroundHoverTemplate(QStringLiteral("QWidget::hover{background-color: %1;}"))
    , m_roundBackgroundTemplate(
          QStringLiteral("QWidget{border-radius:%1px;background-color:rgba(%2,%3);}")
              .arg(CommonFun::scaleByDpi(14)))
{
    setObjectName(QStringLiteral("CIconButtonEx"));
    resize(92, 33);
    setMinimumSize(22, 22);

    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("widgetBG"));
    m_background->setMouseTracking(true);
    makeTightLayout<QVBoxLayout>(this)->addWidget(m_background);

    m_button = new QPushButton(m_background);
    m_button->setObjectName(QStringLiteral("pushButton"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_button->setMinimumSize(12, 12);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMouseTracking(true);
    m_button->setFlat(true);
    makeTightLayout<QVBoxLayout>(m_background)->addWidget(m_button);

    // eventFilter uses both child pointers, so the filters go in once both widgets exist.
    m_button->installEventFilter(this);
    m_background->installEventFilter(this);
    m_button->setEnabled(true);
}

void CIconButtonEx::setIconText(const QString &glyph, int pixelSize, int styleType)
{
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(CommonFun::scaleByDpi(pixelSize));
    m_button->setFont(font);
    m_button->setText(glyph);
    m_glyph = glyph;
    m_pixelSize = pixelSize;
    m_styleType = styleType;

    // Type 5 gets its fixed grey glyph here because applyStyleType writes only the background
    // sheet for that type.
    if (styleType == 5) {
        m_button->setStyleSheet(m_glyphTemplate.arg(QStringLiteral("#888888")));
    } else if (styleType == 6) {
        // These replacements hold no markers, so applyStyleType joins them for type 6 without
        // calling arg.
        m_backgroundTemplate = QStringLiteral("QWidget{border-radius:2px;background-color:#ffffff;}");
        m_backgroundHoverTemplate = QStringLiteral("QWidget::hover{background-color: #ffffff;}");
    }
    applyStyleType();
}

// Passing the same colour twice gives a glyph that does not react to the pointer, as the white
// look does.
QString CIconButtonEx::glyphSheet(const QString &colour, const QString &hoverColour) const
{
    return m_glyphTemplate.arg(colour) + m_glyphHoverTemplate.arg(hoverColour);
}

// The alpha of 0 hides the first colour at rest; the hover rule then paints the second one opaque.
QString CIconButtonEx::transparentBackground(const QString &colour,
                                             const QString &hoverColour) const
{
    return m_backgroundTemplate.arg(CommonFun::hexColorToRgbText(colour), QStringLiteral("0"))
        + m_backgroundHoverTemplate.arg(hoverColour);
}

// Checked gives a solid fill without a hover rule, so the pointer changes nothing. Unchecked is a
// transparent fill that takes the checked colour while hovered.
QString CIconButtonEx::roundBackground(bool checked) const
{
    if (checked)
        return m_roundBackgroundTemplate.arg(CommonFun::hexColorToRgbText(kRoundCheckedColour),
                                             QStringLiteral("255"));
    return m_roundBackgroundTemplate.arg(CommonFun::hexColorToRgbText(kWhite), QStringLiteral("0"))
        + m_backgroundHoverTemplate.arg(kRoundCheckedColour);
}

// The checked state counts for types 0, 1, 5 and 6. Types 0, 1, 4 and the default leave the
// background sheet as it was.
void CIconButtonEx::applyStyleType()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    switch (m_styleType) {
    case 0:
    case 1:
    case 6:
        // Besides its use here, m_activeColour is kept for applyEnabledLook, which takes it as the
        // hover colour.
        m_activeColour = isFestive(skin) ? kFestiveGlyph : skin.color54;
        m_button->setStyleSheet(m_checked ? m_glyphTemplate.arg(m_activeColour)
                                          : glyphSheet(m_normalColour, m_activeColour));
        if (m_styleType == 6)
            m_background->setStyleSheet(m_backgroundTemplate + m_backgroundHoverTemplate);
        break;
    case 2:
        m_activeColour = skin.color55;
        // In type 2 the white look also turns the hover background to the accent colour; in type 3
        // it changes only the glyph.
        if (m_whiteGlyph) {
            m_button->setStyleSheet(glyphSheet(kWhite, kWhite));
            m_background->setStyleSheet(transparentBackground(kAccent, kAccent));
        } else {
            m_button->setStyleSheet(glyphSheet(m_normalColour, m_activeColour));
            m_background->setStyleSheet(transparentBackground(skin.color57, skin.color56));
        }
        break;
    case 3:
        m_activeColour = skin.color55;
        m_button->setStyleSheet(m_whiteGlyph ? glyphSheet(kWhite, kWhite)
                                             : glyphSheet(m_normalColour, kWhite));
        m_background->setStyleSheet(transparentBackground(skin.color57, skin.color57));
        break;
    case 4:
        m_button->setStyleSheet(m_glyphTemplate.arg(m_normalColour));
        break;
    case 5:
        m_background->setStyleSheet(roundBackground(m_checked));
        break;
    // A type outside 0 to 6 gets a plain hover glyph, whatever the checked state.
    default:
        m_activeColour = skin.color54;
        m_button->setStyleSheet(glyphSheet(m_normalColour, m_activeColour));
        break;
    }
}

// Relies on the m_activeColour left by an earlier applyStyleType, so set the style type first. The
// disabled sheet has no hover rule.
void CIconButtonEx::applyEnabledLook(bool enabled, const SysUIData &skin)
{
    m_button->setEnabled(enabled);
    m_button->setStyleSheet(enabled ? glyphSheet(m_normalColour, m_activeColour)
                                    : m_glyphTemplate.arg(skin.color58));
}

// Hides QWidget::setEnabled and switches only the inner button. This widget itself stays enabled
// and still receives enter and leave events, which is why those handlers test m_enabled.
void CIconButtonEx::setEnabled(bool enabled)
{
    m_enabled = enabled;
    applyEnabledLook(enabled, CommonFun::getCurrentSkin());
}

void CIconButtonEx::setDisabled(bool disabled)
{
    applyEnabledLook(!disabled, CommonFun::getCurrentSkin());
}

bool CIconButtonEx::isEnabled() const
{
    return m_enabled;
}

void CIconButtonEx::setCheckable(bool checkable)
{
    m_checkable = checkable;
}

// m_checked holds the state that isChecked and later restyles read.
void CIconButtonEx::setChecked(bool checked)
{
    if (!m_checkable)
        return;
    m_button->setChecked(checked);
    m_checked = checked;
    const SysUIData skin = CommonFun::getCurrentSkin();
    if (m_styleType == 5)
        m_background->setStyleSheet(roundBackground(checked));
    else
        m_button->setStyleSheet(checked ? m_glyphTemplate.arg(skin.color54)
                                        : glyphSheet(m_normalColour, skin.color54));
}

// Turning checkable off masks a checked state without clearing it, so turning it on again brings
// the state back.
bool CIconButtonEx::isChecked() const
{
    return m_checkable && m_checked;
}

void CIconButtonEx::setNormalColor(const QString &colour)
{
    if (!colour.isEmpty())
        m_normalColour = colour;
    applyStyleType();
}

// Stores the flag without restyling; the look follows at the next applyStyleType, for instance
// when the pointer enters.
void CIconButtonEx::setWhiteGlyph(bool white)
{
    m_whiteGlyph = white;
}

void CIconButtonEx::setText(const QString &text)
{
    m_button->setText(text);
    m_button->setFlat(true);
}

void CIconButtonEx::setAutoDefault(bool autoDefault)
{
    m_button->setAutoDefault(autoDefault);
}

void CIconButtonEx::setDefault(bool isDefault)
{
    m_button->setDefault(isDefault);
}

void CIconButtonEx::setFlat(bool flat)
{
    m_button->setFlat(flat);
}

void CIconButtonEx::setIconSize(const QSize &size)
{
    m_button->setIconSize(size);
}

void CIconButtonEx::enterEvent(QEvent *event)
{
    // Restyling after setEnabled(false) would write the normal colours over the disabled one.
    if (m_enabled)
        applyStyleType();
    QWidget::enterEvent(event);
}

void CIconButtonEx::leaveEvent(QEvent *event)
{
    if (m_enabled)
        applyStyleType();
    QWidget::leaveEvent(event);
}

bool CIconButtonEx::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Consumed here, so a press on a disabled button does not travel on to the parent widgets.
        if (!m_button->isEnabled())
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_button->isEnabled() || mouse->button() == Qt::RightButton)
            return true;
        // The position is relative to the watched widget but is tested against the background's
        // rectangle, which relies on the button filling the background from its top left corner. A
        // release dragged outside falls through and emits nothing here.
        if (m_background->rect().contains(mouse->pos())) {
            // The inner button never sees this release; it must not stay down.
            m_button->setDown(false);
            emit clicked();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
