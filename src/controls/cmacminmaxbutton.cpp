/*
 * Lays out four small title bar buttons that show the same resting character until the pointer
 * enters the widget, when each shows its own glyph. showButton picks a button, makes it visible
 * and stores its hover glyph; enterEvent and leaveEvent then swap the texts of all four together.
 * The glyph size has to be set first, because setIconPixelSize hides every button again. Clicks
 * are only passed on as signals, and the window is left to the owner.
 */
#include "cmacminmaxbutton.h"

#include "core/commonfun.h"
#include "tightlayout.h"
#include "records/account/sysuidata.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QChar kRestingDot(0xF6ED);
const QString kCloseStyle = QStringLiteral("QPushButton{color:#FF7968; background:transparent;}");
const QString kCloseStyleLittleCat
    = QStringLiteral("QPushButton{color:#e35050; background:transparent;}");
const QString kMinStyle = QStringLiteral("QPushButton{color:#FFBE2D; background:transparent;}");
const QString kMaxStyle = QStringLiteral("QPushButton{color:#63EA78; background:transparent;}");
const QString kNormalStyle = QStringLiteral("QPushButton{ color:%1; background:transparent; }");
const QString kNormalColour = QStringLiteral("#34BB9C");


} // namespace

CMacMinMaxButton::CMacMinMaxButton(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMacMinMaxButton"));
    resize(CommonFun::scaleSizeByDpi(QSize(92, 24)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(12, 12);

    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("widgetBG"));
    background->setMinimumSize(12, 12);
    background->setMouseTracking(true);
    makeTightLayout<QVBoxLayout>(this)->addWidget(background);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // Names are paired with buttons by index, so this list must keep the order of the button enum.
    const char *names[ButtonCount] = { "btnClose", "btnMin", "btnMax", "btnNormal" };
    for (int index = 0; index < ButtonCount; ++index) {
        auto *button = new QPushButton(background);
        button->setObjectName(QLatin1String(names[index]));
        button->setMinimumSize(20, 20);
        button->setMaximumSize(20, 20);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
        m_buttons[index] = button;
    }
    m_buttons[Close]->setMouseTracking(true);

    auto *column = makeTightLayout<QVBoxLayout>();
    column->addLayout(row);
    // The two stretching spacers, this one below and the later one to the right, hold the row in
    // the top left corner.
    column->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *outer = new QHBoxLayout;
    outer->setSpacing(0);
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // addLayout hands the nested layouts to their parents, so none of them needs deleting.
    makeTightLayout<QVBoxLayout>(background)->addLayout(outer);

    connect(m_buttons[Close], &QPushButton::clicked, this, &CMacMinMaxButton::slot_close);
    connect(m_buttons[Min], &QPushButton::clicked, this, &CMacMinMaxButton::slot_min);
    connect(m_buttons[Max], &QPushButton::clicked, this, &CMacMinMaxButton::slot_max);
    connect(m_buttons[Normal], &QPushButton::clicked, this, &CMacMinMaxButton::slot_normal);
}

// The number given is not the array index: 1, 2 and 3 choose Close, Min and Max, and any other
// value chooses Normal. Theme and glyph size are read at the call, so a later change of either
// needs another call.
void CMacMinMaxButton::showButton(const QString &hoverGlyph, int which)
{
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(CommonFun::scaleByDpi(m_glyphPixelSize));

    int index = Normal;
    QString styleSheet = kNormalStyle.arg(kNormalColour);
    switch (which) {
    case 1:
        index = Close;
        styleSheet = CommonFun::getCurrentSkin().themeName == QLatin1String("LittleCat")
            ? kCloseStyleLittleCat
            : kCloseStyle;
        break;
    case 2:
        index = Min;
        styleSheet = kMinStyle;
        break;
    case 3:
        index = Max;
        styleSheet = kMaxStyle;
        break;
    default:
        break;
    }
    QPushButton *button = m_buttons[index];
    button->setVisible(true);
    m_hoverGlyphs[index] = hoverGlyph;
    button->setStyleSheet(styleSheet);
    button->setFont(font);
    // The hover glyph is only stored above; the button starts at rest even if the pointer is
    // already inside.
    button->setText(kRestingDot);
}

// Hides all buttons as its last step, so call it before showButton and not after.
void CMacMinMaxButton::setIconPixelSize(int px)
{
    m_glyphPixelSize = px;
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(CommonFun::scaleByDpi(px));
    for (QPushButton *button : m_buttons)
        button->setFont(font);
    hideAllButtons();
}

void CMacMinMaxButton::hideAllButtons()
{
    for (QPushButton *button : m_buttons)
        button->setVisible(false);
}

// Changes visibility alone. The glyph, colour and font come from showButton, so a button shown
// only this way has no glyph to show on hover.
void CMacMinMaxButton::setCloseButtonVisible(bool visible)
{
    m_buttons[Close]->setVisible(visible);
}

void CMacMinMaxButton::setMinButtonVisible(bool visible)
{
    m_buttons[Min]->setVisible(visible);
}

// Hides the non-virtual QWidget::setEnabled and leaves this widget itself enabled, so enter and
// leave events still swap the glyphs while the buttons are disabled.
void CMacMinMaxButton::setEnabled(bool enabled)
{
    m_enabled = enabled;
    for (QPushButton *button : m_buttons)
        button->setEnabled(enabled);
}

// Returns what setEnabled stored last; setDisabled switches the buttons without touching this
// flag.
bool CMacMinMaxButton::isEnabled() const
{
    return m_enabled;
}

void CMacMinMaxButton::setAutoDefault(bool autoDefault)
{
    for (QPushButton *button : m_buttons)
        button->setAutoDefault(autoDefault);
}

void CMacMinMaxButton::setDefault(bool isDefault)
{
    for (QPushButton *button : m_buttons)
        button->setDefault(isDefault);
}

void CMacMinMaxButton::setDisabled(bool disabled)
{
    for (QPushButton *button : m_buttons)
        button->setDisabled(disabled);
}

void CMacMinMaxButton::setFlat(bool flat)
{
    for (QPushButton *button : m_buttons)
        button->setFlat(flat);
}

void CMacMinMaxButton::setIconSize(const QSize &size)
{
    for (QPushButton *button : m_buttons)
        button->setIconSize(size);
}

void CMacMinMaxButton::slot_close()
{
    emit closeClicked();
}

void CMacMinMaxButton::slot_min()
{
    emit minClicked();
}

void CMacMinMaxButton::slot_max()
{
    emit maxClicked();
}

void CMacMinMaxButton::slot_normal()
{
    emit normalClicked();
}

void CMacMinMaxButton::enterEvent(QEvent *event)
{
    // Hidden buttons are included, so one that becomes visible while the pointer is inside already
    // has its glyph. A button never passed to showButton gets an empty text.
    for (int index = 0; index < ButtonCount; ++index)
        m_buttons[index]->setText(m_hoverGlyphs[index]);
    QWidget::enterEvent(event);
}

void CMacMinMaxButton::leaveEvent(QEvent *event)
{
    // All four return to the resting character together, whichever button the pointer was over.
    for (QPushButton *button : m_buttons)
        button->setText(kRestingDot);
    QWidget::leaveEvent(event);
}

bool CMacMinMaxButton::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}
